// acpCameraSpline: the path camera, slot 3 of the camera manager. It flies a
// camera path from an animation file while the ride goes on, blending in
// from the ride camera's view and back to it at the end; the course's camera
// direction events start and steer it.
//
// States: 0 start (the first exec; takes the ride camera's eye, target and
// filtered orientation into the reference frame, then continues as 1 in the
// same call), 1 following the path (the eye and target move toward the
// path's by the blend, which grows from 0.02 by 0.032666668 a frame to
// 1.0000004; the orientation follows the vehicle by the blend; the frame
// advances by 1 unless held), 2 returning (the view moves back toward the
// ride camera by the frame value, 0.02 more each frame; at 1, or after one
// step when the blend-back flag is clear, the camera deactivates itself,
// hands slot 2 back when slot 3 is still requested and sets the finished
// flag). A path of n frames shows frames 0 to n - 2, then returns over 51
// frames.
//
// The reference frame is the current area's offset matrix of the stage
// manager when the area-relative flag is set, else the vehicle's reference
// matrix. Nothing runs during the debug pause without a single step, during
// the continue pause or without a vehicle.
//
// A name the bank manager cannot find, or a database without a camera track,
// leaves the camera without a path: state 1 then goes straight to the
// return, as at a path's end, so the direction event still ends.
//
// acpCameraTestU loops a camera animator over its frame count; nothing in
// the game creates it.
//
// Main thread only.
#pragma once

#include <memory>

#include "anim/Animator.h"
#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Camera.h"
#include "game/presentation/CameraManager.h"

class acpCameraSpline : public acpCamera {
 public:
  enum : s32 { STATE_START = 0, STATE_PATH = 1, STATE_RETURN = 2 };

  // State 0, flags clear but blend-back, the path camera's perspective
  // (45 degrees, the full window's aspect, near 0.1, far 4000).
  void init() override;
  void exec() override;

  // Takes the path from the bank manager's animation database of that name:
  // last frame := its frame count - 1, a new animator on its first camera
  // track, offset zero.
  void setCamSplineFile(const char* name);
  void setOffset(const ov::_sSerial::_sVector3d& offset) { m_vOffset = offset; }
  // Ends the path at the next exec; blendBack 0 cuts the return short.
  void setSplineEnd(u8 blendBack) {
    m_bEndRequest = 1;
    m_bBlendBack = blendBack;
  }
  f32 getSplineFrame() const { return m_fFrame; }
  // The path's eye and forward direction at a frame (unchanged without a
  // path).
  void getCamSplinePos(f32 frame, ov::_sSerial::_sVector3d* position, ov::_sSerial::_sVector3d* direction);

  ov::_sSerial::_sMatrix34 m_mtxBase = ov::_sSerial::_sMatrix34::unit;    // builds the up vector
  ov::_sSerial::_sMatrix34 m_mtxFilter = ov::_sSerial::_sMatrix34::unit;  // the view orientation followed
  s32 m_iState = STATE_START;
  u8 m_bFinish = 0;
  u8 m_bEndRequest = 0;
  u8 m_bBlendBack = 1;
  u8 m_bAreaRelative = 0;
  u8 m_bHold = 0;  // the path frame stands while set
  f32 m_fLastFrame = 0;
  std::unique_ptr<ixo::CameraAnimator> m_pAnimator;
  ov::_sCamera m_pathCamera;  // moved by the animator
  f32 m_fFrame = 0;           // the path frame in state 1, the return blend in state 2
  f32 m_fFrameStep = 1;
  ov::_sSerial::_sVector3d m_vLocalEye = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vLocalTarget = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vRelAngle = ov::_sSerial::_sVector3d::zero;  // Y-X-Z angles relative to the vehicle
  f32 m_fBlend = 0;
  ov::_sSerial::_sVector3d m_vOffset = ov::_sSerial::_sVector3d::zero;  // added to the path's eye

 private:
  void execStart();
  void execPath();
  void execReturn();
  void endPath();
};

class acpCameraTestU : public acpCamera {
 public:
  // The stored perspective, the animator at frame 0, frame 0.
  void init() override;
  // frame := fmod(frame + 1, frame count) and the animator at that frame
  // (frame 0 while the count is not positive).
  void exec() override;

  f32 m_fFrame = 0;
  f32 m_fFrameCount = 0;
  std::unique_ptr<ixo::Animator> m_pAnimator;
};
