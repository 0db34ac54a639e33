// The spider boss's mushroom, frame-stepped on the prop fixture: growth and
// its sound, the sphere on the cap, the fling when shot dead while
// attached (points, life, attach mode, offset, speed), damage only while
// loose, the owner's end with the crash effect from finish, the aim along
// an identity rest offset, and the stalk that never falls.
#include "game/object/props/tests/PropFixture.h"
// (the fixture first: its writer before the window headers)

#include <cmath>

#include "engine/task/IdManager.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjSound.h"
#include "game/object/props/ObjOsoMushroom.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/ScoreManager.h"

namespace mushroom_test {

namespace {

using namespace proptest;
using Mush = TObjOsoMushroom;

constexpr int kGraceCalcs = 13;

class Mushrooms : public PropSuite {
 protected:
  void SetUp() override {
    PropSuite::SetUp();
    pose(acpCameraManager::CAMERA_GAME, {0, 20, 300}, {0, 20, 0}, 45.0f, 1.3333334f, 1.0f, 1000.0f);
    latch(acpCameraManager::CAMERA_GAME);
    saved[0] = g_pPlayer1;
    saved[1] = g_pPlayer2;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
    g_pScoreManager = &scores;
    ownerId = ov::_sIdManager::create(&ownerValue);
  }
  void TearDown() override {
    if (ownerId != 0) ov::_sIdManager::destroy(ownerId);
    g_pScoreManager = nullptr;
    g_pPlayer1 = saved[0];
    g_pPlayer2 = saved[1];
    PropSuite::TearDown();
  }
  Mush* grown() {
    Mush* m = new_ObjOsoMushroom(&chest, static_cast<int>(ownerId));
    steps(130);
    return m;
  }
  static void shoot(Mush* m, int player, float power) {
    m->m_Collision.m_bHit = true;
    m->m_Collision.m_fPower = power;
    m->m_Collision.m_iPlayer = player;
  }

  acpPlayer one{0}, two{1};
  acpPlayer* saved[2] = {};
  ScoreManager scores;
  int ownerValue = 0;
  u32 ownerId = 0;
  M chest = objtest::at(0, 50, 0);
};

TEST_F(Mushrooms, ItGrowsFromNothingWithItsSoundInTheFirstFrame) {
  const int sounds = TObjSound::s_iCountTotal;
  Mush* m = new_ObjOsoMushroom(&chest, static_cast<int>(ownerId));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_fScale, 0.0f);
  EXPECT_EQ(m->m_Collision.m_Sphere.m_fRadius, 5.0f) << "the constructed sphere, before the first frame";
  step();
  EXPECT_EQ(m->m_fScale, 0.0f) << "the first frame starts the sound only";
  EXPECT_EQ(m->m_Collision.m_Sphere.m_fRadius, 0.0f);
  ASSERT_EQ(TObjSound::s_iCountTotal, sounds + 1);
  int frames = 0;
  float last = 0.0f;
  while (m->m_fScale < 1.0f && frames < 200) {
    step();
    ++frames;
    if (m->m_fScale < 1.0f) {
      EXPECT_NEAR(m->m_fScale - last, 1.0f / 120.0f, 1e-5f);
      last = m->m_fScale;
    }
  }
  EXPECT_EQ(m->m_fScale, 1.0f);
  // 116 or 117 steps of 1/120 (the sum of floats), then the snap.
  EXPECT_GE(frames, 117);
  EXPECT_LE(frames, 118);
  EXPECT_GT(last, 0.96f) << "it snapped from about 0.967";
  EXPECT_EQ(m->m_Collision.m_Sphere.m_fRadius, 5.0f);
  EXPECT_EQ(TObjSound::s_iCountTotal, sounds + 1) << "one growth sound";
}

TEST_F(Mushrooms, ShotDeadWhileAttachedItIsFlungOffAndPaysOnce) {
  Mush* m = grown();
  const M before = m->m_Core.m_matWorld;
  shoot(m, 1, 30.0f);
  step();
  EXPECT_TRUE(m->m_Life.isDeath());
  EXPECT_EQ(m->m_Core.m_pAttachMatrix, nullptr);
  EXPECT_EQ(m->m_eAttachMode, TObjBase::ATTACHMODE_NONE);
  EXPECT_EQ(m->m_fAliveTime, 5.0f);
  EXPECT_EQ(m->m_Core.m_vModelOffset, (V{0, -5, 0}));
  const V up = objbone::rotate(before, V::unitPY);
  EXPECT_NEAR(m->m_Core.m_vVelocity.y, 60.0f * up.y, 1e-3f);
  EXPECT_EQ(two.score, 10);
  EXPECT_EQ(one.score, 0);
  // Loose: damage only.
  m->m_Life.m_fHP = 30.0f;
  m->m_Life.m_bDeath = false;
  steps(kGraceCalcs);
  shoot(m, 0, 30.0f);
  step();
  EXPECT_EQ(one.score, 0);
  EXPECT_EQ(two.score, 10);
  const int id = m->m_iID;
  steps(5 * 60 + 2);
  EXPECT_FALSE(alive(id)) << "gone after its fall time";
}

TEST_F(Mushrooms, AnOwnerThatEndsLeavesItLooseOneFrameThenItEnds) {
  Mush* m = grown();
  const int id = m->m_iID;
  ov::_sIdManager::destroy(ownerId);
  ownerId = 0;
  step();  // the body's step marks the attach lost
  ASSERT_TRUE(alive(id));
  step();  // copied: loose for a frame
  ASSERT_TRUE(alive(id));
  EXPECT_TRUE(m->m_bAttachLost);
  step();
  EXPECT_FALSE(alive(id));
}

TEST_F(Mushrooms, TheStalkNeverFallsAndAnIdentityRestOffsetAimsUp) {
  Mush* m = grown();
  EXPECT_EQ(m->m_Mass.m_vGravity, V::zero);
  const V stalkBefore = objbone::positionOf(m->m_Mass.m_matWorld);
  steps(60);
  EXPECT_NEAR(objbone::positionOf(m->m_Mass.m_matWorld).y, stalkBefore.y, 1e-2f) << "no sag";
  const V y = objbone::rotate(m->m_Core.m_matWorld, V::unitPY);
  EXPECT_NEAR(y.y, 1.0f, 1e-3f) << "aimed along (0, 1, 0) at the stalk resting above... its own place";
  // The sphere sits on the cap, one radius up its axis.
  EXPECT_NEAR(objbone::positionOf(m->m_mtxCollision).y, objbone::positionOf(m->m_Core.m_matWorld).y + 5.0f, 1e-3f);
}

}  // namespace

}  // namespace mushroom_test
