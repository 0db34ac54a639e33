// The stage result and route selection on their layouts from the data set
// the build writes (bank_extra.xaf, the number font of bank_system.xaf):
// the heart gauge stepped to its value, every slot and file released when
// the layouts go, the fade-out freed after its frames; the icons' branches
// following the cursors.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/layout/Fenwirth.h"
#include "game/screens/GameParam.h"
#include "game/screens/ResultStage.h"
#include "game/screens/ScoreManager.h"
#include "game/screens/ScoreOver.h"
#include "game/screens/StageSelect.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "game/shell/tests/BankFixtures.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/System.h"

namespace result_layout_test {

namespace {

class ResultLayout : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    startLayoutRuntime();  // the layouts' text tables registered as they load
    banks = std::make_unique<vrbBankManager>();
    for (auto [bank, file] : {std::pair{vrbBankManager::BANK_EXTRA, "/data/bank_extra.xaf"},
                              std::pair{vrbBankManager::BANK_SYSTEM, "/data/bank_system.xaf"}}) {
      const std::string archive = std::string(VR_DATA_DIR) + file;
      ASSERT_TRUE(banks->openFileXaf(bank, archive.c_str())) << archive;
    }
    g_pBankManager = banks.get();
    g_pFenwirth = &m_table;
    g_pVRBFont = &m_queue;
    pGameLoop = &m_game;
    g_VrbRegion = 2;
  }
  void TearDown() override {
    pGameLoop = nullptr;
    g_pFenwirth = nullptr;
    g_pBankManager = nullptr;
    g_pVRBFont = nullptr;
    g_VrbRegion = 0;
    BankSuite::TearDown();
  }
  int fileState(const char* name) const {
    return stateOf(vrbBankManager::BANK_EXTRA, std::string("extra:extra/other/fenwirth/extra/") + name);
  }
  bool running(int slot) const { return slot >= 0 && m_table.m_slot[slot].iState == vrbFenwirth::STATE_RUNNING; }

  vrbFenwirth m_table;
  vrbFont m_queue;
  usrGameLoop m_game;
};

TEST_F(ResultLayout, TheGaugeStandsAtItsValueAndEverythingGoesWithTheLayouts) {
  m_game.m_iStage = 1;
  ResultStage result;
  result.init();
  result.exec();  // init2d
  for (int i = 0; i < ResultStage::COMMENT; ++i) EXPECT_TRUE(running(result.m_iSlot[i])) << i;
  ASSERT_NE(result.m_pTextTable, nullptr) << "the text table \"result\"";
  EXPECT_NE(result.m_font.pDatabase, nullptr) << "the number font";
  for (int n : {0, 20, 100}) {
    result.setHeart(n);
    EXPECT_NEAR(m_table.m_slot[result.m_iSlot[ResultStage::GAUGE]].pTrunk->getElapsedTime(), 0.01f + n, 1e-3f) << n;
  }
  EXPECT_GT(fileState("ok_sp_English_stage_result.fnr"), 0);
  // Settled on the next frames, the comment up; the fade-out after the
  // display.
  while (result.m_iStep < 5) result.exec();
  EXPECT_TRUE(running(result.m_iSlot[ResultStage::COMMENT]));
  while (result.m_iStep < 6) {
    result.exec();
    m_table.exec();
  }
  for (int i = 0; i < ResultStage::SLOTS; ++i) EXPECT_EQ(result.m_iSlot[i], -1) << i;
  EXPECT_EQ(result.m_pValues, nullptr);
  EXPECT_EQ(result.m_font.pDatabase, nullptr);
  EXPECT_EQ(fileState("ok_sp_English_stage_result.fnr"), 0);
  EXPECT_EQ(fileState("stageresult.fnr"), 0);
  int fade = -1;
  for (int s = 0; s < vrbFenwirth::kSlotNum; ++s) {
    if (running(s)) fade = s;
  }
  ASSERT_GE(fade, 0) << "the fade-out";
  for (int n = 1; n <= 127; ++n) m_table.exec();
  EXPECT_FALSE(running(fade)) << "freed 127 frames after it started";
}

