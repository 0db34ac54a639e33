// The in-game loop's frame: stops, safety, the game modes and the tail.
#include <cmath>
#include <cstdio>

#include "audio/frontend/vrb_sound.h"
#include "engine/runtime/System.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ArrangeObject.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/Shader.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/GameParam.h"
#include "game/screens/ScoreManager.h"
#include "game/screens/Screens.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/LoadRequest.h"
#include "game/shell/TopLoops.h"
#include "game/shell/debug/DebugContext.h"
#include "game/shell/util/DeleteGlobal.h"
#include "game/stage/Direction.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/Message.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/InterfaceJvs.h"

namespace {

// Board status codes the flow reacts to.
constexpr u8 kStatusGameNormal = 12;
constexpr u8 kStatusGameMild = 13;
constexpr u8 kStatusSafety = 15;
constexpr u8 kStatusGameOver = 17;
constexpr u8 kStatusGameOverEcho = 18;
constexpr u8 kStatusGameOverSafety = 23;

constexpr int kSceneWaitStart = 29;  // the story scene starts at this count
constexpr int kSceneWaitEnd = 5;     // and ends at this one
constexpr int kStage3SceneWait = 30;
constexpr int kOpeningScene = 40;
constexpr int kLastStage = 7;
// Upper limit for mode 19; execSeatReturn leaves earlier once the seat reports that it rests.
constexpr int kGameOverFrames = 1200;  // the seat's return
constexpr int kScoreOverWait = 180;
constexpr int kGameOverScreenFrames = 1815;
constexpr int kClosingFrames = 4;
// Frames still waited after the home angle is reached.
constexpr int kSeatHomeFrames = 10;
constexpr float kSeatHomeTolerance = 0.1f;
constexpr u8 kSeatReturnCode = 0x23;     // position 2 at speed 3
constexpr u8 kSeatRestsAtPosition2 = 3;  // seat position status
constexpr u8 kLedScore = 0xE0;
constexpr u8 kLedGameOver = 0xF0;

// Buttons that end the game-over screen: {port mask, bits}.
struct HeldButton {
  unsigned long port, mask;
};
constexpr HeldButton kGameOverButtons[] = {
    {1, 0x400000}, {2, 0x400000}, {1, 0x800000}, {2, 0x800000}, {1, 0x80000000ul},
};

// The game-over layout and its three voices, by region.
struct Voice {
  const char* file;
  float life, delay;
};
struct GameOverScreen {
  const char* layout;
  Voice voices[3];
};
constexpr GameOverScreen kGameOverJapanese = {
    "ok_sp_VRB_gameover",
    {{"RIK_SP_014J.osq", 1.275f, 6.0f}, {"RIK_SP_015J.osq", 1.673f, 7.5f}, {"RIK_SP_020J.osq", 2.428f, 9.5f}}};
constexpr GameOverScreen kGameOverEnglish = {
    "ok_sp_English_VRB_gameover",
    {{"RIK_SP_014.osq", 1.219f, 6.0f}, {"RIK_SP_015.osq", 2.222f, 7.5f}, {"RIK_SP_020.osq", 2.778f, 10.0f}}};

const GameOverScreen& gameOverScreen() {
  return acpSystem::getRegion() == 1 ? kGameOverJapanese : kGameOverEnglish;
}

void messageOffGameFlow() {
  if (g_pMessage != nullptr) g_pMessage->setMsg(0, 0, 0);
}

bool paused() { return g_ctxDebug.isUpdatePaused(); }

// A pending setInitData() counts as busy too, so the modes that call it and then test this wait
// for it to finish. Without a bank manager nothing is busy.
bool banksBusy() {
  vrbBankManager* banks = g_pBankManager;
  return banks != nullptr && (banks->isLoading() || banks->isSetInitData());
}

// A missing scene manager counts as idle, otherwise mode 9 would wait for it forever.
bool sceneIdle() { return g_pFNScene == nullptr || g_pFNScene->m_bIdle; }

void sceneDel() {
  if (g_pFNScene != nullptr) g_pFNScene->del();
}

// Without a board the result is 0, which matches none of the status codes above.
u8 boardStatus() { return g_pCbord != nullptr ? g_pCbord->m_status.status : 0; }

bool twoPlayers() { return g_GameParam.m_bTwoPlayerGame != 0; }

template <class F>
void forPlayers(F f) {
  if (g_pPlayer1 != nullptr) f(*g_pPlayer1);
  if (g_pPlayer2 != nullptr) f(*g_pPlayer2);
}

// Out for the game-over test: no status, or joining with no life left.
bool playerOut(const acpPlayer* p) {
  // An absent player counts as out, so a game with one player object can still end.
  if (p == nullptr) return true;
  return p->status == acpPlayer::STATUS_OUT || (p->status == acpPlayer::STATUS_JOINING && acpPlayer::s_fLife == 0.0f);
}

bool playerWaits(const acpPlayer* p) {
  return p != nullptr && (p->status == acpPlayer::STATUS_CONTINUE || p->status == acpPlayer::STATUS_LEAVING);
}

void shaderFrameClear(bool on) {
  if (g_pShader != nullptr) g_pShader->setFrameClear(on);
}

void bgmStop(int fadeIn) { test_request_bgm("", -1, fadeIn, 1); }

void stopStreamsAndCues() {
  test_request_omq("", 0);
  test_stop_osq_all();
  vrbAudio_stop_all();
}

// The scores and daily records of a game that ended.
void countGame() {
  // Call this after setTotalScore: both paths that end a game total the scores first and record
  // them here afterwards.
  if (g_pBackup == nullptr) return;
  g_pBackup->add_daily_playcount();
  g_pBackup->add_daily_harddata();
  g_pBackup->add_totalscore();
  if (twoPlayers() && g_pScoreManager != nullptr) {
    g_pBackup->add_aishou_num(g_pScoreManager->getCompatibilityAverageAllStage());
  }
}

// The elapsed play time, white over a black shadow.
void queueElapsedTime() {
  if (g_pVRBFont == nullptr) return;
  // Unsigned subtraction keeps the difference right across one wrap of the millisecond clock.
  const u32 ms = static_cast<u32>(ov::_sSystem::getTime()) - static_cast<u32>(g_GameParam.m_iGameClockStart);
  // Minutes are not reduced to hours: 125000 ms prints 02:05 and 4500000 ms prints 75:00.
  const unsigned minutes = ms / 60000u;
  const unsigned seconds = ms / 1000u % 60u;
  struct Copy {
    s32 x, y;
    u32 colour;
    s32 priority;
  };
  // The shadow sits 6 units right and down of the white copy and has the lower priority, 252
  // against 255.
  for (const Copy c : {Copy{918, 80, 0xFFFFFFFFu, 255}, Copy{924, 86, 0xFF000000u, 252}}) {
    vrbFont::Entry* e = g_pVRBFont->add();
    if (e == nullptr) return;
    e->x = c.x;
    e->y = c.y;
    for (u32& corner : e->colorTable[0]) corner = c.colour;
    e->priority = c.priority;
    e->scaleX = e->scaleY = 2.0f;
    std::snprintf(e->text, sizeof e->text, "%02u:%02u\n", minutes, seconds);
  }
}

}  // namespace

