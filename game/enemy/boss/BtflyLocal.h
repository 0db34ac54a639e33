// Small matrix helpers of the butterfly boss and its swarm. Header only,
// any thread.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Random.h"
#include "engine/math/Vector.h"

namespace btfly {

// m applied to the point p (rotation and translation).
inline ov::_sSerial::_sVector3d apply(const ov::_sSerial::_sMatrix34& m, const ov::_sSerial::_sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

// m's rotation alone applied to the direction v.
inline ov::_sSerial::_sVector3d rotate(const ov::_sSerial::_sMatrix34& m, const ov::_sSerial::_sVector3d& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

inline ov::_sSerial::_sVector3d translation(const ov::_sSerial::_sMatrix34& m) {
  return {m.m[0][3], m.m[1][3], m.m[2][3]};
}

// The shared generator's next float in [0, 1].
inline float r() { return ov::_sRandom::getRandMT_F32(); }

}  // namespace btfly
