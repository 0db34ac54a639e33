// Attract mode's part of the cabinet cycle, against the simulated ride board:
// the preparation in ticket and coin operation, the start countdown and the
// hand-over to "game", the stop take-overs and the shutdown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/math/Random.h"
#include "game/layout/FNScene.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/GameFont.h"
#include "platform/arcade/game/tests/RideLoopTest.h"

namespace adv_loop_test {

namespace {

using cabinettest::RideLoopTest;

constexpr unsigned long kJvsStart = 0x80000000UL;
// The start button held, as the game-over screen reads it.
constexpr u32 kJvsStartHeld = 0x400000U;

class AdvLoopTest : public RideLoopTest {
 protected:
  void TearDown() override {
    RideLoopTest::TearDown();
    g_pFNScene = nullptr;
    m_scenes.reset();
  }
  // A story-scene player of the test's own (no layouts: its scenes stay
  // requested until they are ended).
  vrbFNScene& scenes() {
    if (m_scenes == nullptr) m_scenes = std::make_unique<vrbFNScene>();
    g_pFNScene = m_scenes.get();
    return *m_scenes;
  }
  std::unique_ptr<vrbFNScene> m_scenes;
  int advState() const { return m_advLoop.m_iState; }
  std::string screen() const {
    const mtrLoop* current = pAdvLoopManager != nullptr ? pAdvLoopManager->getCurrent() : nullptr;
    return current != nullptr ? current->getName() : "";
  }
  // Attract mode on its first screen, then a demo of the kind, stage and
  // length given as the title's exit would start it (the title's scene
  // queued): the frame after this one is the demo's frame 1.
  void startDemo(int kind, int stage, int length) {
    start();
    initialiseRide();
    frame();
    pGameLoop->m_iStage = stage;
    m_advLoop.m_iDemoKind = kind;
    m_advLoop.m_iDemoLength = length;
    m_advLoop.m_bDemoDataEntered = true;
    if (g_pFNScene != nullptr) g_pFNScene->add(3);
    if (kind == 2) m_advLoop.m_HowToSeq.init();
    m_advLoop.m_bStartDemoReq = true;
    frame();
    ASSERT_EQ(advState(), usrAdvLoop::STATE_DEMO);
    ASSERT_EQ(screen(), "main");
    ASSERT_TRUE(pGameLoop->m_bPlayReady);
  }
  // The riders unbuckle, attract mode prepares and the board asks for
  // boarding; they buckle in again and boarding is ready.
  void board() {
    m_sim.press(RIDE_SENSOR_BELT_1 | RIDE_SENSOR_BELT_2);
    ASSERT_TRUE(runUntil([&] { return advState() == usrAdvLoop::STATE_BOARDING; }, 30));
    EXPECT_EQ(g_pCbord->m_uRequest, CBORD_REQ_PREPARATION);
    EXPECT_TRUE(m_advLoop.m_bPreparing);
    EXPECT_EQ(pGameLoop->m_iStage, 1);
    EXPECT_EQ(pGameLoop->m_iArea, 1);
    // While the board reports boarding (8) a start press is not taken.
    frame();
    EXPECT_EQ(g_pCbord->m_status.status, 8);
    pressFor1Frame(true, kJvsStart);
    EXPECT_EQ(advState(), usrAdvLoop::STATE_BOARDING);
    EXPECT_FALSE(m_advLoop.m_bBoardingReady);
    EXPECT_EQ(g_pCoin->isStartCheckOFF(), 0);
    m_sim.release(RIDE_SENSOR_BELT_1 | RIDE_SENSOR_BELT_2);
    ASSERT_TRUE(runUntil([&] { return m_advLoop.m_bBoardingReady; }, 10));
    frame();
    EXPECT_EQ(g_pCoin->isStartCheckOFF(), 1);
    EXPECT_TRUE(g_pCbord->m_bStartLampBlink);
  }
  // A start press on frame F: "game" becomes pending on frame F+124.
  void startAndHandOver() {
    const int before = m_frames;
    pressFor1Frame(true, kJvsStart);
    ASSERT_EQ(advState(), usrAdvLoop::STATE_COUNTDOWN);
    EXPECT_EQ(m_advLoop.m_iStateCounter, usrAdvLoop::kCountdownFrames);
    EXPECT_TRUE(m_advLoop.checkGameStartWait());
    EXPECT_FALSE(m_advLoop.m_bCreditDisplay);
    EXPECT_FALSE(g_pCbord->m_bStartLampBlink);
    ASSERT_TRUE(runUntil([&] { return m_manager.checkNextMode("game"); }, 200));
    EXPECT_EQ(m_frames - before, 1 + 124);
  }
};

TEST_F(AdvLoopTest, TicketOperationStartsOnBoardingAndHandsOverByMotion) {
  start();
  initialiseRide();
  frame();
  ASSERT_TRUE(m_manager.checkMode("adv"));
  EXPECT_EQ(g_uJvsOutput & 0x20, 0x20);
  ASSERT_NE(g_pScoreManager, nullptr);
  struct Row {
    vrbRideMotion motion;
    u8 ready;  // the request while boarding is ready
    u8 game;   // the request of the game
  };
  const Row rows[] = {{RIDE_MOTION_NORMAL, CBORD_REQ_READY_NORMAL, CBORD_REQ_GAME_NORMAL},
                      {RIDE_MOTION_MILD, CBORD_REQ_READY_MILD, CBORD_REQ_GAME_MILD},
                      {RIDE_MOTION_STOP, CBORD_REQ_READY_STOP, CBORD_REQ_GAME_STOP}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.motion);
    m_sim.setMotion(r.motion);
    // Nothing prepares before the riders come.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(advState(), usrAdvLoop::STATE_CYCLE);
    board();
    EXPECT_EQ(g_pCbord->m_uRequest, r.ready);
    startAndHandOver();
    VRBCbord& b = *g_pCbord;
    EXPECT_EQ(b.m_uRequest, r.game);
    EXPECT_EQ(b.m_uGameMotion, r.game);
    EXPECT_EQ(b.m_uLedMode, 0);
    EXPECT_TRUE(b.m_bStartLamp);
    EXPECT_FALSE(b.m_bStartLampBlink);
    EXPECT_FALSE(m_advLoop.m_bPreparing || m_advLoop.m_bBoardingReady || m_advLoop.m_bToPreparationReq);
    EXPECT_EQ(advState(), usrAdvLoop::STATE_HANDED_OVER);
    ASSERT_NE(g_pScoreManager, nullptr);
    g_pScoreManager->setPlayStage(1);  // a mark on attract mode's score manager
    frame();
    EXPECT_TRUE(m_manager.checkMode("game"));
    // The game scores on a fresh score manager of its own.
    ASSERT_NE(g_pScoreManager, nullptr);
    EXPECT_EQ(g_pScoreManager->m_iPlayStageCount, 0);
    // The game ends as games end: the final score asks the board for the
    // game over, the game-over screen (cut short by a held start button)
    // goes back to attract mode.
    g_GameMode = 12;
    ASSERT_TRUE(runUntil([] { return g_GameMode == 17; }, 1000));
    EXPECT_EQ(b.m_uRequest, CBORD_REQ_GAME_OVER);
    EXPECT_EQ(b.m_uGameMotion, VRBCbord::kNoGameMotion);
    _sInterfaceJvs::getPortInfo(1)->status = kJvsStartHeld;
    ASSERT_TRUE(runUntil([&] { return m_manager.checkNextMode("adv"); }, 3));
    _sInterfaceJvs::getPortInfo(1)->status = 0;
    EXPECT_FALSE(g_pCoin->flag);
    EXPECT_EQ(b.m_uRequest, CBORD_REQ_ADV_AFTER_GAME_FREE);
    frame();
    ASSERT_TRUE(m_manager.checkMode("adv"));
  }
}

TEST_F(AdvLoopTest, CoinOperationPreparesOnACreditAndTakesItOnStart) {
  g_pBackup->setEEPROM_operation_type_ticket(false);
  VRBCbord& b = start();
  initialiseRide();
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_ADV_CREDIT);
  // Riders on the ride, but no credit: attract mode waits.
  m_sim.press(RIDE_SENSOR_BELT_1);
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(advState(), usrAdvLoop::STATE_CYCLE);
  m_sim.release(RIDE_SENSOR_BELT_1);
  for (int i = 0; i < 5; ++i) frame();
  vrbFNScene& scenes = this->scenes();
  amCreditAddService(0, 2);
  frame();
  EXPECT_EQ(advState(), usrAdvLoop::STATE_PREPARATION_START);
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_PREPARATION);
  EXPECT_EQ(b.m_uLedMode, 32);
  EXPECT_EQ(screen(), "adv dummy");
  // A coin now is left for the hand-over to clear.
  m_advLoop.m_bTitleAfterCoinReq = true;
  frame();
  EXPECT_EQ(advState(), usrAdvLoop::STATE_PREPARATION_LOADING);
  board();
  EXPECT_EQ(scenes.m_iQueue[0], 0);  // the story's first scene
  EXPECT_EQ(amCreditInfo.records[0].credit, 2);
  EXPECT_TRUE(m_advLoop.m_bTitleAfterCoinReq);
  EXPECT_EQ(screen(), "adv dummy");
  startAndHandOver();
  EXPECT_FALSE(m_advLoop.m_bTitleAfterCoinReq);
  EXPECT_EQ(amCreditInfo.records[0].credit, 1);
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_GAME_NORMAL);
}

