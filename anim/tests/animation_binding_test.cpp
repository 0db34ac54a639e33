// Binding node tracks to the rig's nodes: by name, by index, mirrored, from a
// matching table, in either form; the animator kinds; what stays unbound.
#include <gtest/gtest.h>

#include <new>

#include "anim/tests/RigFixture.h"
#include "base/platform/Platform.h"

namespace animation_binding_test {

namespace {

using namespace animtest;
using ixo::Animation;
using ixo::writer::kBoth;
using ixo::writer::kCompact;
using ixo::writer::kEditor;
using Bound = std::vector<std::pair<u32, std::string>>;

TEST(AnimationBinding, ByNameByIndexAndMirrored) {
  struct Row {
    const char* what;
    u8 form;
    bool byName, mirror;
    std::vector<ixo::writer::NodeTrack> tracks;
    Bound bound;   // (tree, node) in array order
    bool refused;  // the array ran full: said once, binding stopped
  };
  // The compact rows number the same-name nodes across the trees: "hand_L" 0 is in tree 0, 1 in
  // tree 1, and 2 finds nothing. By index, compact tracks run on from tree 0 into tree 1, so the
  // last of 13 tracks is left over after 12 nodes. The editor form starts its index again in each
  // tree. It has one place per track, so two tracks meeting two trees of nodes run out of places
  // after root and spine. Mirrored, "hand_R" matches hand_L in both trees, and the third match is
  // refused.
  const Row rows[] = {
      {"compact by name", kCompact, true, false, {still("root"), still("arm_L"), still("nowhere")},
       {{0, "root"}, {0, "arm_L"}}, false},
      {"compact same-name indices", kCompact, true, false, {still("hand_L", 0), still("hand_L", 1), still("hand_L", 2)},
       {{0, "hand_L"}, {1, "hand_L"}}, false},
      {"compact by index over both trees", kCompact, false, false,
       {still("a"), still("b"), still("c"), still("d"), still("e"), still("f"), still("g"), still("h"), still("i"),
        still("j"), still("k"), still("l"), still("m")},
       {{0, "root"}, {0, "spine"}, {0, "arm_L"}, {0, "hand_L"}, {0, "arm_R"}, {0, "hand_R"}, {0, "body"},
        {1, "prop"}, {1, "hand_L"}, {1, "eye_l"}, {1, "footL"}, {1, Rig::longName('R')}}, false},
      {"compact mirrored", kCompact, true, true,
       {still("arm_L"), still("hand_R"), still("spine"), still("eye_l"), still("footL"), still("hand_R", 1),
        still(Rig::longName('L'))},
       {{0, "arm_R"}, {0, "hand_L"}, {0, "spine"}, {1, "eye_l"}, {1, "footL"}, {1, "hand_L"},
        {1, Rig::longName('R')}}, false},
      {"editor by name numbers its own same-name indices", kEditor, true, false,
       {still("hand_L"), still("spine"), still("hand_L"), still("hand_L")},
       {{0, "hand_L"}, {0, "spine"}, {1, "hand_L"}}, false},
      {"editor mirrored, each tree's unique names", kEditor, false, true,
       {still("arm_L"), still("eye_l"), still(Rig::longName('L'))}, {{0, "arm_R"}, {1, "eye_l"}, {1, Rig::longName('R')}},
       false},
      {"editor mirrored finds more than its places", kEditor, false, true, {still("hand_R"), still("spine")},
       {{0, "hand_L"}, {0, "spine"}}, true},
      {"editor by index finds more than its places", kEditor, false, false, {still("x"), still("y")},
       {{0, "root"}, {0, "spine"}}, true},
      {"both forms: the editor tracks", kBoth, true, false, {still("spine")}, {{0, "spine"}}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RigScene scene;
    ixo::writer::Animation tables("binding", 10, row.form);
    tables.nodes = row.tracks;
    Loaded file(tables);
    ASSERT_NE(file.db, nullptr);
    // The capture starts after loading and before the constructor, because binding happens in the
    // constructor and only its messages are counted.
    vrtest::ConsoleCapture console;
    Animation animation(&scene.object, file.db, 1, row.byName, row.mirror);
    EXPECT_EQ(boundNodes(animation), row.bound);
    // The animator count covers tracks that found a node, the track count all that were in the
    // file. An unbound track shows up as the difference between the two.
    EXPECT_EQ(animation._animatorNumber, row.bound.size());
    EXPECT_EQ(animation._nodeTrackNumber, row.tracks.size());
    // Only one of the two arrays is filled. A file with both forms counts as editor here: its
    // transform array has entries and its primitive array is empty.
    EXPECT_EQ(animation._pTransformAnimatorArray.empty(), row.form == kCompact);
    EXPECT_EQ(animation._pPrimitiveAnimatorArray.empty(), row.form != kCompact);
    // A full array is reported once, however many nodes are still to come, and a track that simply
    // finds no node is not reported at all.
    EXPECT_EQ(console.lines().size(), row.refused ? 1u : 0u);
    if (row.refused) {
      EXPECT_TRUE(console.contains("binding stops"));
    }
    // Every bound node maps to its animator.
    for (const auto& a : animation._pTransformAnimatorArray) EXPECT_EQ(animation.getAnimator(a->_pSceneNode), a.get());
    for (const auto& a : animation._pPrimitiveAnimatorArray) {
      EXPECT_EQ(animation.getPrimitiveAnimator(a->_pSceneNode), a.get());
    }
  }
}

TEST(AnimationBinding, ByIndexCountsEveryNodeAndBindsSceneNodes) {
  // Tree "prop" with a plain node put before hand_L: prop, plain, hand_L, ...
  RigScene scene(1);
  // With one tree in the scene, "prop" is tree 0 here, not tree 1 as in the other tests.
  _sNode* prop = scene.tree(0).pRoot;
  // From the engine allocator, where the tree's removal gives it back.
  auto* plain = new (vud::Platform::raw_malloc(sizeof(_sNode))) _sNode(9, 9);
  plain->setName("plain");
  // The node goes in at the front of the child list. The old first child must be saved in pSibling
  // before pChild is overwritten, or the rest of the children would be lost.
  plain->pParent = prop;
  plain->pSibling = prop->pChild;
  prop->pChild = plain;

  // The editor form counts the plain node and leaves its property unbound.
  ixo::writer::Animation editor("index", 10, kEditor);
  editor.nodes = {still("p0"), still("p1"), still("p2")};
  Loaded editorFile(editor);
  Animation byPosition(&scene.object, editorFile.db, 1, false, false);
  EXPECT_EQ(boundNodes(byPosition), (Bound{{0, "prop"}, {0, "hand_L"}}));
  // The second animator uses property 2, not 1: property 1 fell to the plain node, which cannot be
  // animated, and the nodes after it keep their numbers.
  EXPECT_EQ(byPosition._pTransformAnimatorArray[1]->_pTrack, editorFile.db->_sceneNodePropertyVector[2]);

  // The compact form counts scene nodes only.
  ixo::writer::Animation compact("index", 10, kCompact);
  compact.nodes = {still("p0"), still("p1"), still("p2")};
  Loaded compactFile(compact);
  Animation bySceneNode(&scene.object, compactFile.db, 1, false, false);
  // Here hand_L takes track 1 and eye_l track 2, because the plain node uses up no number. The
  // same three track names thus bind three nodes instead of two.
  EXPECT_EQ(boundNodes(bySceneNode), (Bound{{0, "prop"}, {0, "hand_L"}, {0, "eye_l"}}));
}

TEST(AnimationBinding, MatchingTablesFromTheThreeSearchesBindTheSameNodes) {
  RigScene scene;
  ixo::writer::Animation tables("table", 10, kCompact);
  tables.nodes = {still("root"), still("arm_L"), still("body"), still("footL"), still("missing")};
  Loaded file(tables);
  const auto& tracks = file.db->_sceneNodePrimitiveVector;

  using Search = ov::_sSceneNode* (*)(const ixo::SceneObject*, u32, const ixo::SceneNodePropertyPrimitive*, u32&);
  // Only the search by index needs the track's number. The other two are wrapped in lambdas that
  // ignore it, and since these capture nothing they convert to the same function pointer type.
  const Search byIndex = &Animation::searchSceneNode;
  const Search byName = [](const ixo::SceneObject* o, u32, const ixo::SceneNodePropertyPrimitive* t, u32& tree) {
    return Animation::searchSceneNodeByName(o, t, tree);
  };
  const Search mirrored = [](const ixo::SceneObject* o, u32, const ixo::SceneNodePropertyPrimitive* t, u32& tree) {
    return Animation::searchSceneNodeSwapLR(o, t, tree);
  };
  struct Row {
    const char* what;
    Search search;
    bool byName, mirror;
  };
  for (const Row& row : {Row{"by name", byName, true, false}, Row{"by index", byIndex, false, false},
                         Row{"mirrored", mirrored, true, true}}) {
    SCOPED_TRACE(row.what);
    std::vector<Animation::MatchingTableElement> table(static_cast<size_t>(tracks.getSize()));
    for (s32 k = 0; k < tracks.getSize(); ++k) {
      // The value 7 is no tree of this two-tree rig. The result is used only if a node was found,
      // so a search that finds nothing need not set it.
      u32 tree = 7;
      const ov::_sSceneNode* node = row.search(&scene.object, static_cast<u32>(k), &tracks[k], tree);
      // The table stores a pointer to the node's own name, not a copy, so the scene has to outlive
      // the table. "missing" finds no node and becomes an entry without a name.
      table[static_cast<size_t>(k)] = {node != nullptr ? node->name.c_str() : nullptr, node != nullptr ? tree : 0};
    }
    Animation fromTable(&scene.object, file.db, 1, table.data(), row.mirror);
    Animation direct(&scene.object, file.db, 2, row.byName, row.mirror);
    // The table was filled by the same kind of search that the direct constructor uses, so both
    // must reach the same nodes in the same order.
    EXPECT_EQ(boundNodes(fromTable), boundNodes(direct));
    // The table makes transform animators only, also on the model node.
    for (const auto& a : fromTable._pPrimitiveAnimatorArray) {
      EXPECT_EQ(dynamic_cast<ixo::ModelAnimatorPrimitive*>(a.get()), nullptr);
    }
  }

  // Entries without a name, or naming a tree the object lacks, bind nothing.
  vrtest::ConsoleCapture console;
  // Entries belong to the tracks by position. "body" asks for tree 2 where only 0 and 1 exist, and
  // "prop" is the root of tree 1, not part of tree 0. That leaves "root" and "footL".
  std::vector<Animation::MatchingTableElement> table = {
      {"root", 0}, {nullptr, 0}, {"body", 2}, {"footL", 1}, {"prop", 0}};
  Animation partial(&scene.object, file.db, 1, table.data(), false);
  EXPECT_EQ(boundNodes(partial), (Bound{{0, "root"}, {1, "footL"}}));
  // Of the entries that bind nothing, the one with the impossible tree number is reported, with
  // the number it asked for and the number of trees.
  EXPECT_TRUE(console.contains("names tree 2 of 2"));
}

TEST(AnimationBinding, ModelTracksOnModelNodesMakeModelAnimators) {
  RigScene scene;
  ixo::writer::Animation tables("kinds", 10, kEditor);
  tables.nodes = {still("body"), still("spine"), still("hand_L")};
  tables.nodes[0].model = true;
  tables.nodes[1].model = true;  // a model track on a plain scene node
  ov::_sModel* model = scene.bodyModel();
  // The flag must be clear at the start, or the check that the editor binding switches it on would
  // prove nothing.
  ASSERT_EQ(model->ulFlags & ov::_sModel::FLAG_FILTER_COLOR, 0u);
  {
    Loaded file(tables);
    Animation editor(&scene.object, file.db, 1, true, false);
    // The animators are in the order of the tracks here, so index 0 is body, 1 spine and 2 hand_L.
    // The size is asserted first because all three are indexed.
    ASSERT_EQ(editor._pTransformAnimatorArray.size(), 3u);
    const auto* bodyAnimator = dynamic_cast<ixo::ModelAnimator*>(editor._pTransformAnimatorArray[0].get());
    ASSERT_NE(bodyAnimator, nullptr);
    EXPECT_EQ(bodyAnimator->_pModel, model);
    EXPECT_NE(model->ulFlags & ov::_sModel::FLAG_FILTER_COLOR, 0u);
    // A model animator takes both a model track and a model node: spine has only the track, and
    // hand_L has neither.
    EXPECT_EQ(dynamic_cast<ixo::ModelAnimator*>(editor._pTransformAnimatorArray[1].get()), nullptr);
    EXPECT_EQ(dynamic_cast<ixo::ModelAnimator*>(editor._pTransformAnimatorArray[2].get()), nullptr);
  }
  tables.form = kCompact;
  Loaded file(tables);
  Animation compact(&scene.object, file.db, 1, true, false);
  ASSERT_EQ(compact._pPrimitiveAnimatorArray.size(), 3u);
  EXPECT_NE(dynamic_cast<ixo::ModelAnimatorPrimitive*>(compact._pPrimitiveAnimatorArray[0].get()), nullptr);
  EXPECT_EQ(dynamic_cast<ixo::ModelAnimatorPrimitive*>(compact._pPrimitiveAnimatorArray[1].get()), nullptr);

  // The mirrored editor binding makes transform animators only.
  tables.form = kEditor;
  // The same tables are loaded again in editor form, with body still marked as a model track, so
  // mirroring is the only reason left for the plain animator.
  Loaded mirroredFile(tables);
  Animation mirrored(&scene.object, mirroredFile.db, 1, true, true);
  ASSERT_FALSE(mirrored._pTransformAnimatorArray.empty());
  EXPECT_EQ(dynamic_cast<ixo::ModelAnimator*>(mirrored._pTransformAnimatorArray[0].get()), nullptr);
}

}  // namespace

}  // namespace animation_binding_test