// A stage's closing scene holds its last frame under the stage-score pause
// while the result runs: the result's panels, comment and fade-out go on
// stepping (a paused slot never starts, and its panel never shows).
TEST_F(ResultLayout, ItsLayoutsStepUnderTheStageScorePause) {
  m_game.m_iStage = 1;
  g_bStageScorePause = true;
  ResultStage result;
  result.init();
  result.exec();  // init2d
  // One frame of the layouts as the engine runs them; whether the slot's
  // trunk moved on in it.
  auto steps = [&](int slot) {
    if (!running(slot)) return false;
    const float before = m_table.m_slot[slot].pTrunk->getElapsedTime();
    m_table.exec();
    m_table.draw();
    return running(slot) && m_table.m_slot[slot].pTrunk->getElapsedTime() > before;
  };
  for (int i : {ResultStage::TITLE, ResultStage::PANEL_1P, ResultStage::PAIR, ResultStage::PLACE_PANEL}) {
    EXPECT_TRUE(steps(result.m_iSlot[i])) << i;
  }
  while (result.m_iStep < 5) result.exec();
  EXPECT_TRUE(steps(result.m_iSlot[ResultStage::COMMENT])) << "the comment";
  while (result.m_iStep < 6) result.exec();
  m_table.exec();  // the result's own layouts freed
  int fade = -1;
  for (int s = 0; s < vrbFenwirth::kSlotNum; ++s) {
    if (running(s)) fade = s;
  }
  EXPECT_TRUE(steps(fade)) << "the fade-out";
  g_bStageScorePause = false;
  for (int n = 0; n < ResultStage::kFadeOutFrames; ++n) m_table.exec();  // the fade-out freed
}

TEST_F(ResultLayout, TheIconsFollowTheCursors) {
  m_game.m_iStage = 2;
  m_game.m_iPrevStage = 1;
  StageSelect select;
  select.init();
  ASSERT_TRUE(running(select.m_iSelectSlot));
  ASSERT_TRUE(running(select.m_iTimerSlot));
  EXPECT_NE(select.m_pTextTable, nullptr) << "the text table \"timer\"";
  FnkTrunk* icons = m_table.m_slot[select.m_iSelectSlot].pTrunk;
  while (select.m_iStep < StageSelect::kChoiceStep) select.exec();
  for (int b : {1, 3, 5}) EXPECT_EQ(icons->IsBranchRunning(b), 1) << b;
  select.m_bInGame[0] = false;  // no player: the cursors are the test's
  select.m_iCursor[1] = 3;
  select.exec();
  EXPECT_TRUE(g_bOnStage[1]);
  EXPECT_EQ(icons->IsBranchRunning(4), 1);
  EXPECT_EQ(m_table.m_slot[select.m_iTimerSlot].bVisible, true);
  select.finish();
  EXPECT_EQ(select.m_iSelectSlot, -1);
  EXPECT_EQ(fileState("ok_sp_English_stg_sel_1_S.fnr"), 0);
}