TEST_F(AdvLoopTest, TheAttractSwitchAndTheBoardsHandshake) {
  VRBCbord& b = start();
  initialiseRide();
  frame();
  // After a game over the request says so; the board's answer turns it into
  // the plain attract request.
  g_pCoin->setStartCheckON();
  g_pCoin->m_uStartReq = gsysCoin::REQ_ATTRACT;
  b.m_uRequest = CBORD_REQ_GAME_OVER;
  b.m_bBelt1Pending = b.m_bBelt2Pending = false;
  m_advLoop.m_bCreditDisplay = false;
  gotoAdvLoop(true);
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_ADV_AFTER_GAME_FREE);
  EXPECT_TRUE(b.m_bBelt1Pending && b.m_bBelt2Pending);
  EXPECT_EQ(b.m_uLedMode, 16);
  EXPECT_TRUE(bEvasin);
  EXPECT_TRUE(m_advLoop.m_bCreditDisplay);
  EXPECT_EQ(g_pCoin->m_uStartReq, 0);
  EXPECT_EQ(g_pCoin->isStartCheckOFF(), 0);
  ASSERT_TRUE(runUntil([&] { return b.m_uRequest == CBORD_REQ_ADV_FREE; }, 10));
  EXPECT_EQ(b.m_status.status, 6);
  // The board's stand-by keeps its request.
  b.m_status.status = 7;
  b.m_uRequest = CBORD_REQ_ADV_STANDBY;
  b.m_bBelt1Pending = false;
  gotoAdvLoop(false);
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_ADV_STANDBY);
  EXPECT_FALSE(b.m_bBelt1Pending);
  EXPECT_FALSE(bEvasin);
}

