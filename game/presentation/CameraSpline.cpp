/*
 * Runs a camera along an animated path during the ride as a small state machine: start, path,
 * return. The eye and target are kept in a reference frame and eased there toward the path's, then
 * placed in the world each frame, so the shot travels with the vehicle or the area.
 * setCamSplineFile supplies the animator and exec drives the states; endPath drops the animator
 * and hands over to the return, which closes in on the ride camera and gives the request back.
 * m_fFrame and m_mtxFilter change meaning between path and return, and endPath resets both for
 * that.
 */
#include "game/presentation/CameraSpline.h"

#include <cmath>

#include "anim/AnimDatabase.h"
#include "engine/math/Math2.h"
#include "engine/runtime/System.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraGame.h"
#include "game/presentation/CameraMath.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/DebugContext.h"
#include "game/shell/util/Rotation.h"
#include "game/stage/StageManager.h"

using ov::_sMath;
using ov::_sSystem;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr f32 kStartBlend = 0.02f;
// Thirty steps take the blend from 0.02 to 1: 0.02 + 30 x 0.032666668 is about 1.
constexpr f32 kBlendStep = 0.032666668f;
constexpr f32 kReturnStep = 0.02f;
constexpr f32 kLookDistance = 50.0f;

const acpCameraGame* rideCameraCameraSpline() {
  const acpCameraManager* cameras = acpCameraManager::getMain();
  // The cast is unchecked: that slot must hold an acpCameraGame or nothing.
  return cameras != nullptr ? static_cast<const acpCameraGame*>(cameras->getCamera(acpCameraManager::CAMERA_GAME))
                            : nullptr;
}

// The current area's placement; identity without a stage manager.
const _sMatrix34& areaMatrix() {
  return g_pStageManager != nullptr ? g_pStageManager->getNowOffsetMatrix() : _sMatrix34::unit;
}

}  // namespace

void acpCameraSpline::init() {
  m_iState = STATE_START;
  m_bFinish = m_bEndRequest = m_bHold = m_bAreaRelative = 0;
  m_bBlendBack = 1;
  // A window height of 0 counts as 1, so the aspect never divides by zero.
  const f32 height = _sSystem::ulWindowSizeY != 0 ? static_cast<f32>(_sSystem::ulWindowSizeY) : 1.0f;
  m_pathCamera.setPerspective(45.0f * _sMath::PI / 180.0f, static_cast<f32>(_sSystem::ulWindowSizeX) / height, 0.1f,
                              4000.0f);
}

void acpCameraSpline::setCamSplineFile(const char* name) {
  ixo::AnimDatabase* database = g_pBankManager != nullptr ? g_pBankManager->getAnimDatabase(name, 0) : nullptr;
  // The old path and offset go even when the lookup failed, so a bad name cannot replay the
  // previous path. An offset has to be set after this call, which zeroes it.
  m_pAnimator.reset();
  m_vOffset = _sVector3d::zero;
  if (database == nullptr || database->_pSceneProperty == nullptr || database->_cameraPropertyVector.getSize() < 1 ||
      database->_cameraPropertyVector[0] == nullptr) {
    return;  // no path: state 1 returns at once
  }
  // With 100 frames this is 99. execPath advances first and compares afterwards, so frame 98 is
  // the last one shown.
  m_fLastFrame = static_cast<f32>(database->_pSceneProperty->_frameNumber - 1);
  m_pAnimator = std::make_unique<ixo::CameraAnimator>(database->_cameraPropertyVector[0], &m_pathCamera);
}

// Moves the shared path camera to the asked frame. The ride is not disturbed, since execPath puts
// the animator back at m_fFrame before it reads that camera.
void acpCameraSpline::getCamSplinePos(f32 frame, _sVector3d* position, _sVector3d* direction) {
  if (m_pAnimator != nullptr) m_pAnimator->update(frame);
  *position = m_pathCamera.vPosition;
  *direction = m_pathCamera.vDirection;
}

void acpCameraSpline::exec() {
  if (g_ctxDebug.isUpdatePaused() || g_bContinuePause || g_pVehicle == nullptr) return;
  switch (m_iState) {
    case STATE_START:
      execStart();
      execPath();
      break;
    case STATE_PATH:
      execPath();
      break;
    case STATE_RETURN:
      execReturn();
      break;
    default:
      break;
  }
}

void acpCameraSpline::execStart() {
  if (const acpCameraGame* ride = rideCameraCameraSpline()) {
    m_vLocalEye = ride->vPosition;
    m_vLocalTarget = ride->vTarget;
    m_mtxFilter = ride->m_mtxFilter;
  }
  const _sMatrix34& r = m_bAreaRelative != 0 ? areaMatrix() : g_pVehicle->m_mtxReference;
  m_mtxBase = r;
  _sMatrix34 inverse;
  // The ride camera's eye and target are world points; the inverse brings them into the reference
  // frame in which execPath blends.
  inverse.setInverse34(r);
  m_vLocalEye = acpCameraMath::transformPoint(inverse, m_vLocalEye);
  m_vLocalTarget = acpCameraMath::transformPoint(inverse, m_vLocalTarget);
  setPerspective(m_fFovY, m_fAspect, m_fNear, m_fFar);
  m_fFrame = 0.0f;
  m_fFrameStep = 1.0f;
  m_fBlend = kStartBlend;
  m_iState = STATE_PATH;
}

