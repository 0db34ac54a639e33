// The bone turn shared by the line tree and the bone chain: a node of a
// model tree is turned so that its joint axis points along a direction (the
// aim), and its twist against the bone above is relaxed by a tenth (the
// twist relaxation). Both edit the node's local matrix, so the turn lasts
// into the next tree update, and patch the world matrices below it so that
// the following segments of the same pass see the turned pose.
//
// The two users differ only in their thresholds (BoneTurnLimits): the line
// tree aims when the turn axis reaches 0.01 and the angle 0.001 and relaxes
// twists above 0.01 rad; the chain aims from an axis of 0.001 with no angle
// test and relaxes twists above 0.1 rad.
//
// Also the small matrix helpers of the mass, tree and chain files.
//
// Main thread only; nothing allocates.
#pragma once

#include <cmath>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

namespace ov {
class _sTree;
class _sNode;
}  // namespace ov

namespace objbone {

using Vec3 = ov::_sSerial::_sVector3d;
using Mat34 = ov::_sSerial::_sMatrix34;

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kHalfPi = 1.5707964f;

inline Vec3 positionOf(const Mat34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
inline void setPosition(Mat34* m, const Vec3& p) {
  m->m[0][3] = p.x;
  m->m[1][3] = p.y;
  m->m[2][3] = p.z;
}
// The identity rotation at p.
inline Mat34 translation(const Vec3& p) {
  Mat34 m = Mat34::unit;
  setPosition(&m, p);
  return m;
}
// A turn by `radians` about axis 0 (x), 1 (y) or 2 (z), at the origin.
inline Mat34 axisTurn(int axis, float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  Mat34 m = Mat34::unit;
  const int p = (axis + 1) % 3, q = (axis + 2) % 3;
  m.m[p][p] = c;
  m.m[p][q] = -s;
  m.m[q][p] = s;
  m.m[q][q] = c;
  return m;
}
// The 3x3 part applied to v.
inline Vec3 rotate(const Mat34& m, const Vec3& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}
inline Vec3 transform(const Mat34& m, const Vec3& v) { return rotate(m, v) + positionOf(m); }
// The inverse of the 3x3 part applied to v; v itself when the determinant
// is not above the epsilon.
Vec3 inverseRotate(const Mat34& m, const Vec3& v);

// The local axis of a joint mode scaled to `length`: 0 +X, 1 -X, 2 +Y,
// 3 -Y, 4 +Z, 5 -Z; the zero vector for any other mode.
Vec3 jointAxis(int jointMode, float length);

struct BoneTurnLimits {
  float aimAxis;   // the aim turns when the axis is at least this long
  float aimAngle;  // ... and the angle at least this (below 0: no test)
  float twist;     // twists above this lose a tenth
};
inline constexpr BoneTurnLimits kLineTreeTurn{0.01f, 0.001f, 0.01f};
inline constexpr BoneTurnLimits kChainTurn{0.001f, -1.0f, 0.1f};

// The aim: turns the node's joint axis (as its world matrix has it) onto
// `direction`: local = local x R and, for every node below it along first
// children, world = world x R. The node's own world matrix stays.
void aimBone(ov::_sTree& tree, ov::_sNode& node, int jointMode, const Vec3& direction, const BoneTurnLimits& limits);
// The twist relaxation against the parent node (none without one): when
// the bone is bent against its parent by more than 0.01 and less than pi/2,
// a twist above limits.twist loses a tenth; local = local x R3 and the
// node's own world matrix and those below it along first children are
// multiplied on the right by R3.
void relaxTwist(ov::_sTree& tree, ov::_sNode& node, int jointMode, const BoneTurnLimits& limits);

}  // namespace objbone