// The stops that reach attract mode end in the ride's return.
struct StopRow {
  bool error;
  int cbordState;  // where the ride loop goes
  int msgKind, msgIndex, number;
  int processMode;
};

class AdvStopTest : public AdvLoopTest, public testing::WithParamInterface<StopRow> {};

TEST_P(AdvStopTest, DuringThePreparationHandsBackToTheRideLoop) {
  const StopRow& r = GetParam();
  VRBCbord& b = start();
  initialiseRide();
  m_sim.press(RIDE_SENSOR_BELT_1);
  ASSERT_TRUE(runUntil([&] { return advState() == usrAdvLoop::STATE_BOARDING; }, 30));
  if (r.error) {
    m_sim.setErrorNumber(5);
  } else {
    m_sim.press(RIDE_SENSOR_TOWER_STOP);
  }
  ASSERT_TRUE(runUntil([&] { return advState() != usrAdvLoop::STATE_BOARDING; }, 10));
  EXPECT_EQ(advState(), r.error ? usrAdvLoop::STATE_ERROR : usrAdvLoop::STATE_EMERGENCY);
  EXPECT_EQ(m_advLoop.m_iPrevState, usrAdvLoop::STATE_BOARDING);
  EXPECT_FALSE(m_advLoop.m_bPreparing || m_advLoop.m_bBoardingReady || m_advLoop.m_bCreditDisplay);
  EXPECT_EQ(r.error ? g_iSystemErrorStop : g_iSystemEmergency, 2);
  EXPECT_TRUE(msg(r.msgKind, r.msgIndex));
  EXPECT_EQ(g_pMessage->m_iNumber, r.number);
  EXPECT_EQ(g_pCoin->m_iDisp, gsysCoin::DISP_OFF);
  ASSERT_TRUE(runUntil([&] { return m_manager.checkMode("cbord") && state() == r.cbordState; }, 10));
  EXPECT_EQ(b.getProcessMode(), r.processMode);
  EXPECT_TRUE(msg(r.msgKind, r.msgIndex));
}

