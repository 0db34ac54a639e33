// The game's three engine hooks: the settings the game starts the engine
// with, its per-frame step and its end.
#include "engine/math/Vector.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/task/IdManager.h"
#include "engine/text/Fix.h"
#include "game/shell/GameState.h"
#include "game/shell/SceneViewer.h"
#include "game/shell/debug/DebugContext.h"

using ov::_sFix;
using ov::_sPrimitive;
using ov::_sRender;
using ov::_sScene;
using ov::_sSystem;

namespace {

constexpr u32 kEngineVersion = 0x04112904;
constexpr u32 kWindowWidth = 2048;
constexpr u32 kWindowHeight = 768;
// The immediate primitives' per-frame work buffer and attribute pool.
constexpr u32 kPrimitiveBufferBytes = 0x40000;
constexpr u32 kPrimitiveAttributes = 0x8000;
// Background of every frame until the render layers draw the stages.
constexpr ov::_sSerial::_sColor8 kBackground{0x10, 0x20, 0x40, 0xFF};

void clearWindow(void*) {
  _sRender::setViewport(0, 0, _sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY);
  _sRender::clear(true, true, true, kBackground, 1.0f, 0);
}

}  // namespace

void ov::_sSystem::userInitialize() {
  _sScene::setIsUseFBO(true);
  _sScene::ulFSAASample = 0;
  _sSystem::strcpy(strTitleName, "VRB");
  ulWindowSizeX = kWindowWidth;
  ulWindowSizeY = kWindowHeight;
  ulIntervalCount = 1;
  ulFlags |= FLAG_FULL_SCREEN;
  enableIniFile(false);
  initialize(nullptr, kEngineVersion);

  _sFix::setEncoding(_sFix::FIX_ENCODING_EUC);
  ulFlags |= FLAG_SHARED_TEXTURES | FLAG_REUSE_DATABASES;
  ov::_sIdManager::initialize();
  // A frame's render packets and immediate primitives that do not fit are
  // dropped quietly (the overflow flags still say so).
  _sScene::bPacketOverflowIgnore = true;
  _sPrimitive::setBufferOverflowIgnore(true);
  _sPrimitive::initializeWorkBuffer(kPrimitiveBufferBytes, kPrimitiveAttributes);
  _sFix::initialize(false, nullptr);

  // The debug settings and the game's console, which collects every shell
  // message and, in a development run, echoes them through the engine
  // console. Until the render layers clear the frame, the stand-in's own
  // pre-scene callback replaces the debug one.
  dbgUserPreInitialize(pLoopManager);
  _sScene::setPreSceneCallBack(&clearWindow, nullptr);
  dbgUserPostInitialize(pLoopManager);
  // Until the main object arrives, the scene viewer shows the engine at work.
  if ((ulFlags & FLAG_INITIALIZED) != 0) viewerInitialize();
}

void ov::_sSystem::userExecute() {
  dbgUserExec(pLoopManager);
  viewerExecute();
  // A window-manager close request ends the game; an engine that never
  // started has already ended.
  if ((ulFlags & FLAG_QUIT_REQUESTED) != 0 && (ulFlags & FLAG_TERMINATED) == 0) {
    terminate();
  }
}

void ov::_sSystem::userTerminate() {
  viewerTerminate();
  dbgUserTerminate(pLoopManager);
  _sPrimitive::terminateWorkBuffer();
}
