/*
 * Turns single bones of a model tree by editing its matrices in place. A turn is found in world
 * space, from where a bone's axis points and where it has to point, then carried into the bone's
 * own frame so that it can be multiplied onto the right of the local matrix. The same factor goes
 * onto the world matrices down the first-child line, which would otherwise stay stale until the
 * next tree update. Nothing is remembered between calls.
 */
#include "game/object/ObjBoneTurn.h"

#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjPhysicsCore.h"

namespace objbone {

// Works by cofactors over the determinant, so a scaled matrix is undone too, where a transpose
// would not do: under a uniform scale of 2 the determinant is 8 and v comes back half as long.
Vec3 inverseRotate(const Mat34& mat, const Vec3& v) {
  const auto& m = mat.m;
  const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                    m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // Written as a negated test so that a NaN determinant leaves here as well; a mirrored matrix,
  // with its negative determinant, also returns v unchanged.
  if (!(det > kEpsilon)) return v;
  const float k = 1.0f / det;
  const float i00 = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * k, i01 = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k,
              i02 = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k, i10 = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * k,
              i11 = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k, i12 = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k,
              i20 = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * k, i21 = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k,
              i22 = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
  return {i00 * v.x + i01 * v.y + i02 * v.z, i10 * v.x + i11 * v.y + i12 * v.z, i20 * v.x + i21 * v.y + i22 * v.z};
}

Vec3 jointAxis(int jointMode, float length) {
  switch (jointMode) {
    case 0: return {length, 0.0f, 0.0f};
    case 1: return {-length, 0.0f, 0.0f};
    case 2: return {0.0f, length, 0.0f};
    case 3: return {0.0f, -length, 0.0f};
    case 4: return {0.0f, 0.0f, length};
    case 5: return {0.0f, 0.0f, -length};
    default: return Vec3::zero;
  }
}

namespace {

// m = m x r on the 3x3 part; the translation stays.
void mulRotation(Mat34* m, const Mat34& r) {
  // The copy is needed because each row is overwritten while its old elements are still being
  // read.
  const Mat34 a = *m;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m->m[i][j] = a.m[i][0] * r.m[0][j] + a.m[i][1] * r.m[1][j] + a.m[i][2] * r.m[2][j];
  }
}

// The world matrices of the nodes below `node` along first children,
// each multiplied on the right by r.
void turnBelow(ov::_sTree& tree, const ov::_sNode& node, const Mat34& r) {
  // Siblings of a first child are not visited; they keep their old world matrices until the tree
  // is updated.
  for (const ov::_sNode* below = node.getChild(); below != nullptr; below = below->getChild()) {
    Mat34* world = tree.getNodeWorldMatrix(below->ulNodeIndex);
    if (world != nullptr) mulRotation(world, r);
  }
}

// The local change of a turn of `angle` about the world axis, in the frame
// of the world matrix w.
Mat34 localTurn(const Mat34& w, const Vec3& worldAxis, float angle) {
  // Normalizing drops the scale that the inverse puts on the axis, so only its direction counts.
  return getQuaternionMatrix(getVecNormalize(inverseRotate(w, worldAxis)), angle);
}

}  // namespace

void aimBone(ov::_sTree& tree, ov::_sNode& node, int jointMode, const Vec3& direction, const BoneTurnLimits& limits) {
  Mat34* world = tree.getNodeWorldMatrix(node.ulNodeIndex);
  Mat34* local = tree.getNodeLocalMatrix(node.ulNodeIndex);
  if (world == nullptr || local == nullptr) return;
  Vec3 axis;
  float angle = 0.0f;
  // The wanted direction goes first and the present one second: the turn found carries the second
  // onto the first. relaxTwist keeps the same order, with the parent as the goal.
  getQuaternionRot(direction, rotate(*world, jointAxis(jointMode, 10.0f)), &axis, &angle);
  if (!(getVecLength(axis) >= limits.aimAxis)) return;
  if (limits.aimAngle >= 0.0f && !(angle >= limits.aimAngle)) return;
  const Mat34 r = localTurn(*world, axis, angle);
  mulRotation(local, r);
  turnBelow(tree, node, r);
}

void relaxTwist(ov::_sTree& tree, ov::_sNode& node, int jointMode, const BoneTurnLimits& limits) {
  const ov::_sNode* parent = node.getParent();
  if (parent == nullptr) return;
  const Mat34* parentWorld = tree.getNodeWorldMatrix(parent->ulNodeIndex);
  Mat34* world = tree.getNodeWorldMatrix(node.ulNodeIndex);
  Mat34* local = tree.getNodeLocalMatrix(node.ulNodeIndex);
  if (parentWorld == nullptr || world == nullptr || local == nullptr) return;

  const Vec3 j = jointAxis(jointMode, 10.0f);
  Vec3 bendAxis;
  float bend = 0.0f;
  getQuaternionRot(rotate(*parentWorld, j), rotate(*world, j), &bendAxis, &bend);
  // A nearly straight bone gives no dependable bend axis, and one bent by a right angle or more is
  // left alone.
  if (!(getVecLength(bendAxis) >= 0.01f && bend > 0.01f && bend < kHalfPi)) return;

  // The bone unbent onto its parent: what is left between the two is the
  // twist about the joint axis, measured on an axis across it.
  Mat34 unbent = *world;
  // Only the copy is unbent; the real pose keeps its bend.
  mulRotation(&unbent, localTurn(*world, bendAxis, bend));
  // The probe must not lie along the joint axis, since a twist would not move it: Z serves the X
  // modes, X the others.
  const Vec3 across = (jointMode == 0 || jointMode == 1) ? Vec3{0.0f, 0.0f, 10.0f} : Vec3{10.0f, 0.0f, 0.0f};
  Vec3 twistAxis;
  float twist = 0.0f;
  getQuaternionRot(rotate(*parentWorld, across), rotate(unbent, across), &twistAxis, &twist);
  if (!(getVecLength(twistAxis) >= 0.01f && twist > limits.twist)) return;

  // With the chain's limit of 0.1, a twist of 0.2 is turned back by 0.02 to about 0.18; repeated
  // passes ease it toward the limit instead of snapping.
  const Mat34 r = localTurn(*world, twistAxis, 0.1f * twist);
  mulRotation(local, r);
  // Unlike aimBone, this also patches the node's own world matrix.
  mulRotation(world, r);
  turnBelow(tree, node, r);
}

}  // namespace objbone
