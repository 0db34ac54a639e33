// Tree copies and bone edits on skeletons made by the scene builder: clone
// and its hook, world matrices copied back from a clone, appending a bone's
// first-child chain, swapping a node for another bone, giving a node another
// bone, the refusals, and the frame's update against its plain twin through
// every edit.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "base/platform/Platform.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/scene/tests/TreeFixtures.h"

namespace tree_edit_test {

namespace {

using namespace vrtest;
using ov::_sModel;
using ov::_sVertexBlendModel;
using ov::_sSerial::_sBone;

class TreeEditTest : public testing::Test {
 protected:
  TreeEditTest() {
    tree.initialize(nullptr, f.database(), f.body);
    tree.mtxBase = transform(0.4f, 1.5f, 1, 2, 3);
    for (u32 i = 0; i < 5; ++i) *tree.getNodeLocalMatrix(i) = transform(0.1f * static_cast<f32>(i), 1, 0, -1, 0.5f);
    tree.setEnableCulling(true);
    tree.update();
  }
  ~TreeEditTest() override { _sTree::_fpPostInitialize = nullptr; }

  Figure f;
  ConsoleCapture console;
  _sTree tree;
};

TEST_F(TreeEditTest, CloneCopiesNodesMatricesAndNames) {
  sceneNode(tree.getNodeByName("arm"))->ulNodeFlags |= _sNode::NODE_FLAG_HIDE;
  modelNode(tree.getNodeByName("hand"))->bDraw = 0;
  _sNode* leg = tree.getNodeByName("leg");
  leg->setName("renamed");  // the copy names nodes after their bones
  static _sTree* hooked;
  hooked = nullptr;
  _sTree::_fpPostInitialize = [](_sTree* t) { hooked = t; };

  _sTree copy;
  tree.clone(&copy);
  EXPECT_EQ(hooked, &copy);
  leg->setName("leg");
  expectSameTree(tree, copy);
  EXPECT_EQ(copy.pSceneDatabase, tree.pSceneDatabase);
  EXPECT_NE(copy.pBlendMatrixList.get(), tree.pBlendMatrixList.get());

  // The copy stands on its own: its models draw with its own matrices, and
  // an update of the copy leaves the source alone.
  copy.mtxBase = _sMatrix34::unit;
  copy.update();
  EXPECT_NE(sceneNode(copy.getNodeByName("foot"))->mtxW, sceneNode(tree.getNodeByName("foot"))->mtxW);
  EXPECT_EQ(*modelNode(copy.getNodeByName("foot"))->getModel()->getWorldMatrix(),
            sceneNode(copy.getNodeByName("foot"))->mtxW);

  // A destination that still holds a tree is emptied first; a clone into the
  // tree itself is refused.
  _sTree other;
  other.initialize(nullptr, f.database(), f.three);
  tree.clone(&other);
  expectSameTree(tree, other);
  tree.clone(&tree);
  EXPECT_TRUE(console.contains("[_sTree] err: clone() into the tree itself."));
  EXPECT_EQ(tree.getNodeNumber(_sNode::TYPE_NODE), 5u);
}

TEST_F(TreeEditTest, WorldMatricesCopiedBackFromAClone) {
  _sTree copy;
  tree.clone(&copy);
  copy.mtxBase = transform(-1.0f, 0.5f, 4, 4, 4);
  *copy.getNodeLocalMatrix(2) = transform(0.9f, 1, 0, -1, 0);
  copy.update();
  tree.copyModelWorldMatrix(&copy);
  for (const auto& [index, node] : tree.mapModelNode) {
    SCOPED_TRACE(node->getName());
    EXPECT_EQ(*node->getModel()->getWorldMatrix(), *copy.mapModelNode.at(index)->getModel()->getWorldMatrix());
  }
  for (u32 i = 0; i < tree.ulBlendMatrixNumber; ++i) EXPECT_EQ(tree.pBlendMatrixList[i], copy.pBlendMatrixList[i]);

  // A source with more model nodes than this tree: the copy stops there.
  _sTree small;
  small.initialize(nullptr, f.database(), f.three);
  small.copyModelWorldMatrix(&tree);
  EXPECT_TRUE(console.contains("copyModelWorldMatrix(): the source has more model nodes than this tree."));

  // A skinned source model with more blend matrices (four) than this tree's
  // (two): only as many as this model holds are copied.
  _sTree wide;
  wide.initialize(nullptr, f.database(), f.spare);
  ASSERT_EQ(wide.ulBlendMatrixNumber, 4u);
  for (u32 i = 0; i < 4; ++i) wide.pBlendMatrixList[i] = transform(0.1f * static_cast<f32>(i), 1, 1, 2, 3);
  tree.copyModelWorldMatrix(&wide);
  for (u32 i = 0; i < 2; ++i) EXPECT_EQ(tree.pBlendMatrixList[i], wide.pBlendMatrixList[i]);
}

TEST_F(TreeEditTest, AppendBoneMakesTheFirstChildChain) {
  const u32 before = tree.getNodeNumber(_sNode::TYPE_NODE);
  tree.appendBone(1, f.bone(f.spare, "limb"), f.spare);  // under "arm"
  _sNode* limb = tree.getNodeByName("limb");
  ASSERT_NE(limb, nullptr);
  EXPECT_EQ(limb->pParent, tree.getNodeByName("arm"));
  EXPECT_EQ(tree.getNodeByName("arm")->getEndChild(), limb);
  // The first child "upper" and its sibling "side" get nodes, "upper"'s
  // child "lower" too; "side"'s child "beyond" does not.
  _sNode* upper = tree.getNodeByName("upper");
  _sNode* side = tree.getNodeByName("side");
  _sNode* lower = tree.getNodeByName("lower");
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(side, nullptr);
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(tree.getNodeByName("beyond"), nullptr);
  EXPECT_EQ(limb->pChild, upper);
  EXPECT_EQ(upper->pSibling, side);
  EXPECT_EQ(side->pParent, limb);
  EXPECT_EQ(lower->pParent, upper);
  EXPECT_EQ(side->pChild, nullptr);
  EXPECT_EQ(tree.getNodeNumber(_sNode::TYPE_NODE), before + 4);
  EXPECT_EQ(tree.ulNodeNumber, 9u);
  EXPECT_EQ(limb->ulNodeIndex, 5u);
  EXPECT_EQ(lower->ulNodeIndex, 8u);
  EXPECT_EQ(tree.getNode(8), lower);
  EXPECT_EQ(tree.mapModelNode.count(5), 1u);
  EXPECT_EQ(tree.mapModelNode.count(7), 0u) << "side has no shape header";
  // Nothing is recomputed until the next update.
  EXPECT_EQ(sceneNode(limb)->mtxW, _sMatrix34::unit);
  tree.update();
  expectNear(sceneNode(limb)->mtxW, sceneNode(tree.getNodeByName("arm"))->mtxW * sceneNode(limb)->mtxL);
  // The skinned "upper" of a skeleton with four blend bones uses the tree's
  // array of two: its blend index 3 is left out of the update.
  const auto* skinned = static_cast<const _sVertexBlendModel*>(modelNode(upper)->getModel());
  EXPECT_EQ(skinned->getVertexBlendMtxList(), tree.pBlendMatrixList.get());
  EXPECT_EQ(skinned->getVertexBlendMtxNumber(), 2u);
  EXPECT_TRUE(console.contains("node [upper] has blend index 3; the model has 2 blend matrices."));

  // Refusals: an index that is not there, a foreign node, bone links that
  // loop.
  tree.appendBone(40, f.bone(f.spare, "limb"), f.spare);
  EXPECT_TRUE(console.contains("[_sTree] err: appendBone(): no node 40."));
  _sTree other;
  other.initialize(nullptr, f.database(), f.three);
  console.clear();
  tree.appendBone(sceneNode(other.pRoot), f.bone(f.spare, "limb"), f.spare);
  EXPECT_TRUE(console.contains("[_sTree] err: appendBone() needs a bone and a node of this tree."));
  _sBone* lowerBone = f.bone(f.spare, "lower");
  lowerBone->child = f.bone(f.spare, "upper");
  tree.appendBone(0u, f.bone(f.spare, "limb"), f.spare);
  lowerBone->child = nullptr;
  EXPECT_TRUE(console.contains("bone <upper> links back into its own chain; the append stops."));
  EXPECT_EQ(tree.getNodeByName("limb", 1)->pParent, tree.pRoot);
}

TEST_F(TreeEditTest, SwapBoneTakesTheOldNodesPlace) {
  // Under the root: arm, leg, and now a third child to have siblings on
  // both sides.
  tree.appendBone(0u, f.bone(f.spare, "side"), f.spare);
  _sNode* arm = tree.getNodeByName("arm");
  _sNode* leg = tree.getNodeByName("leg");
  _sNode* side = tree.getNodeByName("side");
  ASSERT_EQ(arm->pSibling, leg);
  ASSERT_EQ(leg->pSibling, side);

  _sSceneNode* made = tree.swapBone(leg->ulNodeIndex, f.bone(f.spare, "limb"), f.spare);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->getName(), "limb");
  EXPECT_EQ(arm->pSibling, made);
  EXPECT_EQ(made->pSibling, side);
  EXPECT_EQ(made->pParent, tree.pRoot);
  EXPECT_EQ(tree.getNodeByName("leg"), nullptr);
  EXPECT_EQ(tree.getNodeByName("foot"), nullptr) << "the old node's children go with it";
  EXPECT_EQ(tree.mapModelNode.count(2), 0u);
  EXPECT_EQ(tree.mapModelNode.count(4), 0u);
  EXPECT_EQ(tree.getNodeByName("upper")->pParent, made);
  EXPECT_EQ(walkNames(tree),
            (std::vector<std::string>{"root", "arm", "hand", "limb", "upper", "lower", "side", "side", "beyond"}));

