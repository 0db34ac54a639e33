// _cGameParam (g_GameParam): the parameters of the running game: the
// operator's difficulty, the dynamic level, the difficulty saver, the
// play-mode flags and the play times. The game flow fills it when a game or
// the attract demo starts and counts its frame counters every game-loop
// frame before DifficultyAdjustUp.
//
// From the setting (-4 to 4), the dynamic level (the level floor up to 4.0),
// the saver (1.0 at a game's first frame falling to 0.0 over 300 to 540 s)
// and the play mode (one player or a pair) it derives the factors the game
// applies: the players' shot power, the damage they take, the time a boss's
// weak-point sights stay up and the action sequences' time allowance. The
// tables behind them have one row per setting; a setting outside -4..4 is
// taken as the nearest end for every look-up.
//
// Times are milliseconds of _sSystem::getTime (32 bits, wrapping); counters
// are frames.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

class _cGameParam {
 public:
  static constexpr int kPlayers = 2;
  static constexpr int kStages = 8;
  static constexpr int kStageRanks = 6;   // 0 best to 5
  static constexpr int kSettings = 9;     // -4 .. 4
  static constexpr int kLevels = 9;       // level index 0 .. 8
  static constexpr int kPlayModes = 2;    // one player, a pair in play
  static constexpr int kFixedAnchors = 11;  // per fixed-ranking row; the last is not read
  static constexpr int kLastFixedPlace = 99;  // below the fixed ranking

  // The quantities of the rate tables, in their columns' order.
  enum Quantity : int { kAttack = 0, kDamage = 1, kBossSightTime = 2, kActionTime = 3, kQuantities = 4 };

  // Every field 0.
  _cGameParam() = default;

  // The table row of a setting: setting + 4, a setting outside -4..4 taken
  // as the nearest end.
  static int settingRow(int setting);

  // The level-up interval and the level floor of the current setting.
  void setAutoLevelUpInit();
  // The per-frame step, after the game flow's counters: half a level up
  // (at most 4.0) once the level-up timer passes half the interval; the
  // saver from the saver count.
  void DifficultyAdjustUp();
  // The level after the players took `damage` (after the damage factor):
  // down by damage / the setting's damage per level x 1.2 (0.9 for a pair),
  // not below the floor; the frames since damage restart.
  void DifficultyAdjustDown(float damage);

  // The factor of every player weapon's power (the setting and the play
  // mode; the level plays no part).
  f32 getPlayerAttackRate() const;
  // The factor on the damage a player takes.
  f32 getPlayerDamageRate() const;
  // The factor on the time a boss's weak-point sights stay up.
  f32 getBossSightTimeRate() const;
  // The action sequences' time allowance (frames, -6 to 3), a sum of table
  // values: its integer part lengthens their input windows and shortens
  // their lead-ins.
  f32 getActionTimeRate() const;
  // The eased level of each quantity: the level less what the saver takes
  // off it, at least -4.0.
  f32 getPlayerDamageDiff() const;
  f32 getBossSightTimeDiff() const;
  f32 getActionTimeDiff() const;
  // The level index (0 to 8) of a level after a saver reduction: level -
  // saver x reduction + 4, truncated.
  int getDifficultySaverAdjust(float level, float reduction) const;

  // The rank (0 best to 5) of a stage score: the first of the stage's
  // thresholds (in the table of the current play mode) strictly below the
  // score; 5 when none is, or outside stages 0 to 7.
  int getStageRankByScore(int score, int stage) const;
  // The place (0 to 89) of a score in the fixed ranking of a row (a stage
  // number): ten anchors of the current play mode's table span nine bands
  // of ten places each; 99 when the score is above no place or the row is
  // not 0 to 7.
  int getScoreRankByFixRanknig(int score, int row) const;
  // One whole level up (at most 4.0), and life back to each player joining
  // or in play by the player's rank of the current stage.
  void StageLifeUp();

  // The player's play start time = now; players outside 0..1 are ignored.
  void PlayCounterReset(int player);
  // Game start time = now.
  void SetGameStartTime();
  // Books the game's length (now less the game start time) into the
  // statistics: one more game, the total, shortest and longest play, the
  // game-length histogram. Nothing without a backup.
  void AddGameTotalTime();

  s32 m_iDifficulty = 0;          // -4 .. 4, the operator's setting
  s32 m_iLevelUpInterval = 0;     // frames
  f32 m_fLevelFloor = 0;
  u8 m_ucAdvertiseSound = 0;      // the attract-sound setting
  s32 m_iGameClockStart = 0;      // ms; the elapsed-time readout counts from it
  s32 m_iLastBookingTime = 0;     // ms
  s32 m_iLevelUpTimer = 0;        // frames since the level last rose
  s32 m_iPlayStartTime[kPlayers] = {};  // ms, per player
  s32 m_iGameStartTime = 0;       // ms
  s32 m_iFramesSinceDamage = 0;
  f32 m_fDynamicLevel = 0;
  u8 m_bTwoPlayerGame = 0;        // two players were in this game together
  u8 m_ucWasInGame = 0;           // bit 0 player 1, bit 1 player 2 was in play
  u8 m_ucPlayMode = 0;            // bit 0 both in play, bit 1 both present
  u8 m_ucFirstEntry[kPlayers] = {};
  s32 m_iSaverCount = 0;          // frames since the game started
  f32 m_fSaverFactor = 0;         // 1.0 to 0.0; 4.0 until the first frame

 private:
  int row() const { return settingRow(m_iDifficulty); }
  int playMode() const { return m_ucPlayMode & 1; }
  // The level index of a quantity: the level eased by the saver times the
  // setting's reduction of that quantity.
  int levelIndex(Quantity q) const;
  f32 easedLevel(Quantity q) const;
};

// Stage-rank thresholds by [play mode: one player, two players][stage][rank].
extern const u16 STAGERANK_SCORE_TBL[_cGameParam::kPlayModes][_cGameParam::kStages][_cGameParam::kStageRanks];

extern _cGameParam g_GameParam;
