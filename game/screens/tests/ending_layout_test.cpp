// The game-clear screen on the data set's game-clear layout
// (bank_extra.xaf): how long it shows and when it says it has ended; on a
// writer-made layout of the same name, which branch sleeps for the action
// sequences' result, and that it runs on through a pause.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "game/layout/ActionSequence.h"
#include "game/layout/Fenwirth.h"
#include "game/screens/ScoreManager.h"
#include "game/screens/Screens.h"
#include "game/screens/tests/LayoutProbe.h"
#include "game/shell/tests/BankFixtures.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkTrunk.h"

namespace ending_layout_test {

namespace {

using screenstest::asleep;

class GameClear : public screenstest::DataSetExtra {};

// The branch switches on a writer-made layout under the same name, whose
// branches of ids 1 and 2 (records 0 and 1) exist from the start: the data
// set's game-clear layout starts its branches 1 to 3 only when asked.
class GameClearBranches : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    banks = std::make_unique<vrbBankManager>();
    std::map<std::string, banktest::Bytes> extra;
    banktest::addLayout(extra, "extra/other/fenwirth/extra/ok_sp_gameclear");
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_EXTRA, banktest::pack(dir, "extra.xaf", extra).c_str()));
    g_pBankManager = banks.get();
    g_pFenwirth = &m_table;
  }
  void TearDown() override {
    g_pActionSequence = nullptr;
    g_pScoreManager = nullptr;
    g_pFenwirth = nullptr;
    g_pBankManager = nullptr;
    BankSuite::TearDown();
  }
  vrbFenwirth m_table;
};

TEST_F(GameClearBranches, TheBranchAsleepFollowsTheActionSequencesResultAndPlayPausesDoNotStopIt) {
  struct Row {
    const char* name;
    bool controller, scores;
    int rank, rate;
    u32 sleeping, awake;
  };
  const Row rows[] = {
      {"no controller", false, false, 0, 0, 1, 2}, {"nobody ranked", true, true, -1, 100, 1, 2},
      {"failed", true, true, 4, 100, 1, 2},        {"success", true, true, 0, 90, 2, 1},
      {"below the rate", true, true, 1, 10, 2, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    vrbActionSequence controller;
    controller.m_iRate = r.rate;
    ScoreManager scores;
    scores.m_ActionResult.rank[0] = r.rank;
    scores.m_ActionResult.rank[1] = -1;
    g_pActionSequence = r.controller ? &controller : nullptr;
    g_pScoreManager = r.scores ? &scores : nullptr;
    Ending ending;
    ending.init();
    ending.exec();
    ASSERT_GE(ending.m_iSlot, 0);
    const vrbFenwirth::SSlot& s = m_table.m_slot[ending.m_iSlot];
    ASSERT_NE(s.pTrunk, nullptr);
    EXPECT_TRUE(asleep(s.pTrunk, r.sleeping - 1));  // the record of the branch id
    EXPECT_FALSE(asleep(s.pTrunk, r.awake - 1));
    EXPECT_FALSE(s.bPausable);
    EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_NONE);
    ending.del2d();
    m_table.finishRequest();
    g_pActionSequence = nullptr;
    g_pScoreManager = nullptr;
  }
}

}  // namespace

}  // namespace ending_layout_test
