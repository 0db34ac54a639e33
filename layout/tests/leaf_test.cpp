// Leaves over writer-made layouts: life, failed module chains, detaching,
// list switches, the draw pass's attribute handling, and construction by
// kind over writer-made resources.
#include <gtest/gtest.h>

#include <cstring>

#include "anim/SceneObject.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "layout/kernel/FnkMomBase.h"
#include "layout/kernel/FnkSprite.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvSprite.h"
#include "engine/database/tools/SceneBuilder.h"
#include "layout/tests/LeafFixtures.h"
// After the fixtures: it brings the window system's headers and their macros.
#include "engine/text/FontManager.h"

namespace leaf_test {

namespace {

using leaftest::LeafSuite;
using namespace momtest;

using Leaves = LeafSuite;

// A lifeMin of -1 wins over any maximum and a lifeMax of -1 fixes the life at the minimum. With
// both ends given, the life is drawn once, when the leaf is made.
TEST_F(Leaves, LifeFromTheControlsRange) {
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=7 lifeMin=-1 lifeMax=5\n"
      "    leaf kind=7 lifeMin=30 lifeMax=-1\n"
      "    leaf kind=7 lifeMin=0 lifeMax=-1\n"
      "    leaf kind=7 lifeMin=3 lifeMax=6\n");
  EXPECT_EQ(leaf(0)->_life, -1.0f);
  EXPECT_EQ(leaf(1)->_life, 30.0f);
  EXPECT_EQ(leaf(2)->_life, 0.0f);
  // The same seed before both draws makes them comparable. They agree only if the leaf takes its
  // life through _fnkRangeDraw and uses no random number ahead of it.
  ov::_sRandom::initRandMT(99);
  const float drawn = leaf(3)->_life;
  ov::_sRandom::initRandMT(99);
  EXPECT_EQ(drawn, _fnkRangeDraw(3, 6));
  for (int i = 0; i < 50; ++i) {
    // Draws are whole numbers and both ends belong to the range, so 3 to 6 has four possible
    // results.
    const float r = _fnkRangeDraw(3, 6);
    EXPECT_TRUE(r == 3 || r == 4 || r == 5 || r == 6) << r;
  }
  // Counted with both ends, 4 to 3 holds 3 - 4 + 1 = 0 values.
  EXPECT_EQ(_fnkRangeDraw(4, 3), 4.0f) << "an empty span gives the minimum";

  // 30 ends after exactly 30 frames; -1 and 0 never end.
  for (int f = 0; f < 29; ++f) frame(leaves[1].get());
  EXPECT_EQ(leaves[1]->flags & _fnkBase::FLAG_ENDED, 0u);
  // This is frame 30. The flag was still clear after 29, so an end one frame early or late would
  // show.
  frame(leaves[1].get());
  EXPECT_NE(leaves[1]->flags & _fnkBase::FLAG_ENDED, 0u);
  for (int f = 0; f < 100; ++f) frame(leaves[0].get()), frame(leaves[2].get());
  EXPECT_EQ(leaves[0]->flags & _fnkBase::FLAG_ENDED, 0u);
  EXPECT_EQ(leaves[2]->flags & _fnkBase::FLAG_ENDED, 0u);
}

// The chains break at different points: leaf 0 at module 13, behind a module 12, leaf 1 at a
// module 12 with param 0x8, also in second place, and leaf 2 at its very first module.
TEST_F(Leaves, AnUnbuildableModuleFailsTheLeafWhichStaysInertAndRunning) {
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=7 lifeMin=2\n"
      "      momentumList id=0\n"
      "        momentum moduleId=12 flags=1\n"
      "        momentum moduleId=13\n"
      "    leaf kind=7 lifeMin=2\n"
      "      momentumList id=0\n"
      "        momentum moduleId=12 flags=1\n"
      "        momentum moduleId=12 param=0x8\n"
      "    leaf kind=7 lifeMin=2\n"
      "      momentumList id=0\n"
      "        momentum moduleId=12 param=0x8\n");
  for (u32 k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    _fnkLeaf* l = leaf(k);
    EXPECT_TRUE(l->isFailed());
    EXPECT_EQ(l->_pMomentum, nullptr) << "what was built is destroyed";
    const u32 depth = env->_attributeDepth;
    // Five frames are more than the life of 2, so a leaf whose clock ran would have ended by now.
    // The attribute depth must still balance, as other leaves draw with the same environment.
    for (int f = 0; f < 5; ++f) frame(l);
    EXPECT_EQ(env->_attributeDepth, depth);
    EXPECT_EQ(l->flags & _fnkBase::FLAG_ENDED, 0u) << "a failed leaf never ends";
    EXPECT_EQ(l->_time, 0.0f);
    EXPECT_EQ(l->_setCurrentMomlistId(0), 0);
  }
  // Holds for all three leaves together: not even a module placed ahead of the failing one had a
  // hook called.
  EXPECT_TRUE(log().empty());
}

