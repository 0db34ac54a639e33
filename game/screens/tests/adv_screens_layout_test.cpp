// The attract screens on their layouts from the data set the build writes
// (bank_extra.xaf): the trunk and move type each shows, the branches the
// title, the title after a coin and the how-to-play sequence start and put
// to sleep, and the slots and files released when a screen ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/AdvScreens.h"
#include "game/shell/GameFont.h"
#include "game/shell/tests/BankFixtures.h"
#include "layout/kernel/FnkBranch.h"
#include "game/shell/GameState.h"
#include "layout/kernel/FnkTrunk.h"
#include "engine/runtime/System.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/System.h"
#include "testkit/Wait.h"

namespace adv_screens_layout_test {

namespace {

// Branch record b of the trunk runs and is not asleep (a branch never
// started has no record).
bool awake(const FnkTrunk* t, u32 b) {
  const _fnkBranch* branch = t->getBranch(b);
  return branch != nullptr && (branch->flags & _fnkBase::FLAG_ASLEEP) == 0;
}

class AdvScreensLayout : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    banks = std::make_unique<vrbBankManager>();
    const std::string archive = std::string(VR_DATA_DIR) + "/data/bank_extra.xaf";
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_EXTRA, archive.c_str())) << archive;
    g_pBankManager = banks.get();
    g_pFenwirth = &m_table;
    g_pVRBFont = &m_queue;
    g_pBackup = &m_backup;
    g_iScreenMode = 0;
    m_savedRegion = g_VrbRegion;
    g_VrbRegion = 2;
    pAdvLoop = &m_adv;
    m_adv.createScreens();
  }
  void TearDown() override {
    m_adv.destroyScreens();
    m_adv.m_HowToSeq.finish();
    pAdvLoop = nullptr;
    g_IDTitle = g_IDRating = -1;
    g_VrbRegion = m_savedRegion;
    g_pFenwirth = nullptr;
    g_pBankManager = nullptr;
    g_pVRBFont = nullptr;
    g_pBackup = nullptr;
    BankSuite::TearDown();
  }
  int fileState(const char* name) const {
    return stateOf(vrbBankManager::BANK_EXTRA, std::string("extra:extra/other/fenwirth/extra/") + name);
  }
  void frame() {
    pAdvLoopManager->exec();
    m_queue.exec();
  }
  const vrbFenwirth::SSlot& slot(int n) const { return m_table.m_slot[n]; }

  vrbFenwirth m_table;
  vrbFont m_queue;
  acpBackup m_backup;
  usrAdvLoop m_adv;
  u8 m_savedRegion = 0;
};

TEST_F(AdvScreensLayout, TheTitleWaitsOnTrunkOneAndStartsBranchZeroAtItsExit) {
  pAdvLoopManager->setMode("adv title");
  frame();
  ASSERT_GE(g_IDTitle, 0);
  const vrbFenwirth::SSlot& title = slot(g_IDTitle);
  EXPECT_EQ(title.iState, vrbFenwirth::STATE_RUNNING);
  EXPECT_EQ(title.eMoveType, vrbFenwirth::MOVE_POS_DIR);
  EXPECT_EQ(title.iTrunkNo, 1);
  EXPECT_EQ(fileState("ok_sp_English_title.fnr"), vrbBankManager::FILE_LOADED);
  // The demo stage's story scene behind it (stage 1 without a game loop).
  ASSERT_NE(g_pFNScene, nullptr);
  EXPECT_EQ(g_pFNScene->m_iQueue[0], usrAdvLoopTitle::sceneOf(1));
  const int id = g_IDTitle;
  for (int i = 1; i < 780 + 120; ++i) frame();
  EXPECT_TRUE(awake(title.pTrunk, 0));
  // Region 2 goes on to the rating: the title goes, its slot freed.
  frame();
  EXPECT_EQ(g_IDTitle, -1);
  EXPECT_EQ(slot(id).iState, vrbFenwirth::STATE_FREE);
  EXPECT_TRUE(pAdvLoopManager->checkNextMode("adv rating"));
}

