// Model drawing on Mesa under Xvfb with the engine's shader set: a box from a
// database written by the scene builder and loaded into the table, drawn
// through explicit _sRenderModel calls with a camera and one directional
// light, then as three instances, then immediate triangles with a colour and
// a texel. Each frame is kept as a PNG beside the test for a person to look
// at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/database/ShapeHeader.h"
#include "engine/database/tests/SceneDatabaseFixtures.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/RenderModel.h"
#include "engine/runtime/scene/tests/LitBox.h"

namespace render_model_gl_test {

namespace {

using namespace ov::sdb;
using ov::_sRender;
using ov::_sRenderModel;
using ov::_sScene;
using ov::_sSystem;
using ov::g_gl;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector4d;

constexpr int kWidth = 640, kHeight = 480;
constexpr _sColor8 kBackground{0x10, 0x20, 0x40, 0xFF};

struct Rect {
  int x0, y0, x1, y1;  // pixels, top left origin, inclusive
};

class RenderModelGL : public vrtest::SceneDatabaseSuite {
 protected:
  void SetUp() override {
    SceneDatabaseSuite::SetUp();
    if (IsSkipped()) return;
    database = vrtest::load(vrtest::litBoxDatabase("drawn"));
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(database->getStateByName("lit")->pShader, _sScene::pShaderManager->getShaderByName("s_L"));

    vrtest::aimAtTheBox(camera, kWidth, kHeight);
    vrtest::lightTheBox(sun);

    model.initialize(database->getShapeHeaderByName("box"));
    model.entryWorldMatrix(&world);
    model.getLightInfo() = ov::_sLight::LightInfo;
  }
  void TearDown() override {
    if (!IsSkipped()) sun.terminate();
    SceneDatabaseSuite::TearDown();
  }

  void clear() {
    _sRender::setViewport(0, 0, kWidth, kHeight);
    _sRender::clear(true, true, false, kBackground, 1.0f, 0);
  }
  // The model through the calls a scene manager's shape drawing makes.
  void drawModel() {
    _sRenderModel::setMatrix(world, camera.mtxView, camera.mtxProj);
    _sRenderModel::setCamera(camera.vPosition, camera.vDirection);
    _sRenderModel::setLight(&model);
    const _sShapeHeader* header = model.getShapeHeader();
    for (s32 i = 0; i < header->getShapeNumber(); ++i) {
      _sRenderModel::drawShapeOnes(&model, header->getShape(i)->state, header->getShape(i)->displayList, i);
    }
  }
  // Reads the frame (top row first) and keeps it as a PNG.
  void readFrame(const char* name) {
    frame = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/" + name + ".png");
  }
  const u8* at(int x, int y) const { return &frame[(static_cast<size_t>(y) * kWidth + x) * 4]; }
  ::testing::AssertionResult hasColour(int x, int y, const int rgb[3]) const {
    return vrtest::nearColour(at(x, y), x, y, rgb);
  }
  // The screen rectangle of the face z = 1 of the box (-1..1) under a world
  // matrix.
  Rect frontFace(const _sMatrix34& m) const {
    ov::_sSerial::_sMatrix44 all;
    all.setMul(camera.mtxProj, camera.mtxView);
    f32 minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (f32 x : {-1.0f, 1.0f}) {
      for (f32 y : {-1.0f, 1.0f}) {
        const f32 p[4] = {m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] + m.m[0][3],
                          m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] + m.m[1][3],
                          m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] + m.m[2][3], 1};
        f32 clip[4];
        for (int r = 0; r < 4; ++r) clip[r] = all.m[r][0] * p[0] + all.m[r][1] * p[1] + all.m[r][2] * p[2] + all.m[r][3];
        const f32 sx = (clip[0] / clip[3] + 1) / 2 * kWidth, sy = (1 - clip[1] / clip[3]) / 2 * kHeight;
        minX = std::min(minX, sx), maxX = std::max(maxX, sx), minY = std::min(minY, sy), maxY = std::max(maxY, sy);
      }
    }
    return {static_cast<int>(std::lround(minX)), static_cast<int>(std::lround(minY)),
            static_cast<int>(std::lround(maxX)) - 1, static_cast<int>(std::lround(maxY)) - 1};
  }
  // Every probe two pixels inside the rectangle has the colour; with
  // `alone`, every probe two pixels outside it the background (a box seen off
  // its axis shows a side there).
  void expectRect(const Rect& r, const int rgb[3], bool alone = true) const {
    const int background[3] = {kBackground.r, kBackground.g, kBackground.b};
    for (int i = 0; i <= 8; ++i) {
      const int x = r.x0 + 2 + (r.x1 - r.x0 - 4) * i / 8, y = r.y0 + 2 + (r.y1 - r.y0 - 4) * i / 8;
      EXPECT_TRUE(hasColour(x, r.y0 + 2, rgb));
      EXPECT_TRUE(hasColour(x, r.y1 - 2, rgb));
      EXPECT_TRUE(hasColour(r.x0 + 2, y, rgb));
      EXPECT_TRUE(hasColour(r.x1 - 2, y, rgb));
      EXPECT_TRUE(hasColour(x, y, rgb));
      if (!alone) continue;
      EXPECT_TRUE(hasColour(x, r.y0 - 3, background));
      EXPECT_TRUE(hasColour(x, r.y1 + 3, background));
      EXPECT_TRUE(hasColour(r.x0 - 3, y, background));
      EXPECT_TRUE(hasColour(r.x1 + 3, y, background));
    }
  }

  _sSceneDatabase* database = nullptr;
  ov::_sCamera camera;
  ov::_sLight sun;
  ov::_sStandardModel model;
  _sMatrix34 world = _sMatrix34::unit;
  std::vector<u8> frame;
};

