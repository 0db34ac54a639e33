/*
 * Computes the ride view from the vehicle's orientation and eye point and layers three timed
 * shakes on it. exec eases m_mtxFilter toward the vehicle, turns a copy by m_angle, lets two
 * shakes move the eye and the swing bend the look and up vectors, then builds the view. The
 * request methods load a shake's counters and amplitudes, and the shake's own exec counts them
 * down. init must run before exec, since it gives the shakes their camera pointer.
 */
#include "game/presentation/CameraGame.h"

#include <cmath>

#include "engine/math/Math2.h"
#include "engine/math/Random.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraMath.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/DebugContext.h"
#include "game/shell/util/Rotation.h"
#include "platform/arcade/input/Interface.h"

using ov::_sMath;
using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

// The debug stick's port (the second pad) and its turn rate per stick unit.
constexpr unsigned long kStickPort = 4;
constexpr f32 kStickRate = 0.00048851978f;

// p += d.x right + d.y up + d.z back, the axes of the camera's inverse view.
void addInCameraAxes(const acpCamera& camera, const _sVector3d& d, _sVector3d& p) {
  // acpCameraManager::exec writes this matrix after the camera's own exec, which is why it still
  // holds the last frame's axes here.
  const _sMatrix34& m = camera.m_mtxViewInv;
  p += acpCameraMath::column(m, 0) * d.x + acpCameraMath::column(m, 1) * d.y + acpCameraMath::column(m, 2) * d.z;
}

// Three phases drawn uniformly in [0, 2 pi], x first.
void drawPhases(f32 phase[3]) {
  for (int k = 0; k < 3; ++k) phase[k] = _sRandom::getRandMT_F32() * _sMath::PI2;
}

// A speed of 10 gives pi / 6 per frame, so the sine repeats every 12 frames.
f32 stepOf(f32 speed) { return speed / 60.0f * _sMath::PI; }

// A stick value shifted right by `shift` (as a signed number) times the
// scale, truncated toward zero; the angle keeps its low 16 bits.
s32 turnByStick(s32 angle, s16 stick, int shift, f32 scale) {
  const s32 d = static_cast<s32>(static_cast<f32>(stick >> shift) * scale);
  return (angle - d) & 0xffff;
}

acpCameraGame* rideCamera() {
  acpCameraManager* cameras = acpCameraManager::getMain();
  return cameras != nullptr ? static_cast<acpCameraGame*>(cameras->getCamera(acpCameraManager::CAMERA_GAME)) : nullptr;
}

}  // namespace

void CCameraShake::exec(_sVector3d& p) {
  if (m_iRemain <= 0) {
    ++m_iCount;
    return;
  }
  // The interval must not be 0. The count also runs while idle, so with an interval of 2 a shake
  // starting on an odd count first reuses the stored offset and draws at the next even one.
  if (m_iCount % m_iInterval == 0) {
    _sVector3d r;
    for (f32 _sVector3d::*axis : {&_sVector3d::x, &_sVector3d::y, &_sVector3d::z}) {
      const f32 a = m_vAmplitude.*axis;
      // Maps 0..1 to -a..a: with a = 2, a draw of 0.25 gives -1.
      r.*axis = _sRandom::getRandMT_F32() * (2.0f * a) - a;
    }
    // The offset is turned into world axes once per draw and then held, so it does not follow the
    // camera's turning between draws.
    m_vOffset = _sVector3d::zero;
    addInCameraAxes(*m_pCamera, r, m_vOffset);
  }
  p += m_vOffset;
  --m_iRemain;
  ++m_iCount;
}

void CCameraShakeWave::exec(_sVector3d& p) {
  if (m_iRemain <= 0) return;
  if (m_iRemain == m_iTotal) drawPhases(m_fPhase);
  for (f32& phase : m_fPhase) phase += m_fStep;
  // Falls from 1 on the first frame to 1 / m_iTotal on the last; with 10 frames, from 1.0 down to
  // 0.1.
  const f32 f = static_cast<f32>(m_iRemain) / static_cast<f32>(m_iTotal);
  const _sVector3d d{std::sin(m_fPhase[0]) * m_vAmplitude.x * f, std::sin(m_fPhase[1]) * m_vAmplitude.y * f,
                     std::sin(m_fPhase[2]) * m_vAmplitude.z * f};
  addInCameraAxes(*m_pCamera, d, p);
  --m_iRemain;
}

