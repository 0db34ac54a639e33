// The attract loop's preparation of a game: the start-up (states 3 and 4),
// boarding and the story (state 5), the start buttons and the voice, the
// countdown and the hand-over to the game (states 7 to 10).
#include "game/screens/AdvLoop.h"
#include "game/screens/AdvLoopLocal.h"
#include "game/screens/AdvScreens.h"
#include "game/shell/GameState.h"
#include "game/shell/LoadRequest.h"
#include "game/shell/TopLoops.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/InterfaceJvs.h"

namespace adv_loop {

// The operator's override of the boarding check: held on port 1 of the
// engine input layer.
constexpr unsigned long kKeyBoardingOverride = 0x4000UL;
// The seat command of a game start.
constexpr u8 kSeatGameStart = 33;
// The start button as the story reads it, on the players' ports 1 and 2.
constexpr unsigned long kActionButton = 0x400000UL;
constexpr int kVoiceOffVolume = -960;
constexpr int kVoiceDisplayFrames = 120;
// Loaded into m_iVoiceCountdown wherever showIntro(2) puts up the last layout, in startCountdown
// and in the story's last part.
constexpr int kVoiceCountdown = 30;

// The intro layout of the region at the trunk given, move type 1.
int showIntro(int trunk) {
  // Missing layout manager, missing data and a slot outside the table all come back as -1, the
  // value that advFreeLayout, advStartBranch and advSleepBranch ignore. Callers can therefore
  // store the result unchecked.
  if (g_pFenwirth == nullptr) return -1;
  const int data = g_pFenwirth->getDataNo(acpSystem::getRegion() == 1 ? "ok_sp_intro_a.fnr" : "ok_sp_English_intro_a.fnr", 0);
  if (data < 0) return -1;
  const int slot = g_pFenwirth->set(data, vrbFenwirth::MOVE_POS_DIR, trunk);
  return slot >= 0 && slot < vrbFenwirth::kSlotNum ? slot : -1;
}

// The operator's theme setting as a row of the preparation's music.
int themeRow() {
  const int theme = getDispDeco();
  // A setting outside 0 to 3 falls back to row 0, so the result can index ListBGM_Preparation
  // directly: 3 gives 3, 4 or -1 gives 0.
  return theme >= 0 && theme < 4 ? theme : 0;
}

}  // namespace adv_loop

using namespace adv_loop;

// Spreads the start-up over two calls by counting m_iStateCounter down. The counter must come in
// as 2 or more: from 2, the first call reaches 1 and silences the attract screens, the second
// reaches 0 and sets up the preparation. Entering with 1 would skip the first half. Below zero
// nothing more happens.
bool usrAdvLoop::preparationStart() {
  if (m_iStateCounter >= 0) m_iStateCounter -= 1;
  if (m_iStateCounter == 1) {
    // Ending the how-to-play sequence first gives back the forced player input, the gauges and its
    // layout, in case the demo was cut short in the middle of it.
    m_HowToSeq.finish();
    parkScreens("adv dummy", false);
    stopAllSounds();
    vrbAudio_sound_restart();
  } else if (m_iStateCounter == 0) {
    // Stage data goes one call after the screens were parked and the sounds stopped, not in the
    // same call.
    freeStageData();
    m_iPreparationCount = 0;
    m_iSkipLatch = 0;
    m_bPreparing = true;
    m_iVoiceOff = 0;
    m_iActionButtonState = 0;
    m_iVoiceDisplayCountdown = 0;
    new_LoadRequestEvent(kPreloadEvent);
    m_iState = STATE_PREPARATION_LOADING;
    m_bDemoDataEntered = true;
    // Replaces the demo stage that usrAdvLoopLogo::init left in the game loop; the game starts at
    // stage 1, area 1.
    if (pGameLoop != nullptr) {
      pGameLoop->m_iStage = 1;
      pGameLoop->m_iArea = 1;
    }
  }
  return true;
}

