// Writer-made layouts drawn through the engine's frame on the software
// renderer under Xvfb: a layout camera that is an orthographic camera
// resource on a scene manager of its own, with the viewport as its reference
// size, so one layout unit is one pixel, the origin at the window centre and
// y up. One frame shows every picture side by side (a plain quad, a texture,
// tool blend modes 3 and 4 over the clear colour, a model leaf, particles, a
// quad that a module moves, a sleeping branch as the negative control,
// white quads a colour module turns red, and a screen quad with a colour a
// corner); each test checks its region, with the expected values computed
// here. The frame is kept as "layout_frame.png" in the build folder for a
// person to look at. Two more trunks play only in their own tests: senders
// rolling the layout camera and scrolling a texture (two frames kept as
// "layout_roll_1.png" and "layout_roll_3.png"), a text box over a
// coloured quad ("layout_text.png"), and four copies of a quad spread by a
// fan and four by a closed polygon ("layout_places.png").
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/database/tests/SceneDatabaseFixtures.h"
#include "engine/math/Random.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/tests/LitBox.h"
#include "engine/runtime/tools/DdsWriter.h"
#include "engine/text/FontDatabase.h"
#include "engine/text/FontManager.h"
#include "engine/text/tests/TextFixtures.h"
#include "layout/Vud/FenwirthCameraResource.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkMomServer.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/render/KfParticleBillboard.h"
#include "layout/render/QvContainer.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvPrimLow.h"
#include "layout/tests/DataInstanceFixtures.h"
#include "layout/tests/RecordingMomentum.h"