TEST_F(ResultLayout, TheAffinityPartTakesItsFontsAndLayoutsAndGivesThemBack) {
  ScoreManager scores;
  g_pScoreManager = &scores;
  scores.setPlayStage(1);
  scores.m_iCompatibility[1] = 95;
  g_GameParam.m_ucWasInGame = 3;
  m_game.m_iStage = 1;
  {
    ScoreOver over;
    over.init();
    for (int n = 0; n < 3000 && over.m_iStep < 4; ++n) over.exec(true, -1);
    ASSERT_EQ(over.m_iStep, 4);
    for (int i = 0; i < ScoreOver::AISHO_SLOTS; ++i) EXPECT_TRUE(running(over.m_iAishoSlot[i])) << i;
    EXPECT_NE(over.m_pTextTable, nullptr) << "the text table \"sp_resut_aisho\"";
    EXPECT_NE(over.m_aishoFont.pDatabase, nullptr) << "the affinity font";
    EXPECT_NE(over.m_numberFont.pDatabase, nullptr) << "the number font";
    EXPECT_GT(fileState("ok_sp_English_resFinal_Aisho.fnr"), 0);
    for (int n = 0; n < 5000 && !over.isEnd(); ++n) {
      over.exec(true, -1);
      m_queue.exec();
    }
    EXPECT_TRUE(over.isEnd());
    for (int i = 0; i < ScoreOver::AISHO_SLOTS; ++i) EXPECT_EQ(over.m_iAishoSlot[i], -1) << i;
    EXPECT_EQ(over.m_aishoFont.pDatabase, nullptr);
    EXPECT_EQ(over.m_numberFont.pDatabase, nullptr);
    EXPECT_EQ(fileState("ok_sp_English_resFinal_Aisho.fnr"), 0);
  }
  g_GameParam.m_ucWasInGame = 0;
  g_pScoreManager = nullptr;
}

// A set without one of its banks (a damaged or missing archive): the stage
// result, the route choice and the final score with the affinity screen say
// which layout or font they cannot find and run to their end without it.
TEST_F(ResultLayout, WithoutABankTheScreensNameWhatIsMissingAndRunToTheirEnd) {
  struct Case {
    std::pair<int, const char*> bank;  // the one bank opened
    std::vector<std::string> said;     // lines that name what is missing
  };
  const Case cases[] = {
      {{vrbBankManager::BANK_SYSTEM, "/data/bank_system.xaf"},
       {"[ /ok_sp_English_stage_result.fnr ]", "[ /stageresult.fnr ]", "[ ok_sp_English_stg_sel_1_S.fnr ]",
        "[ /ok_sp_English_tasseido_score.fnr ]", "[ /ok_sp_English_resFinal_Aisho.fnr ]"}},
      {{vrbBankManager::BANK_EXTRA, "/data/bank_extra.xaf"},
       {"cannot read font [ system:system/other/font/vrbFont_0004.mfo ]",
        "cannot read font [ system:system/other/font/vrbFont_FinalAishoSP.mfo ]"}},
  };
  g_GameParam.m_ucWasInGame = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank.second);
    console.clear();
    g_pBankManager = nullptr;
    banks.reset();
    banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(banks->openFileXaf(c.bank.first, (std::string(VR_DATA_DIR) + c.bank.second).c_str()));
    g_pBankManager = banks.get();
    ScoreManager scores;
    g_pScoreManager = &scores;
    scores.setPlayStage(1);
    scores.m_iCompatibility[1] = 95;
    m_game.m_iStage = 1;
    {
      ResultStage result;
      result.init();
      for (int n = 0; n < 2000 && !result.isEnd(); ++n) {
        result.exec();
        m_table.exec();
      }
      EXPECT_TRUE(result.isEnd());
    }
    m_game.m_iStage = 2;
    m_game.m_iPrevStage = 1;
    {
      StageSelect select;
      select.init();
      for (int n = 0; n < 3000 && !select.isEnd(); ++n) {
        select.exec();
        m_table.exec();
      }
      EXPECT_TRUE(select.isEnd());
      select.finish();
    }
    {
      ScoreOver over;
      over.init();
      for (int n = 0; n < 8000 && !over.isEnd(); ++n) {
        over.exec(true, -1);
        m_table.exec();
        m_queue.exec();
      }
      EXPECT_TRUE(over.isEnd());
    }
    for (int s = 0; s < vrbFenwirth::kSlotNum; ++s) m_table.del(s);  // before their bank goes
    g_pScoreManager = nullptr;
    for (const std::string& line : c.said) {
      EXPECT_GE(count(line), 1) << line << testing::PrintToString(console.lines());
    }
  }
  g_GameParam.m_ucWasInGame = 0;
}

}  // namespace

}  // namespace result_layout_test
