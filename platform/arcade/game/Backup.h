// acpBackup (g_pBackup): the game's persistent data.
//
// Two images kept as duplicated user records (CRC-32 and the game's unique
// id "QXTW100") through the arcade layer: the 64-byte settings image in the
// EEPROM and the 8888-byte statistics image in the SRAM (BackupImages.h). A
// damaged copy is restored from its mirror; a blank or foreign EEPROM gets
// the default settings, the game's credit configuration and a reset
// statistics image; a broken SRAM pair resets only the statistics. The
// rankings start afresh in every new month (and when the clock went back).
// The game fills the statistics at the end of stages and games (play times
// and counts, histograms, deaths per course area, the daily records with
// the ride board's usage) and then stores the image; the tool vrnvram shows
// both images as stored.
//
// The object also runs the page collector: a thread that calls the platform's
// page collection every 20 ms, serialised with the foreground burst (pswap)
// by the critical section g_pCS.
//
// Time comes from the platform clock (platform/arcade/lib/am_clock.h): wall
// milliseconds for the operating time and the usage stamp, the local
// calendar date for the monthly check and the daily records. Tests install a
// manual clock.
//
// Thread rules: everything on the main thread except the collector thread,
// which touches only the page collector.
#pragma once

#include "base/platform/Types.h"
#include "platform/arcade/game/BackupImages.h"

namespace lumet {
class CriticalSection;
class Thread;
}  // namespace lumet

class acpBackup {
 public:
  // Marker files, platform paths (the storage directory and the root prefix
  // go in front).
  static constexpr const char* kWarningFile = "/var/tmp/warning";
  static constexpr const char* kSeatiniFile = "/var/tmp/seatini";
  static constexpr const char* kTesthaltFile = "/var/tmp/testhalt";
  static constexpr int kSramRegions = 16;
  static constexpr int kEepromRegions = 16;

  // Creates g_pCS and starts the collector thread.
  acpBackup();
  // Releases the records, then stops and joins the collector before g_pCS
  // goes.
  ~acpBackup();
  acpBackup(const acpBackup&) = delete;
  acpBackup& operator=(const acpBackup&) = delete;

  // Releases the records only.
  void finish();
  // Loads both images (or their defaults), stamps the times and applies the
  // monthly ranking check. Once, after construction.
  void init();
  void initializeArcadeBackup();
  // Registers the settings record alone (not used by the program).
  void initializeArcadeBackup_eeprom();
  void initializeArcadeBackup_sram();

  // Per frame, outside test mode: the operating time.
  void exec();
  void update_move_time();
  void init_move_time();

  // Store the images; results of the arcade layer (0 on success).
  int updateBackup_eeprom_data();
  int updateBackup_sram_data();
  void clearSRAM();
  void storeDailySRAM();
  void restoreDailySRAM();
  void clearEEPROM(bool resetGun);
  void GunDefaultSet();
  bool checkGameId() const;
  // Seconds since the last SRAM write.
  u32 get_update_last() const;
  // Copies bookkeeping words 0-7 into the statistics image.
  void set_updateCredit();
  // True when the coin, service or credit totals changed since the copy;
  // refreshes the game's credit copies and the image's bookkeeping copy.
  bool check_updateCredit_freeplay();
  // A foreground burst of page collection: at most 80 calls, ended by 21
  // calls in a row that collect nothing.
  void pswap();

  // Settings (the image only; updateBackup_eeprom_data stores it).
  int getEEPROM_difficulty() const { return m_settings.difficulty; }
  int getEEPROM_add_life() const { return m_settings.addLife; }
  int getEEPROM_disp_deco() const { return m_settings.theme; }
  int getEEPROM_body_kind() const { return m_settings.bodyKind; }
  bool getEEPROM_advertise_sound() const { return m_settings.advertiseSound != 0; }
  bool getEEPROM_operation_type_ticket() const { return m_settings.operationTicket != 0; }
  u16* getEEPROM_gun_adjust() { return m_settings.gunAdjust; }
  void setEEPROM_difficulty(int value) { m_settings.difficulty = static_cast<s8>(value); }
  void setEEPROM_add_life(int value) { m_settings.addLife = static_cast<u8>(value); }
  void setEEPROM_disp_deco(int value) { m_settings.theme = static_cast<u8>(value); }
  void setEEPROM_body_kind(int value) { m_settings.bodyKind = static_cast<u8>(value); }
  void setEEPROM_advertise_sound(bool on) { m_settings.advertiseSound = on ? 1 : 0; }
  void setEEPROM_operation_type_ticket(bool on) { m_settings.operationTicket = on ? 1 : 0; }

  // Board identities from the arcade context.
  const char* getMainBDSerialID() const;
  const char* getBaseBDSerialID() const;

