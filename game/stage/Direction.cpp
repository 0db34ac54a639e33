#include "game/stage/Direction.h"

#include "game/shell/debug/Console.h"

VrbDirectionManager* g_pDirectionManager = nullptr;
VrbObjEventManager* g_pObjEventManager = nullptr;

void TDirectionSound::initSubtitle(const char* file, float life, float delay) {
  g_dbgConsole.printf("[TDirectionSound] voice %s (life %.3f s, after %.3f s)\n", file != nullptr ? file : "",
                      static_cast<double>(life), static_cast<double>(delay));
}
