// Model instance trees on skeletons made by the scene builder: building,
// refused bones, the name maps and lookups, removal, the frame's update
// (world and blend matrices, spheres, the frustum), queuing with and without
// culling, the per-model settings, default data, nodes by database slot, the
// hooks, the dump, and a skeleton too long for recursion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/tests/TreeFixtures.h"

namespace tree_test {

namespace {

using namespace vrtest;
using ov::_sCamera;
using ov::_sModel;
using ov::_sScene;
using ov::_sSceneManager;
using ov::_sVBModelNode;
using ov::_sVertexBlendModel;
using ov::_sSerial::_sBone;
using ov::_sSerial::_sSceneDatabase;
using ov::_sSerial::_sVector4d;

class TreeTest : public testing::Test {
 protected:
  ~TreeTest() override {
    _sTree::_fpPostInitialize = nullptr;
    _sTree::_fpPreDestroy = nullptr;
  }
  Figure f;
  ConsoleCapture console;
};

TEST_F(TreeTest, ThreeBonesWalkInOrderWithTheirIndices) {
  _sTree tree;
  tree.initialize(nullptr, f.database(), f.three);
  EXPECT_EQ(walkNames(tree), (std::vector<std::string>{"root", "arm", "leg"}));
  std::vector<u32> indices;
  for (const _sNode* n = tree.pRoot; n != nullptr; n = n->getNext()) indices.push_back(n->ulNodeIndex);
  EXPECT_EQ(indices, (std::vector<u32>{0, 1, 2}));
  ASSERT_NE(tree.getNode(2), nullptr);
  EXPECT_STREQ(tree.getNode(2)->getName(), "leg");
  EXPECT_EQ(tree.getNode(3), nullptr);
  EXPECT_EQ(tree.getNodeByName("arm")->pParent, tree.pRoot);
  EXPECT_EQ(tree.getNodeByName("leg")->pParent, tree.pRoot);

  // Again on the same skeleton: the old nodes go, the count is the same.
  tree.initialize(nullptr, f.database(), f.three);
  EXPECT_EQ(tree.getNodeNumber(_sNode::TYPE_NODE), 3u);
  EXPECT_EQ(tree.ulNodeNumber, 3u);
  EXPECT_EQ(tree.pNameMap->size(), 3u);
}

TEST_F(TreeTest, BonesBecomeNodesOfTheirKind) {
  _sTree tree;
  _sSceneManager manager;
  tree.initialize(&manager, f.database(), f.body);
  EXPECT_EQ(tree.pSceneManager, &manager);
  EXPECT_EQ(tree.pSceneDatabase, f.database());
  EXPECT_EQ(walkNames(tree), (std::vector<std::string>{"root", "arm", "hand", "leg", "foot"}));
  struct Case {
    const char* name;
    u32 index, typeFlags;
    s32 blendIndex;
  };
  for (const Case& c : {Case{"root", 0, 7, -1}, Case{"arm", 1, 3, -1}, Case{"leg", 2, 15, 0}, Case{"hand", 3, 7, -1},
                        Case{"foot", 4, 15, 1}}) {
    SCOPED_TRACE(c.name);
    _sNode* n = tree.getNodeByName(c.name);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->ulNodeIndex, c.index);
    EXPECT_EQ(n->ulTypeFlags, c.typeFlags);
    EXPECT_EQ(n->ulNodeFlags, 9u);
    _sSceneNode* s = sceneNode(n);
    const _sBone* bone = f.bone(f.body, c.name);
    EXPECT_EQ(s->pBone, bone);
    EXPECT_EQ(s->slBlendIndex, c.blendIndex);
    EXPECT_EQ(s->mtxL, bone->mtxLocal);
    EXPECT_EQ(s->mtxDefault, bone->mtxDefault);
    EXPECT_EQ(tree.getNodeLocalMatrix(c.index), &s->mtxL);
    EXPECT_EQ(tree.getNodeWorldMatrix(c.index), &s->mtxW);
    EXPECT_EQ(tree.mapModelNode.count(c.index), n->hasType(_sNode::TYPE_MODEL_NODE) ? 1u : 0u);
  }
  EXPECT_EQ(tree.getNodeLocalMatrix(9), nullptr);
  EXPECT_EQ(tree.getNodeNumber(_sNode::TYPE_MODEL_NODE), 4u);
  EXPECT_EQ(tree.getNodeNumber(_sNode::TYPE_VB_MODEL_NODE), 2u);
  EXPECT_EQ(tree.getNodeNumber(_sNode::TYPE_SCENE_NODE | _sNode::TYPE_VB_MODEL_NODE), 5u);

