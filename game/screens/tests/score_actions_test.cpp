// The score manager's cooperative actions: each operation's rank
// thresholds, points and recorded result, the pair's teamwork steps and
// the rank statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/core/tests/ConsoleCapture.h"
#include "game/screens/tests/ScoreFixture.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/BackupImages.h"

namespace score_actions_test {

namespace {

// Puts a score manager through its cooperative actions and checks the ranks it returns, the result
// left in m_ActionResult, the points added to the players and the teamwork sum and maximum. A test
// first picks who is in play with play(), then sets the stage or action number the call reads,
// then makes the call. Ranks run from 0, the best, to 4 for a failure, with -1 for a player out of
// play. Manager and players live on between the rows of a table, so the loops put back the fields
// they are about to check.
class ScoreActions : public scoretest::ScoreGame {};

TEST_F(ScoreActions, TheButtonRankFollowsTheFramesUsedAndRecordsNothing) {
  struct Row {
    bool ok;
    int elapsed;  // of the 55-frame window
    int rank;
  };
  const Row rows[] = {{true, 0, 0},  {true, 19, 0}, {true, 20, 1}, {true, 27, 1}, {true, 28, 2},
                      {true, 35, 2}, {true, 36, 3}, {true, 55, 3}, {false, 0, 4}};
  play(true, true);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.elapsed);
    // The call takes the frames left, not the frames used, so the row's elapsed count is
    // subtracted from the window: 20 used is passed as 35.
    EXPECT_EQ(scores.getActBtnRank(1, r.ok, 55 - r.elapsed, 55), r.rank);
  }
  EXPECT_EQ(scores.m_ActionResult.rank[0], 4) << "nothing recorded";
  EXPECT_EQ(scores.m_ActionResult.rank[1], 4);
  // A 60-frame window pressed after 19 and 20 frames.
  EXPECT_EQ(scores.getActBtnRank(0, true, 60 - 19, 60), 0);
  // This tells a frame count from a share of the window. 20 of 60 is 0.333, less than the 19 of 55
  // (0.345) that still ranked 0, yet it ranks 1, so the limits are in frames whatever the window's
  // length.
  EXPECT_EQ(scores.getActBtnRank(0, true, 60 - 20, 60), 1);
}

// Rank 1 pays 90% of the base of 20, which is 18, and a pair halves it to 9.
TEST_F(ScoreActions, AButtonAtRankOneScores18AloneAnd9EachForAPair) {
  struct Row {
    bool pair;
    int points;
  };
  for (const Row& r : {Row{false, 18}, Row{true, 9}}) {
    SCOPED_TRACE(r.pair);
    play(true, r.pair);
    player1.actionPoints = player2.actionPoints = 0;
    scores.m_ActionResult = ActionResult();
    // The call is made for player 2 even when out of play. It must then overwrite the fresh
    // result's rank of 4 with -1 and leave the points alone.
    for (int p = 0; p < 2; ++p) scores.setActBtnScore(p, true, 60 - 20, 60);
    EXPECT_EQ(scores.m_ActionResult.rank[0], 1);
    EXPECT_EQ(scores.m_ActionResult.point[0], r.points);
    EXPECT_EQ(player1.actionPoints, r.points);
    EXPECT_EQ(scores.m_ActionResult.rank[1], r.pair ? 1 : -1);
    EXPECT_EQ(player2.actionPoints, r.pair ? r.points : 0);
  }
}

