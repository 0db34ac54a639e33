/*
 * Keeps the one settings record g_ctxDebug and the hooks that tie it to the engine. One field list
 * drives both the reset and the dump, so the two cannot drift apart. At start-up the
 * pre-initialise hook replaces some defaults with values taken from the engine's window size and
 * frame interval; after that the per-frame hook copies the texture LOD bias out and drops the step
 * request. The menu callbacks act on the record, the engine or the players, and several hooks are
 * deliberately empty bodies that callers can still link to.
 */
#include "game/shell/debug/DebugContext.h"

#include <dirent.h>

#include <cstdio>

#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "game/player/Player.h"
#include "game/presentation/Shader.h"
#include "game/shell/debug/Console.h"
#include "game/shell/debug/SoftKey.h"
#include "game/shell/debug/DatabaseCheck.h"

using ov::_sScene;
using ov::_sSystem;
using ov::_sSerial::_sVector3d;

CDebugContext g_ctxDebug;

namespace {

// Memory-bar x values: left, origin, right, by window width.
struct MemoryGraphX {
  u32 windowWidth;  // 0: any other width
  int left, x, right;
};
// The row with width 0 ends the search, so it must stay last. A window 1360 wide takes the first
// row; one 1280 wide falls through to 56, 537, 500.
constexpr MemoryGraphX kMemoryGraphX[] = {
    {1360, 144, 1241, 1024},
    {0, 56, 537, 500},
};

void append(std::string& out, bool v) { out += v ? "1" : "0"; }
void append(std::string& out, int v) { out += std::to_string(v); }
void append(std::string& out, float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  out += text;
}
void append(std::string& out, const _sVector3d& v) {
  append(out, v.x);
  out += ',';
  append(out, v.y);
  out += ',';
  append(out, v.z);
}
void append(std::string& out, const ov::_sSerial::_sColor8& c) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", c.argb());
  out += text;
}

// The append overloads must stay above this template: for bool, int and float the call finds only
// those already declared here.
template <typename T>
void field(std::string& out, const char* name, const T& value) {
  out += name;
  out += '=';
  append(out, value);
  out += '\n';
}

// The pointer is untyped, so the caller must pass a _sVector3d; null is ignored.
void setVector(void* vector, float x, float y, float z) {
  if (vector == nullptr) return;
  *static_cast<_sVector3d*>(vector) = _sVector3d{x, y, z};
}

}  // namespace

void CDebugContext::init() {
#define VR_DEBUG_CONTEXT_INIT(type, name, value) name = value;
  // Expands to one assignment per listed field. The check rectangles are not in the list and keep
  // their current values when init() is called again.
  VR_DEBUG_CONTEXT_FIELDS(VR_DEBUG_CONTEXT_INIT)
#undef VR_DEBUG_CONTEXT_INIT
  for (int& total : m_aMemoryTotal) total = 0;
}

std::string CDebugContext::dump() const {
  std::string out;
#define VR_DEBUG_CONTEXT_DUMP(type, name, value) field(out, #name, name);
  VR_DEBUG_CONTEXT_FIELDS(VR_DEBUG_CONTEXT_DUMP)
#undef VR_DEBUG_CONTEXT_DUMP
  for (int i = 0; i < kCheckRects; ++i) {
    const SCheckRect& r = m_aCheckRect[i];
    // Builds names such as "m_aCheckRect[1].m_iX", giving the line "m_aCheckRect[1].m_iX=400" with
    // the default.
    const std::string prefix = "m_aCheckRect[" + std::to_string(i) + "].";
    field(out, (prefix + "m_bEnable").c_str(), r.m_bEnable);
    field(out, (prefix + "m_bMove").c_str(), r.m_bMove);
    field(out, (prefix + "m_iX").c_str(), r.m_iX);
    field(out, (prefix + "m_iY").c_str(), r.m_iY);
    field(out, (prefix + "m_fZ").c_str(), r.m_fZ);
    field(out, (prefix + "m_iW").c_str(), r.m_iW);
    field(out, (prefix + "m_iH").c_str(), r.m_iH);
    field(out, (prefix + "m_color").c_str(), r.m_color);
  }
  for (int i = 0; i < kMemoryTotals; ++i) {
    field(out, ("m_aMemoryTotal[" + std::to_string(i) + "]").c_str(), m_aMemoryTotal[i]);
  }
  return out;
}