// Stops ----------------------------------------------------------------------

bool usrGameLoop::checkStops() {
  // Returns false only when the frame must end here. g_iSystemShutdown goes from 1 (requested) to
  // 2 (closing, set below) to 3 (done, set by mode 21). While loads or sound are still settling
  // the result is true, so the game keeps running normally in the meantime.
  if (g_iSystemShutdown == 1) {
    // Both are asked every frame until both have settled.
    const bool loadsStopped = g_pBankManager == nullptr || g_pBankManager->stopLoad();
    // Kept in its own variable so that a bank manager still stopping does not short-circuit this
    // call away.
    const bool soundStopped = vrbAudio_delete_csb_data() != 0;
    if (!loadsStopped || !soundStopped) return true;
    const bool playing = pGameLoopManager != nullptr && pGameLoopManager->checkMode("main");
    // A stage that has just been started must become ready before it can be torn down.
    if (playing && !m_bPlayReady) return true;
    if (playing) {
      delete_VRBArrangeObjectManagerHarrok();
      playOff();
      forPlayers([](acpPlayer& p) { p.toOver(); });
      acpPlayer::finishUnifiedLife();
    }
    m_iSavedMode = g_GameMode;
    g_GameMode = 21;
    // Mode 21 counts this down from the next frame: 3, 2, 1 end the frame early, and the fourth
    // pass reaches 0 and frees everything.
    m_iCountdown = kClosingFrames;
    g_iSystemShutdown = 2;
    return false;
  }
  // While a shutdown runs its course no stop is taken over: nothing would
  // complete the shutdown then.
  if (g_iSystemShutdown != 0) return true;
  // An error wins over an emergency raised in the same frame.
  const bool error = g_iSystemErrorStop == 1;
  const bool emergency = !error && g_iSystemEmergency == 1;
  if (!error && !emergency) return true;
  m_iSavedMode = g_GameMode;
  // The attract loop may be preparing in the background; its flag is dropped because the stop
  // takes over from here.
  if (pAdvLoop != nullptr) pAdvLoop->m_bPreparing = false;
  g_GameMode = error ? 20 : 18;
  // Sub-mode 0 makes execStop run its setup, which happens in this same frame because true is
  // returned.
  g_GameSubMode = 0;
  if (g_pShader != nullptr) g_pShader->setFlipDrawMode(true);
  (error ? g_iSystemErrorStop : g_iSystemEmergency) = 2;
  messageOffGameFlow();
  // The stop replaces a safety halt in progress. exec() also skips execSafety while either stop
  // flag is set.
  g_iSystemSafety = 0;
  // Only an emergency is counted, and the backup is written at once instead of waiting for the
  // game-over screen.
  if (emergency && g_pBackup != nullptr) {
    g_pBackup->add_total_stop_count();
    g_pBackup->updateBackup_sram_data();
  }
  return true;
}

