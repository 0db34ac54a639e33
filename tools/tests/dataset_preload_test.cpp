// The preload lists and the guide on the run command's data set, as the
// program starts on it (outside test mode: the common bank loaded, the guide
// loaded in the display decoration's variant, the preload driver reading
// "./data/preload.txt"): every entry of the lists resolves to one bank file,
// and a stage's start binds the guide of the stage 5 bank into the slot of
// virtual resource id 95 of its scene layout, in place of the layout's own
// placeholder model.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/layout/Fenwirth.h"
#include "game/layout/FNScene.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/LoadRequest.h"
#include "game/shell/tests/BankFixtures.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/render/QvResource.h"
#include "platform/arcade/game/Backup.h"

namespace dataset_preload_test {

namespace {

using ov::_sSerial::_sSceneDatabase;

constexpr const char* kGuide = "stage5:stage5/model/char/si_guide/si_guide.efo";
constexpr int kGuideId = 95;

class DataSetPreload : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    m_here = std::make_unique<banktest::WorkingDirectory>(VR_DATA_DIR);
  }
  void TearDown() override {
    delete_BankManager(false);
    g_pFenwirth = nullptr;
    g_pBackup = nullptr;
    g_fnscene_fake = false;
    m_here.reset();
    BankSuite::TearDown();
  }
  // The program's start-up of the banks with the display decoration set.
  void startUp(int decoration) {
    m_settings.setEEPROM_disp_deco(decoration);
    g_pBackup = &m_settings;
    new_BankManager(false);
    ASSERT_NE(g_pBankManager, nullptr);
    ASSERT_NE(g_pLoadRequest, nullptr);
  }
  // The model bound into the slot of the guide's id of the layout, the
  // layout loaded as the scene player loads it; null without one.
  _sSceneDatabase* guideSlotOf(const char* layout) {
    const int data = g_pFenwirth->getDataNo(layout, 0);
    EXPECT_GT(data, 0) << layout << " is not in the data set";
    if (data <= 0) return nullptr;
    FnkDataInst* instance = g_pBankManager->getLayoutResourceSlot(data).pInstance;
    if (instance == nullptr) return nullptr;
    for (u32 slot = 0; slot < instance->getSlotCount(); ++slot) {
      if (instance->getVirtualId(slot) != kGuideId) continue;
      const auto* model = static_cast<const QvModel*>(instance->GetResourcePtr(static_cast<s32>(slot)));
      return model != nullptr ? model->_pDatabase : nullptr;
    }
    ADD_FAILURE() << layout << " has no slot of id " << kGuideId;
    return nullptr;
  }
  int stateOf(const char* name) {
    int bank = -1, index = -1;
    if (g_pBankManager->searchBankFile(name, &bank, &index) != 1) return -1;
    return g_pBankManager->getState(bank, index);
  }

  acpBackup m_settings;
  vrbFenwirth m_table;
  std::unique_ptr<banktest::WorkingDirectory> m_here;  // the data directory, as the program runs in it
};

TEST_F(DataSetPreload, EveryEntryOfTheListsResolvesToOneBankFileAndIsQueued) {
  startUp(0);
  if (HasFatalFailure()) return;
  EXPECT_EQ(count("preload lists"), 0) << "./data/preload.txt is read";
  EXPECT_EQ(count("search data NO HIT"), 0);
  EXPECT_EQ(count("search data HIT NUM"), 0);
  const LoadRequestTable& table = getLoadRequestTable();
  ASSERT_EQ(table[36].size(), 2u);
  EXPECT_EQ(table[36][0].name, "scene/stage1/stage1.fnd");
  EXPECT_EQ(table[36][1].name, "scene/stage1/stage1.fnr");
  size_t entries = 0;
  for (const auto& list : table) {
    for (const LoadRequestEntry& entry : list) {
      ++entries;
      EXPECT_GE(entry.bank, 0) << entry.name;
      EXPECT_GE(entry.index, 0) << entry.name;
    }
  }
  EXPECT_GT(entries, table[36].size());
  // The first stage's preload, from attract mode or the route selection:
  // every entry is queued.
  new_LoadRequestEvent(0);
  EXPECT_EQ(count("can not request"), 0);
  EXPECT_GE(g_pBankManager->getRequestCount(), static_cast<int>(table[0].size()));
}