// The window opens at 1, so the first of the four frames runs no exec and three entries are
// logged. The leaf detaches in the second frame, at x = 2, and keeps that matrix while the branch
// moves on to 3 and 4.
TEST_F(Leaves, ADetachedLeafStaysWhereItDetached) {
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=7 inheritRotation=1\n"
      "      momentumList id=0\n"
      "        momentum moduleId=12 windowStart=1 param=0x10\n");
  _fnkLeaf* l = leaf(0);
  frame(l, at(1, 0, 0));
  frame(l, at(2, 0, 0));  // detaches in this frame
  frame(l, at(3, 0, 0));
  frame(l, at(4, 0, 0));
  std::vector<float> x;
  for (const Call& c : log()) {
    // Element 3 of the matrix is the x translation, element 7 the y translation.
    if (c.hook == EXEC) x.push_back(c.matrix.m[3]);
  }
  EXPECT_EQ(x, (std::vector<float>{2, 2, 2})) << "the frame it detached in, whatever the branch does";
  EXPECT_NE(leaves[0]->_pDetachMatrix, nullptr);
}

// The switch stores the leaf's matrix as a start matrix, and later branch matrices are multiplied
// onto its right. keepRotation decides whether the stored matrix keeps its turn or only its
// position.
TEST_F(Leaves, ListSwitchesCaptureTheLeafMatrixAndKeepTheClock) {
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=7 inheritRotation=1\n"
      "      momentumList id=1\n"
      "        momentum moduleId=12\n"
      "      momentumList id=2 startMatrixMode=1 keepRotation=0\n"
      "        momentum moduleId=12\n"
      "      momentumList id=3 startMatrixMode=1 keepRotation=1\n"
      "        momentum moduleId=12\n");
  // Position (2, 0, 0) with a quarter turn about z. A later branch offset of (10, 0, 0) gives 2 +
  // 10 = 12 along x when the turn is dropped. When it is kept, the offset points along y and the
  // result is (2, 10).
  ZvMatrix turned = at(2, 0, 0);
  ZvMatrixRotateZ(&turned, 16384);
  struct Row {
    u32 list;
    float x, y;
  };
  for (Row r : {Row{2, 12, 0}, Row{3, 2, 10}}) {
    SCOPED_TRACE(r.list);
    // Each row needs a new leaf whose clock starts at 0, and a log in which the last entry belongs
    // to this row.
    leaves.clear();
    log().clear();
    _fnkLeaf* l = leaf(0);
    // Runs the clock to 3 and leaves the turned matrix as the one the switch captures.
    for (int f = 0; f < 3; ++f) frame(l, turned);
    const _fnkMomBase* before = l->_pMomentum;
    ASSERT_EQ(l->_setCurrentMomlistId(r.list), 1);
    EXPECT_NE(l->_pMomentum, before);
    EXPECT_EQ(l->_time, 3.0f) << "the clock stays";
    frame(l, at(10, 0, 0));
    ASSERT_EQ(log().back().hook, EXEC);
    // Two clocks are at work: the chain's local time restarts with the switch, while the leaf's
    // own time goes on from 3 to 4 in this same frame.
    EXPECT_EQ(log().back().localTime, 0.0f) << "a new chain starts at 0";
    EXPECT_NEAR(log().back().matrix.m[3], r.x, 1e-5f);
    EXPECT_NEAR(log().back().matrix.m[7], r.y, 1e-5f);
    EXPECT_EQ(l->_time, 4.0f);
    // An unknown list id is refused with 0, where a successful switch returns 1.
    EXPECT_EQ(l->_setCurrentMomlistId(9), 0) << "no such list";
  }
}