void usrGameLoop::execSafety() {
  VRBCbord* board = g_pCbord;
  if (board == nullptr) return;
  const u8 status = board->m_status.status;
  // g_iSystemSafety is 0 with no halt, 1 while the board is halted, and 2 once requestGameOver has
  // ended the game out of a halt. State 2 is left alone here; the game-over screen clears it.
  if (g_iSystemSafety == 0) {
    if (status == kStatusSafety) {
      board->m_uRequest = CBORD_REQ_SAFETY_STOP;
      board->m_uLedOverride = 2;
      g_iSystemSafety = 1;
    }
    return;
  }
  if (g_iSystemSafety != 1) return;
  // The board has already gone on to game over, so there is no motion to resume.
  if (status == kStatusGameOver || status == kStatusGameOverEcho || status == kStatusGameOverSafety) {
    messageOffGameFlow();
    g_iSystemSafety = 0;
  } else if (status == kStatusGameNormal || status == kStatusGameMild) {
    // The board is back in a game status, so the motion it last had is requested again. After
    // requestGameOver the stored value is kNoGameMotion, which is none of the three, and a plain
    // stop is requested instead.
    const u8 motion = board->m_uGameMotion;
    const bool inGameMotion = motion == CBORD_REQ_GAME_NORMAL || motion == CBORD_REQ_GAME_MILD || motion == CBORD_REQ_GAME_STOP;
    board->m_uRequest = inGameMotion ? motion : static_cast<u8>(CBORD_REQ_GAME_STOP);
    board->m_uLedOverride = 0;
    messageOffGameFlow();
    g_iSystemSafety = 0;
  } else if (g_pMessage != nullptr) {
    const u32 sensors = board->m_uSensorFlags;
    // Two sensor groups form a number from 0 to 3, and the message index is one less. Flags 0x820
    // hit both groups: v = 1 + 2 = 3, message index 2. With neither group set the message is taken
    // off.
    const int v = ((sensors & 0x360) != 0 ? 1 : 0) + ((sensors & 0x800) != 0 ? 2 : 0);
    if (v > 0) {
      g_pMessage->setMsg(3, v - 1, 0);
    } else {
      g_pMessage->setMsg(0, 0, 0);
    }
  }
}

void usrGameLoop::requestGameOver() {
  VRBCbord* board = g_pCbord;
  if (board == nullptr) return;
  // A board in safety needs its own request. State 2 records that it was sent, and mode 13 checks
  // for it so as not to send a second one.
  if (board->m_status.status == kStatusSafety) {
    board->m_uRequest = CBORD_REQ_GAME_OVER_SAFETY;
    messageOffGameFlow();
    g_iSystemSafety = 2;
  } else {
    board->m_uRequest = CBORD_REQ_GAME_OVER;
  }
  // Forgets the motion, so execSafety has no old game motion to bring back.
  board->m_uGameMotion = VRBCbord::kNoGameMotion;
  board->resetSendParam();
}

void usrGameLoop::playOff() {
  if (pGameLoopManager == nullptr) return;
  // Takes the loop manager out of "main" and runs it once immediately, rather than leaving that to
  // execTail at the end of the frame.
  pGameLoopManager->setMode("sonota");
  pGameLoopManager->exec();
}

