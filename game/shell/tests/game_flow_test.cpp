// The in-game flow run frame by frame as the top loop "game": the cabinet
// stack of the persistent data and the JVS node, a ride board object whose
// status the script sets per frame, scripted players and the stand-in
// screens. The game mode is sampled after every frame; modes a frame passes
// through at once (2 after 1, 13 after 12) do not show in the samples.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/collision/CollisionGrid.h"
#include "game/collision/CollisionManager.h"
#include "game/layout/FNScene.h"
#include "game/object/ObjBase.h"
#include "game/player/AutoCamera.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/Stage.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/GameParam.h"
#include "game/screens/ScoreManager.h"
#include "game/screens/Screens.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/PlayLoop.h"
#include "game/shell/Print.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/debug/Console.h"
#include "game/stage/Direction.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageRatio.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/Message.h"
#include "platform/arcade/game/SeatManager.h"
#include "platform/arcade/game/tests/CabinetTest.h"
#include "platform/arcade/input/InterfaceJvs.h"
#include "platform/arcade/lib/am_backend.h"
#include "testkit/ChildProcess.h"
// Last: the bank manager and the text queue bring the GL headers and their X11 macros.
#include "game/shell/BankManager.h"
#include "game/shell/GameFont.h"

namespace game_flow_test {

namespace {

using Modes = std::vector<int>;

// "cbord" as the top loop the returns hand over to.
class RideLoop : public mtrLoop {
 public:
  void init() override {}
  void exec() override {}
  void finish() override {}
};

// A timed event that counts its frames and ends itself after three.
class ThreeFrames : public mtrEventBase {
 public:
  explicit ThreeFrames(int* frames) : m_pFrames(frames) {}
  void exec() override {
    if (++*m_pFrames == 3) gEventManager.close(this);
  }
  void finish() override {}

 private:
  int* m_pFrames;
};

class GameFlowRun : public cabinettest::CabinetTest {
 protected:
  void SetUp() override {
    CabinetTest::SetUp();
    addNodes(1);
    boot();
    g_bNotAutoPlayCheck = true;
    g_bNotDispTime = true;
    g_iSystemShutdown = g_iSystemEmergency = g_iSystemErrorStop = g_iSystemSafety = 0;
    g_bContinuePause = false;
    g_GameParam = _cGameParam{};
    ov::_sSystem::ulWindowSizeY = 768;
    m_main.m_pCameraManager = new acpCameraManager;
    g_pAcpMain = &m_main;
    *g_dbgConsole.getDebugOutFlag() = true;  // the console lines reach the capture
    ov::_sIdManager::initialize();
    m_base = new _acpTaskManager;
    m_base->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    new_Player();
    g_pCoin = new gsysCoin;
    g_pMessage = new gsysMessage;
    g_pCbord = new VRBCbord;
    g_pCbord->m_uGameMotion = CBORD_REQ_GAME_NORMAL;
    m_iRoute = 0;
    pLoopManager = new mtrLoopManager;
    pGameLoop = new usrGameLoop;
    pGameLoop->set(pLoopManager);
    pAdvLoop = new usrAdvLoop;
    pAdvLoop->set(pLoopManager);
    pLoopManager->set(&m_ride, "cbord");
  }
  void TearDown() override {
    delete pGameLoop;
    pGameLoop = nullptr;
    delete pAdvLoop;
    pAdvLoop = nullptr;
    delete pLoopManager;
    pLoopManager = nullptr;
    delete g_pCbord;
    g_pCbord = nullptr;
    delete g_pMessage;
    g_pMessage = nullptr;
    delete g_pCoin;
    g_pCoin = nullptr;
    delete_Player();
    delete m_base;
    g_pAcpMain = nullptr;
    delete m_main.m_pCameraManager;
    *g_dbgConsole.getDebugOutFlag() = false;
    g_VrbRegion = 0;
    g_iSystemShutdown = g_iSystemEmergency = g_iSystemErrorStop = g_iSystemSafety = 0;
    g_bNotDispTime = true;
    g_GameMode = 0;
    CabinetTest::TearDown();
  }

 public:
  // One frame of the top loops, the mode sampled after it; the engine's
  // frame count advances as the main object advances it.
  void frame() {
    // The route (m_iRoute, 0 none) is taken on the choice's first frame,
    // as a shot on its icon takes it.
    if (m_iRoute != 0 && pStageSelect != nullptr && pStageSelect->m_bSelectMode &&
        pStageSelect->m_iStep == StageSelect::kChoiceStep) {
      pStageSelect->m_iChosen = m_iRoute;
      pStageSelect->setnext();
    }
    pLoopManager->exec();
    ++ov::_sSystem::ulCount;
    if (m_trace.empty() || m_trace.back() != g_GameMode) m_trace.push_back(g_GameMode);
  }
  // A game started by player 1 (and player 2), up to the first frame of
  // play.
  void startGame(bool both = false) {
    g_pPlayer1->setStartReq();
    if (both) g_pPlayer2->setStartReq();
    pLoopManager->setMode("game");
    runUntil([] { return g_GameMode == 7; });
  }
  // Frames until the condition holds (at most `limit`); the frames run.
  int runUntil(const std::function<bool()>& done, int limit = 5000) {
    for (int n = 1; n <= limit; ++n) {
      frame();
      if (done()) return n;
    }
    ADD_FAILURE() << "the condition never held; mode " << g_GameMode;
    return -1;
  }
  void runFrames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Plays the stage for a few frames, then the stage logic reaches the
  // course end.
  void finishStage() {
    runFrames(5);
    pGameLoop->m_bStageEnd = true;
  }
  void boardStatus(u8 status) { g_pCbord->m_status.status = status; }
  // A game (started afresh) put in a mode, to run from the next frame.
  void enterMode(int mode) {
    pLoopManager->setMode("game");
    frame();
    g_GameMode = mode;
    g_GameSubMode = 0;
    pGameLoop->m_iStep = 0;
  }
  VrbStatsImage& stats() { return g_pBackup->stats(); }

