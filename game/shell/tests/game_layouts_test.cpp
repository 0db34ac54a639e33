// The in-game loop's layouts and stage files against a bank: the game-over
// screen's layout with the branch of the display decoration, the route map
// shown and released, the first preload of a stage and the files a stage
// entered from the middle of its course loads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/layout/Fenwirth.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/tests/BankFixtures.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/System.h"

namespace game_layouts_test {

namespace {

using banktest::Bytes;
using banktest::text;
// Whether branch record b of the trunk exists and is asleep.
bool asleep(const FnkTrunk* t, u32 b) {
  const _fnkBranch* branch = t->getBranch(b);
  return branch != nullptr && (branch->flags & _fnkBase::FLAG_ASLEEP) != 0;
}

class GameLayouts : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    const std::string fenwirth = "system/other/fenwirth/";
    std::map<std::string, Bytes> files;
    for (const char* name : {"extra/ok_sp_English_VRB_gameover", "extra/ok_sp_VRB_gameover", "map/ok_sp_stg_sel_S_2",
                             "map/ok_sp_stg_sel_3_5", "map/ok_sp_stg_sel_4_5"}) {
      banktest::addLayout(files, fenwirth + name);
    }
    banktest::addLayout(files, "system/scene/stage2/stage2");
    files["system/model/ny_horsefly.efo"] = banktest::sceneBytes("horsefly");
    banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, "system.xaf", files).c_str()));
    g_pBankManager = banks.get();
    g_pFenwirth = &m_table;
    g_VrbRegion = 2;
  }
  void TearDown() override {
    g_pFenwirth = nullptr;
    g_pBankManager = nullptr;
    g_iMapID = -1;
    g_GameMode = 0;
    BankSuite::TearDown();
  }
  int state(const std::string& name) const { return stateOf(vrbBankManager::BANK_SYSTEM, name); }

  vrbFenwirth m_table;
};

TEST_F(GameLayouts, TheGameOverLayoutStartsTheBranchOfTheDisplayDecoration) {
  const std::string fnr = "system:system/other/fenwirth/extra/ok_sp_English_VRB_gameover.fnr";
  ov::_sIdManager::initialize();
  usrGameLoop game;
  game.acpLoopRefresh();  // the loop's own task manager takes the voices
  acpBackup* settings = new acpBackup;
  // The layout's branches have ids 1 and 2 (records 0 and 1): every one is
  // put to sleep, then the decoration's branch is created again awake.
  const int branchOf[] = {0, 3, 1, 2};  // of decorations 0 to 3; 0 starts none
  for (int deco = 0; deco <= 3; ++deco) {
    SCOPED_TRACE(deco);
    settings->setEEPROM_disp_deco(deco);
    g_pBackup = settings;
    g_GameMode = 16;
    game.m_iStep = 0;
    game.exec();
    ASSERT_EQ(g_GameMode, 17);
    const int slot = game.m_iGameOverSlot;
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, vrbFenwirth::kSlotNum);
    const vrbFenwirth::SSlot& s = m_table.m_slot[slot];
    EXPECT_EQ(s.iState, vrbFenwirth::STATE_RUNNING);
    EXPECT_FALSE(s.bPausable);
    EXPECT_EQ(asleep(s.pTrunk, 0), branchOf[deco] != 1);
    EXPECT_EQ(asleep(s.pTrunk, 1), branchOf[deco] != 2);
    EXPECT_EQ(state(fnr), vrbBankManager::FILE_LOADED);

    // The screen's last frame frees the slot and unloads the layout.
    g_pBackup = nullptr;  // no statistics image here
    game.m_iCountdown = 0;
    game.exec();
    EXPECT_EQ(game.m_iGameOverSlot, -1);
    EXPECT_EQ(s.iState, vrbFenwirth::STATE_FREE);
    EXPECT_EQ(state(fnr), vrbBankManager::FILE_NONE);
  }
  // An emergency on the screen frees its layout at once.
  g_GameMode = 16;
  game.m_iStep = 0;
  game.exec();
  const int slot = game.m_iGameOverSlot;
  ASSERT_GE(slot, 0);
  g_pBackup = nullptr;
  g_iSystemEmergency = 1;
  game.exec();
  EXPECT_EQ(g_GameMode, 18);
  EXPECT_EQ(game.m_iGameOverSlot, -1);
  EXPECT_EQ(m_table.m_slot[slot].iState, vrbFenwirth::STATE_FREE);
  g_iSystemEmergency = 0;
  delete settings;
}

TEST_F(GameLayouts, TheRouteMapOfTheStageShowsAndIsReleased) {
  struct Row {
    int stage, previous;
    const char* name;  // under system/other/fenwirth/map/, null: no map
  };
  const Row rows[] = {{2, 1, "ok_sp_stg_sel_S_2"}, {7, 3, "ok_sp_stg_sel_3_5"}, {7, 5, "ok_sp_stg_sel_4_5"}, {4, 3, nullptr}};
  usrGameLoop game;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stage * 10 + r.previous);
    game.m_iStage = r.stage;
    game.m_iPrevStage = r.previous;
    game.MapEntry();
    if (r.name == nullptr) {
      EXPECT_EQ(g_iMapID, -1);
      continue;
    }
    const std::string fnr = std::string("system:system/other/fenwirth/map/") + r.name + ".fnr";
    ASSERT_GE(g_iMapID, 0);
    EXPECT_EQ(m_table.m_slot[g_iMapID].iState, vrbFenwirth::STATE_RUNNING);
    EXPECT_EQ(state(fnr), vrbBankManager::FILE_LOADED);
    const int slot = g_iMapID;
    banks->setInitSetFlag(0);
    game.MapFree();
    EXPECT_EQ(g_iMapID, -1);
    EXPECT_EQ(m_table.m_slot[slot].iState, vrbFenwirth::STATE_FREE);
    EXPECT_EQ(state(fnr), vrbBankManager::FILE_NONE);
    // Leaving the map of the last stage starts its preload (staged).
    EXPECT_EQ(banks->getInitSetFlag(), r.stage == 7 ? 1 : 0);
  }
}

TEST_F(GameLayouts, AStageEnteredFromTheMiddleOfItsCourseLoadsItsFiles) {
  usrGameLoop game;
  // The first preload of stage 6 is staged; that of stage 2 is not.
  game.m_iStage = 6;
  game.PreEntry();
  EXPECT_EQ(banks->getInitSetFlag(), 1);
  game.m_iStage = 2;
  game.PreEntry();
  EXPECT_EQ(banks->getInitSetFlag(), 0);
  EXPECT_EQ(banks->getWaitCount(), 3);

  // Stage 2 from its start: nothing; from area 5 its story scene now and
  // its model queued.
  game.m_iArea = 0;
  banks->setInitSetFlag(1);
  game.Entry();
  EXPECT_EQ(banks->getInitSetFlag(), 0);
  EXPECT_EQ(state("system:system/scene/stage2/stage2.fnr"), vrbBankManager::FILE_NONE);
  EXPECT_EQ(banks->getRequestCount(), 0);
  game.m_iArea = 5;
  game.Entry();
  EXPECT_EQ(state("system:system/scene/stage2/stage2.fnd"), vrbBankManager::FILE_LOADED);
  EXPECT_EQ(state("system:system/scene/stage2/stage2.fnr"), vrbBankManager::FILE_LOADED);
  ASSERT_EQ(banks->getRequestCount(), 1);
  EXPECT_STREQ(banks->getRequest(0).name, "system:system/model/ny_horsefly.efo");
}

}  // namespace

}  // namespace game_layouts_test
