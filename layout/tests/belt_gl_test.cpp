// The history ribbons drawn through the engine's frame on the software
// renderer under Xvfb, through an orthographic layout camera on a scene
// manager of its own (one unit a pixel, the origin at the window centre, y
// up): a blur belt (120) behind a blade of the fixture model swinging about
// its hilt, and a billboard tail (122) behind a leaf running round a
// circle, both white over a white texture and fading towards their old
// ends. The frame is kept as "belt_frame.png" in the build folder. A smoke
// frame draws a belt with frame-buffer UVs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "anim/SceneObject.h"
#include "engine/database/tests/SceneDatabaseFixtures.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/runtime/scene/tests/LitBox.h"
#include "engine/runtime/tools/DdsWriter.h"
#include "layout/Vud/FenwirthCameraResource.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkMomServer.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/render/QvContainer.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvPrimLow.h"
#include "layout/render/QvResource.h"
#include "layout/tests/DataInstanceFixtures.h"

namespace belt_gl_test {

namespace {

constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindowAsked = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);

constexpr u32 kLayer = 2;
constexpr u8 kCamera = 3;
constexpr int kClear[3] = {0x20, 0x40, 0x80};

// The blade: hilt at (-500, 0), 200 long; it swings 0.1 rad a frame from
// straight up towards -x, so its tip sweeps an arc to the left.
constexpr float kHiltX = -500, kBlade = 200, kSwing = 0.1f;
// The node belt's chain: hilt, tip and a point kPoint beyond the tip, the
// whole blade placed kChainY lower by its trunk.
constexpr float kPoint = 100, kChainY = -300;
// The tail's leaf runs round a circle of 150 about (500, 0), 0.1 rad a
// frame counter-clockwise from its right-hand point.
constexpr float kCircleX = 500, kRadius = 150, kTurn = 0.1f;
constexpr int kFrames = 12;

// A white texture of one pixel.
std::vector<u8> whiteChunk(const char* name) {
  const ov::dds::Header header = ov::dds::pixelHeader(7, 1, 1, 1);
  ov::sdb::SceneBuilder b(name);
  b.addTexture("t", b.addImage("t", ov::dds::writeImage(header, {.solid = true, .rgba = {0xFF, 0xFF, 0xFF, 0xFF}})),
               {.minFilter = 0, .magFilter = 0, .mipFilter = 3});
  return fnkwriter::sceneChunk(b);
}

std::vector<u8> orthographicCamera(const char* name) {
  auto* r = static_cast<fenwirth_vud::FenwirthCameraResource*>(
      fenwirth_vud::FenwirthCameraResource::getClassObject()->_create());
  r->_cameraID = kCamera;
  // Far off, so that the tail's sides, which face the eye, lie nearly in
  // the picture's plane.
  r->_position = {0, 0, 5000};
  r->_target = {0, 0, 0};
  r->_upVector = {0, 1, 0};
  r->_fNear = 1;
  r->_fFar = 10000;
  r->_bPerspective = false;
  r->_width = kWidth;
  r->_height = kHeight;
  std::vector<u8> chunk = fnkwriter::cameraChunk(r, name);
  r->unlink();
  return chunk;
}

// A leaf of 2 units, out of the way, carrying the module.
std::string leafWith(const std::string& momentum) {
  return "    leaf kind=8 probability=100 x0=-1 y0=-1 x1=1 y1=1\n      resource list=1 slot=0\n"
         "      momentumList\n        " +
         momentum + "\n";
}

std::string beltMomentum(int uvMode) {
  // Edge A on the hilt, edge B on the tip; white, alpha 1 at the head and
  // falling 0.08 a pair over 12 pairs; a history of 8.
  const std::string edge = "1.0,1.0,1.0,1.0,0,0.0,0.0,";
  return "momentum moduleId=120 param=0,0.0,-1.0,4.0,8,11,0.08," + std::to_string(uvMode) + ",3,0,0.0,0.0,0.0," + edge +
         "1,0.0,0.0,0.0," + edge + "0.0,0.0,2048.0,0.0,768.0";
}

// White, 24 wide at the head and 4 at the tail, alpha falling 0.08 a pair.
const char* kTail =
    "momentum moduleId=122 param=0,0.0,-1.0,1.0,8,11,0.08,0,3,-1,24.0,4.0,0,0,0.0,0.0,0.0,1.0,1.0,1.0,1.0,0.0,"
    "0.0,2048.0,0.0,768.0";

// A node belt of 8 pairs along hilt, tip and point, 30 wide, white, four
// frames a key.
const char* kNodeBelt =
    "momentum moduleId=121 param=8,4,0.0,0,3,L(0:30.0:0.0:0.0:0.0:1.0:1.0:1.0:1.0;1:30.0:0.0:0.0:0.0:1.0:1.0:1.0:1.0;"
    "2:30.0:0.0:0.0:0.0:1.0:1.0:1.0:1.0)";

class BeltPictures : public vrtest::SceneDatabaseSuite {
 protected:
  void SetUp() override {
    SceneDatabaseSuite::SetUp();
    if (IsSkipped()) return;
    ov::_sPrimitive::initializeWorkBuffer(4 << 20, 4096);
    QvContainer::Init(512);
    main.initialize(8);
    main.attachCamera(&mainCamera);
    layer.initialize(kLayer);
    layer.attachCamera(&layerCamera);
    VudFenwirthSystem::initialize(1, &main, nullptr, 512);
    ASSERT_NE(VudFenwirthSystem::_pInstance, nullptr);
    VudFenwirthSystem::_pInstance->addSceneManager(&layer, nullptr, false, kCamera);

    auto* header = blade.addShapeHeader("quad", {{blade.addQuad("q"), blade.addMaterial("m")}});
    auto* skeleton = blade.addSkeleton("blade");
    blade.addBone(skeleton, "hilt", {.shapeHeader = header});
    blade.addBone(skeleton, "tip", {.parent = "hilt", .translation = {0, kBlade, 0}});
    blade.addBone(skeleton, "point", {.parent = "tip", .translation = {0, kPoint, 0}});
    model = std::make_unique<QvModel>(blade.database(), false);
    object = std::make_unique<QvObject3D>(model.get(), nullptr);

    fnkwriter::FnrDescription r;
    r.slots.push_back({true, 0, whiteChunk("white")});
    r.slots.push_back({true, 1, orthographicCamera("layout_camera")});
    const std::string text = "trunk\n  branch id=0 coordinateMode=1 node=-1\n" + leafWith(beltMomentum(0)) +
                             "trunk\n  branch id=0\n" + leafWith(kTail) +
                             "trunk\n  branch id=0 coordinateMode=1 node=-1\n" + leafWith(beltMomentum(2)) +
                             "trunk\n  branch id=0 coordinateMode=1 node=-1\n" + leafWith(kNodeBelt);
    data = datatest::fnd(text);
    res = datatest::fnr(r);
    instance = std::make_unique<FnkDataInst>(data.chunk(), data.size, false);
    instance->AttachResource(res.chunk(), res.size, 0);
    FnkAttachAllMomentums(&server);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      trunks.clear();
      instance.reset();
      object.reset();
      model.reset();
      delete VudFenwirthSystem::_pInstance;
      VudFenwirthSystem::_pInstance = nullptr;
      QvContainer::DeleteAll();
      layer.terminate();
      main.terminate();
      QvPrimitiveSetType(QV_PRIMITIVE_LIST, 1);
      ov::_sPrimitive::terminateWorkBuffer();
      ov::_sPrimitive::resetCurrentState();
    }
    SceneDatabaseSuite::TearDown();
  }

