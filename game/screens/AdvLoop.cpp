#include "game/screens/AdvLoop.h"

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/presentation/Shader.h"
#include "game/screens/AdvScreens.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/LoadRequest.h"
#include "game/shell/TopLoops.h"
#include "game/shell/debug/DebugContext.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/Message.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/InterfaceJvs.h"

const SPreparationBgm ListBGM_Preparation[4] = {
    {"sp_s01_bgm_ride.osq", -150},
    {"sp_s01_bgm_ride_vd.osq", -150},
    {"sp_s01_bgm_ride_hw.osq", -150},
    {"sp_s01_bgm_ride_xmas.osq", -150},
};

bool bEvasin = false;
int g_IDRating = -1;
int g_IDTitle = -1;
bool g_bNeedNotWarning = false;
mtrLoopManager* pAdvLoopManager = nullptr;

namespace {

// The operator's override of the boarding check: held on port 1 of the
// engine input layer.
constexpr unsigned long kKeyBoardingOverride = 0x4000UL;
// The seat command of a game start.
constexpr u8 kSeatGameStart = 33;
constexpr u8 kLedModeAttract = 16;
constexpr u8 kLedModePreparation = 32;
constexpr u8 kJvsOutputAttract = 0x20;

void frameClear() {
  if (g_pShader != nullptr) g_pShader->setFrameClear(true);
}

int boardStatus() { return g_pCbord != nullptr ? g_pCbord->m_status.status : 0; }

void setRequest(u8 code) {
  if (g_pCbord != nullptr) g_pCbord->m_uRequest = code;
}

// The music, the stream, every channel but the system sounds, every cue.
void stopSounds() {
  test_request_bgm("", -1, 0, 0);
  test_request_omq("", 0);
  test_stop_osq_all();
  vrbAudio_stop_all();
}

void playersOut() {
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p != nullptr) p->toOver();
  }
}

// The bank manager has wound down every load (true without one).
bool loadsStopped() { return g_pBankManager == nullptr || g_pBankManager->stopLoad(); }

constexpr u8 kLedModeStory = 48;
// The start button as the story reads it, on the players' ports 1 and 2.
constexpr unsigned long kActionButton = 0x400000UL;
constexpr int kVoiceOffVolume = -960;
constexpr int kVoiceDisplayFrames = 120;
constexpr int kVoiceCountdown = 30;
constexpr u32 kVoiceCue30 = 0x02023708, kVoiceCue20 = 0x02023705, kVoiceCue10 = 0x02023700;

// Ends the story scene unless it has finished.
void endScene() {
  if (g_pFNScene != nullptr && !g_pFNScene->m_bIdle) g_pFNScene->del();
}

// The scene player has nothing left to play (no player: nothing plays).
bool sceneFinished() { return g_pFNScene == nullptr || g_pFNScene->m_bIdle; }

// The stream, the channels and the cues of a story part.
void stopStoryStreams() {
  test_request_omq("", 0);
  test_stop_osq_all();
  vrbAudio_stop_all();
}

// The intro layout of the region at the trunk given, move type 1.
int showIntro(int trunk) {
  if (g_pFenwirth == nullptr) return -1;
  const int data = g_pFenwirth->getDataNo(acpSystem::getRegion() == 1 ? "ok_sp_intro_a.fnr" : "ok_sp_English_intro_a.fnr", 0);
  if (data < 0) return -1;
  const int slot = g_pFenwirth->set(data, vrbFenwirth::MOVE_POS_DIR, trunk);
  return slot >= 0 && slot < vrbFenwirth::kSlotNum ? slot : -1;
}

// The operator's theme setting as a row of the preparation's music.
int themeRow() {
  const int theme = getDispDeco();
  return theme >= 0 && theme < 4 ? theme : 0;
}

