// The object fixtures' skeleton models: written with the scene database
// writer, served by the bank manager from a test bank, and built into a
// tree whose named nodes sit where the model put them; a character built
// on its row's model, whose wrist carries a gun.
#include <gtest/gtest.h>

// The scene database writer comes before the presentation rig, whose window
// headers define names the writer uses.
#include "game/object/tests/ObjectModels.h"
// (keep this order)
#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjAiAM.h"
#include "game/object/tests/ObjectFixture.h"

namespace object_models_test {

namespace {

using objtest::at;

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

// The character's model stands where its body is each frame, so the gun on
// its wrist follows the jeep it rides; the owner's end drops both in turn.
TEST_F(ObjectModels, ACharacterCarriesItsRowsModelAndAGunFollowsItsWrist) {
  objtest::ModelBank bank;
  bank.add("system/model/si_crew_02.efo", objtest::skeletonModel("si_crew_02", {{"j_root"},
                                                                                {"j_chest", "j_root", {0, 1, 0}},
                                                                                {"j_wrist_R", "j_chest", {1, 1, 0}}}));
  ASSERT_TRUE(bank.open());
  int jeepValue = 0;
  const u32 jeep = ov::_sIdManager::create(&jeepValue);
  M jeepPos = at(100, 0, 50);
  TObjAiAM* crew = new_ObjAiAM(TObjAiAM::eAiAMTYPE_HUMAN01, TObjAiAM::eAiAMTYPE_SUB(2));
  ASSERT_NE(crew, nullptr);
  const int crewId = crew->setAttach(&jeepPos, static_cast<int>(jeep));
  EXPECT_EQ(crewId, crew->m_iID);
  crew->m_core.m_matAttachOffset = at(0, 5, 0);
  ov::_sSceneNode* wrist = crew->m_sceneObject.getSceneNode("j_wrist_R");
  ASSERT_NE(wrist, nullptr);
  EXPECT_EQ(crew->m_sceneObject.getSceneNode(nullptr), nullptr);
  EXPECT_EQ(crew->m_sceneObject.getSceneNode("j_head"), nullptr);

  g_standInLog.clear();
  TObjArms* gun = new TObjArms("ny_fal.efo", 5.0f);
  EXPECT_EQ(g_standInLog.last().text, "TObjArms(ny_fal.efo, 5)");
  EXPECT_EQ(gun->setAttach(&wrist->mtxW, crewId), gun->m_iID);
  gun->m_core.m_matAttachOffset = at(0.1f, 0.9f, 1.8f);
  gun->m_eAttachMode = TObjBase::ATTACHMODE_LIFE;
  crew->m_iArmsID = gun->m_iID;
  const int gunId = gun->m_iID;

  steps(2);
  EXPECT_EQ(wrist->mtxW, at(101, 7, 50));
  EXPECT_EQ(gun->m_core.m_matWorld, at(101.1f, 7.9f, 51.8f));
  jeepPos = at(0, 0, 0);
  steps(2);
  EXPECT_EQ(wrist->mtxW, at(1, 7, 0));

  ov::_sIdManager::destroy(jeep);
  steps(2);  // the crew member (attach mode 1) sees the loss, then ends
  EXPECT_FALSE(alive(crewId));
  steps(1);  // the gun lets go
  EXPECT_TRUE(gun->m_bAttachLost);
  EXPECT_EQ(gun->m_fAliveTime, TObjBase::kEndless);
  steps(1);  // and keeps one second of life
  EXPECT_EQ(gun->m_fAliveTime, 1.0f - TObjBase::kStep);
  steps(59);
  EXPECT_TRUE(alive(gunId));
  steps(1);
  EXPECT_FALSE(alive(gunId));
}

}  // namespace

}  // namespace object_models_test