void CCameraShakeSwing::exec(_sVector3d& look, _sVector3d& up) {
  if (m_iRemain < 1) return;
  if (m_iRemain == m_iTotal) drawPhases(m_fPhase);
  for (f32& phase : m_fPhase) phase += m_fStep;
  const f32 f = static_cast<f32>(m_iRemain) / static_cast<f32>(m_iTotal);
  const f32 amplitude[3] = {m_vAmplitude.x, m_vAmplitude.y, m_vAmplitude.z};
  f32 angle[3];
  // An amplitude of 4 degrees at half fade and a sine of 1 gives 2 degrees, about 0.035 radians.
  for (int k = 0; k < 3; ++k) angle[k] = amplitude[k] / 360.0f * _sMath::PI2 * std::sin(m_fPhase[k]) * f;

  f32 c = std::cos(angle[0]), s = std::sin(angle[0]);
  look = {look.x, c * look.y - s * look.z, s * look.y + c * look.z};
  c = std::cos(angle[1]);
  s = std::sin(angle[1]);
  look = {c * look.x + s * look.z, look.y, -s * look.x + c * look.z};
  c = std::cos(angle[2]);
  s = std::sin(angle[2]);
  up = {c * up.x - s * up.y, s * up.x + c * up.y, up.z};
  --m_iRemain;
}

void acpCameraGame::init() {
  vPosition = _sVector3d::zero;
  vTarget = {0.0f, 0.0f, -50.0f};
  vDirection = _sVector3d::unitNZ;
  setPerspective(m_fFovY, m_fAspect, m_fNear, m_fFar);
  setLookAt();
  updateViewFrustum();
  m_angle = acpAngle::zero;
  m_mtxFilter = g_pVehicle != nullptr ? g_pVehicle->m_mtxWorld : _sMatrix34::unit;
  m_mtxBase = _sMatrix34::unit;
  acpCameraMath::turnYawPitch(m_mtxBase, acpCameraMath::binaryToRadians(m_angle.y),
                              acpCameraMath::binaryToRadians(m_angle.x));
  m_bAngleAccept = 0;
  m_fFilter = 0.06f;
  m_shake.m_pCamera = this;
  m_shakeWave.m_pCamera = this;
  m_shakeSwing.m_pCamera = this;
}

void acpCameraGame::exec() {
  // Placed before the early return, which would otherwise keep the swing alive through the
  // continue pause.
  if (g_bContinuePause) resetShakeSwing();
  if (g_ctxDebug.isUpdatePaused() || g_bContinuePause) return;
  if (g_pVehicle == nullptr) return;  // nothing to ride with outside play

  // At a factor of 0.06 each frame leaves 94 percent of the gap: a 10 degree lag becomes 9.4, then
  // about 8.8.
  SlerpMatrixN(&m_mtxFilter, &m_mtxFilter, &g_pVehicle->m_mtxWorld, m_fFilter);
  // The angle is applied to a copy; turning m_mtxFilter itself would add the offset again every
  // frame.
  m_mtxBase = m_mtxFilter;
  acpCameraMath::turnYawPitch(m_mtxBase, acpCameraMath::binaryToRadians(m_angle.y),
                              acpCameraMath::binaryToRadians(m_angle.x));

  _sVector3d p = g_pVehicle->m_vEyePos;
  m_shake.exec(p);
  m_shakeWave.exec(p);
  _sVector3d look{0.0f, 0.0f, -50.0f};
  _sVector3d up = _sVector3d::unitPY;
  m_shakeSwing.exec(look, up);

  vPosition = p;
  // Eye and target share the shaken p, so a position shake shifts the view without turning it.
  vTarget = p + acpCameraMath::rotate(m_mtxBase, look);
  vUp = acpCameraMath::rotate(m_mtxBase, up);
  vDirection = acpCameraMath::normalize(vTarget - vPosition);
  setLookAt();
  updateViewFrustum();
  m_bAngleAccept = 1;

  const acpCameraManager* cameras = acpCameraManager::getMain();
  if (g_ctxDebug.m_bDebugCameraPad && cameras != nullptr &&
      cameras->m_iRequestIndex == acpCameraManager::CAMERA_GAME) {
    // The view is already built, so this turn shows on the next exec. A stick of 1024 is shifted
    // to 32 and lowers yaw by 32 units; from 0 that wraps to 65504.
    m_angle.y = turnByStick(m_angle.y, _sInterface::getStickBX(kStickPort), 5, 512.0f * kStickRate * 4.0f);
    m_angle.x = turnByStick(m_angle.x, _sInterface::getStickBY(kStickPort), 5, 512.0f * kStickRate * 2.0f);
  }
}