// Start mode 2 multiplies in the node matrix of the leaf's model: node 0 of
// a skeleton whose root sits at (0, 10, 0).
TEST_F(Leaves, StartModeTwoMultipliesInTheModelsNodeMatrix) {
  ov::sdb::SceneBuilder b("arm");
  auto* header = b.addShapeHeader("quad", {{b.addQuad("q"), b.addMaterial("m")}});
  b.addBone(b.addSkeleton("arm"), "root", {.shapeHeader = header, .translation = {0, 10, 0}});
  // The control's slot=0 refers to this scene chunk, so the description has to be passed to load
  // along with the text.
  fnkwriter::FnrDescription r;
  r.slots.push_back({true, 0, fnkwriter::sceneChunk(b)});
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=0 inheritRotation=1\n"
      "      resource list=1 slot=0\n"
      "      momentumList id=1\n"
      "      momentumList id=2 startMatrixMode=2 keepRotation=1 node=0\n"
      "        momentum moduleId=12\n",
      &r);
  _fnkLeaf* l = leaf(0);
  // Without the model there would be no node matrix to multiply in.
  ASSERT_NE(l->_status._pObject, nullptr);
  // Gives the leaf a matrix of its own before the switch reads it. List 1 has no modules, so this
  // frame runs none.
  frame(l, at(2, 0, 0));
  ASSERT_EQ(l->_setCurrentMomlistId(2), 1);
  ASSERT_NE(l->_pMlsMatrix, nullptr);
  // The leaf's (2, 0, 0) times the node's (0, 10, 0) gives (2, 10, 0).
  EXPECT_EQ(l->_pMlsMatrix->m[3], 2.0f);
  EXPECT_EQ(l->_pMlsMatrix->m[7], 10.0f);
  frame(l, at(1, 1, 0));
  ASSERT_FALSE(log().empty());
  // The start matrix stays fixed and the new branch offset comes on top: 2 + 1 = 3 and 10 + 1 =
  // 11.
  EXPECT_EQ(log().back().matrix.m[3], 3.0f);
  EXPECT_EQ(log().back().matrix.m[7], 11.0f);
}

// The leaves differ in flags, clip distance and life so that they take different ways through the
// pass. The last one has a life of 1 and is still called for two more frames.
TEST_F(Leaves, TheDrawPassKeepsTheAttributeDepthOnEveryExit) {
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=7\n"
      "    leaf kind=7 flags=0x20 farClip=1\n"
      "    leaf kind=7 flags=0x200\n"
      "    leaf kind=7 flags=0x2\n"
      "    leaf kind=7 lifeMin=1 lifeMax=-1\n");
  for (u32 k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    _fnkLeaf* l = leaf(k);
    const u32 depth = env->_attributeDepth;
    for (int f = 0; f < 3; ++f) {
      frame(l, at(10, 0, 0));
      // Checked after every frame, not just at the end, so that a push missing its pop in one
      // frame cannot be evened out by a later one.
      EXPECT_EQ(env->_attributeDepth, depth);
    }
  }
  EXPECT_NE(leaves[1]->_leafFlags & _fnkLeaf::LEAF_DISTANCE_CLIPPED, 0) << "clipped from the second frame on";
}