INSTANTIATE_TEST_SUITE_P(Stops, AdvStopTest,
                         testing::Values(StopRow{false, usrCbordLoop::STATE_WAIT_20, 2, 3, 0, 3},
                                         StopRow{true, usrCbordLoop::STATE_ERROR_SHOWN, 1, 5, 205, 4}));

TEST_F(AdvLoopTest, AShutdownTakesFourFramesAndNoStopInterruptsIt) {
  start();
  initialiseRide();
  frame();
  g_iSystemShutdown = 1;
  frame();
  EXPECT_EQ(advState(), usrAdvLoop::STATE_SHUTDOWN);
  EXPECT_EQ(g_iSystemShutdown, 2);
  // A stop raised now is the shutdown's to leave alone.
  g_iSystemEmergency = 1;
  for (int i = 0; i < 3; ++i) {
    frame();
    EXPECT_EQ(g_iSystemShutdown, 2) << i;
  }
  frame();
  EXPECT_EQ(advState(), usrAdvLoop::STATE_ENDED);
  EXPECT_EQ(g_iSystemShutdown, 3);
  EXPECT_EQ(g_iSystemEmergency, 1);
  EXPECT_EQ(g_pScoreManager, nullptr);
  frame();
  EXPECT_EQ(advState(), usrAdvLoop::STATE_ENDED);
}

// Attract mode's cycle from power-on, over two demos: the warning of the
// first entry, logo, notice, title (and the rating in region 2), the demo
// play ("main", state 1) for its row's frames, the demo end (state 2) on
// "adv dummy", and the logo again with the next row.
TEST_F(AdvLoopTest, TheCycleRunsTheScreensAndTheDemoRowsFromPowerOn) {
  struct Row {
    int region;
    std::vector<std::string> modes;
  };
  const Row rows[] = {
      {1, {"adv warning", "adv logo", "adv notice", "adv title", "main", "adv dummy", "adv logo", "adv notice",
           "adv title", "main", "adv dummy", "adv logo"}},
      {2, {"adv warning", "adv logo", "adv notice", "adv title", "adv rating", "main", "adv dummy", "adv logo",
           "adv notice", "adv title", "adv rating", "main", "adv dummy", "adv logo"}},
  };
  const u8 savedRegion = g_VrbRegion;
  start();
  g_VrbRegion = static_cast<u8>(rows[0].region);
  initialiseRide();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.region);
    if (r.region != rows[0].region) {
      // Power-on again in the other region: the warning comes first again.
      g_VrbRegion = static_cast<u8>(r.region);
      m_advLoop.m_iDemoKind = -1;
      m_advLoop.m_iDemoCycle = -1;
      m_manager.setMode("adv");
      frame();
    }
    ASSERT_TRUE(m_manager.checkMode("adv"));
    std::vector<std::string> seen;
    std::vector<int> demoFrames;  // frames in state 1, by demo
    std::vector<int> stages;      // the stage each demo played
    int lastState = advState();
    for (int i = 0; i < 12000 && seen.size() < r.modes.size(); ++i) {
      frame();
      const mtrLoop* current = pAdvLoopManager->getCurrent();
      const std::string mode = current != nullptr ? current->getName() : "";
      if (seen.empty() || seen.back() != mode) seen.push_back(mode);
      if (advState() == usrAdvLoop::STATE_DEMO) {
        if (lastState != usrAdvLoop::STATE_DEMO) {
          demoFrames.push_back(0);
          stages.push_back(pGameLoop->m_iStage);
          EXPECT_TRUE(IsAdvertizeForGame());
        }
        demoFrames.back() += 1;
      }
      if (lastState == usrAdvLoop::STATE_DEMO && advState() != usrAdvLoop::STATE_DEMO) {
        EXPECT_EQ(advState(), usrAdvLoop::STATE_DEMO_END);
      }
      lastState = advState();
    }
    EXPECT_EQ(seen, r.modes);
    // Rows 0 and 1: stage 1 for 2700 frames, stage 2 for 2100; the play
    // ends on the frame after its last.
    EXPECT_EQ(demoFrames, (std::vector<int>{2701, 2101}));
    EXPECT_EQ(stages, (std::vector<int>{1, 2}));
    EXPECT_EQ(m_advLoop.m_iDemoCycle, 2);
    EXPECT_EQ(m_advLoop.m_iDemoKind, 3);
    EXPECT_FALSE(IsAdvertizeForGame());
    EXPECT_EQ(m_advLoop.m_iState, usrAdvLoop::STATE_CYCLE);
  }
  g_VrbRegion = savedRegion;
}

