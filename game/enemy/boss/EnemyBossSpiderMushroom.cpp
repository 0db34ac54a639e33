// The stage-5 spider boss's two mushrooms and its minions' anchor points.
//
// The mushrooms sit on "j_chest" and follow the boss's records' matrices,
// which the boss rewrites every frame; a mushroom shot off (or gone) grows
// again the next frame at the same place. The anchors are four points
// beside the body, raised and dropped onto the land, where the waiting
// stage-5 spiders gather.
#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyAxisRotation.h"
#include "game/enemy/boss/EnemyBossSpiderLocal.h"
#include "game/object/ObjOso.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr _sVector3d kMushroomLift = {0, 10, 0};  // the mushroom's own offset above its matrix

TObjOsoMushroom* mushroomOf(s32 id) {
  if (id == 0) return nullptr;
  auto* task = static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<u32>(id)));
  return dynamic_cast<TObjOsoMushroom*>(task);
}

bool hasMushrooms(int variant) {
  return variant == TEnemyBossSpider::VARIANT_STAGE5 || variant == TEnemyBossSpider::VARIANT_STAGE5_LAST;
}

}  // namespace

bool TEnemyBossSpider::mushroomMatrix(int row, Mat34& out) {
  const Mat34* chest = so().getSceneNode(kChestJoint) != nullptr ? so().getNodeWorldMatrix(kChestJoint) : nullptr;
  if (chest == nullptr) return false;
  const float* t = MushroomTransform[row];
  Mat34 local = Mat34::unit;
  local.m[0][3] = t[0], local.m[1][3] = t[1], local.m[2][3] = t[2];
  local =
      local * vrbAxisRotation({0, 0, 1}, t[5]) * vrbAxisRotation({0, 1, 0}, t[4]) * vrbAxisRotation({1, 0, 0}, t[3]);
  out = *chest * local;
  return true;
}

namespace {

// A mushroom on the row's place, its offset (0, 10, 0) above it: false
// when none was made (no chest joint, or no task manager to join).
bool growMushroom(TEnemyBossSpider& boss, int row) {
  TEnemyBossSpider::SMushroom& record = boss.m_Mushroom[row];
  record.id = 0;
  if (!boss.mushroomMatrix(row, record.matrix)) return false;
  TObjOsoMushroom* mushroom = new_ObjOsoMushroom(&record.matrix, static_cast<int>(boss.getTaskID()));
  if (mushroom == nullptr) return false;
  _sMatrix34& offset = mushroom->m_Core.m_matAttachOffset;
  offset = _sMatrix34::unit;
  offset.m[0][3] = kMushroomLift.x, offset.m[1][3] = kMushroomLift.y, offset.m[2][3] = kMushroomLift.z;
  record.id = mushroom->m_iID;
  return true;
}

}  // namespace

void TEnemyBossSpider::initMushroom() {
  if (!hasMushrooms(m_iVariant)) return;
  for (int row = 0; row < 2; ++row) growMushroom(*this, row);
}

void TEnemyBossSpider::calcMushroom() {
  if (!hasMushrooms(m_iVariant)) return;
  for (int row = 0; row < 2; ++row) {
    const TObjOsoMushroom* mushroom = mushroomOf(m_Mushroom[row].id);
    if (mushroom == nullptr || mushroom->m_Life.isDeath()) growMushroom(*this, row);
    mushroomMatrix(row, m_Mushroom[row].matrix);
  }
}

void TEnemyBossSpider::terminateMushroom() {
  for (SMushroom& record : m_Mushroom) {
    if (TObjOsoMushroom* mushroom = mushroomOf(record.id)) mushroom->setTerminate(true);
    record.id = 0;
  }
}

void TEnemyBossSpider::calcSpiderMissile() {
  if (!m_bSpiderRelease || !hasMushrooms(m_iVariant)) return;
  const Mat34* frame = so().getSceneNode(kAnchorJoint) != nullptr ? so().getNodeWorldMatrix(kAnchorJoint) : nullptr;
  if (frame == nullptr) return;
  for (int i = 0; i < kAnchorNum; ++i) {
    _sVector3d p = vrbRotate(*frame, kAnchorOffset[i]);
    p = {p.x + frame->m[0][3], p.y + frame->m[1][3] + kAnchorRaise, p.z + frame->m[2][3]};
    if (vrbGetCollisionV(p, kAnchorMask) != 0) p = *vrbGetColliPosRef();
    m_vAnchor[i] = p;
  }
  m_bAnchors = true;
}

const _sVector3d* TEnemyBossSpider::getMinionAnchor(int n) const {
  if (!m_bAnchors || n < 0 || n >= kAnchorNum) return nullptr;
  return &m_vAnchor[n];
}
