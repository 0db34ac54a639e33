/*
 * Forwards the engine's three user callbacks to the hooks a test installs, an empty hook being
 * skipped, and restores the engine's statics between tests so that no hook, count or setting
 * carries over.
 */
#include "engine/system/tests/TestHooks.h"

#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/Render.h"

namespace vrtest {

GameHooks g_game;

void resetEngine() {
  g_game = GameHooks{};
  ov::_sSystem::create();
  ov::_sSystem::nWorkerThreads = 3;
  ov::_sSystem::slTerminateStatus = 0;
  ov::_sSystem::ulWaitFrameEndTime = 0;
  ov::_sScene::setPreSceneCallBack(nullptr, nullptr);
  ov::_sScene::setPostSceneCallBack(nullptr, nullptr);
  ov::g_bUseUserVideoSyncControl = false;
  ov::_sRender::bk_pFrameBuffer = nullptr;
  ov::_sRender::forgetStencilContents();
}

}  // namespace vrtest

void ov::_sSystem::userInitialize() {
  if (vrtest::g_game.onInitialize) vrtest::g_game.onInitialize();
}

void ov::_sSystem::userExecute() {
  // Counted before the hook runs, so a hook reads 1 during its first call.
  ++vrtest::g_game.executeCalls;
  if (vrtest::g_game.onExecute) vrtest::g_game.onExecute();
}

void ov::_sSystem::userTerminate() {
  ++vrtest::g_game.terminateCalls;
  if (vrtest::g_game.onTerminate) vrtest::g_game.onTerminate();
}