// The demo's timeline by kind, frame n counting from 1: start requests at
// 15 (kind 1: 18, with the finale's scenes on stage 2 from the seeded
// random bytes), the title's scene ended at 24 (kind 1: 16), the
// how-to-play sequence from 25 (kind 2), and each kind's end: its frames
// (3), its scenes (1), the how-to-play sequence and then action sequence 0
// (2).
struct DemoRow {
  int kind, stage;
  int startFrame;  // both players join on this frame
  int sceneEndFrame;
};

class AdvDemoTest : public AdvLoopTest, public testing::WithParamInterface<DemoRow> {};

TEST_P(AdvDemoTest, TheTimelineAndTheEndOfTheKind) {
  const DemoRow& r = GetParam();
  vrbFNScene& scenes = this->scenes();
  ov::_sRandom::initRandMT(7);
  u32 bytes[3];
  for (u32& b : bytes) b = ov::_sRandom::getRandMT_U32() & 0xFF;
  startDemo(r.kind, r.stage, 100);
  ov::_sRandom::initRandMT(7);
  EXPECT_TRUE(IsAdvertizeForGame());
  int joined = -1, sceneEnded = -1;
  for (int n = 1; n <= 40; ++n) {
    frame();
    ASSERT_EQ(m_advLoop.m_iStateCounter, n);
    if (joined < 0 && g_pPlayer1->status != acpPlayer::STATUS_OUT && g_pPlayer2->status != acpPlayer::STATUS_OUT) {
      joined = n;
    }
    if (sceneEnded < 0 && scenes.m_bIdle) sceneEnded = n;
    // Kind 2: the how-to-play sequence counts from frame 25 on.
    if (r.kind == 2 && (n == 24 || n == 26)) {
      EXPECT_EQ(m_advLoop.m_HowToSeq.iCount, n - 24);
    }
    if (r.kind == 1 && n == 18) {
      const bool first = (bytes[0] & 1) != 0;
      const int fourth = first ? ((bytes[1] & 1) != 0 ? 29 : 30) : ((bytes[2] & 1) != 0 ? 31 : 32);
      const std::vector<int> queue(scenes.m_iQueue, scenes.m_iQueue + 5);
      EXPECT_EQ(queue, (std::vector<int>{25, first ? 26 : 27, 28, fourth, 33}));
      EXPECT_TRUE(m_advLoop.m_bDemoSceneRunning);
    }
  }
  EXPECT_EQ(joined, r.startFrame);
  EXPECT_EQ(sceneEnded, r.sceneEndFrame);
  EXPECT_TRUE(g_pPlayer1->inputBuffer);
  int ended = -1, sequenceDone = -1;
  for (int n = 41; n < 1400 && ended < 0; ++n) {
    // The finale's scenes (kind 1) and action sequence 0's (kind 2) end.
    if ((r.kind == 1 && n == 60) || (sequenceDone > 0 && n == sequenceDone + 10)) {
      EXPECT_TRUE(m_advLoop.m_bDemoSceneRunning);
      EXPECT_FALSE(scenes.m_bIdle);
      scenes.del();
    }
    frame();
    if (advState() != usrAdvLoop::STATE_DEMO) ended = n;
    if (r.kind == 2 && sequenceDone < 0 && m_advLoop.m_HowToSeq.bDone) sequenceDone = n;
  }
  switch (r.kind) {
    case 1:
      EXPECT_EQ(ended, 60);
      break;
    case 2:
      // Done at the end of step 7; the next frame starts action sequence
      // 0, whose scene ends the demo.
      EXPECT_EQ(sequenceDone, 25 + 1148 - 1);
      EXPECT_EQ(ended, sequenceDone + 10);
      break;
    default:
      EXPECT_EQ(ended, 101);
      break;
  }
  EXPECT_EQ(advState(), usrAdvLoop::STATE_DEMO_END);
  EXPECT_FALSE(g_pPlayer1->inputBuffer);
  EXPECT_EQ(g_pPlayer1->status, acpPlayer::STATUS_OUT);
  EXPECT_FALSE(m_advLoop.m_bDemoSceneRunning);
  // Two frames on "main", then "adv dummy" frees the stage, then the logo.
  frame();
  EXPECT_EQ(screen(), "main");
  frame();
  EXPECT_EQ(screen(), "adv dummy");
  EXPECT_FALSE(pGameLoop->m_bPlayReady);
  frame();
  EXPECT_EQ(advState(), usrAdvLoop::STATE_CYCLE);
  EXPECT_EQ(screen(), "adv logo");
  EXPECT_EQ(m_advLoop.m_iDemoKind, 3);  // the logo took the next row
}

