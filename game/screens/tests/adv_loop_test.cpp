// Attract mode's part of the cabinet cycle, against the simulated ride board:
// the preparation in ticket and coin operation, the start countdown and the
// hand-over to "game", the stop take-overs and the shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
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
  int advState() const { return m_advLoop.m_iState; }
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
  amCreditAddService(0, 2);
  frame();
  EXPECT_EQ(advState(), usrAdvLoop::STATE_PREPARATION_START);
  EXPECT_EQ(b.m_uRequest, CBORD_REQ_PREPARATION);
  EXPECT_EQ(b.m_uLedMode, 32);
  frame();
  EXPECT_EQ(advState(), usrAdvLoop::STATE_PREPARATION_LOADING);
  board();
  EXPECT_EQ(amCreditInfo.records[0].credit, 2);
  startAndHandOver();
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

// Attract mode's screens on the stand-in loop: from the warning of the first
// entry through logo, notice and title (and the rating in region 2) to the
// start-demo request, which brings the logo back with the next demo row.
TEST_F(AdvLoopTest, TheScreensCycleFromTheWarningBackToTheLogo) {
  struct Row {
    int region;
    std::vector<std::string> modes;
  };
  const Row rows[] = {
      {1, {"adv warning", "adv logo", "adv notice", "adv title", "adv logo"}},
      {2, {"adv warning", "adv logo", "adv notice", "adv title", "adv rating", "adv logo"}},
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
    for (int i = 0; i < 3000 && seen.size() < r.modes.size(); ++i) {
      frame();
      const mtrLoop* current = pAdvLoopManager->getCurrent();
      const std::string mode = current != nullptr ? current->getName() : "";
      if (seen.empty() || seen.back() != mode) seen.push_back(mode);
    }
    EXPECT_EQ(seen, r.modes);
    EXPECT_EQ(m_advLoop.m_iDemoCycle, 1);
    EXPECT_EQ(m_advLoop.m_iState, usrAdvLoop::STATE_CYCLE);
    EXPECT_EQ(g_IDTitle, -1);
  }
  g_VrbRegion = savedRegion;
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
  tap();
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
