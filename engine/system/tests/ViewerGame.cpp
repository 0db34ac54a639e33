// The game of the viewer program: the engine started with the game's window
// settings, the debug overlay, and the scene viewer as the whole game. It
// keeps the engine's picture check (a lit model under the overlay) apart from
// the game, and ends the engine on a close request.
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/system/tests/SceneViewer.h"
#include "engine/text/Fix.h"

using ov::_sFix;
using ov::_sPrimitive;
using ov::_sRender;
using ov::_sScene;
using ov::_sSystem;

namespace {

constexpr ov::_sSerial::_sColor8 kBackground{0x10, 0x20, 0x40, 0xFF};

void clearWindow(void*) {
  _sRender::setViewport(0, 0, _sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY);
  _sRender::clear(true, true, true, kBackground, 1.0f, 0);
}

}  // namespace

void ov::_sSystem::userInitialize() {
  _sScene::setIsUseFBO(true);
  strcpy(strTitleName, "VRB");
  ulWindowSizeX = 2048;
  ulWindowSizeY = 768;
  ulIntervalCount = 1;
  ulFlags |= FLAG_FULL_SCREEN;
  enableIniFile(false);
  initialize(nullptr, 0x04112904);
  if ((ulFlags & FLAG_INITIALIZED) == 0) return;
  _sFix::setEncoding(_sFix::FIX_ENCODING_EUC);
  _sPrimitive::initializeWorkBuffer(0x40000, 0x8000);
  _sFix::initialize(false, nullptr);
  _sScene::setPreSceneCallBack(&clearWindow, nullptr);
  viewerInitialize();
}

void ov::_sSystem::userExecute() {
  viewerExecute();
  if ((ulFlags & FLAG_QUIT_REQUESTED) != 0 && (ulFlags & FLAG_TERMINATED) == 0) terminate();
}

void ov::_sSystem::userTerminate() {
  viewerTerminate();
  _sPrimitive::terminateWorkBuffer();
}
