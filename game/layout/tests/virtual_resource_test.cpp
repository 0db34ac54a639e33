// The virtual resources: each stage's models bound by virtual resource id
// into its scene layouts, with their shadow roles, and the stage openings
// queued on the scene player.
#include "game/layout/tests/AddOnFixture.h"

#include "game/presentation/ShaderConstantParam.h"
#include "game/presentation/ShadowStates.h"
#include "layout/render/QvResource.h"
#include "platform/arcade/game/System.h"

namespace virtual_resource_test {

namespace {

using addontest::SceneAddOns;
using ov::_sSerial::_sSceneDatabase;

class VirtualResources : public SceneAddOns {
 protected:
  void TearDown() override {
    g_iScreenMode = 0;
    SceneAddOns::TearDown();
  }
  // The loaded layout's data instance.
  static FnkDataInst* instanceOf(const char* layout) {
    const int data = g_pBankManager->getFNDataNo(layout, 0);
    EXPECT_GT(data, 0) << layout;
    return data > 0 ? g_pBankManager->getLayoutResourceSlot(data).pInstance : nullptr;
  }
  // The database of the model in a resource slot (null: none).
  static _sSceneDatabase* modelIn(FnkDataInst* instance, int slot) {
    const auto* model = static_cast<const QvModel*>(instance->GetResourcePtr(slot));
    return model != nullptr ? model->_pDatabase : nullptr;
  }
  static _sSceneDatabase* load(const char* path) { return g_pBankManager->getSceneDatabase(path, 0); }
  static acpCallBack roleOf(_sSceneDatabase* database) { return database->getState(0)->fpCallBack; }
};

constexpr const char* kCalder = "model/char/si_calder/si_calder.efo";  // id 0, mode 7
constexpr const char* kPessa = "model/char/si_pessa/si_pessa.efo";     // id 1, mode 7
constexpr const char* kSnake = "model/enemy/ny_snakefeeder/ny_snakefeeder.efo";    // id 26, mode 1
constexpr const char* kFalAuth = "model/accessories/ny_fal_auth/ny_fal_auth.efo";  // id 30, mode 0
constexpr const char* kButuzou = "model/accessories/stage03/mn_butuzou/mn_butuzou.efo";  // id 45, mode 6
constexpr const char* kGate = "model/accessories/stage01/stage01_boss_gate/stage01_boss_gate.efo";  // id 14

// Stage 3 binds 0, 1, 26, 29, 30, 45 and 95 into a layout with slots of
// ids 0, 26, 30 and 95; the models of 29 and 95 are not loaded.
TEST_F(VirtualResources, AStageBindsItsLoadedModelsWithTheirShadowRoles) {
  struct Row {
    const char* path;
    int slot;                // the layout's slot it lands in, -1 none
    acpCallBack role;        // its state 0 afterwards
  };
  const Row rows[] = {
      {kCalder, 0, procCallBackSCSR_NS},
      {kSnake, 1, procCallBackSCND},
      {kFalAuth, 2, nullptr},  // mode 0 only overwrites
      {kPessa, -1, nullptr},   // no slot of id 1: reported, no role
      {kButuzou, -1, nullptr},
  };
  for (const Row& r : rows) ASSERT_NE(load(r.path), nullptr) << r.path;
  FnkDataInst* stage3 = instanceOf("scene/stage3/stage3.fnr");
  ASSERT_NE(stage3, nullptr);
  _sSceneDatabase* placeholder = modelIn(stage3, 3);
  console.clear();
  g_pFenwirth->setVirtualResource(3);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    if (r.slot >= 0) {
      EXPECT_EQ(modelIn(stage3, r.slot), load(r.path));
    }
    EXPECT_EQ(roleOf(load(r.path)), r.role);
  }
  EXPECT_EQ(modelIn(stage3, 3), placeholder) << "the model of id 95 is not loaded: skipped silently";
  EXPECT_EQ(count("OverwriteResourceInstance Failed"), 2);
  EXPECT_EQ(count(std::string("OverwriteResourceInstance Failed [") + kPessa + "][1]"), 1);
  EXPECT_EQ(count(std::string("OverwriteResourceInstance Failed [") + kButuzou + "][45]"), 1);
}

// Data number 0 is the first layout the game loads, never a stage's: a
// stage layout found there, or not found at all, takes no models.
TEST_F(VirtualResources, AStageLayoutAtDataNumberZeroOrNoneBindsNothing) {
  ASSERT_NE(load(kCalder), nullptr);
  ASSERT_NE(load(kSnake), nullptr);
  const char* const layout = "scene/stage3/stage3.fnr";
  console.clear();
  ASSERT_EQ(g_pBankManager->getFNDataNo(layout, 2), -1);
  g_pFenwirth->setVirtualResource(3);
  EXPECT_EQ(roleOf(load(kCalder)), nullptr) << "not loaded: nothing bound";

  g_pBankManager->del("hud/menu.fnr");
  ASSERT_EQ(g_pBankManager->getFNDataNo(layout, 0), 0);
  FnkDataInst* first = g_pBankManager->getLayoutResourceSlot(0).pInstance;
  ASSERT_NE(first, nullptr);
  const _sSceneDatabase* placeholder = modelIn(first, 0);
  g_pFenwirth->setVirtualResource(3);
  EXPECT_EQ(modelIn(first, 0), placeholder);
  EXPECT_NE(modelIn(first, 1), load(kSnake));
  EXPECT_EQ(roleOf(load(kCalder)), nullptr);
  EXPECT_EQ(count("OverwriteResourceInstance Failed"), 0);

  // The same layout behind another one binds.
  g_pBankManager->del(layout);
  ASSERT_EQ(g_pBankManager->getFNDataNo("hud/menu.fnr", 0), 0);
  FnkDataInst* stage3 = instanceOf(layout);
  ASSERT_NE(stage3, nullptr);
  g_pFenwirth->setVirtualResource(3);
  EXPECT_EQ(modelIn(stage3, 0), load(kCalder));
  EXPECT_EQ(modelIn(stage3, 1), load(kSnake));
}

TEST_F(VirtualResources, StageOneBindsTheGateIntoTheSpiderRisingWithoutItsOwnLayout) {
  ASSERT_NE(load(kGate), nullptr);
  FnkDataInst* rising = instanceOf("mn_spiderrising.fnr");
  ASSERT_EQ(g_pBankManager->getFNDataNo("scene/stage1/stage1.fnr", 2), -1) << "stage 1's layout not loaded";
  g_pFenwirth->setVirtualResource(1);
  EXPECT_EQ(modelIn(rising, 0), load(kGate));
}

TEST_F(VirtualResources, StageFourTakesTheFourByThreeLayoutWithThoseScreens) {
  ASSERT_NE(load(kCalder), nullptr);
  ASSERT_NE(load(kPessa), nullptr);
  FnkDataInst* affinity43 = instanceOf("scene/affinity/affinity43.fnr");
  _sSceneDatabase* placeholder = modelIn(affinity43, 0);
  g_iScreenMode = 0;
  g_pFenwirth->setVirtualResource(4);
  EXPECT_EQ(modelIn(affinity43, 0), placeholder) << "the wide screens' layout is not loaded";
  for (const int stage : {0, 8, -1, 1000}) g_pFenwirth->setVirtualResource(stage);
  EXPECT_EQ(modelIn(affinity43, 0), placeholder) << "stages without rows bind nothing";
  g_iScreenMode = 1;
  g_pFenwirth->setVirtualResource(4);
  EXPECT_EQ(modelIn(affinity43, 0), load(kCalder));
  EXPECT_EQ(modelIn(affinity43, 1), load(kPessa));
}

TEST_F(VirtualResources, TheStageOpeningsQueueOnTheScenePlayer) {
  g_pFenwirth->preSetVirtualResource(4);
  EXPECT_TRUE(scene().m_bIdle);
  EXPECT_FALSE(scene().m_bStartWait) << "stage 4 has no opening";
  scene().start(62, 1);
  frame();
  g_pFenwirth->preSetVirtualResource(7);
  EXPECT_EQ(scene().m_iSceneNo, 62) << "start is refused while a scene plays";
  ASSERT_EQ(scene().m_iQueueLength, 6);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(scene().m_iQueue[i], 73 + i);
  EXPECT_TRUE(scene().m_bStartWait);
}

}  // namespace

}  // namespace virtual_resource_test