// Stage 5 started as the game starts it (its first preload event from the
// route selection, its opening scene started by the scene player, which
// loads the scene layout, then the play's start binding the stage's virtual
// resources again), with each display decoration: the guide is found, the
// chosen variant under the plain guide's name, and takes the layout's slot
// before the opening scene's trunk is made; the other stages whose scenes
// hold him take him too.
TEST_F(DataSetPreload, AStageFiveStartBindsTheGuideWithEveryDisplayDecoration) {
  struct Row {
    int decoration;
    const char* variant;  // the file the guide's database is read from
  } const rows[] = {
      {0, kGuide},
      {1, "stage5:stage5/model/char/si_guide_v/si_guide_v.efo"},
      {2, "stage5:stage5/model/char/si_guide_h/si_guide_h.efo"},
      {3, "stage5:stage5/model/char/si_guide_c/si_guide_c.efo"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.decoration);
    startUp(r.decoration);
    if (HasFatalFailure()) return;
    g_pFenwirth = &m_table;
    usrGameLoop game;
    game.m_iStage = 5;
    game.PreEntry();
    _sSceneDatabase* guide = g_pBankManager->getSceneDatabase(kGuide, 2);
    ASSERT_NE(guide, nullptr) << "the guide is loaded";
    EXPECT_EQ(stateOf(kGuide), vrbBankManager::FILE_LOADED);
    if (r.variant != kGuide) {
      EXPECT_EQ(stateOf(r.variant), vrbBankManager::FILE_NONE) << r.variant;
    }
    EXPECT_EQ(count("cannot find"), 0);

    // The stage's opening scene, started as the game starts it, its layout
    // not loaded yet (no preload of stage 5 names it); its directions and
    // music stay out (no task system or sound here).
    g_fnscene_fake = true;
    g_pFenwirth->preSetVirtualResource(5);
    g_pFNScene->preexec();
    EXPECT_EQ(g_pFNScene->m_iSceneNo, 47);
    EXPECT_GE(g_pFNScene->m_iSlot, 0) << "the opening scene plays";
    EXPECT_EQ(guideSlotOf("scene/stage5/stage5.fnr"), guide) << "bound before the scene's trunk was made";
    g_pFNScene->del();
    g_fnscene_fake = false;
    // The play's start binds the stage's models again.
    g_pFenwirth->setVirtualResource(5);
    EXPECT_EQ(guideSlotOf("scene/stage5/stage5.fnr"), guide);
    EXPECT_EQ(count("OverwriteResourceInstance Failed [model/char/si_guide"), 0);
    if (r.decoration == 0) {
      const struct {
        int stage;
        const char* layout;
      } others[] = {{1, "scene/stage1/stage1.fnr"},
                    {2, "scene/stage2/stage2.fnr"},
                    {3, "scene/stage3/stage3.fnr"},
                    {7, "scene/stage5/stage7.fnr"}};
      for (const auto& o : others) {
        guideSlotOf(o.layout);  // loaded, as the scene player does
        g_pFenwirth->setVirtualResource(o.stage);
        EXPECT_EQ(guideSlotOf(o.layout), guide) << o.layout;
      }
    }
    g_pFenwirth = nullptr;
    delete_BankManager(false);
    // The next start-up makes the layout runtime again, as a program's does.
    delete VudFenwirthSystem::_pInstance;
    VudFenwirthSystem::_pInstance = nullptr;
    console.clear();
  }
}

}  // namespace

}  // namespace dataset_preload_test