namespace layout_gl_test {

namespace {

using ov::_sScene;
using ov::_sSceneManager;

constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindowAsked = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);

constexpr u32 kLayoutManager = 2;  // not the default one (8)
constexpr u8 kLayoutCamera = 3;
constexpr int kClear[3] = {0x20, 0x40, 0x80};  // a scene manager's colour after initialize

// A rectangle of layout units: x0 < x1, y0 < y1 (y up).
struct Box {
  float x0, y0, x1, y1;
  Box inset(float d) const { return {x0 + d, y0 + d, x1 - d, y1 - d}; }
};

// Where each picture stands; the trunks of the layout, in this order.
enum Trunk { PLAIN, TEXTURED, BLEND3, BLEND4, MODEL, ASLEEP, MOVING, RED, RED_VERTICES, SCREEN, kTrunks };
// The trunks that only their own tests start, after the others.
enum ExtraTrunk { MOTION = kTrunks, TEXT, PLACES };
// MOTION: a quad of the halves texture a scroll sender moves by 0.25 a
// frame, and a leaf whose sine sender rolls the layout camera by 180° in
// the second frame (0 in the first, 0 again in the third).
constexpr Box kScroll = {500, -300, 700, -100};
// TEXT: a quad a colour module colours, and a text box of the table's text
// "SCORE $[0]" whose marker takes the table's default value "7": solid
// glyphs of 8 x 12 units advancing 10, white, their line top at kTextTop
// from kTextLeft on.
constexpr Box kTextBack = {-300, 320, 100, 375};
// PLACES: white quads of 20 units, four on a fan of radius 60 about Z around
// kFanCentre (the whole circle), four along the closed square kSquare of
// side 120 (equal spacing, the first copy 0.1 along the first side).
constexpr float kFanX = -600, kFanRadius = 60, kCopyHalf = 10;
constexpr Box kSquare = {200, -60, 320, 60};
constexpr float kTextLeft = -280, kTextTop = 365;
constexpr Box kQuad[kTrunks] = {
    {-900, 100, -700, 300},    // PLAIN
    {-600, 100, -400, 300},    // TEXTURED
    {-300, 100, -100, 300},    // BLEND3
    {100, 100, 300, 300},      // BLEND4
    {400, 100, 600, 300},      // MODEL: a 200-unit quad model placed at its centre
    {-900, -300, -700, -100},  // ASLEEP: the plain quad again, its branch asleep
    {-500, -300, -400, -200},  // MOVING: 4 units right a frame (the recording module kind)
    {100, -300, 200, -200},    // RED: a white quad a colour module turns red
    {300, -300, 400, -200},    // RED_VERTICES: the same module on the vertex colour only
    {-250, -300, -50, -100},   // SCREEN: a screen quad over the white texture, a colour a corner
};
constexpr float kMovePerFrame = 4;
// The particles: born in a box of 100 x 100 around (800, 200), 10 units
// wide, never moving.
constexpr float kParticleX = 800, kParticleY = 200, kParticleBirth = 100, kParticleSize = 10;

std::string quadLeaf(const Box& b, const std::string& extra = "") {
  auto f = [](float v) { return std::to_string(v); };
  return "    leaf kind=8 probability=100 x0=" + f(b.x0) + " y0=" + f(b.y0) + " x1=" + f(b.x1) + " y1=" + f(b.y1) +
         " " + extra + "\n      resource list=1 slot=0\n";
}

// Slot 0 a white texture, 1 the left-red right-green one, 2 the quad model,
// 3 the orthographic camera.
std::string layoutText() {
  std::string text;
  text += "trunk\n  branch id=1\n" + quadLeaf(kQuad[PLAIN]);
  text += "trunk\n  branch id=1\n" + quadLeaf(kQuad[TEXTURED]);
  text.replace(text.rfind("slot=0"), 6, "slot=1");
  text += "trunk\n  branch id=1\n" + quadLeaf(kQuad[BLEND3]);
  text += "trunk\n  branch id=1\n" + quadLeaf(kQuad[BLEND4], "flags=0x100 blendMode=4");
  text += "trunk\n  branch id=1\n    leaf kind=0 probability=100\n      resource list=1 slot=2\n";
  text += "trunk\n  branch id=1\n" + quadLeaf(kQuad[ASLEEP]);
  text += "trunk\n  branch id=1\n" + quadLeaf(kQuad[MOVING]) +
          "      momentumList\n        momentum moduleId=12 param=0x40," + std::to_string(kMovePerFrame) + "\n";
  // Colour (1, 0, 0, 1) multiplied into the leaf colour, and into the
  // vertex colour that only text and screen quads take.
  for (int target : {0, 1}) {
    text += "trunk\n  branch id=1\n" + quadLeaf(kQuad[target == 0 ? RED : RED_VERTICES]) +
            "      momentumList\n        momentum moduleId=200 param=1.0,0.0,0.0,1.0," + std::to_string(target) +
            ",0\n";
  }
  // The screen quad's leaf shows its own quad in a corner of the window; its
  // module draws the texture over the SCREEN box in screen units, its
  // corners red, green, blue and white at first, then (over frames 1 to 3)
  // the first fading to black.
  const Box& q = kQuad[SCREEN];
  auto f = [](float v) { return std::to_string(v); };
  auto corner = [&](float x, float y, const char* from, const char* to) {
    return "L(" + f(x) + ":" + f(y) + ":" + f(x) + ":" + f(y) + ":0:0:" + from + ":" + to + ":0:3)";
  };
  text += "trunk\n  branch id=1\n" + quadLeaf({-1020, -380, -1016, -376}) +
          "      momentumList\n        momentum moduleId=611 param=2,0,0,0,0,0.0,0.0,0,0,0.0,0.0,0.0,1.0,1.0," +
          corner(q.x0, q.y1, "255.0:255.0:0.0:0.0", "255.0:0.0:0.0:0.0") + "," +
          corner(q.x0, q.y0, "255.0:0.0:255.0:0.0", "255.0:0.0:255.0:0.0") + "," +
          corner(q.x1, q.y1, "255.0:0.0:0.0:255.0", "255.0:0.0:0.0:255.0") + "," +
          corner(q.x1, q.y0, "255.0:255.0:255.0:255.0", "255.0:255.0:255.0:255.0") + ",0\n";

  text += "trunk\n  branch id=1\n" + quadLeaf(kScroll);
  text.replace(text.rfind("slot=0"), 6, "slot=1");
  text +=
      "      momentumList\n        momentum moduleId=701 param=L(0),0.25,0,2,0.0,1.0\n"
      "        momentum moduleId=303 param=0,0\n"
      "    leaf kind=7 probability=100\n      momentumList\n"
      "        momentum moduleId=703 param=L(0),4.0,180.0,-180.0,0.0,0\n        momentum moduleId=452 param=0\n";

  text += "trunk\n  branch id=1\n" + quadLeaf(kTextBack) +
          "      momentumList\n        momentum moduleId=200 param=0.1,0.2,0.6,1.0,0,0\n";
  text +=
      "    leaf kind=4 probability=100\n      resource list=1 slot=4\n      momentumList\n"
      "        momentum moduleId=1001 param=0,0,0," +
      std::to_string(static_cast<int>(kTextLeft)) + "," + std::to_string(static_cast<int>(kTextTop)) +
      ",360,40,1.0,1.0,1.0,1.0,0,0,0,0,0,0,0,0\n";

  auto real = [](float v) { return std::to_string(v); };
  text += "trunk\n  branch id=1\n" +
          quadLeaf({kFanX - kCopyHalf, -kCopyHalf, kFanX + kCopyHalf, kCopyHalf}, "countMin=4") +
          "      momentumList\n        momentum moduleId=60 param=2,0,0," + real(kFanRadius) + ",0\n";
  auto point = [&](float x, float y) { return real(x) + ":" + real(y) + ":0.0:0:0"; };
  text += quadLeaf({-kCopyHalf, -kCopyHalf, kCopyHalf, kCopyHalf}, "countMin=4") +
          "      momentumList\n        momentum moduleId=63 param=1,0,4,L(" + point(kSquare.x0, kSquare.y0) + ";" +
          point(kSquare.x1, kSquare.y0) + ";" + point(kSquare.x1, kSquare.y1) + ";" + point(kSquare.x0, kSquare.y1) +
          ")\n";
  return text;
}

// A database with one texture of `width` x 1 pixels of the colours given
// (red, green, blue), nearest filtering and no mipmaps.
std::vector<u8> textureChunk(const char* name, const std::vector<std::array<u8, 3>>& pixels) {
  const ov::dds::Header header = ov::dds::pixelHeader(7, static_cast<u32>(pixels.size()), 1, 1);
  std::vector<u8> image = ov::dds::writeImage(header, {.solid = true, .rgba = {0xFF, 0xFF, 0xFF, 0xFF}});
  // A8R8G8B8 lies in memory as blue, green, red, alpha, after the header.
  u8* first = image.data() + image.size() - pixels.size() * 4;
  for (size_t i = 0; i < pixels.size(); ++i) {
    first[i * 4 + 0] = pixels[i][2];
    first[i * 4 + 1] = pixels[i][1];
    first[i * 4 + 2] = pixels[i][0];
    first[i * 4 + 3] = 0xFF;
  }
  ov::sdb::SceneBuilder b(name);
  b.addTexture("t", b.addImage("t", image), {.minFilter = 0, .magFilter = 0, .mipFilter = 3});
  return fnkwriter::sceneChunk(b);
}

// A 200-unit square quad model facing the camera, of an emissive colour.
std::vector<u8> modelChunk(const char* name) {
  ov::sdb::SceneBuilder b(name);
  auto* material = b.addMaterial("m", {.cullMode = 2, .lightingModel = 0, .emission = {40, 220, 120, 255}});
  auto* header = b.addShapeHeader("quad", {{b.addQuad("q", {.size = {200, 200, 1}}), material}});
  b.addBone(b.addSkeleton(name), "root", {.shapeHeader = header});
  return fnkwriter::sceneChunk(b);
}

// The text table of the TEXT trunk: text 0 "SCORE $[0]", default value "7".
std::vector<u8> textTableChunk() {
  using tesmir_text_table_palvoren::TesmirTextTable;
  auto* t = static_cast<TesmirTextTable*>(TesmirTextTable::getClassObject()->_create());
  t->setName("texts");
  t->setVectorSize(1);
  tesmir_text_table_palvoren::TesmirText entry;
  entry.text.set("SCORE $[0]");
  t->setTesmirText(0, entry);
  t->setDefaultDataVectorSize(1);
  tesmir_text_table_palvoren::DefaultData value;
  value.value.typeID = ov::_sFontDef::kTYPE_STRING;
  value.value.pString = "7";
  t->setDefaultData(0, value);
  std::vector<u8> chunk = fnkwriter::textTableChunk(t, "texts");
  t->unlink();
  return chunk;
}

std::vector<u8> orthographicCamera(const char* name) {
  auto* r = static_cast<fenwirth_vud::FenwirthCameraResource*>(
      fenwirth_vud::FenwirthCameraResource::getClassObject()->_create());
  r->_cameraID = kLayoutCamera;
  r->_position = {0, 0, 100};
  r->_target = {0, 0, 0};
  r->_upVector = {0, 1, 0};
  r->_fNear = 1;
  r->_fFar = 1000;
  r->_bPerspective = false;
  r->_width = kWidth;
  r->_height = kHeight;
  std::vector<u8> chunk = fnkwriter::cameraChunk(r, name);
  r->unlink();
  return chunk;
}

class LayoutPictures : public vrtest::SceneDatabaseSuite {
 protected:
  void SetUp() override {
    SceneDatabaseSuite::SetUp();
    if (IsSkipped()) return;
    ov::_sPrimitive::initializeWorkBuffer(4 << 20, 4096);
    QvContainer::Init(512);
    main.initialize(8);
    main.attachCamera(&mainCamera);
    layer.initialize(kLayoutManager);
    layer.attachCamera(&layerCamera);
    VudFenwirthSystem::initialize(1, &main, nullptr, 512);
    ASSERT_NE(VudFenwirthSystem::_pInstance, nullptr);
    const std::vector<u8> fontFile = texttest::fontBytes();
    ASSERT_EQ(font.createFromMemory(fontFile.data(), static_cast<u32>(fontFile.size()), 0), 1);
    ASSERT_TRUE(fonts.initialize(2, 512));
    fonts.ulRenderMode = 0;  // the layout camera's units, y up
    fonts.setDatabase(0, &font, &layer);
    VudFenwirthSystem::_pInstance->addSceneManager(&layer, &fonts, false, kLayoutCamera);

    fnkwriter::FnrDescription r;
    r.slots.push_back({true, 0, textureChunk("white", {{0xFF, 0xFF, 0xFF}})});
    r.slots.push_back({true, 1, textureChunk("halves", {{0xFF, 0, 0}, {0, 0xFF, 0}})});
    r.slots.push_back({true, 2, modelChunk("board")});
    r.slots.push_back({true, 3, orthographicCamera("layout_camera")});
    r.slots.push_back({true, 4, textTableChunk()});
    data = datatest::fnd(layoutText());
    res = datatest::fnr(r);
    instance = std::make_unique<FnkDataInst>(data.chunk(), data.size, false);
    instance->AttachResource(res.chunk(), res.size, 0);
    for (u32 slot = 0; slot < 4; ++slot) ASSERT_NE(instance->GetResourcePtr(static_cast<s32>(slot)), nullptr) << slot;

    momtest::RecordingMomentum::attach(&server);
    FnkAttachAllMomentums(&server);
    for (u32 i = 0; i < kTrunks; ++i) {
      trunks.push_back(std::make_unique<FnkTrunk>(1.0f));
      FnkTrunk& t = *trunks.back();
      ASSERT_EQ(t.Start(instance.get(), i, nullptr, i >= MOVING ? &server : nullptr), 1) << i;
      t._status._cameraId = kLayoutCamera;
    }
    colour(PLAIN, kPlain, 1.0f);
    colour(ASLEEP, kPlain, 1.0f);
    colour(MOVING, kPlain, 1.0f);
    colour(BLEND3, kOver, kOverAlpha);
    colour(BLEND4, kOver, kOverAlpha);
    ZvMatrixTranslateXYZ(&trunks[MODEL]->_status._coordinate, 500, 200, 0);

    KfParticleBillboardParam p{};
    p.count = 64;
    p.lifeBase = 100;
    p.birthType = 1;
    p.birthBox[0] = p.birthBox[1] = kParticleBirth;
    p.sizeBase = kParticleSize;
    for (float* c : {p.colorBirth, p.colorMiddle, p.colorDeath}) c[0] = c[1] = c[2] = c[3] = 1.0f;
    particles.assign(KfParticleBillboardCalcSize(&p) / sizeof(u64) + 1, 0);
    ov::_sRandom::initRandMT(5489);
    KfParticleBillboardInit(block(), &p, 1);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      trunks.clear();
      instance.reset();
      delete VudFenwirthSystem::_pInstance;
      VudFenwirthSystem::_pInstance = nullptr;
      fonts.unsetDatabase(0);
      fonts.terminate();
      font.destroy();
      QvContainer::DeleteAll();
      layer.terminate();
      main.terminate();
      QvPrimitiveSetType(QV_PRIMITIVE_LIST, 1);
      ov::_sPrimitive::terminateWorkBuffer();
      ov::_sPrimitive::resetCurrentState();
    }
    SceneDatabaseSuite::TearDown();
  }

