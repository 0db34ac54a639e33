// The render layers drawn by the engine under Xvfb: a 2D quad at the origin
// of layer 1's centred space lands at the window centre, and the frame clear
// of layer 10 and the flip drawing of layer 2 show in the window.
#include <gtest/gtest.h>

#include <vector>

#include "engine/database/tests/SceneDatabaseFixtures.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/gl/PolyVertex.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/tests/LitBox.h"
#include "game/presentation/tests/PresentationStack.h"

namespace {

using ov::_sPrimitive;
using ov::_sScene;
using ov::g_gl;

// The engine window of the graphics environment.
constexpr int kWidth = 640, kHeight = 480;

class RenderLayersGL : public vrtest::SceneDatabaseSuite {
 protected:
  void SetUp() override {
    SceneDatabaseSuite::SetUp();
    if (IsSkipped()) return;
    _sPrimitive::initializeWorkBuffer(0x40000, 0x8000);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      _sPrimitive::terminateWorkBuffer();
      _sPrimitive::resetCurrentState();
    }
    SceneDatabaseSuite::TearDown();
  }

  // A frame of the game (the presentation steps, then `queue`) and the
  // engine's draw of it in the next frame.
  template <class Queue>
  void frame(vrtest::PresentationStack& stack, Queue queue) {
    stack.frame();
    queue();
    _sScene::execute();
  }
  ::testing::AssertionResult hasColour(int x, int y, int r, int g, int b) const {
    std::vector<u8> p(4, 0);
    g_gl.glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    const int rgb[3] = {r, g, b};
    return vrtest::nearColour(p.data(), x, y, rgb);
  }
};

TEST_F(RenderLayersGL, AQuadAtTheOriginOfLayerOneIsDrawnAtTheWindowCentre) {
  vrtest::PresentationStack stack;
  // 40 x 40 units of the 1360 x 768 design space around its origin: 25 x 25
  // pixels of the 480-pixel-high window.
  frame(stack, [&] {
    const ov::_sPolyVertexP v[6] = {{-20, -20, 0}, {20, -20, 0}, {-20, 20, 0},
                                    {20, -20, 0},  {20, 20, 0},  {-20, 20, 0}};
    _sPrimitive::pSceneManagerCurrent = stack.layer(1);
    _sPrimitive::uColorCurrent = 0xFF00FF00u;
    _sPrimitive::drawPrimitive(v, 6, ov::_sAttribute::kCameraProjection, _sScene::PRIM_TRIANGLES, 0x1);
  });
  EXPECT_TRUE(hasColour(kWidth / 2, kHeight / 2, 0, 255, 0));
  EXPECT_TRUE(hasColour(kWidth / 2 + 10, kHeight / 2 - 10, 0, 255, 0));
  EXPECT_TRUE(hasColour(kWidth / 2 + 16, kHeight / 2, 0, 0, 0));
  EXPECT_TRUE(hasColour(kWidth / 2, kHeight / 2 + 16, 0, 0, 0));
  EXPECT_TRUE(hasColour(5, 5, 0, 0, 0));
}

TEST_F(RenderLayersGL, FrameClearAndFlipDrawingShowInTheWindow) {
  // Layer 11 clears the window white, layer 10 black while the frame clear
  // is on, layer 2 to black again unless flip drawing is on.
  struct Row {
    bool frameClear, flip;
    int grey;
  };
  vrtest::PresentationStack stack;
  for (Row row : {Row{true, true, 0}, Row{false, true, 255}, Row{false, false, 0}, Row{true, false, 0}}) {
    g_pShader->setFrameClear(row.frameClear);
    g_pShader->setFlipDrawMode(row.flip);
    frame(stack, [] {});
    EXPECT_TRUE(hasColour(kWidth / 2, kHeight / 2, row.grey, row.grey, row.grey))
        << "frame clear " << row.frameClear << ", flip " << row.flip;
  }
}

}  // namespace