  acpMain m_main;
  _acpTaskManager* m_base = nullptr;
  RideLoop m_ride;
  Modes m_trace;
  int m_iRoute = 0;
};

TEST_F(GameFlowRun, AFullGameTouresThreeStagesToTheGameOverScreen) {
  m_iRoute = 3;
  const s32 gamesBefore = stats().gameCount;
  std::vector<int> stages;
  int sceneWait = 0, fakeScene = 0;
  // What the board was asked on the game-over screen's first frame.
  u8 overRequest = 0, overMotion = 0, overLed = 0;
  g_pPlayer1->setStartReq();
  pLoopManager->setMode("game");
  for (int n = 0; n < 20000 && !pLoopManager->checkNextMode("adv"); ++n) {
    const int before = g_GameMode;
    frame();
    if (g_GameMode == 7 && before != 7) {
      stages.push_back(pGameLoop->m_iStage);
      EXPECT_TRUE(pGameLoopManager->checkMode("main"));
      EXPECT_TRUE(pGameLoop->m_bPlayReady);
      finishStage();
    }
    if (before == 4 && pGameLoop->m_iStage == 3) ++sceneWait;
    if (g_GameMode == 4 && g_fnscene_fake) ++fakeScene;
    if (g_GameMode == 17 && before != 17) {
      overRequest = g_pCbord->m_uRequest;
      overMotion = g_pCbord->m_uGameMotion;
      overLed = g_pCbord->m_uLedMode;
    }
  }
  EXPECT_EQ(m_trace, (Modes{3, 4, 5, 6, 7, 8, 9, 1, 3, 4, 5, 6, 7, 8, 9, 1, 3, 4, 5, 6, 7, 8, 9, 12, 14, 16, 17}));
  EXPECT_EQ(stages, (std::vector<int>{1, 3, 7}));
  EXPECT_EQ(pGameLoop->m_iPrevStage, 3);
  // Stage 3 from area 0: scene 40 on the first frame of the wait, ended on
  // the 25th, the stage entered on the 31st.
  EXPECT_EQ(sceneWait, 31);
  EXPECT_EQ(fakeScene, 24);
  // The final score asked the board for the game over, between games; the
  // game-over screen lit its lamps.
  EXPECT_EQ(overRequest, CBORD_REQ_GAME_OVER);
  EXPECT_EQ(overMotion, VRBCbord::kNoGameMotion);
  EXPECT_EQ(overLed, 0xF0);
  // The game-over screen counted the game and handed over to attract mode,
  // whose switch answers the game over with its after-game request.
  EXPECT_TRUE(pLoopManager->checkNextMode("adv"));
  EXPECT_EQ(stats().gameCount, gamesBefore + 1);
  EXPECT_FALSE(g_pCoin->flag);
  EXPECT_EQ(g_pCbord->m_uRequest, CBORD_REQ_ADV_AFTER_GAME_FREE);
  EXPECT_EQ(g_pCbord->m_uGameMotion, VRBCbord::kNoGameMotion);
  EXPECT_EQ(g_pCbord->m_uLedMode, 16);
  ASSERT_NE(g_pScoreManager, nullptr);
  EXPECT_EQ(g_pScoreManager->m_iPlayStageCount, 3);
  frame();  // "adv" starts: the game's play is gone, the score manager is attract mode's own
  EXPECT_EQ(pGameLoopManager, nullptr);
  ASSERT_NE(g_pScoreManager, nullptr);
  EXPECT_EQ(g_pScoreManager->m_iPlayStageCount, 0);
  // The collision world is attract mode's own too, for its demo play.
  EXPECT_NE(g_pCollisionManager, nullptr);
}

// The difficulty of a pair's game at setting -1: the game flow's frames
// raise the level, the first stage's actions and teamwork are closed by
// mode 8, and the statistics image the game wrote shows them to the NVRAM
// tool.
TEST_F(GameFlowRun, APairsGameStepsTheDifficultyAndItsStatisticsReachTheImage) {
  m_iRoute = 3;
  g_pBackup->setEEPROM_difficulty(-1);
  startGame(true);
  ASSERT_TRUE(IsBothPlayerInPlay());
  EXPECT_EQ(g_GameParam.m_iDifficulty, -1);
  // Setting -1 climbs every 53 s: half a step once the timer passes 1590.
  const float start = g_GameParam.m_fDynamicLevel;
  EXPECT_EQ(start, -1.0f);
  runUntil([] { return g_GameParam.m_fDynamicLevel != -1.0f; }, 2000);
  EXPECT_EQ(g_GameParam.m_fDynamicLevel, -0.5f);
  EXPECT_EQ(g_GameParam.m_iSaverCount, 1591) << "counted from the game's start";
  EXPECT_EQ(g_GameParam.m_iLevelUpTimer, 0);
  // The saver (1 - 1591 / 27000) keeps the damage at index 0; a pair's
  // shots hit at 0.7 of the setting's 1.04.
  EXPECT_FLOAT_EQ(g_GameParam.getPlayerDamageRate(), 0.975f * 0.58f);
  EXPECT_FLOAT_EQ(g_GameParam.getPlayerAttackRate(), 1.04f * 0.7f);

  // An aim action of the stage, as the action sequences report it.
  ScoreManager& scores = *g_pScoreManager;
  scores.m_iActionNo = 1;
  EXPECT_EQ(scores.getActDirRank(0, true, 12), 1);
  EXPECT_EQ(scores.getActDirRank(1, true, 3), 3);
  scores.setActDirCompatibility(true, 55, 10, 20, 3);  // 50 + 341.5 of 400
  finishStage();
  int closed = -1;  // the first stage's rating when its result screen starts
  for (int n = 0; n < 20000 && !pLoopManager->checkNextMode("adv"); ++n) {
    const int before = g_GameMode;
    frame();
    if (g_GameMode == 7 && before != 7) finishStage();
    if (g_GameMode == 9 && closed < 0) closed = scores.m_iCompatibility[1];
  }
  ASSERT_TRUE(pLoopManager->checkNextMode("adv"));
  EXPECT_EQ(closed, 97) << "closed by mode 8";

  // The NVRAM tool over the images the game left.
  vrtest::ChildProcess tool(VRNVRAM_PATH, {amBackendGetNvramDir()}, {}, {"VR_NVRAM_DIR", "VR_ROOT_PREFIX"});
  ASSERT_EQ(tool.waitExit(100), 0);
  const std::string text = tool.output();
  const auto has = [&text](const std::string& line) { return text.find(line + "\n") != std::string::npos; };
  EXPECT_TRUE(has("histogram.act_rank.stage1 = 0 0 0 0 0 / 0 1 0 1 0 / 0 0 0 0 0 / 0 0 0 0 0 / 0 0 0 0 0"));
  EXPECT_TRUE(has("histogram.teamwork_stage.stage1 = 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0"));
  // Stage 3 starts its teamwork afresh: 50 percent; stage 7 goes on from it.
  EXPECT_TRUE(has("histogram.teamwork_stage.stage3 = 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0"));
  EXPECT_TRUE(has("histogram.teamwork_stage.stage7 = 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0"));
  EXPECT_TRUE(has("histogram.teamwork_game = 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0")) << "(97 + 50 + 50) / 3";
}

TEST_F(GameFlowRun, TheSceneWaitCountsOnlyFramesWithoutLoading) {
  vrbBankManager banks;
  g_pBankManager = &banks;
  m_iRoute = 3;
  startGame();
  finishStage();
  runUntil([] { return g_GameMode == 3 && pGameLoop->m_iStage == 2; });  // the route to stage 3 is chosen
  banks.loadRequest("held.efo", 0, 0);  // a file in the queue until it is dropped
  runUntil([] { return g_GameMode == 4; });
  runFrames(10);
  EXPECT_EQ(g_GameMode, 4);
  EXPECT_EQ(g_iFNS_WAIT_TIME, 30);
  EXPECT_FALSE(g_fnscene_fake);
  banks.setNextRequest();
  // Five frames of the queue's linger, then the 31 of the wait.
  EXPECT_EQ(runUntil([] { return g_GameMode == 5; }), 5 + 31);
  g_pBankManager = nullptr;
}

// The stage result waits while a story scene holds a layout slot, unless the
// stage-score pause lets it run; when it has ended the scene is ended too,
// except scenes 20 to 22, which the flow waits out before the next stage.
TEST_F(GameFlowRun, TheStageResultWaitsWhileAStorySceneHoldsASlot) {
  // A one-player result without a skip, and the frame the scene ends after.
  constexpr int R = 1 + 31 + 121 + 1 + 241 + 121 + 1 + 1;
  constexpr int D = R + 7;
  struct Row {
    const char* name;
    int scene;  // -1: the player idle
    int slot;
    bool pause;
    int leaves;           // the frame on which the flow leaves the result
    bool resultEndedByD;  // the result screen ended by the scene's end
  };
  const Row rows[] = {
      {"no scene", -1, -1, false, R, true},
      {"a scene without a slot", 40, -1, false, R, true},
      {"a scene in a slot", 40, 2, false, D + R, false},
      {"a scene in a slot, the pause set", 40, 2, true, R, true},
      {"scene 20 in a slot, the pause set", 20, 2, true, D + 1, true},
      {"scene 22 in a slot", 22, 2, false, D + R, false},
  };
  vrbFNScene* const previous = g_pFNScene;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    vrbFNScene scene;
    enterMode(9);
    pResultStage = new ResultStage;
    pResultStage->init();
    g_pFNScene = &scene;
    scene.m_iSceneNo = r.scene;
    scene.m_iSlot = r.slot;
    scene.m_bIdle = r.scene < 0;
    g_bStageScorePause = r.pause;
    int leaves = -1;
    for (int n = 1; n <= 2 * D + R && leaves < 0; ++n) {
      frame();
      if (g_GameMode != 9) leaves = n;
      if (n != D) continue;
      EXPECT_EQ(pResultStage == nullptr || pResultStage->isEnd(), r.resultEndedByD);
      scene.del();
    }
    EXPECT_EQ(leaves, r.leaves);
    EXPECT_EQ(pResultStage, nullptr);
    EXPECT_FALSE(g_bStageScorePause);
    g_pFNScene = previous;
  }
}

TEST_F(GameFlowRun, TheGameOverScreenEndsAfterItsTimeOrOnAHeldButton) {
  struct Row {
    const char* name;
    unsigned long port, bits;
    u8 status;
    int frames;  // of mode 17 with its first frame
    const char* next;
  };
  const Row rows[] = {
      {"time runs out", 0, 0, 0, 1817, "adv"},
      {"start on player 2", 2, 0x400000, 0, 2, "adv"},
      {"trigger on player 1", 1, 0x800000, 0, 2, "adv"},
      {"switch 0 bit 7 on player 1", 1, 0x80000000ul, 0, 2, "adv"},
      {"the board in status 18", 0, 0, 18, 1817, "cbord"},
  };
  g_VrbRegion = 2;  // English voices
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    enterMode(16);
    boardStatus(r.status);
    if (r.port != 0) _sInterfaceJvs::getPortInfo(r.port)->status = static_cast<u32>(r.bits);
    m_console.clear();
    const int made = TDirection::s_iCountTotal;
    const int frames = runUntil([&] { return pLoopManager->checkNextMode(r.next); });
    EXPECT_EQ(TDirection::s_iCountTotal - made, 3) << "the three voices";
    if (r.port != 0) _sInterfaceJvs::getPortInfo(r.port)->status = 0;
    EXPECT_EQ(frames, r.frames);
    // The ride's return keeps the echo; attract mode's switch asks for attract
    // mode (no game over was asked: the screen was entered directly).
    EXPECT_EQ(g_pCbord->m_uRequest, r.status == 18 ? CBORD_REQ_GAME_OVER_ECHO : CBORD_REQ_ADV_FREE);
    EXPECT_EQ(pGameLoop->m_iGameOverSlot, -1);
    g_pCbord->m_uRequest = 0;
  }
}