  FnkTrunk& start(u32 index) {
    trunks.push_back(std::make_unique<FnkTrunk>(1.0f));
    FnkTrunk& t = *trunks.back();
    EXPECT_EQ(t.Start(instance.get(), index, nullptr, &server), 1) << index;
    t._status._cameraId = kCamera;
    if (index != 1) t.SetCoordinateObject(object.get());
    return t;
  }
  // The blade's angle from straight up (towards -x) in frame f.
  static float swing(int f) { return kSwing * static_cast<float>(f); }
  static float turn(int f) { return kTurn * static_cast<float>(f); }
  void frame(int f, bool read, const char* picture = "belt_frame") {
    // The hilt turned about z by the swing, standing at (kHiltX, 0).
    auto* hilt = static_cast<ov::_sSceneNode*>(object->_pSceneObject->_pTreeArray[0]->getNode(0));
    ov::_sSerial::_sMatrix34 m = ov::_sSerial::_sMatrix34::unit;
    const float a = swing(f);
    m.m[0][0] = std::cos(a), m.m[0][1] = -std::sin(a), m.m[0][3] = kHiltX;
    m.m[1][0] = std::sin(a), m.m[1][1] = std::cos(a);
    hilt->setLocalMatrix(&m);
    for (auto& t : trunks) {
      if (t.get() == tail) {
        ZvMatrixInit(&t->_status._coordinate);
        ZvMatrixTranslateXYZ(&t->_status._coordinate, kCircleX + kRadius * std::cos(turn(f)),
                             kRadius * std::sin(turn(f)), 0);
      }
    }
    VudFenwirthSystem* system = VudFenwirthSystem::_pInstance;
    system->preTrunkDraw();
    for (auto& t : trunks) {
      t->ServerExec(1.0f);
      t->ServerDraw();
      t->ServerPostExec();
    }
    system->postTrunkDraw();
    ov::_sScene::execute();
    if (read) pixels = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/" + picture + ".png");
  }
  const u8* at(float x, float y) const {
    const int column = kWidth / 2 + static_cast<int>(std::floor(x)),
              row = kHeight / 2 - 1 - static_cast<int>(std::floor(y));
    return &pixels[(static_cast<size_t>(row) * kWidth + column) * 4];
  }
  // How far the pixel is from the clear colour towards white: 0 clear, 1
  // white (the mean over the three channels).
  double whiteness(float x, float y) const {
    const u8* p = at(x, y);
    double sum = 0;
    for (int c = 0; c < 3; ++c) sum += (p[c] - kClear[c]) / static_cast<double>(255 - kClear[c]);
    return sum / 3.0;
  }