void acpCameraSpline::execPath() {
  if (m_pAnimator == nullptr) {
    endPath();
    return;
  }
  SlerpMatrixN(&m_mtxFilter, &m_mtxFilter, &g_pVehicle->m_mtxWorld, m_fBlend);
  m_mtxBase = m_mtxFilter;

  m_pAnimator->update(m_fFrame);
  const _sVector3d p = m_pathCamera.vPosition + m_vOffset;
  const _sVector3d t = p + m_pathCamera.vDirection * kLookDistance;
  // Each step covers a share of the distance still left: 10 units away at blend 0.02, the eye
  // moves 0.2. Once the blend has reached 1, eye and target sit on the path.
  m_vLocalEye += (p - m_vLocalEye) * m_fBlend;
  m_vLocalTarget += (t - m_vLocalTarget) * m_fBlend;

  _sVector3d eye, target;
  if (m_bAreaRelative != 0) {
    eye = acpCameraMath::transformPoint(areaMatrix(), m_vLocalEye);
    target = acpCameraMath::transformPoint(areaMatrix(), m_vLocalTarget);
  } else {
    eye = acpCameraMath::transformPoint(g_pVehicle->m_mtxReference, m_vLocalEye);
    // The eye follows the reference matrix, but the target uses the filtered orientation set at
    // the vehicle's course position, so the aim trails the vehicle's turns while the blend is
    // below 1.
    _sMatrix34 placed = m_mtxFilter;
    placed.m[0][3] = g_pVehicle->m_vCoursePos.x;
    placed.m[1][3] = g_pVehicle->m_vCoursePos.y;
    placed.m[2][3] = g_pVehicle->m_vCoursePos.z;
    target = acpCameraMath::transformPoint(placed, m_vLocalTarget);
  }

  // The up vector: the view's orientation relative to the vehicle (from the
  // camera-to-world transform of the frame before) turns the base.
  _sMatrix34 vehicleInverse;
  vehicleInverse.setInverse34(g_pVehicle->m_mtxWorld);
  for (auto& r : vehicleInverse.m) r[3] = 0.0f;
  const _sMatrix34 relative = m_mtxViewInv * vehicleInverse;
  acpGetRotYXZ(&relative, m_vRelAngle);
  // Only yaw and pitch are applied; the roll in m_vRelAngle.z is left out. The turn starts from
  // the m_mtxBase copied from the filter above, so it does not build up over frames.
  acpCameraMath::turnYawPitch(m_mtxBase, m_vRelAngle.y, m_vRelAngle.x);

  vPosition = eye;
  vTarget = target;
  vUp = acpCameraMath::column(m_mtxBase, 1) + acpCameraMath::column(m_mtxBase, 3);
  vDirection = acpCameraMath::normalize(target - eye);
  setLookAt();
  updateViewFrustum();

  if (m_fBlend < 1.0f) m_fBlend += kBlendStep;
  // While held, the frame stands but the blend goes on, and a path short of its last frame then
  // ends only by request.
  if (m_bHold == 0) m_fFrame += m_fFrameStep;
  if (m_fFrame >= m_fLastFrame || m_bEndRequest != 0) endPath();
}

void acpCameraSpline::endPath() {
  m_pAnimator.reset();
  m_iState = STATE_RETURN;
  // From here the filter holds the camera's own orientation, not the vehicle's: it is where the
  // return's slerp starts.
  m_mtxFilter = m_mtxViewInv;
  m_fFrame = 0.0f;
}

// Closes in on the ride camera by a growing share of what is left: 0.02, then 0.04, and so on.
// With a ride camera standing still, about 73 percent of the distance remains after five frames,
// and the share of 1 at the end lands on it. Without a ride camera the state just waits.
void acpCameraSpline::execReturn() {
  const acpCameraGame* ride = rideCameraCameraSpline();
  if (ride == nullptr) return;
  m_fFrame += kReturnStep;
  vPosition += (ride->vPosition - vPosition) * m_fFrame;
  SlerpMatrix(&m_mtxFilter, &m_mtxFilter, &ride->m_mtxViewInv, m_fFrame);
  vTarget = vPosition + acpCameraMath::rotate(m_mtxFilter, {0.0f, 0.0f, -kLookDistance});
  vUp = acpCameraMath::column(ride->m_mtxBase, 1);
  vDirection = acpCameraMath::normalize(vTarget - vPosition);
  setLookAt();
  updateViewFrustum();
  if (m_fFrame >= 1.0f || m_bBlendBack == 0) {
    m_iActive = 0;
    acpCameraManager* cameras = acpCameraManager::getMain();
    // Another camera requested in the meantime keeps its request; only a request still on this
    // slot is passed on.
    if (cameras != nullptr && cameras->m_iRequestIndex == acpCameraManager::CAMERA_SPLINE) {
      cameras->m_iPrevIndex = acpCameraManager::CAMERA_SPLINE;
      cameras->m_iRequestIndex = acpCameraManager::CAMERA_GAME;
    }
    m_bFinish = 1;
  }
}

void acpCameraTestU::init() {
  setPerspective(m_fFovY, m_fAspect, m_fNear, m_fFar);
  if (m_pAnimator != nullptr) m_pAnimator->update(0.0f);
  vDirection = acpCameraMath::normalize(vTarget - vPosition);
  updateViewFrustum();
  m_fFrame = 0.0f;
}

// Advances before it shows, so the first call after init is at frame 1. With a count of 60, frame
// 59 is followed by 60 mod 60 = 0.
void acpCameraTestU::exec() {
  // A count that is not positive would make every frame NaN.
  m_fFrame = m_fFrameCount > 0.0f ? std::fmod(m_fFrame + 1.0f, m_fFrameCount) : 0.0f;
  if (m_pAnimator != nullptr) m_pAnimator->update(m_fFrame);
}
