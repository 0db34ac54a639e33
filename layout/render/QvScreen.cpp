/*
 * Projects points through the current scene manager and reports window sizes. Both
 * CalculateProjection forms end in the project helper, the vector form by way of the float one.
 * The other queries go through GetWidth and GetHeight, which read the window size at each call.
 */
#include "layout/render/QvScreen.h"

#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "layout/render/QvEnv.h"

using ov::_sSystem;

namespace {

bool project(const ZvMatrix* matrix, const KfVector* point, ov::_sSerial::_sVector3d* out) {
  if (g_pEnv == nullptr || g_pEnv->_pSceneManager == nullptr || point == nullptr) return false;
  const ov::_sSerial::_sVector3d in{point->x, point->y, point->z};
  ov::_sSerial::_sMatrix34 world = ov::_sSerial::_sMatrix34::unit;
  // Without a matrix, world stays the unit matrix and the point is projected as given.
  if (matrix != nullptr) {
    // The source is flat, four floats to a row, so row 1, column 3 comes from m[7].
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) world.m[r][c] = matrix->m[4 * r + c];
  }
  g_pEnv->_pSceneManager->getProject(out, &in, &world);
  return true;
}

}  // namespace

s32 QvScreen::CalculateProjection(const ZvMatrix* matrix, const KfVector* point, float* x, float* y) {
  ov::_sSerial::_sVector3d out;
  if (!project(matrix, point, &out)) return 0;
  *x = out.x;
  *y = out.y;
  return 1;
}

s32 QvScreen::CalculateProjection(const ZvMatrix* matrix, const KfVector* point, KfVector* out) {
  return CalculateProjection(matrix, point, &out->x, &out->y);
}

void QvScreen::GetCenter(float* x, float* y) {
  *x = GetWidth() * 0.5f;
  *y = GetHeight() * 0.5f;
}

float QvScreen::GetWidth() { return static_cast<float>(_sSystem::ulWindowSizeX); }
float QvScreen::GetHeight() { return static_cast<float>(_sSystem::ulWindowSizeY); }

void QvScreen::GetSize(float* x, float* y) {
  *x = GetWidth();
  *y = GetHeight();
}

float QvSystemGetDisplayWidth() { return QvScreen::GetWidth(); }
float QvSystemGetDisplayHeight() { return QvScreen::GetHeight(); }
