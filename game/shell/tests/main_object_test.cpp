// The main object frame by frame: the game started as the hooks start it on
// the emulated cabinet, switches pressed on the simulated JVS node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// First: the X headers the others bring define names (None) it uses.
#include "game/shell/tests/MainRig.h"
//
#include "game/presentation/RenderLayers.h"
#include "game/presentation/Shader.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/TestMenu.h"
#include "game/shell/GameLoop.h"
#include "game/shell/Loop.h"
#include "game/shell/TaskSystem.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/Message.h"
#include "platform/arcade/input/InterfaceJvs.h"
#include "platform/arcade/lib/am_hardware.h"

namespace main_object_test {

namespace {

using maintest::steps;
using ov::_sSystem;

class MainObject : public maintest::MainRig {};

TEST_F(MainObject, TheTestSwitchAsksForTheOrderlyShutdownOnlyOnceTheFirstFramesHavePassed) {
  start();
  quietTopLoop();
  // Seen in frame 30: too early.
  frameUntil(29);
  pressTestSwitch();
  EXPECT_EQ(_sSystem::ulCount, 30u);
  frame();
  EXPECT_EQ(g_iSystemShutdown, 0);
  releaseSwitches();
  // Seen in frame 33: taken, with request 19 and every LED off.
  board().m_uLedOverride = 0;
  pressTestSwitch();
  frame();
  EXPECT_EQ(g_iSystemShutdown, 1);
  EXPECT_EQ(board().m_uRequest, CBORD_REQ_TEST);
  EXPECT_EQ(board().m_uLedOverride, VRBCbord::kLedAllOff);
}

TEST_F(MainObject, WhileTheRideMovesTheTestSwitchWaitsForTheFrameAfterItStopped) {
  start();
  quietTopLoop();
  frameUntil(40);
  const int busy[] = {4, 12, 13, 15, 16, 17, 18, 20, 21, 23};
  // Each busy code as the board's status and as the game's request.
  for (const bool asStatus : {true, false}) {
    for (const int code : busy) {
      SCOPED_TRACE(testing::Message() << (asStatus ? "status " : "request ") << code);
      g_iSystemShutdown = 0;
      board().m_status.status = asStatus ? static_cast<u8>(code) : 5;
      board().m_uRequest = asStatus ? 5 : static_cast<u8>(code);
      pressTestSwitch();
      frame();
      EXPECT_EQ(g_iSystemShutdown, 0);
      releaseSwitches();
      // The ride has stopped; the next press is taken.
      board().m_status.status = 5;
      board().m_uRequest = 5;
      pressTestSwitch();
      frame();
      EXPECT_EQ(g_iSystemShutdown, 1);
      releaseSwitches();
    }
  }
}

TEST_F(MainObject, TheShutdownRequestOfTheTestSwitchDependsOnTheBoardsStatus) {
  struct Case {
    u8 status;
    u8 request;
  };
  const Case cases[] = {{26, CBORD_REQ_TEST_STOPPED}, {5, CBORD_REQ_TEST}, {7, CBORD_REQ_TEST}, {0, CBORD_REQ_TEST}};
  start();
  quietTopLoop();
  frameUntil(40);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "status " << int{c.status});
    g_iSystemShutdown = 0;
    board().m_status.status = c.status;
    board().m_uRequest = 5;
    board().m_uLedOverride = 0;
    pressTestSwitch();
    frame();
    EXPECT_EQ(g_iSystemShutdown, 1);
    EXPECT_EQ(board().m_uRequest, c.request);
    EXPECT_EQ(board().m_uLedOverride, VRBCbord::kLedAllOff);
    releaseSwitches();
  }
}

TEST_F(MainObject, InTestModeTheSwitchIsTheMenusAndTheMainObjectAsksNothing) {
  start(true);
  frameUntil(40);
  // Off EXIT the menu does nothing with the test switch either.
  g_pTestMenu->m_iCursor = TestMenu::ITEM_INPUT_TEST;
  board().m_uRequest = 5;
  pressTestSwitch();
  frame();
  EXPECT_EQ(g_iSystemShutdown, 0);
  EXPECT_EQ(board().m_uRequest, 5);
}

