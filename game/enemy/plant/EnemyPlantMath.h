// The plant boss's matrix helpers: translations, the three axis rotations
// (radians, acting on column vectors) and a point through a matrix. Header
// only; any thread.
#pragma once

#include <cmath>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

namespace plant_boss {

inline ov::_sSerial::_sMatrix34 translation(float x, float y, float z) {
  ov::_sSerial::_sMatrix34 m = ov::_sSerial::_sMatrix34::unit;
  m.m[0][3] = x;
  m.m[1][3] = y;
  m.m[2][3] = z;
  return m;
}
inline ov::_sSerial::_sMatrix34 rotX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
}
inline ov::_sSerial::_sMatrix34 rotY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}
inline ov::_sSerial::_sMatrix34 rotZ(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}}};
}
inline ov::_sSerial::_sVector3d transform(const ov::_sSerial::_sMatrix34& m, const ov::_sSerial::_sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

}  // namespace plant_boss