INSTANTIATE_TEST_SUITE_P(Kinds, AdvDemoTest,
                         testing::Values(DemoRow{3, 1, 15, 24}, DemoRow{2, 3, 15, 24}, DemoRow{1, 2, 18, 16}));

// A coin during the demo ends it (the play is set up) and the title after
// a coin follows the demo end.
TEST_F(AdvLoopTest, ACoinDuringTheDemoShowsTheTitleAfterACoin) {
  startDemo(3, 1, 2700);
  for (int i = 0; i < 30; ++i) frame();
  m_advLoop.m_bTitleAfterCoinReq = true;
  frame();
  EXPECT_EQ(advState(), usrAdvLoop::STATE_DEMO_END);
  ASSERT_TRUE(runUntil([&] { return advState() == usrAdvLoop::STATE_CYCLE; }, 5));
  EXPECT_FALSE(m_advLoop.m_bTitleAfterCoinReq);
  frame();
  EXPECT_EQ(screen(), "adv title2");
  EXPECT_FALSE(IsAdvertizeForGame());
}

// A shutdown raised while the demo play is not set up waits for it; then
// four frames to the shutdown's end, the demo play taken down.
TEST_F(AdvLoopTest, AShutdownDuringTheDemoWaitsForTheSetUp) {
  startDemo(3, 1, 2700);
  pGameLoop->m_bPlayReady = false;
  g_iSystemShutdown = 1;
  for (int i = 0; i < 5; ++i) {
    frame();
    EXPECT_EQ(g_iSystemShutdown, 1);
    EXPECT_EQ(advState(), usrAdvLoop::STATE_DEMO);
  }
  pGameLoop->m_bPlayReady = true;
  frame();
  EXPECT_EQ(advState(), usrAdvLoop::STATE_SHUTDOWN);
  EXPECT_EQ(g_iSystemShutdown, 2);
  EXPECT_EQ(screen(), "adv dummy");
  EXPECT_FALSE(pGameLoop->m_bPlayReady);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(g_iSystemShutdown, 2);
  frame();
  EXPECT_EQ(g_iSystemShutdown, 3);
  EXPECT_EQ(advState(), usrAdvLoop::STATE_ENDED);
  EXPECT_EQ(pAdvLoopManager->getCurrent(), nullptr);
}