TEST_F(MainObject, ASystemErrorStopsTheRideAndEndsInTheErrorDisplay) {
  start();
  quietTopLoop();
  frameUntil(5);
  acpSystem::slError_ = acpSystem::ERROR_NO_JVS;
  frame();
  EXPECT_EQ(g_iSystemShutdown, 1);
  EXPECT_EQ(board().m_uRequest, CBORD_REQ_ERROR_STOP);
  EXPECT_EQ(board().m_uLedOverride, 4);
  // The running loop completes the stop; then the frame hook switches to
  // the error display in test mode instead of ending the engine.
  g_iSystemShutdown = 3;
  frame();
  EXPECT_TRUE(g_bTestMode);
  EXPECT_EQ(g_iSystemShutdown, -1);
  EXPECT_TRUE(acpSystem::bError_seq_);
  EXPECT_EQ(ov::_sSystem::ulFlags & ov::_sSystem::FLAG_TERMINATED, 0u);
  // It stays until the test switch; then the stop's last state with the
  // error cleared and test mode off.
  frames(20);
  EXPECT_EQ(g_iSystemShutdown, -1);
  pressTestSwitch();
  frames(4);
  EXPECT_EQ(g_iSystemShutdown, 3);
  EXPECT_FALSE(g_bTestMode);
  EXPECT_EQ(acpSystem::slError_, 0);
}

TEST_F(MainObject, WithoutTheIoBoardTheStopEndsInTheErrorDisplayThatTheBaseBoardsSwitchLeaves) {
  g_bJVSConnect = true;  // no "./dummy_jvs": the board is required
  start(false, 0);
  // Error -1, the ride start-up loop's stop, then the error display.
  for (int i = 0; i < 20 && g_iSystemShutdown != -1; ++i) frame();
  EXPECT_EQ(acpSystem::slError_, acpSystem::ERROR_NO_JVS);
  EXPECT_EQ(g_iSystemShutdown, -1);
  EXPECT_TRUE(g_bTestMode);
  frames(30);
  EXPECT_EQ(g_iSystemShutdown, -1);
  // No node, so no test switch: the base board's push switch confirms.
  amEmuHardware::instance().setSwitches(0x01);
  frames(2);
  amEmuHardware::instance().setSwitches(0);
  frames(4);
  EXPECT_EQ(g_iSystemShutdown, 3);
  EXPECT_FALSE(g_bTestMode);
  EXPECT_EQ(acpSystem::slError_, 0);
  frame();
  EXPECT_TRUE(engineEnds());
}

TEST_F(MainObject, AWindowCloseStartsTheShutdownAtFrame31AndTheFlagStaysSet) {
  start();
  quietTopLoop();
  frameUntil(10);
  _sSystem::ulFlags |= _sSystem::FLAG_QUIT_REQUESTED;
  frameUntil(31);
  EXPECT_EQ(g_iSystemShutdown, 0);
  frame();  // frame 31
  EXPECT_EQ(g_iSystemShutdown, 1);
  EXPECT_NE(_sSystem::ulFlags & _sSystem::FLAG_QUIT_REQUESTED, 0u);
  // The frame loop goes on until the shutdown reaches its last state.
  frames(5);
  EXPECT_EQ(_sSystem::ulFlags & _sSystem::FLAG_TERMINATED, 0u);
}

TEST_F(MainObject, AnEmergencyIsRaisedOnlyOutsideTheRideStartUpTestModeAndErrors) {
  struct Case {
    const char* name;
    bool cbordCurrent, testMode, errorSequence;
    int systemError;
    int emergency;
  };
  const Case cases[] = {
      {"attract loop", false, false, false, 0, 1},  {"ride start-up loop", true, false, false, 0, 0},
      {"test mode", false, true, false, 0, 0},      {"error display", false, false, true, 0, 0},
      {"system error", false, false, false, -1, 0},
  };
  start();
  quietTopLoop();
  frameUntil(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pLoopManager->setMode(c.cbordCurrent ? "cbord" : "quiet");
    frame();
    g_iSystemEmergency = 0;
    g_bTestMode = c.testMode;
    acpSystem::bError_seq_ = c.errorSequence;
    acpSystem::slError_Mode = c.errorSequence ? 4 : 0;  // a display that has done its work
    acpSystem::slError_ = c.systemError;
    g_iSystemShutdown = 2;  // no switch or error shutdown gets in the way
    board().m_status.status = 16;
    board().m_uRequest = 5;
    frame();
    EXPECT_EQ(g_iSystemEmergency, c.emergency);
    EXPECT_EQ(board().m_uRequest == 16, c.emergency == 1);
    g_bTestMode = false;
    acpSystem::bError_seq_ = false;
    acpSystem::slError_ = 0;
    acpSystem::slError_Mode = 0;
  }
}

