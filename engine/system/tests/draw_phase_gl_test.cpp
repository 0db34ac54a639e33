// The frame's draw phase on Mesa under Xvfb with the engine's shader set:
// what the game queues in one frame shows in the next, the managers from 47
// down to 0, an unbegun manager skipped, the scissor limiting the clear only,
// occlusion results, a framebuffer-object manager copying its colour into a
// texture, a textured screen-space quad of the immediate primitives, and a
// frame drawn on request only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/database/ShapeHeader.h"
#include "engine/database/Texture.h"
#include "engine/database/tests/SceneDatabaseFixtures.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/DrawOnRequest.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/tests/LitBox.h"

namespace draw_phase_gl_test {

namespace {

using ov::_sPrimitive;
using ov::_sRender;
using ov::_sScene;
using ov::_sSceneManager;
using ov::_sSystem;
using ov::g_gl;
using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;

constexpr int kWidth = 640, kHeight = 480;
constexpr _sColor8 kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255};

class DrawPhaseGL : public vrtest::SceneDatabaseSuite {
 protected:
  void SetUp() override {
    SceneDatabaseSuite::SetUp();
    if (IsSkipped()) return;
    _sPrimitive::initializeWorkBuffer(0x40000, 0x8000);
    database = vrtest::load(vrtest::litBoxDatabase("phase"));
    ASSERT_NE(database, nullptr);
    vrtest::aimAtTheBox(camera, kWidth, kHeight);
    vrtest::lightTheBox(sun);
    box.initialize(database->getShapeHeaderByName("box"));
    box.entryWorldMatrix(&world);
    g_log.clear();
  }
  void TearDown() override {
    if (!IsSkipped()) {
      sun.terminate();
      _sPrimitive::terminateWorkBuffer();
      _sPrimitive::resetCurrentState();
    }
    SceneDatabaseSuite::TearDown();
  }

  // A manager on the whole window with this camera and background.
  void start(_sSceneManager& m, u32 number, _sColor8 background) {
    m.initialize(number);
    m.attachCamera(&camera);
    m.setBackgroundColor(background);
  }
  static void logNumber(void* manager) { g_log.push_back(static_cast<_sSceneManager*>(manager)->ulNumber); }

  std::vector<u8> pixel(int x, int y) const {
    std::vector<u8> p(4, 0);
    g_gl.glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
    return p;
  }
  ::testing::AssertionResult hasColour(int x, int y, const int rgb[3]) const {
    return vrtest::nearColour(pixel(x, y).data(), x, y, rgb);
  }
  ::testing::AssertionResult hasColour(int x, int y, _sColor8 c) const {
    const int rgb[3] = {c.r, c.g, c.b};
    return hasColour(x, y, rgb);
  }
  // A pixel rectangle of the immediate primitives, front faces away from the
  // screen (screen-space primitives cull front faces).
  static void queueRect(f32 x0, f32 y0, f32 x1, f32 y1, u32 colour, ov::_sSerial::_sTexture* texture) {
    const ov::_sPolyVertexPT v[6] = {{x0, y0, 0.5f, 0, 0}, {x0, y1, 0.5f, 0, 1}, {x1, y0, 0.5f, 1, 0},
                                     {x1, y0, 0.5f, 1, 0}, {x0, y1, 0.5f, 0, 1}, {x1, y1, 0.5f, 1, 1}};
    _sPrimitive::uColorCurrent = colour;
    _sPrimitive::pTextureCurrent = texture;
    if (texture != nullptr) {
      _sPrimitive::drawPrimitive(v, 6, ov::_sAttribute::kScreen2D, _sScene::PRIM_TRIANGLES, 0x21);
      return;
    }
    ov::_sPolyVertexP p[6];
    for (int i = 0; i < 6; ++i) p[i] = {v[i].x, v[i].y, v[i].z};
    _sPrimitive::drawPrimitive(p, 6, ov::_sAttribute::kScreen2D, _sScene::PRIM_TRIANGLES, 0x1);
  }

