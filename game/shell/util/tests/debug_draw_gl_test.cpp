// The game's drawing under Xvfb: vertices handed to GL from inside a render
// callback, and a textured debug plane queued in one frame and drawn in the
// next, both where they were placed on layer 1 (its 1360 x 768 design space
// scaled onto the 640 x 480 window: x' = (x - 168) x 0.625, y' = y x 0.625,
// with the picture in the middle of the window: frame offset 0.5).
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include "engine/runtime/gl/PolyVertex.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "game/shell/util/DebugDraw.h"
#include "game/shell/util/ImmediateGL.h"

namespace debug_draw_gl_test {

namespace {

using ov::_sScene;

using DebugDrawGL = vrtest::PresentationGLSuite;

// A magenta quad over design x 600..760, y 304..464: pixels 270..370 by
// 190..290.
void drawMagentaQuad(void*) {
  _sScene::initializeDirectRender();
  ov::_sRender::loadShader(_sScene::pShaderManager->getShaderByName("s_C"));
  const ov::_sPolyColor magenta{255, 0, 255, 255};
  const ov::_sPolyVertexPC quad[4] = {
      {600, 304, 0, magenta}, {600, 464, 0, magenta}, {760, 304, 0, magenta}, {760, 464, 0, magenta}};
  drawVerticesUP_GLDX(_sScene::PRIM_TRIANGLE_STRIP, 4, quad, 9);
  _sScene::terminateDirectRender();
}

TEST_F(DebugDrawGL, VerticesFromARenderCallbackReachTheWindow) {
  vrtest::PresentationStack stack;
  frameOffset(0.5f);  // the sprite scissor over the middle of the window
  frame(stack, [&] { stack.layer(1)->addCallBack(256, &drawMagentaQuad, nullptr); });
  EXPECT_TRUE(hasColour(320, 240, 255, 0, 255));
  EXPECT_TRUE(hasColour(275, 195, 255, 0, 255));
  EXPECT_TRUE(hasColour(365, 285, 255, 0, 255));
  EXPECT_TRUE(hasColour(262, 240, 0, 0, 0));
  EXPECT_TRUE(hasColour(320, 298, 0, 0, 0));
}

TEST_F(DebugDrawGL, ATexturedPlaneIsDrawnWhereItWasPut) {
  ov::sdb::SceneBuilder b("planes");
  auto* image = b.addImage("red", ov::dds::dxtHeader('1', 8, 8, 1), {.solid = true, .rgba = {255, 0, 0, 255}});
  b.addTexture("red", image);
  ov::_sSerial::_sSceneDatabase* db = vrtest::load(b.bytes());
  ASSERT_NE(db, nullptr);
  ASSERT_TRUE(db->isInitialized());

  vrtest::PresentationStack stack;
  frameOffset(0.5f);
  // Design x 440..600, y 160..240: pixels 170..270 by 100..150.
  frame(stack, [&] { putPlane2D({440, 160, 0}, {600, 240, 0}, db->getTexture(0), 1); });
  EXPECT_TRUE(hasColour(220, 125, 255, 0, 0));
  EXPECT_TRUE(hasColour(175, 105, 255, 0, 0));
  EXPECT_TRUE(hasColour(265, 145, 255, 0, 0));
  EXPECT_TRUE(hasColour(220, 160, 0, 0, 0));
  EXPECT_TRUE(hasColour(280, 125, 0, 0, 0));
}

}  // namespace

}  // namespace debug_draw_gl_test