TEST_F(MainObject, TheErrorStopIsLatchedOutsideTestMode) {
  start();
  quietTopLoop();
  frame();
  board().m_iErrorCode = 205;
  g_bTestMode = true;
  frame();
  EXPECT_EQ(g_iSystemErrorStop, 0);
  g_bTestMode = false;
  frame();
  EXPECT_EQ(g_iSystemErrorStop, 1);
  board().m_iErrorCode = 0;
  frame();
  EXPECT_EQ(g_iSystemErrorStop, 1);
}

TEST_F(MainObject, TheFrameCountStandsStillInTheDebugPauseAndMovesOnAStep) {
  start();
  QuietLoop& probe = quietTopLoop();
  frames(2);
  EXPECT_EQ(g_pAcpMain->m_iFrameCount, 3);
  g_ctxDebug.m_bPause = true;
  frames(4);
  EXPECT_EQ(g_pAcpMain->m_iFrameCount, 3);
  // A step asked during the frame (after the debug keys) lets it count.
  probe.onExec = [] { g_ctxDebug.m_bStep = true; };
  frame();
  EXPECT_EQ(g_pAcpMain->m_iFrameCount, 4);
  probe.onExec = nullptr;
  frame();
  EXPECT_EQ(g_pAcpMain->m_iFrameCount, 4);
  g_ctxDebug.m_bPause = false;
  frame();
  EXPECT_EQ(g_pAcpMain->m_iFrameCount, 5);
}

TEST_F(MainObject, TheContinuePauseStartsTheFrameAfterItsRequestUnlessShuttingDown) {
  start();
  quietTopLoop();
  frame();
  g_bContinuePauseReq = true;
  g_iSystemShutdown = 2;
  frame();
  EXPECT_TRUE(g_bContinuePauseReq);
  EXPECT_FALSE(g_bContinuePause);
  g_iSystemShutdown = 0;
  frame();
  EXPECT_FALSE(g_bContinuePauseReq);
  EXPECT_TRUE(g_bContinuePause);
}

const std::vector<std::string> kBuilt = {"debug settings", "backup",  "inputs",       "ride board",    "game tasks",
                                         "layout tasks",   "cameras", "lights",       "render layers", "shader frame",
                                         "sound",          "banks",   "loop manager", "text queue",    "layouts",
                                         "coins",          "messages"};

std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(MainObject, StartUpAndShutdownRunInTheirOrders) {
  start();
  EXPECT_EQ(steps(), plus(kBuilt, {"ride start-up loop", "attract loop", "game loop", "players"}));
  ASSERT_NE(pLoopManager, nullptr);
  EXPECT_TRUE(pLoopManager->checkNextMode("cbord"));
  EXPECT_EQ(g_pAcpMain->m_pSceneManager8, g_pSceneManager->m_pSceneManager[8]);
  EXPECT_EQ(g_pAcpMain->m_pSceneManager11, g_pSceneManager->m_pSceneManager[11]);
  EXPECT_EQ(g_pAcpMain->m_iFrameCount, 0);
  frames(3);
  steps().clear();
  stop();
  EXPECT_EQ(
      steps(),
      std::vector<std::string>(
          {"ride start-up loop", "attract loop",  "game loop",    "players",    "shader frame", "coins",  "messages",
           "game tasks",         "layout tasks",  "layouts",      "text queue", "cameras",      "lights", "banks",
           "layout runtime",     "render layers", "loop manager", "ride board", "backup",       "sound"}));
  EXPECT_EQ(pAdvLoop, nullptr);
  EXPECT_EQ(pLoopManager, nullptr);
  EXPECT_EQ(g_pCbord, nullptr);
  EXPECT_EQ(g_pShader, nullptr);
}

