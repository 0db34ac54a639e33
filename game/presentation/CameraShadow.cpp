/*
 * Fits the shadow map's projection each frame to the view of the requested camera and the main
 * light. Two lookups fetch that camera and light, and exec ends before changing anything when
 * either is missing or the requested camera is this one. The chosen fit then goes to the shader
 * frame as a texture matrix, with a flag telling which kind of fit it was.
 */
#include "game/presentation/CameraShadow.h"

#include <cmath>

#include "engine/runtime/Light.h"
#include "game/presentation/CameraMath.h"
#include "game/presentation/LightManager.h"
#include "game/presentation/Shader.h"
#include "game/presentation/ShadowProjection.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

// Maps clip -1 to 0.00048828125 and +1 to 1.00048828125 in x and y; the excess is 0.5 / 1024.
// Depth gets no such shift and maps to 0 to 1.
const _sMatrix44 acpCameraShadow::s_mtxBias = {{{0.5f, 0, 0, 0.50048828125f},
                                                {0, 0.5f, 0, 0.50048828125f},
                                                {0, 0, 0.5f, 0.5f},
                                                {0, 0, 0, 1}}};

namespace {

// The region of interest around the camera, in view axes.
constexpr _sVector3d kRegion[8] = {
    {-400, 300, -500}, {400, 300, -500}, {-400, -150, -500}, {400, -150, -500},
    {-400, 200, 200},  {400, 200, 200},  {-400, -100, 200},  {400, -100, 200},
};

bool finite(const _sMatrix44& m) {
  for (const auto& row : m.m) {
    for (f32 v : row) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

const acpCamera* requestedCamera() {
  const acpCameraManager* manager = acpCameraManager::getMain();
  return manager != nullptr ? manager->getCamera(manager->m_iRequestIndex) : nullptr;
}

const ov::_sLight* mainLight() {
  const acpLightManager* lights = g_pAcpMain != nullptr ? g_pAcpMain->m_pLightManager : nullptr;
  return lights != nullptr ? lights->m_pMainLight : nullptr;
}

}  // namespace

acpCameraShadow::acpCameraShadow() : m_pBoxList(new vrbBoxList(vrbBoxList::kMaxBoxes)) {}

acpCameraShadow::~acpCameraShadow() { delete m_pBoxList; }

void acpCameraShadow::init() {
  vPosition = _sVector3d::zero;
  vTarget = {0.0f, 0.0f, -50.0f};
  vDirection = acpCameraMath::normalize(vTarget - vPosition);
  m_iActive = 1;
  const acpCamera* e = requestedCamera();
  if (e == nullptr || e == this) return;
  setPerspective(e->fFovY, e->fAspect, e->fNear, e->fFar);
  mtxView = e->mtxView;
  mtxProj = e->mtxProj;
}

void acpCameraShadow::exec() {
  const acpCamera* e = requestedCamera();
  const ov::_sLight* light = mainLight();
  if (e == nullptr || e == this || light == nullptr) return;
  // Kept because the fit needs a fresh perspective in mtxProj; a failed fit puts this one back.
  const _sMatrix44 previous = mtxProj;
  setPerspective(m_fFovY, m_fAspect, kNear, kFar);
  mtxView = e->mtxView;
  vPosition = e->vPosition;
  vTarget = e->vTarget;
  vDirection = acpCameraMath::normalize(vTarget - vPosition);

  _sMatrix44 v;
  v.setMul(_sMatrix44::unit, mtxView);
  const _sMatrix44 p = mtxProj;
  const _sVector3d l = light->vDirection;

  vrbBox region;
  for (int i = 0; i < 8; ++i) region.vPoint[i] = acpCameraMath::rotate(mtxView, kRegion[i]);
  m_pBoxList->set(region);

  // Row 2 of the view matrix is the view axis in world space. With a unit light direction, 10
  // degrees between them gives 0.985 and the orthographic fit, 30 degrees gives 0.866 and the
  // trapezoidal one.
  const f32 c = std::fabs(v.m[2][0] * l.x + v.m[2][1] * l.y + v.m[2][2] * l.z);
  const bool ortho = c >= kOrthoCos;
  const _sMatrix44 s = ortho ? BuildOrthoShadowProjectionMatrix(v, l, *m_pBoxList, e->fAspect, e->fFovY)
                             : calcTSMProjectionMatrix(p, v, l, *m_pBoxList);
  // Emptied before the finite test, so the early return below also leaves the list empty.
  m_pBoxList->clean();

  if (!finite(s)) {
    mtxProj = previous;
    if (!m_bSaidDegenerate) {
      g_dbgConsole.errPrintf("[acpCameraShadow] the shadow fit is not finite; the last projection is kept.\n");
      m_bSaidDegenerate = true;
    }
    return;
  }
  m_bSaidDegenerate = false;
  mtxProj = s;
  if (g_pShader != nullptr) {
    g_pShader->m_bShadowBiasSelect = !ortho;
    // Read right to left: world to view, view to shadow clip space, clip to texture space.
    g_pShader->m_mtxShadowTexture = s_mtxBias * s * v;
  }
}
