// Rotations of the game code: interpolation between two rotation matrices,
// their Y-X-Z angles and a general 4 x 4 inverse.
//
// Matrices rotate column vectors (p' = M p); m[i][j] is row i, column j.
// Angles are radians. Plain functions; any thread.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

// out = the rotation part of `from` (t = 0) turned toward `to` (t = 1) by a
// quaternion slerp along the shorter arc; nearly equal rotations (1 - dot
// below _sQuaternion::fEpsilon) take linear weights. The quaternion is not
// renormalised; out's translation column is zero.
void SlerpMatrix(ov::_sSerial::_sMatrix34* out, const ov::_sSerial::_sMatrix34* from,
                 const ov::_sSerial::_sMatrix34* to, f32 t);
// The same with both quaternions normalised after conversion.
void SlerpMatrixN(ov::_sSerial::_sMatrix34* out, const ov::_sSerial::_sMatrix34* from,
                  const ov::_sSerial::_sMatrix34* to, f32 t);
// The Y-X-Z Euler angles of m: m = Ry(y) Rx(x) Rz(z).
void acpGetRotYXZ(const ov::_sSerial::_sMatrix34* m, ov::_sSerial::_sVector3d& out);
// The inverse of m by an LU decomposition with implicit scaling and partial
// pivoting; m is not changed. A singular m comes back unchanged: a row of
// zeros silently, a zero pivot met during elimination with a line on the
// game console ("ERROR:calcInverse44: ...").
ov::_sSerial::_sMatrix44 calcInverse44(const ov::_sSerial::_sMatrix44& m);
