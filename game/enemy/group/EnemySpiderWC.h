// The water spider's free angle function that other enemies share.
//
// Main thread only (it reads the camera manager).
#pragma once

#include "engine/math/Vector.h"

// The yaw (radians, atan2 of dx, dz) that faces the game camera (camera
// manager slot 2) from p: atan2(c.x - p.x, c.z - p.z) with c the camera's
// world position (the origin without a camera), 0 straight below it. n
// plays no part.
float get_to_camera_angleY(const ov::_sSerial::_sVector3d& p, int n);
