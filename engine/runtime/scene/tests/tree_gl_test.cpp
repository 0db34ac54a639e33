// A skinned two-bone arm on Mesa under Xvfb with the engine's shader set: a
// database written by the scene builder and loaded into the table, a tree on
// its skeleton updated and queued into a scene manager, the manager's list
// drawn. Bending the shoulder moves the hand's vertices where the blend
// matrices put them. Each frame is kept as a PNG beside the test.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/runtime/scene/Tree.h"
#include "engine/runtime/scene/tests/SkinnedArm.h"

namespace tree_gl_test {

namespace {

using ov::_sScene;
using ov::_sSerial::_sMatrix34;

// The arm of SkinnedArm.h with its hand's quad on the hand.
class TreeGL : public vrtest::SkinnedArmSuite {
 protected:
  void SetUp() override {
    SkinnedArmSuite::SetUp();
    if (IsSkipped()) return;
    setUpArm(vrtest::skinnedArmDatabase());
    ASSERT_EQ(database->getStateByName("lit")->pShader, _sScene::pShaderManager->getShaderByName("s_L_W2"));
    tree.initialize(&manager, database);
    tree.mtxBase.m[0][3] = -1;  // the shoulder at x -1
  }
  void TearDown() override {
    if (!IsSkipped()) tree.destroy();
    SkinnedArmSuite::TearDown();
  }
  void drawTree(const char* name) {
    drawFrame(
        [this] {
          tree.update();
          tree.addScene();
        },
        name);
  }

  ov::_sTree tree;
};

TEST_F(TreeGL, ABentArmDrawsWhereItsBlendMatricesPutIt) {
  drawTree("tree_arm_straight");
  EXPECT_TRUE(colourAt(-1, 0, vrtest::kLitBox)) << "the shoulder's end";
  EXPECT_TRUE(colourAt(1, 0, vrtest::kLitBox)) << "the hand's end";
  EXPECT_TRUE(colourAt(0, 0, kBackgroundRGB)) << "between the two quads";
  EXPECT_TRUE(colourAt(-1, 2, kBackgroundRGB));

  // A quarter turn of the shoulder swings the hand up; the shoulder's quad
  // turns in place.
  const f32 quarter = std::numbers::pi_v<f32> / 2;
  const _sMatrix34 bend{{{std::cos(quarter), -std::sin(quarter), 0, 0}, {std::sin(quarter), std::cos(quarter), 0, 0},
                         {0, 0, 1, 0}}};
  *tree.getNodeLocalMatrix(0) = bend;
  drawTree("tree_arm_bent");
  EXPECT_TRUE(colourAt(-1, 0, vrtest::kLitBox)) << "the shoulder's end";
  EXPECT_TRUE(colourAt(-1, 2, vrtest::kLitBox)) << "the hand's end";
  EXPECT_TRUE(colourAt(1, 0, kBackgroundRGB)) << "where the hand was";
  EXPECT_TRUE(colourAt(-1, 1, kBackgroundRGB)) << "between the two quads";
}

}  // namespace

}  // namespace tree_gl_test
