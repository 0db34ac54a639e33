// The game's three engine hooks: the engine's start with the game's settings
// and the building of the game, one frame of it, and its end.
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/text/Fix.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/ProgramCabinet.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/lib/am_backend.h"
// Last: the X headers define names (None) the others use.
#include "engine/runtime/X11Window.h"

using ov::_sFix;
using ov::_sScene;
using ov::_sSystem;

namespace {

constexpr u32 kEngineVersion = 0x04112904;
constexpr u32 kWindowWidth = 2048;
constexpr u32 kWindowHeight = 768;
constexpr int kShutdownEnd = 3;
constexpr int kShutdownErrorDisplay = -1;

}  // namespace

void ov::_sSystem::userInitialize() {
  _sScene::setIsUseFBO(true);
  acpSystem::initializeMem();
  _sScene::ulFSAASample = 0;
  _sSystem::strcpy(strTitleName, "VRB");
  ulWindowSizeX = kWindowWidth;
  ulWindowSizeY = kWindowHeight;
  ulIntervalCount = 1;
  ulFlags |= FLAG_FULL_SCREEN;
  // Off the cabinet the screen is a desktop's: a window that fits it, no
  // mode switch, no grabs.
  ov::g_bDesktopWindow = !amBackendIsReal();
  enableIniFile(false);
  initialize(nullptr, kEngineVersion);
  // An engine that did not start has said why and ends after one frame;
  // there is no game to build.
  if ((ulFlags & FLAG_INITIALIZED) == 0) return;

  _sFix::setEncoding(_sFix::FIX_ENCODING_EUC);
  ulFlags |= FLAG_SHARED_TEXTURES | FLAG_REUSE_DATABASES;
  _sFix::initialize(false, nullptr);

  acpMain::checkTallforgeCabinet();
  vrbProgramCabinetStart();
  acpSystem::initialize();
  g_pAcpMain = new acpMain();
  g_pAcpMain->initialize();
}

void ov::_sSystem::userExecute() {
  if (g_pAcpMain == nullptr) return;
  if (g_iSystemShutdown == kShutdownEnd) {
    if (acpSystem::slError_ == 0 || g_bTestMode) {
      terminate();
      return;
    }
    // A system error outside test mode: after the orderly stop the error
    // display runs in test mode until the operator confirms it.
    g_bTestMode = true;
    g_iSystemShutdown = kShutdownErrorDisplay;
    acpSystem::setError_seq();
    return;
  }
  vrbProgramCabinetFrame();
  g_pAcpMain->execute();
  acpSystem::execute();
}

void ov::_sSystem::userTerminate() {
  delete g_pAcpMain;
  g_pAcpMain = nullptr;
  acpSystem::terminate();
  vrbProgramCabinetStop();
}