TEST_F(GameFlowRun, TheGameOverVoicesOfRegion1) {
  g_VrbRegion = 1;
  enterMode(16);
  m_console.clear();
  frame();
  EXPECT_EQ(g_GameMode, 17);
  // The voice directions, oldest first: file, seconds after the delay,
  // delay; forced, waiting for nothing.
  struct Voice {
    std::string file;
    float duration, delay;
  };
  std::vector<Voice> voices;
  for (const TDirection* d = TDirection::s_pLast; d != nullptr; d = d->m_pNext) {
    const auto* v = dynamic_cast<const TDirectionSound*>(d);
    if (v == nullptr) continue;
    EXPECT_TRUE(v->m_bForce);
    EXPECT_EQ(v->m_iWaitMode, 0);
    voices.insert(voices.begin(), {v->m_szName, v->m_clock.life - v->m_clock.delay, v->m_clock.delay});
  }
  const Voice expected[] = {{"RIK_SP_014J.osq", 1.275f, 6.0f}, {"RIK_SP_015J.osq", 1.673f, 7.5f},
                            {"RIK_SP_020J.osq", 2.428f, 9.5f}};
  ASSERT_EQ(voices.size(), std::size(expected));
  for (size_t i = 0; i < voices.size(); ++i) {
    EXPECT_EQ(voices[i].file, expected[i].file);
    EXPECT_NEAR(voices[i].duration, expected[i].duration, 1e-4);
    EXPECT_NEAR(voices[i].delay, expected[i].delay, 0.05) << "counting down from its delay";
  }
}

