// The render layers drawn by the engine under Xvfb on the game's 2048 x 768
// window: layer 1's 2D picture stays centred on the window whatever the frame
// offset, water surfaces draw first among the transparent shapes of layer 8,
// a world point drawn through layer 8 lands where the camera's getProject
// says, and the frame clear of layer 10 and the flip drawing of layer 2 show.
#include <gtest/gtest.h>

// The suite first: its scene database headers must come before the window
// system's, which define names they use.
#include "game/presentation/tests/PresentationGLSuite.h"

#include <cmath>
#include <string>

#include "engine/runtime/gl/PolyVertex.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/Shader.h"

namespace render_layers_gl_test {

namespace {

using ov::_sPrimitive;
using ov::_sScene;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr int kWidth = 2048, kHeight = 768;

[[maybe_unused]] const bool kWindow = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);

class RenderLayersGL : public vrtest::PresentationGLSuite {
 protected:
  // Triangles of `v` queued on `layer` with a colour (0xAARRGGBB).
  template <size_t N>
  static void triangles(ov::_sSceneManager* layer, const ov::_sPolyVertexP (&v)[N], u32 colour) {
    _sPrimitive::pSceneManagerCurrent = layer;
    _sPrimitive::uColorCurrent = colour;
    _sPrimitive::drawPrimitive(v, N, ov::_sAttribute::kCameraProjection, _sScene::PRIM_TRIANGLES, 0x1);
  }
};

// The window is one wide screen: the riders facing the rear (frame offset 1)
// or the front (0) leave the 2D picture at the window's centre.
TEST_F(RenderLayersGL, TheTwoDimensionalPictureStaysOnTheWindowsCentreWhateverTheFrameOffset) {
  vrtest::PresentationStack stack;
  // 40 x 40 units of the 1360 x 768 design space around its origin: 40 x 40
  // pixels of the 768-pixel-high window.
  const ov::_sPolyVertexP quad[6] = {{-20, -20, 0}, {20, -20, 0}, {-20, 20, 0},
                                     {20, -20, 0},  {20, 20, 0},  {-20, 20, 0}};
  struct Row {
    f32 offset;
    int centreX;  // where the quad shows
  };
  for (Row row : {Row{0, kWidth / 2}, Row{1, kWidth / 2}, Row{0.5f, kWidth / 2}}) {
    SCOPED_TRACE(row.offset);
    frameOffset(row.offset);
    frame(stack, [&] { triangles(stack.layer(1), quad, 0xFF00FF00u); });
    EXPECT_TRUE(hasColour(row.centreX, kHeight / 2, 0, 255, 0));
    EXPECT_TRUE(hasColour(row.centreX + 17, kHeight / 2 - 17, 0, 255, 0));
    EXPECT_TRUE(hasColour(row.centreX + 23, kHeight / 2, 0, 0, 0));
    EXPECT_TRUE(hasColour(row.centreX, kHeight / 2 + 23, 0, 0, 0));
    for (int x : {kWidth / 4, kWidth / 2, kWidth * 3 / 4}) {
      if (x != row.centreX) {
        EXPECT_TRUE(hasColour(x, kHeight / 2, 0, 0, 0)) << x;
      }
    }
  }
}

// Two transparent quads in layer 8, seen through camera 1 (at the origin,
// looking down -z): a small "pool" at z = -10 drawn with the water shader
// and a large "pane" behind it at z = -20. Layer 2 keeps the window (its
// colour clear off): nothing composes the layers into it yet.
TEST_F(RenderLayersGL, WaterDrawsBeforeTheTransparentShapesBehindIt) {
  ov::sdb::SceneBuilder b("pool");
  auto material = [&](const char* name, ov::sdb::_sColor8 colour) {
    return b.addMaterial(name, {.fillType = 2, .cullMode = 2, .emission = colour, .shaderDesc = 0x2});
  };
  b.addShapeHeader("pool", {{b.addQuad("poolQuad", {.format = "P", .size = {4, 4, 1}}),
                             material("water", {0, 0, 255, 255})}});
  b.addShapeHeader("pane", {{b.addQuad("paneQuad", {.format = "P", .size = {40, 40, 1}}),
                             material("glass", {255, 0, 0, 255})}});
  ov::_sSerial::_sSceneDatabase* database = vrtest::load(b.bytes());
  ASSERT_NE(database, nullptr);
  // The water shader: the engine's unlit programs under a shader of its own.
  ov::_sSerial::_sState* water = database->getStateByName("water");
  ASSERT_NE(water->pShader, nullptr);
  ov::_sShader waterShader(99, "water", water->pShader->getVertexShader(), water->pShader->getPixelShader());
  water->pShader = &waterShader;

  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  _sMatrix34 poolAt = _sMatrix34::unit, paneAt = _sMatrix34::unit;
  poolAt.m[2][3] = -10;
  paneAt.m[2][3] = -20;
  ov::_sStandardModel pool, pane;
  pool.initialize(database->getShapeHeaderByName("pool"));
  pool.entryWorldMatrix(&poolAt);
  pane.initialize(database->getShapeHeaderByName("pane"));
  pane.entryWorldMatrix(&paneAt);

  struct Row {
    ov::_sShader* found;  // the water shader as the shader frame found it
    int overlap[3];       // the pool's middle
  };
  const int red[3] = {255, 0, 0};
  for (Row row : {Row{&waterShader, {255, 0, 0}}, Row{nullptr, {0, 0, 255}}}) {
    SCOPED_TRACE(row.found != nullptr ? "water keyed" : "no water shader");
    g_pShaderWater = row.found;
    frame(stack, [&] {
      stack.layer(8)->addModel(&pool);
      stack.layer(8)->addModel(&pane);
    });
    EXPECT_TRUE(hasColour(kWidth / 2, kHeight / 2, row.overlap));
    EXPECT_TRUE(hasColour(kWidth / 2, 40, red));  // the pane alone
  }
  g_pShaderWater = nullptr;
}

TEST_F(RenderLayersGL, AWorldPointDrawnThroughTheMainLayerShowsWhereGetProjectSays) {
  vrtest::PresentationStack stack;
  g_pShader->setFrameClearFinal(false);
  const acpCamera* camera = stack.cameras().getCamera(acpCameraManager::CAMERA_NORM);
  for (_sVector3d p : {_sVector3d{3, 2, -20}, _sVector3d{-7.5f, -1.25f, -30}, _sVector3d{0.4f, 0.3f, -5}}) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.z);
    // A quad with its upper left corner on p, reaching right and down.
    const f32 d = 0.02f * -p.z;
    const ov::_sPolyVertexP marker[6] = {{p.x, p.y, p.z},     {p.x + d, p.y, p.z}, {p.x, p.y - d, p.z},
                                         {p.x + d, p.y, p.z}, {p.x + d, p.y - d, p.z}, {p.x, p.y - d, p.z}};
    frame(stack, [&] { triangles(stack.layer(8), marker, 0xFFFFFF00u); });
    _sVector3d screen;
    camera->getProject(&screen, &p, nullptr);
    const int x = static_cast<int>(std::lround(screen.x)), y = static_cast<int>(std::lround(screen.y));
    EXPECT_TRUE(hasColour(x + 1, y + 1, 255, 255, 0)) << x << ", " << y;
    EXPECT_TRUE(hasColour(x - 2, y + 1, 0, 0, 0)) << x << ", " << y;
    EXPECT_TRUE(hasColour(x + 1, y - 2, 0, 0, 0)) << x << ", " << y;
  }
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

}  // namespace render_layers_gl_test
