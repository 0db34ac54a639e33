// Angles of the game code: radians (floats), or 16-bit binary angles carried
// in 32-bit integers, 65536 units to a turn. Only the low 16 bits of a binary
// angle count; results may leave 0..65535 and callers keep using the low 16
// bits.
//
// The way from one binary angle to another: d1 = (target - current) and d2 =
// (current - target), both modulo 65536; the positive way is taken when
// d1 < d2, the negative way otherwise (a tie, 0 or 32768, goes negative).
//
// Plain functions; any thread.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"

// Three binary angles, used by cameras and vehicles.
struct acpAngle {
  s32 x, y, z;
  static const acpAngle zero;
};

// Radians of a binary angle: bit 15 set gives -(65535 - (a & 0xFFFF)) x
// pi/32768, else (a & 0x7FFF) x pi/32768. The negative half counts from
// 65535, so 0xFFFF is 0 and 0x8000 is -(pi - pi/32768); callers' tables rely
// on it.
f32 vrbANG2RAD(vud::Long a);
// The signed shortest difference a - b: d1 = (a - b) mod 65536 when it is
// below d2 = (b - a) mod 65536, else -d2 (-32768 .. 32767).
s32 getHomingAngle(vud::Long a, vud::Long b);
// b - a as a signed 16-bit value.
s32 GetAngleSpeed(vud::Long a, vud::Long b);
// Turns *current toward target by the distance x rate (truncated, 16 bits)
// along the chosen way; *current is a plain 32-bit sum, not wrapped. Returns
// the distance of that way before the turn.
s32 HomingAngle(f32 rate, vud::Long target, vud::Long* current);
// The same with the step held to [min, max] (16-bit unsigned comparisons);
// a distance below min (signed) is covered whole. Returns the step taken.
s32 HomingAngleMM(f32 rate, vud::Long target, vud::Long* current, vud::Long min, vud::Long max);
// x, then y of *current toward *target by rate, the shorter way round: when
// the two differ by more than pi, the larger has 2 pi taken off, written back
// into whichever vector holds it (the target too). z is untouched. Returns
// current.
ov::_sSerial::_sVector3d* SettleRadYX(ov::_sSerial::_sVector3d* current, ov::_sSerial::_sVector3d* target, f32 rate);