TEST_F(GameFlowRun, TheElapsedTimeOnTheTextQueue) {
  vrbFont queue;
  g_pVRBFont = &queue;
  g_bNotDispTime = false;
  enterMode(3);
  const int before = queue.getEntryNum();
  g_GameParam.m_iGameClockStart = static_cast<s32>(ov::_sSystem::getTime()) - (2 * 60000 + 5000 + 400);
  frame();
  ASSERT_EQ(queue.getEntryNum(), before + 2);
  struct Copy {
    s32 x, y;
    u32 colour;
    s32 priority;
  };
  const Copy copies[] = {{918, 80, 0xFFFFFFFFu, 255}, {924, 86, 0xFF000000u, 252}};
  for (int i = 0; i < 2; ++i) {
    const vrbFont::Entry& e = queue.getEntry(before + i);
    EXPECT_STREQ(e.text, "02:05\n");
    EXPECT_EQ(e.x, copies[i].x);
    EXPECT_EQ(e.y, copies[i].y);
    for (u32 corner : e.colorTable[0]) EXPECT_EQ(corner, copies[i].colour);
    EXPECT_EQ(e.priority, copies[i].priority);
    EXPECT_EQ(e.scaleX, 2.0f);
    EXPECT_EQ(e.scaleY, 2.0f);
  }
  g_pVRBFont = nullptr;
}