// One rank operation on a player: its rank, points and maximum as recorded.
TEST_F(ScoreActions, EachOperationRanksScoresAndRecordsAPlayer) {
  using Op = std::function<int(ScoreManager&)>;
  const auto button = [](bool ok, int elapsed) {
    return [=](ScoreManager& s) {
      // The rank is read back from the record, so this row exercises the recording call and still
      // fits the int-returning Op.
      s.setActBtnScore(0, ok, 55 - elapsed, 55);
      return s.m_ActionResult.rank[0];
    };
  };
  const auto aim = [](bool ok, int remaining) {
    return [=](ScoreManager& s) { return s.getActDirRank(0, ok, remaining); };
  };
  const auto timing = [](bool ok, int error) {
    return [=](ScoreManager& s) { return s.getActTimingRank(0, ok, error); };
  };
  // Presses of 3 over the frames (window 225 less the completion time).
  const auto rapid = [](bool ok, int frames, int count) {
    // At 3 a press, a count of 99 is 33 presses. The fourth argument is the count required, and
    // the points scale with count / 99.
    return [=](ScoreManager& s) { return s.getActRapidRank(0, ok, 225 - frames, 99, 225, count, 3.0f); };
  };
  struct Row {
    const char* name;
    bool pair;
    int stage;
    Op op;
    // The points are the player's own share, halved for a pair, while the maximum stays the full
    // base: a pair's button records 9 of 20.
    int rank, points, maximum;
  };
  // Ranks 0 to 3 pay 100, 90, 70 and 60% of the base. The base is 20 for button and aim, 50 for
  // rapid and set by the stage for timing. Fractions are dropped only at the end: a rapid count of
  // 45 gives 50 x 45 / 99 x 0.9 = 20.45, so 20. Rows sit on both sides of the aim and timing
  // limits, such as 16 and 15 left.
  const Row rows[] = {
      {"button 25 frames", false, 1, button(true, 25), 1, 18, 20},
      {"button halved for a pair", true, 1, button(true, 25), 1, 9, 20},
      {"button failed", false, 1, button(false, 0), 4, 0, 20},
      {"aim 16 left", false, 1, aim(true, 16), 0, 20, 20},
      {"aim 15 left", false, 1, aim(true, 15), 1, 18, 20},
      {"aim 10 left", false, 1, aim(true, 10), 2, 14, 20},
      {"aim 6 left", false, 1, aim(true, 6), 2, 14, 20},
      {"aim 5 left", false, 1, aim(true, 5), 3, 12, 20},
      {"aim pair", true, 1, aim(true, 5), 3, 6, 20},
      {"timing 14 off, stage 7", false, 7, timing(true, 14), 0, 450, 450},
      {"timing 15 off, stage 7", false, 7, timing(true, 15), 1, 405, 450},
      {"timing 30 off, stage 3", false, 3, timing(true, 30), 1, 180, 200},
      {"timing 31 off, stage 3", false, 3, timing(true, 31), 2, 140, 200},
      {"timing 60 off, stage 2", false, 2, timing(true, 60), 2, 35, 50},
      {"timing 61 off, stage 5", false, 5, timing(true, 61), 3, 30, 50},
      {"timing failed", false, 7, timing(false, 0), 4, 0, 450},
      // 33 presses over 60 frames: 33 a second; 16 over 120: 8; 15 over
      // 120: 7.5 (not above); 12.7 over 120: 6.3; 10 over 120: 5.
      {"rapid fast", false, 1, rapid(true, 60, 99), 0, 50, 50},
      {"rapid 8 a second", false, 1, rapid(true, 120, 48), 0, 24, 50},
      {"rapid 7.5 a second", false, 1, rapid(true, 120, 45), 1, 20, 50},
      {"rapid 6.3 a second", false, 1, rapid(true, 120, 38), 2, 13, 50},
      {"rapid 5 a second", false, 1, rapid(true, 120, 30), 3, 9, 50},
      // A pair's share counts double: 50 x 90 / 99, halved.
      {"rapid pair", true, 1, rapid(true, 60, 45), 0, 22, 50},
      {"rapid failed", false, 1, rapid(false, 60, 99), 4, 0, 50},
      {"rapid with no time", false, 1, rapid(true, 0, 99), 3, 30, 50},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    play(true, r.pair);
    game.m_iStage = r.stage;
    // Starting 9 below 999999 lets one table test both the addition and the cap: 6 points give
    // 999996, while 18 stop at 999999. The recorded points stay 18 even when the total cannot take
    // them.
    player1.actionPoints = 999990;
    scores.m_ActionResult = ActionResult();
    EXPECT_EQ(r.op(scores), r.rank);
    EXPECT_EQ(scores.m_ActionResult.rank[0], r.rank);
    EXPECT_EQ(scores.m_ActionResult.point[0], r.points);
    EXPECT_EQ(scores.m_ActionResult.pointMax[0], r.maximum);
    EXPECT_EQ(scores.m_ActionResult.rank[1], 4) << "the partner's stays";
    EXPECT_EQ(player1.actionPoints, std::min(999990 + r.points, 999999)) << "capped";
  }
}