  // Starts one of the trunks only their own tests play.
  void startExtra(ExtraTrunk which) {
    trunks.push_back(std::make_unique<FnkTrunk>(1.0f));
    FnkTrunk& t = *trunks.back();
    ASSERT_EQ(t.Start(instance.get(), which, nullptr, &server), 1) << which;
    t._status._cameraId = kLayoutCamera;
  }

  KfParticleBillboard* block() { return reinterpret_cast<KfParticleBillboard*>(particles.data()); }

  void colour(Trunk t, const int rgb[3], float alpha) {
    _fnkTrunkStatus& s = trunks[t]->_status;
    s._colorR = static_cast<float>(rgb[0]) / 255.0f;
    s._colorG = static_cast<float>(rgb[1]) / 255.0f;
    s._colorB = static_cast<float>(rgb[2]) / 255.0f;
    s._colorA = alpha;
  }

  // A frame of the game (the layout's trunks stepped and drawn, the
  // particles evaluated and drawn on the layout's environment) and the
  // engine's draw of what it queued; the window's pixels after it.
  void frame(bool read = true, const char* picture = "layout_frame") {
    VudFenwirthSystem* system = VudFenwirthSystem::_pInstance;
    system->preTrunkDraw();
    for (auto& t : trunks) {
      t->ServerExec(1.0f);
      t->ServerDraw();
      t->ServerPostExec();
    }
    ZvMatrix at;
    ZvMatrixInit(&at);
    ZvMatrixTranslateXYZ(&at, kParticleX, kParticleY, 0);
    KfParticleBillboardCalculateOrbit(block(), 1.0f, &at);
    QvEnv::setCurrent(kLayoutManager);
    QvParticleBillboardDraw(block());
    system->postTrunkDraw();
    _sScene::execute();
    if (!read) return;
    pixels = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/" + picture + ".png");
  }

