// The game parameter block: the rates by setting, level, saver and play
// mode, the level's rise with the frames and its fall with the damage, the
// score look-ups, the life given back by stage rank and the game-length
// booking. Frames are stepped as the game flow steps them: its three
// counters up by one, then DifficultyAdjustUp.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "game/screens/tests/GameParamFixture.h"
#include "game/screens/tests/ScoreFixture.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/BackupImages.h"

namespace game_param_test {

namespace {

// Checks the global g_GameParam against worked numbers, reached in two ways.
// paramtest::putDifficulty sets setting, level, saver and play mode directly, for look-ups that
// are a plain function of that state. startGame stores a setting in the backup and lets the game's
// own start-up read it, after which frame and frames move the level and the saver as play does.
// The backup is made anew for each test, so a stored setting or a booked statistic does not reach
// the next one.
class GameParam : public scoretest::ScoreGame {
 protected:
  void SetUp() override {
    ScoreGame::SetUp();
    g_pBackup = new acpBackup;
  }
  void TearDown() override {
    // A test may already have deleted the backup and left the pointer null; deleting null does
    // nothing.
    delete g_pBackup;
    g_pBackup = nullptr;
    ScoreGame::TearDown();
  }
  // A game started by the game flow at the operator's setting.
  void startGame(int setting) {
    // The setting has to be stored before initGameParam, which takes the difficulty from the
    // backup and derives the starting level, the level's floor and its interval from it.
    g_pBackup->setEEPROM_difficulty(setting);
    game.initGameParam();
  }
  // One game-loop frame of the parameter block.
  static void frame() {
    // The counters go up before the adjustment, so from a count of 0 the first call sees 1. The
    // exact frame numbers expected in the tests below rest on this order.
    ++g_GameParam.m_iLevelUpTimer;
    ++g_GameParam.m_iSaverCount;
    ++g_GameParam.m_iFramesSinceDamage;
    g_GameParam.DifficultyAdjustUp();
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
};

TEST_F(GameParam, TheRatesBySettingLevelSaverAndPlayMode) {
  // Level index of each quantity: level - saver x the setting's reduction
  // (damage, sight, action: 5, 2, 3 at setting 0; 6, 2.4, 3.4 at -4; 3,
  // 1.2, 1.8 at 4; 4, 1.6, 2.4 at 2) + 4, truncated, 0 when negative.
  struct Row {
    const char* name;
    paramtest::Difficulty state;
    float attack, damage, sight, action;
  };
  // The setting gives a factor, or for the action time an addend, and the index picks the table's
  // value; a pair reads other values than a lone player. Setting 2 with a quarter saver: damage
  // 2.5 - 0.25 x 4 + 4 = 5.5, index 5, 0.725 for a pair. Its action index is 2.5 - 0.6 + 4 = 5.9,
  // which also gives 5: the fraction is cut off, not rounded.
  const Row rows[] = {
      {"setting 0, first frame", {0, 0.0f, 1.0f, false}, 1.0f, 1.0f * 0.48f, 1.0f * 1.8f, 0.0f + 1.0f},
      {"setting 0, level 4, saver out", {0, 4.0f, 0.0f, false}, 1.0f, 1.0f * 0.7f, 1.0f * 1.3f, 0.0f - 4.0f},
      {"setting -4, first frame", {-4, 0.0f, 1.0f, false}, 1.16f, 0.9f * 0.48f, 1.04f * 2.1f, 2.0f + 1.0f},
      {"setting 4, a pair, half a saver", {4, -1.0f, 0.5f, true}, 0.84f * 0.7f, 1.1f * 0.61f, 0.96f * 1.5f,
       -2.0f + 1.0f},
      {"setting 2, a pair, a quarter saver", {2, 2.5f, 0.25f, true}, 0.92f * 0.7f, 1.05f * 0.725f, 0.98f * 0.98f,
       -1.0f + 0.0f},
      {"setting 0, a pair, level -3", {0, -3.0f, 0.0f, true}, 0.7f, 1.0f * 0.61f, 1.0f * 1.8f, 0.0f + 1.0f},
      {"setting 3, level 1.5, saver out", {3, 1.5f, 0.0f, false}, 0.88f, 1.075f * 0.625f, 0.97f * 1.4f,
       -2.0f - 1.0f},
      {"setting 9 plays as 4", {9, 4.0f, 0.0f, false}, 0.84f, 1.1f * 0.7f, 0.96f * 1.3f, -2.0f - 4.0f},
      {"setting -100 plays as -4", {-100, -4.0f, 1.0f, true}, 1.16f * 0.7f, 0.9f * 0.58f, 1.04f * 2.0f, 2.0f + 1.0f},
      {"a level above 4 stays in the tables", {0, 40.0f, 0.0f, false}, 1.0f, 0.7f, 1.3f, -4.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    paramtest::putDifficulty(r.state);
    EXPECT_FLOAT_EQ(g_GameParam.getPlayerAttackRate(), r.attack);
    EXPECT_FLOAT_EQ(g_GameParam.getPlayerDamageRate(), r.damage);
    EXPECT_FLOAT_EQ(g_GameParam.getBossSightTimeRate(), r.sight);
    EXPECT_FLOAT_EQ(g_GameParam.getActionTimeRate(), r.action);
  }
}

TEST_F(GameParam, TheAttackRateTakesNoLevel) {
  // The saver is held at 0.3 while the level runs over its range, so a rate that picked up either
  // eased level would differ between the rounds. What remains is the setting's factor, times 0.7
  // for a pair.
  for (float level : {-4.0f, 0.0f, 2.5f, 4.0f}) {
    paramtest::putDifficulty({-4, level, 0.3f, false});
    EXPECT_FLOAT_EQ(g_GameParam.getPlayerAttackRate(), 1.16f) << level;
    paramtest::putDifficulty({0, level, 0.3f, true});
    EXPECT_FLOAT_EQ(g_GameParam.getPlayerAttackRate(), 0.7f) << level;
  }
}

TEST_F(GameParam, TheEasedLevelsAndTheSaversLevelIndex) {
  struct Row {
    paramtest::Difficulty state;
    float damage, sight, action;
  };
  // An eased level is the level less saver x reduction, held at -4 from below. Last row: damage -3
  // - 0.25 x 6 = -4.5 becomes -4, while sight at -3.6 and action at -3.85 stay as they are.
  const Row rows[] = {
      {{0, 0.0f, 1.0f, false}, -4.0f, -2.0f, -3.0f},  // damage 0 - 5 stops at -4
      {{0, 4.0f, 0.0f, false}, 4.0f, 4.0f, 4.0f},
      {{4, 1.0f, 0.5f, true}, 1.0f - 1.5f, 1.0f - 0.6f, 1.0f - 0.9f},
      {{-4, -3.0f, 0.25f, false}, -4.0f, -3.0f - 0.6f, -3.0f - 0.85f},
  };
  for (const Row& r : rows) {
    paramtest::putDifficulty(r.state);
    EXPECT_FLOAT_EQ(g_GameParam.getPlayerDamageDiff(), r.damage);
    EXPECT_FLOAT_EQ(g_GameParam.getBossSightTimeDiff(), r.sight);
    EXPECT_FLOAT_EQ(g_GameParam.getActionTimeDiff(), r.action);
  }
  paramtest::putDifficulty({0, 0.0f, 0.5f, false});
  // The level comes from the first argument and the reduction from the second; the saver alone is
  // read from the state, here 0.5. The second call gives -3 - 2 + 4 = -1, which is raised to 0 so
  // that it can index a table.
  EXPECT_EQ(g_GameParam.getDifficultySaverAdjust(0.0f, 5.0f), 1);  // 0 - 2.5 + 4
  EXPECT_EQ(g_GameParam.getDifficultySaverAdjust(-3.0f, 4.0f), 0);
  EXPECT_EQ(g_GameParam.getDifficultySaverAdjust(4.0f, 0.0f), 8);
  EXPECT_EQ(g_GameParam.getDifficultySaverAdjust(3.9f, 0.0f), 7);
}

TEST_F(GameParam, TheLevelRisesHalfAStepEveryHalfInterval) {
  startGame(0);
  EXPECT_EQ(g_GameParam.m_iLevelUpInterval, 40 * 60);
  EXPECT_FLOAT_EQ(g_GameParam.m_fLevelFloor, -3.0f);
  std::vector<int> rises;
  float last = g_GameParam.m_fDynamicLevel;
  EXPECT_EQ(last, 0.0f);
  for (int n = 1; n <= 12000; ++n) {
    frame();
    // Exact comparison is sound here: the level moves in halves, which a float holds without
    // rounding.
    if (g_GameParam.m_fDynamicLevel != last) {
      EXPECT_EQ(g_GameParam.m_fDynamicLevel, last + 0.5f) << n;
      rises.push_back(n);
      last = g_GameParam.m_fDynamicLevel;
    }
  }
  // Half of 2400 frames is 1200, and the timer must pass it, not just reach it, so a rise comes on
  // frame 1201. The timer then starts again from 0, which puts the rises 1201 frames apart. The
  // eighth, at 9608, reaches 4.0; the loop runs on past 10809, where a ninth would fall.
  EXPECT_EQ(rises, (std::vector<int>{1201, 2402, 3603, 4804, 6005, 7206, 8407, 9608}));
  EXPECT_EQ(g_GameParam.m_fDynamicLevel, 4.0f) << "eight steps, then no higher";

  // Other settings: the half interval of their seconds per level.
  struct Row {
    int setting, firstRise;
  };
  // 1801 frames stand for a half interval of 1800, which is 60 seconds per level at setting -4;
  // 901 stands for 30 seconds at 3 and 4. Setting 4 starts at the top, so its row shows that the
  // level stays there when the timer passes.
  for (const Row& r : {Row{-4, 1801}, Row{-1, 1591}, Row{3, 901}, Row{4, 901}}) {
    startGame(r.setting);
    EXPECT_EQ(g_GameParam.m_fDynamicLevel, static_cast<float>(r.setting));
    frames(r.firstRise - 1);
    EXPECT_EQ(g_GameParam.m_fDynamicLevel, static_cast<float>(r.setting)) << r.setting;
    frame();
    EXPECT_EQ(g_GameParam.m_fDynamicLevel, std::min(r.setting + 0.5f, 4.0f)) << r.setting;
  }
}

TEST_F(GameParam, DamageDropsTheLevelDownToTheFloor) {
  struct Row {
    const char* name;
    int setting;
    bool pair;
    float damage;
    float after;
  };
  // The drop is the damage divided by the setting's damage per level, times 1.2 alone or 0.9 for a
  // pair. Setting 4: 5 / 8.333333 x 1.2 = 0.72, so the level goes from 4 to 3.28. The floor rows
  // use damage large enough to overshoot, and show that the floor depends on the setting.
  const Row rows[] = {
      {"setting 0, alone: 10 / 5 x 1.2", 0, false, 10.0f, -2.4f},
      {"setting 0, a pair: 10 / 5 x 0.9", 0, true, 10.0f, -1.8f},
      {"setting 4, alone: 5 / 8.333333 x 1.2", 4, false, 5.0f, 4.0f - 5.0f / 8.333333f * 1.2f},
      {"setting -4, alone, to the floor", -4, false, 100.0f, -4.0f},
      {"setting 3, a pair, to the floor", 3, true, 50.0f, -1.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    startGame(r.setting);
    g_GameParam.m_ucPlayMode = r.pair ? 1 : 0;
    // Both counters get odd values first, so that a counter reset to 0 can be told from one left
    // alone.
    g_GameParam.m_iFramesSinceDamage = 99;
    g_GameParam.m_iLevelUpTimer = 77;
    g_GameParam.DifficultyAdjustDown(r.damage);
    EXPECT_FLOAT_EQ(g_GameParam.m_fDynamicLevel, r.after);
    EXPECT_EQ(g_GameParam.m_iFramesSinceDamage, 0);
    EXPECT_EQ(g_GameParam.m_iLevelUpTimer, 77) << "damage does not restart the timer";
  }
  // The last row left the play mode on a pair. The -2.4 here, where a pair would give -1.8, shows
  // that starting a game returns to a lone player. The second hit would reach -4.8 and is held at
  // -3.
  startGame(0);
  g_GameParam.DifficultyAdjustDown(10.0f);
  EXPECT_FLOAT_EQ(g_GameParam.m_fDynamicLevel, -2.4f);
  g_GameParam.DifficultyAdjustDown(10.0f);
  EXPECT_FLOAT_EQ(g_GameParam.m_fDynamicLevel, -3.0f) << "stops at setting 0's floor";
}

TEST_F(GameParam, TheSaverEasesTheDamageUntilItRunsOut) {
  // A lone player at setting 0, level 0: index 0 (0.48) while the saver
  // lasts, index 4 (0.6) once it has run out.
  startGame(0);
  EXPECT_EQ(g_GameParam.m_fSaverFactor, 4.0f) << "until the first frame";
  EXPECT_FLOAT_EQ(g_GameParam.getPlayerDamageRate(), 0.48f);
  frame();
  EXPECT_NEAR(g_GameParam.m_fSaverFactor, 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(g_GameParam.getPlayerDamageRate(), 0.48f);
  // The level stays at 0 for the test: only the saver moves.
  const auto step = [](int n) {
    // The level is put back after the frame, because it would otherwise rise by half every 1201
    // frames and shift the damage index along with the saver.
    for (int i = 0; i < n; ++i) {
      frame();
      g_GameParam.m_fDynamicLevel = 0.0f;
    }
  };
  step(300 * 60 - 1);
  // One frame above and 17999 here make 300 seconds of the saver's 420, which leaves 120 / 420 =
  // 2/7. The index is 0 - 5 x 2/7 + 4 = 2.57, cut to 2.
  EXPECT_FLOAT_EQ(g_GameParam.getPlayerDamageRate(), 0.54f) << "2/7 of the saver left: index 2";
  step(120 * 60 + 1);
  EXPECT_FLOAT_EQ(g_GameParam.m_fSaverFactor, 0.0f);
  EXPECT_FLOAT_EQ(g_GameParam.getPlayerDamageRate(), 0.6f);

  // The saver's length: 540 s at -4 down to 300 s at 4, 30 s a step.
  for (int setting = -4; setting <= 4; ++setting) {
    SCOPED_TRACE(setting);
    const int seconds = 540 - 30 * (setting + 4);
    startGame(setting);
    // Stopping 60 frames short leaves one second, a factor of 1 / seconds. The 61 frames after
    // that go one past the end, and the further 600 would show a factor that went on below 0.
    frames(seconds * 60 - 60);
    EXPECT_NEAR(g_GameParam.m_fSaverFactor, 1.0f / seconds, 1e-4f) << "a second left";
    frames(61);
    EXPECT_EQ(g_GameParam.m_fSaverFactor, 0.0f);
    frames(600);
    EXPECT_EQ(g_GameParam.m_fSaverFactor, 0.0f) << "and stays out";
  }
}

TEST_F(GameParam, AStoredSettingOutsideItsRangeIsPlayedAsTheNearestEndWithOneWarning) {
  vrtest::ConsoleCapture console;
  struct Row {
    int stored, played;
  };
  // Two rows lie just past or near the range, and two at the ends of a signed byte.
  for (const Row& r : {Row{9, 4}, Row{127, 4}, Row{-5, -4}, Row{-128, -4}}) {
    SCOPED_TRACE(r.stored);
    console.clear();
    startGame(r.stored);
    EXPECT_EQ(g_GameParam.m_iDifficulty, r.played);
    EXPECT_EQ(g_GameParam.m_fDynamicLevel, static_cast<float>(r.played));
    const std::string warning =
        "difficulty " + std::to_string(r.stored) + " is outside -4..4: " + std::to_string(r.played) + " is played";
    int warnings = 0;
    // The console is cleared for each row, so the count covers a single start. The text is
    // searched for within the line, which leaves room for a prefix.
    for (const std::string& line : console.lines()) warnings += line.find(warning) != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
    // 3000 frames are enough for one rise at setting -4, on frame 1801, and for several attempts
    // at setting 4, where the level must not leave the range.
    frames(3000);
    EXPECT_GE(g_GameParam.m_fDynamicLevel, -4.0f);
    EXPECT_LE(g_GameParam.m_fDynamicLevel, 4.0f);
  }
  console.clear();
  startGame(-4);
  EXPECT_FALSE(console.contains("is outside")) << "a good setting says nothing";
}

TEST_F(GameParam, TheFixedRankingPlaces) {
  struct Row {
    bool pair;
    int row, score, place;
  };
  // A score must beat a place's limit; equalling it gives the next place. In row 1 the limits near
  // the top are 30 apart: 2101 beats 2100 for place 0, 2100 itself gets place 1, and 2070 place 2.
  // 99 means no place, for a score that beats no limit as well as for a row outside the table.
  // Alone and as a pair the limits differ, as row 2 shows.
  const Row rows[] = {
      {false, 1, 2101, 0}, {false, 1, 2100, 1},  {false, 1, 2071, 1},  {false, 1, 2070, 2},
      {false, 1, 1831, 9}, {false, 1, 1830, 10}, {false, 1, 1800, 11}, {false, 1, 731, 89},
      {false, 1, 730, 99},
      {false, 2, 5501, 0}, {true, 2, 5001, 0},   {true, 2, 5000, 1},   {false, 5, 9900, 1},
      {false, 0, 1, 0},    {false, 0, 0, 99},    {false, 8, 9999, 99}, {false, -1, 9999, 99},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "row " << r.row << " score " << r.score << (r.pair ? " pair" : ""));
    paramtest::putDifficulty({0, 0.0f, 0.0f, r.pair});
    // The score goes first and the row second, the reverse of the order in the table above.
    EXPECT_EQ(g_GameParam.getScoreRankByFixRanknig(r.score, r.row), r.place);
  }
}

TEST_F(GameParam, StageLifeUpGivesLifeByStageRank) {
  game.m_iStage = 3;
  scores.m_iStageRank[3][0] = 0;  // player 2 keeps the initial 5
  struct Row {
    const char* name;
    float level;
    int status1, status2;
    float life1, life2;  // given back from 50
  };
  // The level is raised by one, to at most 4, before it picks the index. From 3.5 it becomes 4,
  // index 8; from -4 it becomes -3, index 1. Rank 0 gives 30 and rank 5 gives 5 in both.
  const Row rows[] = {
      {"level 3.5: index 8", 3.5f, acpPlayer::STATUS_PLAY, acpPlayer::STATUS_IN_GAME, 30.0f, 5.0f},
      {"level -4: index 1", -4.0f, acpPlayer::STATUS_JOINING, acpPlayer::STATUS_PLAY, 30.0f, 5.0f},
      {"out and leaving get none", 0.0f, acpPlayer::STATUS_OUT, acpPlayer::STATUS_LEAVING, 0.0f, 0.0f},
      {"continuing gets none", 0.0f, acpPlayer::STATUS_CONTINUE, acpPlayer::STATUS_PLAY, 0.0f, 5.0f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    paramtest::putDifficulty({0, r.level, 0.0f, false});
    player1.status = r.status1;
    player2.status = r.status2;
    g_pPlayer1 = &player1;
    g_pPlayer2 = &player2;
    player1.hp = player2.hp = 50.0f;
    g_GameParam.StageLifeUp();
    // The level rises even in the row where neither player gets life.
    EXPECT_EQ(g_GameParam.m_fDynamicLevel, std::min(r.level + 1.0f, 4.0f));
    EXPECT_FLOAT_EQ(player1.hp, 50.0f + r.life1);
    EXPECT_FLOAT_EQ(player2.hp, 50.0f + r.life2);
  }
  // The table's middle rows: rank 3 at index 5 to 8.
  scores.m_iStageRank[3][0] = 3;
  // The last row above left player 1 continuing, a state that gets no life.
  player1.status = acpPlayer::STATUS_PLAY;
  const struct {
    float level;
    float life;
  } byLevel[] = {{-0.5f, 15.0f}, {0.5f, 15.0f}, {1.5f, 12.0f}, {2.5f, 10.0f}, {3.0f, 10.0f}};
  // A level of 1.5 rises to 2.5, and 2.5 + 4 = 6.5 picks index 6, which gives 12.
  for (const auto& l : byLevel) {
    paramtest::putDifficulty({0, l.level, 0.0f, false});
    player1.hp = 10.0f;
    g_GameParam.StageLifeUp();
    EXPECT_FLOAT_EQ(player1.hp, 10.0f + l.life) << l.level;
  }
  // Rank 0 would give 30 and take the life to 120; it stops at 100.
  player1.hp = 90.0f;
  scores.m_iStageRank[3][0] = 0;
  g_GameParam.StageLifeUp();
  EXPECT_FLOAT_EQ(player1.hp, 100.0f) << "a full gauge at most";
}

TEST_F(GameParam, TheGamesLengthIsBookedIntoTheStatistics) {
  g_GameParam.SetGameStartTime();
  const s32 start = g_GameParam.m_iGameStartTime;
  // The start time is kept in a signed 32-bit field, so it is read as unsigned before the
  // comparison: past 2^31 milliseconds it would come out negative.
  EXPECT_NEAR(static_cast<double>(static_cast<u32>(start)), static_cast<double>(ov::_sSystem::getTime()), 1000.0);
  const VrbStatsImage& s = g_pBackup->stats();
  const s32 games = s.gameCount;
  // Moving the start back stands in for waiting. The clock counts milliseconds and the statistics
  // whole seconds; 95 seconds fall in the fourth 30-second bucket, 95 / 30 = 3.
  g_GameParam.m_iGameStartTime = static_cast<s32>(ov::_sSystem::getTime()) - 95 * 1000;  // 1 m 35 s ago
  g_GameParam.AddGameTotalTime();
  EXPECT_EQ(s.gameCount, games + 1);
  EXPECT_GE(s.totalPlayTime, 95);
  EXPECT_EQ(s.gameTimeHistogram[3], 1) << "90 to 119 s";
  // From here on the reference s points into freed memory and must not be read. The pointer is
  // cleared at once, both for the call below and for TearDown, which deletes it again.
  delete g_pBackup;
  g_pBackup = nullptr;
  g_GameParam.AddGameTotalTime();  // no backup: nothing
}

}  // namespace

}  // namespace game_param_test
