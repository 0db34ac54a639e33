// The ranking screen on its layout from the data set the build writes
// (bank_extra.xaf): the header branch of the table shown, the highlight
// slot lowered to a new entry's row, and both slots and both files
// released when the screen ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/layout/Fenwirth.h"
#include "game/screens/Rank.h"
#include "game/screens/tests/LayoutProbe.h"
#include "game/shell/GameFont.h"
#include "game/shell/tests/BankFixtures.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/System.h"

namespace rank_layout_test {

namespace {

using screenstest::asleep;

class RankLayout : public banktest::BankSuite {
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
    m_backup.InitRank();
    g_iScreenMode = 0;
  }
  void TearDown() override {
    g_pFenwirth = nullptr;
    g_pBankManager = nullptr;
    g_pVRBFont = nullptr;
    g_pBackup = nullptr;
    g_iScreenMode = 0;
    BankSuite::TearDown();
  }
  int fileState(const char* kind) const {
    return stateOf(vrbBankManager::BANK_EXTRA,
                   std::string("extra:extra/other/fenwirth/extra/") + (g_iScreenMode != 0 ? "ok_43_RANKING." : "ok_RANKING.") +
                       kind);
  }
  // exec until the state, the text queue emptied each frame.
  void runTo(acpRank& rank, int state) {
    for (int n = 0; n < 3000 && rank.m_iState != state; ++n) {
      rank.exec();
      m_queue.exec();
    }
    ASSERT_EQ(rank.m_iState, state);
  }

  vrbFenwirth m_table;
  vrbFont m_queue;
  acpBackup m_backup;
};

TEST_F(RankLayout, TheHeaderBranchFollowsTheTableAndTheScreenEndsReleasingEverything) {
  struct Row {
    const char* name;
    bool two;
    int screenMode;
  };
  for (const Row& r : {Row{"1P", false, 0}, Row{"2P", true, 0}, Row{"1P, 4:3", false, 1}}) {
    SCOPED_TRACE(r.name);
    g_iScreenMode = r.screenMode;
    acpRank rank;
    if (r.two) {
      rank.setRanking2PMode();
    } else {
      rank.setRanking1PMode();
    }
    runTo(rank, 5);
    ASSERT_GE(rank.m_iMainSlot, 0);
    ASSERT_GE(rank.m_iHighlightSlot, 0);
    const vrbFenwirth::SSlot& main = m_table.m_slot[rank.m_iMainSlot];
    const vrbFenwirth::SSlot& mark = m_table.m_slot[rank.m_iHighlightSlot];
    EXPECT_EQ(main.iState, vrbFenwirth::STATE_RUNNING);
    EXPECT_EQ(main.eMoveType, vrbFenwirth::MOVE_NONE);
    EXPECT_EQ(main.iTrunkNo, 0);
    EXPECT_TRUE(main.bVisible);
    EXPECT_FALSE(main.bPausable);
    // Branch 0 heads the 1P table, branch 1 the 2P table.
    EXPECT_EQ(asleep(main.pTrunk, 0), r.two);
    EXPECT_EQ(asleep(main.pTrunk, 1), !r.two);
    EXPECT_EQ(mark.iState, vrbFenwirth::STATE_RUNNING);
    EXPECT_EQ(mark.eMoveType, vrbFenwirth::MOVE_POS_DIR);
    EXPECT_EQ(mark.iTrunkNo, 1);
    EXPECT_FALSE(mark.bVisible);
    EXPECT_EQ(fileState("fnd"), vrbBankManager::FILE_LOADED);
    EXPECT_EQ(fileState("fnr"), vrbBankManager::FILE_LOADED);

    const int mainSlot = rank.m_iMainSlot, markSlot = rank.m_iHighlightSlot;
    runTo(rank, 7);
    EXPECT_EQ(m_table.m_slot[mainSlot].iState, vrbFenwirth::STATE_FREE);
    EXPECT_EQ(m_table.m_slot[markSlot].iState, vrbFenwirth::STATE_FREE);
    EXPECT_EQ(rank.m_iMainSlot, -1);
    EXPECT_EQ(rank.m_iHighlightSlot, -1);
    EXPECT_NE(fileState("fnd"), vrbBankManager::FILE_LOADED);
    EXPECT_NE(fileState("fnr"), vrbBankManager::FILE_LOADED);
    EXPECT_EQ(rank.m_bRankingLoaded, 0);
    EXPECT_FALSE(rank.isDone());
    rank.exec();
    EXPECT_TRUE(rank.isDone());
  }
}

// The new entry stands as the sixth row (lines 395 to 455): the band's
// trunk at -(300 + 95), shown for the highlight's frames, freed before the
// roll on to the top.
TEST_F(RankLayout, TheHighlightIsLoweredToTheNewEntrysRow) {
  struct Row {
    int place;
    float y;  // while highlighted
    bool freedBeforeTheEnd;
  };
  for (const Row& r : {Row{10, -395.0f, true}, Row{4, -(4 * 60.0f + 95.0f), false}, Row{98, -(9 * 60.0f + 95.0f), true}}) {
    SCOPED_TRACE(r.place);
    acpRank rank;
    rank.NameEntryStart(true, r.place);
    runTo(rank, 5);
    const int markSlot = rank.m_iHighlightSlot;
    ASSERT_GE(markSlot, 0);
    const vrbFenwirth::SSlot& mark = m_table.m_slot[markSlot];
    int shown = 0;
    for (int n = 0; n < 3000 && rank.m_iState == 5; ++n) {
      rank.exec();
      m_queue.exec();
      if (rank.m_iPhase == 21) {
        ++shown;
        EXPECT_TRUE(mark.bVisible);
        EXPECT_EQ(mark.vPos.y, r.y);
      }
      if (rank.m_iPhase == 31) {
        EXPECT_EQ(rank.m_iHighlightSlot, -1);
        EXPECT_EQ(m_table.m_slot[markSlot].iState, vrbFenwirth::STATE_FREE);
      }
    }
    EXPECT_EQ(shown, 299) << "after phase 20's frame";
    if (!r.freedBeforeTheEnd) {
      EXPECT_EQ(m_table.m_slot[markSlot].iState, vrbFenwirth::STATE_RUNNING) << "kept to the end at the top";
    }
  }
}

// A bank without the layout: the bank manager names the file, both slots
// stay negative, and the rows are drawn all the same.
TEST_F(RankLayout, ABankWithoutTheLayoutLeavesBothSlotsNegativeAndTheRowsDrawn) {
  g_pBankManager = nullptr;
  banks.reset();
  banks = std::make_unique<vrbBankManager>();
  const std::string archive = std::string(VR_DATA_DIR) + "/data/bank_system.xaf";
  ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, archive.c_str())) << archive;
  g_pBankManager = banks.get();
  console.clear();
  acpRank rank;
  rank.setRanking2PMode();
  rank.exec();
  rank.exec();
  EXPECT_LT(rank.m_iMainSlot, 0);
  EXPECT_LT(rank.m_iHighlightSlot, 0);
  EXPECT_GE(count("ok_RANKING.fnr"), 1) << "the missing file is named";
  EXPECT_EQ(m_queue.getEntryNum(), 10);
  for (const vrbFenwirth::SSlot& s : m_table.m_slot) EXPECT_EQ(s.iState, vrbFenwirth::STATE_FREE);
  m_queue.exec();
  while (!rank.isDone()) {
    rank.exec();
    m_queue.exec();
  }
}

}  // namespace

}  // namespace rank_layout_test
