// The game's two images as text: the settings, and the statistics with the
// histograms, the daily records and the rankings.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/arcade/game/BackupImages.h"
#include "platform/arcade/game/tools/NvramLocal.h"

namespace nvram_detail {

namespace {

using Stats = VrbStatsImage;

// The index is padded to two digits so that keys sort and line up: "place" with 3 gives
// "place.03". An index above 99 simply takes more digits, and a name too long for the buffer is
// cut.
std::string indexed(const char* name, int index) {
  char text[48];
  std::snprintf(text, sizeof text, "%s.%02d", name, index);
  return text;
}

// One line per stage of a [stage][bucket] table.
template <int N>
void stageRows(Text& text, const char* name, const s32 (&rows)[Stats::kStages][N]) {
  // The array reference keeps both bounds: N is deduced from the table, so histograms of different
  // widths share this code, and a table with another number of stages does not compile.
  for (int stage = 0; stage < Stats::kStages; ++stage) {
    text.words((std::string(name) + ".stage" + std::to_string(stage)).c_str(), rows[stage], N);
  }
}

// The game-time buckets as the bookkeeping pages label them.
std::string gameTimeLabel(int bucket) {
  // The last bucket has no upper end. Its label is fixed text, so a change of the bucket count or
  // width has to be carried into it by hand.
  if (bucket == Stats::kGameTimeBuckets - 1) return "OVER   12M 00S";
  char text[64];
  // Each bucket is half a minute wide. Bucket 5 gives 5 / 2 = 2 minutes and 5 % 2 * 30 = 30
  // seconds, so "02M 30S - 02M 59S".
  const int minutes = bucket / 2, seconds = bucket % 2 * 30;
  std::snprintf(text, sizeof text, "%02dM %02dS - %02dM %02dS", minutes, seconds, minutes, seconds + 29);
  return text;
}

void decodeDaily(Text& text, const VrbDailyRecord& r, int index) {
  // A slot counts as unused only when its whole record is zero; one non-zero byte is enough to
  // have it printed in full, even with a zero date.
  const VrbDailyRecord unused{};
  const std::string name = indexed("record", index);
  if (std::memcmp(&r, &unused, sizeof r) == 0) {
    text.item(name.c_str(), "unused");
    return;
  }
  // Each player's part starts with its own comma, so the joined string can follow player_games
  // directly in the line below.
  std::string usage;
  for (int p = 0; p < 2; ++p) {
    char part[96];
    std::snprintf(part, sizeof part, ", usage_%d %d %d %d %d %d %d", p + 1, r.hardware[p][0], r.hardware[p][1],
                  r.hardware[p][2], r.hardware[p][3], r.hardware[p][4], r.hardware[p][5]);
    usage += part;
  }
  text.item(name.c_str(), "date %02u-%02u-%02u, games_1p %d, games_2p %d, player_games %d %d%s", r.year, r.month, r.day,
            r.onePlayerGames, r.twoPlayerGames, r.playerGames[0], r.playerGames[1], usage.c_str());
}

// Both rankings share one entry type, and twoPlayers decides how it is read: the sideOrTeamwork
// value is shown as teamwork or as side, and grade2 appears only for two players. The one-player
// line still shows name2. Places count from 0 in table order; nothing is sorted here.
void decodeRanking(Text& text, const VrbRankEntry (&table)[Stats::kRankEntries], bool twoPlayers) {
  for (int place = 0; place < Stats::kRankEntries; ++place) {
    const VrbRankEntry& e = table[place];
    const std::string name = indexed("place", place);
    const std::string first = quoted(e.name, sizeof e.name), second = quoted(e.name2, sizeof e.name2);
    if (twoPlayers) {
      text.item(name.c_str(), "score %d, names %s %s, stage %u, teamwork %u, grades %u %u", e.score, first.c_str(),
                second.c_str(), e.stage, e.sideOrTeamwork, e.grade1, e.grade2);
    } else {
      text.item(name.c_str(), "score %d, name %s, name2 %s, stage %u, side %u, grade %u", e.score, first.c_str(),
                second.c_str(), e.stage, e.sideOrTeamwork, e.grade1);
    }
  }
}

}  // namespace

// The payload starts behind the record header, and every offset below counts from there. No prefix
// is set here, so the keys take the one inspectRecord sets before it calls the decoder.
void decodeSettings(Text& text, const u8* payload) {
  const auto s = load<VrbSettingsImage>(payload);
  fields(text, payload,
         {{"difficulty", offsetof(VrbSettingsImage, difficulty), FIELD_S8},
          {"additional_life", offsetof(VrbSettingsImage, addLife), FIELD_U8},
          {"theme", offsetof(VrbSettingsImage, theme), FIELD_U8},
          {"body_kind", offsetof(VrbSettingsImage, bodyKind), FIELD_U8}});
  // The names follow the order of the groups in gunAdjust. If kGunGroups grows, a name must be
  // added too, or the new entry is a null pointer.
  static const char* const kGroups[VrbSettingsImage::kGunGroups] = {"gun.p1_front", "gun.p2_front", "gun.p1_turned",
                                                                    "gun.p2_turned"};
  for (int g = 0; g < VrbSettingsImage::kGunGroups; ++g) {
    // gunAdjust is one flat array, so group g starts g * kGunWordsPerGroup words in.
    const u16* w = s.gunAdjust + g * VrbSettingsImage::kGunWordsPerGroup;
    text.item(kGroups[g], "%04X %04X %04X %04X %04X %04X", w[0], w[1], w[2], w[3], w[4], w[5]);
  }
  fields(text, payload,
         {{"attract_sound", offsetof(VrbSettingsImage, advertiseSound), FIELD_U8},
          {"operation_ticket", offsetof(VrbSettingsImage, operationTicket), FIELD_U8}});
  text.item("tag", "%s", quoted(s.tag, sizeof s.tag).c_str());
}

// The prefix set by the caller is replaced section by section, so the keys read
// "statistics.games", "histogram.game_time.00" or "daily.record.00". Each setPrefix holds until
// the next one, which ties every item to its place in this order.
void decodeStatistics(Text& text, const u8* payload) {
  const auto s = load<Stats>(payload);
  text.setPrefix("statistics");
  bookkeeping(text, payload + offsetof(Stats, bookkeeping));
  fields(text, payload,
         {{"operating_time_s", offsetof(Stats, operatingTime), FIELD_S32},
          {"total_play_time_s", offsetof(Stats, totalPlayTime), FIELD_S32},
          {"shortest_play_time_s", offsetof(Stats, shortestPlayTime), FIELD_S32},
          {"longest_play_time_s", offsetof(Stats, longestPlayTime), FIELD_S32},
          {"games", offsetof(Stats, gameCount), FIELD_S32},
          {"stopped_games", offsetof(Stats, stopCount), FIELD_S32},
          {"separate_plays", offsetof(Stats, playNumSeparate), FIELD_S32, 2},
          {"joint_plays", offsetof(Stats, playNumTogether), FIELD_S32}});
  text.item("rank_stamp", "year digit %u, month %u, day %u", s.rankStamp[0], s.rankStamp[1], s.rankStamp[2]);

  text.setPrefix("histogram");
  for (int b = 0; b < Stats::kGameTimeBuckets; ++b) {
    text.item(indexed("game_time", b).c_str(), "%d (%s)", s.gameTimeHistogram[b], gameTimeLabel(b).c_str());
  }
  stageRows(text, "stage_score_1p", s.stageScore1P);
  stageRows(text, "stage_score_2p", s.stageScore2P);
  text.words("total_score_1p", s.totalScore1P, Stats::kTotalScoreBuckets);
  text.words("total_score_2p", s.totalScore2P, Stats::kTotalScoreBuckets);
  // A stage takes one line: five counts for each act sequence, with " / " between the sequences.
  // The longest group is 3 + 5 * 11 + 4 = 62 characters, which fits the buffer.
  for (int stage = 0; stage < Stats::kStages; ++stage) {
    std::string groups;
    for (int q = 0; q < Stats::kActSequences; ++q) {
      const s32* r = s.actRank[stage][q];
      char group[72];
      std::snprintf(group, sizeof group, "%s%d %d %d %d %d", q == 0 ? "" : " / ", r[0], r[1], r[2], r[3], r[4]);
      groups += group;
    }
    text.item(("act_rank.stage" + std::to_string(stage)).c_str(), "%s", groups.c_str());
  }
  stageRows(text, "teamwork_stage", s.teamworkStage);
  text.words("teamwork_game", s.teamworkGame, Stats::kTeamworkBuckets);
  // deathArea is flat as well: stage 2 starts at 2 * kAreas. The finish deaths belong to no stage
  // row and have an index of their own, printed after the loop.
  for (int stage = 0; stage < Stats::kStages; ++stage) {
    text.words(("deaths.stage" + std::to_string(stage)).c_str(), s.deathArea + stage * Stats::kAreas, Stats::kAreas);
  }
  text.item("deaths_finish", "%d", s.deathArea[Stats::kFinishDeathIndex]);

  text.setPrefix("daily");
  // The daily records come in slot order, not by date, so the number in the key is the slot in the
  // image.
  for (int i = 0; i < Stats::kDailyRecords; ++i) decodeDaily(text, s.daily[i], i);
  text.setPrefix("rank_1p");
  decodeRanking(text, s.rank1P, false);
  text.setPrefix("rank_2p");
  decodeRanking(text, s.rank2P, true);
}

}  // namespace nvram_detail
