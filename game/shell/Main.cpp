#include "game/shell/Main.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "audio/frontend/vrb_sound.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/task/IdManager.h"
#include "engine/text/Fix.h"
#include "game/enemy/EnemyManager.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/LightManager.h"
#include "game/presentation/RenderLayers.h"
#include "game/presentation/Shader.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Loop.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/debug/DebugContext.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/Coin.h"
#include "platform/arcade/game/Message.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/InterfaceJvs.h"
#include "platform/arcade/manager/ArcadeManager.h"

using ov::_sPrimitive;
using ov::_sScene;
using ov::_sSystem;

namespace {

constexpr unsigned long kTestSwitch = 0x1;  // the cabinet's test switch, port 1
constexpr unsigned long kPushSwitch = 0x2;  // the base board's push switch
// Switch presses during the first frames of the process are not taken: the
// boards' first answers may still show switches held at power-up.
constexpr u32 kSettleFrames = 30;
// The immediate primitives' per-frame vertex buffer and attribute pool.
constexpr u32 kPrimitiveBufferBytes = 0x40000;
constexpr u32 kPrimitiveAttributes = 0x8000;
// The ride board's LED override of a system error stop.
constexpr u8 kLedSystemError = 4;

// Codes (status or request) of a ride that is moving, stopping or in a
// safety state: the test switch waits until the ride has left them.
bool rideBusy(int code) {
  switch (code) {
    case 4:
    case 12:
    case 13:
    case 15:
    case 16:
    case 17:
    case 18:
    case 20:
    case 21:
    case 23: return true;
    default: return false;
  }
}

int boardStatus() { return g_pCbord != nullptr ? g_pCbord->m_status.status : 0; }

}  // namespace

acpMain::~acpMain() { terminate(); }

void acpMain::checkTallforgeCabinet() {
  for (const CabinetMarker& marker : kCabinetMarkers) *marker.flag = !acpBackup::existFile(marker.file);
}

void acpMain::requestTestStop() {
  if (g_pCbord == nullptr) return;
  const int status = boardStatus();
  g_pCbord->m_uRequest =
      (status == CBORD_REQ_EMERGENCY || status == CBORD_REQ_TEST_STOPPED) ? CBORD_REQ_TEST_STOPPED : CBORD_REQ_TEST;
  g_pCbord->resetSendParam();
  g_pCbord->m_uLedOverride = VRBCbord::kLedAllOff;
}

void acpMain::initialize() {
  m_bBuilt = true;
  trace("debug settings");
  dbgUserPreInitialize(pLoopManager);

  trace("backup");
  g_pBackup = new acpBackup();
  g_pBackup->init();

  trace("inputs");
  setJvsAllOff();
  _sInterface::initialize();

  trace("ride board");
  g_pCbord = new VRBCbord();

  VRBEnemyStaticValueInit();
  // A frame's render packets and immediate primitives that do not fit their
  // buffers are dropped (the overflow flags still say so).
  _sScene::bPacketOverflowIgnore = true;
  _sPrimitive::setBufferOverflowIgnore(true);
  ov::_sIdManager::initialize();

  trace("game tasks");
  m_pTaskManagerGame = new _acpTaskManager();
  m_pTaskManagerGame->initialize(0);
  trace("layout tasks");
  m_pTaskManagerFenwirth = new _acpTaskManager();
  m_pTaskManagerFenwirth->initialize(1);

  trace("cameras");
  m_pCameraManager = new acpCameraManager();
  m_pCameraManager->init();
  trace("lights");
  m_pLightManager = new acpLightManager();
  m_pLightManager->init();

  trace("render layers");
  g_pSceneManager = new VRBSceneManager();
  m_pSceneManager1 = g_pSceneManager->m_pSceneManager[1];
  m_pSceneManager2 = g_pSceneManager->m_pSceneManager[2];
  m_pSceneManager3 = g_pSceneManager->m_pSceneManager[3];
  m_pSceneManager4 = g_pSceneManager->m_pSceneManager[4];
  m_pSceneManager5 = g_pSceneManager->m_pSceneManager[5];
  m_pSceneManager8 = g_pSceneManager->m_pSceneManager[8];
  m_pSceneManager10 = g_pSceneManager->m_pSceneManager[10];
  m_pSceneManager11 = g_pSceneManager->m_pSceneManager[11];

  _sPrimitive::initializeWorkBuffer(kPrimitiveBufferBytes, kPrimitiveAttributes);

  trace("shader frame");
  g_pShader = new acpShader();
  g_pShader->initialize();

  trace("sound");
  vrbSoundInit();

  trace("banks");
  new_BankManager(g_bTestMode);

  trace("loop manager");
  pLoopManager = new mtrLoopManager();
  pLoopManager->init();

  trace("text queue");
  g_pVRBFont = new vrbFont();

  trace("layouts");
  g_pFenwirth = new vrbFenwirth();

  trace("coins");
  g_pCoin = new gsysCoin();
  trace("messages");
  g_pMessage = new gsysMessage();

  if (g_bTestMode) {
    _sInterfaceJvsManager::_bUseCredit = false;
    requestTestStop();
  }
  acpCreateTopLoops(g_bTestMode);

  m_iFrameCount = 0;
  dbgUserPostInitialize(pLoopManager);
}

