// VRBAutoCamera (g_pAutoCamera): the game task that turns the ride camera
// toward what matters on screen.
//
// Enemies, bosses and props register targets each frame (vrbSetAutoCamTarget,
// vrbSetWatchCamTarget); the aiming step (calc, level 1) turns the game
// camera's angle just far enough to bring targets outside a central zone
// back in, centres on targets already inside, and drifts back to the home
// angles when nothing is registered. The turn goes through a yaw speed and
// a pitch speed that ease toward the wanted turn with soft limits. Targets
// live until the next aiming step on an active camera.
//
// The zone, about the view centre: -0.48 F .. 0.49 F in yaw, with F the
// game camera's vertical field of view, and -0.48 H .. 0.49 H in pitch,
// with H its horizontal half-angle.
//
// The stage-event receiver "vrbAutoCamera", command 1 with word 0 = 1: a
// wave shake (frames word 1, step word 7, amplitude words 4 to 6); word 0
// = 2: a plain shake (frames word 1, amplitude words 4 to 6); any other
// word 0: home pitch and yaw = words 4 and 5 (degrees). Command 2 sets the
// camera angle to words 4 and 5 (degrees) and the home angles too; command
// 3 the angle alone.
//
// Main thread only.
#pragma once

#include "engine/math/Vector.h"
#include "game/shell/TaskSystem.h"

class VRBEventModule;

class VRBAutoCamera : public _acpTask<VRBAutoCamera> {
 public:
  static constexpr int kTargets = 256;
  static constexpr int kClasses = 6;   // class 5 is the priority class
  struct Target {
    ov::_sSerial::_sVector3d position;  // world; view space after the aiming step
    f32 yaw = 0.0f;                     // from the view centre, right positive
    f32 pitch = 0.0f;                   // above the view centre
    f32 weight = 0.0f;                  // kept, not used by the aiming
    s32 flags = 0;                      // bit 0: counts toward the must count
    s32 cls = 0;
    s32 state = 0;                      // bit 0 inside in yaw, bit 4 inside in pitch
  };

  // Joins the current game task system (calc at level 1, draw at 2),
  // links the receiver and stores itself in g_pAutoCamera.
  VRBAutoCamera();
  // Releases the receiver; clears g_pAutoCamera when it names this task.
  ~VRBAutoCamera() override;

  // Registers a target for the next aiming step: dropped while the target
  // enable is off, beyond 256 in one step, or with a class outside 0 to 5
  // (with a console line). Class 5 makes the other targets of the step
  // irrelevant.
  void setTarget(const ov::_sSerial::_sVector3d& position, float weight, int flags, int cls);
  // The same, whatever the target enable.
  void setWatch(const ov::_sSerial::_sVector3d& position, float weight, int flags, int cls);
  // Home angles in degrees.
  void setHomeAngle(float pitch, float yaw);
  // The game camera's angle in degrees (taken only while it accepts angles).
  void setAngle(float pitch, float yaw);
  void setTargetEnable(bool on) { m_bTargetEnable = on; }
  bool isSetTargetEnable() const { return m_bTargetEnable; }
  // Serves the receiver (calc's first step).
  void check_event();
  // One aiming step.
  void calc();
  void draw() {}

  Target m_target[kTargets];
  s32 m_iTargetNum = 0;
  f32 m_fYawSpeed = 0.0f;    // radians a frame; positive turns toward negative yaw
  f32 m_fPitchSpeed = 0.0f;  // radians a frame; positive raises the pitch
  f32 m_fHomeYaw;            // radians; pi at construction
  f32 m_fHomePitch = 0.0f;
  VRBEventModule* m_pEvent = nullptr;
  bool m_bPriority = false;
  bool m_bTargetEnable = true;

 private:
  void add(const ov::_sSerial::_sVector3d& position, float weight, int flags, int cls);
};

extern VRBAutoCamera* g_pAutoCamera;

// The instance's registrations and setters; nothing without an instance.
void vrbSetAutoCamTarget(const ov::_sSerial::_sVector3d& position, float weight, int flags, int cls);
void vrbSetWatchCamTarget(const ov::_sSerial::_sVector3d& position, float weight, int flags, int cls);
void vrbSetAutoCamHomeAngle(float pitch, float yaw);
void vrbSetAutoCamAngle(float pitch, float yaw);