  FnkMomServer server;
  ov::_sSceneManager main, layer;
  ov::_sCamera mainCamera, layerCamera;
  ov::sdb::SceneBuilder blade{"blade"};
  std::unique_ptr<QvModel> model;
  std::unique_ptr<QvObject3D> object;
  datatest::Image data, res;
  std::unique_ptr<FnkDataInst> instance;
  std::vector<std::unique_ptr<FnkTrunk>> trunks;
  FnkTrunk* tail = nullptr;
  std::vector<u8> pixels;
};

TEST_F(BeltPictures, TheBeltAndTheTailShowAlongTheirRecentPathsAndFadeTowardsTheirOldEnds) {
  start(0);
  tail = &start(1);
  for (int f = 0; f < kFrames; ++f) frame(f, f + 1 == kFrames);
  const int last = kFrames - 1;
  // The belt: the middle of the blade now, and a few frames back.
  auto blade = [&](int f, float along) {
    const float a = swing(f);
    return std::pair<float, float>{kHiltX - std::sin(a) * kBlade * along, std::cos(a) * kBlade * along};
  };
  const auto [hx, hy] = blade(last, 0.6f);
  const auto [ox, oy] = blade(last - 6, 0.6f);
  EXPECT_GT(whiteness(hx, hy), 0.7) << "the head of the belt on the blade";
  EXPECT_GT(whiteness(ox, oy), 0.05) << "the belt along the swept arc";
  EXPECT_LT(whiteness(ox, oy), whiteness(hx, hy) - 0.1) << "fading towards the old end";
  const float right = kHiltX + 40;  // right of the blade's start: never swept
  EXPECT_LT(whiteness(right, 100), 0.02);
  // The tail: on the circle at the leaf, and a few frames behind it.
  auto circle = [&](int f) {
    return std::pair<float, float>{kCircleX + kRadius * std::cos(turn(f)), kRadius * std::sin(turn(f))};
  };
  const auto [tx, ty] = circle(last);
  const auto [bx, by] = circle(last - 1);
  const auto [cx, cy] = circle(last - 6);
  EXPECT_GT(whiteness((tx + bx) / 2, (ty + by) / 2), 0.6) << "the tail just behind its leaf";
  EXPECT_GT(whiteness(cx, cy), 0.05) << "the tail along its path";
  EXPECT_LT(whiteness(cx, cy), whiteness((tx + bx) / 2, (ty + by) / 2) - 0.1) << "fading towards the old end";
  EXPECT_LT(whiteness(kCircleX, 0), 0.02) << "the circle's centre stays clear";
}

TEST_F(BeltPictures, ANodeBeltLiesAlongTheMovingChain) {
  FnkTrunk& chain = start(3);
  ZvMatrixTranslateXYZ(&chain._status._coordinate, 0, kChainY, 0);
  for (int f = 0; f < kFrames; ++f) frame(f, f + 1 == kFrames, "belt_node_frame");
  // Eight frames after its start the head waits on the point while the
  // body runs along the chain behind it, on the blade's pose of this frame.
  const float a = swing(kFrames - 1);
  auto along = [&](float d) { return std::pair<float, float>{kHiltX - std::sin(a) * d, kChainY + std::cos(a) * d}; };
  const auto [mx, my] = along(kBlade + kPoint / 2);
  EXPECT_GT(whiteness(mx, my), 0.7) << "between the tip and the point";
  const auto [sx, sy] = along(kBlade + kPoint / 2);
  EXPECT_LT(whiteness(sx + 60 * std::cos(a), sy + 60 * std::sin(a)), 0.02) << "beside the chain, past its width";
}

TEST_F(BeltPictures, ABeltWithFrameBufferUvsDraws) {
  start(2);
  for (int f = 0; f < 4; ++f) frame(f, f == 3, "belt_frame_buffer");
  EXPECT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight * 4);
}

}  // namespace

}  // namespace belt_gl_test
