// The story-scene player's node lookup over a scene object's trees: the
// first tree with a node of the name wins.
#include <gtest/gtest.h>

#include "anim/tests/RigFixture.h"

#include "game/layout/FNScene.h"

namespace scene_node_test {

namespace {

TEST(SceneNode, TheFirstTreeWithTheNameGivesItsNode) {
  animtest::RigScene rig;
  struct Row {
    const char* name;
    u32 tree;  // past the trees: none
  };
  const Row rows[] = {{"hand_L", 0}, {"spine", 0}, {"eye_l", 1}, {"footL", 1}, {"nothing", 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ov::_sNode* node = vrbFNScene::getSceneNode(&rig.object, r.name);
    if (r.tree >= 2) {
      EXPECT_EQ(node, nullptr);
      continue;
    }
    EXPECT_EQ(node, rig.tree(r.tree).getNodeByName(r.name, 0));
    EXPECT_NE(node, nullptr);
  }
  EXPECT_EQ(vrbFNScene::getSceneNode(nullptr, "spine"), nullptr);
  EXPECT_EQ(vrbFNScene::getSceneNode(&rig.object, nullptr), nullptr);
}

}  // namespace

}  // namespace scene_node_test