// light ambient x material ambient + light diffuse x material diffuse x 1,
// in 0..255: (0.5 x 100 + 0.6 x 200, 0.5 x 150 + 0.8 x 100, 0.5 x 200 + 0.4 x 50).
constexpr const int (&kLit)[3] = vrtest::kLitBox;

TEST_F(RenderModelGL, ALitBoxCoversItsFrontFace) {
  clear();
  drawModel();
  readFrame("render_model_box");
  const Rect face = frontFace(world);
  EXPECT_GT(face.x1 - face.x0, 100);
  EXPECT_GT(face.y1 - face.y0, 100);
  expectRect(face, kLit);
}

TEST_F(RenderModelGL, ThreeInstanceMatricesDrawThreeBoxes) {
  model.setInstanceMaxNumber(3);
  model.setInstanceNumber(3);
  const f32 xs[3] = {-2.5f, 0.0f, 2.5f};
  for (int i = 0; i < 3; ++i) {
    _sMatrix34& m = model.getInstanceWorldMatrixList()[i];
    m = _sMatrix34::unit;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 0.5f;
    m.m[0][3] = xs[i];
    m.m[1][3] = i == 1 ? 1.0f : 0.0f;
  }
  clear();
  drawModel();
  readFrame("render_model_instances");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    expectRect(frontFace(model.getInstanceWorldMatrixList()[i]), kLit, false);
  }
  // The model's own world matrix draws nothing: the middle of the screen,
  // below the raised middle box, stays empty.
  const int background[3] = {kBackground.r, kBackground.g, kBackground.b};
  EXPECT_TRUE(hasColour(kWidth / 2, kHeight / 2 + 20, background));
  // The sides facing the middle are lit by the ambient light alone.
  const Rect right = frontFace(model.getInstanceWorldMatrixList()[2]);
  const int sideLit[3] = {50, 75, 100};
  EXPECT_TRUE(hasColour(right.x0 - 3, (right.y0 + right.y1) / 2, sideLit));
}

