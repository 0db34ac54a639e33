// The statistics of the SRAM image as the game fills them at the end of
// stages and games: times, counters and histograms read back at their byte
// offsets in the image, the deaths per course area, action ranks outside
// their table, and the daily records over a settable date.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "game/player/Player.h"
#include "game/screens/GameParam.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/game/BackupLocal.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/tests/CabinetTest.h"

namespace cabinettest {

namespace stats_test {
namespace {

class StatsTest : public CabinetTest {
 protected:
  void SetUp() override {
    CabinetTest::SetUp();
    g_GameParam = _cGameParam{};
    pGameLoop = &m_game;
    *g_dbgConsole.getDebugOutFlag() = true;  // the console lines reach the capture
    boot();
  }
  void TearDown() override {
    *g_dbgConsole.getDebugOutFlag() = false;
    delete_Player();
    g_pScoreManager = nullptr;
    pGameLoop = nullptr;
    for (int s = 0; s < VrbStatsImage::kStages; ++s) VRBStageManager::setStageDataTbl(s, nullptr);
    g_GameParam = _cGameParam{};
    CabinetTest::TearDown();
  }

 public:
  // The int32 at a byte offset of the statistics image.
  static s32 word(int offset) {
    s32 value;
    std::memcpy(&value, reinterpret_cast<const u8*>(&g_pBackup->stats()) + offset, sizeof value);
    return value;
  }
  // Every word of the image that differs from before: {offset, new value}.
  static std::vector<std::pair<int, s32>> changes(const VrbStatsImage& before) {
    std::vector<std::pair<int, s32>> out;
    for (int offset = 0; offset < static_cast<int>(sizeof before); offset += 4) {
      s32 old;
      std::memcpy(&old, reinterpret_cast<const u8*>(&before) + offset, sizeof old);
      if (word(offset) != old) out.emplace_back(offset, word(offset));
    }
    return out;
  }
  // Players 1 and 2 with the given status words.
  static void players(int status1, int status2) {
    new_Player();
    g_pPlayer1->status = status1;
    g_pPlayer2->status = status2;
  }

