#include "game/stage/Direction.h"

#include "game/shell/debug/Console.h"

VRBStageRatio* g_pStageRatio = nullptr;
VrbDirectionManager* g_pDirectionManager = nullptr;
VrbObjEventManager* g_pObjEventManager = nullptr;

void TDirectionSound::initSubtitle(const char* file, float life, float delay) {
  g_dbgConsole.printf("[TDirectionSound] voice %s (life %.3f s, after %.3f s)\n", file != nullptr ? file : "",
                      static_cast<double>(life), static_cast<double>(delay));
}

VRBStageRatio::VRBStageRatio() { g_pStageRatio = this; }

VRBStageRatio::~VRBStageRatio() {
  if (g_pStageRatio == this) g_pStageRatio = nullptr;
}
