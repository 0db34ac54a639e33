// The bosses' shared damage pieces and the butterfly boss's filter, sight
// index and sound item, the boss driven by hand on the swarm rig.
#include "game/enemy/boss/tests/SwarmFixture.h"

#include <gtest/gtest.h>

#include "game/enemy/boss/EnemyBossDamage.h"
#include "game/screens/GameParam.h"

namespace enemytest {

namespace btfly_damage_test {
namespace {

TEST(BossDamage, TokenAndFloor) {
  // When the flag is false the hit is replaced by the third argument, and when it is true the
  // damage passes through whole.
  EXPECT_EQ(vrbBossTokenDamage(5, false, 0.3f), 0.3f);
  EXPECT_EQ(vrbBossTokenDamage(5, true, 0.3f), 5.0f);
  struct Row {
    const char* name;
    float damage, life;
    float expect;
  } rows[] = {
      {"far above the floor", 5, 1100, 5},
      {"at 56 of 1100 takes 1", 5, 56, 1},
      {"exactly to the floor", 1, 56, 1},
      {"at the floor takes nothing", 5, 55, 0},
      {"below the floor is not healed", 5, 40, 0},
  };
  for (const Row& r : rows) {
    // The floor is 0.05 of 1100, or 55, and a hit takes at most what is left above it: at life 56
    // a hit of 5 becomes 1.
    SCOPED_TRACE(r.name);
    EXPECT_NEAR(vrbBossFloorDamage(r.damage, r.life, 1100, 0.05f), r.expect, 1e-4f);
  }
}

class BtflyDamage : public SwarmRig {
 protected:
  // The filter rewrites damage in place, so the return value is what it let through. Needs
  // makeBoss first, and sets the life afresh on each call.
  float filtered(int phase, float life, float damage) {
    b->m_Modules.m_PhaseModule.setPhase(phase);
    b->m_Modules.m_LifeModule.m_fLife = life;
    b->decLifeFunc(damage);
    return damage;
  }
};

TEST_F(BtflyDamage, ShotsOutsideTheSightsAndInTheFinale) {
  makeBoss(false);
  b->m_Modules.m_LifeModule.m_fLifeMax = 1100;
  EXPECT_NEAR(filtered(2, 1100, 5), 0.3f, 1e-6f) << "no sight open";
  EXPECT_NEAR(filtered(2, 55.1f, 5), 0.1f, 1e-3f) << "the token stops at the floor too";
  EXPECT_EQ(filtered(2, 55, 5), 0.0f);
  // Life is full here, so the zero comes from the phase and not from the floor.
  for (int ph : {22, 23, 24}) EXPECT_EQ(filtered(ph, 1100, 5), 0.0f) << ph;
  // A body shot's life never passes 55, however many.
  float life = 60;
  // At 0.3 a shot, 17 shots use up the 5 points above the floor, and the remaining ones must take
  // nothing.
  for (int i = 0; i < 100; ++i) life -= filtered(2, life, 200);
  EXPECT_GE(life, 55.0f);
}

TEST_F(BtflyDamage, SightSetIndex) {
  // The rows fit 2 + L + count, plus 4 with two players, held to 0..7: two players at level 4 give
  // 10, hence 7, and level -6 with count 1 gives -3, hence 0.
  makeBoss(false);
  struct Row {
    const char* name;
    bool both;
    float level;
    int count, index;
  } rows[] = {
      {"one player, level 0, opening loop", false, 0, 0, 2},
      {"one player, level 0, first alternating loop", false, 0, 1, 3},
      {"two players, level 4: 10 clamped", true, 4, 0, 7},
      {"two players, level 4: 11 clamped", true, 4, 1, 7},
      {"one player, level 2.5: L = 2", false, 2.5f, 0, 4},
      {"negative: 0", false, -6, 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    two.status = r.both ? acpPlayer::STATUS_PLAY : 0;
    // SetUp has already set the both-in-play state, so it has to be refreshed after each change of
    // status.
    setIsBothPlayerInPlay();
    g_GameParam.m_fDynamicLevel = r.level;
    b->flyAttackCount = r.count;
    EXPECT_EQ(b->getSightTypeDifficulty(), r.index);
  }
  // The level is a global that outlives the test, and the last row leaves it at -6.
  g_GameParam.m_fDynamicLevel = 0;
  EXPECT_EQ(b->getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE{5}), 0xff4806);
  EXPECT_EQ(b->getSoundCodeFunc(VRBEnemySoundModule::SE_DEATH), -1);
}

}  // namespace
}  // namespace btfly_damage_test

}  // namespace enemytest