  // The pixel at layout unit (x, y): the centre of the window is (0, 0).
  const u8* at(int x, int y) const {
    const int column = kWidth / 2 + x, row = kHeight / 2 - 1 - y;
    return &pixels[(static_cast<size_t>(row) * kWidth + column) * 4];
  }
  // Every pixel of the box within `tolerance` of rgb; the failure names the
  // first that is not.
  ::testing::AssertionResult everywhere(const Box& b, const int rgb[3], int tolerance) const {
    for (int y = static_cast<int>(b.y0); y < static_cast<int>(b.y1); ++y) {
      for (int x = static_cast<int>(b.x0); x < static_cast<int>(b.x1); ++x) {
        const u8* p = at(x, y);
        for (int c = 0; c < 3; ++c) {
          if (std::abs(p[c] - rgb[c]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "unit " << x << "," << y << " is " << int(p[0]) << "," << int(p[1]) << "," << int(p[2])
                   << ", not " << rgb[0] << "," << rgb[1] << "," << rgb[2];
          }
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
  // The ring between 2 and 6 units outside the box is the clear colour.
  ::testing::AssertionResult clearAround(const Box& b) const {
    const Box outer{b.x0 - 6, b.y0 - 6, b.x1 + 6, b.y1 + 6};
    const Box bands[4] = {{outer.x0, outer.y0, outer.x1, b.y0 - 2},
                          {outer.x0, b.y1 + 2, outer.x1, outer.y1},
                          {outer.x0, outer.y0, b.x0 - 2, outer.y1},
                          {b.x1 + 2, outer.y0, outer.x1, outer.y1}};
    for (const Box& band : bands) {
      if (auto r = everywhere(band, kClear, 1); !r) return r;
    }
    return ::testing::AssertionSuccess();
  }
  bool isClear(const u8* p) const {
    return std::abs(p[0] - kClear[0]) <= 1 && std::abs(p[1] - kClear[1]) <= 1 && std::abs(p[2] - kClear[2]) <= 1;
  }

  static constexpr int kPlain[3] = {200, 60, 20};
  static constexpr int kOver[3] = {250, 250, 250};
  static constexpr float kOverAlpha = 204.0f / 255.0f;

  // The mean x of the pixels of the colour within the box.
  double centroidX(const Box& b, const int rgb[3]) const {
    double sum = 0;
    size_t n = 0;
    for (int y = static_cast<int>(b.y0); y < static_cast<int>(b.y1); ++y) {
      for (int x = static_cast<int>(b.x0); x < static_cast<int>(b.x1); ++x) {
        const u8* p = at(x, y);
        if (std::abs(p[0] - rgb[0]) > 1 || std::abs(p[1] - rgb[1]) > 1 || std::abs(p[2] - rgb[2]) > 1) continue;
        sum += x + 0.5;
        ++n;
      }
    }
    return n != 0 ? sum / static_cast<double>(n) : 0.0;
  }

  FnkMomServer server;
  ov::_sFontDatabase font;
  ov::_sFontManager fonts;
  _sSceneManager main, layer;
  ov::_sCamera mainCamera, layerCamera;
  datatest::Image data, res;
  std::unique_ptr<FnkDataInst> instance;
  std::vector<std::unique_ptr<FnkTrunk>> trunks;
  std::vector<u64> particles;
  std::vector<u8> pixels;
};

TEST_F(LayoutPictures, AQuadLeafShowsItsColourInsideAndTheClearColourAroundIt) {
  frame();
  EXPECT_TRUE(everywhere(kQuad[PLAIN].inset(2), kPlain, 1));
  EXPECT_TRUE(clearAround(kQuad[PLAIN]));
  size_t drawn = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) drawn += isClear(&pixels[i]) ? 0 : 1;
  EXPECT_GT(drawn, 0u) << "the frame is not all clear colour";
}

TEST_F(LayoutPictures, ATextureShowsItsLeftHalfRedAndItsRightHalfGreen) {
  frame();
  const Box& q = kQuad[TEXTURED];
  const float middle = (q.x0 + q.x1) / 2;
  const int red[3] = {255, 0, 0}, green[3] = {0, 255, 0};
  EXPECT_TRUE(everywhere(Box{q.x0, q.y0, middle, q.y1}.inset(2), red, 1));
  EXPECT_TRUE(everywhere(Box{middle, q.y0, q.x1, q.y1}.inset(2), green, 1));
}

TEST_F(LayoutPictures, ToolBlendModesThreeAndFourOverTheClearColour) {
  frame();
  // The vertex alpha is the colour's byte: a = 204 / 255.
  const float a = kOverAlpha;
  int mix[3], sum[3];
  for (int c = 0; c < 3; ++c) {
    mix[c] = static_cast<int>(std::lround(a * kOver[c] + (1 - a) * kClear[c]));
    sum[c] = std::min(255, static_cast<int>(std::lround(a * kOver[c] + kClear[c])));
  }
  EXPECT_TRUE(everywhere(kQuad[BLEND3].inset(2), mix, 1)) << "a * src + (1 - a) * dst";
  EXPECT_TRUE(everywhere(kQuad[BLEND4].inset(2), sum, 1)) << "a * src + dst, saturating";
  EXPECT_EQ(sum[1], 255) << "the case saturates";
}

TEST_F(LayoutPictures, AModelLeafShowsTheQuadModelWhereItsTrunkPutsIt) {
  frame();
  const Box& q = kQuad[MODEL];
  size_t lit = 0, total = 0;
  for (int y = static_cast<int>(q.y0) + 2; y < static_cast<int>(q.y1) - 2; ++y) {
    for (int x = static_cast<int>(q.x0) + 2; x < static_cast<int>(q.x1) - 2; ++x) {
      lit += isClear(at(x, y)) ? 0 : 1;
      ++total;
    }
  }
  EXPECT_EQ(lit, total) << "the model covers its square";
  EXPECT_TRUE(clearAround(q));
}

TEST_F(LayoutPictures, EveryLitParticlePixelLiesInsideTheBoxOfTheParameters) {
  frame();
  // Centres within half the birth box of the emitter, each quad half its
  // size around its centre (no rotation), and a pixel for rasterisation.
  const float reach = kParticleBirth / 2 + kParticleSize / 2 + 1;
  const Box box{kParticleX - reach, kParticleY - reach, kParticleX + reach, kParticleY + reach};
  size_t lit = 0, outside = 0;
  for (int y = -kHeight / 2; y < kHeight / 2; ++y) {
    for (int x = static_cast<int>(box.x0) - 50; x < static_cast<int>(box.x1) + 50; ++x) {
      if (x >= kWidth / 2 || isClear(at(x, y))) continue;
      const bool inside = x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
      lit += inside ? 1 : 0;
      outside += inside ? 0 : 1;
    }
  }
  EXPECT_GT(lit, 0u);
  EXPECT_EQ(outside, 0u);
}

TEST_F(LayoutPictures, AModuleMovingItsLeafShowsTheQuadFurtherEachFrame) {
  const Box& q = kQuad[MOVING];
  const Box around{q.x0 - 20, q.y0 - 4, q.x1 + 40, q.y1 + 4};
  const double start = (q.x0 + q.x1) / 2;
  frame();  // local time 0: where the layout puts it
  EXPECT_NEAR(centroidX(around, kPlain), start, 0.5);
  frame(false);
  frame();
  EXPECT_NEAR(centroidX(around, kPlain), start + 2 * kMovePerFrame, 0.5) << "two frames later";
  EXPECT_TRUE(everywhere(Box{q.x0 + 2 * kMovePerFrame, q.y0, q.x1 + 2 * kMovePerFrame, q.y1}.inset(2), kPlain, 1));
}

TEST_F(LayoutPictures, ASleepingBranchLeavesItsRegionClear) {
  frame();
  EXPECT_TRUE(everywhere(kQuad[ASLEEP].inset(2), kPlain, 1)) << "awake it shows like its twin";
  ASSERT_EQ(trunks[ASLEEP]->SleepBranch(1), 1);
  frame();
  EXPECT_TRUE(everywhere(kQuad[ASLEEP].inset(-6), kClear, 1));
  EXPECT_TRUE(everywhere(kQuad[PLAIN].inset(2), kPlain, 1)) << "its twin beside it still shows";
}

TEST_F(LayoutPictures, AColourModuleTurnsAWhiteQuadRedOnlyThroughTheLeafColour) {
  frame();
  const int red[3] = {255, 0, 0}, white[3] = {255, 255, 255};
  EXPECT_TRUE(everywhere(kQuad[RED].inset(2), red, 1));
  EXPECT_TRUE(clearAround(kQuad[RED]));
  EXPECT_TRUE(everywhere(kQuad[RED_VERTICES].inset(2), white, 1)) << "a quad leaf does not take the vertex colour";
}

TEST_F(LayoutPictures, AScreenQuadShowsItsCornerColoursAndFadesOneAsItsTrackSays) {
  const Box& q = kQuad[SCREEN];
  // A pixel a few units inside each corner: its own colour dominates there.
  auto near = [&](float x, float y) { return at(static_cast<int>(x), static_cast<int>(y)); };
  frame();
  const u8* topLeft = near(q.x0 + 3, q.y1 - 4);
  const u8* bottomLeft = near(q.x0 + 3, q.y0 + 3);
  const u8* topRight = near(q.x1 - 4, q.y1 - 4);
  const u8* bottomRight = near(q.x1 - 4, q.y0 + 3);
  EXPECT_GT(topLeft[0], 200);
  EXPECT_LT(topLeft[1], 60);
  EXPECT_GT(bottomLeft[1], 200);
  EXPECT_LT(bottomLeft[0], 60);
  EXPECT_GT(topRight[2], 200);
  EXPECT_LT(topRight[0], 60);
  EXPECT_GT(bottomRight[0], 200);
  EXPECT_GT(bottomRight[1], 200);
  EXPECT_GT(bottomRight[2], 200);
  EXPECT_TRUE(clearAround(q));
  // The first corner's colour track runs from red to black over counter
  // values 0 to 3, a frame behind: black from the fifth frame on.
  for (int f = 0; f < 4; ++f) frame(false);
  frame();
  const u8* faded = near(q.x0 + 3, q.y1 - 4);
  EXPECT_LT(faded[0], 60);
  EXPECT_LT(faded[1], 60);
}

TEST_F(LayoutPictures, SendersRollTheLayoutCameraAndScrollATexture) {
  startExtra(MOTION);
  const int red[3] = {255, 0, 0}, green[3] = {0, 255, 0};
  const float middle = (kScroll.x0 + kScroll.x1) / 2;
  // The first frame: no roll, no scroll.
  frame(true, "layout_roll_1");
  EXPECT_TRUE(everywhere(Box{kScroll.x0, kScroll.y0, middle, kScroll.y1}.inset(2), red, 1));
  EXPECT_TRUE(everywhere(Box{middle, kScroll.y0, kScroll.x1, kScroll.y1}.inset(2), green, 1));
  EXPECT_TRUE(everywhere(kQuad[RED].inset(2), red, 1));
  // The engine takes the camera as each frame begins, so the roll of the
  // second frame (counter 1: 180°) shows in the third: the picture turned
  // half a turn about the window's centre, (x, y) showing what stood at
  // (-x, -y); the texture by then moved half along the quad, whose first
  // half (now the right one) is green.
  frame(false);
  frame(true, "layout_roll_3");
  const Box turned{-kScroll.x1, -kScroll.y1, -kScroll.x0, -kScroll.y0};
  const float half = (turned.x0 + turned.x1) / 2;
  EXPECT_TRUE(everywhere(Box{half, turned.y0, turned.x1, turned.y1}.inset(3), green, 1));
  EXPECT_TRUE(everywhere(Box{turned.x0, turned.y0, half, turned.y1}.inset(3), red, 1));
  const Box& q = kQuad[RED];
  EXPECT_TRUE(everywhere(Box{-q.x1, -q.y1, -q.x0, -q.y0}.inset(3), red, 1)) << "the red quad turned";
}

TEST_F(LayoutPictures, ATextBoxPrintsItsTextWithTheValueOverAColouredQuad) {
  startExtra(TEXT);
  frame(true, "layout_text");
  // The quad's colour: white times (0.1, 0.2, 0.6).
  const int back[3] = {25, 51, 153}, white[3] = {255, 255, 255};
  // The middle of the k-th character's cell (the glyph's bearing and the
  // pixel grid move its edges by a unit or two).
  const auto cell = [](int k) {
    const float x = kTextLeft + 10.0f * static_cast<float>(k);
    return Box{x + 3, kTextTop - 10, x + 7, kTextTop - 2};
  };
  // "SCORE 7": glyphs in cells 0 to 4 and 6, the space and what follows the
  // value showing the quad.
  for (int k : {0, 1, 2, 3, 4, 6}) EXPECT_TRUE(everywhere(cell(k), white, 2)) << "cell " << k;
  for (int k : {5, 7, 8, 9}) EXPECT_TRUE(everywhere(cell(k), back, 2)) << "cell " << k;
  EXPECT_TRUE(everywhere(Box{kTextBack.x0, kTextBack.y0, kTextBack.x1, kTextTop - 14}.inset(2), back, 2))
      << "below the line";
}

TEST_F(LayoutPictures, AFanAndAPolygonPutEachCopyOfTheirQuadWhereItsIndexSays) {
  startExtra(PLACES);
  frame(true, "layout_places");
  const int white[3] = {255, 255, 255};
  const struct {
    const char* name;
    float x, y;
  } copies[] = {
      {"fan copy 0, angle 0", kFanX + kFanRadius, 0},
      {"fan copy 1, a quarter turn", kFanX, kFanRadius},
      {"fan copy 2, a half turn", kFanX - kFanRadius, 0},
      {"fan copy 3", kFanX, -kFanRadius},
      {"polygon copy 0, 0.1 along the first side", kSquare.x0 + 0.1f, kSquare.y0},
      {"polygon copy 1, a quarter of the way round", kSquare.x1, kSquare.y0},
      {"polygon copy 2", kSquare.x1, kSquare.y1},
      {"polygon copy 3", kSquare.x0, kSquare.y1},
  };
  for (const auto& c : copies) {
    EXPECT_TRUE(everywhere(Box{c.x - kCopyHalf, c.y - kCopyHalf, c.x + kCopyHalf, c.y + kCopyHalf}.inset(2), white, 1))
        << c.name;
  }
  EXPECT_TRUE(everywhere(Box{kFanX - 30, -30, kFanX + 30, 30}, kClear, 1)) << "nothing left at the fan's centre";
  EXPECT_TRUE(everywhere(kSquare.inset(kCopyHalf + 2), kClear, 1)) << "nothing inside the square";
}

TEST_F(LayoutPictures, TheRendererIsMesasSoftwareRenderer) {
  const char* renderer = reinterpret_cast<const char*>(ov::g_gl.glGetString(GL_RENDERER));
  ASSERT_NE(renderer, nullptr);
  EXPECT_NE(std::string(renderer).find("llvmpipe"), std::string::npos) << renderer;
}

}  // namespace

}  // namespace layout_gl_test