TEST_F(GameFlowRun, GameOverInPlayThenTheSeatReturns) {
  startGame();
  ASSERT_EQ(g_pPlayer1->status, acpPlayer::STATUS_PLAY);
  const VrbStatsImage before = stats();
  g_pPlayer1->decLife(1000.0f, false);
  // The continue wait counts 119 down on every other frame; unanswered, the
  // player leaves and, the tour's end shown for more than 120 frames, the
  // game is over.
  const int frames = runUntil([] { return g_GameMode == 19; });
  EXPECT_GE(frames, 2 * 119);
  EXPECT_LE(frames, 2 * 119 + 4);
  EXPECT_TRUE(pGameLoopManager->checkMode("sonota"));
  EXPECT_EQ(g_uJvsOutput, 0x04);
  EXPECT_EQ(g_pPlayer1->status, acpPlayer::STATUS_OUT);
  // The game's statistics reached the image: a one-player game today and
  // its total score.
  EXPECT_NE(std::memcmp(before.daily, stats().daily, sizeof before.daily), 0);
  EXPECT_EQ(stats().totalScore1P[0], before.totalScore1P[0] + 1);

  // The seat turns to position 2 and comes to rest there: the final score
  // next frame.
  runFrames(3);
  EXPECT_EQ(g_GameMode, 19);
  EXPECT_EQ(g_pCbord->m_uPendCode, 0x23);
  g_pCbord->m_status.position = 3;
  frame();
  EXPECT_EQ(g_GameMode, 12);
}

TEST_F(GameFlowRun, TheSeatReturnsCountdown) {
  struct Row {
    const char* name;
    u8 angle;
    float home;
    int safety;
    u8 status;
    int frames;
    u8 request;  // asked of the board on the way to the final score
  };
  const Row rows[] = {
      {"far from home: the whole countdown", 100, 1.0f, 0, 12, 1200, 0},
      {"near home: cut to 10 frames", 48, 1.0f, 0, 12, 10, 0},
      {"angle byte 0 counts as home", 0, 2.0f, 0, 12, 10, 0},
      {"a safety stop: at once, request 17", 100, 1.0f, 1, 14, 1, CBORD_REQ_GAME_OVER},
      {"a safety stop in status 15: request 23", 100, 1.0f, 1, 15, 1, CBORD_REQ_GAME_OVER_SAFETY},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    enterMode(19);
    pGameLoop->m_iCountdown = 1200;
    g_pCbord->m_uRequest = 0;
    g_pCbord->m_status.angle = r.angle;
    g_pCbord->m_status.position = 1;
    g_pCbord->m_fHomeAngle = r.home;
    g_iSystemSafety = r.safety;
    boardStatus(r.status);
    EXPECT_EQ(runUntil([] { return g_GameMode == 12; }), r.frames);
    EXPECT_EQ(g_pCbord->m_uRequest, r.request);
    if (r.request == CBORD_REQ_GAME_OVER_SAFETY) {
      EXPECT_EQ(g_iSystemSafety, 2);
    }
    // The final score asks again unless the safety return was asked.
    frame();
    EXPECT_EQ(g_GameMode, 14);
    EXPECT_EQ(g_pCbord->m_uRequest, r.request == 0 ? static_cast<u8>(CBORD_REQ_GAME_OVER) : r.request);
    g_iSystemSafety = 0;
  }
}

