// acpCameraGameEvent: the action-event camera, slot 4 of the camera manager:
// a chase view behind the vehicle, eye (0, 5, 50) and target (0, 5, -25) in
// the vehicle's frame (its world orientation of the frame before, placed on
// the riders' eye), blended in from the ride camera's view over 40 updates.
//
// init saves the ride camera's eye, target and up (relative to the riders'
// eye when the ride camera was the previous selection) and runs one update,
// which shows the saved view exactly; the 41st update and every later one
// show the pure chase view. Without a vehicle the camera keeps its view.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/presentation/CameraManager.h"

class acpCameraGameEvent : public acpCamera {
 public:
  void init() override;
  void exec() override;

  ov::_sSerial::_sVector3d m_vSavedEye = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vSavedTarget = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vSavedUp = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sMatrix34 m_mtxVehicle = ov::_sSerial::_sMatrix34::unit;  // the vehicle's orientation of the frame before
  f32 m_fBlendCount = 0;
  f32 m_fBlendTotal = 0;
};
