// The boss base and container on a test boss: construction and its phase
// hooks, the boss music, the frame order, the death without score and air;
// the phase machine with its requests and events; the life gauge's hold and
// drain; the blur trail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "game/enemy/tests/BossFixture.h"
#include "platform/arcade/game/AirManager.h"

namespace enemytest {

namespace boss_test {
namespace {

using Strings = std::vector<std::string>;

// Drives a boss from the rig, or an EffectBlur on its own, and checks both the resulting values
// and the order of the hooks, which the test boss writes to m_log as strings. Some tests advance
// the whole boss with frame(); others call calc() on the phase module or the life meter alone, so
// that one call is exactly one step of that module. Set-up writes to the log too, so a test that
// compares hooks after it clears m_log just before the step it checks.
class Boss : public BossRig {};

TEST_F(Boss, ConstructionEntersPhaseMinusOneThroughTheHooks) {
  TTestBoss* b = boss();
  // Terminate hooks carry the value being left and init hooks the value entered, with the sub
  // phase initialised before the phase. Starting from -2 makes entering -1 a real change; setting
  // the current phase again would call no hook.
  EXPECT_EQ(b->m_log, (Strings{"terminatePhaseFunc -2", "terminateSubPhaseFunc -2", "initSubPhaseFunc -1",
                               "initPhaseFunc -1"}));
  EXPECT_EQ(b->m_pBossModules, &b->m_Modules);
  EXPECT_EQ(b->m_pModules, &b->m_Modules);
  EXPECT_EQ(b->phases().getPhase(), -1);
  EXPECT_EQ(b->phases().getSubPhase(), -1);
  EXPECT_EQ(b->getBeginDeathCtrlBit(), 0x90u);
  EXPECT_FALSE(b->sights().isValid());
  EXPECT_EQ(b->sights().getCounter(), -1);
  EXPECT_EQ(b->sights().getNumber(), 0);
}

TEST_F(Boss, KindsTwentyOneAndTwentyTwoStartTheirMusic) {
  struct Row {
    int kind;
    const char* music;  // null: none
  };
  for (const Row& r : {Row{20, nullptr}, Row{21, "s02_bgmboss_m.osq"}, Row{22, "s01_bgmboss_m.osq"},
                       Row{23, nullptr}, Row{24, nullptr}}) {
    SCOPED_TRACE(r.kind);
    // The log has to be open before the boss is made, because the music is requested while boss()
    // runs.
    audiotest::RequestLogScope log;
    TTestBoss* b = boss(r.kind);
    const auto music = log.of("test_request_bgm");
    if (r.music == nullptr) {
      EXPECT_TRUE(music.empty());
    } else {
      ASSERT_EQ(music.size(), 1u);
      EXPECT_EQ(music[0].file, r.music);
      EXPECT_EQ(music[0].args[0], -1.0f);
      EXPECT_EQ(music[0].args[1], -1.0f);
      EXPECT_EQ(music[0].args[2], 1.0f);
    }
    b->end();
    frame();
  }
}

TEST_F(Boss, AFrameRunsTheStandardModulesThenSightsPhaseAndMeter) {
  TTestBoss* b = boss();
  frame();
  b->sights().initSight(3, kRows, 600);
  b->m_log.clear();
  frame();
  EXPECT_EQ(b->m_log, (Strings{"append_damage_func", "calcSightFunc", "calcPhaseFunc"}));

  // A shot's damage reaches the life module before the sights count it,
  // and the meter sees it in the same frame.
  const float full = b->life();
  ASSERT_NE(shoot(3.0f, 40), 0);
  frame();
  EXPECT_EQ(b->life(), full - 40);
  EXPECT_EQ(b->meter().m_fLastLife, full - 40);
  // The frame that sees the loss loads the full countdown and already takes one step off it: with
  // 20 frames of hold and 20 of drain, 39 are left.
  EXPECT_EQ(b->meter().m_iCountdown, VRBEnemyLifeMeterModule::kHold + VRBEnemyLifeMeterModule::kDrain - 1);
}

TEST_F(Boss, ABossKilledThroughBeginDeathReportsNoScoreAndBlowsNoAir) {
  TTestBoss* b = boss();
  frame();
  // Names player one as the last to hit, so that a score report would have someone to credit and
  // the unchanged score proves something.
  b->m_Modules.m_ScoreModule.m_iLastPlayer = 0;
  g_pAirManager->m_iType = 0;
  const s32 before = one.score;
  b->life() = 0;
  b->beginDeath();
  EXPECT_EQ(one.score, before) << "no score report";
  EXPECT_EQ(g_pAirManager->m_iType, 0);
  EXPECT_EQ(said("Boss begin death air"), 0);
  EXPECT_TRUE(b->isDead());
}

// --- phases ----------------------------------------------------------------

TEST_F(Boss, ARequestDuringAnEventWaitsForTheFirstStepAfterIt) {
  TTestBoss* b = boss();
  VRBEnemyPhaseModule& p = b->phases();
  p.beginEvent(7);
  EXPECT_EQ(p.getEventID(), 7);
  p.setPhaseRequest(1);
  b->m_log.clear();
  p.calc();
  p.calc();
  EXPECT_EQ(p.getPhase(), -1);
  EXPECT_EQ(p.getEventTimer(), 2);
  p.endEvent();
  EXPECT_EQ(p.getPhase(), -1) << "not at endEvent";
  p.calc();
  EXPECT_EQ(p.getPhase(), 1);
  // No sub phase hooks here: the sub phase is already -1, so the phase change has nothing to
  // reset.
  EXPECT_EQ(b->events(), (Strings{"endEventFunc", "terminatePhaseFunc -1", "initPhaseFunc 1"}));
  EXPECT_EQ(p.getNoEventTimer(), 1) << "a new phase's first frame";
  // The event that ended belonged to the old phase; entering a phase starts the count again from
  // 0.
  EXPECT_EQ(p.getEventCount(), 0);
  EXPECT_EQ(p.getEventID(), -1);
  EXPECT_EQ(p.getCounter(), 0);

  // The current phase again calls no hook.
  b->m_log.clear();
  p.setPhaseRequest(1);
  p.calc();
  p.setPhase(1);
  EXPECT_EQ(b->events(), Strings{});
  // Two steps since the phase was entered: neither the repeated request nor the direct setPhase
  // restarted the timer.
  EXPECT_EQ(p.getNoEventTimer(), 2);
}

TEST_F(Boss, SetPhaseDuringAnEventSaysSoAndLeavesTheEventUncounted) {
  TTestBoss* b = boss();
  VRBEnemyPhaseModule& p = b->phases();
  // Gives the phase change a sub phase to leave; setPhase puts it back to -1, which is why the sub
  // phase hooks appear in the list below.
  p.setSubPhase(4);
  p.beginEvent(3);
  b->m_log.clear();
  p.setPhase(2);
  EXPECT_EQ(said("setPhase inEvent.."), 1);
  EXPECT_EQ(p.getPhase(), 2);
  EXPECT_FALSE(p.isInEvent());
  EXPECT_EQ(p.getEventCount(), 0);
  // endEventFunc is absent: the running event is dropped, not ended.
  EXPECT_EQ(b->events(), (Strings{"terminatePhaseFunc -1", "terminateSubPhaseFunc 4", "initSubPhaseFunc -1",
                                  "initPhaseFunc 2"}));

  // checkPhaseRequest applies a request at once, also during an event.
  p.beginEvent(4);
  p.setPhaseRequest(3);
  p.checkPhaseRequest();
  EXPECT_EQ(p.getPhase(), 3);
  EXPECT_FALSE(p.isInEvent());
}

TEST_F(Boss, EventsRefuseWhatDoesNotFitAndCountTheirResults) {
  TTestBoss* b = boss();
  VRBEnemyPhaseModule& p = b->phases();
  p.setEventResult(false);
  EXPECT_EQ(said("event result change not in event\n"), 1);
  // With no event ended the ratio is 0, not a division by zero.
  EXPECT_EQ(p.getEventSuccessRatio(), 0.0f);
  p.beginEvent(1);
  p.beginEvent(2);
  EXPECT_EQ(said("cannot begin Event(2)\n"), 1);
  EXPECT_EQ(p.getEventID(), 1);
  EXPECT_EQ(p.getEventSuccessRatio(), 0.0f) << "before the first event ends";
  EXPECT_TRUE(p.getEventResult()) << "the default result";
  p.endEvent();
  p.beginEvent(2);
  // A result belongs to the running event, so it must be set between beginEvent and endEvent.
  // Event 1 kept the default success and event 2 fails, giving 1 / 2 = 0.5.
  p.setEventResult(false);
  p.endEvent();
  EXPECT_EQ(p.getEventCount(), 2);
  EXPECT_EQ(p.getEventSuccessCount(), 1);
  EXPECT_EQ(p.getEventSuccessRatio(), 0.5f);
  // The default is taken up by beginEvent, so it must be changed before the event it is meant for.
  p.setEventDefaultResult(false);
  p.beginEvent(5);
  EXPECT_FALSE(p.getEventResult());
}

// --- life meter ------------------------------------------------------------

TEST_F(Boss, TheDrainedBarHoldsThenDrainsInTwentySteps) {
  TTestBoss* b = boss();
  VRBEnemyLifeMeterModule& m = b->meter();
  // The gauge first fills from 0, which takes 40 steps; the counts below hold only once it has
  // settled at full life.
  frames(41);
  const float full = b->life();
  ASSERT_EQ(m.m_fShown, full);

  // One hit: 20 frames held, 20 equal steps.
  b->life() = full - 100;
  std::vector<float> shown;
  for (int i = 0; i < 41; ++i) {
    m.calc();
    shown.push_back(m.m_fShown);
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(shown[i], full) << i;
  // 100 points over 20 steps is 5 a step: i = 20 shows full - 5 and i = 39 shows full - 100.
  for (int i = 20; i < 40; ++i) EXPECT_NEAR(shown[i], full - 5.0f * static_cast<float>(i - 19), 1e-3) << i;
  EXPECT_EQ(shown[40], full - 100);

  // A second hit 10 frames after the first restarts from the held value.
  b->life() = full - 200;
  for (int i = 0; i < 10; ++i) m.calc();
  b->life() = full - 240;
  for (int i = 0; i < 20; ++i) m.calc();
  EXPECT_EQ(m.m_fShown, full - 100) << "still held";
  m.calc();
  // The bar stands at full - 100 and the life at full - 240, so the first step takes 140 / 20 = 7.
  EXPECT_NEAR(m.m_fShown, full - 100 - 140.0f / 20, 1e-3);

  // A hit during the drain starts from the partly drained value.
  for (int i = 0; i < 10; ++i) m.calc();
  // Eleven steps of 7 have run by now, so this is full - 177. The new loss holds that value for 20
  // calls, then drains the remaining 123 in steps of 6.15.
  const float partly = m.m_fShown;
  b->life() = full - 300;
  for (int i = 0; i < 21; ++i) m.calc();
  EXPECT_NEAR(m.m_fShown, partly - (partly - (full - 300)) / 20, 1e-3);
}

TEST_F(Boss, ABossSetUpAtFullLifeFillsItsGaugeInFortyFrames) {
  TTestBoss* b = boss();
  VRBEnemyLifeMeterModule& m = b->meter();
  EXPECT_EQ(m.m_fShown, 0.0f) << "life was 0 when the meter was made";
  const float full = b->life();
  for (int i = 0; i < 39; ++i) m.calc();
  // 20 held calls and 19 of the 20 rising steps: a gain in life follows the same hold and steps as
  // a loss.
  EXPECT_NEAR(m.m_fShown, full * 19 / 20, 1e-2);
  m.calc();
  EXPECT_EQ(m.m_fShown, full);
  EXPECT_EQ(m.m_iFrame, 40);
  m.setDispSwitch(false);
  EXPECT_FALSE(m.m_bDisp);
}

// --- blur ------------------------------------------------------------------

TEST_F(Boss, ABlurShowsForItsSequenceUpToItsEndFrame) {
  ov::_sSerial::_sMatrix34 joint = ov::_sSerial::_sMatrix34::unit;
  struct Row {
    const char* what;
    int sequence;
    float frame;
    bool shown;
  };
  for (const Row& r : {Row{"running", 3, 35.9f, true}, Row{"the end frame", 3, 36.0f, false},
                       Row{"another sequence", 2, 10.0f, false}}) {
    SCOPED_TRACE(r.what);
    // Made inside the loop so that its destructor frees the slot before the next row; the slot
    // count after the loop relies on it.
    EffectBlur blur;
    ASSERT_TRUE(blur.set(&joint, "mn_boss_cutter01.fnr"));
    const int slot = blur.m_iSlot;
    // The slot keeps a pointer to the joint's matrix, so the matrix must outlive the blur.
    EXPECT_EQ(g_pFenwirth->m_slot[slot].pMatrix, &joint);
    EXPECT_FALSE(g_pFenwirth->m_slot[slot].bVisible);
    blur.request(3, 36.0f);
    EXPECT_TRUE(g_pFenwirth->m_slot[slot].bVisible);
    blur.calc(r.sequence, r.frame);
    // The end frame is exclusive: 35.9 still shows and 36.0 hides. Another sequence hides the blur
    // even at frame 10, well before the end.
    EXPECT_EQ(blur.m_bShown, r.shown);
    EXPECT_EQ(g_pFenwirth->m_slot[slot].bVisible, r.shown);
    // dispON shows the slot even when calc has just hidden it.
    blur.dispON();
    EXPECT_TRUE(g_pFenwirth->m_slot[slot].bVisible);
    blur.dispOFF();
    EXPECT_FALSE(g_pFenwirth->m_slot[slot].bVisible);
  }
  EXPECT_EQ(runningSlots(), 0) << "each blur freed its slot";
}

TEST_F(Boss, ABlurWithoutASlotDoesNothing) {
  struct Row {
    const char* what;
    ov::_sSerial::_sMatrix34* matrix;
    const char* file;
  };
  ov::_sSerial::_sMatrix34 joint = ov::_sSerial::_sMatrix34::unit;
  for (const Row& r : {Row{"no matrix", nullptr, "mn_boss_cutter01.fnr"}, Row{"no layout", &joint, "none.fnr"}}) {
    SCOPED_TRACE(r.what);
    EffectBlur blur;
    EXPECT_FALSE(blur.set(r.matrix, r.file));
    // After a failed set the slot is -1, which is no index into m_slot, so each of these calls has
    // to leave the slots alone.
    blur.request(3, 36.0f);
    blur.calc(3, 1.0f);
    blur.dispON();
    blur.dispOFF();
    EXPECT_EQ(blur.m_iSlot, -1);
    EXPECT_FALSE(blur.m_bShown);
    EXPECT_FALSE(blur.m_bSetUp);
  }
  EXPECT_EQ(runningSlots(), 0);
}

}  // namespace

}  // namespace boss_test
}  // namespace enemytest
