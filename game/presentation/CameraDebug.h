// acpCameraDebug: the free development camera, slot 0 of the camera
// manager, selected only through the manager's debug switch. Each frame one
// of three modes, from the debug settings (g_ctxDebug):
//   follow  (m_bCameraOnVehicle) rides with the ride camera: eye at its
//           position plus the debug offset (in the ride camera's axes when
//           m_bCameraOffsetLocal is on), looking at its target, turned by the
//           side-turn angle (m_fCameraAngleB, degrees; positive turns left)
//           and the tilt angle (m_fCameraAngleA, degrees; positive lowers);
//   mouse   (m_bDebugCameraCtrl, the default) orbits the target with the
//           mouse of port mask 1 while 0x800 is held: with 0x80000000 and
//           0x20000000 zoom slowly, with 0x40000000 zoom fast (the distance
//           never below 0.1), with 0x80000000 alone pan, with 0x20000000
//           alone orbit (the pitch held within 88 degrees);
//   stick   otherwise, with the camera-pad switch on: the second pad (port
//           mask 4) turns the view while 0x20000000 is held, moves right and
//           up while 0x400 is held, else right and forward.
// The angle is pitch x, yaw y in 65536 units to a turn; the view looks from
// the centre along (-cos(pitch) sin(yaw), sin(pitch), -cos(pitch) cos(yaw)).
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/util/Angle.h"

class acpCameraDebug : public acpCamera {
 public:
  // Centre and angle from the vehicle's eye and angle (zero without one).
  void init() override;
  void exec() override;
  // The mouse mode (see the file comment).
  void execMouseCamera();

  ov::_sSerial::_sVector3d m_vCenter = ov::_sSerial::_sVector3d::zero;
  acpAngle m_angle = acpAngle::zero;

 private:
  void execFollow();
  void execStick();
  // position := centre, target 50 along the angle's view.
  void lookFromCenter();
};

// Debug-menu actions on the requested camera (the argument is not used):
// start runs its init and makes it active, stop makes it inactive.
void dbgCamStartMode(void* unused);
void dbgCamStopMode(void* unused);
