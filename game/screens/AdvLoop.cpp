// The attract loop's life, its frame, the stops and the shutdown, and the
// switch into attract mode.
#include "game/screens/AdvLoop.h"

#include "game/collision/CollisionManager.h"
#include "game/object/arrange/ArrangeObjectManagerHarrok.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/AdvLoopLocal.h"
#include "game/screens/AdvScreens.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/TopLoops.h"
#include "game/shell/debug/DebugContext.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/System.h"

using namespace adv_loop;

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
// Borrowed pointer to the manager that usrAdvLoop owns; the loop's destructor clears it if it
// still points there.
mtrLoopManager* pAdvLoopManager = nullptr;

namespace adv_loop {

constexpr u8 kJvsOutputAttract = 0x20;
constexpr u32 kVoiceCue30 = 0x02023708, kVoiceCue20 = 0x02023705, kVoiceCue10 = 0x02023700;

void switchToAdv(bool evasion) {
  frameClearOn(true);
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

// Sets the switch entry while the program's statics are initialised. The comma expression yields
// true, which merely gives the constant a value.
[[maybe_unused]] const bool kSwitchFilled = (g_topLoopSwitches.adv = switchToAdv, true);

}  // namespace adv_loop

// True while the current attract screen is in mode "main"; without a manager or a current screen
// it is false.
bool IsAdvertizeForGame() {
  const mtrLoopManager* m = pAdvLoopManager;
  return m != nullptr && m->getCurrent() != nullptr && m->checkMode("main");
}

// With g_bNotAutoPlayCheck clear the board is not consulted in the result. Otherwise the status
// must be 9, 10 or 11; CheckToPreparation() also accepts 8.
bool checkRecoveryStartOK() {
  const int status = boardStatus();
  return !g_bNotAutoPlayCheck || status == 9 || status == 10 || status == 11;
}

usrAdvLoop::usrAdvLoop() {
  g_bNeedNotWarning = acpBackup::isExistWarningFile();
  acpSystem::checkIOBoardInit();
}

usrAdvLoop::~usrAdvLoop() {
  // The qualified name fixes the call to this class's version. finish() returns at once if the
  // loop was not started or has already been finished.
  usrAdvLoop::finish();
  if (pAdvLoopManager == m_pScreenManager.get()) pAdvLoopManager = nullptr;
  m_pScreenManager.reset();
  m_HowToSeq.finish();
}

void usrAdvLoop::createScreens() {
  if (m_pScreenManager == nullptr) m_pScreenManager = std::make_unique<mtrLoopManager>();
  pAdvLoopManager = m_pScreenManager.get();
  // Must come before the new screens are attached: destroyScreens() ends by initialising the
  // manager, which would make it forget them.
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
  s.demo.set(m);
  s.demo.m_iDemo = 1;
  s.dummy.set(m);
  s.warning.set(m);
  // The rating screens are attached in region 2 alone, matching init(), which picks "adv rating2"
  // as the first screen just for that region.
  if (acpSystem::getRegion() == 2) {
    s.rating.set(m);
    s.rating2.set2(m);
  }
}

void usrAdvLoop::destroyScreens() {
  mtrLoopManager* m = m_pScreenManager.get();
  if (m != nullptr && m_pScreens != nullptr && m->getCurrent() == &m_pScreens->demo) {
    // A demo play still running is taken down before its loop goes.
    m->setMode("adv dummy");
    m->exec();
  }
  // The screens free their layouts as they go; the manager forgets them.
  m_pScreens.reset();
  if (m != nullptr) m->init();
}

// A pending mode counts as already on, and the current one counts only when nothing is pending.
// With "adv title" current and "main" pending, "main" gives true and "adv title" false.
bool usrAdvLoop::isScreen(const char* mode) const {
  const mtrLoopManager* m = m_pScreenManager.get();
  return m != nullptr && m_pScreens != nullptr && (m->checkNextMode(mode) || (m->getPending() == nullptr && m->checkMode(mode)));
}

void usrAdvLoop::set(mtrLoopManager* manager) {
  _acpLoop::set(manager, "adv", 0);
  if (m_pScreenManager == nullptr) m_pScreenManager = std::make_unique<mtrLoopManager>();
  m_pScreenManager->init();
  pAdvLoopManager = m_pScreenManager.get();
  m_iDemoRowBase = -1;
  m_iDemoCycle = -1;
  resetStartFlags();
  bEvasin = false;
}

// Leaves m_bCreditDisplay as it is; resetStartFlags() is the variant that also turns it back on.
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

// Cycles the base class alone, so this loop's screens, layouts and score manager survive, which
// usrAdvLoop::finish() would free.
void usrAdvLoop::acpLoopRefresh() {
  _acpLoop::finish();
  _acpLoop::init();
}

void usrAdvLoop::init() {
  if (m_pScreenManager == nullptr) m_pScreenManager = std::make_unique<mtrLoopManager>();
  m_pScreenManager->init();
  pAdvLoopManager = m_pScreenManager.get();
  // The flag keeps a repeated init() from loading the title layout twice; finish() deletes the
  // layout and clears it.
  if (!m_bTitleLoaded) {
    advLoadLayout(AdvLayout::kTitle);
    m_bTitleLoaded = true;
  }
  // Clears the whole output mask first, so that the attract bit is the one left on.
  setJvsOutputOff(0xFF);
  setJvsOutputOn(kJvsOutputAttract);
  _acpLoop::init();
  // Arms finish(), which does its work once per start and then ignores further calls.
  m_bStarted = true;
  g_GameMode = 0;
  g_GameStatus = 4;
  g_bContinuePause = false;
  usrGameLoop::initGameParamADV();
  createScreens();
  // The previous manager is freed before it is replaced; deleting a null pointer does nothing, so
  // the first start needs no test.
  delete g_pScoreManager;
  g_pScoreManager = new ScoreManager();
  if (g_pAcpMain != nullptr && g_pAcpMain->m_pCameraManager != nullptr) {
    g_pAcpMain->m_pCameraManager->init();
    g_pAcpMain->m_pCameraManager->select(acpCameraManager::CAMERA_NORM, false, true);
  }
  frameClearOn(true);
  m_iStateCounter = 0;
  m_iVoiceCountdown = 0;
  m_bDemoDataEntered = false;
  m_bRatingLoaded = false;
  m_bStartDemoReq = false;
  m_bDemoSceneRunning = false;
  m_bTitleAfterCoinReq = false;
  // The warning only on the first run after power-on (no demo row yet).
  const char* first = m_iDemoKind == -1 ? "adv warning" : acpSystem::getRegion() == 2 ? "adv rating2" : "adv logo";
  parkScreens(first, false);
  m_iState = STATE_CYCLE;
  m_iSubState = 0;
  new_CollisionManager();
}

void usrAdvLoop::finish() {
  if (!m_bStarted) return;
  m_bStarted = false;
  delete g_pScoreManager;
  g_pScoreManager = nullptr;
  destroyScreens();
  TitleHarrokFinish();
  FreeRating();
  advFreeLayout(&m_iPreparationLayout);
  advFreeLayout(&m_iIntroLayout);
  if (m_bTitleLoaded) {
    advDeleteLayout(AdvLayout::kTitle);
    m_bTitleLoaded = false;
  }
  delete_CollisionManager();
  _acpLoop::finish();
}

void usrAdvLoop::toShutdown() {
  stopAllSounds();
  setSoundEffectPriset(-1, 0.0f);
  usrAdvLoop::finish();
}

void usrAdvLoop::CheckToPreparation() {
  VRBCbord* b = g_pCbord;
  const int status = boardStatus();
  if (b != nullptr) {
    // An after-game request is turned into the plain one once the board reports the matching
    // status, 5 for credit and 6 for free play. This runs before the early returns below, so it
    // goes on even when preparation has already been asked for.
    if (b->m_uRequest == CBORD_REQ_ADV_AFTER_GAME_CREDIT && status == 5) {
      b->m_uRequest = CBORD_REQ_ADV_CREDIT;
    } else if (b->m_uRequest == CBORD_REQ_ADV_AFTER_GAME_FREE && status == 6) {
      b->m_uRequest = CBORD_REQ_ADV_FREE;
    }
  }
  if (m_bToPreparationReq) return;
  if (isScreen("adv warning")) return;
  // Free play and evasion need no credit, so here the board status decides, unless
  // g_bNotAutoPlayCheck is clear. In the other case the credit status must be 2 and the board is
  // not asked.
  if (acpSystem::isFreePlay() || bEvasin) {
    if (!g_bNotAutoPlayCheck || (status >= 8 && status <= 11)) m_bToPreparationReq = true;
  } else if (acpSystem::checkCreditStatus(0) == 2) {
    m_bToPreparationReq = true;
  }
}

// First half of a stop, run once by stop(). The screens stay until toCloseExec() finds the loads
// stopped.
void usrAdvLoop::toCloseInit() {
  advFreeLayout(&m_iPreparationLayout);
  advFreeLayout(&m_iIntroLayout);
  if (g_pFNScene != nullptr) g_pFNScene->del();
  stopAllSounds();
  setSoundEffectPriset(-1, 0.0f);
  if (g_pCoin != nullptr) g_pCoin->setDispOFF();
}

// Called once per frame until it returns 0. It returns 1 while loads are still stopping or a demo
// is being set up, and the demo is closed before the screens are parked on the dummy.
int usrAdvLoop::toCloseExec() {
  if (!loadsStopped() || demoSettingUp()) return 1;
  closeDemo(false);
  frameClearOn(true);
  parkScreens("adv dummy", false);
  return 0;
}

// True when the demo screen is current or pending but its game loop does not exist yet or is not
// ready to play. Both the stop and the shutdown wait for this to end before they take the demo
// down.
bool usrAdvLoop::demoSettingUp() const { return isScreen("main") && !(pGameLoop != nullptr && pGameLoop->m_bPlayReady); }

void usrAdvLoop::freeStageData() {
  // The flag makes a second call harmless and skips the free when no demo data was entered.
  if (!m_bDemoDataEntered) return;
  if (pGameLoop != nullptr) pGameLoop->Free();
  m_bDemoDataEntered = false;
}

void usrAdvLoop::takeShutdown() {
  if (isScreen("adv title")) {
    delete_VRBArrangeObjectManagerHarrok();
    TitleHarrokFinish();
    parkScreens("adv dummy", false);
    playersOut();
  } else {
    TitleHarrokFinish();
    delete_VRBArrangeObjectManagerHarrok();
    parkScreens("adv dummy", false);
    playersOut();
    m_HowToSeq.finish();
  }
  // Runs the manager once here because exec() returns right after this method, before its own call
  // to the manager.
  if (pAdvLoopManager != nullptr && m_pScreens != nullptr) pAdvLoopManager->exec();
  g_iSystemShutdown = 2;
  // The count starts on the next frame, since step() is not reached in this one.
  m_iStateCounter = kShutdownFrames;
  m_iState = STATE_SHUTDOWN;
}

void usrAdvLoop::catchUp(int slot) {
  if (slot < 0 || g_pFNScene == nullptr) return;
  FnkTrunk* scene = advTrunk(g_pFNScene->m_iSlot);
  FnkTrunk* layout = advTrunk(slot);
  if (scene == nullptr || layout == nullptr) return;
  // The signed difference keeps a layout that is ahead from looking far behind. A late layout gets
  // one extra step per frame: at scene time 120 and layout time 118 it is stepped once now and
  // compared again next frame.
  if (static_cast<int>(scene->getElapsedTime()) - static_cast<int>(layout->getElapsedTime()) > 0) {
    layout->ServerExec(1.0f);
    layout->ServerPostExec();
  }
}

void usrAdvLoop::exec() {
  // A shutdown: the loads, the cue sheets and a demo's set-up first. While
  // they are not done the frame runs on, so the demo can set itself up.
  if (g_iSystemShutdown == 1 && m_iState < STATE_SHUTDOWN) {
    // Both results are fetched before the test, so unfinished loads do not keep the cue sheets
    // from being deleted in the same frame. While either is unfinished the frame ends here.
    const bool loads = loadsStopped();
    const bool sheets = vrbAudio_delete_csb_data() == 1;
    if (!loads || !sheets) return;
    if (!demoSettingUp()) {
      takeShutdown();
      return;
    }
  }
  // Stops, unless a shutdown runs: it must reach its end. An emergency
  // waits for the warning screen.
  const bool error = g_iSystemErrorStop == 1;
  // While the warning screen is on, the flag stays at 1, so the emergency is tried again each
  // frame and taken once that screen has gone.
  const bool emergency = g_iSystemEmergency == 1 && !isScreen("adv warning");
  // An error goes first when both are raised. Moving the taken flag from 1 to 2 keeps the next
  // frame from entering the same stop again and resetting its sub-state.
  if (g_iSystemShutdown == 0 && (error || emergency)) {
    m_iPrevState = m_iState;
    m_iState = error ? STATE_ERROR : STATE_EMERGENCY;
    m_iSubState = 0;
    m_bCreditDisplay = false;
    m_bBoardingReady = m_bPreparing = false;
    if (g_pShader != nullptr) g_pShader->setFlipDrawMode(true);
    (error ? g_iSystemErrorStop : g_iSystemEmergency) = 2;
  }
  // False ends the frame here: the layouts, voices, players, coins and screens below are then not
  // run.
  if (!step()) return;
  catchUp(m_iPreparationLayout);
  catchUp(m_iIntroLayout);
  // The start voices, forced past a story scene.
  if (m_iVoiceCountdown == 30) vrbAudio_request_add_base(kVoiceCue30, 0, true);
  if (m_iVoiceCountdown == 20) vrbAudio_request_add_base(kVoiceCue20, 0, true);
  if (m_iVoiceCountdown == 10) vrbAudio_request_add_base(kVoiceCue10, 0, true);
  // Lowered after the comparisons, so 30, 20 and 10 are each seen in one frame and the cues come
  // ten frames apart. It rests at 0, which matches no cue.
  if (m_iVoiceCountdown > 0) m_iVoiceCountdown -= 1;
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p != nullptr) p->exec();
  }
  setIsBothPlayerInPlay();
  if (!g_ctxDebug.isUpdatePaused() && g_pCoin != nullptr) g_pCoin->exec();
  // Read after the coin object has run for this frame, and heeded only while boarding.
  if (m_iState == STATE_BOARDING && g_pCoin != nullptr && g_pCoin->GameStartReq() != 0) startCountdown();
  if (pAdvLoopManager != nullptr && m_pScreens != nullptr) pAdvLoopManager->exec();
  _acpLoop::exec();
}

