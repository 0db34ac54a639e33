// The statistics of the SRAM image: play times and counts, the histograms,
// the deaths per course area and the daily records.
#include <cstring>

#include "game/screens/GameParam.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/BackupLocal.h"
#include "platform/arcade/game/Cbord.h"

namespace {

using Stats = VrbStatsImage;
constexpr int kPlayers = 2;
// add_daily_harddata indexes the daily record's hardware words with the CBORD_USAGE_* values and
// the board's usage rows with kPlayers, so both sizes have to agree or it would step outside a
// row.
static_assert(CBORD_USAGE_COUNT == sizeof(VrbDailyRecord::hardware[0]) / sizeof(s32) && VRBCbord::kPlayers == kPlayers);

// Counters wrap as int32 (a sum past the top is not undefined here).
void count(s32& counter, s32 amount = 1) {
  counter = static_cast<s32>(static_cast<u32>(counter) + static_cast<u32>(amount));
}

// Out-of-range values go to the nearest end: with 10 buckets, -3 gives 0 and 12 gives 9. The
// parameter is 64-bit so that a large score sum reaches the last bucket instead of wrapping first.
int clampBucket(s64 value, int buckets) {
  if (value < 0) return 0;
  return value >= buckets ? buckets - 1 : static_cast<int>(value);
}

// The fraction is dropped, so 1999 ms is 1 second. The largest u32 gives 4294967, which fits an
// s32.
s32 wholeSeconds(u32 milliseconds) { return static_cast<s32>(milliseconds / 1000u); }

bool isStageRow(int stage) { return stage >= 0 && stage < Stats::kStages; }

// The game loop's stage when it indexes the per-stage tables; otherwise the
// caller's name goes to the console and the result is -1.
int currentStage(const char* caller) {
  // Without a game loop the result is also -1, but nothing is printed.
  if (pGameLoop == nullptr) return -1;
  const int stage = pGameLoop->m_iStage;
  if (!isStageRow(stage)) {
    g_dbgConsole.printf("ERR  BACKUP  %s    stage over !!   (%d) \n", caller, stage);
    return -1;
  }
  return stage;
}

bool checkStage(const char* caller, int stage) {
  if (isStageRow(stage)) return true;
  g_dbgConsole.printf("ERR  BACKUP  %s    stage over !!   (%d) \n", caller, stage);
  return false;
}

// Ratings 0-99 in steps of 5, 100 and above in the last bucket.
int teamworkBucket(int rating) {
  if (rating >= 100) return Stats::kTeamworkBuckets - 1;
  // Negative ratings share bucket 0 with 0-4; 99 gives 19.
  return rating < 0 ? 0 : rating / 5;
}

bool twoPlayerGame() { return g_GameParam.m_bTwoPlayerGame != 0; }

}  // namespace

void acpBackup::add_totalplay_time(u32 milliseconds) {
  const s32 t = wholeSeconds(milliseconds);
  count(m_stats.totalPlayTime, t);
  // Zero stands for no time stored yet. Without that test the first game could not set the
  // minimum, as no time is below 0.
  if (m_stats.shortestPlayTime == 0 || m_stats.shortestPlayTime > t) m_stats.shortestPlayTime = t;
  // A play time of a day (86400 seconds) or more is stored as the fixed limit.
  if (m_stats.longestPlayTime < t) m_stats.longestPlayTime = t >= 86400 ? Stats::kLongestPlayLimit : t;
}

int acpBackup::add_gameover_time(u32 milliseconds) {
  // Buckets are 30 seconds wide: 95000 ms is 95 seconds and falls in bucket 3, unless the
  // histogram ends earlier.
  const int bucket = clampBucket(wholeSeconds(milliseconds) / 30, Stats::kGameTimeBuckets);
  count(m_stats.gameTimeHistogram[bucket]);
  return bucket;
}

void acpBackup::add_total_play_count() { count(m_stats.gameCount); }

void acpBackup::add_total_stop_count() { count(m_stats.stopCount); }

void acpBackup::add_play_num_separate(int player) {
  if (player >= 0 && player < kPlayers) count(m_stats.playNumSeparate[player]);
}

void acpBackup::add_play_num_togather() { count(m_stats.playNumTogether); }

void acpBackup::add_play_time(int, u32) {}

void acpBackup::add_stagescore() {
  if (g_pScoreManager == nullptr) return;
  const int stage = currentStage("add_stagescore");
  if (stage < 0) return;
  s32* row = twoPlayerGame() ? m_stats.stageScore2P[stage] : m_stats.stageScore1P[stage];
  for (int p = 0; p < kPlayers; ++p) {
    if (!IsPlayerInGame(p)) continue;
    // The first operand is widened before the addition, so two large 32-bit scores cannot
    // overflow.
    const s64 score = s64{g_pScoreManager->m_iKillScore[stage][p]} + g_pScoreManager->m_iActionScore[stage][p];
    // Steps of 100 points: 1250 goes to bucket 12, or to the last one if the row is shorter. Both
    // players of a two-player game count in the same row.
    count(row[clampBucket(score / 100, Stats::kStageScoreBuckets)]);
  }
}

void acpBackup::add_totalscore() {
  if (g_pScoreManager == nullptr) return;
  s32* histogram = twoPlayerGame() ? m_stats.totalScore2P : m_stats.totalScore1P;
  for (int p = 0; p < kPlayers; ++p) {
    if (!WasPlayerInGame(p)) continue;
    // Steps of 150 points: a total of 3100 goes to bucket 20 if the histogram reaches that far.
    count(histogram[clampBucket(g_pScoreManager->m_iTotal[p] / 150, Stats::kTotalScoreBuckets)]);
  }
}

