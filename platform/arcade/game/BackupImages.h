// The two images of the game's persistent data, as they lie in the payloads
// of its EEPROM and SRAM records. Little-endian like the machine; every
// offset is pinned below.
#pragma once

#include <bit>
#include <cstddef>

#include "base/platform/Types.h"

static_assert(std::endian::native == std::endian::little, "the images are stored as the machine holds them");

// The game's id and release: together the unique id of both records
// ("QXTW100"); the id is also the settings image's tag.
inline constexpr char kVrbGameId[] = "QXTW";
inline constexpr char kVrbReleaseId[] = "100";

// Settings, 64 bytes in the EEPROM.
struct VrbSettingsImage {
  static constexpr int kGunGroups = 4;
  static constexpr int kGunWordsPerGroup = 6;
  static constexpr int kGunWords = kGunGroups * kGunWordsPerGroup;

  s8 difficulty;          // -4 easy .. 4 hard
  u8 addLife;             // 0 .. 10
  u8 theme;               // display decoration, 0 .. 3
  u8 bodyKind;            // cabinet body kind, 0 .. 2
  u8 reserved0[2];
  u16 gunAdjust[kGunWords];  // groups of six: player 1 and 2 facing front, then turned
  u8 advertiseSound;      // attract sound: 0 off, 1 on
  u8 operationTicket;     // 1 ticket operation, 0 coin operation
  char tag[4];            // "QXTW"
  u8 tagEnd;              // 0
  u8 reserved1[3];
};
static_assert(sizeof(VrbSettingsImage) == 64);
static_assert(offsetof(VrbSettingsImage, gunAdjust) == 6 && offsetof(VrbSettingsImage, advertiseSound) == 54 &&
              offsetof(VrbSettingsImage, operationTicket) == 55 && offsetof(VrbSettingsImage, tag) == 56 &&
              offsetof(VrbSettingsImage, tagEnd) == 60);

// One day's record in the statistics.
struct VrbDailyRecord {
  u8 year;   // years since 1900 mod 100
  u8 month;  // 1 .. 12
  u8 day;    // day of month
  u8 reserved;
  s32 onePlayerGames;
  s32 twoPlayerGames;
  s32 playerGames[2];   // games each player took part in
  s32 hardware[2][6];   // per player: three press counts, three times in minutes
};
static_assert(sizeof(VrbDailyRecord) == 68 && offsetof(VrbDailyRecord, hardware) == 20);

// One ranking entry.
struct VrbRankEntry {
  char name[4];       // up to 3 characters and a terminating 0
  char name2[4];      // two players: player 2's name; one player: a copy made by the reset
  u8 stage;           // stage reached, 1 .. 7
  u8 sideOrTeamwork;  // one player: side (0, 1); two players: teamwork rating 0 .. 100
  u8 grade1;          // 0 .. 5
  u8 grade2;          // two players: player 2's grade; one player: 0
  s32 score;          // points / 100
};
static_assert(sizeof(VrbRankEntry) == 16 && offsetof(VrbRankEntry, stage) == 8 &&
              offsetof(VrbRankEntry, score) == 12);

// Statistics, 8888 bytes in the SRAM. Counters are int32.
struct VrbStatsImage {
  static constexpr int kStages = 8;
  static constexpr int kDailyRecords = 20;
  static constexpr int kRankEntries = 99;
  static constexpr int kGameTimeBuckets = 25;    // 30 s each; the last is 12 minutes and more
  static constexpr int kStageScoreBuckets = 21;  // 100 points each (scores / 100)
  static constexpr int kTotalScoreBuckets = 41;  // 150 each
  static constexpr int kActSequences = 5;
  static constexpr int kActRanks = 5;
  static constexpr int kTeamworkBuckets = 21;    // ratings 0-99 by 5, then 100 and above
  static constexpr int kAreas = 30;              // course areas per stage
  static constexpr int kFinishDeathIndex = 212;  // the deaths-at-the-finish word in deathArea
  static constexpr s32 kLongestPlayLimit = 86399;

  s32 bookkeeping[8];          // words 0-7 of the platform bookkeeping
  s32 operatingTime;           // seconds
  s32 totalPlayTime;           // seconds
  s32 shortestPlayTime;        // seconds, 0 = none yet
  s32 longestPlayTime;         // seconds, at most 86399
  s32 gameTimeHistogram[kGameTimeBuckets];
  VrbDailyRecord daily[kDailyRecords];
  s32 playNumSeparate[2];
  s32 playNumTogether;
  s32 gameCount;
  s32 stopCount;
  s32 stageScore1P[kStages][kStageScoreBuckets];
  s32 stageScore2P[kStages][kStageScoreBuckets];
  s32 totalScore1P[kTotalScoreBuckets];
  s32 totalScore2P[kTotalScoreBuckets];
  s32 actRank[kStages][kActSequences][kActRanks];
  s32 teamworkStage[kStages][kTeamworkBuckets];
  s32 teamworkGame[kTeamworkBuckets];
  s32 deathArea[kStages * kAreas];  // stage * 30 + area; index 212 also counts deaths at the finish
  u8 rankStamp[4];             // year mod 10, month, day, 0
  VrbRankEntry rank1P[kRankEntries];
  VrbRankEntry rank2P[kRankEntries];
};
static_assert(sizeof(VrbStatsImage) == 8888);
static_assert(offsetof(VrbStatsImage, operatingTime) == 32 && offsetof(VrbStatsImage, gameTimeHistogram) == 48 &&
              offsetof(VrbStatsImage, daily) == 148 && offsetof(VrbStatsImage, playNumSeparate) == 1508 &&
              offsetof(VrbStatsImage, playNumTogether) == 1516 && offsetof(VrbStatsImage, gameCount) == 1520 &&
              offsetof(VrbStatsImage, stopCount) == 1524 && offsetof(VrbStatsImage, stageScore1P) == 1528 &&
              offsetof(VrbStatsImage, stageScore2P) == 2200 && offsetof(VrbStatsImage, totalScore1P) == 2872 &&
              offsetof(VrbStatsImage, totalScore2P) == 3036 && offsetof(VrbStatsImage, actRank) == 3200 &&
              offsetof(VrbStatsImage, teamworkStage) == 4000 && offsetof(VrbStatsImage, teamworkGame) == 4672 &&
              offsetof(VrbStatsImage, deathArea) == 4756 && offsetof(VrbStatsImage, rankStamp) == 5716 &&
              offsetof(VrbStatsImage, rank1P) == 5720 && offsetof(VrbStatsImage, rank2P) == 7304);