  static inline std::vector<u32> g_log;
  ov::_sSerial::_sSceneDatabase* database = nullptr;
  ov::_sCamera camera;
  ov::_sLight sun;
  ov::_sStandardModel box;
  _sMatrix34 world = _sMatrix34::unit;
};

TEST_F(DrawPhaseGL, AModelQueuedInOneFrameShowsInTheNext) {
  _sSceneManager layer;
  start(layer, 10, kBlack);
  _sRender::setViewport(0, 0, kWidth, kHeight);
  _sRender::clear(true, true, false, kBlue, 1.0f, 0);
  // Frame N: its draw phase finds nothing begun; the game queues the box.
  _sScene::execute();
  layer.beginPacketList();
  layer.addModel(&box);
  EXPECT_TRUE(hasColour(kWidth / 2, kHeight / 2, kBlue));
  // Frame N + 1 draws it, then rewinds the immediate buffers.
  _sScene::execute();
  EXPECT_TRUE(hasColour(kWidth / 2, kHeight / 2, vrtest::kLitBox));
  EXPECT_TRUE(hasColour(10, 10, kBlack));
  EXPECT_FALSE(layer.isBeginPacketList());
  EXPECT_EQ(box.ulFlags & ov::_sModel::FLAG_QUEUED, 0u);
  EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 0u);
}

TEST_F(DrawPhaseGL, ManagersFrom47DownTo0AndTheUnbegunSkipped) {
  _sSceneManager first, last, idle;
  start(first, 47, kRed);
  start(last, 1, kBlue);
  start(idle, 20, kGreen);
  // initialize(0) takes the first free number from 1: slot 0 is entered.
  _sSceneManager::eraseSceneManager(1);
  _sSceneManager::entrySceneManager(0, &last);
  last.ulNumber = 0;
  last.setViewport(0, 0, kWidth / 2, kHeight);
  for (_sSceneManager* m : {&first, &last, &idle}) m->setExecutePacketListStartCallback(&logNumber, m);
  first.beginPacketList();
  last.beginPacketList();
  _sSystem::ulSceneGraphTime[20] = 99;
  _sScene::execute();
  EXPECT_EQ(g_log, (std::vector<u32>{47, 0}));
  EXPECT_EQ(_sSystem::ulSceneGraphTime[20], 0u);
  EXPECT_TRUE(hasColour(100, 240, kBlue));
  EXPECT_TRUE(hasColour(500, 240, kRed));
  EXPECT_EQ(_sScene::pCurrentSceneManager, nullptr);
}

TEST_F(DrawPhaseGL, TheScissorLimitsTheClearOnly) {
  _sSceneManager under, over;
  start(under, 47, kBlue);
  start(over, 1, kRed);
  // Insets: 100 left, 50 bottom, 200 narrower, 100 lower: the clear covers
  // pixels x 100..539 and y 50..429 (top-left rows).
  over.setScissor(100, 50, 200, 100);
  under.beginPacketList();
  over.beginPacketList();
  _sPrimitive::pSceneManagerCurrent = &over;
  queueRect(0, 0, 40, kHeight, 0xFF00FF00u, nullptr);
  _sScene::execute();
  EXPECT_TRUE(hasColour(300, 240, kRed));
  EXPECT_TRUE(hasColour(600, 240, kBlue));
  EXPECT_TRUE(hasColour(300, 20, kBlue));
  EXPECT_TRUE(hasColour(300, 460, kBlue));
  // The manager's drawing is not limited.
  EXPECT_TRUE(hasColour(20, 20, kGreen));
  EXPECT_TRUE(hasColour(20, 460, kGreen));
  EXPECT_FALSE(_sRender::getEnableScissorTest());
}

TEST_F(DrawPhaseGL, OcclusionResultsOfAVisibleAndAHiddenModel) {
  if (!ov::g_glh_helper.has(ov::GLCap::occlusion_query)) GTEST_SKIP() << "no occlusion queries";
  _sSceneManager layer;
  start(layer, 3, kBlack);
  layer.setOcclusionQuery(true);
  layer.beginPacketList();
  layer.addModel(&box);
  _sScene::execute();
  EXPECT_GT(layer.getOcclusionResult(), 1000u);
  world.m[2][3] = 20;  // behind the camera
  layer.beginPacketList();
  layer.addModel(&box);
  _sScene::execute();
  EXPECT_EQ(layer.getOcclusionResult(), 0u);
}