  // Both skinned models share the tree's one array of the skeleton's size.
  ASSERT_EQ(tree.ulBlendMatrixNumber, 2u);
  for (const char* name : {"leg", "foot"}) {
    const auto* model = static_cast<const _sVertexBlendModel*>(modelNode(tree.getNodeByName(name))->getModel());
    EXPECT_EQ(model->getVertexBlendMtxList(), tree.pBlendMatrixList.get());
    EXPECT_EQ(model->getVertexBlendMtxNumber(), 2u);
    EXPECT_EQ(model->getShapeHeader(), f.skin);
  }

  // The second form builds on the database's skeleton 0.
  _sTree first;
  first.initialize(&manager, f.database());
  EXPECT_EQ(walkNames(first), (std::vector<std::string>{"root", "arm", "leg"}));
}

TEST_F(TreeTest, EmptySkeletonsAndTheHooks) {
  static std::vector<std::string> calls;
  calls.clear();
  _sTree::_fpPostInitialize = [](_sTree* t) { calls.push_back("post " + std::to_string(t->ulNodeNumber)); };
  _sTree::_fpPreDestroy = [](_sTree* t) { calls.push_back("pre " + std::to_string(t->getNodeNumber(1))); };
  {
    _sTree tree;
    tree.initialize(nullptr, f.database(), f.b.addSkeleton("empty"));
    EXPECT_EQ(tree.pRoot, nullptr);
    EXPECT_EQ(tree.ulNodeNumber, 0u);
    EXPECT_TRUE(calls.empty()) << "no hook for a skeleton without bones";
    tree.initialize(nullptr, f.database(), f.three);
    tree.destroy();
    EXPECT_EQ(tree.pRoot, nullptr);
    EXPECT_EQ(tree.ulNodeNumber, 3u) << "destroy keeps the count";
    EXPECT_TRUE(tree.mapModelNode.empty());
    EXPECT_TRUE(tree.pNameMap->empty());
    EXPECT_TRUE(tree.pNameCountMap->empty());
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"post 3", "pre 3", "pre 0"}));

  _sTree tree;
  tree.initialize(nullptr, f.database(), nullptr);
  EXPECT_TRUE(console.contains("[_sTree] err: initialize() without a skeleton."));
  ov::sdb::SceneBuilder bare("bare");
  tree.initialize(nullptr, bare.database());
  EXPECT_TRUE(console.contains("[_sTree] err: initialize(): database <bare> has no skeleton 0."));
  EXPECT_EQ(tree.pRoot, nullptr);
}