void usrGameLoop::closeGame() {
  forPlayers([](acpPlayer& p) { p.toOver(); });
  acpPlayer::finishUnifiedLife();
  Free();
}

bool usrGameLoop::toCloseExec() {
  // Returns true while closing is still under way; execStop calls it once a frame until it returns
  // false. The caller must set m_iCountdown to -1 beforehand: a negative count means the teardown
  // has not been done yet.
  if (g_pBankManager != nullptr && !g_pBankManager->stopLoad()) return true;
  const bool playing = pGameLoopManager != nullptr && pGameLoopManager->checkMode("main");
  // Teardown waits until a stage being started is ready, as in checkStops.
  if (playing && !m_bPlayReady) return true;
  if (m_iCountdown < 0) {
    if (playing) setJvsAllOff();
    if (g_pCoin != nullptr) {
      g_pCoin->setStartCheckOFF();
      g_pCoin->setDispCoinOnly();
    }
    if (g_pFenwirth != nullptr) g_pFenwirth->effectDelete();
    shaderFrameClear(true);
    delete_VRBArrangeObjectManagerHarrok();
    playOff();
    forPlayers([](acpPlayer& p) { p.toOver(); });
    acpPlayer::finishUnifiedLife();
    // From here the count is positive, so later calls skip the teardown and only count. Resources
    // are freed on the fourth call after this one.
    m_iCountdown = kClosingFrames;
    return true;
  }
  if (--m_iCountdown != 0) return true;
  // Scenes and screens go before MapFree and Free unload the bank files.
  if (g_pFNScene != nullptr) {
    g_pFNScene->del();
    g_pFNScene->game_off();
  }
  if (g_pLoadRequest != nullptr) g_pLoadRequest->game_off();
  deleteScreens();
  if (pGameLoopManager == nullptr || !pGameLoopManager->checkMode("main")) MapFree();
  Free();
  g_bContinuePause = false;
  return false;
}

bool usrGameLoop::execStop(bool emergency) {
  // Sub-mode 0 sets up the stop and shows its message once; later frames only poll toCloseExec.
  // True lets the frame's tail run, false means another loop has been chosen.
  if (g_GameSubMode == 0) {
    toCloseInit();
    if (g_pCoin != nullptr) g_pCoin->setDispOFF();
    // Negative tells toCloseExec that its teardown is still to be done.
    m_iCountdown = -1;
    if (g_pMessage != nullptr) {
      if (emergency) {
        // The cause is worked out once, on entry, and stored on the board, so later changes of the
        // sensor flags do not alter it.
        const int cause = vrbCbordEmergencyCause(g_pCbord != nullptr ? g_pCbord->m_uSensorFlags : 0);
        g_pMessage->setMsg(2, cause, 0);
        if (g_pCbord != nullptr) g_pCbord->m_iEmergencyCause = cause;
      } else {
        g_pMessage->setMsg(1, 5, g_pCbord != nullptr ? g_pCbord->m_iErrorCode : 0);
      }
    }
    g_GameSubMode = 1;
    return true;
  }
  if (toCloseExec()) return true;
  if (g_pCoin != nullptr) g_pCoin->flag = false;
  if (emergency) {
    gotoCbordLoop3();
  } else {
    gotoCbordLoop4();
  }
  return false;
}

// The game-over screen ----------------------------------------------------------

