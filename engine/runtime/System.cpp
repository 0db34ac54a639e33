// _sSystem's state, start-up, frame and shutdown.
#include "engine/runtime/System.h"

#include <cstdio>

#include "engine/core/Debug.h"
#include "engine/core/MemoryManager.h"
#include "engine/core/Registry.h"
#include "engine/core/Storage.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/X11Window.h"
#include "engine/text/Fix.h"

namespace ov {

// Holds the engine's global state and carries it through one life: create sets the defaults,
// initialize brings up pool, graphics, scene and shaders, execute runs one frame, and terminate
// takes everything down again. The steps talk through ulFlags: initialize reads there whether to
// give up after the graphics start, and execute whether the engine has already been shut down.
// create overwrites the whole word, so a flag the caller wants must be set after it.
u32 _sSystem::ulFlags = 0;
u32 _sSystem::ulCount = 0;
u32 _sSystem::ulIntervalCount = 1;
u32 _sSystem::ulWindowSizeX = 640;
u32 _sSystem::ulWindowSizeY = 480;
char _sSystem::strTitleName[kTextSize] = " ov client.";
char _sSystem::strExecPath[kTextSize] = {};
s32 _sSystem::slTerminateStatus = 0;
// initialize makes a pool only when this is above zero; otherwise pThreadPool stays null, which
// destroyThreadPool accepts. create does not reset it.
s32 _sSystem::nWorkerThreads = 3;
lumet::ThreadPool* _sSystem::pThreadPool = nullptr;
u32 _sSystem::ulUserExecuteStartTime = 0;
u32 _sSystem::ulUserExecuteStartTimeHighPrec = 0;
u32 _sSystem::ulDrawPhaseTime = 0;
u32 _sSystem::ulUserExecuteTime = 0;
u32 _sSystem::ulControlPhaseTime = 0;
u32 _sSystem::ulSceneGraphTime[kSceneGraphTimes] = {};
u32 _sSystem::ulPrevCPUTime = 0;
u32 _sSystem::ulPrevGPUTime = 0;
u32 _sSystem::ulWaitFrameEndTime = 0;

f32 _sMatrixStack::mtx_table[kDepth][16] = {};
f32* _sMatrixStack::pCurrentMtxStack = _sMatrixStack::mtx_table[0];
s32 _sMatrixStack::mtx_stack_count = 0;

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
  // Inside the class this name means _sSystem::strcpy, which accepts null pointers, not the C
  // library function.
  strcpy(strTitleName, " ov client.");
  _sFix::setPosition(8, 8);
  _sScene::ulFSAASample = 0;
  ulFlags |= FLAG_WINDOW_ACTIVE;
  // Hands over the function rather than the text, so a call made after setWorkDirectory yields the
  // newer path.
  _sStorage::setWorkDirectorySource(&getWorkDirectory);
}

void _sSystem::initialize(_sInitParam* param, u32 /*version*/) {
  banner("// [_sSystem] system-initialize start.");
  slTerminateStatus = 0;

  if (nWorkerThreads > 0) {
    _sDebug::putConsole("// [_sSystem] thread pool initialize.\n");
    createThreadPool();
  } else {
    _sDebug::putConsole("// [_sSystem] thread pool is NOT created.\n");
  }

  _sDebug::putConsole("// [_sSystem] graphics system initialize.\n");
  _sScene::initializeGraph(param != nullptr ? param->pSceneParam : nullptr);
  // A failed graphics start is reported only through ulFlags. This path leaves FLAG_INITIALIZED
  // clear, because that bit is set as the very last step.
  if ((ulFlags & FLAG_QUIT_REQUESTED) != 0) {
    // The engine will not run: the main loop ends after one frame without a
    // terminate, so the workers must not outlive this call.
    destroyThreadPool();
    return;
  }

  // Makes the bottom matrix the identity: i % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal
  // of a 4 x 4 matrix.
  for (u32 i = 0; i < 16; ++i) {
    _sMatrixStack::mtx_table[0][i] = (i % 5 == 0) ? 1.0f : 0.0f;
  }
  _sMatrixStack::pCurrentMtxStack = _sMatrixStack::mtx_table[0];
  _sMatrixStack::mtx_stack_count = 0;

  _sDebug::putConsole("// [_sSystem] scene system initialize.\n");
  _sScene::initialize();
  _sDebug::putConsole("// [_sSystem] shader system initialize.\n");
  _sScene::initializeShader();

  banner("// [_sSystem] system-initialize done / user-execute start.");
  ulFlags |= FLAG_INITIALIZED;
}

void _sSystem::execute() {
  u32 t0 = getTimeHighPrec();
  if ((ulFlags & FLAG_SKIP_DRAW) == 0) {
    _sScene::beginGraph();
    _sScene::execute();
    _sScene::endGraph();
  }
  // Unsigned subtraction keeps the difference right when the clock wraps. Without
  // FLAG_MICROSECOND_TIMER readings are multiples of 1000, so a phase of 2600 microseconds shows
  // as 2000 or 3000.
  ulDrawPhaseTime = getTimeHighPrec() - t0;

  u32 t1 = getTimeHighPrec();
  ulUserExecuteStartTime = getTime();
  ulUserExecuteStartTimeHighPrec = getTimeHighPrec();
  userExecute();
  ulUserExecuteTime = getTimeHighPrec() - t1;

  u32 t2 = getTimeHighPrec();
  // Leaving here skips waitFrame, since terminate has by then taken the scene and graphics down. A
  // failed graphics start sets the same flag.
  if ((ulFlags & FLAG_TERMINATED) != 0) {
    return;  // the game ended the engine inside its hook
  }
  ulControlPhaseTime = getTimeHighPrec() - t2;

  _sScene::waitFrame();
}

// The game's hook runs first, while every subsystem is still up. The partitions go last, after the
// pool's workers have been stopped.
void _sSystem::terminate() {
  banner("// [_sSystem] user-execute done / user-terminate start.");
  userTerminate();
  banner("// [_sSystem] user-terminate done / system-terminate start.");

  _sDebug::putConsole("// [_sSystem] fix system terminate.\n");
  _sFix::terminate();
  _sDebug::putConsole("// [_sSystem] scene system terminate.\n");
  _sScene::terminate();
  _sDebug::putConsole("// [_sSystem] shader system terminate.\n");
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

void _sSystem::enableIniFile(bool on) {
  if (on) {
    ulFlags &= ~static_cast<u32>(FLAG_INI_FILE_OFF);
  } else {
    ulFlags |= FLAG_INI_FILE_OFF;
  }
}

bool _sSystem::loadInitializeFile(const char* path) {
  std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
  if (file == nullptr) {
    _sDebug::putConsole("[_sSystem] can't open initialize file '%s'.", path != nullptr ? path : "");
    return false;
  }
  char text[kIniFileSize];
  // One byte is kept back for the terminator, so at most 4095 bytes are read and the rest of a
  // longer file is ignored.
  size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  if (length == 0) return false;
  text[length] = '\0';
  return _sRegistry::_globalRegistry._parse(text);
}

const char* _sSystem::getCommandLine() { return g_pCmdLine; }

void _sSystem::setWorkDirectory(const char* path) {
  u32 n = 0;
  if (path != nullptr) {
    // Stops at 254 characters, which leaves index 254 for the terminator; a null path gives an
    // empty string.
    for (; n + 1 < kTextSize && path[n] != 0; ++n) {
      strExecPath[n] = path[n];
    }
  }
  strExecPath[n] = 0;
}

}  // namespace ov