void dbgUserPreInitialize(mtrLoopManager*) {
  g_dbgConsole.init();
  g_dbgConsole.setDevelopmentEcho();
  // The scan stops at a matching width or at the 0 row, so graph stays inside the table.
  const MemoryGraphX* graph = &kMemoryGraphX[0];
  while (graph->windowWidth != 0 && graph->windowWidth != _sSystem::ulWindowSizeX) ++graph;
  g_ctxDebug.m_iMemoryGraphLeft = graph->left;
  g_ctxDebug.m_iMemoryGraphX = graph->x;
  g_ctxDebug.m_iMemoryGraphRight = graph->right;
  // Any non-zero interval count becomes true; toggleFrameWait goes the other way and writes 1, so
  // a count of 2 would come back as 1.
  g_ctxDebug.m_bFrameWait = _sSystem::ulIntervalCount != 0;
  _sScene::setPreSceneCallBack(&dbgPreSceneCallback, nullptr);
  DebugSoftKeyInit();
}

void dbgUserPostInitialize(mtrLoopManager*) {
  g_ctxDebug.m_bPostInit0 = true;
  g_ctxDebug.m_bPostInit1 = true;
}

void dbgUserExec(mtrLoopManager*) {
  _sScene::fTextureLODBiasBase = g_ctxDebug.m_fTextureLODBias;
  g_ctxDebug.m_bStep = false;
  DebugSoftKeyExec();
}

void dbgUserTerminate(mtrLoopManager*) { dbgDBDeleteDebugMenu(); }

void dbgmInitVectorOne(void* vector) { setVector(vector, 1.0f, 1.0f, 1.0f); }
void dbgmInitVectorZero(void* vector) { setVector(vector, 0.0f, 0.0f, 0.0f); }
void dbgmInitVectorYOne(void* vector) { setVector(vector, 0.0f, 1.0f, 0.0f); }

void toggleFrameWait(void*) { _sSystem::ulIntervalCount = g_ctxDebug.m_bFrameWait ? 1 : 0; }

void dbgDamagePlayerRik(void*) {
  if (g_pPlayer1 != nullptr) g_pPlayer1->decLife(g_ctxDebug.m_fDebugDamage, false);
}

void dbgDamagePlayerMirel(void*) {
  if (g_pPlayer2 != nullptr) g_pPlayer2->decLife(g_ctxDebug.m_fDebugDamage, false);
}

void reconfigureBackBuffer(void*) {
  if (g_pShader != nullptr) g_pShader->reconfigureBackBuffer();
}

void setBackBuffer(void*) {}
void resizeBackBuffer(bool) {}
void resetBackBufferSize(void*) {}
void dbgAutoAdjustBackBuffer() {}
void dbgMemDump(void*) {}
void dbgPreSceneCallback(void*) {}
void dbgVersionInfo() {}
void dbgGameTimeInfo() {}
void dbgESPerfInfo() {}
void dbgMemoryInfoDisp_Graphic() {}
void dbgMemoryInfoDisp_Graphic_drawPartition(u32) {}

void dbgMemoryInfoDisp() {
  // Mode 1 shows no text. The default mode 2 passes, but m_bDispMemory is false by default.
  if (g_ctxDebug.m_bDispMemory && (g_ctxDebug.m_iDispMemoryMode == 0 || g_ctxDebug.m_iDispMemoryMode == 2)) {
    dbgMemoryInfoDisp_String();
  }
}

void dbgMemoryInfoDisp_String() {
  for (int& total : g_ctxDebug.m_aMemoryTotal) total = 0;
}

void dbgSceneManagerInfoDisp() {}

int make_file_list(const char* dir, const char* file) {
  if (file == nullptr) return 0;
  // Opened before the directory, so an existing list is emptied even if the directory then fails
  // to open.
  FILE* list = std::fopen(file, "w");
  if (list == nullptr) return 0;
  if (DIR* d = dir != nullptr ? opendir(dir) : nullptr) {
    while (const dirent* entry = readdir(d)) std::fprintf(list, "%s\n", entry->d_name);
    closedir(d);
  }
  // Closing flushes the buffered names, so a write that fails at that point shows up in the
  // result.
  return std::fclose(list);
}