bool usrGameLoop::execGameOverScreen() {
  // m_iStep must be 0 on the first call; mode 14 resets it when the score screen ends. That call
  // loads and starts everything, later ones wait, and the last one cleans up and picks the next
  // loop.
  const GameOverScreen& screen = gameOverScreen();
  if (m_iStep == 0) {
    char fnr[64];
    std::snprintf(fnr, sizeof fnr, "%s.fnr", screen.layout);
    if (g_pBankManager != nullptr) {
      char fnd[64];
      std::snprintf(fnd, sizeof fnd, "%s.fnd", screen.layout);
      // Both files have to be loaded before getDataNo looks the layout up by its ".fnr" name.
      g_pBankManager->load(fnd, false);
      g_pBankManager->load(fnr, false);
    }
    m_iGameOverSlot = -1;
    if (g_pFenwirth != nullptr) m_iGameOverSlot = g_pFenwirth->set(g_pFenwirth->getDataNo(fnr, 0));
    for (const Voice& v : screen.voices) {
      TDirectionSound* voice = new TDirectionSound;
      if (voice == nullptr) continue;
      voice->initSubtitle(v.file, v.life, v.delay);
      voice->m_iWaitMode = 0;
      voice->m_bForce = true;
    }
    // The range is tested before the slot is indexed, since set() is not taken to have succeeded.
    const bool slotValid = g_pFenwirth != nullptr && m_iGameOverSlot >= 0 && m_iGameOverSlot < vrbFenwirth::kSlotNum &&
                           g_pFenwirth->m_slot[m_iGameOverSlot].iState == vrbFenwirth::STATE_RUNNING;
    if (slotValid) {
      vrbFenwirth::SSlot& slot = g_pFenwirth->m_slot[m_iGameOverSlot];
      if (slot.pTrunk != nullptr) {
        // The three branches are put to sleep first so that at most the chosen one shows;
        // decoration 0 leaves them all asleep.
        for (int branch = 1; branch <= 3; ++branch) slot.pTrunk->SleepBranch(branch);
        // Display decoration 1, 2, 3 start branches 3, 1, 2; 0 none.
        static constexpr int kBranchOfDeco[] = {0, 3, 1, 2};
        const int deco = getDispDeco();
        if (deco >= 1 && deco <= 3) slot.pTrunk->StartBranch(kBranchOfDeco[deco], 1);
      }
      slot.bPausable = false;
    }
    test_request_bgm("s01_jgov_m.osq", 0, 0, 0);
    m_iCountdown = kGameOverScreenFrames;
    m_iStep = 1;
    return true;
  }
  bool held = false;
  for (const HeldButton& b : kGameOverButtons) held = held || _sInterfaceJvs::checkStsOn(b.port, b.mask);
  // Decremented before the test, so the screen ends on the 1816th waiting call, when the count
  // reaches -1, or as soon as one of the listed buttons is held.
  if (--m_iCountdown >= 0 && !held) return true;

  if (g_pFenwirth != nullptr && m_iGameOverSlot >= 0) g_pFenwirth->del(m_iGameOverSlot);
  m_iGameOverSlot = -1;
  if (g_pBankManager != nullptr) {
    char name[64];
    std::snprintf(name, sizeof name, "%s.fnd", screen.layout);
    g_pBankManager->del(name);
    std::snprintf(name, sizeof name, "%s.fnr", screen.layout);
    g_pBankManager->del(name);
  }
  if (g_pCoin != nullptr) g_pCoin->flag = false;
  // Unsigned for the same reason as in queueElapsedTime: one wrap of the clock does no harm.
  const u32 played = static_cast<u32>(ov::_sSystem::getTime()) - static_cast<u32>(g_GameParam.m_iGameStartTime);
  if (g_pBackup != nullptr) {
    g_pBackup->add_total_play_count();
    g_pBackup->add_totalplay_time(played);
    g_pBackup->add_gameover_time(played);
    // Written after the three totals so that one write stores them together.
    g_pBackup->updateBackup_sram_data();
  }
  // boardStatus() gives 0 without a board, so this branch implies a board and g_pCbord needs no
  // null test.
  if (boardStatus() == kStatusGameOverEcho) {
    g_pCbord->m_uRequest = CBORD_REQ_GAME_OVER_ECHO;
    messageOffGameFlow();
    g_iSystemSafety = 0;
    gotoCbordLoop2();
    if (g_pCoin != nullptr) {
      g_pCoin->setDispOFF();
      g_pCoin->setDispCoinOnly();
    }
  } else {
    messageOffGameFlow();
    g_iSystemSafety = 0;
    gotoAdvLoop(false);
  }
  // The next loop has been chosen, so exec() must not run this loop's tail.
  return false;
}