// An error stop during the demo play takes the play down before the ride
// loop takes over.
TEST_F(AdvLoopTest, AnErrorStopDuringTheDemoTakesThePlayDown) {
  startDemo(3, 1, 2700);
  for (int i = 0; i < 20; ++i) frame();
  ASSERT_TRUE(g_pPlayer1->inputBuffer);
  m_sim.setErrorNumber(5);
  ASSERT_TRUE(runUntil([&] { return advState() == usrAdvLoop::STATE_ERROR; }, 10));
  EXPECT_EQ(m_advLoop.m_iPrevState, usrAdvLoop::STATE_DEMO);
  ASSERT_TRUE(runUntil([&] { return m_manager.checkMode("cbord"); }, 10));
  EXPECT_FALSE(IsAdvertizeForGame());
  EXPECT_FALSE(pGameLoop->m_bPlayReady);
  EXPECT_FALSE(g_pPlayer1->inputBuffer);
  EXPECT_EQ(g_pPlayer1->status, acpPlayer::STATUS_OUT);
  EXPECT_EQ(g_pScoreManager, nullptr);
}

// An emergency stop raised while the warning shows waits for its end.
TEST_F(AdvLoopTest, AnEmergencyDuringTheWarningWaitsForItsEnd) {
  const u8 savedRegion = g_VrbRegion;
  g_VrbRegion = 1;
  g_bNeedNotWarning = false;
  start();
  initialiseRide();
  frame();
  ASSERT_EQ(screen(), "adv warning");
  g_iSystemEmergency = 1;
  int taken = -1;
  for (int i = 0; i < 700 && taken < 0; ++i) {
    frame();
    if (advState() == usrAdvLoop::STATE_EMERGENCY) taken = i;
  }
  EXPECT_GT(taken, 590);
  EXPECT_EQ(g_iSystemEmergency, 2);
  EXPECT_NE(screen(), "adv warning");
  g_VrbRegion = savedRegion;
}

// Board status 7 in the first story scene once a tap may move it on:
// attract mode again under stand-by avoidance, where a coin raises no title
// request and the riders alone start the preparation, clearing the flag.
TEST_F(AdvLoopTest, StandByAvoidanceOnStatusSeven) {
  g_pBackup->setEEPROM_operation_type_ticket(false);
  VRBCbord& b = start();
  initialiseRide();
  m_sim.setStandbyTicks(usrAdvLoop::kSkipFrames + 20);
  amCreditAddService(0, 2);
  ASSERT_TRUE(runUntil([&] { return advState() == usrAdvLoop::STATE_BOARDING; }, 10));
  ASSERT_TRUE(runUntil([&] { return b.m_status.status == 7; }, usrAdvLoop::kSkipFrames + 100));
  EXPECT_TRUE(m_advLoop.m_bAdvanceAllowed);
  ASSERT_TRUE(runUntil([&] { return bEvasin; }, 3));
  EXPECT_EQ(b.m_uRequest, 7);
  EXPECT_FALSE(m_advLoop.m_bBoardingReady || b.m_bStartLampBlink);
  EXPECT_TRUE(m_manager.checkNextMode("adv"));
  frame();
  ASSERT_TRUE(m_manager.checkMode("adv"));
  EXPECT_EQ(advState(), usrAdvLoop::STATE_CYCLE);
  // No logo has taken a demo row yet: the warning opens again.
  EXPECT_EQ(screen(), "adv warning");
  // The credit stays, but only riders start a preparation now, and a
  // credit's sound wakes no title.
  amCreditSetSound(2);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(advState(), usrAdvLoop::STATE_CYCLE);
  EXPECT_FALSE(m_advLoop.m_bTitleAfterCoinReq);
  m_sim.press(RIDE_SENSOR_BELT_1);
  ASSERT_TRUE(runUntil([&] { return advState() == usrAdvLoop::STATE_PREPARATION_START; }, 10));
  EXPECT_FALSE(bEvasin);
}

// The story's start buttons (bit 0x400000 of ports 1 and 2) on one frame.
void storyButtons(bool held1, bool tap1, bool up1, bool held2, bool tap2, bool up2) {
  constexpr u32 kButton = 0x400000U;
  for (int port : {1, 2}) {
    const bool held = port == 1 ? held1 : held2, tap = port == 1 ? tap1 : tap2, up = port == 1 ? up1 : up2;
    auto* info = _sInterfaceJvs::getPortInfo(static_cast<unsigned long>(port));
    info->status = held || tap ? kButton : 0;
    info->trigger = tap ? kButton : 0;
    info->release = up ? kButton : 0;
  }
}

