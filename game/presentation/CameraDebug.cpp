/*
 * Drives a free debug camera that each exec either follows the ride camera, orbits a target by
 * mouse or flies by stick. Stick flight keeps its own state in m_vCenter and m_angle and rebuilds
 * the view from them, while the other two write vPosition and vTarget directly, so going back to
 * the stick returns to the stored centre. The mouse mode continues from whatever view the previous
 * mode left. Two callbacks at the end start and stop the camera the manager has requested.
 */
#include "game/presentation/CameraDebug.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Math2.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraGame.h"
#include "game/presentation/CameraMath.h"
#include "game/shell/debug/DebugContext.h"
#include "platform/arcade/input/Interface.h"

using ov::_sMath;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr unsigned long kMousePort = 1;
constexpr unsigned long kStickPortCameraDebug = 4;
constexpr unsigned long kMouseModifier = 0x800;
constexpr unsigned long kMouseRotate = 0x20000000;
constexpr unsigned long kMouseFast = 0x40000000;
constexpr unsigned long kMousePan = 0x80000000;
constexpr unsigned long kStickTurn = 0x20000000;
constexpr unsigned long kStickRise = 0x400;
// The turn and move rates are about 1/2047 and 1/1023, the largest values a signed 16-bit reading
// leaves after the shifts by 4 and 5, so full deflection scales to about 1.
constexpr f32 kTurnRate = 0.00048851978f;
constexpr f32 kMoveRate = 0.0009775171f;
constexpr f32 kMinDistance = 0.1f;
constexpr f32 kDegree = 0.017453292f;

const acpCamera* rideCameraCameraDebug() {
  const acpCameraManager* cameras = acpCameraManager::getMain();
  return cameras != nullptr ? cameras->getCamera(acpCameraManager::CAMERA_GAME) : nullptr;
}

bool mouseHeld(unsigned long mask) { return _sInterface::checkStsOn(kMousePort, mask); }

}  // namespace

void acpCameraDebug::init() {
  if (g_pVehicle != nullptr) {
    m_vCenter = g_pVehicle->m_vEyePos;
    m_angle = g_pVehicle->m_angle;
  } else {
    m_vCenter = _sVector3d::zero;
    m_angle = acpAngle::zero;
  }
  setPerspective(m_fFovY, m_fAspect, m_fNear, m_fFar);
  lookFromCenter();
}

void acpCameraDebug::exec() {
  // Following the vehicle wins when both flags are set; the stick is the fallback.
  if (g_ctxDebug.m_bCameraOnVehicle) {
    execFollow();
  } else if (g_ctxDebug.m_bDebugCameraCtrl) {
    execMouseCamera();
  } else {
    execStick();
  }
}

void acpCameraDebug::lookFromCenter() {
  // The target lies 50 view directions ahead, which also sets the orbit distance the mouse mode
  // starts from.
  vPosition = m_vCenter;
  vTarget = m_vCenter + acpCameraMath::viewDirection(acpCameraMath::binaryToRadians(m_angle.x),
                                                     acpCameraMath::binaryToRadians(m_angle.y)) *
                            50.0f;
  vDirection = acpCameraMath::normalize(vTarget - vPosition);
  setLookAt();
  updateViewFrustum();
}

void acpCameraDebug::execFollow() {
  const acpCamera* ride = rideCameraCameraDebug();
  // Without a ride camera the last view stays as it was.
  if (ride == nullptr) return;
  _sVector3d offset = g_ctxDebug.m_vCameraOffset;
  if (g_ctxDebug.m_bCameraOffsetLocal) offset = acpCameraMath::rotate(ride->m_mtxViewInv, offset);
  const _sVector3d eye = ride->vPosition + offset;
  _sVector3d target = ride->vTarget;
  f32 d = ov::_sSerial::length(target - eye);
  // An offset that puts the eye on the target leaves no direction to normalize, so look along +z
  // from one unit away.
  if (d < _sMath::EPSILON) {
    target.z += 1.0f;
    d = 1.0f;
  }
  _sVector3d f = acpCameraMath::normalize(target - eye);
  _sVector3d l = acpCameraMath::normalize(ov::_sSerial::cross(_sVector3d::unitPY, f));
  _sVector3d u = ov::_sSerial::cross(f, l);
  // The rows of the frame's inverse: the same vectors for an orthonormal
  // frame, the unit axes for a degenerate one (looking straight up or down).
  _sMatrix34 frame = {{{l.x, u.x, f.x, 0.0f}, {l.y, u.y, f.y, 0.0f}, {l.z, u.z, f.z, 0.0f}}};
  frame.setInverse34(frame);
  l = acpCameraMath::row(frame, 0);
  u = acpCameraMath::row(frame, 1);
  f = acpCameraMath::row(frame, 2);
  // Angle B swings the view from f towards l, then angle A tips it towards -u: A = 90 looks along
  // -u. The result stays unit length, so the target keeps its distance d.
  const f32 a = g_ctxDebug.m_fCameraAngleB * kDegree;
  const f32 b = g_ctxDebug.m_fCameraAngleA * kDegree;
  const _sVector3d g = f * std::cos(a) + l * std::sin(a);
  const _sVector3d h = g * std::cos(b) - u * std::sin(b);
  vPosition = eye;
  vTarget = eye + h * d;
  vDirection = vTarget - eye;
  setLookAt();
  updateViewFrustum();
  setPerspective(m_fFovY, m_fAspect, m_fNear, m_fFar);
}