void acpMain::execute() {
  // Inputs and the cabinet services.
  m_pCameraManager->start();
  ov::_sFix::clear();
  _sInterfaceJvs::executeAck();
  arcade::_sArcadeManager::execute();
  g_pBackup->exec();
  _sInterface::execute();

  // The operator's switch and the system error: only before a shutdown.
  if (g_iSystemShutdown == 0) {
    if (checkTestModeButton()) {
      const int request = g_pCbord != nullptr ? g_pCbord->m_uRequest : 0;
      if (!rideBusy(boardStatus()) && !rideBusy(request) && !g_bTestMode && _sSystem::ulCount > kSettleFrames) {
        g_iSystemShutdown = 1;
        requestTestStop();
      }
    } else if (!acpSystem::bError_seq_ && acpSystem::slError_ != 0) {
      g_iSystemShutdown = 1;
      if (g_pCbord != nullptr) {
        g_pCbord->m_uLedOverride = kLedSystemError;
        g_pCbord->m_uRequest = CBORD_REQ_ERROR_STOP;
      }
    }
  }
  if (g_iSystemErrorStop == 0 && checkErrorStopStatus()) g_iSystemErrorStop = 1;
  if (g_iSystemEmergency == 0 && !pLoopManager->checkMode("cbord") && checkEmergencyStatus()) {
    g_iSystemEmergency = 1;
  }
  // A window close becomes the same orderly shutdown; the quit flag stays
  // set, so a close in the first frames is taken once they have passed.
  if ((_sSystem::ulFlags & _sSystem::FLAG_QUIT_REQUESTED) != 0 && g_iSystemShutdown == 0 &&
      _sSystem::ulCount > kSettleFrames) {
    g_iSystemShutdown = 1;
  }

  dbgUserExec(pLoopManager);
  if (g_bContinuePauseReq && g_iSystemShutdown == 0) {
    g_bContinuePauseReq = false;
    g_bContinuePause = true;
  }

  // Cameras, lights, render layers, loads and the shader frame.
  if (g_pFNScene != nullptr) g_pFNScene->setCamMode();
  m_pCameraManager->attach();
  m_pCameraManager->exec();
  if (g_pFNScene != nullptr) g_pFNScene->preexec();
  m_pLightManager->exec();
  g_pSceneManager->begin();
  if (g_pBankManager != nullptr) g_pBankManager->calc();
  g_pShader->execute();
  _sPrimitive::pSceneManagerCurrent = m_pSceneManager8;

  // The top loop, the error display, the game tasks, the layouts.
  pLoopManager->exec();
  if (acpSystem::bError_seq_) acpSystem::errorSeq();
  m_pTaskManagerGame->execute();
  if (g_pFenwirth != nullptr) {
    _acpTaskManager::setCurrentSystem(1);
    g_pFenwirth->exec();
    g_pFenwirth->draw();
    _acpTaskManager::setCurrentSystem(0);
  }
  _acpTaskManager::setCurrentSystem(1);
  m_pTaskManagerFenwirth->execute();
  _acpTaskManager::setCurrentSystem(0);

  // Texts, the layers' end, sound.
  if (g_pMessage != nullptr) g_pMessage->calc();
  g_pVRBFont->exec();
  g_pSceneManager->exec();
  g_pSceneManager->end();
  _sPrimitive::resetCurrentState();
  vrbSoundExec();

  if (!g_ctxDebug.isUpdatePaused()) ++m_iFrameCount;

  // This frame's outputs to the boards.
  sendJvsOutputLoop();
  g_pCbord->exec();
  _sInterfaceJvs::executeReq();
}

