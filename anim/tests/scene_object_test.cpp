// The scene object over the engine's trees: one tree per skeleton or the
// chosen one, the per-bone weight count and the empty slots, update and
// addScene reaching every tree, and destroy releasing them.
#include <gtest/gtest.h>

#include <vector>

#include "anim/SceneObject.h"
#include "engine/runtime/System.h"
// The fixtures first: the window system's headers behind the scene manager
// define names the vertex formats use.
#include "engine/runtime/scene/tests/TreeFixtures.h"

#include "engine/runtime/scene/SceneManager.h"

namespace scene_object_test {

namespace {

using ixo::SceneObject;
using ov::_sSceneManager;

TEST(SceneObject, TreesBySkeletonWithTheirWeightsAndSlots) {
  vrtest::Figure f;  // skeletons "three" (3 bones), "body" (5), "spare" (5)
  struct Row {
    u32 skeleton;
    bool perBone;
    std::vector<u32> nodes;  // per tree
    u16 rates;
  };
  const Row rows[] = {
      {~0u, true, {3, 5, 5}, 13},
      {1, true, {5}, 5},
      {~0u, false, {3, 5, 5}, 1},
      {3, true, {}, 0},  // no such skeleton
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.skeleton);
    SceneObject object(nullptr, f.database(), row.perBone, row.skeleton, 4, 2, 32);
    ASSERT_EQ(object._treeNumber, row.nodes.size());
    for (size_t i = 0; i < row.nodes.size(); ++i) EXPECT_EQ(object._pTreeArray[i]->ulNodeNumber, row.nodes[i]);
    if (row.skeleton == 1) {
      EXPECT_STREQ(object._pTreeArray[0]->getNode(1)->name.c_str(), "arm");  // of "body"
    }
    EXPECT_EQ(object._blendRateNumber, row.rates);
    EXPECT_EQ(object._animationNumber, 4u);
    for (u32 slot = 0; slot < 4; ++slot) EXPECT_EQ(object._pAnimationArray[slot], nullptr);
    ASSERT_EQ(object._pBlendLayerArray.size(), 2u);
    EXPECT_EQ(object._pBlendLayerArray[1].size(), 32u);
    EXPECT_EQ(object._pBlendLayerArray[1][31].rate, std::vector<f32>(row.rates, 0.0f));
    EXPECT_EQ(object._settingLayer, -1);
  }
  SceneObject none(nullptr, nullptr, true, ~0u, 2, 1, 32);
  EXPECT_EQ(none._treeNumber, 0u);
  none.update();
  none.addScene();
}

TEST(SceneObject, UpdateAndAddSceneReachEveryTree) {
  ov::_sSystem::ulWindowSizeX = 640;
  ov::_sSystem::ulWindowSizeY = 480;
  ov::_sScene::initializePacket();
  vrtest::Figure f;
  _sSceneManager manager;
  manager.initialize(3);
  manager.beginPacketList();
  SceneObject object(&manager, f.database(), true, ~0u, 1, 1, 32);
  ASSERT_EQ(object._treeNumber, 3u);

  // The world matrices follow each tree's base after update.
  const ov::_sSerial::_sMatrix34 moved = vrtest::transform(0, 1, 5, 0, 0);
  for (u32 i = 0; i < object._treeNumber; ++i) object._pTreeArray[i]->mtxBase = moved;
  object.update();
  for (u32 i = 0; i < object._treeNumber; ++i) {
    const ov::_sSceneNode* root = vrtest::sceneNode(object._pTreeArray[i]->pRoot);
    vrtest::expectNear(root->mtxW, moved * root->mtxL);
  }
  // Model nodes: "three" root and leg, "body" root, leg, hand and foot,
  // "spare" limb, upper and lower.
  object.addScene();
  EXPECT_EQ(manager.getPacketNumber(), 9u);

  object.destroy();
  EXPECT_EQ(object._treeNumber, 0u);
  EXPECT_EQ(object._pTreeArray, nullptr);
  object.destroy();  // again: nothing
  manager.terminate();
}

}  // namespace

}  // namespace scene_object_test