void usrGameLoop::execSeatReturn() {
  VRBCbord* board = g_pCbord;
  // The seat command is sent once. Mode 7 clears the sub-mode and sets the count to 1200 before
  // coming here.
  if (g_GameSubMode == 0) {
    if (board != nullptr) {
      board->setSeatParam(kSeatReturnCode, 0, 2);
      board->setSeatParamBaseClear(0);
    }
    g_GameSubMode = 1;
  }
  // A safety halt ends the wait. If the board is in safety, requestGameOver sets state 2 and mode
  // 13 does not ask again.
  if (g_iSystemSafety != 0) {
    requestGameOver();
    g_GameMode = 12;
    return;
  }
  // The test for more than 10 frames matters: without it a seat at home would set the count back
  // to 10 on each frame and the timeout would not run out.
  if (board != nullptr && m_iCountdown > kSeatHomeFrames) {
    const u8 angle = board->m_status.angle;
    // A raw angle of 0 counts as home whatever m_fHomeAngle holds; otherwise the scaled angle must
    // lie within 0.1 of it.
    const bool home = angle == 0 || std::fabs(angle * VRBCbord::kAngleStep - board->m_fHomeAngle) < kSeatHomeTolerance;
    if (home) m_iCountdown = kSeatHomeFrames;
  }
  --m_iCountdown;
  const bool rests = board != nullptr && board->m_status.position == kSeatRestsAtPosition2;
  if (rests || m_iCountdown <= 0) g_GameMode = 12;
}

void usrGameLoop::nextStage() {
  // Saved before m_iStage changes. MapEntry uses it to choose the route map of stage 7.
  m_iPrevStage = m_iStage;
  // Stages 2, 3 and 5 lead straight to stage 7. Others go up by one: 0 to 1, 1 to 2, 6 to 7.
  const bool toTourEnd = m_iStage == 2 || m_iStage == 3 || m_iStage == 5;
  m_iStage = toTourEnd ? kLastStage : m_iStage + 1;
  m_iArea = 0;
  m_iStageKey = m_iStage * kStageKeyUnit;
  g_GameParam.m_ucFirstEntry[0] = g_GameParam.m_ucFirstEntry[1] = 1;
}

// The frame ------------------------------------------------------------------

void usrGameLoop::exec() {
  if (!paused()) {
    ++g_GameParam.m_iLevelUpTimer;
    ++g_GameParam.m_iSaverCount;
    ++g_GameParam.m_iFramesSinceDamage;
    g_GameParam.DifficultyAdjustUp();
  }
  // Stops come before the mode switch, so a mode set there already runs in this frame. A false
  // result here or from execMode skips the tail.
  if (!checkStops()) return;
  if (g_iSystemEmergency == 0 && g_iSystemErrorStop == 0) execSafety();
  if (!execMode()) return;
  execTail();
}

void usrGameLoop::execTail() {
  forPlayers([](acpPlayer& p) { p.exec(); });
  // Modes above 11 are the seat return, the score and game-over screens and the stops, where the
  // shared life is no longer updated.
  if (g_GameMode <= 11) acpPlayer::calcUnifiedLife();
  if (!g_bNotDispTime) queueElapsedTime();
  // The debug pause holds back the coin handling and the two-player check, while players and the
  // loop manager still run.
  if (!paused()) {
    setIsBothPlayerInPlay();
    if (g_pCoin != nullptr) g_pCoin->exec();
  }
  if (pGameLoopManager != nullptr) pGameLoopManager->exec();
  _acpLoop::exec();
}