// The preparation's layouts keep pace with the story scene: a trunk a frame
// behind the scene's gets one more step, one level with it or ahead none.
TEST_F(AdvScreensLayout, APreparationLayoutBehindTheSceneTakesOneMoreStep) {
  ASSERT_NE(g_pFNScene, nullptr);
  const int data = m_table.getDataNo("ok_sp_English_intro_a.fnr", 0);
  ASSERT_GE(data, 0);
  const int sceneSlot = m_table.set(data, vrbFenwirth::MOVE_POS_DIR, 0);
  const int layoutSlot = m_table.set(data, vrbFenwirth::MOVE_POS_DIR, 1);
  ASSERT_GE(sceneSlot, 0);
  ASSERT_GE(layoutSlot, 0);
  FnkTrunk* scene = slot(sceneSlot).pTrunk;
  FnkTrunk* layout = slot(layoutSlot).pTrunk;
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(layout, nullptr);
  const int savedSlot = g_pFNScene->m_iSlot;
  g_pFNScene->m_iSlot = sceneSlot;
  auto step = [](FnkTrunk* t) {
    t->ServerExec(1.0f);
    t->ServerPostExec();
  };
  const float start = layout->getElapsedTime();
  step(scene);
  m_adv.catchUp(layoutSlot);
  EXPECT_EQ(layout->getElapsedTime(), start + 1.0f);
  m_adv.catchUp(layoutSlot);
  EXPECT_EQ(layout->getElapsedTime(), start + 1.0f);
  step(layout);
  m_adv.catchUp(layoutSlot);
  EXPECT_EQ(layout->getElapsedTime(), start + 2.0f);
  m_adv.catchUp(-1);
  g_pFNScene->m_iSlot = savedSlot;
  m_table.del(sceneSlot);
  m_table.del(layoutSlot);
}

TEST_F(AdvScreensLayout, TheTitleAfterACoinShowsTheThemeBranchOnly) {
  const int themes[4][2] = {{0, -1}, {1, 3}, {2, 1}, {3, 2}};
  for (const auto& t : themes) {
    SCOPED_TRACE(t[0]);
    m_backup.setEEPROM_disp_deco(t[0]);
    pAdvLoopManager->setMode("adv title2");
    frame();
    const usrAdvLoopTitle2& screen = static_cast<const usrAdvLoopTitle2&>(*pAdvLoopManager->getCurrent());
    ASSERT_GE(screen.m_iLayout, 0);
    const vrbFenwirth::SSlot& title = slot(screen.m_iLayout);
    EXPECT_EQ(title.iTrunkNo, 0);
    for (int b = 1; b <= 4; ++b) EXPECT_EQ(awake(title.pTrunk, static_cast<u32>(b)), b == t[1]) << b;
    const int id = screen.m_iLayout;
    pAdvLoopManager->setMode("adv dummy");
    frame();
    EXPECT_EQ(slot(id).iState, vrbFenwirth::STATE_FREE);
  }
}

TEST_F(AdvScreensLayout, TheLogoShowsBothLogosInTurnAndReleasesTheirFiles) {
  pAdvLoopManager->setMode("adv logo");
  frame();
  const usrAdvLoopLogo& logo = static_cast<const usrAdvLoopLogo&>(*pAdvLoopManager->getCurrent());
  ASSERT_GE(logo.m_iLogoLayout, 0);
  EXPECT_EQ(logo.m_iSecondLayout, -1);
  EXPECT_EQ(fileState("ok_ENGLISH_adv_vexatitle.fnr"), vrbBankManager::FILE_LOADED);
  EXPECT_EQ(fileState("ok_sp_adv_osq.fnr"), vrbBankManager::FILE_LOADED);
  for (int i = 1; i < 240; ++i) frame();
  EXPECT_GE(logo.m_iLogoLayout, 0);
  EXPECT_EQ(logo.m_iSecondLayout, -1);
  frame();
  EXPECT_EQ(logo.m_iLogoLayout, -1);
  ASSERT_GE(logo.m_iSecondLayout, 0);
  EXPECT_EQ(slot(logo.m_iSecondLayout).iState, vrbFenwirth::STATE_RUNNING);
  for (int i = 0; i < 182; ++i) frame();
  EXPECT_TRUE(pAdvLoopManager->checkMode("adv notice"));
  for (const char* name : {"ok_ENGLISH_adv_vexatitle.fnr", "ok_ENGLISH_adv_vexatitle.fnd", "ok_sp_adv_osq.fnr",
                           "ok_sp_adv_osq.fnd"}) {
    EXPECT_NE(fileState(name), vrbBankManager::FILE_LOADED) << name;
  }
}

// A screen frees its slot when it finishes and again when it is destroyed:
// the second free must not take the slot another screen has been given in
// the meantime.
TEST_F(AdvScreensLayout, AFinishedScreensDestructorLeavesASlotAnotherScreenTook) {
  auto warning = std::make_unique<usrAdvLoopWarning>();
  g_VrbRegion = 1;
  g_bNeedNotWarning = false;
  mtrLoopManager own;
  warning->set(&own);
  own.setMode("adv warning");
  own.exec();
  const int id = warning->m_iLayout;
  ASSERT_GE(id, 0);
  warning->finish();
  EXPECT_EQ(warning->m_iLayout, -1);
  g_VrbRegion = 2;
  pAdvLoopManager->setMode("adv title2");
  frame();
  const usrAdvLoopTitle2& title2 = static_cast<const usrAdvLoopTitle2&>(*pAdvLoopManager->getCurrent());
  ASSERT_EQ(title2.m_iLayout, id) << "the freed slot is handed out again";
  warning.reset();
  EXPECT_EQ(slot(id).iState, vrbFenwirth::STATE_RUNNING);
  g_bNeedNotWarning = false;
}

