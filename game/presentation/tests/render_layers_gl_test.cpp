// The render layers drawn by the engine under Xvfb: a 2D quad at the origin
// of layer 1's centred space lands at the window centre, and the frame clear
// of layer 10 and the flip drawing of layer 2 show in the window.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include "engine/runtime/gl/PolyVertex.h"
#include "engine/runtime/scene/SceneManager.h"

namespace {

using ov::_sPrimitive;
using ov::_sScene;

using RenderLayersGL = vrtest::PresentationGLSuite;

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