// A model leaf's draw sees the attribute the leaf set up: its colour
// override, blend mode and draw mode.
class ModelLeaves : public LeafSuite {
 protected:
  // The base set-up runs first because load builds on it. All four leaves share the model in slot
  // 0 and differ only in draw mode, or in flags and blend mode, so a difference in the model's
  // flags comes from the control or the trunk.
  void SetUp() override {
    LeafSuite::SetUp();
    fnkwriter::FnrDescription r;
    r.slots.push_back({true, 0, datatest::modelChunk("m")});
    r.slots.push_back({true, 1, datatest::textureChunk("t")});
    load(
        "trunk\n"
        "  branch\n"
        "    leaf kind=0 drawMode=0\n"
        "      resource list=1 slot=0\n"
        "    leaf kind=0 drawMode=1\n"
        "      resource list=1 slot=0\n"
        "    leaf kind=0 drawMode=2\n"
        "      resource list=1 slot=0\n"
        "    leaf kind=0 flags=0x100 blendMode=4\n"
        "      resource list=1 slot=0\n",
        &r);
  }
  // Reads the flags from the first model node of the object's first tree. No step is checked for
  // null or for an empty map, so the caller has to assert _pObject first.
  static u32 modelFlags(const _fnkLeaf* l) {
    const ov::_sTree* tree = l->_status._pObject->_pSceneObject->_pTreeArray[0];
    return tree->mapModelNode.begin()->second->getModel()->ulFlags;
  }
};

TEST_F(ModelLeaves, ColourOverrideBlendModeAndDrawModes) {
  // With the override on, draw mode 0 sets the colour filter, and an alpha below 1 adds forced
  // alpha. Draw modes 1 and 2 set none of the three flags, even at alpha 0.5. The blend mode
  // control forces both blend and alpha, even at alpha 1.
  trunk._colorOverride = 1;
  struct Row {
    u32 control;
    float alpha;
    u32 expect;  // model flags among filter, forced alpha, forced blend
  };
  // Other bits in the model's flags are masked out and do not affect the comparison.
  constexpr u32 kMask = ov::_sModel::FLAG_FILTER_COLOR | ov::_sModel::FLAG_FORCED_ALPHA |
                        ov::_sModel::FLAG_FORCED_BLEND_MODE;
  for (Row r : {Row{0, 1.0f, ov::_sModel::FLAG_FILTER_COLOR},
                Row{0, 0.5f, ov::_sModel::FLAG_FILTER_COLOR | ov::_sModel::FLAG_FORCED_ALPHA},
                Row{1, 0.5f, 0}, Row{2, 0.5f, 0},
                Row{3, 1.0f, ov::_sModel::FLAG_FILTER_COLOR | ov::_sModel::FLAG_FORCED_ALPHA |
                                 ov::_sModel::FLAG_FORCED_BLEND_MODE}}) {
    SCOPED_TRACE(r.control);
    leaves.clear();
    // Has to be set before the frame is drawn, as the flags are read straight after it.
    trunk._colorA = r.alpha;
    _fnkLeaf* l = leaf(r.control);
    ASSERT_NE(l->_status._pObject, nullptr);
    const u32 depth = env->_attributeDepth;
    frame(l);
    EXPECT_EQ(modelFlags(l) & kMask, r.expect);
    EXPECT_EQ(env->_attributeDepth, depth);
  }
}