void switchToAdv(bool evasion) {
  frameClear();
  if (pLoopManager != nullptr) pLoopManager->setMode("adv");
  acpSystem::setGameEnd(0);
  acpSystem::setGameEnd(1);
  if (g_pCoin != nullptr) {
    g_pCoin->setDispON();
    g_pCoin->setCoinCheckOFF();
    g_pCoin->setStartCheckOFF();
    for (int i = 0; i < gsysCoin::kInstances; ++i) g_pCoin->OffWait(i);
    g_pCoin->m_uStartReq = 0;
  }
  if (VRBCbord* b = g_pCbord) {
    // Status 7 is the board's stand-by; its request stays as it is.
    if (b->m_status.status != 7) {
      b->setGameStatusADV();
      b->m_bBelt1Pending = b->m_bBelt2Pending = true;
    }
    b->m_uLedMode = kLedModeAttract;
  }
  if (pAdvLoop != nullptr) pAdvLoop->resetStartFlags();
  bEvasin = evasion;
}

[[maybe_unused]] const bool kSwitchFilled = (g_topLoopSwitches.adv = switchToAdv, true);

}  // namespace

usrAdvLoop::usrAdvLoop() { g_bNeedNotWarning = acpBackup::isExistWarningFile(); }

usrAdvLoop::~usrAdvLoop() {
  destroyScreens();
  if (pAdvLoopManager == m_pScreenManager.get()) pAdvLoopManager = nullptr;
  m_HowToSeq.finish();
}

void usrAdvLoop::createScreens() {
  if (m_pScreenManager == nullptr) m_pScreenManager = std::make_unique<mtrLoopManager>();
  pAdvLoopManager = m_pScreenManager.get();
  destroyScreens();
  m_pScreens = std::make_unique<SAdvScreens>();
  SAdvScreens& s = *m_pScreens;
  mtrLoopManager* m = m_pScreenManager.get();
  s.logo.set(m);
  s.notice.set(m);
  s.title.set(m);
  s.title2.set(m);
  s.ranking.set(m);
  s.demoHarrok.set(m);
  s.dummy.set(m);
  s.warning.set(m);
  if (acpSystem::getRegion() == 2) {
    s.rating.set(m);
    s.rating2.set2(m);
  }
}

void usrAdvLoop::destroyScreens() {
  // The screens free their layouts as they go; the manager forgets them.
  m_pScreens.reset();
  if (m_pScreenManager != nullptr) m_pScreenManager->init();
}

bool usrAdvLoop::isScreen(const char* mode) const {
  const mtrLoopManager* m = m_pScreenManager.get();
  return m != nullptr && m_pScreens != nullptr && (m->checkNextMode(mode) || (m->getPending() == nullptr && m->checkMode(mode)));
}

namespace {

// The attract screens' manager on a mode, with message 0.
void parkScreens(const char* mode) {
  if (pAdvLoopManager != nullptr) pAdvLoopManager->setMode(mode);
  if (g_pMessage != nullptr) g_pMessage->setMsg(0, 0, 0);
}

}  // namespace

void usrAdvLoop::set(mtrLoopManager* manager) {
  _acpLoop::set(manager, "adv", 0);
  if (m_pScreenManager == nullptr) m_pScreenManager = std::make_unique<mtrLoopManager>();
  pAdvLoopManager = m_pScreenManager.get();
  m_iDemoRowBase = -1;
  m_iDemoCycle = -1;
  resetStartFlags();
  bEvasin = false;
}

void usrAdvLoop::clearStartFlags() {
  m_bPreparing = m_bBoardingReady = m_bAdvanceAllowed = m_bToPreparationReq = false;
  m_iVoiceOff = 0;
  m_iActionButtonState = 0;
  m_iVoiceDisplayCountdown = 0;
}

void usrAdvLoop::resetStartFlags() {
  clearStartFlags();
  m_bCreditDisplay = true;
}

bool usrAdvLoop::checkGameStartWait() const {
  return m_iState == STATE_COUNTDOWN || m_iState == STATE_HANDOVER_WAIT || m_iState == STATE_HANDOVER;
}

void usrAdvLoop::acpLoopRefresh() {
  _acpLoop::finish();
  _acpLoop::init();
}

