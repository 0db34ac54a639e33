// The object fixtures' skeleton models: written with the scene database
// writer, served by the bank manager from a test bank, and built into a
// tree whose named nodes sit where the model put them.
#include <gtest/gtest.h>

// The scene database writer comes before the presentation rig, whose window
// headers define names the writer uses.
#include "game/object/tests/ObjectModels.h"
// (keep this order)
#include "engine/runtime/scene/Tree.h"
#include "game/object/tests/ObjectFixture.h"

namespace {

class ObjectModels : public objtest::ObjectSuite {
 protected:
  static void SetUpTestSuite() { objtest::ModelBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { objtest::ModelBank::TearDownTestSuite(); }
};

TEST_F(ObjectModels, NamedNodesOfASkeletonModelFromTheTestBank) {
  objtest::ModelBank bank;
  bank.add("system/model/si_test.efo", objtest::skeletonModel("si_test", {{"j_root", "", {0, 1, 0}},
                                                                          {"j_chest", "j_root", {0, 2, 0}},
                                                                          {"j_wrist_R", "j_chest", {3, 0, 0}}}));
  ASSERT_TRUE(bank.open());
  ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase("si_test.efo", 1);
  ASSERT_NE(db, nullptr);
  ov::_sTree tree;
  tree.initialize(stack->layer(8), db, db->getSkeleton(0));
  tree.update();
  struct Row {
    const char* name;
    V world;
  };
  for (const Row& row : {Row{"j_root", {0, 1, 0}}, Row{"j_chest", {0, 3, 0}}, Row{"j_wrist_R", {3, 3, 0}}}) {
    auto* node = dynamic_cast<ov::_sSceneNode*>(tree.getNodeByName(row.name));
    ASSERT_NE(node, nullptr) << row.name;
    const M& w = node->mtxW;
    expectNear(V{w.m[0][3], w.m[1][3], w.m[2][3]}, row.world, 1e-6f);
  }
  EXPECT_EQ(tree.getNodeByName("j_head"), nullptr);
}

}  // namespace