  usrGameLoop m_game;
};

using Changes = std::vector<std::pair<int, s32>>;

TEST_F(StatsTest, PlayTimesAndGameTimeBuckets) {
  struct Row {
    u32 ms;
    int bucket;
  };
  const Row rows[] = {{900, 0}, {29999, 0}, {30000, 1}, {359000, 11}, {719999, 23}, {720000, 24}, {5000000, 24}};
  for (const Row& r : rows) {
    const VrbStatsImage before = g_pBackup->stats();
    EXPECT_EQ(g_pBackup->add_gameover_time(r.ms), r.bucket) << r.ms;
    EXPECT_EQ(changes(before), (Changes{{48 + 4 * r.bucket, before.gameTimeHistogram[r.bucket] + 1}})) << r.ms;
  }

  // Total (36), shortest (40, 0 = none yet), longest (44, at most 86399).
  struct Play {
    u32 ms;
    s32 total, shortest, longest;
  };
  const Play plays[] = {
      {90000000, 90000, 90000, 86399},
      {30500, 90030, 30, 86399},
      {45000, 90075, 30, 86399},
      {86400000, 176475, 30, 86399},
  };
  for (const Play& p : plays) {
    g_pBackup->add_totalplay_time(p.ms);
    EXPECT_EQ(word(36), p.total) << p.ms;
    EXPECT_EQ(word(40), p.shortest) << p.ms;
    EXPECT_EQ(word(44), p.longest) << p.ms;
  }
  const VrbStatsImage before = g_pBackup->stats();
  g_pBackup->add_play_time(0, 600000);
  EXPECT_TRUE(changes(before).empty());
}

TEST_F(StatsTest, CountersAtTheirOffsetsWrapAsInt32) {
  struct Row {
    const char* name;
    void (*add)();
    int offset;
  };
  const Row rows[] = {
      {"separate 1", [] { g_pBackup->add_play_num_separate(0); }, 1508},
      {"separate 2", [] { g_pBackup->add_play_num_separate(1); }, 1512},
      {"together", [] { g_pBackup->add_play_num_togather(); }, 1516},
      {"games", [] { g_pBackup->add_total_play_count(); }, 1520},
      {"stops", [] { g_pBackup->add_total_stop_count(); }, 1524},
      {"death at the finish", [] { g_pBackup->add_set_playerdead_area_fin(); }, 5604},
  };
  for (const Row& r : rows) {
    const VrbStatsImage before = g_pBackup->stats();
    r.add();
    r.add();
    EXPECT_EQ(changes(before), (Changes{{r.offset, 2}})) << r.name;
  }
  g_pBackup->stats().gameCount = INT_MAX;
  g_pBackup->add_total_play_count();
  EXPECT_EQ(word(1520), INT_MIN);

  const VrbStatsImage before = g_pBackup->stats();
  g_pBackup->add_play_num_separate(2);
  g_pBackup->add_play_num_separate(-1);
  EXPECT_TRUE(changes(before).empty());
}

TEST_F(StatsTest, TeamworkBuckets) {
  struct Row {
    int rating, bucket, result;
  };
  const Row rows[] = {{0, 0, 0}, {4, 0, 0}, {5, 1, 1}, {99, 19, 19}, {100, 20, 0}, {250, 20, 0}, {-3, 0, 0}};
  for (const Row& r : rows) {
    const VrbStatsImage before = g_pBackup->stats();
    EXPECT_EQ(g_pBackup->add_aishou_num(r.rating), r.result) << r.rating;
    g_pBackup->add_aishou_stage_num(3, r.rating);
    const int game = 4672 + 4 * r.bucket, stage = 4000 + 4 * (3 * 21 + r.bucket);
    EXPECT_EQ(changes(before), (Changes{{stage, word(stage)}, {game, word(game)}})) << r.rating;
  }
  m_console.clear();
  const VrbStatsImage before = g_pBackup->stats();
  g_pBackup->add_aishou_stage_num(8, 50);
  g_pBackup->add_aishou_stage_num(-1, 50);
  EXPECT_TRUE(changes(before).empty());
  EXPECT_TRUE(m_console.contains("ERR  BACKUP  add_aishou_stage_num    stage over !!   (8)"));
  EXPECT_TRUE(m_console.contains("ERR  BACKUP  add_aishou_stage_num    stage over !!   (-1)"));
}

TEST_F(StatsTest, StageScoresOfThePlayersInTheGame) {
  ScoreManager scores;
  struct Row {
    const char* name;
    int stage;
    bool twoPlayers;
    int status1, status2;
    s32 kill1, action1, kill2, action2;
    Changes expected;  // offsets of the counted words
  };
  // One-player table at 1528, two-player at 2200: [stage][score / 100, 0-20].
  const Row rows[] = {
      {"1999 and 2000",
       2,
       true,
       3,
       4,
       1500,
       499,
       1000,
       1000,
       {{2200 + 4 * (2 * 21 + 19), 1}, {2200 + 4 * (2 * 21 + 20), 1}}},
      {"one player alone", 5, false, 3, 0, 99, 0, 9000, 0, {{1528 + 4 * (5 * 21), 1}}},
      {"a joining player counts, far above the table", 0, false, 0, 1, 0, 0, 50000, 1, {{1528 + 4 * 20, 1}}},
      {"a negative score counts in bucket 0", 7, true, 3, 0, -500, 0, 0, 0, {{2200 + 4 * (7 * 21), 1}}},
  };
  for (const Row& r : rows) {
    g_pScoreManager = nullptr;
    g_pBackup->clearSRAM();
    players(r.status1, r.status2);
    m_game.m_iStage = r.stage;
    g_GameParam.m_bTwoPlayerGame = r.twoPlayers;
    scores.m_iKillScore[r.stage][0] = r.kill1;
    scores.m_iActionScore[r.stage][0] = r.action1;
    scores.m_iKillScore[r.stage][1] = r.kill2;
    scores.m_iActionScore[r.stage][1] = r.action2;
    const VrbStatsImage before = g_pBackup->stats();
    g_pBackup->add_stagescore();  // no score manager: nothing
    EXPECT_TRUE(changes(before).empty()) << r.name;
    g_pScoreManager = &scores;
    g_pBackup->add_stagescore();
    EXPECT_EQ(changes(before), r.expected) << r.name;
  }
  // A stage outside the eight rows is said and counts nothing.
  m_console.clear();
  m_game.m_iStage = 8;
  const VrbStatsImage before = g_pBackup->stats();
  g_pBackup->add_stagescore();
  EXPECT_TRUE(changes(before).empty());
  EXPECT_TRUE(m_console.contains("ERR  BACKUP  add_stagescore    stage over !!   (8)"));
}

TEST_F(StatsTest, TotalScoresOfThePlayersWhoTookPart) {
  ScoreManager scores;
  g_pScoreManager = &scores;
  struct Row {
    bool twoPlayers;
    u8 wasInGame;
    s32 total1, total2;
    Changes expected;
  };
  // One-player histogram at 2872, two-player at 3036: score / 150, 0-40.
  const Row rows[] = {
      {false, 1, 6000, 0, {{2872 + 4 * 40, 1}}},
      {true, 3, 5999, 149, {{3036, 1}, {3036 + 4 * 39, 1}}},
      {false, 2, 900000, -1, {{2872, 1}}},
      {true, 0, 3000, 3000, {}},
  };
  for (const Row& r : rows) {
    g_pBackup->clearSRAM();
    g_GameParam.m_bTwoPlayerGame = r.twoPlayers;
    g_GameParam.m_ucWasInGame = r.wasInGame;
    scores.m_iTotal[0] = r.total1;
    scores.m_iTotal[1] = r.total2;
    const VrbStatsImage before = g_pBackup->stats();
    g_pBackup->add_totalscore();
    EXPECT_EQ(changes(before), r.expected) << r.total1 << " " << r.total2;
  }
}

TEST_F(StatsTest, ActionRanksOnlyInsideTheirTable) {
  struct Row {
    int stage, sequence, rank;
    bool counted;
  };
  const Row rows[] = {
      {0, 0, 0, true},   {7, 4, 4, true},
      {3, 2, 1, true},   {0, 0, -1, false},  // a failed sequence: before the table by the word's formula
      {1, 2, -1, false},                     // would be sequence 1's rank-4 counter
      {8, 0, 0, false},  {-1, 0, 0, false},
      {0, 5, 0, false},  {0, 0, 5, false},
  };
  for (const Row& r : rows) {
    m_console.clear();
    const VrbStatsImage before = g_pBackup->stats();
    g_pBackup->add_act_rank(r.stage, r.sequence, r.rank);
    const std::string line = "ERR  BACKUP  add_act_rank    out of table !!   (stage:" + std::to_string(r.stage) +
                             " sequence:" + std::to_string(r.sequence) + " rank:" + std::to_string(r.rank) + ")";
    if (r.counted) {
      const int offset = 3200 + 4 * (r.stage * 25 + r.sequence * 5 + r.rank);
      EXPECT_EQ(changes(before), (Changes{{offset, 1}})) << r.stage << r.sequence << r.rank;
    } else {
      EXPECT_TRUE(changes(before).empty()) << r.stage << r.sequence << r.rank;
    }
    EXPECT_EQ(m_console.contains(line), !r.counted) << line;
  }
}

TEST_F(StatsTest, DeathsPerCourseArea) {
  // Stage 2's table of 31 areas: indexes 0-29 count, 30 is above the table.
  std::vector<std::string> names;
  for (int i = 0; i < 31; ++i) names.push_back("a" + std::to_string(i));
  std::vector<_sm_stage_data_tbl> areas(31);
  std::vector<const _sm_stage_data_tbl*> table;
  for (int i = 0; i < 31; ++i) {
    areas[i].partName = names[i].c_str();
    table.push_back(&areas[i]);
  }
  table.push_back(nullptr);
  VRBStageManager::setStageDataTbl(2, table.data());
  const _sm_stage_data_tbl elsewhere = {"", "elsewhere", 0, "", nullptr, 0, {}, nullptr};
  m_game.m_iStage = 2;

  // Nothing without a stage manager.
  VrbStatsImage before = g_pBackup->stats();
  g_pBackup->add_set_playerdead_area();
  EXPECT_TRUE(changes(before).empty());

  VRBStageManager stage;
  struct Row {
    const _sm_stage_data_tbl* area;
    int counted;  // the area index counted, or -1
    const char* line;
  };
  const Row rows[] = {
      {&areas[0], 0, nullptr},
      {&areas[29], 29, nullptr},
      {&areas[30], -1, "ERR  BACKUP  add_set_playerdead_area    area over !!   (30)  (shape_name:a30) \n"},
      {&elsewhere, -1, "ERR  BACKUP  add_set_playerdead_area    no area !! (shape_name:elsewhere) \n"},
  };
  for (const Row& r : rows) {
    m_console.clear();
    stage.m_pNowArea = r.area;
    before = g_pBackup->stats();
    g_pBackup->add_set_playerdead_area();
    if (r.counted >= 0) {
      EXPECT_EQ(changes(before), (Changes{{4756 + 4 * (2 * 30 + r.counted), 1}})) << r.area->partName;
      EXPECT_TRUE(m_console.lines().empty());
    } else {
      EXPECT_TRUE(changes(before).empty()) << r.area->partName;
      EXPECT_EQ(m_console.lines(), std::vector<std::string>{r.line});
    }
  }
  // The stand-in table of another stage holds only its own area.
  m_game.m_iStage = 7;
  stage.m_pNowArea = VRBStageManager::getStageDataTbl(7)[0];
  before = g_pBackup->stats();
  g_pBackup->add_set_playerdead_area();
  EXPECT_EQ(changes(before), (Changes{{4756 + 4 * (7 * 30), 1}}));
}

TEST_F(StatsTest, DailyRecordsFollowTheDate) {
  // Each day one game; a two-player game with both players on the first day.
  auto playOneGame = [](bool two, u8 wasInGame) {
    g_GameParam.m_bTwoPlayerGame = two;
    g_GameParam.m_ucWasInGame = wasInGame;
    g_pBackup->add_daily_playcount();
  };
  playOneGame(false, 1);
  playOneGame(true, 3);
  const VrbDailyRecord& first = g_pBackup->stats().daily[0];
  EXPECT_EQ(first.year, 24);
  EXPECT_EQ(first.month, 5);
  EXPECT_EQ(first.day, 15);
  EXPECT_EQ(first.onePlayerGames, 1);
  EXPECT_EQ(first.twoPlayerGames, 1);
  EXPECT_EQ(first.playerGames[0], 2);
  EXPECT_EQ(first.playerGames[1], 1);
  EXPECT_EQ(g_pBackup->getDailyData(), &first);

  // Twenty distinct days (May 15 to June 3) fill the twenty records.
  for (int day = 1; day < VrbStatsImage::kDailyRecords; ++day) {
    advanceSeconds(24 * 3600);
    playOneGame(false, 2);
  }
  const VrbDailyRecord* daily = g_pBackup->stats().daily;
  EXPECT_EQ(daily[19].month, 6);
  EXPECT_EQ(daily[19].day, 3);
  EXPECT_EQ(daily[19].playerGames[1], 1);
  EXPECT_EQ(daily[19].playerGames[0], 0);

  // The 21st day takes the record of the earliest date, cleared; the 22nd
  // the next earliest.
  advanceSeconds(24 * 3600);
  EXPECT_EQ(g_pBackup->getDailyData(), &daily[0]);
  EXPECT_EQ(daily[0].day, 4);
  EXPECT_EQ(daily[0].month, 6);
  EXPECT_EQ(daily[0].onePlayerGames, 0);
  EXPECT_EQ(daily[0].playerGames[0], 0);
  advanceSeconds(24 * 3600);
  EXPECT_EQ(g_pBackup->getDailyData(), &daily[1]);

  // An earliest date in the middle of the table (a record put back by the
  // backup clear, say) is the one taken.
  g_pBackup->stats().daily[7].month = 1;
  g_pBackup->stats().daily[7].onePlayerGames = 9;
  advanceSeconds(24 * 3600);
  EXPECT_EQ(g_pBackup->getDailyData(), &daily[7]);
  EXPECT_EQ(daily[7].onePlayerGames, 0);
  EXPECT_EQ(daily[7].month, 6);
  EXPECT_EQ(daily[7].day, 6);

  // The records survive a restart once the image was written.
  playOneGame(true, 3);
  ASSERT_EQ(g_pBackup->updateBackup_sram_data(), 0);
  restart();
  EXPECT_EQ(g_pBackup->stats().daily[7].twoPlayerGames, 1);
  EXPECT_EQ(g_pBackup->getDailyData(), &g_pBackup->stats().daily[7]);
}

TEST_F(StatsTest, DailyHardwareUsageFromTheRideBoardLink) {
  g_pBackup->start_daily_harddata();  // nothing without the link
  g_pBackup->add_daily_harddata();
  EXPECT_EQ(g_pBackup->stats().daily[0].year, 0);

  VRBCbord cbord;
  g_pCbord = &cbord;
  for (auto& player : cbord.m_iUsage) {
    for (int& counter : player) counter = 77;
  }
  advanceSeconds(5);
  g_pBackup->start_daily_harddata();
  for (const auto& player : cbord.m_iUsage) {
    for (int counter : player) EXPECT_EQ(counter, 0);
  }
  EXPECT_EQ(cbord.m_uUsageStamp, backup_detail::nowMs());

  // Presses as they are, times in whole minutes: per player words 5-7 and
  // 8-10 of the record, six words apart.
  const int usage[2][6] = {{5, 3, 2, 119, 60, 59}, {1, 0, 0, 120, 0, 3600}};
  std::memcpy(cbord.m_iUsage, usage, sizeof usage);
  g_pBackup->add_daily_harddata();
  g_pBackup->add_daily_harddata();
  const s32 expected[12] = {10, 6, 4, 2, 2, 0, 2, 0, 0, 4, 0, 120};
  const u8* record = reinterpret_cast<const u8*>(g_pBackup->getDailyData());
  for (int w = 0; w < 12; ++w) {
    s32 value;
    std::memcpy(&value, record + 4 * (5 + w), sizeof value);
    EXPECT_EQ(value, expected[w]) << "word " << 5 + w;
  }
  g_pCbord = nullptr;
}

}  // namespace

}  // namespace stats_test
}  // namespace cabinettest
