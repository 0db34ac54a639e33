/*
 * Stateless helpers that cut a boss's damage and sort its hits by side and by joint name.
 */
#include "game/enemy/boss/EnemyBossDamage.h"

#include <algorithm>
#include <cstring>

float vrbBossTokenDamage(float damage, bool throughOpenSight, float token) { return throughOpenSight ? damage : token; }

float vrbBossFloorDamage(float damage, float life, float lifeMax, float floorRatio) {
  // With life 250 of 1000 and a floor of 0.2, damage 100 would leave 0.15, so it is cut to 250 -
  // 200 = 50. Without a positive lifeMax the damage passes unchanged.
  if (!(lifeMax > 0.0f) || (life - damage) / lifeMax >= floorRatio) return damage;
  return std::max(0.0f, life - floorRatio * lifeMax);
}

bool vrbBossShotFromLeft(const ov::_sSerial::_sVector3d& direction, const ov::_sSerial::_sVector3d& left) {
  return ov::_sSerial::dot(direction, left) > 0.0f;
}

VRBBossJointKind vrbBossJointKind(const char* name) {
  if (name == nullptr) return VRBBossJointKind::OTHER;
  for (const char* part : {"eye", "neck", "mouth"}) {
    if (std::strstr(name, part) != nullptr) return VRBBossJointKind::HEAD;
  }
  for (const char* part : {"elbow", "collar"}) {
    if (std::strstr(name, part) != nullptr) return VRBBossJointKind::LIMB;
  }
  return VRBBossJointKind::OTHER;
}
