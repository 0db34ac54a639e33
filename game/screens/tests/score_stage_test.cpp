// The score manager's stages and points: the stage list, a stage's close
// (scores taken, teamwork rated, ranks), the totals, the teamwork readers,
// prop points, and the kill reports' bookings outside the teamwork step.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/tests/ConsoleCapture.h"
#include "game/collision/CollisionGridModule.h"
#include "game/screens/tests/ScoreFixture.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/BackupImages.h"

namespace score_stage_test {

namespace {

// The tests drive the score manager through a small rig: the score and action fields of the two
// players are the input, closing a stage is the event, and the manager's per-stage tables,
// averages and totals are the output. The helper sets the game's stage, appends it to the stage
// list, loads the points and closes the stage, in that order, because the close files its results
// under the game's current stage. The averages divide by the stages in the list, so a test that
// reads them must record its stages first. Tests that look at the teamwork statistics create the
// global backup themselves, then delete it and reset the pointer.
class ScoreStage : public scoretest::ScoreGame {
 protected:
  // Stage s is played with these stage and action scores and closed.
  void playStage(int stage, int kill1, int action1, int kill2, int action2, bool twoPlayerGame) {
    game.m_iStage = stage;
    scores.setPlayStage(stage);
    player1.score = kill1;
    player1.actionPoints = action1;
    player2.score = kill2;
    player2.actionPoints = action2;
    scores.setResultStageClear(twoPlayerGame);
  }
};

TEST_F(ScoreStage, TheStageListAndItsReaders) {
  // The reader gives the index of the last entry rather than the number of entries: -1 for an
  // empty list, 0 after one stage, 2 after three.
  EXPECT_EQ(scores.getPlayStageCount(), -1);
  EXPECT_EQ(scores.getPlayBeforeStage(), 0) << "no stage recorded reads stage 0";
  EXPECT_EQ(scores.getPlayStage(0), 0);
  scores.setPlayStage(1);
  EXPECT_EQ(scores.getPlayStageCount(), 0);
  EXPECT_EQ(scores.getPlayBeforeStage(), 1) << "the only one";
  scores.setPlayStage(3);
  scores.setPlayStage(5);
  EXPECT_EQ(scores.getPlayStageCount(), 2);
  EXPECT_EQ(scores.getPlayStage(1), 3);
  EXPECT_EQ(scores.getPlayBeforeStage(), 3);
  EXPECT_EQ(scores.getPlayStage(3), 0) << "past the list";
  EXPECT_EQ(scores.getPlayStage(-1), 0);
  // Three entries are already in the list, so of these ten calls five fill it and five are
  // dropped.
  for (int i = 0; i < 10; ++i) scores.setPlayStage(7);
  EXPECT_EQ(scores.getPlayStageCount(), ScoreManager::kStages - 1) << "eight entries at most";
}

TEST_F(ScoreStage, AStageRankIsTheFirstThresholdBelowTheScore) {
  struct Row {
    bool pair;
    int stage, score, rank;
  };
  // The comparison is strict: with one player in stage 1, 1901 gets rank 0 but 1900 only rank 1,
  // and 1500 passes no threshold and gets 5. Stage 4 gives rank 0 for a single point. Stages 8 and
  // -1 lie outside the table and rank 5 whatever the score.
  const Row rows[] = {
      {false, 1, 1901, 0}, {false, 1, 1900, 1}, {false, 1, 1501, 4}, {false, 1, 1500, 5}, {false, 7, 1351, 0},
      {false, 3, 1901, 2}, {true, 1, 1101, 0},  {true, 1, 751, 3},   {true, 7, 451, 4},   {true, 7, 450, 5},
      {false, 4, 1, 0},    {false, 4, 0, 5},    {false, 1, -5, 5},   {false, 8, 5000, 5}, {false, -1, 5000, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "stage " << r.stage << " score " << r.score << (r.pair ? " pair" : ""));
    // The second argument chooses a one- or two-player game and so the set of thresholds: in stage
    // 1, 1101 is rank 0 only for a pair.
    play(true, r.pair);
    EXPECT_EQ(g_GameParam.getStageRankByScore(r.score, r.stage), r.rank);
  }
}

TEST_F(ScoreStage, AOnePlayerStageTakesTheScoresAndRanksWithoutTeamwork) {
  g_pBackup = new acpBackup;
  play(true, false);
  // Sums every teamwork bucket of stage 1, so a count booked in any of them would show.
  const auto counted = [] {
    int n = 0;
    for (s32 c : g_pBackup->stats().teamworkStage[1]) n += c;
    return n;
  };
  const int before = counted();
  // A sum well above 0, so that the 0 percent expected below can't come from an empty input.
  scores.m_fCompatibility = 90.0f;
  // 1850 and 51 add up to 1901, one above the top threshold of 1900; either part alone would miss
  // rank 0.
  playStage(1, 1850, 51, 0, 30, false);
  EXPECT_EQ(scores.m_iKillScore[1][0], 1850);
  EXPECT_EQ(scores.m_iActionScore[1][0], 51);
  EXPECT_EQ(scores.m_iActionScore[1][1], 30);
  EXPECT_EQ(scores.m_iStageRank[1][0], 0) << "1901 against the one-player thresholds";
  EXPECT_EQ(scores.m_iStageRank[1][1], 5) << "no kill score: the rank stays";
  EXPECT_EQ(scores.m_iCompatibility[1], 0);
  EXPECT_EQ(counted(), before) << "a one-player game counts no teamwork";
  EXPECT_EQ(scores.m_iAverageRank[0], 0);
  EXPECT_EQ(scores.m_iAverageRank[1], 5);
  delete g_pBackup;
  g_pBackup = nullptr;
}

TEST_F(ScoreStage, ATwoPlayerStageRatesItsTeamwork) {
  struct Row {
    const char* name;
    float sum;
    int maximum;
    int percent;
  };
  // The percentage is sum x 100 / maximum without its fraction: 50 of 150 is 33.3 and reads 33.
  // 250 of 100 stops at 100, and a maximum of 0 gives 0 instead of a division.
  const Row rows[] = {{"a stage with no teamwork events", 50.0f, 100, 50},
                      {"truncated", 50.0f, 150, 33},
                      {"capped", 250.0f, 100, 100},
                      {"no maximum", 10.0f, 0, 0}};
  g_pBackup = new acpBackup;
  play(true, true);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Buckets of 5 percent, 100 in the last.
    s32& counter = g_pBackup->stats().teamworkStage[2][std::min(r.percent / 5, VrbStatsImage::kTeamworkBuckets - 1)];
    // The counter is a reference into the live statistics, so the same bucket can be read again
    // after the close; 33 percent falls in bucket 33 / 5 = 6.
    const s32 before = counter;
    scores.m_fCompatibility = r.sum;
    scores.m_iCompatibilityMax = r.maximum;
    // Only the game's stage is set, with no entry in the stage list: the rating is stored by stage
    // number.
    game.m_iStage = 2;
    scores.setResultStageClear(true);
    EXPECT_EQ(scores.m_iCompatibility[2], r.percent);
    EXPECT_EQ(scores.getCompatibilityNowStage(), r.percent);
    EXPECT_EQ(counter, before + 1);
  }
  delete g_pBackup;
  g_pBackup = nullptr;
}

TEST_F(ScoreStage, RanksAverageOverTheStagesPlayedAndTotalsSumThem) {
  play(true, true);
  // Two-player thresholds: stage 1 1100 1000 900 750 600, stage 2 and 3
  // 1100 1000 900 800 600.
  playStage(1, 1000, 101, 700, 0, true);  // 1101: rank 0; 700: rank 4
  // Player 2's 900 action points alone would pass the 800 threshold for rank 3, but without a kill
  // score the rank stays 5.
  playStage(2, 950, 0, 0, 900, true);     // 950: rank 2; no kills: 5
  playStage(3, 500, 99, 801, 0, true);    // 599: rank 5; 801: rank 3
  EXPECT_EQ(scores.getPlayerStageRank(0, 1), 0);
  EXPECT_EQ(scores.getPlayerStageRank(1, 1), 4);
  EXPECT_EQ(scores.getPlayerStageRank(0, 2), 2);
  EXPECT_EQ(scores.getPlayerStageRank(1, 2), 5);
  EXPECT_EQ(scores.getPlayerStageRank(0, 3), 5);
  EXPECT_EQ(scores.getPlayerStageRank(1, 3), 3);
  EXPECT_EQ(scores.getPlayerStageRank(2, 3), 5) << "no such player";
  // The mean drops its fraction: ranks 0, 2 and 5 make 7 / 3 = 2.
  EXPECT_EQ(scores.m_iAverageRank[0], 7 / 3);
  EXPECT_EQ(scores.m_iAverageRank[1], 12 / 3);

  // All stages up to the current one, or up to a last stage.
  struct Row {
    int current, last;
    s32 one, two;
  };
  // The sum ends at the smaller of the two stages: with current 2 and last 7, player 1 gets 1101 +
  // 950 = 2051. A last stage of -1 sets no limit of its own.
  for (const Row& r : {Row{3, -1, 2650, 2401}, Row{5, 3, 2650, 2401}, Row{5, 1, 1101, 700}, Row{2, 7, 2051, 1600}}) {
    SCOPED_TRACE(testing::Message() << "stage " << r.current << " last " << r.last);
    game.m_iStage = r.current;
    scores.setTotalScore(false, r.last);
    EXPECT_EQ(scores.m_iTotal[0], r.one);
    EXPECT_EQ(scores.m_iTotal[1], r.two);
    EXPECT_EQ(scores.m_iGrandTotal, r.one + r.two);
  }
}

TEST_F(ScoreStage, TheTeamworkReadersOverTheStages) {
  play(true, true);
  EXPECT_EQ(scores.getCompatibilityAverageAllStage(), 0) << "none played";
  // 71 rather than 70 makes the total 181, whose third is 60.33, so the mean of 60 also shows the
  // dropped fraction.
  const struct {
    int stage;
    float sum;
  } stages[] = {{1, 50.0f}, {2, 60.0f}, {3, 71.0f}};
  for (const auto& s : stages) {
    scores.m_fCompatibility = s.sum;
    scores.m_iCompatibilityMax = 100;
    playStage(s.stage, 0, 0, 0, 0, true);
    if (s.stage == 1) {
      EXPECT_EQ(scores.getCompatibilityAverageAllStage(), 50) << "one stage: its own";
    }
  }
  EXPECT_EQ(scores.getCompatibilityAverageAllStage(), 60) << "(50 + 60 + 71) / 3";
  EXPECT_EQ(scores.getCompatibilityNowStage(), 71);
  EXPECT_EQ(scores.getCompatibilityBeforeStage(), 60);
}

TEST_F(ScoreStage, PropPointsGoToTheLastShooterUpToTheCap) {
  play(true, true);
  VRBCollisionNoModelModule sphere;
  VRBCollisionModelModule body;
  sphere.m_iPlayer = 1;
  // The result is 1 in every case here, including a prop nobody shot, so it doesn't tell whether
  // points were given.
  EXPECT_EQ(scores.setScoreOther(&sphere, 100), 1);
  EXPECT_EQ(player2.score, 100);
  body.m_iPlayer = 0;
  // 999990 + 100 would be 1000090, past the cap of 999999.
  player1.score = 999990;
  EXPECT_EQ(scores.setScoreOther(&body, 100), 1);
  EXPECT_EQ(player1.score, 999999) << "capped";
  body.m_iPlayer = -1;
  EXPECT_EQ(scores.setScoreOther(&body, 100), 1);
  EXPECT_EQ(player1.score + player2.score, 999999 + 100) << "nobody shot it";

  // Prop kinds 0 to 8 are worth a point, the others nothing.
  player2.score = 0;
  // Only kinds 0 and 8 of this list score, one point each for player 2, whom the sphere still
  // names as its shooter.
  for (int kind : {0, 8, 9, 143, 144, -1}) EXPECT_EQ(scores.setScoreOsoHit(&sphere, kind), 1);
  EXPECT_EQ(player2.score, 2);
  // This form takes the player and the points directly; player -1 is ignored, so only the next
  // call's 5 points join the 2.
  scores.set_score_oso_hit(-1, 5);
  scores.set_score_oso_hit(1, 5);
  EXPECT_EQ(player2.score, 7);
}

TEST_F(ScoreStage, AKillBooksItsTechScoreAndANonPlayerOnlySaysSo) {
  vrtest::ConsoleCapture console;
  play(true, false);
  player1.techScoreCut = 0.5f;
  // The second value is the kill's 30 points; a cut of 0.5 leaves 15.
  enemyDeathParam kill{1, 30, 4, 1.0f, 0.0f, 40.0f, 3};
  SetEnemyDeathParam(0, &kill);
  EXPECT_EQ(player1.score, 15) << "less the continue cut";
  EXPECT_EQ(scores.m_fCompatibility, 50.0f) << "one player: no teamwork";
  EXPECT_EQ(scores.m_iCompatibilityMax, 100);

  for (int nobody : {-1, 2}) {
    // Cleared for each index, so that the message found must come from the call just made.
    console.clear();
    SetEnemyDeathParam(nobody, &kill);
    EXPECT_TRUE(console.contains("  SCORE: KILL BY NOT PLAYER\n")) << nobody;
  }
  EXPECT_EQ(player1.score, 15);
  EXPECT_EQ(player2.score, 0);

  // Without a score manager the player still gets the points.
  g_pScoreManager = nullptr;
  // With the cut back at 0 the full 30 points are added to the 15 already held.
  player1.techScoreCut = 0.0f;
  SetEnemyDeathParam(0, &kill);
  EXPECT_EQ(player1.score, 45);
}

}  // namespace

}  // namespace score_stage_test
