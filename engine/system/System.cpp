// _sSystem's start-up, frame and shutdown: the engine's defaults, the start
// and stop of every subsystem in order, and one frame of the main loop.
#include "engine/runtime/System.h"

#include "engine/core/Debug.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/Storage.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/DrawOnRequest.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/scene/RenderModel.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "engine/text/Fix.h"

namespace ov {

namespace {

constexpr const char* kSeparator = "// --------------------------------------------------------------";

void banner(const char* text) {
  _sDebug::putConsole("%s\n", kSeparator);
  _sDebug::putConsole("%s\n", text);
  _sDebug::putConsole("%s\n", kSeparator);
}

}  // namespace

void _sSystem::create() {
  ulFlags = 0;
  ulCount = 0;
  ulIntervalCount = 1;
  ulWindowSizeX = 640;
  ulWindowSizeY = 480;
  strcpy(strTitleName, " ov client.");
  _sFix::setPosition(8, 8);
  _sScene::ulFSAASample = 0;
  ulFlags |= FLAG_WINDOW_ACTIVE;
  _sStorage::setWorkDirectorySource(&getWorkDirectory);
}

void _sSystem::initialize(_sInitParam* param, u32 /*version*/) {
  banner("// [_sSystem] system-initialize start.");
  slTerminateStatus = 0;
  _sDrawOnRequest::configureFromEnvironment();

  if (nWorkerThreads > 0) {
    _sDebug::putConsole("// [_sSystem] thread pool initialize.\n");
    createThreadPool();
  } else {
    _sDebug::putConsole("// [_sSystem] thread pool is NOT created.\n");
  }

  _sDebug::putConsole("// [_sSystem] graphics system initialize.\n");
  _sScene::initializeGraph(param != nullptr ? param->pSceneParam : nullptr);
  if ((ulFlags & FLAG_QUIT_REQUESTED) != 0) {
    // The engine will not run: the main loop ends after one frame without a
    // terminate, so the workers must not outlive this call.
    destroyThreadPool();
    return;
  }

  for (u32 i = 0; i < 16; ++i) {
    _sMatrixStack::mtx_table[0][i] = (i % 5 == 0) ? 1.0f : 0.0f;
  }
  _sMatrixStack::pCurrentMtxStack = _sMatrixStack::mtx_table[0];
  _sMatrixStack::mtx_stack_count = 0;

  _sDebug::putConsole("// [_sSystem] scene system initialize.\n");
  _sScene::initialize();
  _sDebug::putConsole("// [_sSystem] shader system initialize.\n");
  // Shaders and databases are drawn once, hidden, as they load, so that the
  // driver's work for their programs is done before a frame shows them.
  _sShaderManager::prepareOnLoad = true;
  _sSerial::_sSceneDatabase::fpPrepareDraw = _sRenderModel::prepareDatabaseHook;
  _sScene::initializeShader();

  banner("// [_sSystem] system-initialize done / user-execute start.");
  ulFlags |= FLAG_INITIALIZED;
}

void _sSystem::execute() {
  u32 t0 = getTimeHighPrec();
  if ((ulFlags & FLAG_SKIP_DRAW) == 0) {
    const bool graphics = (ulFlags & FLAG_GRAPHICS_READY) != 0;
    _sDrawOnRequest::beginDrawPhase(graphics);
    _sScene::beginGraph();
    _sScene::execute();
    _sScene::endGraph();
    _sDrawOnRequest::endDrawPhase(graphics);
  }
  ulDrawPhaseTime = getTimeHighPrec() - t0;

  u32 t1 = getTimeHighPrec();
  ulUserExecuteStartTime = getTime();
  ulUserExecuteStartTimeHighPrec = getTimeHighPrec();
  userExecute();
  ulUserExecuteTime = getTimeHighPrec() - t1;

  u32 t2 = getTimeHighPrec();
  if ((ulFlags & FLAG_TERMINATED) != 0) {
    return;  // the game ended the engine inside its hook
  }
  _sSerial::_sSceneDatabase::checkKill();
  ulControlPhaseTime = getTimeHighPrec() - t2;

  _sScene::waitFrame();
}

void _sSystem::terminate() {
  banner("// [_sSystem] user-execute done / user-terminate start.");
  userTerminate();
  banner("// [_sSystem] user-terminate done / system-terminate start.");

  _sDebug::putConsole("// [_sSystem] fix system terminate.\n");
  _sFix::terminate();
  _sDebug::putConsole("// [_sSystem] scene system terminate.\n");
  _sScene::terminate();
  _sDebug::putConsole("// [_sSystem] shader system terminate.\n");
  _sSerial::_sSceneDatabase::fpPrepareDraw = nullptr;
  _sShaderManager::prepareOnLoad = false;
  _sScene::terminateShader();
  _sDebug::putConsole("// [_sSystem] graphics system terminate.\n");
  _sScene::terminateGraph();
  _sDebug::putConsole("// [_sSystem] thread pool terminate.\n");
  destroyThreadPool();
  _sDebug::putConsole("// [_sSystem] heap system terminate.\n");
  _sDebug::putConsole("// [_sSystem] partition system terminate.\n");
  _sMemoryManager::terminatePartition();

  ulFlags |= FLAG_TERMINATED;
  banner("// [_sSystem] system-terminate done.");
}

}  // namespace ov