// Can be entered from any part of the story. It brings the screen to the state the story's end
// would have left, then starts the timer that countdown() runs down.
void usrAdvLoop::startCountdown() {
  if (g_pCbord != nullptr) g_pCbord->m_bStartLamp = g_pCbord->m_bStartLampBlink = false;
  // Sub-state 2 with m_bAdvanceAllowed set means the story finished and has already shown trunk 2.
  // In other cases the intro of the current part is swapped for it here.
  if (!(m_iSubState == 2 && m_bAdvanceAllowed)) {
    advFreeLayout(&m_iIntroLayout);
    if (m_iPreparationLayout < 0) {
      m_iPreparationLayout = showIntro(2);
      m_iVoiceCountdown = kVoiceCountdown;
    }
  }
  m_iStateCounter = kCountdownFrames;
  m_iState = STATE_COUNTDOWN;
  stopSounds();
  request_system_sound_start();
  set_game_start_time();
  endScene();
  m_bCreditDisplay = false;
  if (g_pCoin != nullptr) g_pCoin->setDispCoinOnly();
  m_iVoiceDisplayCountdown = 0;
}

void usrAdvLoop::countdown() {
  switch (m_iState) {
    case STATE_COUNTDOWN:
      // The counter is tested before it is decremented, so a start value of N gives N + 1 calls in
      // this branch, and the layouts are freed on the call after those.
      if (m_iStateCounter >= 0) {
        advSleepBranch(m_iPreparationLayout, 1);
        advSleepBranch(m_iIntroLayout, 1);
        m_iStateCounter -= 1;
      } else {
        advFreeLayout(&m_iPreparationLayout);
        advFreeLayout(&m_iIntroLayout);
        // One further call brings the counter to 0 and the one after it runs handOver, so the
        // hand-over comes two calls after the layouts are freed.
        m_iStateCounter = 1;
        m_iState = STATE_HANDOVER_WAIT;
        m_bPreparing = false;
        g_iSystemSafety = 0;
        if (g_pCoin != nullptr) g_pCoin->Restart2D();
      }
      break;
    case STATE_HANDOVER_WAIT:
      if (--m_iStateCounter == 0) m_iState = STATE_HANDOVER;
      break;
    case STATE_HANDOVER:
      handOver();
      break;
    default:
      break;
  }
}

// Runs once per call of the preparation: decides whether a start is allowed, tells the board and
// the coin unit, then advances the story and the preparation count that the story's skip limit is
// measured against.
void usrAdvLoop::boarding() {
  VRBCbord* b = g_pCbord;
  const int status = boardStatus();
  // Without a board this is false, so status 9 or 10 alone can't make the boarding ready.
  const bool beltsSeen = b != nullptr && !b->m_bBelt1Pending && !b->m_bBelt2Pending;
  // Status 9 and 10 also need both belts, status 11 does not. The operator's key or a cleared
  // g_bNotAutoPlayCheck makes it ready whatever the status.
  m_bBoardingReady = _sInterface::checkStsOn(1, kKeyBoardingOverride) || !g_bNotAutoPlayCheck ||
                     ((status == 9 || status == 10) && beltsSeen) || status == 11;
  if (m_bBoardingReady) {
    // The request chosen here is also the input of handOver, which turns each READY value into its
    // GAME counterpart. Readiness by override with status 8, for example, gives the normal one.
    setRequest(status == 11 ? CBORD_REQ_READY_STOP : status == 10 ? CBORD_REQ_READY_MILD : CBORD_REQ_READY_NORMAL);
    // The lamp count is reset only when the blinking begins; resetting it on each call would hold
    // the blink at its first phase.
    if (b != nullptr && !b->m_bStartLampBlink) {
      b->m_bStartLampBlink = true;
      b->m_iStartLampCount = 0;
    }
    if (g_pCoin != nullptr) g_pCoin->setStartCheckON();
  } else {
    if (status >= 8 && status <= 10) setRequest(static_cast<u8>(status));
    if (b != nullptr) b->m_bStartLamp = b->m_bStartLampBlink = false;
    if (g_pCoin != nullptr) g_pCoin->setStartCheckOFF();
  }
  const bool inFirstScene = g_pFNScene == nullptr || g_pFNScene->m_iSceneNo == 0;
  // The story first sets m_bAdvanceAllowed in its first part at count kSkipFrames + 1, after this
  // test. The branch is therefore started on the next three calls, counts kSkipFrames + 2 to + 4,
  // and then left to run.
  if (m_bAdvanceAllowed && m_iSubState != 2 && inFirstScene && m_iPreparationCount <= kSkipFrames + 4) {
    advStartBranch(g_pFNScene != nullptr ? g_pFNScene->m_iSlot : -1, acpSystem::getRegion() == 1 ? 1 : 2);
  }
  // False means the story has gone back to attract mode, so the voice text and the count are left
  // alone.
  if (!story()) return;
  if (m_iVoiceDisplayCountdown > 0) {
    PrintJapanese(0, -336, m_iVoiceOff == 1 ? "Voice/OFF" : "Voice/ON", 2);
    m_iVoiceDisplayCountdown -= 1;
  }
  m_iPreparationCount += 1;
}