  // The first child swapped: the parent's child link moves.
  _sSceneNode* first = tree.swapBone(sceneNode(arm), f.bone(f.three, "leg"), f.three);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(tree.pRoot->pChild, first);
  EXPECT_EQ(first->pSibling, made);
  tree.update();  // the new nodes take part in the frame

  EXPECT_EQ(tree.swapBone(sceneNode(tree.pRoot), f.bone(f.spare, "limb"), f.spare), nullptr);
  EXPECT_TRUE(console.contains("[_sTree] err: swapBone() of the root <root>."));
  EXPECT_EQ(tree.swapBone(77, f.bone(f.spare, "limb"), f.spare), nullptr);
  EXPECT_TRUE(console.contains("[_sTree] err: swapBone(): no node 77."));
  EXPECT_EQ(tree.swapBone(first, nullptr, f.spare), nullptr);
}

TEST_F(TreeEditTest, SetNodeBoneRenamesAndRebinds) {
  _sNode* hand = tree.getNodeByName("hand");
  _sSceneNode* node = sceneNode(hand);
  const _sMatrix34 local = node->mtxL, world = node->mtxW;
  _sModel* model = modelNode(hand)->getModel();
  model->setAlphaByHandler(10, 0);
  tree.appendBone(node, f.bone(f.spare, "side"), f.spare);
  _sNode* child = hand->pChild;

  _sBone* upper = f.bone(f.spare, "upper");
  tree.setNodeBone(hand, upper);
  EXPECT_EQ(tree.getNodeByName("hand"), nullptr);
  EXPECT_EQ(tree.getNodeByName("upper"), hand);
  EXPECT_EQ(node->pBone, upper);
  EXPECT_EQ(node->mtxL, local);
  EXPECT_EQ(node->mtxW, world);
  EXPECT_EQ(hand->pChild, child);
  EXPECT_EQ(tree.mapModelNode.at(hand->ulNodeIndex), hand);
  EXPECT_EQ(model->getShapeHeader(), f.skin);
  EXPECT_NE(model->ulFlags & _sModel::FLAG_ALPHA_BY_HANDLER, 0u) << "override flags stay";

  // A model node needs a bone with a shape header; a scene node does not.
  tree.setNodeBone(hand, f.bone(f.spare, "beyond"));
  EXPECT_TRUE(console.contains("model node <upper> cannot take bone <beyond>, which has no shape header."));
  EXPECT_EQ(tree.getNodeByName("upper"), hand);
  _sNode* arm = tree.getNodeByName("arm");
  tree.setNodeBone(arm, f.bone(f.spare, "beyond"));
  EXPECT_EQ(tree.getNodeByName("beyond", 1), arm) << "after the one appended under the hand";
  tree.setNodeBone(nullptr, upper);
  EXPECT_TRUE(console.contains("[_sTree] err: setNodeBone() needs a bone and a node of this tree."));
}

// The update keeps its walk between frames: after every edit that links or
// unlinks nodes it still gives the plain twin's matrices and spheres, bit for
// bit, on the nodes the tree has then.
TEST_F(TreeEditTest, UpdateMatchesItsPlainTwinThroughEveryEdit) {
  // Locals that differ per node, so that every product and sphere is its own.
  const auto pose = [](_sTree& t, f32 turn) {
    for (_sNode* n = t.pRoot; n != nullptr; n = n->getNext()) {
      const auto i = static_cast<f32>(n->ulNodeIndex);
      sceneNode(n)->mtxL = transform(turn + 0.3f * i, 1.0f + 0.1f * i, 0.5f, -1, 0.25f * i);
    }
  };
  struct Step {
    const char* what;
    std::function<void()> edit;
  };
  const Step steps[] = {
      {"posed", [&] { pose(tree, 0.2f); }},
      {"another base", [&] { tree.mtxBase = transform(-0.7f, 0.5f, 4, 0, -2); }},
      {"a hidden child", [&] { tree.getNodeByName("arm")->ulNodeFlags |= _sNode::NODE_FLAG_HIDE; }},
      {"a chain appended",
       [&] {
         tree.appendBone(1u, f.bone(f.spare, "limb"), f.spare);
         pose(tree, 0.5f);
       }},
      {"a node swapped",
       [&] {
         ASSERT_NE(tree.swapBone(sceneNode(tree.getNodeByName("leg")), f.bone(f.spare, "upper"), f.spare), nullptr);
         pose(tree, 0.6f);
       }},
      {"a node removed", [&] { tree.removeNode(tree.getNodeByName("hand")); }},
      {"a node linked by hand",
       [&] {
         // From the engine allocator, where the tree's removal gives it back.
         auto* extra = new (vud::Platform::raw_malloc(sizeof(_sSceneNode))) _sSceneNode(40, nullptr, 9);
         extra->mtxL = transform(1.1f, 2, 3, 4, 5);
         tree.getNodeByName("arm")->addChild(extra);
         tree.invalidateWalk();
       }},
      {"built again",
       [&] {
         tree.initialize(nullptr, f.database(), f.three);
         pose(tree, 0.1f);
       }},
      {"emptied", [&] { tree.removeNode(); }},
      {"built once more", [&] { tree.initialize(nullptr, f.database(), f.body); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.edit();
    expectUpdateMatchesPlainFrame(tree);
  }
  // A clone walks its own nodes, and a clone over content drops its walk.
  _sTree copy;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    tree.clone(&copy);
    pose(copy, 0.9f + static_cast<f32>(round));
    expectUpdateMatchesPlainFrame(copy);
    tree.appendBone(0u, f.bone(f.spare, "side"), f.spare);
  }
  expectUpdateMatchesPlainFrame(tree);
}

}  // namespace

}  // namespace tree_edit_test