  // Files: whether storage directory + name opens for reading (absolute
  // names under the root prefix).
  static bool existFile(const char* name);
  static bool isExistWarningFile() { return existFile(kWarningFile); }
  static bool isExistSeatiniFile() { return existFile(kSeatiniFile); }
  static bool isExistTesthaltFile() { return existFile(kTesthaltFile); }
  static bool TouchWarningFile();
  static bool TouchSeatiniFile();
  static bool TouchTesthaltFile();
  static bool ClearTesthaltFile();

  // Rankings (BackupRank.cpp). Scores are points / 100.
  VrbRankEntry* getRankDataAddr(bool twoPlayer);
  // The place a score would take (0 .. 98), -1 when it takes none; equal
  // scores stay ahead.
  int getRankIn(bool twoPlayer, s32 score) const;
  void setRank1P(int stage, int side, s32 score, int grade, const char* name);
  void setRankBoth(int stage, s32 score, int teamwork, int grade1, int grade2, const char* name1,
                   const char* name2);
  // Both tables to their defaults, stamped with today's date.
  void InitRank();
  // True when the rankings belong to another month (or a later day).
  bool MonthryCheck() const;

  // Statistics (BackupStats.cpp): called at the end of stages and games;
  // the caller stores the image with updateBackup_sram_data. Times are
  // elapsed milliseconds (differences of the 32-bit wall clock), counted in
  // whole seconds. Counters wrap as int32; histogram buckets are clamped to
  // their tables. Per-stage rows are stages 0-7: a stage outside them, like
  // an action result or a course area outside its table, is said on the
  // debug console and counts nothing.

  // Total play time += seconds; the shortest (0 = none yet) and the longest
  // (at most 86399) follow.
  void add_totalplay_time(u32 milliseconds);
  // Counts the game time in its 30-second bucket (0-24, 24 = 12 minutes and
  // more); returns the bucket.
  int add_gameover_time(u32 milliseconds);
  void add_total_play_count();
  // An emergency stop ended the game.
  void add_total_stop_count();
  // A player's play ended alone (player 0 or 1), or with the other player
  // still in it.
  void add_play_num_separate(int player);
  void add_play_num_togather();
  // Kept for its callers; counts nothing.
  void add_play_time(int player, u32 milliseconds);
  // The stage scores of the players in the game (score manager), in the
  // one- or two-player table of the game loop's stage; buckets of 100.
  void add_stagescore();
  // The total scores of the players who took part; buckets of 150.
  void add_totalscore();
  // A game's average teamwork rating in its bucket of 5 (100 and above: 20);
  // returns the bucket for ratings up to 99, and 0 above.
  int add_aishou_num(int rating);
  void add_aishou_stage_num(int stage, int rating);
  // One action-sequence result: stage 0-7, sequence 0-4, rank 0-4. A failed
  // sequence (rank -1) counts nothing.
  void add_act_rank(int stage, int sequence, int rank);
  // A player died in the stage manager's current area (its index in the
  // stage's area table, 0-29); nothing without a stage manager.
  void add_set_playerdead_area();
  // A player died at the finish (shares the word of stage 7, area 2).
  void add_set_playerdead_area_fin();

  // Today's daily record by the local date: the one already dated today, or
  // the one with the earliest date (an unused record counts as the
  // earliest), cleared and dated today.
  VrbDailyRecord* getDailyData();
  // Today's one- or two-player games and the games of each player who took
  // part.
  void add_daily_playcount();
  // The ride board link's twelve usage counters to 0, its usage stamp now
  // (attract mode starts); nothing without the link.
  void start_daily_harddata();
  // Adds the link's usage to today's record: the press counts as they are,
  // the times in whole minutes (end of a game); nothing without the link.
  void add_daily_harddata();

  VrbSettingsImage& settings() { return m_settings; }
  VrbStatsImage& stats() { return m_stats; }
  s32 getOperatingTimeAtBoot() const { return m_iOperatingTimeAtBoot; }

 private:
  void fillDefaultSettings();

  VrbSettingsImage m_settings;
  VrbStatsImage m_stats;
  int m_iRecordId = 0;          // both records are region 0 of their memory
  u32 m_ulBootTime = 0;         // ms
  u32 m_ulLastWrite = 0;        // s
  VrbDailyRecord m_daily[VrbStatsImage::kDailyRecords] = {};
  s32 m_iOperatingTimeAtBoot = 0;
};

extern acpBackup* g_pBackup;
extern lumet::CriticalSection* g_pCS;
extern lumet::Thread* g_pThread_pswapcollect;
extern int collect_page;
extern bool bClearSram;
extern const char* const strGameID;
extern const char* const strReleaseID;
// The default gun block: four groups of 0x1800, 0xE800, 0x1800, 0xE800,
// 0x8000, 0x8000.
extern const u16 gun_adjust_default[VrbSettingsImage::kGunWords];

// The collector thread's body.
void pswapcollect_always();
