// The attract loop's cycle and its demo play: states 0, 1 and 2.
#include "engine/math/Random.h"
#include "game/enemy/EnemyManager.h"
#include "game/layout/ActionSequence.h"
#include "game/presentation/LightManager.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/AdvLoopLocal.h"
#include "game/screens/AdvScreens.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/DebugContext.h"
#include "platform/arcade/game/System.h"

namespace adv_loop {

// Demo frames of the timeline (n counts from 1).
constexpr int kDemoStartFrame = 15;
constexpr int kDemoLightFrame = 24;
constexpr int kDemoTitleGoneFrame = 25;
// Kind 1: the scene's end, the frame clear, the finale and the title.
constexpr int kFinaleSceneEndFrame = 16;
constexpr int kFinaleFrame = 18;
constexpr int kFinaleTitleGoneFrame = 19;
// Kind 1's finale on stage 2: its first scene, the others queued after it.
constexpr int kFinaleFirstScene = 25;

int demoLightParam(int stage) {
  switch (stage) {
    case 2:
      return gAdvGame2LightParamID;
    case 3:
      return gAdvGame3LightParamID;
    default:
      return gAdvGame1LightParamID;
  }
}

int demoStage() { return pGameLoop != nullptr ? pGameLoop->m_iStage : 0; }

// A random byte of the program's generator is odd.
bool randomOdd() { return (ov::_sRandom::getRandMT_U32() & 1u) != 0; }

void giveStartRequests() {
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p != nullptr) p->setStartReq();
  }
}

// The title's layout, or in region 2 the rating's, leaves the screen.
void removeTitleOrRating() {
  if (acpSystem::getRegion() == 2) {
    advFreeLayout(&g_IDRating);
  } else {
    advFreeLayout(&g_IDTitle);
  }
}

}  // namespace adv_loop

using namespace adv_loop;

void usrAdvLoop::toPreparation(int counter) {
  m_iStateCounter = counter;
  setRequest(CBORD_REQ_PREPARATION);
  setLedMode(kLedModePreparation);
  m_iState = STATE_PREPARATION_START;
  m_bCreditDisplay = true;
  bEvasin = false;
}

void usrAdvLoop::closeDemo(bool stopSound) {
  TitleHarrokFinish();
  FreeRating();
  if (m_bDemoSceneRunning) {
    endScene();
    m_bDemoSceneRunning = false;
  }
  if (m_iDemoKind == 2) m_HowToSeq.finish();
  playersOut();
  setPlayerInputBuffer(false);
  if (stopSound) stopSounds();
  effectDelete();
}

bool usrAdvLoop::cycle() {
  if (g_ctxDebug.isUpdatePaused()) return true;
  CheckToPreparation();
  if (m_bToPreparationReq) {
    if (m_bDemoDataEntered && !loadsStopped()) return false;
    TitleHarrokFinish();
    freeStageData();
    FreeRating();
    playersOut();
    stopSounds();
    frameClearOn(true);
    effectDelete();
    parkScreens("adv dummy", false);
    m_bStartDemoReq = false;
    toPreparation(1);
  } else if (m_bTitleAfterCoinReq) {
    if (isScreen("adv title2") || isScreen("adv warning")) {
      m_bTitleAfterCoinReq = false;
      return true;
    }
    if (m_bDemoDataEntered) {
      if (!loadsStopped()) return false;
      TitleHarrokFinish();
      freeStageData();
      FreeRating();
      stopSounds();
      m_bTitleAfterCoinReq = false;
      m_bStartDemoReq = false;
    }
    parkScreens("adv title2", true);
  } else if (m_bStartDemoReq) {
    m_bStartDemoReq = false;
    setPlayerInputBuffer(true);
    for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
      if (p == nullptr) continue;
      p->init();
      p->initStage();
    }
    parkScreens("main", true);
    m_iStateCounter = 0;
    g_GameStatus = 0;
    m_iState = STATE_DEMO;
    frameClearOn(false);
  }
  return true;
}