int acpBackup::add_aishou_num(int rating) {
  const int bucket = teamworkBucket(rating);
  count(m_stats.teamworkGame[bucket]);
  // From 100 up the result is 0 although the last bucket was counted, so the return value does not
  // name the counter in that case.
  return rating > 99 ? 0 : bucket;
}

void acpBackup::add_aishou_stage_num(int stage, int rating) {
  if (checkStage("add_aishou_stage_num", stage)) count(m_stats.teamworkStage[stage][teamworkBucket(rating)]);
}

void acpBackup::add_act_rank(int stage, int sequence, int rank) {
  // A failed sequence comes as rank -1: by the word's formula it would land on
  // the neighbouring counter, or before the table.
  if (!isStageRow(stage) || sequence < 0 || sequence >= Stats::kActSequences || rank < 0 || rank >= Stats::kActRanks) {
    g_dbgConsole.printf("ERR  BACKUP  add_act_rank    out of table !!   (stage:%d sequence:%d rank:%d) \n", stage,
                        sequence, rank);
    return;
  }
  count(m_stats.actRank[stage][sequence][rank]);
}

void acpBackup::add_set_playerdead_area() {
  if (g_pStageManager == nullptr) return;
  const int stage = currentStage("add_set_playerdead_area");
  if (stage < 0) return;
  const _sm_stage_data_tbl* area = g_pStageManager->m_pNowArea;
  // The name serves the console messages only; the empty string keeps a null pointer away from %s.
  const char* name = area != nullptr && area->partName != nullptr ? area->partName : "";
  const _sm_stage_data_tbl* const* areas = VRBStageManager::getStageDataTbl(stage);
  int index = -1;
  // The area is matched by address in the stage's null-terminated list. A null list or a null area
  // leaves the index at -1.
  for (int i = 0; areas != nullptr && area != nullptr && areas[i] != nullptr; ++i) {
    if (areas[i] == area) {
      index = i;
      break;
    }
  }
  if (index < 0) {
    g_dbgConsole.printf("ERR  BACKUP  add_set_playerdead_area    no area !! (shape_name:%s) \n", name);
  } else if (index >= Stats::kAreas) {
    // Counting such an index would land in the next stage's areas, since the death table is flat
    // with kAreas counters per stage.
    g_dbgConsole.printf("ERR  BACKUP  add_set_playerdead_area    area over !!   (%d)  (shape_name:%s) \n", index, name);
  } else {
    count(m_stats.deathArea[stage * Stats::kAreas + index]);
  }
}

void acpBackup::add_set_playerdead_area_fin() { count(m_stats.deathArea[Stats::kFinishDeathIndex]); }

// Returns today's record inside m_stats, for the caller to change in place. When today has none,
// the call itself overwrites an old record.
VrbDailyRecord* acpBackup::getDailyData() {
  const backup_detail::LocalDate date = backup_detail::today();
  const u8 y = static_cast<u8>(date.yearsSince1900 % 100);
  const u8 m = static_cast<u8>(date.month);
  const u8 d = static_cast<u8>(date.day);
  // This search has to come first: a second call on the same day must find the counts already
  // made, not clear a record.
  for (VrbDailyRecord& record : m_stats.daily) {
    if (record.year == y && record.month == m && record.day == d) return &record;
  }
  // The earliest date gives way; the bytes are compared as signed, as stored
  // records always have been, and an unused record (all zero) is the earliest
  // of any real date.
  auto key = [](const VrbDailyRecord& r) {
    // The weights order by year, then month, then day: 24/3/5 gives 24 * 65536 + 3 * 256 + 5 =
    // 1573637.
    return static_cast<s8>(r.year) * 65536 + static_cast<s8>(r.month) * 256 + static_cast<s8>(r.day);
  };
  VrbDailyRecord* oldest = &m_stats.daily[0];
  for (VrbDailyRecord& record : m_stats.daily) {
    // The strict comparison keeps the first of equal keys, so unused records fill from the front.
    if (key(record) < key(*oldest)) oldest = &record;
  }
  std::memset(oldest, 0, sizeof *oldest);
  oldest->year = y;
  oldest->month = m;
  oldest->day = d;
  return oldest;
}

void acpBackup::add_daily_playcount() {
  VrbDailyRecord* today = getDailyData();
  // One count per game by its mode; the loop below counts once more for each player who took part.
  count(twoPlayerGame() ? today->twoPlayerGames : today->onePlayerGames);
  for (int p = 0; p < kPlayers; ++p) {
    if (WasPlayerInGame(p)) count(today->playerGames[p]);
  }
}

void acpBackup::start_daily_harddata() {
  if (g_pCbord == nullptr) return;
  std::memset(g_pCbord->m_iUsage, 0, sizeof g_pCbord->m_iUsage);
  // The board link charges air time from this stamp to its next good send, so a fresh stamp keeps
  // earlier time out of the new counts.
  g_pCbord->m_uUsageStamp = backup_detail::nowMs();
}

// Adds the usage gathered since start_daily_harddata but does not clear it, so a second call
// without a new start adds the same amounts again.
void acpBackup::add_daily_harddata() {
  if (g_pCbord == nullptr) return;
  VrbDailyRecord* today = getDailyData();
  for (int p = 0; p < kPlayers; ++p) {
    const int* usage = g_pCbord->m_iUsage[p];
    s32* words = today->hardware[p];
    for (int i = CBORD_USAGE_TRIGGER; i <= CBORD_USAGE_ACTION; ++i) count(words[i], usage[i]);
    // These three counters hold seconds and are stored as whole minutes; the rest is dropped at
    // each call, so 150 seconds add 2.
    for (int i = CBORD_USAGE_GUN_REACTION; i <= CBORD_USAGE_REAR_AIR; ++i) count(words[i], usage[i] / 60);
  }
}
