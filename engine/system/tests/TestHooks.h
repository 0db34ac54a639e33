// The game hooks of the engine's test programs: each test says what its
// "game" does, and the engine state is put back between tests.
#pragma once

#include <functional>

namespace vrtest {

struct GameHooks {
  std::function<void()> onInitialize;
  std::function<void()> onExecute;
  std::function<void()> onTerminate;
  int executeCalls = 0;
  int terminateCalls = 0;
};

extern GameHooks g_game;

// Clears the hooks and puts the engine's statics back to the defaults of a
// fresh process (flags, counters, window settings, scene callbacks).
void resetEngine();

}  // namespace vrtest