TEST_F(RenderModelGL, ImmediateTrianglesShowTheirColourAndTexel) {
  clear();
  drawModel();  // leaves a lit program and the box's material state behind
  _sRender::set2DScreenMatrix();
  _sRender::setMaterialColor({1, 1, 1, 1});
  _sRender::setDepthMode(_sScene::DEPTHBUFFER_NONE, _sScene::CMP_LEQUAL, false);
  g_gl.glDisable(GL_CULL_FACE);
  _sRender::bk_CullMode = _sScene::CULL_NONE;
  const ov::_sPolyVertexPC coloured[3] = {
      {20, 20, 0.5f, {30, 200, 90, 255}}, {220, 20, 0.5f, {30, 200, 90, 255}}, {20, 220, 0.5f, {30, 200, 90, 255}}};
  _sRender::drawPrimitive(_sScene::PRIM_TRIANGLES, 3, coloured);
  const ov::_sPolyVertexPT textured[3] = {
      {620, 460, 0.5f, 0.5f, 0.5f}, {420, 460, 0.5f, 0.5f, 0.5f}, {620, 260, 0.5f, 0.5f, 0.5f}};
  _sRender::drawPrimitive(_sScene::PRIM_TRIANGLES, 3, textured, database->getTextureByName("texel"));
  readFrame("render_model_immediate");
  const int green[3] = {30, 200, 90};
  EXPECT_TRUE(hasColour(60, 60, green));
  EXPECT_TRUE(hasColour(580, 420, vrtest::kTexel));
  EXPECT_TRUE(hasColour(kWidth / 2, kHeight / 2, kLit));  // the box under them
  const int background[3] = {kBackground.r, kBackground.g, kBackground.b};
  EXPECT_TRUE(hasColour(200, 200, background));
  _sRender::loadTexture(0, nullptr);
}

// The database warm-up as the engine's start installs it: one shape drawn per
// material and vertex layout as the database loads, nothing of it reaching
// the frame, the scissor test and box as they were, and the box drawn after
// it as without it.
TEST_F(RenderModelGL, TheWarmUpDrawsEachMaterialOnceAndLeavesTheFrameAsItWas) {
  SceneBuilder b("warm");
  auto* lit = b.addMaterial("lit", {.shaderDesc = 0x102});
  auto* texel = b.addTexture("texel", b.addImage("texel", ov::dds::pixelHeader(7, 4, 4, 1), {.solid = true}));
  auto* textured = b.addMaterial("textured", {.shaderDesc = 0x10102, .textures = {texel}});
  b.addShapeHeader("a", {{b.addQuad("a", {.format = "PN", .size = {4, 4, 0}}), lit}});
  b.addShapeHeader("b", {{b.addQuad("b", {.format = "PN", .size = {4, 4, 0}}), lit}});
  b.addShapeHeader("c", {{b.addQuad("c", {.format = "PNT", .size = {4, 4, 0}}), textured}});

  static const _sSceneDatabase* s_prepared = nullptr;
  static u32 s_drawn = 0;
  struct Restore {
    ~Restore() { _sSceneDatabase::fpPrepareDraw = nullptr; }
  } restore;
  _sSceneDatabase::fpPrepareDraw = [](_sSceneDatabase* db) {
    s_prepared = db;
    s_drawn = _sRenderModel::prepareDatabase(db);
  };
  clear();
  // The constants of the box in view: a draw that were not hidden would show.
  _sRenderModel::setMatrix(world, camera.mtxView, camera.mtxProj);
  _sRenderModel::setCamera(camera.vPosition, camera.vDirection);
  _sRenderModel::setLight(&model);
  g_gl.glScissor(1, 2, 3, 4);
  readFrame("render_model_before_warm_up");
  const std::vector<u8> before = frame;
  _sSceneDatabase* warm = vrtest::load(b.bytes());
  ASSERT_NE(warm, nullptr);
  EXPECT_EQ(s_prepared, warm);
  EXPECT_EQ(s_drawn, 2u);
  readFrame("render_model_after_warm_up");
  EXPECT_TRUE(frame == before);
  GLint scissorTest = 1;
  g_gl.glGetIntegerv(GL_SCISSOR_TEST, &scissorTest);
  EXPECT_EQ(scissorTest, 0);
  GLint box[4] = {};
  g_gl.glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{1, 2, 3, 4}));

  drawModel();
  readFrame("render_model_box_after_warm_up");
  expectRect(frontFace(world), kLit);
}

}  // namespace

}  // namespace render_model_gl_test