bool usrAdvLoop::step() {
  switch (m_iState) {
    case STATE_CYCLE:
      return cycle();
    case STATE_DEMO:
      return demo();
    case STATE_DEMO_END:
      demoEnd();
      break;
    case STATE_PREPARATION_START:
      return preparationStart();
    case STATE_PREPARATION_LOADING:
      // Polled each frame; the scene starts once the banks are idle, in the same frame that
      // boarding becomes the state.
      if (banksIdle()) {
        if (g_pFNScene != nullptr) g_pFNScene->start(0, 1);
        m_iState = STATE_BOARDING;
        m_iSubState = 0;
      }
      break;
    case STATE_BOARDING:
      boarding();
      break;
    case STATE_COUNTDOWN:
    case STATE_HANDOVER_WAIT:
    case STATE_HANDOVER:
      countdown();
      break;
    case STATE_EMERGENCY:
    case STATE_ERROR:
      stop();
      break;
    case STATE_SHUTDOWN:
      // Counts down from kShutdownFrames, and the frame that brings it to 0 does the work. A start
      // value of 3 would wait two frames and shut down on the third.
      if (--m_iStateCounter > 0) return false;
      toShutdown();
      // The stage data goes after toShutdown(), which has destroyed the screens by then, the
      // demo's among them.
      freeStageData();
      m_iState = STATE_ENDED;
      // Last of the steps 1 (asked for), 2 (taken by takeShutdown()) and 3 (finished).
      g_iSystemShutdown = 3;
      return false;
    case STATE_ENDED:
      return false;
    default:
      break;
  }
  return true;
}

// Runs over several frames by sub-state: 0 posts the message and begins closing, 1 polls
// toCloseExec(), and 2 does nothing more, so the board loop is entered once.
void usrAdvLoop::stop() {
  VRBCbord* b = g_pCbord;
  if (m_iSubState == 0) {
    toCloseInit();
    if (m_iState == STATE_EMERGENCY) {
      // Without a board the cause is -1, and the message is still posted with it.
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
}
