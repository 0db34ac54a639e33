// A scene object drawn on Mesa under Xvfb: a skinned two-bone arm written by
// the scene builder, its elbow turned by a compact rotation curve, updated
// with update() and queued with addScene() into a scene manager with a known
// camera. The forearm's quad lands where the hand-computed pose puts it.
// Frame 15 is kept as a PNG beside the test for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "anim/tests/RigFixture.h"
#include "engine/database/Bone.h"
#include "engine/database/tests/SceneDatabaseFixtures.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/scene/tests/LitBox.h"

namespace {

using ixo::Animation;
using ov::_sScene;
using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;

constexpr int kWidth = 640, kHeight = 480;
constexpr _sColor8 kBackground{0x10, 0x20, 0x40, 0xFF};
constexpr f32 kElbowX = 1.0f;  // the shoulder at x -1, the elbow two units on

// Skeleton "arm": "shoulder" (the skinned header, blend matrix 0) and its
// child "elbow" two units along x (blend matrix 1). The header has two unit
// quads of the lit box material, one bound to each matrix. The elbow's
// default matrix moves its quad one unit along the elbow's own x, so turning
// the elbow swings the forearm's quad about it.
std::vector<u8> armDatabase() {
  ov::sdb::SceneBuilder b("arm");
  auto* lit = b.addMaterial("lit", {.ambient = {100, 150, 200, 255},
                                    .diffuse = {200, 100, 50, 255},
                                    .specular = {0, 0, 0, 255},
                                    .emission = {0, 0, 0, 255},
                                    .shaderDesc = 0x10A});
  ov::sdb::Mesh upper = b.addQuad("upper", {.format = "PNW2", .blend = {0, 0, 255, 0}});
  ov::sdb::Mesh lower = b.addQuad("lower", {.format = "PNW2", .blend = {1, 1, 255, 0}});
  auto* skin = b.addShapeHeader("arm", {{upper, lit}, {lower, lit}});
  auto* skeleton = b.addSkeleton("arm");
  b.addBone(skeleton, "shoulder", {.shapeHeader = skin, .blendIndex = 0});
  ov::sdb::_sBone* elbow = b.addBone(skeleton, "elbow", {.parent = "shoulder", .blendIndex = 1, .translation = {2, 0, 0}});
  elbow->mtxDefault = _sMatrix34::unit;
  elbow->mtxDefault.m[0][3] = 1;
  return b.bytes();
}

// The elbow from 0 degrees at frame 0 to 90 at frame 30 about z, three
// degrees a frame, as a sampled compact curve; the bone's place kept.
ixo::writer::Animation bend() {
  ixo::writer::Animation tables("bend", 31, ixo::writer::kCompact);
  ixo::writer::NodeTrack elbow = animtest::still("elbow");
  elbow.translation = {2, 0, 0};
  for (int f = 0; f <= 30; ++f) {
    const f32 half = static_cast<f32>(f) * 1.5f * std::numbers::pi_v<f32> / 180.0f;
    elbow.rotationKeys[2].samples.push_back(std::sin(half));
    elbow.rotationKeys[3].samples.push_back(std::cos(half));
  }
  tables.nodes = {elbow};
  return tables;
}

class SceneObjectGL : public vrtest::SceneDatabaseSuite {
 protected:
  void SetUp() override {
    SceneDatabaseSuite::SetUp();
    if (IsSkipped()) return;
    database = vrtest::load(armDatabase());
    ASSERT_NE(database, nullptr);
    vrtest::aimAtTheBox(camera, kWidth, kHeight);
    vrtest::lightTheBox(sun);
    manager.initialize(3);
    manager.attachCamera(&camera);
    manager.setBackgroundColor(kBackground);
  }
  void TearDown() override {
    if (!IsSkipped()) {
      manager.terminate();
      sun.terminate();
    }
    SceneDatabaseSuite::TearDown();
  }

  // One frame: the object updated and queued, the list drawn, the picture
  // read (top row first), kept under `png` when given.
  void drawFrame(ixo::SceneObject& object, const std::string& png) {
    manager.beginPacketList();
    object.update();
    object.addScene();
    _sScene::pCurrentSceneManager = &manager;
    manager.executePacketList();
    manager.initializePacketList();
    _sScene::pCurrentSceneManager = nullptr;
    _sScene::initializePacket();
    frame = png.empty() ? vrtest::readWindowPixels(kWidth, kHeight)
                        : vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/" + png);
  }
  // The colour of the pixel where the world point (x, y, 0) lands.
  ::testing::AssertionResult colourAt(f32 x, f32 y, const int rgb[3]) const {
    ov::_sSerial::_sMatrix44 all;
    all.setMul(camera.mtxProj, camera.mtxView);
    f32 clip[4];
    for (int r = 0; r < 4; ++r) clip[r] = all.m[r][0] * x + all.m[r][1] * y + all.m[r][3];
    const int px = static_cast<int>((clip[0] / clip[3] + 1) / 2 * kWidth);
    const int py = static_cast<int>((1 - clip[1] / clip[3]) / 2 * kHeight);
    return vrtest::nearColour(&frame[(static_cast<size_t>(py) * kWidth + px) * 4], px, py, rgb);
  }

  ov::_sSerial::_sSceneDatabase* database = nullptr;
  ov::_sCamera camera;
  ov::_sLight sun;
  ov::_sSceneManager manager;
  std::vector<u8> frame;
};

TEST_F(SceneObjectGL, TheElbowCurveSwingsTheForearmWhereTheHandComputedPosePutsIt) {
  ixo::SceneObject object(&manager, database, true, ~0u, 1, 1, 4);
  ASSERT_EQ(object._treeNumber, 1u);
  object._pTreeArray[0]->mtxBase.m[0][3] = -1;  // the shoulder at x -1
  animtest::Loaded file(bend());
  ASSERT_EQ(object.addResource(file.db, 0, true, false), 1u);
  Animation* animation = object._pAnimationArray[0];
  animation->start(Animation::PLAY_ONCE, 0.0f);

  const int background[3] = {kBackground.r, kBackground.g, kBackground.b};
  for (const int f : {0, 15, 30}) {
    SCOPED_TRACE(f);
    animation->_currentFrame = static_cast<f32>(f);
    drawFrame(object, f == 15 ? "scene_object_arm_15.png" : "");
    // The forearm's quad is centred one unit from the elbow along its turned
    // x axis; 90 degrees further round there is nothing.
    const double angle = f * 3.0 * std::numbers::pi / 180.0;
    const auto at = [](double a) {
      return std::pair<f32, f32>(static_cast<f32>(kElbowX + std::cos(a)), static_cast<f32>(std::sin(a)));
    };
    const auto [x, y] = at(angle);
    EXPECT_TRUE(colourAt(x, y, vrtest::kLitBox)) << "the forearm's tip";
    EXPECT_TRUE(colourAt(-1, 0, vrtest::kLitBox)) << "the upper arm";
    const auto [ax, ay] = at(angle + std::numbers::pi / 2);
    EXPECT_TRUE(colourAt(ax, ay, background)) << "a quarter turn further";
  }
  object.destroy();
}

}  // namespace