// The expected maximum changes from call to call (20, 0, 50, 20), so no check can pass on the
// value left by the call before. Timing gives 0 even on stage 7, where a player in play has 450.
TEST_F(ScoreActions, APlayerOutOfPlayRanksMinusOneWithTheBaseAsMaximum) {
  play(true, false);
  game.m_iStage = 7;
  EXPECT_EQ(scores.getActDirRank(1, true, 20), -1);
  EXPECT_EQ(scores.m_ActionResult.pointMax[1], 20);
  EXPECT_EQ(scores.getActTimingRank(1, true, 0), -1);
  EXPECT_EQ(scores.m_ActionResult.pointMax[1], 0) << "timing has none";
  EXPECT_EQ(scores.getActRapidRank(1, true, 0, 99, 60, 99, 3.0f), -1);
  EXPECT_EQ(scores.m_ActionResult.pointMax[1], 50);
  scores.setActBtnScore(1, true, 50, 55);
  EXPECT_EQ(scores.m_ActionResult.rank[1], -1);
  EXPECT_EQ(scores.m_ActionResult.point[1], 0);
  EXPECT_EQ(scores.m_ActionResult.pointMax[1], 20);
  EXPECT_EQ(player2.actionPoints, 0);
}

TEST_F(ScoreActions, ANewManagerHoldsTheTeamworkOfAStageStart) {
  // The course's directions read sum / maximum before any stage start (the
  // attract demo's manager): half, not a division by zero.
  const ScoreManager fresh;
  EXPECT_FLOAT_EQ(fresh.m_fCompatibility, 50.0f);
  EXPECT_EQ(fresh.m_iCompatibilityMax, 100);
}