TEST_F(GameFlowRun, TheGameOverTest) {
  struct Row {
    const char* name;
    int one, two;
    float life;
    int noPlayerFrames;
    bool over;
  };
  const Row rows[] = {
      {"both out, no life, 121 frames without a player", 0, 0, 0.0f, 121, true},
      {"a joining player with no life left counts as out", 0, 1, 0.0f, 121, true},
      {"a player in play", 0, 3, 0.0f, 121, false},
      {"a joining player with life left", 1, 0, 10.0f, 121, false},
      {"both out with life left", 0, 0, 10.0f, 121, false},
      {"both out for only 120 frames", 0, 0, 0.0f, 120, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    enterMode(7);
    g_pPlayer1->status = r.one;
    g_pPlayer2->status = r.two;
    acpPlayer::s_fLife = r.life;
    acpPlayer::s_iNoPlayerOverCount = r.noPlayerFrames;
    frame();
    EXPECT_EQ(g_GameMode, r.over ? 19 : 7);
  }
}

TEST_F(GameFlowRun, StopsTakeOverFromEveryModeAndEndInTheRideReturn) {
  struct Row {
    const char* name;
    int atMode;
    bool emergency;
    const char* next;
  };
  const Row rows[] = {
      {"emergency in route selection", 3, true, "cbord"}, {"emergency in play", 7, true, "cbord"},
      {"emergency in the final score", 14, true, "cbord"}, {"emergency on the game-over screen", 17, true, "cbord"},
      {"error stop in play", 7, false, "cbord"},           {"error stop in the seat return", 19, false, "cbord"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g_pCbord->m_uSensorFlags = 0x8;  // the ride's stop button
    g_pCbord->m_iErrorCode = 205;
    g_pPlayer1->setStartReq();
    if (r.atMode >= 12) {
      // 12 and 16 pass on to 14 and 17 in their frame.
      enterMode(r.atMode == 14 ? 12 : (r.atMode == 17 ? 16 : r.atMode));
      pGameLoop->m_iCountdown = 1200;
    } else {
      pLoopManager->setMode("game");
    }
    runUntil([&] { return g_GameMode == r.atMode; });
    const s32 stops = stats().stopCount;
    (r.emergency ? g_iSystemEmergency : g_iSystemErrorStop) = 1;
    frame();
    EXPECT_EQ(g_GameMode, r.emergency ? 18 : 20);
    EXPECT_EQ(pGameLoop->m_iSavedMode, r.atMode);
    EXPECT_EQ(r.emergency ? g_iSystemEmergency : g_iSystemErrorStop, 2);
    EXPECT_EQ(stats().stopCount, stops + (r.emergency ? 1 : 0));
    EXPECT_EQ(g_pMessage->m_iKind, r.emergency ? 2 : 1);
    EXPECT_EQ(g_pMessage->m_iIndex, r.emergency ? 2 : 5);
    if (r.emergency) {
      EXPECT_EQ(g_pCbord->m_iEmergencyCause, 2);
    }
    if (!r.emergency) {
      EXPECT_EQ(g_pMessage->m_iNumber, 205);
    }
    EXPECT_EQ(pGameLoop->m_iGameOverSlot, -1);
    // The play loop off, then four closing frames.
    EXPECT_EQ(runUntil([&] { return pLoopManager->checkNextMode(r.next); }), 5);
    EXPECT_FALSE(pGameLoopManager->checkMode("main"));
    EXPECT_FALSE(g_pCoin->flag);
    g_iSystemEmergency = g_iSystemErrorStop = 0;
  }
}

TEST_F(GameFlowRun, AShutdownInRouteSelectionClosesTheGameAtOnce) {
  pLoopManager->setMode("game");
  frame();
  ASSERT_EQ(g_GameMode, 3);
  g_iSystemShutdown = 1;
  frame();
  EXPECT_EQ(g_GameMode, 21);
  EXPECT_EQ(g_iSystemShutdown, 2);
  EXPECT_EQ(pGameLoop->m_iSavedMode, 3);
  // A stop during the closing frames is left to the shutdown.
  g_iSystemEmergency = 1;
  runFrames(3);
  EXPECT_EQ(g_GameMode, 21);
  frame();
  EXPECT_EQ(g_GameMode, 22);
  EXPECT_EQ(g_iSystemShutdown, 3);
  EXPECT_EQ(g_iSystemEmergency, 1);
  EXPECT_EQ(pGameLoopManager, nullptr);  // the loop finished itself
  EXPECT_EQ(pStageSelect, nullptr);
  frame();
  EXPECT_EQ(g_GameMode, 22);
}

TEST_F(GameFlowRun, AShutdownDuringPlayWaitsForThePlayLoop) {
  startGame();
  pGameLoop->m_bPlayReady = false;  // as while the play loop builds
  g_iSystemShutdown = 1;
  runFrames(3);
  EXPECT_EQ(g_GameMode, 7);
  EXPECT_EQ(g_iSystemShutdown, 1);
  pGameLoop->m_bPlayReady = true;
  frame();
  EXPECT_EQ(g_GameMode, 21);
  EXPECT_TRUE(pGameLoopManager->checkMode("sonota"));
  EXPECT_EQ(g_pVehicle, nullptr);
  EXPECT_EQ(g_pPlayer1->status, acpPlayer::STATUS_OUT);
}

TEST_F(GameFlowRun, SafetyStopsAndTheirMessages) {
  pLoopManager->setMode("game");
  frame();
  boardStatus(15);
  frame();
  EXPECT_EQ(g_pCbord->m_uRequest, CBORD_REQ_SAFETY_STOP);
  EXPECT_EQ(g_pCbord->m_uLedOverride, 2);
  EXPECT_EQ(g_iSystemSafety, 1);
  struct Message {
    u32 sensors;
    int kind, index;
  };
  for (const Message m : {Message{0x20, 3, 0}, Message{0x800, 3, 1}, Message{0x840, 3, 2}, Message{0x1, 0, 0}}) {
    g_pCbord->m_uSensorFlags = m.sensors;
    frame();
    EXPECT_EQ(g_pMessage->m_iKind, m.kind) << m.sensors;
    if (m.kind != 0) {
      EXPECT_EQ(g_pMessage->m_iIndex, m.index) << m.sensors;
    }
  }
  struct End {
    u8 status, motion, request;
  };
  const End ends[] = {{12, CBORD_REQ_GAME_MILD, CBORD_REQ_GAME_MILD},
                      {13, VRBCbord::kNoGameMotion, CBORD_REQ_GAME_STOP},
                      {17, CBORD_REQ_GAME_NORMAL, CBORD_REQ_SAFETY_STOP},
                      {18, CBORD_REQ_GAME_NORMAL, CBORD_REQ_SAFETY_STOP},
                      {23, CBORD_REQ_GAME_NORMAL, CBORD_REQ_SAFETY_STOP}};
  for (const End& e : ends) {
    SCOPED_TRACE(static_cast<int>(e.status));
    g_iSystemSafety = 1;
    g_pCbord->m_uRequest = CBORD_REQ_SAFETY_STOP;
    g_pCbord->m_uLedOverride = 2;
    g_pCbord->m_uGameMotion = e.motion;
    g_pMessage->setMsg(3, 0, 0);
    boardStatus(e.status);
    frame();
    EXPECT_EQ(g_iSystemSafety, 0);
    EXPECT_EQ(g_pCbord->m_uRequest, e.request);
    EXPECT_EQ(g_pMessage->m_iKind, 0);
    if (e.status <= 13) {
      EXPECT_EQ(g_pCbord->m_uLedOverride, 0);
    }
  }
  // Safety 2 (the safety return asked) is left alone.
  g_iSystemSafety = 2;
  boardStatus(12);
  frame();
  EXPECT_EQ(g_iSystemSafety, 2);
}

TEST_F(GameFlowRun, TheOutputsToTheBoards) {
  // The JVS node at address 1 takes the general output byte.
  auto sent = [] {
    for (int i = 0; i < _sInterfaceJvsManager::kEntries; ++i) {
      if (_sInterfaceJvsManager::nodeList[i].address != 1) continue;
      JvsNode& n = _sInterfaceJvsManager::nodes[i];
      const int byte = n.output.pending ? n.output.data[0] : -1;
      n.output.pending = 0;
      return byte;
    }
    return -2;
  };
  struct Row {
    const char* name;
    bool inGame, testMode, autoplay, front, startLamp;
    u8 output;
    u8 air;       // before
    u8 airAfter;  // gun-reaction bits after, with the blowers kept
    u8 outputAfter;
    int jvs;
  };
  const Row rows[] = {
      {"in game, both motors", true, false, false, true, false, 0x4C, 0x01, 0x31, 0x4C, 0x00},
      {"in game, motor 1, rear, lamp on", true, false, false, false, true, 0x08, 0x20, 0x10, 0x08, 0xC0},
      {"outside a game the motors stop", false, false, false, true, false, 0x4C, 0x30, 0x00, 0x04, 0x00},
      {"autoplay never sets the reaction", true, false, true, true, false, 0x48, 0x00, 0x00, 0x48, 0x00},
      {"autoplay clears it", true, false, true, true, false, 0x48, 0x30, 0x00, 0x48, 0x00},
      {"test mode leaves both alone", false, true, false, false, false, 0x48, 0x10, 0x10, 0x48, 0x40},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g_pCoin->flag = r.inGame;
    g_bTestMode = r.testMode;
    g_bNotAutoPlayCheck = !r.autoplay;
    g_pCbord->m_bFront = r.front;
    g_pCbord->m_bStartLamp = r.startLamp;
    g_pCbord->m_uAirFlags = r.air;
    g_uJvsOutput = r.output;
    sendJvsOutputLoop();
    EXPECT_EQ(g_pCbord->m_uAirFlags, r.airAfter);
    EXPECT_EQ(g_uJvsOutput, r.outputAfter);
    EXPECT_EQ(g_uJvsOutputOld, r.outputAfter);
    EXPECT_EQ(sent(), r.jvs);
  }
  g_bTestMode = false;
  g_bNotAutoPlayCheck = true;

  // The start lamps follow their setter only in a game.
  g_uJvsOutput = 0x04;
  g_pCoin->flag = false;
  setJvsOutputStartButton(0, 1);
  EXPECT_EQ(g_uJvsOutput, 0x04);
  g_pCoin->flag = true;
  setJvsOutputStartButton(0, 1);
  setJvsOutputStartButton(1, 1);
  EXPECT_EQ(g_uJvsOutput, 0x94);
  setJvsOutputStartButton(0, 0);
  EXPECT_EQ(g_uJvsOutput, 0x14);
  // In a game sounds may play whatever the attract setting.
  g_pBackup->setEEPROM_advertise_sound(false);
  EXPECT_TRUE(IsAdvertiseSound());
  g_pCoin->flag = false;
  EXPECT_FALSE(IsAdvertiseSound());
  // The continue stops turn the start checks off and show coins only.
  g_pCoin->setStartCheckON();
  LastStageContinueStop();
  EXPECT_EQ(g_pCoin->isStartCheckOFF(), 0);
  EXPECT_EQ(g_pCoin->m_iDisp, IsOperationType() ? gsysCoin::DISP_OFF : gsysCoin::DISP_CREDIT_ONLY);
}

TEST_F(GameFlowRun, ThePlayLoopBuildsOnItsFirstFrameAndTearsDownAtItsEnd) {
  acpCameraManager& cameras = *m_main.m_pCameraManager;
  auto active = [&cameras] {
    std::vector<int> on;
    for (int slot = 0; slot < acpCameraManager::CAMERA_NUM; ++slot) {
      if (cameras.getCamera(slot)->m_iActive == 1) on.push_back(slot);
    }
    return on;
  };
  // Entering the stage: the scene camera (the shadow camera makes itself
  // active in every start).
  g_pPlayer1->setStartReq();
  pLoopManager->setMode("game");
  runUntil([] { return g_GameMode == 5; });
  EXPECT_EQ(cameras.m_iRequestIndex, acpCameraManager::CAMERA_SCENE);
  EXPECT_EQ(active(), (std::vector<int>{acpCameraManager::CAMERA_SCENE, acpCameraManager::CAMERA_SHADOW}));
  runUntil([] { return g_GameMode == 7; });
  // Play: the game camera.
  EXPECT_EQ(cameras.m_iRequestIndex, acpCameraManager::CAMERA_GAME);
  EXPECT_EQ(active(), (std::vector<int>{acpCameraManager::CAMERA_GAME, acpCameraManager::CAMERA_SHADOW}));
  // The first frame of play built the stage and ran its drivers once: the
  // vehicle's first step ended the speed easing that its init starts.
  ASSERT_NE(g_pVehicle, nullptr);
  EXPECT_EQ(g_pVehicle->m_fSpeedStep, 0.0f);
  EXPECT_EQ(g_pStageManager->m_iStage, 1);
  EXPECT_EQ(g_pStageManager->m_areaSlot[0].uAreaID, 1u);
  for (bool built : {g_pEventGame != nullptr, g_pStage != nullptr, g_pSeatManager != nullptr,
                     g_pAutoCamera != nullptr, g_pStageRatio != nullptr, g_pDirectionManager != nullptr,
                     g_pObjEventManager != nullptr, g_pCollisionManager != nullptr}) {
    EXPECT_TRUE(built);
  }
  // The continue pause stops the course, not the seat.
  g_pSeatManager->setVib0(0, 0, 100, 0);
  const int vibration = g_pSeatManager->m_iVibFrames;
  g_pVehicle->setTgtSpeed(216, 0);
  g_bContinuePause = true;
  // A display command the stage manager takes in its next step.
  g_pStageManager->m_pEventStageDisp->command = VRBEventModule::COMMAND_FIRE;
  runFrames(3);
  EXPECT_EQ(g_pVehicle->m_vLocalVelocity.z, 0.0f);
  EXPECT_EQ(g_pStageManager->m_pEventStageDisp->command, VRBEventModule::COMMAND_FIRE);
  EXPECT_LT(g_pSeatManager->m_iVibFrames, vibration);
  g_bContinuePause = false;
  frame();
  EXPECT_EQ(g_pVehicle->m_vLocalVelocity.z, -0.99999988f);
  EXPECT_EQ(g_pStageManager->m_pEventStageDisp->command, VRBEventModule::IDLE);
  // The timed debug prints run with the play.
  int printed = 0;
  gEventManager.set(new ThreeFrames(&printed));
  runFrames(5);
  EXPECT_EQ(printed, 3);
  EXPECT_TRUE(gEventManager.empty());

  // The stage ends: every stage object gone, the collision world made anew
  // in a fresh task manager that holds nothing else.
  _acpTaskManager* manager = pGameLoop->getTaskManager();
  pGameLoop->m_bStageEnd = true;
  runUntil([] { return g_GameMode == 1; });
  EXPECT_FALSE(pGameLoop->m_bPlayReady);
  for (bool gone : {g_pVehicle == nullptr, g_pStageManager == nullptr, g_pEventGame == nullptr, g_pStage == nullptr,
                    g_pSeatManager == nullptr, g_pAutoCamera == nullptr, g_pStageRatio == nullptr,
                    g_pDirectionManager == nullptr, g_pObjEventManager == nullptr}) {
    EXPECT_TRUE(gone);
  }
  EXPECT_NE(pGameLoop->getTaskManager(), manager);
  EXPECT_NE(g_pCollisionManager, nullptr);
  EXPECT_NE(g_pBodyCollisionManager, nullptr);
  // Back to the normal camera, the game camera the previous one.
  EXPECT_EQ(cameras.m_iRequestIndex, acpCameraManager::CAMERA_NORM);
  EXPECT_EQ(cameras.m_iPrevIndex, acpCameraManager::CAMERA_GAME);
  EXPECT_EQ(active(), (std::vector<int>{acpCameraManager::CAMERA_NORM}));
  // The next stage makes them again.
  runUntil([] { return g_GameMode == 7; });
  EXPECT_NE(g_pAutoCamera, nullptr);
  EXPECT_NE(g_pStageRatio, nullptr);
}

TEST_F(GameFlowRun, AGameLeftDuringPlayTakesThePlayDown) {
  startGame();
  ASSERT_NE(g_pSeatManager, nullptr);
  // A play object linked in the collision grid, as a spore or a chicken
  // of the object script is, made during the play's frame: it must leave
  // with the play, before the grid.
  struct Linked : TObjBase {
    VRBCollisionLink link;
    Linked() { link.setLink(0); }
  };
  struct MakeLinked : mtrEventBase {
    bool* linked;
    explicit MakeLinked(bool* flag) : linked(flag) {}
    void exec() override {
      *linked = (new Linked)->link.isLinked();
      gEventManager.close(this);
    }
    void finish() override {}
  };
  bool linked = false;
  gEventManager.set(new MakeLinked(&linked));
  frame();
  ASSERT_TRUE(linked);
  m_console.clear();
  // Over to a loop that makes nothing of its own, so that all that is left
  // is what the game's finish left.
  pLoopManager->setMode("cbord");
  frame();
  EXPECT_FALSE(m_console.contains("links still in its cells"));
  for (bool gone : {g_pVehicle == nullptr, g_pStageManager == nullptr, g_pSeatManager == nullptr,
                    g_pEventGame == nullptr, pGameLoopManager == nullptr, pMainGameLoop == nullptr,
                    g_pCollisionManager == nullptr, g_pScoreManager == nullptr}) {
    EXPECT_TRUE(gone);
  }
}

TEST_F(GameFlowRun, TheAttractDemoRefreshesTheAttractLoopsTasks) {
  pLoopManager->setMode("adv");
  frame();
  mtrLoopManager demo;
  MainGameLoop play;
  SonotaGameLoop idle;
  play.set(&demo);
  play.m_iDemo = 1;
  idle.set(&demo);
  demo.setMode("main");
  demo.exec();
  ASSERT_NE(g_pVehicle, nullptr);
  _acpTaskManager* attract = pAdvLoop->getTaskManager();
  _acpTaskManager* game = pGameLoop->getTaskManager();
  demo.setMode("sonota");
  demo.exec();
  EXPECT_EQ(g_pVehicle, nullptr);
  EXPECT_NE(pAdvLoop->getTaskManager(), attract);
  EXPECT_EQ(pGameLoop->getTaskManager(), game);
  delete_CollisionManager();
}

}  // namespace

}  // namespace game_flow_test
