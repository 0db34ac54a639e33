#include "game/enemy/boss/EnemyBossDamage.h"

#include <algorithm>

float vrbBossTokenDamage(float damage, bool throughOpenSight, float token) { return throughOpenSight ? damage : token; }

float vrbBossFloorDamage(float damage, float life, float lifeMax, float floorRatio) {
  if (!(lifeMax > 0.0f) || (life - damage) / lifeMax >= floorRatio) return damage;
  return std::max(0.0f, life - floorRatio * lifeMax);
}