void usrAdvLoop::init() {
  setJvsOutputOff(0xFF);
  setJvsOutputOn(kJvsOutputAttract);
  _acpLoop::init();
  g_GameMode = 0;
  g_GameStatus = 4;
  g_bContinuePause = false;
  usrGameLoop::initGameParamADV();
  delete g_pScoreManager;
  g_pScoreManager = new ScoreManager();
  frameClear();
  m_iStateCounter = 0;
  m_iVoiceCountdown = 0;
  m_bDemoDataEntered = false;
  m_bRatingLoaded = false;
  m_bStartDemoReq = false;
  m_bDemoSceneRunning = false;
  m_bTitleAfterCoinReq = false;
  m_iState = STATE_CYCLE;
  m_iSubState = 0;
  createScreens();
  // The warning only on the first run after power-on (no demo row yet).
  const char* first = m_iDemoKind == -1 ? "adv warning" : acpSystem::getRegion() == 2 ? "adv rating2" : "adv logo";
  parkScreens(first);
}

void usrAdvLoop::finish() {
  delete g_pScoreManager;
  g_pScoreManager = nullptr;
  destroyScreens();
  TitleHarrokFinish();
  FreeRating();
  _acpLoop::finish();
}

void usrAdvLoop::CheckToPreparation() {
  VRBCbord* b = g_pCbord;
  const int status = boardStatus();
  if (b != nullptr) {
    if (b->m_uRequest == CBORD_REQ_ADV_AFTER_GAME_CREDIT && status == 5) {
      b->m_uRequest = CBORD_REQ_ADV_CREDIT;
    } else if (b->m_uRequest == CBORD_REQ_ADV_AFTER_GAME_FREE && status == 6) {
      b->m_uRequest = CBORD_REQ_ADV_FREE;
    }
  }
  if (m_bToPreparationReq) return;
  if (acpSystem::isFreePlay() || bEvasin) {
    if (!g_bNotAutoPlayCheck || (status >= 8 && status <= 11)) m_bToPreparationReq = true;
  } else if (acpSystem::checkCreditStatus(0) == 2) {
    m_bToPreparationReq = true;
  }
}

void usrAdvLoop::toCloseInit() {
  stopSounds();
  setSoundEffectPriset(-1, 0.0f);
  if (g_pCoin != nullptr) g_pCoin->setDispOFF();
}

int usrAdvLoop::toCloseExec() {
  if (!loadsStopped()) return 1;
  TitleHarrokFinish();
  FreeRating();
  m_HowToSeq.finish();
  parkScreens("adv dummy");
  playersOut();
  setPlayerInputBuffer(false);
  frameClear();
  return 0;
}

void usrAdvLoop::exec() {
  // A shutdown: the loads and the cue sheets first, then four frames.
  if (g_iSystemShutdown == 1 && m_iState < STATE_SHUTDOWN) {
    const bool loads = loadsStopped();
    const bool sheets = vrbAudio_delete_csb_data() == 1;
    if (!loads || !sheets) return;
    TitleHarrokFinish();
    m_HowToSeq.finish();
    parkScreens("adv dummy");
    if (pAdvLoopManager != nullptr) pAdvLoopManager->exec();
    playersOut();
    g_iSystemShutdown = 2;
    m_iStateCounter = kShutdownFrames;
    m_iState = STATE_SHUTDOWN;
    return;
  }
  // Stops, unless a shutdown runs: it must reach its end.
  if (g_iSystemShutdown == 0 && (g_iSystemErrorStop == 1 || g_iSystemEmergency == 1)) {
    const bool error = g_iSystemErrorStop == 1;
    m_iPrevState = m_iState;
    m_iState = error ? STATE_ERROR : STATE_EMERGENCY;
    m_iSubState = 0;
    m_bCreditDisplay = false;
    m_bBoardingReady = m_bPreparing = false;
    if (g_pShader != nullptr) g_pShader->setFlipDrawMode(true);
    (error ? g_iSystemErrorStop : g_iSystemEmergency) = 2;
  }
  if (!step()) return;
  // The start voices, forced past a story scene.
  if (m_iVoiceCountdown == 30) vrbAudio_request_add_base(kVoiceCue30, 0, true);
  if (m_iVoiceCountdown == 20) vrbAudio_request_add_base(kVoiceCue20, 0, true);
  if (m_iVoiceCountdown == 10) vrbAudio_request_add_base(kVoiceCue10, 0, true);
  if (m_iVoiceCountdown > 0) m_iVoiceCountdown -= 1;
  if (!g_ctxDebug.isUpdatePaused() && g_pCoin != nullptr) g_pCoin->exec();
  // A start accepted while boarding: the countdown to the game.
  if (m_iState == STATE_BOARDING && g_pCoin != nullptr && g_pCoin->GameStartReq() != 0) {
    if (g_pCbord != nullptr) g_pCbord->m_bStartLamp = g_pCbord->m_bStartLampBlink = false;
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
    g_pCoin->setDispCoinOnly();
    m_iVoiceDisplayCountdown = 0;
  }
  if (pAdvLoopManager != nullptr && m_pScreens != nullptr) pAdvLoopManager->exec();
  _acpLoop::exec();
}