// Three parts held in m_iSubState: 0 repeats until a start button is released, 1 plays once and
// then waits for a button, 2 plays once and ends. m_bAdvanceAllowed is cleared on entry to parts 1
// and 2 and set when their scene ends. Returns false only when it falls back to attract mode.
bool usrAdvLoop::story() {
  VRBCbord* b = g_pCbord;
  const int status = boardStatus();
  vrbFNScene* scene = g_pFNScene;
  switch (m_iSubState) {
    case 0:
      advFreeLayout(&m_iPreparationLayout);
      if (status == 7) {
        if (m_bAdvanceAllowed) {
          // The riders stood up after the story's first part: attract mode
          // again, under stand-by avoidance, with the title on branch 4.
          setRequest(7);
          if (b != nullptr) b->m_bStartLamp = b->m_bStartLampBlink = false;
          if (g_pCoin != nullptr) g_pCoin->setStartCheckOFF();
          m_bBoardingReady = false;
          m_iPreparationLayout = advShowLayout(AdvLayout::kTitle, 1, 0);
          for (int branch : {1, 2, 3}) advSleepBranch(m_iPreparationLayout, branch);
          advStartBranch(m_iPreparationLayout, 4);
          endScene();
          if (g_topLoopSwitches.adv != nullptr) g_topLoopSwitches.adv(true);
          return false;
        }
        setRequest(CBORD_REQ_PREPARATION);
      }
      // The first kSkipFrames + 1 calls, counts 0 to kSkipFrames, can't be skipped. The latch then
      // holds until preparationStart clears it.
      if (m_iPreparationCount > kSkipFrames) m_iSkipLatch = 1;
      m_bAdvanceAllowed = m_iPreparationCount > kSkipFrames || m_iSkipLatch != 0;
      // The story's first part repeats until the riders move on.
      if (scene != nullptr && scene->m_iQueue[1] == -1) scene->add(0);
      // checkActionButton must stay on the left of the &&. It steps the button state and handles
      // the voice switch, which would stop working during the locked time if the short circuit
      // skipped it.
      if (checkActionButton() && m_bAdvanceAllowed) {
        if (b != nullptr) b->m_uLedMode = kLedModeStory;
        m_iSubState = 1;
        m_bAdvanceAllowed = false;
        stopStreams();
        endScene();
        if (scene != nullptr) scene->start(1, 1);
        advFreeLayout(&m_iIntroLayout);
        m_iIntroLayout = showIntro(0);
        const SPreparationBgm& bgm = ListBGM_Preparation[themeRow()];
        test_request_bgm(bgm.file, -1, 0, bgm.volume);
      }
      break;
    case 1:
      if (status == 7) setRequest(CBORD_REQ_PREPARATION);
      if (!m_bAdvanceAllowed) {
        // The result is dropped on purpose: the buttons are still followed for the voice switch,
        // but a release before the scene's end doesn't move the story on.
        checkActionButton();
        if (sceneFinished()) m_bAdvanceAllowed = true;
      } else if (checkActionButton()) {
        m_iSubState = 2;
        m_bAdvanceAllowed = false;
        stopStreams();
        advFreeLayout(&m_iPreparationLayout);
        if (scene != nullptr) scene->start(2, 1);
        advFreeLayout(&m_iIntroLayout);
        m_iIntroLayout = showIntro(1);
      }
      break;
    case 2:
      if (status == 7) setRequest(CBORD_REQ_PREPARATION);
      checkActionButton();
      if (!m_bAdvanceAllowed && sceneFinished()) {
        advFreeLayout(&m_iIntroLayout);
        // Trunk 2 is put up only if no preparation layout is held, so an earlier slot number is
        // not overwritten and lost.
        if (m_iPreparationLayout < 0) {
          m_iPreparationLayout = showIntro(2);
          m_iVoiceCountdown = kVoiceCountdown;
        }
        m_bAdvanceAllowed = true;
        test_request_bgm("", -1, 0, 0);
      }
      break;
    default:
      break;
  }
  return true;
}