void acpMain::terminate() {
  // Only what initialize built: tests that fill the fields themselves own
  // what they put there.
  if (!m_bBuilt) return;
  acpDeleteTopLoops();
  if (g_pPlayer1 != nullptr || g_pPlayer2 != nullptr) {
    trace("players");
    delete_Player();
  }
  destroyStep("shader frame", g_pShader);
  destroyStep("coins", g_pCoin);
  destroyStep("messages", g_pMessage);
  destroyStep("game tasks", m_pTaskManagerGame);
  destroyStep("layout tasks", m_pTaskManagerFenwirth);
  destroyStep("layouts", g_pFenwirth);
  destroyStep("text queue", g_pVRBFont);
  _sPrimitive::terminateWorkBuffer();
  destroyStep("cameras", m_pCameraManager);
  destroyStep("lights", m_pLightManager);
  if (g_pBankManager != nullptr) {
    trace("banks");
    delete_BankManager(g_bTestMode);
  }
  destroyStep("layout runtime", VudFenwirthSystem::_pInstance);
  if (destroyStep("render layers", g_pSceneManager)) {
    m_pSceneManager8 = m_pSceneManager10 = m_pSceneManager5 = m_pSceneManager4 = nullptr;
    m_pSceneManager3 = m_pSceneManager2 = m_pSceneManager1 = m_pSceneManager11 = nullptr;
  }
  dbgUserTerminate(pLoopManager);
  mtrLoopManager::destroy();
  if (pLoopManager != nullptr) pLoopManager->finish();
  destroyStep("loop manager", pLoopManager);
  destroyStep("ride board", g_pCbord);
  _sInterface::terminate();
  destroyStep("backup", g_pBackup);
  trace("sound");
  vrbSoundFinish();
  m_bBuilt = false;
}

bool acpMain::checkTestModeButton() {
  return _sInterfaceJvs::checkTrgOn(1, kTestSwitch) || _sInterfaceJvs::checkTrgOn(1, kPushSwitch);
}

bool acpMain::checkErrorStopStatus() { return !g_bTestMode && g_pCbord != nullptr && g_pCbord->m_iErrorCode != 0; }

bool acpMain::checkEmergencyStatus() {
  if (g_bTestMode || acpSystem::bError_seq_ || acpSystem::slError_ != 0 || g_pCbord == nullptr) return false;
  if (boardStatus() != CBORD_REQ_EMERGENCY) return false;
  g_pCbord->m_uRequest = CBORD_REQ_EMERGENCY;
  return true;
}

void acpMain::calcFenwirthTask() {
  if (m_pTaskManagerFenwirth == nullptr) return;
  constexpr u32 kCalc = 1u << _acpTaskManager::LEVEL_CALC;
  constexpr u32 kDraw = 1u << _acpTaskManager::LEVEL_DRAW;
  _acpTaskManager::setCurrentSystem(1);
  m_pTaskManagerFenwirth->ulLevelDisable = (m_pTaskManagerFenwirth->ulLevelDisable | kDraw) & ~kCalc;
  m_pTaskManagerFenwirth->execute();
  m_pTaskManagerFenwirth->ulLevelDisable &= ~(kCalc | kDraw);
  _acpTaskManager::setCurrentSystem(0);
}

void vrbSetAssert(const char* file, long line, const char* format, ...) {
  _sSystem::ulFlags |= _sSystem::FLAG_TERMINATE_NOW;
  char message[4096];
  va_list args;
  va_start(args, format);
  if (format != nullptr) {
    std::vsnprintf(message, sizeof message, format, args);
  } else {
    message[0] = '\0';
  }
  va_end(args);
  char report[4096];
  // Both parts are cut so the line always fits the report buffer.
  std::snprintf(report, sizeof report, "%.255s(%ld) : %.3800s", file != nullptr ? file : "?", line, message);
  ov::_sDebug::putConsole("%s", report);
  // The engine console prints nothing in a cabinet build: standard error is
  // where a developer sees why the process stopped.
  std::fprintf(stderr, "%s\n", report);
  std::fflush(stderr);
  std::abort();
}