// The preparation's story on the ride: the voice chord switches the voice
// without moving the story on; a tap moves it on only after 1400 frames of
// the first part, later ones once the part has played; when the last part
// has played, the three start voices sound 10 frames apart.
TEST_F(AdvLoopTest, TheVoiceChordAndTheStorysTaps) {
  start();
  initialiseRide();
  board();
  ASSERT_EQ(m_advLoop.m_iSubState, 0);
  vrbFont queue;
  g_pVRBFont = &queue;
  // Player 2 holds, player 1 taps: the voice goes off, "Voice/OFF" shows.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    storyButtons(true, true, false, true, false, false);
    frame();
    storyButtons(false, false, true, true, false, false);
    queue.init();
    frame();
    EXPECT_EQ(m_advLoop.getVolume(), round == 0 ? -960 : 0);
    EXPECT_EQ(m_advLoop.m_iVoiceDisplayCountdown, 119);
    ASSERT_EQ(queue.getEntryNum(), 2);
    EXPECT_STREQ(queue.getEntry(0).text, round == 0 ? "Voice/OFF" : "Voice/ON");
    storyButtons(false, false, false, false, false, true);
    frame();
    storyButtons(false, false, false, false, false, false);
    EXPECT_EQ(m_advLoop.m_iSubState, 0);
  }
  for (int i = 0; i < 119; ++i) frame();
  EXPECT_EQ(m_advLoop.m_iVoiceDisplayCountdown, 0);
  g_pVRBFont = nullptr;
  // A tap before the first part's 1400 frames does nothing.
  auto tap = [&] {
    storyButtons(true, true, false, false, false, false);
    frame();
    storyButtons(false, false, true, false, false, false);
    frame();
    storyButtons(false, false, false, false, false, false);
  };
  ASSERT_LT(m_advLoop.m_iPreparationCount, usrAdvLoop::kSkipFrames);
  tap();
  EXPECT_EQ(m_advLoop.m_iSubState, 0);
  EXPECT_FALSE(m_advLoop.m_bAdvanceAllowed);
  ASSERT_TRUE(runUntil([&] { return m_advLoop.m_bAdvanceAllowed; }, usrAdvLoop::kSkipFrames));
  EXPECT_EQ(m_advLoop.m_iPreparationCount, usrAdvLoop::kSkipFrames + 2);
  {
    // The music of the theme setting (none: row 0) at -150.
    audiotest::RequestLogScope music;
    tap();
    std::vector<vrbRequestLogEntry> bgm = music.of("test_request_bgm");
    ASSERT_FALSE(bgm.empty());
    EXPECT_EQ(bgm.back().file, "sp_s01_bgm_ride.osq");
    EXPECT_EQ(bgm.back().args[2], -150.0f);
  }
  EXPECT_EQ(m_advLoop.m_iSubState, 1);
  EXPECT_EQ(g_pCbord->m_uLedMode, 48);
  // No scene plays here: each later part has played at once.
  frame();
  EXPECT_TRUE(m_advLoop.m_bAdvanceAllowed);
  tap();
  EXPECT_EQ(m_advLoop.m_iSubState, 2);
  audiotest::RequestLogScope log;
  std::vector<std::pair<int, u32>> voices;
  for (int f = 0; f < 40; ++f) {
    const size_t before = log.of("vrbAudio_request_add_base").size();
    frame();
    const std::vector<vrbRequestLogEntry> now = log.of("vrbAudio_request_add_base");
    for (size_t i = before; i < now.size(); ++i) voices.emplace_back(f, now[i].id);
  }
  const std::vector<std::pair<int, u32>> want = {{0, 0x02023708u}, {10, 0x02023705u}, {20, 0x02023700u}};
  EXPECT_EQ(voices, want);
  EXPECT_TRUE(m_advLoop.m_bAdvanceAllowed);
  // START now: the countdown, with no second round of voices.
  startAndHandOver();
}

}  // namespace

}  // namespace adv_loop_test
