// _sSystem's state and the settings the game makes before start-up.
#include "engine/runtime/System.h"

#include <cstdio>

#include "engine/core/Debug.h"
#include "engine/core/Registry.h"
#include "engine/runtime/X11Window.h"

namespace ov {

// Defines the static members with their values from before start-up, and the setters and loaders
// the game can use at that stage. The ini switch is only a bit in ulFlags, and loadInitializeFile
// reads its file whatever that bit says.
u32 _sSystem::ulFlags = 0;
u32 _sSystem::ulCount = 0;
u32 _sSystem::ulIntervalCount = 1;
u32 _sSystem::ulWindowSizeX = 640;
u32 _sSystem::ulWindowSizeY = 480;
char _sSystem::strTitleName[kTextSize] = " ov client.";
char _sSystem::strExecPath[kTextSize] = {};
s32 _sSystem::slTerminateStatus = 0;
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

void _sSystem::enableIniFile(bool on) {
  if (on) {
    ulFlags &= ~static_cast<u32>(FLAG_INI_FILE_OFF);
  } else {
    ulFlags |= FLAG_INI_FILE_OFF;
  }
}

// A null path takes the same route as a file that can't be opened: a console message and false. A
// file that yields no bytes also returns false, but silently. Otherwise the parser decides the
// result.
bool _sSystem::loadInitializeFile(const char* path) {
  std::FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
  if (file == nullptr) {
    _sDebug::putConsole("[_sSystem] can't open initialize file '%s'.", path != nullptr ? path : "");
    return false;
  }
  char text[kIniFileSize];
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
    // Testing n + 1 rather than n keeps room for the terminator, so a path of 300 characters is
    // cut to its first 254.
    for (; n + 1 < kTextSize && path[n] != 0; ++n) {
      strExecPath[n] = path[n];
    }
  }
  strExecPath[n] = 0;
}

}  // namespace ov