void acpCameraGame::setAng(const acpAngle& a, bool force) {
  if (m_bAngleAccept != 0 || force) m_angle = a;
}

void acpCameraGame::resetShakeSwing() {
  m_shakeSwing.m_iRemain = 0;
  m_shakeSwing.m_iTotal = 0;
  m_shakeSwing.m_fStep = 0.0f;
  m_shakeSwing.m_vAmplitude = _sVector3d::zero;
  for (f32& phase : m_shakeSwing.m_fPhase) phase = 0.0f;
}

void acpCameraGame::requestShake(s32 frames, const _sVector3d& amplitude) {
  m_shake.m_vAmplitude = amplitude;
  m_shake.m_iRemain = frames;
}

void acpCameraGame::requestShakeWave(s32 frames, f32 speed, const _sVector3d& amplitude) {
  m_shakeWave.m_vAmplitude = amplitude;
  // Both counters must be set together: exec takes their equality as the cue to draw new phases,
  // and the total as the divisor of the fade.
  m_shakeWave.m_iRemain = m_shakeWave.m_iTotal = frames;
  m_shakeWave.m_fStep = stepOf(speed);
}

void acpCameraGame::requestShakeSwing(s32 frames, f32 speed, const _sVector3d& amplitude) {
  requestShakeSwingStep(frames, stepOf(speed), amplitude);
}

void acpCameraGame::requestShakeSwingStep(s32 frames, f32 step, const _sVector3d& amplitude) {
  m_shakeSwing.m_vAmplitude = amplitude;
  m_shakeSwing.m_iRemain = m_shakeSwing.m_iTotal = frames;
  m_shakeSwing.m_fStep = step;
}

void set_CameraGameShake(s32 frames, const _sVector3d& amplitude) {
  if (acpCameraGame* camera = rideCamera()) camera->requestShake(frames, amplitude);
}

void set_CameraGameShakeWave(s32 frames, f32 speed, const _sVector3d& amplitude) {
  if (acpCameraGame* camera = rideCamera()) camera->requestShakeWave(frames, speed, amplitude);
}

void set_CameraGameShakeSwing(s32 frames, f32 speed, const _sVector3d& amplitude) {
  if (acpCameraGame* camera = rideCamera()) camera->requestShakeSwing(frames, speed, amplitude);
}

void set_CameraGameShakeDamage(s32 type, f32 damage) {
  struct Band {
    s32 frames;
    f32 step;
    _sVector3d amplitude[3];  // type 0, type 1, any other type
  };
  // The steps make the sine repeat in 3, 4 and 6 frames, so heavier bands swing longer, wider and
  // slower. Damage 10 with type 1 takes the second band and (4, 0, 3): pitch and roll, no yaw.
  static constexpr Band kBands[3] = {
      {20, _sMath::PI * 0.6666667f, {{2, 2, 2}, {2, 0, 2}, {0, 2, 2}}},
      {30, _sMath::PI * 0.5f, {{3, 3, 3}, {4, 0, 3}, {0, 4, 3}}},
      {40, _sMath::PI * 0.33333334f, {{4, 4, 4}, {8, 0, 4}, {0, 8, 4}}},
  };
  // A NaN damage fails both comparisons and takes the heaviest band.
  const Band& band = damage < 10.0f ? kBands[0] : damage < 30.0f ? kBands[1] : kBands[2];
  const int set = type == acpCameraGame::SHAKE_TYPE_0 ? 0 : type == acpCameraGame::SHAKE_TYPE_1 ? 1 : 2;
  if (acpCameraGame* camera = rideCamera()) camera->requestShakeSwingStep(band.frames, band.step, band.amplitude[set]);
}