// Exec counts every quad leaf, clipped or not, so the list is sized for the largest case. Draw
// then appends only the leaves that are shown.
TEST_F(Leaves, QuadLeavesAreCountedInExecAndAppendedInDraw) {
  load(
      "trunk\n"
      "  branch\n"
      "    leaf kind=8\n"
      "    leaf kind=8 flags=0x20 farClip=1\n");
  _fnkPrimitiveControl list[4];
  // The branch only points at this local array, which has room for both leaves.
  branch._pPrimitives = list;
  branch._primitiveCapacity = 4;
  _fnkLeaf* shown = leaf(0);
  _fnkLeaf* hidden = leaf(1);
  ov::_sCamera* camera = env->_pCurrentCamera->_pCamera;
  camera->vPosition = {0, 0, 0};
  // With the camera at the origin the leaf is 5 away, well past the hidden leaf's farClip of 1.
  ZvMatrix c = at(3, 4, 0);
  // Distance clipping shows from the second frame on, so one pass would not be enough to see the
  // hidden leaf left out.
  for (int f = 0; f < 2; ++f) {
    branch._primitiveCount = 0;
    for (_fnkLeaf* l : {shown, hidden}) {
      // Both leaves share one instance, so its current leaf data is set for the leaf in hand
      // before any server call.
      instance->SetCurrentLeafData(l->_depth);
      l->ServerExec(&c);
    }
    EXPECT_EQ(branch._primitiveCount, 2u) << "both counted in exec";
    // Draw appends through the same counter that exec raised. Without the reset the one shown leaf
    // would bring it to 3 instead of 1.
    branch._primitiveCount = 0;  // the branch sizes its list, then draws
    for (_fnkLeaf* l : {shown, hidden}) {
      instance->SetCurrentLeafData(l->_depth);
      l->ServerDraw(&c);
      l->ServerPostExec();
    }
  }
  ASSERT_EQ(branch._primitiveCount, 1u) << "the clipped leaf is not appended";
  EXPECT_EQ(list[0]._pLeaf, shown);
  // The sort key is the squared distance to the camera: 3 * 3 + 4 * 4 = 25.
  EXPECT_EQ(list[0]._key, 25.0f);
}

TEST_F(Leaves, TextLeavesGiveTheSortGroupToTheFontManager) {
  load("trunk\n  branch\n    leaf kind=4\n");
  _fnkLeaf* l = leaf(0);
  ov::_sFontManager fonts;
  ov::_sFontManager* saved = env->_pFontManager;
  // The environment borrows a local font manager for this test. The old one must be put back
  // before fonts goes out of scope, and a failed EXPECT does not return, so the restoring line is
  // still reached.
  env->_pFontManager = &fonts;
  env->SetSortGroup(12);
  frame(l);
  EXPECT_EQ(fonts.usDefaultPriority, 12);
  env->_pFontManager = saved;
}

class ResourceLeaves : public LeafSuite {
 protected:
  // The slot numbers in the text refer to the entries of r: 0 model, 1 texture, 2 camera, 3 table,
  // 4 a second texture. The extra environment is created with 3, the same number the camera chunk
  // carries, so that the camera leaf has a layer to switch to.
  void SetUp() override {
    LeafSuite::SetUp();
    layer = QvEnv::createQvEnv(manager(9), false, 3);
    fnkwriter::FnrDescription r;
    r.slots.push_back({true, 0, datatest::modelChunk("m")});
    r.slots.push_back({true, 1, datatest::textureChunk("t")});
    r.slots.push_back({true, 2, datatest::cameraChunk("cam", 3)});
    r.slots.push_back({true, 3, datatest::tableChunk("tab")});
    r.slots.push_back({true, 4, datatest::textureChunk("u")});
    load(
        "trunk\n"
        "  branch\n"
        "    leaf kind=0\n"            // 0: model with texture 1 of list 4
        "      resource list=1 slot=0\n"
        "      resource list=4 slot=1\n"
        "      resource list=4 slot=4\n"
        "    leaf kind=0\n"            // 1: a texture where the model should be
        "      resource list=1 slot=1\n"
        "    leaf kind=4\n"            // 2: text
        "      resource list=1 slot=3\n"
        "    leaf kind=4\n"            // 3: a camera where the table should be
        "      resource list=1 slot=2\n"
        "    leaf kind=5\n"            // 4: camera switch
        "      resource list=1 slot=2\n"
        "    leaf kind=8\n"            // 5: quad
        "      resource list=1 slot=1\n"
        "      resource list=1 slot=4\n"
        "    leaf kind=8\n"            // 6: a model where the texture should be
        "      resource list=1 slot=0\n"
        "    leaf kind=5\n"            // 7: a table where the camera should be
        "      resource list=1 slot=3\n",
        &r);
    // A fatal failure in SetUp keeps the test body from running on an instance that did not
    // attach.
    ASSERT_EQ(instance->getAttachState(), FnkDataInst::STATE_NORMAL);
  }
  QvEnv* layer = nullptr;
};