TEST_F(MainObject, TestModeBuildsTheTestMenuAndShutdownSkipsWhatIsMissing) {
  start(true);
  EXPECT_EQ(steps(), plus(kBuilt, {"test menu", "players"}));
  EXPECT_TRUE(pLoopManager->checkNextMode("testmenu"));
  EXPECT_FALSE(_sInterfaceJvsManager::_bUseCredit);
  EXPECT_EQ(board().m_uRequest, CBORD_REQ_TEST);
  EXPECT_EQ(board().m_uLedOverride, VRBCbord::kLedAllOff);
  frames(2);
  // Objects that are gone by the shutdown are skipped.
  delete g_pCoin;
  g_pCoin = nullptr;
  delete g_pMessage;
  g_pMessage = nullptr;
  steps().clear();
  stop();
  EXPECT_EQ(steps(), std::vector<std::string>({"test menu", "players", "shader frame", "game tasks", "layout tasks",
                                               "layouts", "text queue", "cameras", "lights", "banks", "layout runtime",
                                               "render layers", "loop manager", "ride board", "backup", "sound"}));
  EXPECT_EQ(g_pTestMenu, nullptr);
}

TEST_F(MainObject, TheCabinetMarkersAreReadIntoTheirFlags) {
  for (const CabinetMarker& m : kCabinetMarkers) *m.flag = false;
  acpMain::checkTallforgeCabinet();
  // No marker in the test's working directory: the normal cabinet.
  for (const CabinetMarker& m : kCabinetMarkers) EXPECT_TRUE(*m.flag) << m.file;
}

// A layout task that counts its calc and draw runs.
struct LayoutTask : _acpTask<LayoutTask> {
  LayoutTask() {
    attachProc(_acpTaskManager::LEVEL_CALC, &LayoutTask::calc);
    attachProc(_acpTaskManager::LEVEL_DRAW, &LayoutTask::draw);
  }
  void calc() { ++calcs; }
  void draw() { ++draws; }
  int calcs = 0;
  int draws = 0;
};

TEST_F(MainObject, TheLayoutCalcRunsAloneWithTheDrawLevelMasked) {
  start();
  _acpTaskManager::setCurrentSystem(1);
  LayoutTask* task = new LayoutTask();
  _acpTaskManager::setCurrentSystem(0);
  g_pAcpMain->calcFenwirthTask();
  EXPECT_EQ(task->calcs, 1);
  EXPECT_EQ(task->draws, 0);
  EXPECT_EQ(g_pAcpMain->m_pTaskManagerFenwirth->ulLevelDisable & 0x6u, 0u);
  EXPECT_EQ(_acpTaskManager::getSystem(), 0);
  // In the frame both levels run again.
  frame();
  EXPECT_EQ(task->calcs, 2);
  EXPECT_EQ(task->draws, 1);
}

TEST_F(MainObject, AfterTheErrorDisplaySwitchedTestModeOnTheShutdownStillDeletesTheLoops) {
  start();
  frame();
  g_bTestMode = true;  // as the error display does after a normal start
  steps().clear();
  stop();
  ASSERT_GE(steps().size(), 3u);
  EXPECT_EQ(steps()[0], "ride start-up loop");
  EXPECT_EQ(steps()[1], "attract loop");
  EXPECT_EQ(steps()[2], "game loop");
  EXPECT_EQ(pCbordLoop, nullptr);
  EXPECT_EQ(pAdvLoop, nullptr);
  EXPECT_EQ(pGameLoop, nullptr);
  g_bTestMode = false;
}

TEST(MainObjectAssert, TheReportGoesToStandardErrorBeforeTheAbort) {
  EXPECT_DEATH(vrbSetAssert("stage.cpp", 42, "bad area %d", 7), "stage.cpp\\(42\\) : bad area 7");
  // A message longer than the buffers is cut, never overrun.
  const std::string longText(10000, 'x');
  EXPECT_DEATH(vrbSetAssert("f.cpp", 1, "%s", longText.c_str()), "f.cpp\\(1\\) : xxxx");
}

}  // namespace

}  // namespace main_object_test