void acpCameraDebug::execMouseCamera() {
  const _sVector3d d = vTarget - vPosition;
  f32 distance = ov::_sSerial::length(d);
  // The half turn here and the negated pitch cancel against the -distance below, so with no button
  // held the eye comes back to where it was.
  f32 yaw = std::atan2(d.x, d.z) + _sMath::PI;
  f32 pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
  const f32 mx = static_cast<f32>(_sInterface::getMouseVecX());
  const f32 my = static_cast<f32>(_sInterface::getMouseVecY());
  if (mouseHeld(kMouseModifier)) {
    // The two-button chord must be tested first, or the single-button branches would take it.
    if (mouseHeld(kMousePan) && mouseHeld(kMouseRotate)) {
      distance = std::max(distance - (mx + my) * 0.48f, kMinDistance);
    } else if (mouseHeld(kMouseFast)) {
      distance = std::max(distance - (mx + my) * 1.1999999f, kMinDistance);
    } else if (mouseHeld(kMousePan)) {
      // The eye is rebuilt from the new target with the old direction and distance, so both shift
      // together.
      vTarget += acpCameraMath::row(mtxView, 0) * (-mx * 0.06f) + acpCameraMath::row(mtxView, 1) * (my * 0.06f);
    } else if (mouseHeld(kMouseRotate)) {
      // 88 degrees, short of the vertical where yaw would lose its meaning.
      constexpr f32 kLimit = _sMath::PI / 2.0f - _sMath::PI / 90.0f;
      yaw -= mx * 0.015f;
      pitch = std::clamp(pitch + my * 0.015f, -kLimit, kLimit);
    }
  }
  const _sVector3d f =
      _sVector3d{std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)} * -distance;
  vPosition = vTarget - f;
  vDirection = acpCameraMath::normalize(f);
  setLookAt();
  updateViewFrustum();
  setPerspective(m_fFovY, m_fAspect, m_fNear, m_fFar);
}

void acpCameraDebug::execStick() {
  if (g_ctxDebug.m_bDebugCameraPad) {
    const s16 x = _sInterface::getStickBX(kStickPortCameraDebug), y = _sInterface::getStickBY(kStickPortCameraDebug);
    if (_sInterface::checkStsOn(kStickPortCameraDebug, kStickTurn)) {
      // A reading of 32767 gives 2047 x 0.25, about 512 of the 65536 steps in a turn; the cast
      // drops fractions, so readings from 0 to 63 turn nothing. The mask wraps the angle.
      constexpr f32 kScale = 256.0f * kTurnRate * 2.0f;
      m_angle.y = (m_angle.y - static_cast<s32>(static_cast<f32>(x >> 4) * kScale)) & 0xffff;
      m_angle.x = (m_angle.x - static_cast<s32>(static_cast<f32>(y >> 4) * kScale)) & 0xffff;
    } else {
      const f32 right = static_cast<f32>(x >> 5) * kMoveRate * 3.0f;
      const f32 along = static_cast<f32>(y >> 5) * kMoveRate * -3.0f;
      const _sVector3d move = _sInterface::checkStsOn(kStickPortCameraDebug, kStickRise)
                                  ? _sVector3d{right, along, 0.0f}
                                  : _sVector3d{right, 0.0f, along};
      // Only the yaw turns the move, so pitch never tilts it and a full push covers about 3 units.
      const f32 yaw = acpCameraMath::binaryToRadians(m_angle.y);
      const f32 c = std::cos(yaw), s = std::sin(yaw);
      m_vCenter += _sVector3d{c * move.x + s * move.z, move.y, -s * move.x + c * move.z};
    }
  }
  lookFromCenter();
}

void dbgCamStartMode(void*) {
  acpCameraManager* cameras = acpCameraManager::getMain();
  // The camera is initialized before it becomes active, so a restart discards its earlier view.
  if (acpCamera* camera = cameras != nullptr ? cameras->getCamera(cameras->m_iRequestIndex) : nullptr) {
    camera->init();
    camera->m_iActive = 1;
  }
}

void dbgCamStopMode(void*) {
  acpCameraManager* cameras = acpCameraManager::getMain();
  if (acpCamera* camera = cameras != nullptr ? cameras->getCamera(cameras->m_iRequestIndex) : nullptr) {
    camera->m_iActive = 0;
  }
}
