// _cGameParam (g_GameParam): the parameters of the running game: the
// operator's difficulty, the dynamic level, the play-mode flags and the play
// times. The game flow fills it when a game or the attract demo starts and
// counts its frame counters every game-loop frame.
//
// Times are milliseconds of _sSystem::getTime (32 bits, wrapping); counters
// are frames.
//
// Stand-in: what it leaves out. The level functions (setAutoLevelUpInit,
// DifficultyAdjustUp) do nothing; DifficultyAdjustDown only adds the damage
// it is told of to m_fDamageAdjusted; the damage rate players take and the
// players' attack rate are plain fields (1.0 at start) rather than the
// difficulty tables' values by difficulty and player count, and so is the
// action sequences' time allowance (0 at start) and the boss sight-time
// rate (1.0 at start);
// PlayCounterReset stores the time. Of the score tables only the stage
// ranks are built (the score manager's).
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

class _cGameParam {
 public:
  static constexpr int kPlayers = 2;
  static constexpr int kStages = 8;
  static constexpr int kStageRanks = 6;  // 0 best to 5

  // Every field 0, the damage and attack rates 1.
  _cGameParam() = default;

  // The factor of every player weapon's power.
  f32 getPlayerAttackRate() const { return m_fPlayerAttackRate; }
  // The action sequences' time allowance (frames): its integer part
  // lengthens their input windows and shortens their lead-ins.
  f32 getActionTimeRate() const { return m_fActionTimeRate; }

  void setAutoLevelUpInit() {}
  void DifficultyAdjustUp() {}
  void DifficultyAdjustDown(float damage) { m_fDamageAdjusted += damage; }
  // The factor on the damage a player takes.
  float getPlayerDamageRate() const { return m_fPlayerDamageRate; }
  // The factor on the time a boss's weak-point sights stay up.
  float getBossSightTimeRate() const { return m_fBossSightTimeRate; }
  // The player's play start time = now; players outside 0..1 are ignored.
  void PlayCounterReset(int player);
  // The rank (0 best to 5) of a stage score: the first of the stage's
  // thresholds (in the table of the current play mode) strictly below the
  // score; 5 when none is, or outside stages 0 to 7.
  int getStageRankByScore(int score, int stage) const;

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
  f32 m_fSaverFactor = 0;
  f32 m_fPlayerDamageRate = 1.0f;
  f32 m_fDamageAdjusted = 0;      // the damage DifficultyAdjustDown was told of
  f32 m_fPlayerAttackRate = 1.0f;
  f32 m_fActionTimeRate = 0;
  f32 m_fBossSightTimeRate = 1.0f;
};

// Stage-rank thresholds by [play mode: one player, two players][stage][rank].
extern const u16 STAGERANK_SCORE_TBL[2][_cGameParam::kStages][_cGameParam::kStageRanks];

extern _cGameParam g_GameParam;
