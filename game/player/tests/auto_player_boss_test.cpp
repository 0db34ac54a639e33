// The attract auto-player against a boss's real weak-point sights: the test
// boss of the enemy room on its fixture model, its three sights on the
// model's joints, shot down by real gun queries through the live collision
// manager in the boss rig's running game.
#include <gtest/gtest.h>

#include "engine/math/Random.h"
#include "game/enemy/tests/BossFixture.h"
#include "game/player/Player.h"

namespace auto_player_boss_test {

namespace {

using ov::_sSerial::_sVector3d;

class AutoPlayerBoss : public enemytest::BossRig {
 protected:
  // Player 1's first-pass target; (0, 0, 1) when there is none.
  _sVector3d target() const {
    _sVector3d t{0, 0, 1};
    bool sided = false;
    if (!one.autoSearch(false, false, &t, &sided)) return {0, 0, 1};
    return t;
  }
  static _sVector3d plus(const _sVector3d& a, const _sVector3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  static void expectAt(const _sVector3d& got, const _sVector3d& want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
  }
};

// Without sights the boss's centre is the target; with them the first one
// still on, at the boss plus its offset; each break moves the aim on to the
// next, and once the set has ended the centre again.
TEST_F(AutoPlayerBoss, TheAimFollowsTheBosssSightsAsTheyBreak) {
  enemytest::TTestBoss* b = boss();
  frame();
  const _sVector3d centre = b->getCenterPos();
  expectAt(target(), centre);

  VRBEnemySightModule& sights = b->sights();
  sights.initSight(3, enemytest::kRows, 600);
  frames(25);  // all three up
  ASSERT_TRUE(sights.isValid());
  struct Step {
    const char* what;
    float shotY, power;  // the shot before the check; none when power is 0
    int sight;           // the sight aimed at
  };
  // The sights' screen circles (see the boss sight tests): the chest's at
  // 1.5, the root's at 0; the pelvis's sight is the large one.
  const Step steps[] = {{"all up", 0, 0, 0}, {"the chest's broken", 1.5f, 30, 1}, {"the root's broken", 0, 20, 1}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.power > 0) {
      EXPECT_NE(shoot(s.shotY, s.power), 0);
      frame();
    }
    const _sVector3d offset{enemytest::kRows[s.sight].offset[0], enemytest::kRows[s.sight].offset[1],
                            enemytest::kRows[s.sight].offset[2]};
    expectAt(target(), plus(b->getCenterPos(), offset));
  }
  EXPECT_NE(shoot(0.9f, 120), 0);  // the last, the pelvis's
  frames(25);
  EXPECT_FALSE(sights.isValid()) << "the set has ended";
  expectAt(target(), b->getCenterPos());
  b->end();
}

// While player 2 is held, the auto-player's searches press the boss's sights
// one frame in ten, and the sights grow by those presses as a holding
// player's would make them.
TEST_F(AutoPlayerBoss, ItsPressesGrowTheSightsOfAHeldPlayer) {
  enemytest::TTestBoss* b = boss();
  frame();
  VRBEnemySightModule& sights = b->sights();
  sights.initSight(3, enemytest::kRows, 600);
  frames(25);
  two.kidnapped = 1;
  frame();
  const VRBSightBase::SSight& s = *sights.getSight(0);
  EXPECT_FLOAT_EQ(s.radius, s.baseRadius * 0.3f) << "shrunk while nobody presses";
  ov::_sRandom::initRandMT(5489u);
  for (int i = 0; i < 60; ++i) target();
  const int presses = sights.scaleStep;
  EXPECT_GE(presses, 2);
  EXPECT_LE(presses, 15);
  frame();
  EXPECT_GT(s.radius, s.baseRadius * 0.3f);
  two.kidnapped = 0;
  b->end();
}

}  // namespace

}  // namespace auto_player_boss_test
