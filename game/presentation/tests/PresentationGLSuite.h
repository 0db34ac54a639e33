// The fixture of the drawing tests under Xvfb on the game's render layers:
// the engine's graphics with its shader set (SceneDatabaseSuite), the buffers
// of immediate primitives, a game frame followed by the engine's draw of it,
// and a pixel probe of the 640 x 480 window. Header only.
#pragma once

#include <vector>

#include "engine/database/tests/SceneDatabaseFixtures.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/tests/LitBox.h"
#include "game/presentation/tests/PresentationStack.h"

namespace vrtest {

class PresentationGLSuite : public SceneDatabaseSuite {
 protected:
  static constexpr int kWidth = 640, kHeight = 480;

  void SetUp() override {
    SceneDatabaseSuite::SetUp();
    if (IsSkipped()) return;
    ov::_sPrimitive::initializeWorkBuffer(0x40000, 0x8000);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      ov::_sPrimitive::terminateWorkBuffer();
      ov::_sPrimitive::resetCurrentState();
    }
    SceneDatabaseSuite::TearDown();
  }

  // A frame of the game (the presentation steps, then `queue`) and the
  // engine's draw of it in the next frame.
  template <class Queue>
  void frame(PresentationStack& stack, Queue queue) {
    stack.frame();
    queue();
    ov::_sScene::execute();
  }
  // The window's pixel (x, y), origin top left, near the colour.
  ::testing::AssertionResult hasColour(int x, int y, int r, int g, int b) const {
    std::vector<u8> p(4, 0);
    ov::g_gl.glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    const int rgb[3] = {r, g, b};
    return nearColour(p.data(), x, y, rgb);
  }
};

}  // namespace vrtest
