// A gun shot through a target sight in a live collision world: the sight's
// module takes the hit (shots pass through it) and the shot goes on to the
// ground behind it.
#include "game/player/tests/ShotWorld.h"

#include "game/player/SightBase.h"

namespace shottest {

namespace sight_shot_test {
namespace {

using SightShots = ShotWorld;

TEST_F(SightShots, AShotPassesThroughASightAndReachesTheGround) {
  gan_v[0][0] = 0;
  gan_v[0][1] = -100;
  gan_v[0][2] = -100;
  col_pos1P = {0, 50, 0};
  gan_pos1P = {1, 49, 0};
  M34 owner = at(0, 15, -35);
  VRBSightTimeModule set;
  set.init(&owner, 300, 0, 1, true, 0);
  set.setRadius(5);
  set.setON();
  set.calc();  // links the sight's module into the grid
  new tskPlayerShotGun(60.0f, 60, 0.0f, 0, 1);
  frame();  // through the sight
  VRBCollisionNoModelModule* hit = set.checkCollisionNoModel(0);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->m_iPlayer, 0);
  EXPECT_TRUE(set.decLife(0.5f, 0) == false);
  EXPECT_EQ(g_pBulletMarkManager->m_iDataNum, 0);
  frame();  // onto the ground behind it
  EXPECT_EQ(g_pBulletMarkManager->m_iDataNum, 1);
  EXPECT_EQ(g_pPlayerManager->m_shotList.size(), 0u);
  // The next step records the hit: hit inside the sight.
  set.calc();
  EXPECT_EQ(set.sights[0].score.hitCount, 1);
  EXPECT_EQ(set.sights[0].colli.m_iHitFlags, 2);
  g_pBulletMarkManager->del(&M34::unit);
  frame();
}

}  // namespace

}  // namespace sight_shot_test
}  // namespace shottest
