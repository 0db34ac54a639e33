/*
 * Follows an enemy's animation from update to update, turns its model in place and handles its
 * group membership. Each turn first undoes the matrix stored by the previous one, so matRot has to
 * stay with the same model between calls.
 */
#include "game/enemy/group/EnemyGroupSpecies.h"

#include <cmath>

#include "game/enemy/EnemySOModule.h"
#include "game/enemy/group/EnemyGroup.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

void VRBGroupFrameTrack::update(const VRBEnemySOModule& so) {
  // The old values must move to previous before the new ones are read. Going from 18.5 to 20.5
  // within a sequence then crosses frame 20 once, though no update landed on it.
  m_fFramePrev = m_fFrameNow;
  m_fFrameNow = so.getCurrentFrame();
  m_iSeqPrev = m_iSeqNow;
  m_iSeqNow = so.getCurrentSequence();
  if (m_iSeqPrev != m_iSeqNow) m_fFramePrev = -1.0f;
}

_sMatrix34 vrbGroupRotation(const _sVector3d& angle) {
  const float cy = std::cos(angle.y), sy = std::sin(angle.y);
  const float cx = std::cos(angle.x), sx = std::sin(angle.x);
  const float cz = std::cos(angle.z), sz = std::sin(angle.z);
  const _sMatrix34 ry = {{{cy, 0, sy, 0}, {0, 1, 0, 0}, {-sy, 0, cy, 0}}};
  const _sMatrix34 rx = {{{1, 0, 0, 0}, {0, cx, -sx, 0}, {0, sx, cx, 0}}};
  const _sMatrix34 rz = {{{cz, -sz, 0, 0}, {sz, cz, 0, 0}, {0, 0, 1, 0}}};
  // With column vectors the rightmost factor acts first: z, then x, then y.
  return ry * rx * rz;
}

void vrbGroupTurnModel(VRBEnemySOModule& so, _sMatrix34& matRot, const _sVector3d& angle) {
  _sMatrix34 undo;
  // Taken before matRot receives the new turn, or last frame's rotation would be lost and turns
  // would pile up.
  undo.setInverse34(matRot);
  matRot = vrbGroupRotation(angle);
  if (so.getTreeNum() == 0) return;
  const _sMatrix34* world = so.getWorldMatrix(0);
  if (world == nullptr) return;
  // The turn is about the model's own place: the products would swing the
  // translation about the world origin, so it is kept as it was.
  _sMatrix34 turned = matRot * (undo * *world);
  for (int r = 0; r < 3; ++r) turned.m[r][3] = world->m[r][3];
  so.setWorldMatrix(&turned);
}

int vrbGroupJoin(int group, int kind) { return group_root != nullptr ? group_root->add_member(group, kind) : -1; }

void vrbGroupLeave(int group, int kind, int& memberNo) {
  // sub_member returns -1, so a repeated leave fails the test and the group is not counted down
  // twice.
  if (memberNo >= 0 && group_root != nullptr) memberNo = group_root->sub_member(group, kind);
}
