// acpCameraGame: the ride camera, slot 2 of the camera manager, with its three
// shakes.
//
// The camera sits on the riders' eye point of the vehicle (g_pVehicle). Its
// filtered orientation moves each frame a filter-factor part (0.06 after
// init) of the remaining way toward the vehicle's world orientation; the
// angle offset (pitch x, yaw y, 65536 units to a turn; z is kept but unused)
// turns the view from there: base = filtered x RotY(yaw) x RotX(pitch). The
// automatic camera aiming writes the angle through setAng every frame, which
// the camera accepts only after its first exec (or when forced).
//
// Shakes, layered on the view in the camera's own axes (x right, y up, z
// back, taken from the previous frame's inverse view):
//   CCameraShake       random position jitter, a fresh offset on every even
//                      count of its frame counter (the counter runs on
//                      without a shake), full amplitude to the end;
//   CCameraShakeWave   position sine wave with random start phases, fading
//                      linearly over its frames;
//   CCameraShakeSwing  view-direction and roll sine swing (amplitudes in
//                      degrees), fading the same way.
// A request replaces the running one of its kind at once. Shakes advance only
// while this camera's exec runs; the continue pause freezes the camera and
// drops a running swing, and the debug pause without a single step freezes
// it too.
//
// Random numbers come from the program's one generator (_sRandom) in the
// order x, y, z. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/util/Angle.h"

class CCameraShake {
 public:
  virtual ~CCameraShake() = default;
  // One frame on the point p (see the file comment).
  void exec(ov::_sSerial::_sVector3d& p);

  s32 m_iRemain = 0;
  s32 m_iInterval = 2;  // a new offset every this many counts
  ov::_sSerial::_sVector3d m_vAmplitude = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vOffset = ov::_sSerial::_sVector3d::zero;  // the last drawn offset
  acpCamera* m_pCamera = nullptr;
  s32 m_iCount = 0;
};

class CCameraShakeWave {
 public:
  virtual ~CCameraShakeWave() = default;
  void exec(ov::_sSerial::_sVector3d& p);

  s32 m_iRemain = 0;
  s32 m_iTotal = 0;
  f32 m_fStep = 0;  // radians per frame
  ov::_sSerial::_sVector3d m_vAmplitude = ov::_sSerial::_sVector3d::zero;
  f32 m_fPhase[3] = {};
  acpCamera* m_pCamera = nullptr;
};

class CCameraShakeSwing {
 public:
  virtual ~CCameraShakeSwing() = default;
  // Turns look about x then y and rolls up about z.
  void exec(ov::_sSerial::_sVector3d& look, ov::_sSerial::_sVector3d& up);

  s32 m_iRemain = 0;
  s32 m_iTotal = 0;
  f32 m_fStep = 0;  // radians per frame
  ov::_sSerial::_sVector3d m_vAmplitude = ov::_sSerial::_sVector3d::zero;  // degrees
  f32 m_fPhase[3] = {};
  acpCamera* m_pCamera = nullptr;
};

class acpCameraGame : public acpCamera {
 public:
  // The damage shake's amplitude set: 0, 1, anything else.
  enum SHAKE_TYPE : s32 { SHAKE_TYPE_0 = 0, SHAKE_TYPE_1 = 1, SHAKE_TYPE_2 = 2 };

  // At the origin looking at (0, 0, -50) with the stored perspective; angle
  // zero, filtered orientation the vehicle's world orientation (identity
  // without a vehicle), base from the cleared angle, setAng locked, filter
  // factor 0.06, the shakes pointed at this camera. Running shakes go on.
  void init() override;
  // One frame (see the file comment); last the debug stick: with the debug
  // camera-pad switch on and slot 2 requested, the second pad's stick B
  // turns yaw and pitch (kept to 16 bits).
  void exec() override;

  // angle := a when the camera has run since init or `force`.
  void setAng(const acpAngle& a, bool force);
  void resetShakeSwing();
  // Plain shake: amplitude and frames; its interval and counter stay.
  void requestShake(s32 frames, const ov::_sSerial::_sVector3d& amplitude);
  // Wave and swing: frames, phase step speed / 60 x pi per frame.
  void requestShakeWave(s32 frames, f32 speed, const ov::_sSerial::_sVector3d& amplitude);
  void requestShakeSwing(s32 frames, f32 speed, const ov::_sSerial::_sVector3d& amplitude);
  // The swing with its step given directly (the damage table's).
  void requestShakeSwingStep(s32 frames, f32 step, const ov::_sSerial::_sVector3d& amplitude);

  ov::_sSerial::_sMatrix34 m_mtxBase = ov::_sSerial::_sMatrix34::unit;    // this frame's view orientation
  ov::_sSerial::_sMatrix34 m_mtxFilter = ov::_sSerial::_sMatrix34::unit;  // follows the vehicle
  acpAngle m_angle = acpAngle::zero;
  u8 m_bAngleAccept = 0;
  CCameraShake m_shake;
  CCameraShakeWave m_shakeWave;
  CCameraShakeSwing m_shakeSwing;
  f32 m_fFilter = 0.06f;  // the part of the way the filtered orientation moves per frame
};

// The requests on slot 2 of the main object's camera manager, whichever
// camera is selected; nothing without a main object or manager.
void set_CameraGameShake(s32 frames, const ov::_sSerial::_sVector3d& amplitude);
void set_CameraGameShakeWave(s32 frames, f32 speed, const ov::_sSerial::_sVector3d& amplitude);
void set_CameraGameShakeSwing(s32 frames, f32 speed, const ov::_sSerial::_sVector3d& amplitude);
// A swing chosen by damage band and type:
//   damage < 10: 20 frames, step pi x 0.6666667; < 30: 30, pi x 0.5; else
//   (NaN too): 40, pi x 0.33333334; amplitudes (degrees) by type 0 / 1 /
//   other: (2,2,2) (2,0,2) (0,2,2); (3,3,3) (4,0,3) (0,4,3); (4,4,4) (8,0,4)
//   (0,8,4).
void set_CameraGameShakeDamage(s32 type, f32 damage);