bool usrGameLoop::execMode() {
  // A stage runs through modes 1 to 9 and returns to 1 for the next. A lost game goes from 7
  // through 19 to 12, a finished one from 9 to 12, and both then pass 13, 14, 16 and 17. Modes 18
  // and 20 are the emergency and error stops, 21 and 22 the shutdown. Returning false skips the
  // frame's tail.
  switch (g_GameMode) {
    case 1:
      g_GameStatus = 4;
      g_uJvsOutput &= 0x07;
      g_GameMode = 2;
      [[fallthrough]];
    case 2:
      deleteGlobal(pStageSelect);
      pStageSelect = new StageSelect;
      if (pStageSelect != nullptr) pStageSelect->init();
      g_GameStatus = 4;
      test_request_bgm("s01_bgmst_m.osq", -1, 0, 1);
      g_GameMode = 3;
      break;
    case 3:
      if (pStageSelect == nullptr) break;
      pStageSelect->exec();
      if (!pStageSelect->isEnd()) break;
      deleteGlobal(pStageSelect);
      g_GameStatus = 4;
      g_fnscene_fake = false;
      if (m_iStage == 3 && m_iArea == 0) g_iFNS_WAIT_TIME = kStage3SceneWait;
      g_GameMode = 4;
      break;
    case 4: {
      // Frames in which anything still loads do not count.
      if (banksBusy()) break;
      // t is the count before the decrement, while the scene tests use the count after it.
      // Starting from 30, the first counted frame gives 29 and starts the scene, the 25th gives 5
      // and ends it, and the 31st has t = 0 and goes on. A count that starts at 29 or less does
      // not start the scene.
      const int t = g_iFNS_WAIT_TIME--;
      if (g_iFNS_WAIT_TIME == kSceneWaitStart) {
        g_fnscene_fake = true;
        if (g_pFNScene != nullptr) g_pFNScene->start(kOpeningScene, 1);
      } else if (g_iFNS_WAIT_TIME == kSceneWaitEnd) {
        sceneDel();
        g_fnscene_fake = false;
      }
      if (t > 0) break;
      if (g_pBackup != nullptr) g_pBackup->pswap();
      // No stage is set up during a shutdown; the mode stays here until checkStops switches to 21.
      if (g_iSystemShutdown != 0) break;
      bgmStop(0);
      if (acpCameraManager* cameras = acpCameraManager::getMain()) {
        cameras->init();
        cameras->select(acpCameraManager::CAMERA_SCENE, true, true);
      }
      shaderFrameClear(false);
      // Must come before Entry(), which queues the stage's own files.
      if (g_pBankManager != nullptr) g_pBankManager->setInitData();
      new_VRBArrangeObjectManagerHarrok();
      if (g_pScoreManager != nullptr) g_pScoreManager->setPlayStage(m_iStage);
      if (m_iArea == 0 && g_pFenwirth != nullptr) g_pFenwirth->preSetVirtualResource(m_iStage);
      Entry();
      g_GameStatus = 4;
      m_iStep = 0;
      g_GameMode = 5;
      break;
    }
    case 5:
      // Waits for what Entry() queued, so the players are set up only once the stage's files are
      // in.
      if (banksBusy() || g_iSystemShutdown != 0) break;
      forPlayers([](acpPlayer& p) {
        p.initStage();
        p.initScore();
      });
      g_GameMode = 6;
      break;
    case 6:
      // The route map can go now that loading is over.
      MapFree();
      if (pGameLoopManager != nullptr) pGameLoopManager->setMode("main");
      // Cleared before falling into mode 7, which would otherwise take a flag left from the
      // previous stage as the end of this one.
      m_bStageEnd = false;
      g_GameStatus = 0;
      if (g_pBankManager != nullptr) g_pBankManager->setInitData();
      g_GameMode = 7;
      [[fallthrough]];
    case 7:
      // Tested before m_bStageEnd, so a game over wins when both happen in one frame.
      if (playerOut(g_pPlayer1) && playerOut(g_pPlayer2) && acpPlayer::isNoPlayerGameOverOK()) {
        setJvsAllOff();
        GameContinueStop();
        if (g_pFenwirth != nullptr) g_pFenwirth->effectDelete();
        stopStreamsAndCues();
        shaderFrameClear(true);
        delete_VRBArrangeObjectManagerHarrok();
        playOff();
        if (g_pScoreManager != nullptr) {
          // Results are computed before countGame records them and before closeGame puts the
          // players to over.
          g_pScoreManager->setResultStageClear(twoPlayers());
          g_pScoreManager->setTotalScore(twoPlayers(), -1);
        }
        countGame();
        closeGame();
        // execSeatReturn sends its seat command only in sub-mode 0, and the count is its timeout.
        g_GameSubMode = 0;
        g_bContinuePause = false;
        m_iCountdown = kGameOverFrames;
        g_GameMode = 19;
      } else if (m_bStageEnd) {
        g_GameMode = 8;
      }
      break;
    case 8:
      // The result waits while a player is still deciding to continue or is leaving.
      if (playerWaits(g_pPlayer1) || playerWaits(g_pPlayer2)) break;
      if (g_pFenwirth != nullptr) g_pFenwirth->effectDelete();
      if (g_pScoreManager != nullptr) g_pScoreManager->setResultStageClear(twoPlayers());
      if (g_pBackup != nullptr) g_pBackup->add_stagescore();
      // The last stage creates no ResultStage. Mode 9 takes the missing object as the sign that
      // the game is finished.
      if (m_iStage == kLastStage) {
        if (g_pScoreManager != nullptr) g_pScoreManager->setTotalScore(twoPlayers(), -1);
        forPlayers([](acpPlayer& p) {
          p.ToResultStage();
          p.ToNextStage();
        });
      } else {
        deleteGlobal(pResultStage);
        pResultStage = new ResultStage;
        if (pResultStage != nullptr) pResultStage->init();
        forPlayers([](acpPlayer& p) { p.ToResultStage(); });
      }
      g_uJvsOutput &= 0x27;
      g_GameStatus = 4;
      g_GameMode = 9;
      break;
    case 9:
      if (pResultStage == nullptr) {
        g_bStageScorePause = false;
        sceneDel();
        // Comes back each frame until the scene has gone idle; only then are the objects and files
        // it may use removed.
        if (!sceneIdle()) break;
        delete_VRBArrangeObjectManagerHarrok();
        shaderFrameClear(true);
        playOff();
        // Totals are settled before countGame records the game, and closeGame comes last because
        // it ends the players.
        forPlayers([](acpPlayer& p) { p.Totals(); });
        if (g_pBackup != nullptr) g_pBackup->add_set_playerdead_area_fin();
        countGame();
        closeGame();
        g_GameMode = 12;
        break;
      }
      // The result screen holds still while a scene occupies a slot, unless g_bStageScorePause is
      // set.
      if (g_bStageScorePause || g_pFNScene == nullptr || g_pFNScene->m_iSlot < 0) pResultStage->exec();
      if (!pResultStage->isEnd()) break;
      g_bStageScorePause = false;
      if (g_pFNScene != nullptr) {
        const int scene = g_pFNScene->m_iSceneNo;
        // Scenes 20, 21 and 22 are not cut short; the idle test below waits for them to finish by
        // themselves.
        if (scene != 20 && scene != 21 && scene != 22) g_pFNScene->del();
      }
      if (!sceneIdle()) break;
      deleteGlobal(pResultStage);
      sceneDel();
      forPlayers([](acpPlayer& p) { p.ToNextStage(); });
      delete_VRBArrangeObjectManagerHarrok();
      shaderFrameClear(true);
      playOff();
      Free();
      // Moves on only after Free() has unloaded the finished stage; mode 1 then begins with the
      // new stage number.
      nextStage();
      g_GameMode = 1;
      break;
    case 12:
      deleteGlobal(pScoreOver);
      pScoreOver = new ScoreOver;
      if (pScoreOver != nullptr) pScoreOver->init();
      test_request_bgm("s01_bgmrslt_m.osq", -1, -1, 1);
      if (g_pCbord != nullptr) g_pCbord->m_uLedMode = kLedScore;
      if (g_pShader != nullptr) g_pShader->setMaxRenderSize();
      g_GameMode = 13;
      [[fallthrough]];
    case 13:
    case 14:
      if (pScoreOver == nullptr) break;
      pScoreOver->exec(true, -1);
      // Done on the first frame only, since the mode becomes 14 below. State 2 means the game over
      // was already requested out of a safety halt.
      if (g_GameMode == 13) {
        if (g_iSystemSafety != 2) requestGameOver();
        if (g_pCbord != nullptr) {
          g_pCbord->m_uLedMode = kLedScore;
          g_pCbord->m_bStartLamp = false;
          g_pCbord->m_bStartLampBlink = false;
        }
        g_GameMode = 14;
      }
      if (!pScoreOver->isEnd()) break;
      deleteGlobal(pScoreOver);
      // Makes execGameOverScreen start with its setup.
      m_iStep = 0;
      m_iCountdown = kScoreOverWait;
      g_GameMode = 16;
      break;
    case 16:
      test_request_bgm("", -1, -1, 1);
      // Undoes the maximum render size that mode 12 set for the score screen.
      if (g_pShader != nullptr) g_pShader->setGameRenderSize();
      if (g_pCbord != nullptr) {
        g_pCbord->m_uLedMode = kLedGameOver;
        g_pCbord->m_bStartLamp = false;
        g_pCbord->m_bStartLampBlink = false;
      }
      g_GameMode = 17;
      [[fallthrough]];
    case 17:
      return execGameOverScreen();
    case 18:
    case 20:
      return execStop(g_GameMode == 18);
    case 19:
      execSeatReturn();
      break;
    case 21:
      // Returning false keeps the tail from running players and loops that checkStops has already
      // closed.
      if (--m_iCountdown > 0) return false;
      toShutdown();
      if (g_pBankManager != nullptr) g_pBankManager->setInitData();
      MapFree();
      Free();
      g_GameMode = 22;
      // Marks the shutdown as complete. Mode 22 then idles, and checkStops takes no further stop
      // because the flag is not 0.
      g_iSystemShutdown = 3;
      return false;
    case 22:
      return false;
    default:
      break;
  }
  return true;
}
