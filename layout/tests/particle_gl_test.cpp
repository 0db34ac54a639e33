// The particle kinds drawn through the engine's frame on the software
// renderer under Xvfb: a writer-made layout with an orthographic layout
// camera (one layout unit a pixel, the origin at the window centre, y up)
// whose leaves run a fountain of the extended billboard kind (101) and a
// sparkling tail (105) behind a leaf that two sine translates move on a
// circle, a fountain of the runtime's particle system (100) drawn under
// three placements and a spray of red ribbons of the line kind (102). The
// frames are kept as "particle_fountain.png", "particle_tail.png" and
// "particle_placements.png" in the build folder for a person to look at.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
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
#include "layout/Vud/FenwirthCameraResource.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkLeaf.h"
#include "layout/kernel/FnkMomServer.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/modules/FnmLine.h"
#include "layout/modules/FnmParticleBillboard.h"
#include "layout/modules/FnmParticleEx.h"
#include "layout/modules/FnmParticleVertex.h"
#include "layout/render/QvContainer.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvPrimLow.h"
#include "layout/tests/DataInstanceFixtures.h"

namespace particle_gl_test {

namespace {

constexpr int kWidth = 2048, kHeight = 768;
[[maybe_unused]] const bool kWindowAsked = (vrtest::requestSceneGraphicsWindow(kWidth, kHeight), true);

constexpr u32 kLayoutManager = 2;
constexpr u8 kLayoutCamera = 3;
constexpr int kClear[3] = {0x20, 0x40, 0x80};

// The fountain: born in a sphere of radius 20 around (0, -200), rising at 8
// to 12 units a frame with x between −3 and 3, falling back by 0.5 a frame
// each frame, 6 units wide, living 20 frames.
constexpr float kBaseY = -200, kRadius = 20, kHalf = 3, kLife = 20;
constexpr float kRiseMin = 8, kRiseMax = 12, kSide = 3, kFall = 0.5f;

std::string real(float v) { return std::to_string(v); }

// Kind 101's block: facing 0, a sphere volume, white keys.
std::string fountain() {
  std::vector<std::string> w(_fnmParticleBillboardEx::kWords, "0");
  w[7] = "0";
  w[10] = real(kBaseY);
  w[13] = real(kRadius);
  w[17] = w[18] = w[19] = w[20] = real(2 * kHalf);
  w[26] = "3";
  w[27] = "256";
  w[28] = "1.0";
  w[29] = "6";
  w[36] = real(-kSide);
  w[37] = real(kSide);
  w[38] = real(kRiseMin);
  w[39] = real(kRiseMax);
  w[46] = w[47] = real(-kFall);
  w[51] = real(kLife);
  w[53] = "L(0.0:1.0:1.0:1.0:1.0)";
  w[58] = "1.0";
  w[60] = "1";
  std::string text;
  for (size_t i = 0; i < w.size(); ++i) text += (i != 0 ? "," : "") + w[i];
  return "trunk\n  branch id=1\n    leaf kind=8 flags=2 probability=100\n      resource list=1 slot=0\n"
         "      momentumList\n        momentum moduleId=101 flags=1 param=" +
         text + "\n";
}

// The tail: a leaf on a circle of radius 150 about the origin, a turn in 60
// frames, (R sin φ, R cos φ) with φ = 6° a frame; sparks 6 units wide, 4 to
// 6 a frame on a spline through its five last positions, still, living 12
// frames.
constexpr float kCircle = 150, kDegreesPerFrame = 6;

std::string sparklingTail() {
  std::vector<std::string> w(_fnmSparklingTail::kWords, "0");
  w[0] = "2";
  w[2] = "4", w[3] = "6";
  w[4] = "-1";
  w[8] = w[9] = w[10] = w[11] = "6.0";
  w[17] = "3";
  w[18] = "256";
  w[40] = "12.0";
  w[41] = "L(0.0:1.0:1.0:1.0:1.0)";
  w[46] = "1.0";
  w[48] = "1";
  std::string text;
  for (size_t i = 0; i < w.size(); ++i) text += (i != 0 ? "," : "") + w[i];
  const std::string r = real(kCircle), period = real(360.0f / kDegreesPerFrame);
  return "trunk\n  branch id=1\n    leaf kind=8 flags=2 probability=100\n      resource list=1 slot=0\n"
         "      momentumList\n"
         "        momentum moduleId=6 flags=1 param=" +
         period + ",-" + r + "," + r +
         ",0.0,0.0,0.0,0.0,0.0,0,1,0\n"
         "        momentum moduleId=6 flags=1 param=" +
         period + ",0.0,0.0,-" + r + "," + r +
         ",0.0,0.0,90.0,0,1,0\n"
         "        momentum moduleId=105 flags=1 param=" +
         text + "\n";
}

// Kind 100: 64 particles born at the emitter point over 10 frames, rising
// at 8 a frame with x spread ±2, 8 units across, white, living 10 frames,
// under three placements at y −200: x −400, 0 and 400.
constexpr float kPlacementX[3] = {-400, 0, 400}, kPlacementY = -200;

std::string placedFountains() {
  std::vector<std::string> w(_fnmParticleBillboard::kWords, "0");
  w[2] = "3";
  w[4] = "64";
  w[5] = "10.0", w[7] = "10.0";
  w[9] = "1";
  w[10] = "1";
  w[11] = "2";
  w[18] = "8.0", w[20] = "2.0";
  w[40] = "8.0";
  w[43] = "1.0";
  for (int k = 48; k < 56; ++k) w[k] = "1.0";
  w[61] = w[62] = w[63] = w[64] = "1.0";
  std::string list = "L(";
  for (int k = 0; k < 3; ++k) {
    list += (k != 0 ? ";" : "") + real(kPlacementX[k]) + ":" + real(kPlacementY) + ":0.0:0.0:0.0:0.0:1.0:1.0:1.0";
  }
  w[70] = list + ")";
  std::string text;
  for (size_t i = 0; i < w.size(); ++i) text += (i != 0 ? "," : "") + w[i];
  return "trunk\n  branch id=1\n    leaf kind=8 flags=2 probability=100\n      resource list=1 slot=0\n"
         "      momentumList\n        momentum moduleId=100 flags=1 param=" +
         text + "\n";
}

// Kind 102: two ribbons a frame from the origin flying right at 4 to 6 a
// frame (y between −1 and 1), 16 points, 6 wide, red, living 20 frames.
std::string ribbonSpray() {
  std::vector<std::string> w(_fnmLineEx::kWords, "0");
  w[0] = "1";
  w[1] = "16";
  w[11] = "6.0";
  w[13] = "3";
  w[14] = "1000.0";
  w[15] = "1.0";
  w[16] = "20.0";
  w[17] = "2";
  w[19] = "4.0", w[20] = "6.0", w[21] = "-1.0", w[22] = "1.0";
  w[35] = "L(0.0:1.0:0.0:0.0:1.0)";
  std::string text;
  for (size_t i = 0; i < w.size(); ++i) text += (i != 0 ? "," : "") + w[i];
  return "trunk\n  branch id=1\n    leaf kind=8 flags=2 probability=100\n      resource list=1 slot=0\n"
         "      momentumList\n        momentum moduleId=102 flags=1 param=" +
         text + "\n";
}

// A fan (kind 60) of six copies of one white quad 12 units across, a sixth
// of a turn apart about z, each turned to its direction and set 100 out,
// then moving along it by 5 a frame (kind 1 along the copy's own axes).
constexpr int kFanCopies = 6;
constexpr float kFanRadius = 100, kFanSpeed = 5;

std::string fanOfCopies() {
  return "trunk\n  branch id=1\n    leaf kind=8 probability=100 countMin=" + std::to_string(kFanCopies) +
         " x0=-6 x1=6 y0=-6 y1=6\n      resource list=1 slot=0\n      momentumList\n"
         "        momentum moduleId=60 param=2,0,0," +
         real(kFanRadius) +
         ",1\n"
         "        momentum moduleId=1 flags=1 param=" +
         real(kFanSpeed) + ",0.0,0.0,0,0,0\n";
}

std::vector<u8> whiteTexture() {
  const ov::dds::Header header = ov::dds::pixelHeader(7, 1, 1, 1);
  std::vector<u8> image = ov::dds::writeImage(header, {.solid = true, .rgba = {0xFF, 0xFF, 0xFF, 0xFF}});
  ov::sdb::SceneBuilder b("white");
  b.addTexture("t", b.addImage("t", image), {.minFilter = 0, .magFilter = 0, .mipFilter = 3});
  return fnkwriter::sceneChunk(b);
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

class ParticlePictures : public vrtest::SceneDatabaseSuite {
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
    VudFenwirthSystem::_pInstance->addSceneManager(&layer, nullptr, false, kLayoutCamera);

    fnkwriter::FnrDescription r;
    r.slots.push_back({true, 0, whiteTexture()});
    r.slots.push_back({true, 1, orthographicCamera("layout_camera")});
    data = datatest::fnd(fountain() + sparklingTail() + placedFountains() + ribbonSpray() + fanOfCopies());
    res = datatest::fnr(r);
    instance = std::make_unique<FnkDataInst>(data.chunk(), data.size, false);
    instance->AttachResource(res.chunk(), res.size, 0);
    FnkAttachAllMomentums(&server);
    ov::_sRandom::initRandMT(5489);
  }
  // Starts trunk 0 (the fountain), 1 (the tail), 2 (the placed fountains),
  // 3 (the ribbons) or 4 (the fan of copies).
  void start(u32 index) {
    trunk = std::make_unique<FnkTrunk>(1.0f);
    ASSERT_EQ(trunk->Start(instance.get(), index, nullptr, &server), 1);
    trunk->_status._cameraId = kLayoutCamera;
  }
  void TearDown() override {
    if (!IsSkipped()) {
      trunk.reset();
      instance.reset();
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

  void frame(bool read, const char* picture) {
    VudFenwirthSystem* system = VudFenwirthSystem::_pInstance;
    system->preTrunkDraw();
    trunk->ServerExec(1.0f);
    trunk->ServerDraw();
    trunk->ServerPostExec();
    system->postTrunkDraw();
    ov::_sScene::execute();
    if (read) pixels = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/" + picture + ".png");
  }
  const u8* at(int x, int y) const {
    const int column = kWidth / 2 + x, row = kHeight / 2 - 1 - y;
    return &pixels[(static_cast<size_t>(row) * kWidth + column) * 4];
  }
  bool isClear(const u8* p) const {
    return std::abs(p[0] - kClear[0]) <= 1 && std::abs(p[1] - kClear[1]) <= 1 && std::abs(p[2] - kClear[2]) <= 1;
  }

  FnkMomServer server;
  ov::_sSceneManager main, layer;
  ov::_sCamera mainCamera, layerCamera;
  datatest::Image data, res;
  std::unique_ptr<FnkDataInst> instance;
  std::unique_ptr<FnkTrunk> trunk;
  std::vector<u8> pixels;
};

TEST_F(ParticlePictures, AFountainOfExtendedBillboardsStaysInsideItsFlightBox) {
  start(0);
  for (int f = 0; f < 29; ++f) frame(false, "");
  frame(true, "particle_fountain");
  // The highest a particle climbs in its life (v_k = rise − k·fall, summed
  // over k = 1 to 20), the farthest it drifts, its quad's half and a pixel.
  float climb = 0;
  for (int k = 1; k <= static_cast<int>(kLife); ++k) climb += kRiseMax - kFall * static_cast<float>(k);
  const float reach = kRadius + kSide * kLife + kHalf + 1;
  const float bottom = kBaseY - kRadius - kHalf - 1, top = kBaseY + kRadius + climb + kHalf + 1;
  size_t lit = 0, outside = 0, high = 0;
  for (int y = -kHeight / 2; y < kHeight / 2; ++y) {
    for (int x = -300; x < 300; ++x) {
      if (isClear(at(x, y))) continue;
      const bool inside = std::fabs(static_cast<float>(x)) <= reach && y >= bottom && y <= top;
      lit += inside ? 1 : 0;
      outside += inside ? 0 : 1;
      high += y > kBaseY + 60 ? 1 : 0;
    }
  }
  EXPECT_GT(lit, 500u) << "the fountain shows";
  EXPECT_EQ(outside, 0u);
  EXPECT_GT(high, 0u) << "particles rose well above the base";
  // The base itself is busy with fresh particles.
  size_t base = 0;
  for (int y = static_cast<int>(kBaseY) - 10; y < static_cast<int>(kBaseY) + 10; ++y) {
    for (int x = -10; x < 10; ++x) base += isClear(at(x, y)) ? 0 : 1;
  }
  EXPECT_GT(base, 0u);
}

TEST_F(ParticlePictures, ASparklingTailLiesAlongTheCirclesRecentArcAndNotAhead) {
  start(1);
  for (int f = 0; f < 39; ++f) frame(false, "");
  frame(true, "particle_tail");
  const _fnkLeaf* leaf = trunk->getBranch(0) != nullptr ? trunk->getBranch(0)->leafList(0) : nullptr;
  ASSERT_NE(leaf, nullptr);
  const auto* tail = static_cast<const _fnmSparklingTail*>(leaf->_pMomentum->_pNext->_pNext);
  const KfVector now = tail->history()[0];
  ASSERT_NEAR(std::sqrt(now.x * now.x + now.y * now.y), kCircle, 1.0f) << "the leaf runs on the circle";
  const float phi = std::atan2(now.x, now.y) * 57.29578f;
  // Lit pixels within 4 units of the circle at an angle from the leaf.
  const auto litAt = [&](float degrees) {
    const float a = (phi + degrees) / 57.29578f;
    const int cx = static_cast<int>(std::lround(kCircle * std::sin(a))),
              cy = static_cast<int>(std::lround(kCircle * std::cos(a)));
    size_t n = 0;
    for (int y = cy - 4; y <= cy + 4; ++y) {
      for (int x = cx - 4; x <= cx + 4; ++x) n += isClear(at(x, y)) ? 0 : 1;
    }
    return n;
  };
  // Behind: the last ten frames' arc. Ahead: a third of the circle clear.
  for (int k = 1; k <= 10; ++k) EXPECT_GT(litAt(-kDegreesPerFrame * static_cast<float>(k)), 0u) << k << " frames back";
  for (float d = 20; d <= 120; d += 10) EXPECT_EQ(litAt(d), 0u) << d << "° ahead";
  EXPECT_EQ(litAt(180), 0u) << "across the circle";
}

TEST_F(ParticlePictures, PlacedFountainsAndARibbonSprayShowWhereTheyShould) {
  // Both trunks in one frame: the placements' fountains below, the ribbons
  // at the centre.
  start(2);
  std::unique_ptr<FnkTrunk> fountains = std::move(trunk);
  start(3);
  VudFenwirthSystem* system = VudFenwirthSystem::_pInstance;
  for (int f = 0; f < 15; ++f) {
    system->preTrunkDraw();
    for (FnkTrunk* t : {fountains.get(), trunk.get()}) {
      t->ServerExec(1.0f);
      t->ServerDraw();
      t->ServerPostExec();
    }
    system->postTrunkDraw();
    ov::_sScene::execute();
  }
  pixels = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/particle_placements.png");
  const auto litIn = [&](int x0, int x1, int y0, int y1) {
    size_t n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += isClear(at(x, y)) ? 0 : 1;
    }
    return n;
  };
  // Each placement's column of particles, at most 10 × 8 above it, and
  // nothing between them.
  for (float x : kPlacementX) {
    const int cx = static_cast<int>(x), cy = static_cast<int>(kPlacementY);
    EXPECT_GT(litIn(cx - 30, cx + 30, cy - 10, cy + 90), 20u) << "placement at " << x;
  }
  EXPECT_EQ(litIn(-300, -100, -260, -100), 0u) << "between the placements";
  EXPECT_EQ(litIn(100, 300, -260, -100), 0u) << "between the placements";
  // The ribbons: red along their path to the right of the origin, none to
  // the left.
  size_t red = 0;
  for (int y = -15; y < 15; ++y) {
    for (int x = 5; x < 60; ++x) {
      const u8* p = at(x, y);
      red += p[0] > 200 && p[0] > p[1] + 80 ? 1 : 0;
    }
  }
  EXPECT_GT(red, 50u) << "the ribbons' colour along their path";
  EXPECT_EQ(litIn(-80, -10, -40, 40), 0u) << "no ribbon flies left";
  fountains.reset();
}

TEST_F(ParticlePictures, AFanOfCopiesFliesOutEachAlongItsOwnDirection) {
  start(4);
  for (int f = 0; f < 9; ++f) frame(false, "");
  frame(true, "particle_fan");
  // Lit pixels in a box of 15 about the point at `degrees` from +x and
  // `distance` from the origin.
  const auto litAt = [&](float degrees, float distance) {
    const float a = degrees / 57.29578f;
    const int cx = static_cast<int>(std::lround(distance * std::cos(a))),
              cy = static_cast<int>(std::lround(distance * std::sin(a)));
    size_t n = 0;
    for (int y = cy - 15; y <= cy + 15; ++y) {
      for (int x = cx - 15; x <= cx + 15; ++x) n += isClear(at(x, y)) ? 0 : 1;
    }
    return n;
  };
  // After ten frames each copy is some 150 out along its sixth of a turn
  // (100, and 5 a frame for nine or ten frames); nothing lies between two
  // copies, at the radius they started from or at the origin.
  const float out = kFanRadius + kFanSpeed * 9.5f;
  for (int k = 0; k < kFanCopies; ++k) {
    const float degrees = 360.0f * static_cast<float>(k) / kFanCopies;
    EXPECT_GT(litAt(degrees, out), 60u) << "copy " << k;
    EXPECT_EQ(litAt(degrees + 30.0f, out), 0u) << "between copies " << k << " and " << k + 1;
    EXPECT_EQ(litAt(degrees, kFanRadius - 20.0f), 0u) << "copy " << k << " moved on";
  }
  EXPECT_EQ(litAt(0, 0), 0u);
}

}  // namespace

}  // namespace particle_gl_test
