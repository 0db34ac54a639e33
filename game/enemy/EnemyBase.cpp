#include "game/enemy/EnemyBase.h"

#include <cmath>

#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/collision/CollisionModule.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

namespace {

constexpr f32 kEpsilon = 1.1920929e-7f;

void viewSize(f32* w, f32* h) {
  s32 x = 0, y = 0, width = static_cast<s32>(ov::_sSystem::ulWindowSizeX),
      height = static_cast<s32>(ov::_sSystem::ulWindowSizeY);
  if (g_pAcpMain != nullptr && g_pAcpMain->m_pSceneManager8 != nullptr) {
    g_pAcpMain->m_pSceneManager8->getViewport(&x, &y, &width, &height);
  }
  *w = width > 0 ? static_cast<f32>(width) : 1.0f;
  *h = height > 0 ? static_cast<f32>(height) : 1.0f;
}

_sVector3d transform(const _sMatrix34& m, const _sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

acpCamera* cameraOrSay(int camera) {
  acpCamera* c = VRBEnemyBase::getCamera(camera);
  if (c == nullptr) g_dbgConsole.errPrintf("[VRBEnemyBase] there is no camera %d\n", camera);
  return c;
}

}  // namespace

acpCamera* VRBEnemyBase::getCamera(int camera) {
  const acpCameraManager* cameras = g_pAcpMain != nullptr ? g_pAcpMain->m_pCameraManager : nullptr;
  if (cameras == nullptr) return nullptr;
  if (camera == -1) {
    const int current = cameras->m_iCurrentIndex;
    camera = current == acpCameraManager::CAMERA_SPLINE || current == acpCameraManager::CAMERA_SCENE
                 ? current
                 : acpCameraManager::CAMERA_GAME;
  }
  return cameras->getCamera(camera);
}

void VRBEnemyBase::getProjectXYZ(_sVector3d* out, const _sVector3d* in, int camera, const _sMatrix34*) {
  const acpCamera* c = cameraOrSay(camera);
  if (c == nullptr) {
    *out = _sVector3d::zero;
    return;
  }
  const _sVector3d v = transform(c->mtxView, *in);
  const _sMatrix44& p = c->mtxProj;
  f32 clip[4];
  for (int r = 0; r < 4; ++r) clip[r] = p.m[r][0] * v.x + p.m[r][1] * v.y + p.m[r][2] * v.z + p.m[r][3];
  const f32 cw = std::fabs(clip[3]) <= kEpsilon ? kEpsilon : clip[3];
  f32 w, h;
  viewSize(&w, &h);
  out->x = (w / 4) * (clip[0] / cw) + w / 4;
  out->y = -(clip[1] / cw) * (h / 2) + h / 2;
  out->z = -v.z;
}

void VRBEnemyBase::getUnProjectXYZ(_sVector3d* out, float x, float y, float depth, int camera,
                                   const _sMatrix34* m) {
  const acpCamera* c = cameraOrSay(camera);
  if (c == nullptr) {
    *out = _sVector3d::zero;
    return;
  }
  f32 w, h;
  viewSize(&w, &h);
  const f32 t = std::tan(c->fFovY / 2);
  const _sVector3d local{depth * t * c->fAspect * (x - w / 4) / (w / 4), depth * t * (h / 2 - y) / (h / 2), -depth};
  const _sVector3d moved = m != nullptr ? transform(*m, local) : local;
  *out = transform(c->m_mtxViewInv, moved);
}

void VRBEnemyBase::getUnProjectXYZ(_sVector3d* out, const _sVector3d* in, int camera, const _sMatrix34* m) {
  getUnProjectXYZ(out, in->x, in->y, in->z, camera, m);
}

float VRBEnemyBase::getMatrixScaleLength(const ov::_sSerial::_sMatrix34* matrix) {
  return vrbGetMatrixScaleLength(*matrix);
}