// A bone whose parent index names no earlier bone with a node, a second
// root, or a missing bone makes no node and keeps its index.
TEST_F(TreeTest, BonesWithoutAnEarlierParentAreRefused) {
  struct Case {
    const char* name;
    s32 bone;    // position in "body" to change
    s32 parent;  // its new parentIndex
    std::vector<std::string> walk;
    const char* message;
  };
  const Case cases[] = {
      {"a later parent", 1, 3, {"root", "leg", "foot"}, "bone 1 <arm> has parent index 3"},
      {"itself", 2, 2, {"root", "arm", "hand"}, "bone 2 <leg> has parent index 2"},
      {"out of range", 3, 99, {"root", "arm", "leg", "foot"}, "bone 3 <hand> has parent index 99"},
      {"negative", 4, -7, {"root", "arm", "hand", "leg"}, "bone 4 <foot> has parent index -7"},
      {"a second root", 2, -1, {"root", "arm", "hand"}, "bone 2 <leg> is a second root"},
      {"the first bone with a parent", 0, 0, {}, "bone 0 <root> has parent index 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _sBone* bone = f.body->getBone(c.bone);
    const s32 kept = bone->parentIndex;
    bone->parentIndex = c.parent;
    console.clear();
    _sTree tree;
    tree.initialize(nullptr, f.database(), f.body);
    bone->parentIndex = kept;
    EXPECT_EQ(walkNames(tree), c.walk);
    EXPECT_TRUE(console.contains(c.message)) << c.message;
    EXPECT_EQ(tree.ulNodeNumber, 5u);
    EXPECT_EQ(tree.getNodeNumber(_sNode::TYPE_NODE), tree.pNameMap->size()) << "only nodes that exist are named";
    for (const _sNode* n = tree.pRoot; n != nullptr; n = n->getNext()) {
      EXPECT_STREQ(n->getName(), f.body->getBone(static_cast<s32>(n->ulNodeIndex))->name.c_str());
    }
  }

  // A missing bone (a null entry) is refused the same way.
  _sBone* hand = f.body->getBone(3);
  hand->link();
  f.body->bone.set(3, nullptr);
  _sTree tree;
  tree.initialize(nullptr, f.database(), f.body);
  EXPECT_EQ(walkNames(tree), (std::vector<std::string>{"root", "arm", "leg", "foot"}));
  EXPECT_TRUE(console.contains("skeleton <body> bone 3 is missing; no node made."));
  EXPECT_EQ(tree.getNode(4)->getName(), std::string("foot"));
  f.body->bone.set(3, hand);
  hand->unlink();
}

// A file's blend count is not allocated past the limit: the tree gets no
// array and its skinned models no matrices, and updates still run.
TEST_F(TreeTest, AHugeBlendCountMakesNoArray) {
  f.body->blendBoneNumber = _sTree::kMaxBlendMatrices + 1;
  _sTree tree;
  tree.initialize(nullptr, f.database(), f.body);
  EXPECT_TRUE(console.contains("skeleton <body> asks for 65537 blend matrices; at most 65536 are made, so none are."));
  EXPECT_EQ(tree.pBlendMatrixList, nullptr);
  EXPECT_EQ(tree.ulBlendMatrixNumber, 0u);
  const auto* model = static_cast<const _sVertexBlendModel*>(modelNode(tree.getNodeByName("leg"))->getModel());
  EXPECT_EQ(model->getVertexBlendMtxList(), nullptr);
  EXPECT_EQ(model->getVertexBlendMtxNumber(), 0u);
  tree.update();
  EXPECT_EQ(tree.getNodeNumber(_sNode::TYPE_NODE), 5u);
}

TEST_F(TreeTest, NamesSharedByTwoNodes) {
  ov::sdb::_sSkeleton* twins = f.b.addSkeleton("twins");
  f.b.addBone(twins, "root");
  f.b.addBone(twins, "dup", {.parent = "root", .shapeHeader = f.plain});
  f.b.addBone(twins, "dup", {.parent = "root"});  // the builder finds "root" by name; both hang below it
  _sTree tree;
  tree.initialize(nullptr, f.database(), twins);
  _sNode* first = tree.getNode(1);
  _sNode* second = tree.getNode(2);
  EXPECT_EQ(tree.getNodeByName("dup"), nullptr);
  EXPECT_EQ(tree.getNodeByName("dup", 0), first);
  EXPECT_EQ(tree.getNodeByName("dup", 1), second);
  EXPECT_EQ(tree.getNodeByName("dup", 2), nullptr);
  EXPECT_EQ(tree.getNodeByName("none", 0), nullptr);
  EXPECT_EQ(tree.getNodeByName("root"), tree.pRoot);
  EXPECT_EQ(tree.pNameCountMap->at("dup"), 1u);

  tree.removeNode(second);
  EXPECT_EQ(first->pSibling, nullptr) << "the removed node is unlinked";
  EXPECT_EQ(tree.getNodeByName("dup"), first);
  EXPECT_EQ(tree.getNodeByName("dup", 1), nullptr);
  EXPECT_EQ(tree.ulNodeNumber, 3u);
  tree.removeNode(first);  // the model node leaves the model map
  EXPECT_TRUE(tree.mapModelNode.empty());
  EXPECT_EQ(tree.getNodeByName("dup", 0), nullptr);
  EXPECT_EQ(tree.pNameCountMap->count("dup"), 0u);
  EXPECT_EQ(tree.pRoot->pChild, nullptr);

  // A node of another tree is not this tree's to remove.
  _sTree other;
  other.initialize(nullptr, f.database(), f.three);
  tree.removeNode(other.getNode(1));
  EXPECT_TRUE(console.contains("[_sTree] err: removeNode() of node <arm>, which is not in this tree."));
  EXPECT_EQ(other.getNodeNumber(_sNode::TYPE_NODE), 3u);
  other.removeNode(other.pRoot);
  EXPECT_EQ(other.pRoot, nullptr);
}

TEST_F(TreeTest, WorldAndBlendMatricesFromTheBase) {
  _sTree tree;
  tree.initialize(nullptr, f.database(), f.body);
  tree.mtxBase = transform(0.3f, 2.0f, 5, 6, 7);
  const _sMatrix34 bent = transform(0.7f, 1.0f, 0, -1, 0);
  sceneNode(tree.getNodeByName("leg"))->setLocalMatrix(&bent);
  *tree.getNodeLocalMatrix(0) = transform(-0.2f, 0.5f, 1, 1, 1);
  tree.update();
  for (const _sNode* n = tree.pRoot; n != nullptr; n = n->getNext()) {
    SCOPED_TRACE(n->getName());
    const _sMatrix34& parent = n->pParent != nullptr ? static_cast<const _sSceneNode*>(n->pParent)->mtxW : tree.mtxBase;
    EXPECT_EQ(static_cast<const _sSceneNode*>(n)->mtxW, parent * static_cast<const _sSceneNode*>(n)->mtxL);
  }
  // The first vertex-blend node ("leg") fills the array for both models.
  const _sSceneNode* leg = sceneNode(tree.getNodeByName("leg"));
  _sMatrix34 inverse;
  inverse.setInverse34(leg->mtxW);
  for (const char* name : {"leg", "foot"}) {
    const _sSceneNode* n = sceneNode(tree.getNodeByName(name));
    EXPECT_EQ(tree.pBlendMatrixList[static_cast<u32>(n->slBlendIndex)], inverse * n->mtxW * n->mtxDefault) << name;
  }
  // Back to the defaults: the locals and the world matrices they give.
  tree.setDefaultData();
  for (const _sNode* n = tree.pRoot; n != nullptr; n = n->getNext()) {
    const auto* s = static_cast<const _sSceneNode*>(n);
    EXPECT_EQ(s->mtxL, s->mtxDefault) << n->getName();
  }
  expectNear(sceneNode(tree.getNodeByName("hand"))->mtxW, tree.mtxBase * transform(0, 1, 2, 0, 0));
}

TEST_F(TreeTest, SpheresEncloseWhatIsVisible) {
  _sTree tree;
  tree.initialize(nullptr, f.database(), f.body);
  const _sVector4d plain = f.plain->BSphere, skin = f.skin->BSphere;
  ASSERT_GT(plain.w, 0.0f);
  _sSceneNode* root = sceneNode(tree.pRoot);
  _sSceneNode* arm = sceneNode(tree.getNodeByName("arm"));
  _sSceneNode* hand = sceneNode(tree.getNodeByName("hand"));
  _sSceneNode* leg = sceneNode(tree.getNodeByName("leg"));
  _sSceneNode* foot = sceneNode(tree.getNodeByName("foot"));
  // A vertex-blend node without children: its header's sphere moved by its
  // world matrix, with twice the radius.
  EXPECT_EQ(foot->vBSphere, (_sVector4d{skin.x, skin.y - 2, skin.z, skin.w * 2}));
  // A scene node without a model takes its children's.
  EXPECT_EQ(hand->vBSphere, (_sVector4d{plain.x + 2, plain.y, plain.z, plain.w}));
  EXPECT_EQ(arm->vBSphere, hand->vBSphere);
  _sVector4d expected = {plain.x, plain.y, plain.z, plain.w};
  _sSceneNode::mergeBSphere(&expected, &arm->vBSphere);
  _sSceneNode::mergeBSphere(&expected, &leg->vBSphere);
  EXPECT_EQ(root->vBSphere, expected);

  // A hidden child is left out of its parent's sphere.
  arm->ulNodeFlags |= _sNode::NODE_FLAG_HIDE;
  leg->ulNodeFlags |= _sNode::NODE_FLAG_HIDE;
  tree.update();
  EXPECT_EQ(root->vBSphere, (_sVector4d{plain.x, plain.y, plain.z, plain.w}));
  EXPECT_EQ(arm->vBSphere, hand->vBSphere) << "a hidden node still has its own";
  // A vertex-blend node whose only child is hidden: its own sphere, doubled.
  foot->ulNodeFlags |= _sNode::NODE_FLAG_HIDE;
  tree.update();
  EXPECT_EQ(leg->vBSphere, (_sVector4d{skin.x, skin.y - 1, skin.z, skin.w * 2}));
}

// A manager with a camera at z 10 looking down -z, its packet list begun.
struct Layer {
  explicit Layer(u32 number, f32 z = 10) {
    camera.vPosition = {0, 0, z};
    camera.setLookAt();
    camera.setPerspective(1.0f, 1.0f, 1.0f, 100.0f);
    manager.initialize(number);
    manager.attachCamera(&camera);
    manager.beginPacketList();
  }
  ~Layer() { manager.terminate(); }
  // The models of the queued packets, in the order they were queued.
  std::vector<const _sModel*> queued() const {
    std::vector<const _sModel*> models;
    for (u32 i = 0; i < manager.getPacketNumber(); ++i) models.push_back(manager.getPacket(i)->shape.model);
    return models;
  }
  _sCamera camera;
  _sSceneManager manager;
};

class TreeSceneTest : public TreeTest {
 protected:
  TreeSceneTest() {
    ov::_sSystem::ulWindowSizeX = 640;
    ov::_sSystem::ulWindowSizeY = 480;
    _sScene::initializePacket();
  }
  const _sModel* model(const _sTree& tree, const char* name) const {
    return modelNode(tree.getNodeByName(name))->getModel();
  }
};

TEST_F(TreeSceneTest, AddSceneQueuesVisibleModelNodesInIndexOrder) {
  Layer own(1), other(2);
  _sTree tree;
  tree.initialize(&own.manager, f.database(), f.body);
  // The leg is hidden, but its child is still queued; the hand's drawing is
  // off.
  sceneNode(tree.getNodeByName("leg"))->ulNodeFlags |= _sNode::NODE_FLAG_HIDE;
  modelNode(tree.getNodeByName("hand"))->bDraw = 0;
  tree.addScene();
  EXPECT_EQ(own.queued(), (std::vector<const _sModel*>{model(tree, "root"), model(tree, "foot")}));
  tree.addScene(&other.manager);
  EXPECT_EQ(other.queued(), own.queued());
  tree.addScene(static_cast<const _sNode*>(tree.pRoot));  // does nothing
  EXPECT_EQ(own.manager.getPacketNumber(), 2u);

  // The settings reach every model, hidden or switched off.
  tree.setSortGroup(9);
  tree.setTransparency(0.5f);
  tree.enableForcedAlpha(true);
  tree.setFilterColor({10, 20, 30, 40});
  tree.enableFilterColor(true);
  tree.setBlendMode(_sScene::BLEND_SUB, _sScene::BLEND_ONE, _sScene::BLEND_ZERO);
  tree.setEnalbleForcedBlendMode(true);
  tree.setUVOffset({0.25f, 0.5f}, 1);
  for (const auto& [index, node] : tree.mapModelNode) {
    SCOPED_TRACE(node->getName());
    const _sModel* m = node->getModel();
    EXPECT_EQ(m->getSortGroup(), 9);
    EXPECT_EQ(m->getFilterColor().a, 127);
    EXPECT_EQ(m->getFilterColor().g, 20);
    EXPECT_EQ(m->getBlendMode(), _sScene::BLEND_SUB);
    EXPECT_EQ(m->getBlendFactorSrc(), _sScene::BLEND_ONE);
    EXPECT_EQ(m->getBlendFactorDst(), _sScene::BLEND_ZERO);
    const u32 bits = _sModel::FLAG_FORCED_ALPHA | _sModel::FLAG_FILTER_COLOR | _sModel::FLAG_FORCED_BLEND_MODE;
    EXPECT_EQ(m->ulFlags & bits, bits);
    EXPECT_EQ(m->getUVOffset(1).y, 0.5f);
  }
  tree.setEnableForcedBlendMode(false);
  EXPECT_EQ(model(tree, "leg")->ulFlags & _sModel::FLAG_FORCED_BLEND_MODE, 0u);
  tree.setUVOffset({1, 1}, 2);
  EXPECT_TRUE(console.contains("[_sTree] err: setUVOffset() of UV set 2; models have 2."));
}

TEST_F(TreeSceneTest, CullingAsksTheTreesOwnCamera) {
  Layer own(1), distant(2, 100);
  _sTree tree;
  tree.initialize(&own.manager, f.database(), f.body);
  tree.setEnableCulling(true);
  EXPECT_EQ(tree.ulFlags, _sTree::FLAG_CULLING);
  // Behind the own camera (z 50), in front of the other's (z 100).
  tree.mtxBase = transform(0, 1, 0, 0, 50);
  tree.update();
  EXPECT_NE(own.camera.vPlane[_sCamera::PLANE_NEAR], (_sVector4d{0, 0, 0, 0})) << "update refreshed the frustum";
  tree.addScene(&distant.manager);
  tree.addScene();
  EXPECT_TRUE(distant.queued().empty());
  EXPECT_TRUE(own.queued().empty());

  // At the origin the own camera sees all four models.
  tree.mtxBase = _sMatrix34::unit;
  tree.update();
  tree.addScene(&distant.manager);
  EXPECT_EQ(distant.queued().size(), 4u);
  // Only the foot brought back into view: the spheres of its ancestors
  // enclose it and are seen too; the hand stays out.
  tree.mtxBase = transform(0, 1, 0, 0, 50);
  sceneNode(tree.getNodeByName("foot"))->mtxL = transform(0, 1, 0, 0, -50);
  tree.update();
  own.manager.beginPacketList();
  tree.addScene();
  EXPECT_EQ(own.queued(), (std::vector<const _sModel*>{model(tree, "root"), model(tree, "leg"), model(tree, "foot")}));

  // Without culling every model goes, wherever it is, in node index order
  // (the leg, index 2, before the hand, index 3, which the walk meets first).
  tree.setEnableCulling(false);
  own.manager.beginPacketList();
  tree.addScene();
  EXPECT_EQ(own.queued(), (std::vector<const _sModel*>{model(tree, "root"), model(tree, "leg"), model(tree, "hand"),
                                                      model(tree, "foot")}));
  // A manager without a camera culls nothing.
  tree.setEnableCulling(true);
  own.manager.attachCamera(nullptr);
  own.manager.beginPacketList();
  tree.update();
  tree.addScene();
  EXPECT_EQ(own.queued().size(), 4u);
}

TEST_F(TreeTest, NodesByDatabaseSlot) {
  _sSceneDatabase::entrySceneDatabase(7, f.database());
  struct Case {
    const char* what;
    u32 slot, skeleton, bone;
    const char* name;  // null: refused
    const char* message;
  };
  const Case cases[] = {
      {"a bone", 7, 1, 4, "foot", nullptr},
      {"an empty slot", 8, 0, 0, nullptr, "no scene database in slot 8"},
      {"a slot past the table", 600, 0, 0, nullptr, "no scene database in slot 600"},
      {"no such skeleton", 7, 3, 0, nullptr, "database <figure> has no skeleton 3"},
      {"no such bone", 7, 0, 3, nullptr, "skeleton <three> has no bone 3"},
  };
  _sMatrix34 blend[2];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console.clear();
    _sSceneNode* node = _sTree::createSceneNode(c.slot, c.skeleton, c.bone, 11, blend);
    if (c.name == nullptr) {
      EXPECT_EQ(node, nullptr);
      EXPECT_TRUE(console.contains(c.message)) << c.message;
      continue;
    }
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->getName(), c.name);
    EXPECT_EQ(node->ulNodeIndex, 11u);
    EXPECT_EQ(node->pParent, nullptr);
    const auto* model = static_cast<const _sVertexBlendModel*>(modelNode(node)->getModel());
    EXPECT_EQ(model->getVertexBlendMtxList(), blend);
    delete node;
  }
  _sSceneDatabase::eraseSceneDatabase(7);
  EXPECT_EQ(_sTree::createSceneNode(nullptr, nullptr, nullptr, 0, nullptr), nullptr);
}

