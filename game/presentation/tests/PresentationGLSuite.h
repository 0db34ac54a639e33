// The fixture of the drawing tests under Xvfb on the game's render layers:
// the engine's graphics with its shader set (SceneDatabaseSuite), the buffers
// of immediate primitives, a game frame followed by the engine's draw of it,
// and a pixel probe of the window (of the size the test program asked for,
// SceneGraphics.h). Header only.
#pragma once

#include <vector>

#include "engine/database/tests/SceneDatabaseFixtures.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/tests/LitBox.h"
#include "game/presentation/tests/PresentationStack.h"

namespace vrtest {

class PresentationGLSuite : public SceneDatabaseSuite {
 protected:
  void SetUp() override {
    SceneDatabaseSuite::SetUp();
    if (IsSkipped()) return;
    m_windowHeight = static_cast<int>(ov::_sSystem::ulWindowSizeY);
    ov::_sPrimitive::initializeWorkBuffer(0x40000, 0x8000);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      ov::_sPrimitive::terminateWorkBuffer();
      ov::_sPrimitive::resetCurrentState();
    }
    SceneDatabaseSuite::TearDown();
  }

  // A frame of the game (the presentation steps, `queue`, the layers' exec
  // and end) and the engine's draw of it in the next frame.
  template <class Queue>
  void frame(PresentationStack& stack, Queue queue) {
    stack.frame();
    queue();
    g_pSceneManager->exec();
    g_pSceneManager->end();
    ov::_sScene::execute();
  }
  // The frame offset of the next frames (0 the riders face the front, 1 the
  // rear; the picture spans the window either way), without waiting for it
  // to follow its target.
  static void frameOffset(f32 offset) { g_pShader->m_fFrameOffset = g_pShader->m_fFrameOffsetTarget = offset; }
  // The window's pixel (x, y), origin top left, near the colour.
  ::testing::AssertionResult hasColour(int x, int y, const int rgb[3]) const {
    std::vector<u8> p(4, 0);
    ov::g_gl.glReadPixels(x, m_windowHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return nearColour(p.data(), x, y, rgb);
  }
  ::testing::AssertionResult hasColour(int x, int y, int r, int g, int b) const {
    const int rgb[3] = {r, g, b};
    return hasColour(x, y, rgb);
  }

 private:
  int m_windowHeight = 0;
};

}  // namespace vrtest
