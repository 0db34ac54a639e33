// The look-at target frame by frame: the camera targets it registers, its
// life, its end once no enemy is alive, and the fixed form.
#include <gtest/gtest.h>

#include "game/enemy/EnemyManager.h"
#include "game/object/ObjLookAtTarget.h"
#include "game/object/tests/ObjectFixture.h"

namespace look_at_test {

namespace {

using objtest::at;
using Look = TObjLookAtTarget;
using M = ov::_sSerial::_sMatrix34;

// Each test builds its targets directly through s_Create and drives the task system with step();
// takeTargets() then hands over the camera targets registered since the last call. Objects are
// watched by id once they may have ended, because the pointer must not be read after that.
class LookAtTarget : public objtest::ObjectSuite {};

TEST_F(LookAtTarget, NothingIsRegisteredUntilItsKindIsSetThenOneTargetAFrameForItsLife) {
  Look* look = Look::s_Create(-1, nullptr, Look::eLOOKATTYPE(0), 1.0f);
  ASSERT_NE(look, nullptr);
  const int id = look->m_iID;
  EXPECT_EQ(look->m_core.m_fCollisionR, 20.0f);
  look->m_core.m_matWorld = at(3, 4, 5);
  step();
  EXPECT_TRUE(takeTargets().empty());
  // The kind is set after one frame has already been spent, so 59 registering frames are left of
  // the 60 that a life of 1.0 second gives.
  look->m_iAutoCamKind = 2;
  int frames = 0;
  while (alive(id) && frames < 100) {
    step();
    const auto targets = takeTargets();
    // The frame that ends the object registers nothing and is left out of the count.
    if (!alive(id)) {
      EXPECT_TRUE(targets.empty());
      break;
    }
    ++frames;
    ASSERT_EQ(targets.size(), 1u) << frames;
    EXPECT_EQ(targets[0].weight, 20.0f);
    EXPECT_EQ(targets[0].cls, 2);
    // Free, the following form keeps the body's gravity: it falls.
    EXPECT_EQ(targets[0].position.x, 3.0f);
    EXPECT_LT(targets[0].position.y, 4.0f);
  }
  EXPECT_EQ(frames + 1, 60) << "one second of life, one frame of it spent before the kind was set";
}

TEST_F(LookAtTarget, TypeTwoEndsOnTheFirstFrameWithoutEnemiesAndStillRegistersInIt) {
  ASSERT_TRUE(gEnemyManager_isNoEnemyAlive());
  M followed = at(1, 1, 1);
  Look* waiting = Look::s_Create(-1, &followed, Look::eLOOKATTYPE_ENEMY_ALIVE, 10.0f);
  // Same matrix and life but type 0: it shows that the type, not the lack of enemies alone, ends
  // the first one. Its kind stays unset, so the single target counted below comes from waiting.
  Look* other = Look::s_Create(-1, &followed, Look::eLOOKATTYPE(0), 10.0f);
  waiting->m_iAutoCamKind = 1;
  const int id = waiting->m_iID;
  step();
  // The flag can still be read here because the object is removed only in the next step.
  EXPECT_TRUE(waiting->m_bTerminate);
  EXPECT_EQ(takeTargets().size(), 1u);
  step();
  EXPECT_FALSE(alive(id));
  EXPECT_TRUE(alive(other->m_iID));
  EXPECT_FALSE(other->m_bTerminate);
}

TEST_F(LookAtTarget, TheFixedFormRegistersWithKindThreeAndWeightZeroAndDoesNotFall) {
  Look* fixed = Look::s_Create(at(0, 50, 0), Look::eLOOKATTYPE(0), -1.0f);
  ASSERT_NE(fixed, nullptr);
  steps(30);
  const auto targets = takeTargets();
  // Nothing was taken during the 30 steps, so one target per frame has piled up.
  ASSERT_EQ(targets.size(), 30u);
  EXPECT_EQ(targets.back().cls, 3);
  EXPECT_EQ(targets.back().weight, 0.0f);
  EXPECT_EQ(targets.back().position, (V{0, 50, 0}));
}

TEST_F(LookAtTarget, AFollowingTargetEndsWithItsOwner) {
  // The owner lives two frames, while the follower's life of -1 sets no end of its own; only the
  // loss of the owner can finish it.
  const int ownerId = Look::s_Create(at(0, 0, 0), Look::eLOOKATTYPE(0), 2.0f / 60.0f)->m_iID;
  M followed = at(9, 0, 0);
  Look* look = Look::s_Create(ownerId, &followed, Look::eLOOKATTYPE(0), -1.0f);
  const int id = look->m_iID;
  step();
  EXPECT_EQ(look->m_core.m_matWorld.m[0][3], 9.0f);
  steps(4);
  EXPECT_FALSE(alive(ownerId));
  EXPECT_FALSE(alive(id));
}

}  // namespace

}  // namespace look_at_test