TEST_F(TreeTest, TheDumpIndentsEachLevel) {
  _sTree tree;
  tree.initialize(nullptr, f.database(), f.body);
  console.clear();
  tree.reportRoot();
  std::vector<std::string> heads;
  for (const std::string& line : console.lines()) {
    if (line.find("Node[") != std::string::npos) heads.push_back(line.substr(0, line.find('<')));
  }
  EXPECT_EQ(console.lines().front(), "_sTree::dump -------------------------");
  EXPECT_EQ(heads, (std::vector<std::string>{"_sModelNode[0]", "\t_sSceneNode[1]", "\t\t_sModelNode[2]",
                                             "\t_sModelNode[3]", "\t\t_sModelNode[4]"}));
  u32 depth = 3, counter = 10;
  console.clear();
  tree.report(tree.getNodeByName("leg"), &depth, &counter);
  EXPECT_EQ(counter, 12u);
  EXPECT_EQ(console.lines().front().substr(0, 18), "\t\t\t_sModelNode[10]");
}

// A skeleton of one long chain: every walk of the tree goes without
// recursion, so building, updating, dumping and removing stay within the
// stack.
TEST_F(TreeTest, ALongChainOfBones) {
  constexpr s32 kBones = 50000;
  ov::sdb::_sSkeleton* chain = f.b.addSkeleton("chain");
  chain->createBone(kBones);
  for (s32 i = 0; i < kBones; ++i) {
    chain->getBone(i)->parentIndex = i - 1;
    chain->getBone(i)->blendIndex = -1;
    chain->getBone(i)->shapeHeader = i % 1000 == 999 ? f.plain : nullptr;
    chain->getBone(i)->mtxLocal = transform(0, 1, 0, 0.001f, 0);
  }
  chain->getBone(kBones - 1)->name.set("tip");
  _sTree tree;
  tree.initialize(nullptr, f.database(), chain);
  EXPECT_EQ(tree.getNodeNumber(_sNode::TYPE_NODE), static_cast<u32>(kBones));
  tree.update();
  EXPECT_NEAR(sceneNode(tree.getNodeByName("tip"))->mtxW.m[1][3], 0.001f * (kBones - 1), 0.5f);
  EXPECT_GT(sceneNode(tree.pRoot)->vBSphere.w, 0.0f);
  ov::_sDebug::ConsoleSink quiet = ov::_sDebug::setConsoleSink(nullptr);
  tree.reportRoot();
  ov::_sDebug::setConsoleSink(quiet);
  tree.removeNode(tree.getNode(1));
  EXPECT_EQ(tree.getNodeNumber(_sNode::TYPE_NODE), 1u);
}

}  // namespace

}  // namespace tree_test