TEST_F(ResourceLeaves, EachKindTakesItsResourceWhenTheSlotHoldsThatKind) {
  // The second argument picks the model and the third the texture, each as an index into the
  // control's list and not as a slot number. Here texture index 1 is the last valid one in list 4.
  _fnkLeaf* model = leaf(0, 0, 1);
  ASSERT_NE(model->_status._pObject, nullptr);
  EXPECT_EQ(leaf(0, 1, 0)->_status._pObject, nullptr) << "model index beyond list 1";
  // The model index is valid here, yet a texture index out of range is enough to leave the leaf
  // without an object.
  EXPECT_EQ(leaf(0, 0, 2)->_status._pObject, nullptr) << "texture index beyond list 4";
  EXPECT_EQ(leaf(1)->_status._pObject, nullptr) << "a texture is no model";

  _fnkLeaf* text = leaf(2);
  // A text leaf starts with kind 4 and changes to FNK_KIND_FONT only when its slot really holds a
  // table. Leaf 3, given a camera, stays at 4.
  EXPECT_EQ(text->_status._kind, static_cast<u32>(FNK_KIND_FONT));
  EXPECT_EQ(text->_status._pResource, instance->GetResourcePtr(3));
  EXPECT_EQ(module(text, 0), nullptr);
  EXPECT_EQ(leaf(3)->_status._kind, 4u) << "a camera is no text table";

  // Leaf 7 has to come before leaf 4: it must leave both the camera id and the current environment
  // untouched, and leaf 4 changes both as soon as it is made.
  trunk._cameraId = 0;
  leaf(7);
  EXPECT_EQ(trunk._cameraId, 0) << "a table is no camera";
  EXPECT_EQ(g_pEnv, env);
  leaf(4);
  EXPECT_EQ(trunk._cameraId, 3);
  EXPECT_EQ(g_pEnv, layer);
  // Undoes the camera leaf's switch before more leaves are made.
  QvEnv::setCurrent(0);

  // Quads keep their textures in list 1, so texture index 1 means the second entry there, which is
  // slot 4.
  _fnkLeaf* quad = leaf(5, 0, 1);
  EXPECT_EQ(quad->_status._pTexture, instance->GetResourcePtr(4));
  EXPECT_EQ(quad->_status.GetTexturePtr(), instance->GetResourcePtr(4));
  EXPECT_EQ(leaf(6)->_status._pTexture, nullptr) << "a model is no texture";
}

// The kind alone decides where the texture comes from: kind 4 asks the sprite's node, kind 8
// returns _pTexture itself. The texture pointers are just distinct addresses to compare, not real
// textures.
TEST(LeafStatus, TextureByKindTag) {
  QvSprite node;
  node._pTexture = reinterpret_cast<QvTexture*>(&node);
  _fnkSprite sprite(&node, nullptr, 0);
  auto* own = reinterpret_cast<QvTexture*>(&sprite);
  _fnkLeafStatus s;
  s._pTexture = own;
  s._kind = 4;
  EXPECT_EQ(s.GetTexturePtr(), nullptr) << "a text leaf without a sprite";
  s._pSprite = &sprite;
  EXPECT_EQ(s.GetTexturePtr(), node._pTexture);
  s._kind = 8;
  EXPECT_EQ(s.GetTexturePtr(), own);
  // Both _pTexture and _pSprite are still set here, so null can only come from the kind.
  for (u32 kind : {0u, 5u, 7u, static_cast<u32>(FNK_KIND_FONT)}) {
    s._kind = kind;
    EXPECT_EQ(s.GetTexturePtr(), nullptr) << kind;
  }
}

}  // namespace

}  // namespace leaf_test
