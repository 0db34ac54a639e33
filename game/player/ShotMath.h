// The few matrix and vector steps the shots and the bullet marks share:
// points and directions through a 3x4 matrix, and the mirror frame a mark
// is laid in.
#pragma once

#include <cfloat>
#include <cmath>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

namespace shotmath {

using V3 = ov::_sSerial::_sVector3d;
using M34 = ov::_sSerial::_sMatrix34;

// m applied to a point (with the translation).
inline V3 point(const M34& m, const V3& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}
// m's first three columns applied to a direction.
inline V3 rotate(const M34& m, const V3& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}
// The transpose of m's first three columns applied to a direction.
inline V3 rotateT(const M34& m, const V3& v) {
  return {m.m[0][0] * v.x + m.m[1][0] * v.y + m.m[2][0] * v.z, m.m[0][1] * v.x + m.m[1][1] * v.y + m.m[2][1] * v.z,
          m.m[0][2] * v.x + m.m[1][2] * v.y + m.m[2][2] * v.z};
}
inline V3 translation(const M34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// v scaled to the length; a zero vector stays zero.
inline V3 scaledTo(const V3& v, float length) {
  const float l = ov::_sSerial::length(v);
  return l > 0.0f ? v * (length / l) : v;
}

// The reference direction of a mark left by a shot travelling d onto a
// surface of normal n: the travel mirrored at the surface, crossed with the
// travel, so that it lies in the surface across the plane of incidence.
// False (and nothing written) when the shot met the surface along its
// normal and there is no such direction.
inline bool markDirection(const V3& d, const V3& n, V3* out) {
  const V3 R = d - n * (2.0f * ov::_sSerial::dot(n, d));
  const float lr = ov::_sSerial::length(R);
  if (!(lr > 0.0f)) return false;
  const V3 r = R * (0.5f / lr);
  V3 c = ov::_sSerial::cross(d, r);
  const float c2 = ov::_sSerial::dot(c, c);
  if (!(c2 > FLT_EPSILON)) return false;
  *out = c * (1.0f / std::sqrt(c2));
  return true;
}

}  // namespace shotmath
