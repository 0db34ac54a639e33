// The rotation about an axis in Rodrigues form, shared by the flying model
// pieces and the line-particle explosion:
//   R = cos a I + sin a [u]x + (1 - cos a) u u^T
// with the axis components used as they are (a unit axis gives a proper
// rotation; callers that pass a longer axis get the same formula scaled).
// Rotates column vectors; the translation column is zero. Plain, any thread.
#pragma once

#include <cmath>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

inline ov::_sSerial::_sMatrix34 vrbAxisRotation(const ov::_sSerial::_sVector3d& u, f32 angle) {
  const f32 c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  return ov::_sSerial::_sMatrix34{{{c + t * u.x * u.x, t * u.x * u.y - s * u.z, t * u.x * u.z + s * u.y, 0},
                                   {t * u.y * u.x + s * u.z, c + t * u.y * u.y, t * u.y * u.z - s * u.x, 0},
                                   {t * u.z * u.x - s * u.y, t * u.z * u.y + s * u.x, c + t * u.z * u.z, 0}}};
}

// m's 3 x 3 part applied to v (no translation).
inline ov::_sSerial::_sVector3d vrbRotate(const ov::_sSerial::_sMatrix34& m, const ov::_sSerial::_sVector3d& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}
