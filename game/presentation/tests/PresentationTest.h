// The fixture of the presentation tests without a display: a 2048 x 768
// window, the game console's messages captured. Header only.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/debug/Console.h"

namespace vrtest {

class PresentationTest : public testing::Test {
 protected:
  void SetUp() override {
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    *g_dbgConsole.getDebugOutFlag() = true;  // the shell's messages reach the capture
  }
  void TearDown() override { *g_dbgConsole.getDebugOutFlag() = false; }
  ConsoleCapture console;
};

}  // namespace vrtest