TEST_F(DrawPhaseGL, AFrameBufferTargetCopiesItsColourIntoTheTexture) {
  if (!advertises("GL_EXT_packed_depth_stencil")) GTEST_SKIP() << "every target is a pbuffer here";
  auto make = [] { return static_cast<ov::_sSerial::_sTexture*>(ov::_sSerial::_sTexture::getClassObject()->_create()); };
  ov::_sSerial::_sTexture* colour = make();
  ov::_sSerial::_sTexture* copy = make();
  ASSERT_TRUE(_sScene::createRenderTexture(colour, 64, 64, _sScene::TEXFMT_RGBA8));
  ASSERT_TRUE(_sScene::createRenderTexture(copy, 64, 64, _sScene::TEXFMT_RGBA8));
  ov::_sSceneFrameBuffer target;
  ov::_sSceneFrameBuffer::Param param;
  param.width = param.height = 64;
  param.colorFormat = _sScene::TEXFMT_RGBA8;
  param.useFBO = true;
  param.colorTexture = colour;
  ASSERT_TRUE(target.initialize(&param));
  {
    _sSceneManager layer;
    start(layer, 4, kGreen);
    layer.setViewport(0, 0, 64, 64);
    layer.attachFrameBuffer(&target);
    layer.attachColorBuffer(copy);
    layer.beginPacketList();
    _sScene::execute();
    std::vector<u8> texels(64 * 64 * 4, 0);
    g_gl.glBindTexture(GL_TEXTURE_2D, copy->glTextureID);
    g_gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(std::vector<u8>(texels.begin(), texels.begin() + 4), (std::vector<u8>{0, 255, 0, 255}));
    EXPECT_EQ(std::vector<u8>(texels.end() - 4, texels.end()), (std::vector<u8>{0, 255, 0, 255}));
    layer.terminate();
  }
  target.terminate();
  for (ov::_sSerial::_sTexture* t : {colour, copy}) {
    _sScene::destroyRenderTexture(t);
    t->unlink();
  }
}

TEST_F(DrawPhaseGL, ATexturedScreenSpaceQuadShowsItsTexel) {
  _sSceneManager layer;
  start(layer, 2, kBlack);
  layer.beginPacketList();
  _sPrimitive::pSceneManagerCurrent = &layer;
  queueRect(100, 100, 300, 200, 0xFFFFFFFFu, database->getTextureByName("texel"));
  EXPECT_GT(_sPrimitive::getUsedVertexSize(), 0u);
  _sScene::execute();
  EXPECT_TRUE(hasColour(200, 150, vrtest::kTexel));
  EXPECT_TRUE(hasColour(50, 150, kBlack));
  EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 0u);
  _sRender::loadTexture(0, nullptr);
}

// With drawing on request, a frame nobody asked for runs its whole draw
// phase (callbacks, the end of its packet list, the rewind of the immediate
// buffers) but fills no pixel, the managers' clears included; an asked frame
// draws as usual, and the next unasked one fills none again.
TEST_F(DrawPhaseGL, AFrameNotAskedForFillsNoPixelButEndsItsPackets) {
  using ov::_sDrawOnRequest;
  _sSceneManager layer;
  start(layer, 10, kBlack);
  layer.setExecutePacketListStartCallback(&logNumber, &layer);
  _sRender::setViewport(0, 0, kWidth, kHeight);
  _sRender::clear(true, true, false, kBlue, 1.0f, 0);
  _sDrawOnRequest::setEnabled(true);
  struct Off {
    ~Off() { _sDrawOnRequest::setEnabled(false); }
  } off;
  auto frame = [&] {
    layer.beginPacketList();
    layer.addModel(&box);
    _sPrimitive::pSceneManagerCurrent = &layer;
    queueRect(0, 0, 40, 40, 0xFF00FF00u, nullptr);
    _sDrawOnRequest::beginDrawPhase(true);
    _sScene::execute();
    _sDrawOnRequest::endDrawPhase(true);
  };
  frame();
  EXPECT_FALSE(_sDrawOnRequest::frameShown());
  EXPECT_TRUE(hasColour(kWidth / 2, kHeight / 2, kBlue));
  EXPECT_TRUE(hasColour(20, 20, kBlue));
  EXPECT_TRUE(hasColour(100, 10, kBlue));
  EXPECT_EQ(g_log, (std::vector<u32>{10}));
  EXPECT_FALSE(layer.isBeginPacketList());
  EXPECT_EQ(box.ulFlags & ov::_sModel::FLAG_QUEUED, 0u);
  EXPECT_EQ(_sPrimitive::getUsedVertexSize(), 0u);

  _sDrawOnRequest::ask(1);
  frame();
  EXPECT_TRUE(_sDrawOnRequest::frameShown());
  EXPECT_TRUE(hasColour(kWidth / 2, kHeight / 2, vrtest::kLitBox));
  EXPECT_TRUE(hasColour(20, 20, kGreen));
  EXPECT_TRUE(hasColour(100, 10, kBlack));

  _sRender::clear(true, true, false, kBlue, 1.0f, 0);
  frame();
  EXPECT_FALSE(_sDrawOnRequest::frameShown());
  EXPECT_TRUE(hasColour(kWidth / 2, kHeight / 2, kBlue));
  EXPECT_EQ(g_log, (std::vector<u32>{10, 10, 10}));
}

}  // namespace

}  // namespace draw_phase_gl_test