bool usrAdvLoop::demoOver(int n) const {
  if (m_bTitleAfterCoinReq) return true;
  switch (m_iDemoKind) {
    case 1:
      return m_bDemoSceneRunning && sceneFinished();
    case 2:
      return m_bDemoSceneRunning ? sceneFinished() : m_HowToSeq.bDone;
    case 3:
      return n > m_iDemoLength;
    default:
      return false;
  }
}

bool usrAdvLoop::demo() {
  if (g_ctxDebug.isUpdatePaused()) return true;
  CheckToPreparation();
  if (m_bToPreparationReq) {
    if (m_bDemoDataEntered && !loadsStopped()) return false;
    if (demoSettingUp()) return true;
    closeDemo(true);
    frameClearOn(true);
    toPreparation(kDemoEndFrames);
    return true;
  }
  m_iStateCounter += 1;
  const int n = m_iStateCounter;
  if (!demoOver(n)) {
    demoTimeline(n);
    return true;
  }
  if (demoSettingUp()) return true;
  if (m_iDemoKind == 2 && !m_bDemoSceneRunning && !m_bTitleAfterCoinReq) {
    // The how-to-play sequence has shown its steps: the enemies go and
    // action sequence 0 plays; the demo ends with the scene it runs.
    m_bDemoSceneRunning = true;
    gEnemyManager_killEnemyAll(nullptr);
    if (g_pActionSequence != nullptr) g_pActionSequence->start(0);
    return true;
  }
  closeDemo(true);
  m_iStateCounter = kDemoEndFrames;
  m_iState = STATE_DEMO_END;
  return true;
}

void usrAdvLoop::demoTimeline(int n) {
  const bool region2 = acpSystem::getRegion() == 2;
  if (m_iDemoKind == 1) {
    if (n == kFinaleSceneEndFrame) {
      if (!region2) endScene();
      frameClearOn(true);
    } else if (n == kFinaleFrame) {
      frameClearOn(false);
      if (demoStage() == 2 && g_pFNScene != nullptr) {
        // 26 or 27 by the first random byte, 28, then 29 or 30 by the
        // second (first odd) or 31 or 32 by the third (first even), 33.
        // All three bytes are drawn, so the draws made do not depend on
        // their values.
        const bool first = randomOdd(), second = randomOdd(), third = randomOdd();
        g_pFNScene->start(kFinaleFirstScene, 1);
        g_pFNScene->add(first ? 26 : 27);
        g_pFNScene->add(28);
        g_pFNScene->add(first ? (second ? 29 : 30) : (third ? 31 : 32));
        g_pFNScene->add(33);
      }
      m_bDemoSceneRunning = true;
      giveStartRequests();
    } else if (n == kFinaleTitleGoneFrame) {
      removeTitleOrRating();
    }
    return;
  }
  if (n == kDemoStartFrame) giveStartRequests();
  if (n == kDemoLightFrame) {
    if (!region2) endScene();
    setLightParams(demoLightParam(demoStage()), false);
  }
  if (n == kDemoTitleGoneFrame) removeTitleOrRating();
  if (m_iDemoKind == 2 && n >= kDemoTitleGoneFrame) m_HowToSeq.exec();
}

void usrAdvLoop::demoEnd() {
  m_iStateCounter -= 1;
  if (m_iStateCounter == 1) {
    parkScreens("adv dummy", false);
    test_request_bgm("", -1, 0, 0);
  }
  if (m_iStateCounter != 0) return;
  freeStageData();
  g_GameStatus = 4;
  m_iState = STATE_CYCLE;
  if (m_bTitleAfterCoinReq) {
    m_bTitleAfterCoinReq = false;
    parkScreens("adv title2", true);
    return;
  }
  // Kinds 1 to 4 become 5 before the ranking's kind is tested, so the
  // cycle never shows the ranking; kept as the cycle was designed.
  if (m_iDemoKind >= 1 && m_iDemoKind <= 4) m_iDemoKind = 5;
  parkScreens(m_iDemoKind == 4 ? "adv ranking" : "adv logo", false);
}