// Returns true when a start button is released by itself. Once one button is held while the other
// is tapped, m_iActionButtonState leaves 0 (1: player 2 holds, 2: player 1 holds), and the
// releases that end this combination return false, so switching the voice doesn't also advance the
// story.
bool usrAdvLoop::checkActionButton() {
  const bool held1 = _sInterfaceJvs::checkStsOn(1, kActionButton), held2 = _sInterfaceJvs::checkStsOn(2, kActionButton);
  const bool tap1 = _sInterfaceJvs::checkTrgOn(1, kActionButton), tap2 = _sInterfaceJvs::checkTrgOn(2, kActionButton);
  const bool up1 = _sInterfaceJvs::checkRelOn(1, kActionButton), up2 = _sInterfaceJvs::checkRelOn(2, kActionButton);
  switch (m_iActionButtonState) {
    case 0:
      if (held2 && tap1) {
        m_iActionButtonState = 1;
      } else if (held1 && tap2) {
        m_iActionButtonState = 2;
      } else if ((up1 && !held2) || (up2 && !held1)) {
        return true;
      }
      break;
    case 1:
      // Player 2 holds, player 1 taps: the voice on or off.
      if (up1) {
        setVolumeId(-1);
        // setVolumeId has already flipped m_iVoiceOff, so this reads the new setting.
        test_set_volume_omq(m_iVoiceOff == 1 ? kVoiceOffVolume : 0);
      } else if (up2) {
        // If the other button is still down the holder changes sides instead of going back to 0;
        // otherwise its later release would count as a single press.
        m_iActionButtonState = held1 ? 2 : 0;
      }
      break;
    case 2:
      if (up1) m_iActionButtonState = held2 ? 1 : 0;
      break;
    default:
      break;
  }
  return false;
}

// A negative n toggles the voice and shows its state for kVoiceDisplayFrames calls of boarding.
// Other values are stored as given, without the display.
void usrAdvLoop::setVolumeId(int n) {
  if (n < 0) {
    m_iVoiceOff = m_iVoiceOff == 1 ? 0 : 1;
    m_iVoiceDisplayCountdown = kVoiceDisplayFrames;
  } else {
    m_iVoiceOff = n;
  }
}

void usrAdvLoop::handOver() {
  m_bTitleAfterCoinReq = false;
  if (pLoopManager != nullptr) pLoopManager->setMode("game");
  if (g_pBackup != nullptr) g_pBackup->start_daily_harddata();
  if (VRBCbord* b = g_pCbord) {
    // Requests other than the stop and mild ones become the normal game request, including any
    // left over from before the boarding was ready.
    const u8 request = b->m_uRequest == CBORD_REQ_READY_STOP   ? CBORD_REQ_GAME_STOP
                       : b->m_uRequest == CBORD_REQ_READY_MILD ? CBORD_REQ_GAME_MILD
                                                               : CBORD_REQ_GAME_NORMAL;
    b->m_uRequest = request;
    // The game motion status filters every seat command of the game (the
    // start command below included) and is what a safety stop resumes to.
    b->m_uGameMotion = request;
    b->resetSendParam();
    b->setSeatParam(kSeatGameStart, 0, 2);
    b->setSeatParamBaseClear(0);
    b->m_uLedMode = 0;
    b->m_bStartLamp = true;
    b->m_bStartLampBlink = false;
  }
  clearStartFlags();
  bEvasin = false;
  // countdown() has no case for this state, so the hand-over runs once.
  m_iState = STATE_HANDED_OVER;
}
