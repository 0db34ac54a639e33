// The mantis boss's sights and life: the sight-set starts by phase (sets,
// counts, times, radii on the boss's own rows, the score), a destroyed set's
// effects in phase 1 and at the finish, the time-up of the catch, the token
// damage and the floors, the death and the sound items.
#include "game/enemy/tests/MantisFixture.h"

#include <gtest/gtest.h>

#include <string>

#include "game/player/Vehicle.h"
#include "game/screens/GameParam.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageArea.h"

namespace enemytest {

namespace mantis_sights_test {
namespace {

// Drives the mantis boss's sight and life callbacks directly, with phase, action and counters set
// by hand, and reads back the set, the requested sequence and the state they leave. A set starts
// from ebProcessSequenceFunc when none is valid; hitSightFunc then answers a destroyed sight and
// beginSightTimeUpFunc an expired catch. The tests share one boss per fixture, so those that loop
// over cases clear the old set or overwrite the fields a case depends on. Life is out of 1000
// here, so 10 points are one percent.
class MantisSights : public MantisRig {
 protected:
  void SetUp() override {
    MantisRig::SetUp();
    areaAt({-50, 0, -50});
    m = mantis();
    m->modules().m_LifeModule.setLifeMax(1000.0f);
    m->so().setSequenceForce(SEQ_WAIT01R, -1, 0);
  }
  void TearDown() override {
    // The level is a global that the flight test leaves at 4; without this reset, later tests
    // would start at that difficulty.
    g_GameParam.m_fDynamicLevel = 0;
    // The boss is terminated and a frame run before the rig comes down, so that its task ends
    // while the rig it uses still exists.
    static_cast<ov::_sTask*>(m)->terminate();
    frame();
    MantisRig::TearDown();
  }
  VRBEnemySightModule& sights() { return m->modules().m_SightModule; }
  // The set goes: every sight destroyed, the first one the hit.
  void destroyAll() {
    for (int i = 0; i < sights().getNumber(); ++i) {
      sights().getSight(i)->on = false;
      sights().getSight(i)->life = 0;
    }
    sights().m_iHitSight = 0;
  }
  void clearSights() {
    destroyAll();
    sights().valid = false;
  }
  TEnemyBossMantis* m = nullptr;
};

TEST_F(MantisSights, EachPhaseStartsItsSetWithItsTime) {
  struct Case {
    const char* what;
    int phase, action, step;
    int count;
    const char* joint;  // the first sight's
    int time;
  };
  const Case cases[] = {
      {"phase 1, first", 1, 1, 0, 3, "j_head", TEnemyBossMantis::get_sight_time(260)},
      {"phase 1, second", 1, 1, 1, 4, "j_head", TEnemyBossMantis::get_sight_time(260)},
      {"phase 3, step 0", 3, 8, 0, 4, "j_head", TEnemyBossMantis::get_sight_time(240)},
      {"phase 3, step 1", 3, 8, 1, 1, "j_body_2", TEnemyBossMantis::get_sight_time(60)},
      {"phase 3, step 2", 3, 8, 2, 5, "j_leg_a1_L", TEnemyBossMantis::get_sight_time(320)},
  };
  // One call with no delay must start the set. The time is still whole afterwards, so the starting
  // call does not count it down.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearSights();
    m->m_iPhase = c.phase;
    m->m_iAction = c.action;
    m->m_iSightDelay = 0;
    m->m_iAttackStep = 0;
    // Phase 1 picks its set by this index, while phase 3 goes by its own step, set on the next
    // line; the case's step feeds whichever applies.
    m->m_iSightSet = c.phase == 1 ? c.step : 0;
    m->m_iPhase3SightStep = c.step;
    m->m_iPhase3SightIndex = 0;
    m->ebProcessSequenceFunc();
    ASSERT_TRUE(sights().isValid());
    EXPECT_EQ(sights().getNumber(), c.count);
    EXPECT_EQ(sights().getCounterToTimeUp(), c.time);
    EXPECT_EQ(sights().getSight(0)->score.score, TEnemyBossMantis::s_iSightScore);
  }
  // Phase 1 waits out its delay first.
  clearSights();
  m->m_iPhase = 1;
  m->m_iAction = 1;
  m->m_iSightSet = 2;  // left over: phase 1 still reads one of its two sets
  // A delay of 2 holds the set back for two calls, 2 to 1 to 0, and the third call starts it.
  m->m_iSightDelay = 2;
  m->ebProcessSequenceFunc();
  m->ebProcessSequenceFunc();
  EXPECT_FALSE(sights().isValid());
  m->ebProcessSequenceFunc();
  EXPECT_TRUE(sights().isValid());
}

TEST_F(MantisSights, FlightSightsTakeTheirRadiusOnTheBossesOwnRows) {
  struct Case {
    int phase;
    float level;
    float radius;
    int time;
  };
  // Radius and time both shrink as the level rises: in phase 6, going from -4 to 4 takes the
  // radius from 20 to 15 and the time from 72 to 54, three quarters of each.
  const Case cases[] = {{5, 0, 13, 120}, {6, -4, 20, 72}, {6, 4, 15, 54}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase << " level " << c.level);
    g_GameParam.m_fDynamicLevel = c.level;
    clearSights();
    m->m_iPhase = c.phase;
    m->m_iAction = 16;
    m->m_iSightDelay = 0;
    m->m_iAttackStep = 0;
    m->m_bSightTimeUp = false;
    m->m_iSightSet = 0;
    m->ebProcessSequenceFunc();
    ASSERT_TRUE(sights().isValid());
    EXPECT_EQ(sights().getCounterToTimeUp(), c.time);
    // The arrays are named one behind the phase: phase 5 fills m_aSightPhase4 and phase 6 fills
    // m_aSightPhase5. The scaled radius goes into these rows of the boss, as the constant tables
    // are shared and must keep their 6.
    const VRBEnemySightModule::SSightData& own = c.phase == 5 ? m->m_aSightPhase4[0] : m->m_aSightPhase5[0];
    EXPECT_FLOAT_EQ(own.radius, c.radius);
  }
  EXPECT_EQ(Sight_BossMantis_phase_4[0].radius, 6.0f) << "the constant rows never change";
  EXPECT_EQ(Sight_BossMantis_phase_5[0].radius, 6.0f);
  EXPECT_EQ(m->m_iPhase5SightCount, 1);
}

TEST_F(MantisSights, TheLastPhaseOneSightUnderSeventyPercentBranchesTheCourse) {
  acpVehicle vehicle;
  // The global points at a local vehicle during the test, so it has to be put back before the
  // function returns.
  acpVehicle* ride = g_pVehicle;
  g_pVehicle = &vehicle;
  vehicle.m_fSpeedReading = 10.0f;
  _sm_stage_data_tbl area = {};
  area.partName = "parts04b_01";
  stage->getStageAreaDataPtr(0)->pArea = &area;
  // 690 of 1000 is 69 %, just under the limit for the branch.
  m->modules().m_LifeModule.m_fLife = 690.0f;
  m->m_iPhase = 1;
  m->m_iAction = 1;
  m->set_sights(3, Sight_BossMantis_phase1[0].rows, 100);
  // Sight 1 is the one hit and sights 0 and 2 stay on, so the first call must neither change the
  // action nor take the branch.
  sights().getSight(1)->on = false;
  sights().m_iHitSight = 1;
  m->hitSightFunc();
  EXPECT_EQ(m->so().getRequestedSequence(), 10) << "a sight left: the pair's first";
  EXPECT_EQ(m->m_iAction, 1);
  destroyAll();
  m->hitSightFunc();
  EXPECT_EQ(m->so().getRequestedSequence(), 14) << "the last: the pair's second";
  EXPECT_EQ(m->m_iAction, 2);
  EXPECT_EQ(stage->m_iCourseReq, 1);
  EXPECT_GT(vehicle.m_fTgtSpeed, 0.0f);
  g_pVehicle = ride;
}

TEST_F(MantisSights, TheLastPhaseSixSightFinishesTheFight) {
  m->m_iPhase = 6;
  m->m_iAction = 16;
  m->set_sights(1, m->m_aSightPhase5, 100);
  destroyAll();
  // Starting from IDLE shows that the release reply comes from hitSightFunc itself.
  stage->m_pEventStageManager->reply = VRBEventModule::IDLE;
  m->hitSightFunc();
  EXPECT_EQ(m->m_iAction, 12);
  EXPECT_EQ(m->m_iFinishCount, 999);
  EXPECT_TRUE(m->m_bFinished);
  EXPECT_EQ(m->m_iPhase5SightCount, 4);
  EXPECT_EQ(stage->m_pEventStageManager->reply, VRBEventModule::REPLY_RELEASE);
  EXPECT_EQ(m->so().getRequestedSequence(), SEQ_DAMAGE15);
}

TEST_F(MantisSights, TheCatchsTimeUpCarriesOffAndGrabsTheOtherOnce) {
  m->m_iPhase = 4;
  m->m_iKidnapCount = 1;
  m->m_iSide = 0;
  m->m_iKidnapChara = 0;
  m->beginSightTimeUpFunc();
  EXPECT_EQ(m->so().getRequestedSequence(), SEQ_ATTACK6C_RIK);
  EXPECT_EQ(m->m_iKidnapCount, 2);
  EXPECT_EQ(m->m_iSide, 1);
  EXPECT_EQ(m->m_iKidnapChara, 1);
  // The request plays first and the stack follows from its back, so the back entry is the grab of
  // the other character.
  ASSERT_EQ(m->so().m_stack.size(), 2u);
  EXPECT_EQ(m->so().m_stack.back().first, SEQ_ATTACK6AL_MIR);
  // Drops the first carry-off's request, so the sequence read next can only come from the second
  // call. With the count now 2, there is no one left to grab.
  m->so().clearSequenceRequest();
  m->beginSightTimeUpFunc();
  EXPECT_EQ(m->so().getRequestedSequence(), SEQ_ATTACK6CL_MIR);
  EXPECT_EQ(m->so().m_stack.back().first, SEQ_ATTACK9A_) << "both caught: the take-off";
}

TEST_F(MantisSights, ShotsOutsideTheSightsCostATokenAndTheFloorsHold) {
  float damage = 50.0f;
  // Damage is passed by reference and rewritten: the 50 going in comes out as the token amount.
  m->decLifeFunc(damage);
  EXPECT_FLOAT_EQ(damage, 0.1f) << "no valid set";
  struct Case {
    int phase;
    float life, damage, want;
  };
  // The damage is cut to what is left above the phase's floor: in phase 0 the floor is 950, so a
  // life of 951 lets 1 of the 100 through. In phase 1 it is 650, so 700 lets 50 through, and 900
  // takes the full 100 because 800 is still above it.
  const Case cases[] = {
      {0, 951, 100, 1},    // floor 95 %
      {1, 700, 100, 50},   // floor 65 %
      {6, 20, 100, 10},    // floor 1 %
      {1, 600, 100, 0},    // already under the floor: never a negative damage
      {1, 900, 100, 100},  // well above it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase << " life " << c.life);
    m->m_iPhase = c.phase;
    m->modules().m_LifeModule.m_fLife = c.life;
    float d = c.damage;
    m->check_life(d, -1);
    EXPECT_NEAR(d, c.want, 1e-3f);
  }
}

TEST_F(MantisSights, DeathAndSoundItems) {
  // An attack is opened first, so that the check below shows the death closing it.
  m->modules().m_AttackModule.beginAttack();
  m->beginDeathFunc();
  EXPECT_EQ(m->so().getRequestedSequence(), SEQ_DEAD);
  EXPECT_FALSE(m->modules().m_AttackModule.isAttack());
  EXPECT_EQ(m->modules().m_LifeModule.m_iSecondLimit, 0);

  using SE = VRBEnemySoundModule;
  struct Case {
    SE::ITEM_SE item;
    int seq;
    int cue;
  };
  const Case cases[] = {
      {SE::SE_FIRST, SEQ_WAIT01R, 0x4b5300},         {SE::SE_ATTACK, SEQ_ATTACK1C, 0x4b5308},
      {SE::SE_ATTACK, SEQ_ATTACK1R, 0x4b5301},       {SE::SE_ATTACK_HIT, SEQ_WAIT01R, 0x9553b00},
      {SE::SE_HIT_STAGE2, SEQ_WAIT01R, 0xff4806},    {SE::SE_SIGHT_BREAK, SEQ_DAMAGE04, 0x4b5305},
      {SE::SE_SIGHT_BREAK_LARGE, SEQ_DAMAGE15, 0x4b5304}, {SE::SE_SIGHT_BREAK, SEQ_DAMAGE09L, 0x4b5302},
      {SE::SE_SIGHT_BREAK, SEQ_DAMAGE01, 0x4b5303},  {SE::SE_SIGHT_BREAK_LAST, SEQ_WAIT01R, 0x4b5302},
      {SE::SE_DEATH, SEQ_WAIT01R, 0xff3e0f},         {SE::SE_FREE8, SEQ_WAIT01R, -1},
  };
  for (const Case& c : cases) {
    // getSoundCodeFunc is given only the item and reads the sequence from the boss, so it is
    // forced first. SE_SIGHT_BREAK, for one, gives three different cues in DAMAGE04, DAMAGE09L and
    // DAMAGE01; an item without a cue gives -1.
    m->so().setSequenceForce(c.seq, -1, 0);
    EXPECT_EQ(m->getSoundCodeFunc(c.item), c.cue) << c.item << " in " << Sequence_BossMantis_NameTbl[c.seq];
  }
}

}  // namespace
}  // namespace mantis_sights_test

}  // namespace enemytest