TEST_F(ScoreActions, TheTeamworkStepsWeighHowCloselyThePairActed) {
  using Op = std::function<void(ScoreManager&)>;
  struct Row {
    const char* name;
    bool pair;
    Op op;
    float added;  // to the teamwork sum
    int weight;   // added to the maximum
    float factor;
  };
  // Direction: a = 1 - 0.5 x (t1 + t2) / (2 x limit), b = (limit - |t1 -
  // t2|) / limit + 0.5. Timing: a = 0.5 + 0.5 x (span - |t1 - target| -
  // |t2 - target|) / span, b = 1.2 x (span - |t1 - t2|) / span. Rapid: a =
  // (required - |c1 - c2|) / required + 0.2, the factor at most 1.
  const float dirA = 1.0f - 0.5f * 30.0f / 110.0f, dirB = 45.0f / 55.0f + 0.5f;
  const float timA = 0.5f + 0.5f * (84.0f - 4.0f - 6.0f) / 84.0f, timB = 1.2f * (84.0f - 10.0f) / 84.0f;
  // Counts 18 and 15 differ by 3, giving 1.109. Only the recorded factor is held to 1; the sum
  // takes the uncapped value, about 1552.7 for a weight of 1400.
  const float renA = 30.0f / 33.0f + 0.2f;
  // A failure still adds its weight, so the ratio drops from 50 / 100 to 50 / 600. A lone player
  // or a limit of zero adds nothing to either side.
  const Row rows[] = {
      {"direction", true, [](ScoreManager& s) { s.setActDirCompatibility(true, 55, 10, 20, 3); }, dirA * dirB * 300.0f,
       300, dirA},
      {"timing", true, [](ScoreManager& s) { s.setActTimingCompatibility(true, 0, 84, 4, -6, 9); },
       timA * timB * 1200.0f, 1200, timA},
      {"rapid", true, [](ScoreManager& s) { s.setActRapidCompatibility(true, 33, 18, 15, 16); }, 1400.0f * renA, 1400,
       1.0f},
      {"a failure", true, [](ScoreManager& s) { s.setActDirCompatibility(false, 55, 10, 20, 4); }, 0.0f, 500, 0.0f},
      {"alone", false, [](ScoreManager& s) { s.setActDirCompatibility(true, 55, 10, 20, 4); }, 0.0f, 0, 0.5f},
      {"no window", true, [](ScoreManager& s) { s.setActDirCompatibility(true, 0, 0, 0, 4); }, 0.0f, 0, 0.5f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    play(true, r.pair);
    scores.initCompatibility();
    // A marker value: the rows that must leave the factor alone expect 0.5 back, which sets them
    // apart from a failure, which writes 0.
    scores.m_ActionResult.compatibility = 0.5f;
    r.op(scores);
    EXPECT_FLOAT_EQ(scores.m_fCompatibility, 50.0f + r.added);
    EXPECT_EQ(scores.m_iCompatibilityMax, 100 + r.weight);
    EXPECT_FLOAT_EQ(scores.m_ActionResult.compatibility, r.factor);
  }
}

TEST_F(ScoreActions, TheWeightsOfTheActionsAndAnUnknownOneSaysSo) {
  const int weights[][2] = {{0, 50},    {1, 50},    {2, 100},   {3, 300},  {4, 500},  {5, 550},
                            {6, 550},   {7, 1350},  {20, 1350}, {9, 1200}, {16, 1400}};
  for (const auto& w : weights) EXPECT_EQ(ScoreManager::getActionWeight(w[0]), w[1]) << w[0];
  vrtest::ConsoleCapture console;
  for (int unknown : {8, 10, 15, 17, 19, 21, -1}) {
    EXPECT_EQ(ScoreManager::getActionWeight(unknown), 350) << unknown;
    // The newline closes the number, so a longer ID that begins with the same digits would not
    // match.
    EXPECT_TRUE(console.contains("cannot find actionID " + std::to_string(unknown) + "\n")) << unknown;
  }
}

TEST_F(ScoreActions, AnUnknownActionWeighs350AndEachTeamworkCallSaysSoOnce) {
  vrtest::ConsoleCapture console;
  play(true, true);
  scores.initCompatibility();
  const auto said = [&] {
    int n = 0;
    // The comparison adds 1 for a matching line and 0 otherwise. The capture keeps earlier lines,
    // so the count runs 1, 2, 3 over the three calls.
    for (const std::string& line : console.lines()) n += line.find("cannot find actionID 8") != std::string::npos;
    return n;
  };
  scores.setActDirCompatibility(false, 55, 10, 20, 8);
  EXPECT_EQ(said(), 1);
  scores.setActTimingCompatibility(false, 0, 84, 4, -6, 8);
  EXPECT_EQ(said(), 2);
  scores.setActRapidCompatibility(false, 33, 18, 15, 8);
  EXPECT_EQ(said(), 3);
  // The calls report failures, yet each still adds the fallback weight: 100 + 3 x 350 = 1150, with
  // the sum left at 50.
  EXPECT_EQ(scores.m_iCompatibilityMax, 100 + 3 * 350);
  EXPECT_FLOAT_EQ(scores.m_fCompatibility, 50.0f);
}

TEST_F(ScoreActions, RanksAreCountedUnderTheStageAndTheActionNumber) {
  // The counters live in this global, so it has to exist before the first ranked call. The test
  // owns it, and deletes and clears it at the end so that no later test meets a dangling pointer.
  g_pBackup = new acpBackup;
  play(true, false);
  game.m_iStage = 3;
  scores.m_iActionNo = 2;
  const auto counted = [](int stage, int action, int rank) { return g_pBackup->stats().actRank[stage][action][rank]; };
  // The checks compare against a reading taken beforehand, so they don't depend on the counts a
  // new backup starts with.
  const s32 before = counted(3, 2, 1);
  const s32 failedBefore = counted(3, 2, 4);
  // 12 left falls in the 11 to 15 band, rank 1. The same aim reported as failed goes to rank 4
  // whatever time was left.
  scores.getActDirRank(0, true, 12);
  scores.getActDirRank(0, false, 12);
  scores.getActDirRank(1, true, 12);  // out of play: not counted
  scores.getActBtnRank(0, true, 50, 55);  // ranks only
  EXPECT_EQ(counted(3, 2, 1), before + 1);
  EXPECT_EQ(counted(3, 2, 4), failedBefore + 1);

  // Every rank 0 to 4 of an aim action reaches its own counter.
  game.m_iStage = 5;
  // The action number is a field of the manager, not an argument, so it must be set before the
  // call for the count to land under action 4.
  scores.m_iActionNo = 4;
  const struct {
    bool ok;
    int remaining, rank;
  } aims[] = {{true, 16, 0}, {true, 11, 1}, {true, 6, 2}, {true, 5, 3}, {false, 30, 4}};
  for (const auto& a : aims) {
    const s32 was = counted(5, 4, a.rank);
    EXPECT_EQ(scores.getActDirRank(0, a.ok, a.remaining), a.rank);
    EXPECT_EQ(counted(5, 4, a.rank), was + 1) << a.rank;
  }
  delete g_pBackup;
  g_pBackup = nullptr;
}

}  // namespace

}  // namespace score_actions_test
