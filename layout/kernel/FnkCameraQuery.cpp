/*
 * Answers questions about distance, view and visibility from the camera of the current
 * environment, which currentCamera looks up anew on every call. The sphere test takes its view
 * from the matrix query, so both share the same fallback.
 */
#include "layout/kernel/FnkCameraQuery.h"

#include "engine/runtime/Camera.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvScreen.h"

namespace {

const ov::_sCamera* currentCamera() {
  const QvCamera* camera = g_pEnv != nullptr ? g_pEnv->_pCurrentCamera : nullptr;
  return camera != nullptr ? camera->_pCamera : nullptr;
}

}  // namespace

float _fnkCameraDistance2(const ZvMatrix& m) {
  const ov::_sCamera* camera = currentCamera();
  const float cx = camera != nullptr ? camera->vPosition.x : 0.0f;
  const float cy = camera != nullptr ? camera->vPosition.y : 0.0f;
  const float cz = camera != nullptr ? camera->vPosition.z : 0.0f;
  // Elements 3, 7 and 11 hold the translation. Offsets of 3, 0 and 4 give 25, so compare with
  // squared limits.
  const float dx = m.m[3] - cx, dy = m.m[7] - cy, dz = m.m[11] - cz;
  return dx * dx + dy * dy + dz * dz;
}

ZvMatrix _fnkCameraView() {
  ZvMatrix view;
  ZvMatrixInit(&view);
  if (const ov::_sCamera* camera = currentCamera()) {
    // The fourth row stays as ZvMatrixInit set it.
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) view.m[4 * r + c] = camera->mtxView.m[r][c];
    }
  }
  return view;
}

bool _fnkInsideViewSphere(const ZvMatrix& m, float radius) {
  const ZvMatrix view = _fnkCameraView();
  const KfVector centre = {m.m[3], m.m[7], m.m[11], 1.0f};
  return QvScreen::CheckInnerSphere(&view, &centre, radius) != 0;
}
