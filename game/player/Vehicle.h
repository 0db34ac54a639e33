// acpVehicle: the ride vehicle that carries the players along the course.
//
// The course is the first camera track of an animation: the distance is a
// frame of it, growing by the forward speed each frame; the track's eye,
// through the area matrix, is the course point. At the spline's end the
// overshoot carries onto the next area's spline.
//
// Not here yet: models, collision bodies, the ground probe, the stage-event
// receivers and the movement kinds (every kind rides exactly on the course).
// setWaterWave records its calls and leaves the shader frame's water as it
// is.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Camera.h"
#include "game/shell/util/Angle.h"

namespace ixo {
class CameraAnimator;
}  // namespace ixo

class acpVehicle {
 public:
  // Movement kinds; any other value moves as the walk.
  enum : s32 { KIND_WALK, KIND_JEEP, KIND_BOAT, KIND_TUBE, KIND_CLIMB, KIND_ELEPHANT, KIND_HELI, KIND_SPLINE };

  // The collision grid's centre follows m_vEyePos while the vehicle exists.
  acpVehicle();
  virtual ~acpVehicle();
  acpVehicle(const acpVehicle&) = delete;
  acpVehicle& operator=(const acpVehicle&) = delete;

  // Places the vehicle at distance 0 of its course, speed settled at 0.
  void init();
  // One frame of course following: hold, speed easing, distance and the
  // area change at the spline's end, braking lag, course point, the kind's
  // step, orientation and eye.
  void exec();
  // Queues the vehicle's models.
  void put() {}

  // Makes the named animation's first camera track the course spline. A
  // name the bank manager cannot supply, an animation without a camera
  // track or one of a single frame is reported and the current spline kept.
  // The distance is left as it is.
  void setSplineFile(const char* name);
  // The course at a frame: world position (area matrix applied to the
  // track's eye), direction (target minus eye, world) and the tilt: the
  // track's up axis in the path camera's right, up and back axes. Without a
  // spline nothing is written.
  void getSplinePos(f32 frame, ov::_sSerial::_sVector3d* position, ov::_sSerial::_sVector3d* direction,
                    ov::_sSerial::_sVector3d* tilt);
  void getSplinePos(f32 frame, ov::_sSerial::_sVector3d* position, ov::_sSerial::_sVector3d* direction);
  void setSplineMem() {}
  // Requests vehicle animation mode `mode` (stand-in: recorded in the
  // stand-in log; the vehicle has no animations yet).
  void setAnimModeReq(int mode, int parameter);
  // Target speed `speed` (216 = one course frame a game frame), reached in
  // about `frames` frames (0: at once).
  acpVehicle* setTgtSpeed(f32 speed, f32 frames);
  // Back on the course at the current distance: still, level, facing the
  // course. Distance, target speed, offsets and kind stay.
  void reset();
  // The kind change and the kind's step; the velocity of the frame.
  void calc_vehicle();
  // Ground step: on the course point (fall false).
  void calc_ground(bool fall);
  // Kind 7: exactly on the course, eye at the course point.
  void calc_spline(int);

  // Called when the distance passes the spline's last frame; the stage
  // manager installs its area change here (null: the spline wraps alone).
  static void (*s_pfnNextArea)();

  // The course spline's name and the area matrix (where the current area
  // lies in the world), both written by the stage manager.
  std::string m_strSpline;
  ov::_sSerial::_sMatrix34 m_mtxArea = ov::_sSerial::_sMatrix34::unit;
  int m_iResets = 0;  // resets so far

  // Motion state.
  ov::_sSerial::_sVector3d m_vPos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vPrevPos = ov::_sSerial::_sVector3d::zero;
  // Position minus previous position: the displacement of the last frame.
  ov::_sSerial::_sVector3d m_vVelocity = ov::_sSerial::_sVector3d::zero;
  // z is minus the forward speed in course frames per game frame.
  ov::_sSerial::_sVector3d m_vLocalVelocity = ov::_sSerial::_sVector3d::zero;
  // Horizontal length of the velocity x 21.6.
  f32 m_fSpeedReading = 0.0f;
  // The course point of this frame (world).
  ov::_sSerial::_sVector3d m_vCoursePos = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vCourseDir = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vCourseTilt = ov::_sSerial::_sVector3d::zero;
  f32 m_fGroundSpeedY = 0.0f;
  // The riders' eye in the vehicle frame.
  ov::_sSerial::_sVector3d m_vEyeOffset = ov::_sSerial::_sVector3d::zero;
  // The riders' eye in the world, recomputed every frame from the course
  // point, the orientation and the eye offset.
  ov::_sSerial::_sVector3d m_vEyePos = ov::_sSerial::_sVector3d::zero;
  // Pitch, yaw and roll, 65536 units to a turn.
  acpAngle m_angle = acpAngle::zero;
  acpAngle m_anglePrev = acpAngle::zero;
  // The world orientation: rotation, zero translation.
  ov::_sSerial::_sMatrix34 m_mtxWorld = ov::_sSerial::_sMatrix34::unit;
  // The orientation with the position as translation.
  ov::_sSerial::_sMatrix34 m_mtxPlaced = ov::_sSerial::_sMatrix34::unit;
  // The copy of the world orientation exec takes each frame.
  ov::_sSerial::_sMatrix34 m_mtxReference = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sMatrix34 m_mtxPlacedPrev = ov::_sSerial::_sMatrix34::unit;
  // Kind state: phase and second phase.
  f32 m_fPhase = 0.0f;
  f32 m_fPhase2 = 0.0f;
  s32 m_iKind = KIND_WALK;
  s32 m_iKindLast = -1;
  s32 m_iSubMode = 0;
  s32 m_iSubModeLast = -1;

  // Course and speed.
  s32 m_iHold = 0;           // frames left standing still
  f32 m_fTgtSpeed = 0.0f;    // wanted forward speed, course frames a frame
  f32 m_fSpeedStep = 0.0f;   // change of the speed a frame while easing
  f32 m_fDistanceLast = 0.0f;
  f32 m_fDistance = 0.0f;    // a frame of the course spline, never negative
  f32 m_fLastFrame = 0.0f;   // the spline's frame count - 1
  f32 m_fForward = 0.0f;
  f32 m_fForwardLast = 0.0f;
  f32 m_fLag = 0.0f;         // braking lag, never negative
  f32 m_fLagSpeed = 0.0f;

  // Frames the vehicle ran (held frames included).
  int m_iFrames = 0;

 private:
  void buildMatrices();

  std::unique_ptr<ixo::CameraAnimator> m_pAnimator;
  ov::_sCamera m_pathCamera;
};

extern acpVehicle* g_pVehicle;

// Loads a water-wave preset into the shader frame's water values when the
// mode is 1.
void setWaterWave(int mode, int preset);

struct WaterWaveCall {
  int mode;
  int preset;
};
// The calls so far, oldest first; clearWaterWaveCalls empties the list.
const std::vector<WaterWaveCall>& getWaterWaveCalls();
void clearWaterWaveCalls();