// The instructions: hidden and running through the pause at init, branch 1
// started and the others not shown; the steps start and put their branches
// to sleep; the layout is freed at the end and the files by finish.
TEST_F(AdvScreensLayout, TheHowToPlaySequenceStepsTheInstructionsBranches) {
  usrAdvLoop::HowToSeq& seq = m_adv.m_HowToSeq;
  seq.init();
  ASSERT_GE(seq.iLayout[0], 0);
  const int id = seq.iLayout[0];
  const vrbFenwirth::SSlot& inst = slot(id);
  EXPECT_FALSE(inst.bVisible);
  EXPECT_FALSE(inst.bPausable);
  for (u32 b : {2u, 3u, 4u, 5u, 6u, 7u, 8u, 10u, 11u}) EXPECT_FALSE(awake(inst.pTrunk, b)) << b;
  EXPECT_TRUE(awake(inst.pTrunk, 1));
  // Branches awake at the start of each step (after the previous step's
  // end).
  struct Row {
    int step;
    std::vector<u32> awake, asleep;
  };
  const Row rows[] = {
      {1, {2, 4, 11}, {3, 5, 7, 8, 10}},
      {2, {}, {2, 4, 11}},
      {4, {5, 10, 11}, {2, 3, 4, 7}},
      {5, {}, {5, 10, 11}},
      {6, {3, 7, 11}, {5, 10}},
      {7, {8}, {3, 7, 11}},
  };
  for (const Row& r : rows) {
    while (seq.iStep < r.step) seq.exec();
    SCOPED_TRACE(r.step);
    EXPECT_TRUE(inst.bVisible);
    for (u32 b : r.awake) EXPECT_TRUE(awake(inst.pTrunk, b)) << b;
    for (u32 b : r.asleep) EXPECT_FALSE(awake(inst.pTrunk, b)) << b;
  }
  while (seq.iStep < 8) seq.exec();
  EXPECT_EQ(seq.iLayout[0], -1);
  EXPECT_EQ(slot(id).iState, vrbFenwirth::STATE_FREE);
  EXPECT_EQ(fileState("ok_ENGLISH_adv_inst.fnr"), vrbBankManager::FILE_LOADED);
  seq.finish();
  EXPECT_NE(fileState("ok_ENGLISH_adv_inst.fnr"), vrbBankManager::FILE_LOADED);
  EXPECT_FALSE(seq.bLoaded);
}

// The layouts with the engine's pool, which makes the loaded files' scene
// databases in the background.
class AdvScreensBackground : public AdvScreensLayout {
 protected:
  static void SetUpTestSuite() {
    AdvScreensLayout::SetUpTestSuite();
    ASSERT_TRUE(ov::_sSystem::createThreadPool());
  }
  static void TearDownTestSuite() {
    ov::_sSystem::destroyThreadPool();
    AdvScreensLayout::TearDownTestSuite();
  }
};

// The notice hands on to the title only with the loaded files ready to
// draw: a model made in the background is finished at the change, not
// before.
TEST_F(AdvScreensBackground, TheNoticeFinishesTheBackgroundLoadsAtItsChange) {
  ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM,
                                 banktest::pack(dir, "system.xaf", banktest::systemFiles(dir)).c_str()));
  const auto model = [&] { return stateOf(vrbBankManager::BANK_SYSTEM, "system:system/model/box.efo"); };
  banks->loadRequest("model/box.efo", false);
  const vrtest::Deadline deadline(60);
  while (!(banks->getRequestCount() == 0 && model() == vrbBankManager::FILE_DESERIALIZING) && !deadline.passed()) {
    banks->calc();
    vrtest::pause(100);
  }
  ASSERT_EQ(model(), vrbBankManager::FILE_DESERIALIZING);
  // The manager counts as loading for a few more asks after its last read.
  for (int i = 0; i < 10 && banks->isLoading(); ++i) {
  }
  ASSERT_FALSE(banks->isLoading());
  pAdvLoopManager->setMode("adv notice");
  int n = 1;
  for (; n <= 300; ++n) {
    frame();
    if (pAdvLoopManager->getPending() != nullptr) break;
    ASSERT_EQ(model(), vrbBankManager::FILE_DESERIALIZING) << n;
  }
  // Past its 180 frames.
  EXPECT_TRUE(n > 180 && n < 190) << n;
  EXPECT_TRUE(pAdvLoopManager->checkNextMode("adv title"));
  EXPECT_EQ(model(), vrbBankManager::FILE_LOADED);
}

}  // namespace

}  // namespace adv_screens_layout_test
