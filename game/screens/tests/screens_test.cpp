// The screens without a game around them: route selection's plain
// sequence, the stage result and the final score end after their frames; the score manager over stages without scores; the attract loop's registration,
// flags and start-wait test.
#include <gtest/gtest.h>

#include "engine/task/IdManager.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/ScoreManager.h"
#include "game/screens/Rank.h"
#include "game/screens/Screens.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Loop.h"
#include "game/shell/TaskSystem.h"

namespace screens_test {

namespace {

template <class Screen, class Exec>
int framesUntilEnd(Screen& screen, Exec exec) {
  screen.init();
  int frames = 0;
  while (!screen.isEnd() && frames < 10000) {
    exec(screen);
    ++frames;
  }
  return frames;
}

TEST(Screens, EachEndsAfterItsFrames) {
  // No game loop, score manager, players, banks or layout table: a game's
  // start (stage 1 after stage 1), a one-player result.
  StageSelect select;
  ResultStage result;
  ScoreOver over;
  EXPECT_EQ(framesUntilEnd(select, [](StageSelect& s) { s.exec(); }), 216);
  EXPECT_EQ(framesUntilEnd(result, [](ResultStage& s) { s.exec(); }), 1 + 31 + 121 + 1 + 241 + 121 + 1 + 1);
  // Nobody took part: the wait, the one-player display, then done.
  EXPECT_EQ(framesUntilEnd(over, [](ScoreOver& s) { s.exec(true, -1); }), 1 + 320 + 210 + 3);
  delete new acpRank;
  delete new Ending;
}

TEST(Screens, TheScoreManagerOverStagesWithoutScores) {
  usrGameLoop game;
  pGameLoop = &game;
  ScoreManager scores;
  EXPECT_EQ(scores.m_iStageRank[3][1], 5);
  EXPECT_EQ(scores.getCompatibilityAverageAllStage(), 0);
  for (int stage : {1, 2, 7, 1, 1, 1, 1, 1, 1}) scores.setPlayStage(stage);  // eight kept
  EXPECT_EQ(scores.m_iPlayStageCount, 8);
  game.m_iStage = 7;
  scores.setResultStageClear(true);
  scores.setTotalScore(true, -1);
  EXPECT_EQ(scores.m_iGrandTotal, 0);
  // Stage 7 of a two-player game without teamwork events rates 50; the
  // mean runs over the eight entries.
  EXPECT_EQ(scores.m_iCompatibility[7], 50);
  EXPECT_EQ(scores.getCompatibilityAverageAllStage(), 50 / 8);
  // Over scores that exist the totals add the stages up to the last one.
  scores.m_iKillScore[1][0] = 100;
  scores.m_iActionScore[2][1] = 40;
  scores.m_iKillScore[7][0] = 5;
  scores.setTotalScore(false, 2);
  EXPECT_EQ(scores.m_iTotal[0], 100);
  EXPECT_EQ(scores.m_iGrandTotal, 140);
  scores.setTotalScore(false, -1);
  EXPECT_EQ(scores.m_iGrandTotal, 145);
  pGameLoop = nullptr;
}

TEST(AttractLoop, RegistrationFlagsAndTheStartWait) {
  ov::_sIdManager::initialize();
  auto* base = new _acpTaskManager;
  base->initialize(0);
  mtrLoopManager loops;
  usrAdvLoop adv;
  EXPECT_EQ(adv.m_iDemoKind, -1);
  EXPECT_EQ(adv.m_iPreparationLayout, -1);
  EXPECT_EQ(g_IDRating, -1);
  bEvasin = true;
  adv.m_bPreparing = adv.m_bBoardingReady = true;
  adv.set(&loops);
  EXPECT_STREQ(adv.getName(), "adv");
  EXPECT_EQ(adv.m_iDemoRowBase, -1);
  EXPECT_EQ(adv.m_iDemoCycle, -1);
  EXPECT_FALSE(adv.m_bPreparing || adv.m_bBoardingReady);
  EXPECT_TRUE(adv.m_bCreditDisplay);
  EXPECT_FALSE(bEvasin);
  for (int state = 0; state <= 14; ++state) {
    adv.m_iState = state;
    EXPECT_EQ(adv.checkGameStartWait(), state >= 7 && state <= 9) << state;
  }
  // The loop runs on its own task manager; a refresh replaces it.
  loops.setMode("adv");
  loops.exec();
  _acpTaskManager* first = adv.getTaskManager();
  ASSERT_NE(first, nullptr);
  adv.acpLoopRefresh();
  EXPECT_NE(adv.getTaskManager(), nullptr);
  EXPECT_EQ(_acpTaskManager::getLevel(0), 2);
  adv.finish();
  delete base;
}

}  // namespace

}  // namespace screens_test
