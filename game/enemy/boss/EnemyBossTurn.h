// Direction and turn helpers the flying bosses and their swarm share.
//
// get2ang turns a direction into yaw and pitch (radians). vrbAngleUnits
// and vrbTurnAngle step an angle toward a target in 16-bit units (65536 a
// turn): both angles truncated to units, their difference wrapped to a
// signed 16-bit value, clamped to +-limit and added back in radians.
//
// Plain functions, any thread.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"

// Yaw atan2(v.x, v.z) and pitch -atan2(v.y, horizontal length) (positive
// when v points down); false, with both 0, when v has no horizontal
// length (|x| and |z| below 2^-23).
bool get2ang(ov::_sSerial::_sVector3d v, float& yaw, float& pitch);

// The angle in 16-bit units, truncated toward zero; an angle whose units
// do not fit 32 bits (or a NaN) gives 0x80000000.
s32 vrbAngleUnits(float radians);

// The signed 16-bit difference target - current in units (wrapping: half a
// turn gives -32768).
s32 vrbAngleDiff16(float current, float target);

// The step, in radians, of the wrapped difference clamped to +-limit
// units; limit < 0 takes the difference unclamped.
float vrbTurnStep(float current, float target, s32 limit);

// current + vrbTurnStep(current, target, limit).
float vrbTurnAngle(float current, float target, s32 limit);
