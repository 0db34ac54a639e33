/*
 * Helpers for enemies that live in registry groups: they detect animation frames passed between
 * two updates, replace last frame's model rotation with a new one, and enter or leave group_root.
 * The rotation helpers rely on the caller keeping the matrix applied last, since it is what gets
 * undone next time.
 */
#include "game/enemy/group/EnemyGroupMember.h"

#include <cmath>

#include "game/enemy/EnemySOModule.h"
#include "game/enemy/group/EnemyGroup.h"

using ov::_sSerial::_sMatrix34;

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kEpsilon = 1.1920929e-7f;
}  // namespace

void VRBGroupFrameTrack::track(int sequence, float frame) {
  m_fFramePrev = m_fFrameNow;
  m_fFrameNow = frame;
  m_iSeqPrev = m_iSeqNow;
  m_iSeqNow = sequence;
  // A new sequence starts from -1, so entering it at frame 2 crosses frames 0, 1 and 2.
  if (m_iSeqPrev != m_iSeqNow) m_fFramePrev = -1.0f;
}

void VRBGroupFrameTrack::update(const VRBEnemySOModule& so) { track(so.getCurrentSequence(), so.getCurrentFrame()); }

float vrbGroupYawNear(float from, float to) {
  // One turn is enough for yaws within +-pi: from 3.0 to -3.0 differs by 6.0, so from becomes
  // about -3.28, only 0.28 away.
  if (std::fabs(to - from) > kPi) from += from >= 0.0f ? -2.0f * kPi : 2.0f * kPi;
  return from;
}

_sMatrix34 vrbGroupInverse34(const _sMatrix34& m) {
  const auto& a = m.m;
  const float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                    a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                    a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  // Negative determinants, as a mirroring matrix has, also end here.
  if (det <= kEpsilon) return _sMatrix34::unit;
  _sMatrix34 out;
  out.setInverse34(m);
  return out;
}

void vrbGroupSwapRotation(_sMatrix34& world, _sMatrix34& rot, const _sMatrix34& next) {
  // Must be computed before rot is overwritten. The products turn the translation of world too,
  // which vrbGroupTurnModel avoids by restoring it.
  const _sMatrix34 unturned = vrbGroupInverse34(rot) * world;
  rot = next;
  world = rot * unturned;
}

_sMatrix34 vrbGroupRotationYXZ(float x, float y, float z) {
  const float cx = std::cos(x), sx = std::sin(x);
  const float cy = std::cos(y), sy = std::sin(y);
  const float cz = std::cos(z), sz = std::sin(z);
  _sMatrix34 ry = _sMatrix34::unit, rx = _sMatrix34::unit, rz = _sMatrix34::unit;
  ry.m[0][0] = cy;
  ry.m[0][2] = sy;
  ry.m[2][0] = -sy;
  ry.m[2][2] = cy;
  rx.m[1][1] = cx;
  rx.m[1][2] = -sx;
  rx.m[2][1] = sx;
  rx.m[2][2] = cx;
  rz.m[0][0] = cz;
  rz.m[0][1] = -sz;
  rz.m[1][0] = sz;
  rz.m[1][1] = cz;
  return ry * rx * rz;
}

void vrbGroupTurnModel(VRBEnemySOModule& so, _sMatrix34& matRot, const ov::_sSerial::_sVector3d& angle) {
  const _sMatrix34 undo = vrbGroupInverse34(matRot);
  matRot = vrbGroupRotation(angle);
  if (so.getTreeNum() == 0) return;
  const _sMatrix34* world = so.getWorldMatrix(0);
  if (world == nullptr) return;
  _sMatrix34 turned = matRot * (undo * *world);
  for (int r = 0; r < 3; ++r) turned.m[r][3] = world->m[r][3];
  so.setWorldMatrix(&turned);
}

int vrbGroupJoin(int group, int kind) { return group_root != nullptr ? group_root->add_member(group, kind) : -1; }

void vrbGroupLeave(int group, int kind, int& memberNo) {
  // The -1 that sub_member returns makes a second call do nothing.
  if (memberNo < 0 || group_root == nullptr) return;
  memberNo = group_root->sub_member(group, kind);
}
