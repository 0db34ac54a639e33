// A skinned two-bone arm on Mesa under Xvfb with the engine's shader set: a
// database written by the scene builder and loaded into the table, a tree on
// its skeleton updated and queued into a scene manager, the manager's list
// drawn. Bending the shoulder moves the hand's vertices where the blend
// matrices put them. Each frame is kept as a PNG beside the test.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/database/Bone.h"
#include "engine/database/Skeleton.h"
#include "engine/database/tests/SceneDatabaseFixtures.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/runtime/scene/tests/LitBox.h"

namespace {

using ov::_sRender;
using ov::_sScene;
using ov::_sSceneManager;
using ov::_sTree;
using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;

constexpr int kWidth = 640, kHeight = 480;
constexpr _sColor8 kBackground{0x10, 0x20, 0x40, 0xFF};

// Skeleton "arm": "shoulder" (the skinned header, blend matrix 0) and its
// child "hand" two units along x (blend matrix 1). The header has two unit
// quads of the lit material of the box tests: one bound wholly to matrix 0,
// one to matrix 1. The hand's default matrix is the unit, so its quad sits
// on the hand.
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
  ov::sdb::_sBone* hand = b.addBone(skeleton, "hand", {.parent = "shoulder", .blendIndex = 1, .translation = {2, 0, 0}});
  hand->mtxDefault = _sMatrix34::unit;
  return b.bytes();
}

class TreeGL : public vrtest::SceneDatabaseSuite {
 protected:
  void SetUp() override {
    SceneDatabaseSuite::SetUp();
    if (IsSkipped()) return;
    database = vrtest::load(armDatabase());
    ASSERT_NE(database, nullptr);
    ASSERT_EQ(database->getStateByName("lit")->pShader, _sScene::pShaderManager->getShaderByName("s_L_W2"));
    vrtest::aimAtTheBox(camera, kWidth, kHeight);
    vrtest::lightTheBox(sun);
    manager.initialize(3);
    manager.attachCamera(&camera);
    manager.setBackgroundColor(kBackground);
    tree.initialize(&manager, database);
    tree.mtxBase.m[0][3] = -1;  // the shoulder at x -1
  }
  void TearDown() override {
    if (!IsSkipped()) {
      tree.destroy();
      manager.terminate();
      sun.terminate();
    }
    SceneDatabaseSuite::TearDown();
  }

  // One frame: the tree updated and queued, the manager's list drawn, the
  // picture read (top row first) and kept.
  void drawFrame(const char* name) {
    manager.beginPacketList();
    tree.update();
    tree.addScene();
    _sScene::pCurrentSceneManager = &manager;
    manager.executePacketList();
    manager.initializePacketList();
    _sScene::pCurrentSceneManager = nullptr;
    _sScene::initializePacket();
    frame = vrtest::readFrame(kWidth, kHeight, std::string(VR_PICTURE_DIR) + "/" + name + ".png");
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
  _sSceneManager manager;
  _sTree tree;
  std::vector<u8> frame;
};

TEST_F(TreeGL, ABentArmDrawsWhereItsBlendMatricesPutIt) {
  const int background[3] = {kBackground.r, kBackground.g, kBackground.b};
  drawFrame("tree_arm_straight");
  EXPECT_TRUE(colourAt(-1, 0, vrtest::kLitBox)) << "the shoulder's end";
  EXPECT_TRUE(colourAt(1, 0, vrtest::kLitBox)) << "the hand's end";
  EXPECT_TRUE(colourAt(0, 0, background)) << "between the two quads";
  EXPECT_TRUE(colourAt(-1, 2, background));

  // A quarter turn of the shoulder swings the hand up; the shoulder's quad
  // turns in place.
  const f32 quarter = std::numbers::pi_v<f32> / 2;
  const _sMatrix34 bend{{{std::cos(quarter), -std::sin(quarter), 0, 0}, {std::sin(quarter), std::cos(quarter), 0, 0},
                         {0, 0, 1, 0}}};
  *tree.getNodeLocalMatrix(0) = bend;
  drawFrame("tree_arm_bent");
  EXPECT_TRUE(colourAt(-1, 0, vrtest::kLitBox)) << "the shoulder's end";
  EXPECT_TRUE(colourAt(-1, 2, vrtest::kLitBox)) << "the hand's end";
  EXPECT_TRUE(colourAt(1, 0, background)) << "where the hand was";
  EXPECT_TRUE(colourAt(-1, 1, background)) << "between the two quads";
}

}  // namespace
