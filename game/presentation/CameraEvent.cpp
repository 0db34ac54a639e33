/*
 * Blends from the ride camera's last view into a chase view behind g_pVehicle. init copies the
 * ride camera's eye, target and up, rewinds the blend counter and runs exec once; later updates
 * mix the saved view with the chase view by a falling weight. The manager's previous index,
 * written by select before init runs, decides whether the saved points are offsets from m_vEyePos
 * or world positions, so it has to stay the same during a blend.
 */
#include "game/presentation/CameraEvent.h"

#include "game/player/Vehicle.h"
#include "game/presentation/CameraMath.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr f32 kBlendFrames = 40.0f;

bool previousWasRide() {
  const acpCameraManager* cameras = acpCameraManager::getMain();
  return cameras != nullptr && cameras->m_iPrevIndex == acpCameraManager::CAMERA_GAME;
}

}  // namespace

void acpCameraGameEvent::init() {
  const acpCameraManager* cameras = acpCameraManager::getMain();
  if (const acpCamera* ride = cameras != nullptr ? cameras->getCamera(acpCameraManager::CAMERA_GAME) : nullptr) {
    m_vSavedEye = ride->vPosition;
    m_vSavedTarget = ride->vTarget;
    m_vSavedUp = ride->vUp;
  }
  m_fBlendCount = m_fBlendTotal = kBlendFrames;
  setPerspective(m_fFovY, m_fAspect, m_fNear, m_fFar);
  if (g_pVehicle != nullptr) {
    m_mtxVehicle = g_pVehicle->m_mtxWorld;
    if (previousWasRide()) {
      // As offsets, the saved points travel with the riders during the blend instead of staying
      // behind in the world.
      m_vSavedEye -= g_pVehicle->m_vEyePos;
      m_vSavedTarget -= g_pVehicle->m_vEyePos;
    }
  } else {
    m_mtxVehicle = _sMatrix34::unit;
  }
  exec();
}

void acpCameraGameEvent::exec() {
  if (g_pVehicle == nullptr) return;
  _sVector3d eye = acpCameraMath::transformPoint(m_mtxVehicle, {0.0f, 5.0f, 50.0f});
  _sVector3d target = acpCameraMath::transformPoint(m_mtxVehicle, {0.0f, 5.0f, -25.0f});
  _sVector3d up = acpCameraMath::transformPoint(m_mtxVehicle, _sVector3d::unitPY);
  // The saved view is relative to the riders' eye after the ride camera, so
  // the eye is added after the blend there and before it otherwise.
  const bool relative = previousWasRide();
  if (!relative) {
    eye += g_pVehicle->m_vEyePos;
    target += g_pVehicle->m_vEyePos;
  }
  if (m_fBlendCount > 0.0f) {
    // The weight starts at 40 / 40 = 1, is 0.5 after 20 updates and 1 / 40 on the last blended
    // one.
    const f32 w = m_fBlendCount / m_fBlendTotal;
    m_fBlendCount -= 1.0f;
    eye = eye * (1.0f - w) + m_vSavedEye * w;
    target = target * (1.0f - w) + m_vSavedTarget * w;
    up = up * (1.0f - w) + m_vSavedUp * w;
  }
  if (relative) {
    eye += g_pVehicle->m_vEyePos;
    target += g_pVehicle->m_vEyePos;
  }
  vPosition = eye;
  vTarget = target;
  vUp = up;
  vDirection = acpCameraMath::normalize(target - eye);
  setLookAt();
  updateViewFrustum();
  m_mtxVehicle = g_pVehicle->m_mtxWorld;
}