bool usrAdvLoop::step() {
  VRBCbord* b = g_pCbord;
  switch (m_iState) {
    case STATE_CYCLE:
      if (g_ctxDebug.isUpdatePaused()) break;
      CheckToPreparation();
      if (m_bToPreparationReq) {
        if (m_bDemoDataEntered && !loadsStopped()) return false;
        TitleHarrokFinish();
        FreeRating();
        parkScreens("adv dummy");
        playersOut();
        stopSounds();
        frameClear();
        m_iStateCounter = 1;
        m_bStartDemoReq = false;
        setRequest(CBORD_REQ_PREPARATION);
        if (b != nullptr) b->m_uLedMode = kLedModePreparation;
        m_iState = STATE_PREPARATION_START;
        m_bCreditDisplay = true;
        bEvasin = false;
      } else if (m_bTitleAfterCoinReq) {
        if (isScreen("adv title2") || isScreen("adv warning")) {
          m_bTitleAfterCoinReq = false;
          break;
        }
        if (m_bDemoDataEntered) {
          if (!loadsStopped()) return false;
          TitleHarrokFinish();
          FreeRating();
          stopSounds();
          m_bDemoDataEntered = false;
        }
        m_bTitleAfterCoinReq = false;
        m_bStartDemoReq = false;
        if (pAdvLoopManager != nullptr) pAdvLoopManager->setMode("adv title2");
        if (g_pMessage != nullptr) g_pMessage->setMsg(bEvasin ? 4 : 0, 0, 0);
      } else if (m_bStartDemoReq) {
        // No demo play yet: the title and the rating go, the cycle starts
        // again at the logo.
        m_bStartDemoReq = false;
        TitleHarrokFinish();
        advFreeLayout(&g_IDRating);
        if (g_pShader != nullptr) g_pShader->setFrameClear(true);
        parkScreens("adv logo");
      }
      break;
    case STATE_PREPARATION_START:
      if (m_iStateCounter >= 0) m_iStateCounter -= 1;
      if (m_iStateCounter == 1) {
        stopSounds();
        vrbAudio_sound_restart();
      } else if (m_iStateCounter == 0) {
        m_iPreparationCount = 0;
        m_iSkipLatch = 0;
        m_bPreparing = true;
        m_iVoiceOff = 0;
        m_iActionButtonState = 0;
        m_iVoiceDisplayCountdown = 0;
        new_LoadRequestEvent(kPreloadEvent);
        m_iState = STATE_PREPARATION_LOADING;
        m_bDemoDataEntered = true;
        if (pGameLoop != nullptr) {
          pGameLoop->m_iStage = 1;
          pGameLoop->m_iArea = 1;
        }
      }
      break;
    case STATE_PREPARATION_LOADING:
      if (g_pBankManager == nullptr || (!g_pBankManager->isLoading() && !g_pBankManager->isSetInitData())) {
        m_iState = STATE_BOARDING;
        m_iSubState = 0;
      }
      break;
    case STATE_BOARDING:
      boarding();
      break;
    case STATE_COUNTDOWN:
      if (m_iStateCounter >= 0) {
        advSleepBranch(m_iPreparationLayout, 1);
        advSleepBranch(m_iIntroLayout, 1);
        m_iStateCounter -= 1;
      } else {
        advFreeLayout(&m_iPreparationLayout);
        advFreeLayout(&m_iIntroLayout);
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
    case STATE_EMERGENCY:
    case STATE_ERROR:
      if (m_iSubState == 0) {
        toCloseInit();
        if (m_iState == STATE_EMERGENCY) {
          const int cause = b != nullptr ? vrbCbordEmergencyCause(b->m_uSensorFlags) : -1;
          if (b != nullptr) b->m_iEmergencyCause = cause;
          if (g_pMessage != nullptr) g_pMessage->setMsg(2, cause, 0);
        } else if (g_pMessage != nullptr) {
          g_pMessage->setMsg(1, 5, b != nullptr ? b->m_iErrorCode : 0);
        }
        m_iSubState = 1;
      } else if (m_iSubState == 1 && toCloseExec() == 0) {
        m_iSubState = 2;
        if (m_iState == STATE_EMERGENCY) {
          gotoCbordLoop3();
        } else {
          gotoCbordLoop4();
        }
      }
      break;
    case STATE_SHUTDOWN:
      if (--m_iStateCounter > 0) return false;
      stopSounds();
      setSoundEffectPriset(-1, 0.0f);
      usrAdvLoop::finish();
      m_bDemoDataEntered = false;
      m_iState = STATE_ENDED;
      g_iSystemShutdown = 3;
      return false;
    case STATE_ENDED:
      return false;
    default:
      break;
  }
  return true;
}

void usrAdvLoop::boarding() {
  VRBCbord* b = g_pCbord;
  const int status = boardStatus();
  const bool beltsSeen = b != nullptr && !b->m_bBelt1Pending && !b->m_bBelt2Pending;
  m_bBoardingReady = _sInterface::checkStsOn(1, kKeyBoardingOverride) || !g_bNotAutoPlayCheck ||
                     ((status == 9 || status == 10) && beltsSeen) || status == 11;
  if (m_bBoardingReady) {
    setRequest(status == 11 ? CBORD_REQ_READY_STOP : status == 10 ? CBORD_REQ_READY_MILD : CBORD_REQ_READY_NORMAL);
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
  if (m_bAdvanceAllowed && m_iSubState != 2 && inFirstScene && m_iPreparationCount <= kSkipFrames + 4) {
    advStartBranch(g_pFNScene != nullptr ? g_pFNScene->m_iSlot : -1, acpSystem::getRegion() == 1 ? 1 : 2);
  }
  if (!story()) return;
  if (m_iVoiceDisplayCountdown > 0) {
    PrintJapanese(0, -336, m_iVoiceOff == 1 ? "Voice/OFF" : "Voice/ON", 2);
    m_iVoiceDisplayCountdown -= 1;
  }
  m_iPreparationCount += 1;
}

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
      if (m_iPreparationCount > kSkipFrames) m_iSkipLatch = 1;
      m_bAdvanceAllowed = m_iPreparationCount > kSkipFrames || m_iSkipLatch != 0;
      // The story's first part repeats until the riders move on.
      if (scene != nullptr && scene->m_iQueue[1] == -1) scene->add(0);
      if (checkActionButton() && m_bAdvanceAllowed) {
        if (b != nullptr) b->m_uLedMode = kLedModeStory;
        m_iSubState = 1;
        m_bAdvanceAllowed = false;
        stopStoryStreams();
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
        checkActionButton();
        if (sceneFinished()) m_bAdvanceAllowed = true;
      } else if (checkActionButton()) {
        m_iSubState = 2;
        m_bAdvanceAllowed = false;
        stopStoryStreams();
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
        test_set_volume_omq(m_iVoiceOff == 1 ? kVoiceOffVolume : 0);
      } else if (up2) {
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
  m_iState = STATE_HANDED_OVER;
}
