// The butterfly boss's damage filter, sight-set index and sound item.
#include <algorithm>

#include "game/enemy/boss/EnemyBossBtfly.h"
#include "game/enemy/boss/EnemyBossDamage.h"
#include "game/screens/GameParam.h"
#include "game/shell/GameLoop.h"

void TEnemyBossBtfly::decLifeFunc(float& damage) {
  VRBEnemySightModule& sights = m_Modules.m_SightModule;
  damage = vrbBossTokenDamage(damage, sights.isValid() && sights.isLastDamageInSight(), kTokenDamage);
  const int ph = phase();
  // Comes after the token rule and overrides it, so even a hit in an open sight does nothing here.
  if (ph >= 22 && ph <= 24) {
    damage = 0.0f;
    return;
  }
  const VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
  damage = vrbBossFloorDamage(damage, life.m_fLife, life.m_fLifeMax, kLifeFloor);
}

int TEnemyBossBtfly::getSightTypeDifficulty() const {
  // The fraction is cut before the halving. A dynamic level of 3 with one player gives 7 / 2 = 3,
  // less 1 is 2; an odd fly-attack count then gives index 1 + 4 = 5. With both players the level
  // is 4 and the sum of 8 or 9 is clamped to 7.
  const int level = static_cast<int>(4.0f + g_GameParam.m_fDynamicLevel) / 2 + (IsBothPlayerInPlay() ? 1 : -1);
  return std::clamp((flyAttackCount & 1) + 2 * level, 0, 7);
}

int TEnemyBossBtfly::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  return static_cast<int>(item) == 5 ? 0xff4806 : -1;
}
