/*
 * Turns the operator's setting and a moving difficulty level into the rates the game applies, and
 * ranks scores against fixed tables. The level rises with time in DifficultyAdjustUp and by one in
 * StageLifeUp, and falls with damage in DifficultyAdjustDown; each change is followed by
 * setAutoLevelUpInit, which refreshes the interval and the floor. The rate getters change nothing:
 * apart from attack, they ease the level by the saver factor, cut it to an index and combine two
 * table entries. DifficultyAdjustUp computes the saver factor, so it has to run before the getters
 * reflect a frame's counters.
 */
#include "game/screens/GameParam.h"

#include <algorithm>

#include "engine/runtime/System.h"
#include "game/player/Player.h"
#include "game/screens/ScoreManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "platform/arcade/game/Backup.h"

_cGameParam g_GameParam;

namespace {

constexpr int kSettings = _cGameParam::kSettings;
constexpr int kLevels = _cGameParam::kLevels;
constexpr int kModes = _cGameParam::kPlayModes;
constexpr int kQuantities = _cGameParam::kQuantities;
constexpr f32 kLevelTop = 4.0f;
constexpr f32 kLevelBottom = -4.0f;
constexpr s32 kFramesPerSecond = 60;

// Seconds per whole level step (rows 0 to 8), then the level floors (9 to
// 17), by setting -4 to 4.
constexpr s32 DIFFICULTY_EVERYUP_INT_TBL[2 * kSettings] = {
    60, 58, 55, 53, 40, 37, 35, 30, 30,  //
    -4, -4, -3, -3, -3, -2, -2, -1, -1,
};
static_assert(sizeof DIFFICULTY_EVERYUP_INT_TBL / sizeof(s32) == 2 * kSettings);

// The damage that takes one level off, by setting: 50 / (10 - setting).
constexpr f32 leveldown_on_damage_life_tbl[kSettings] = {3.5714285f, 3.8461537f, 4.1666665f, 4.5454545f, 5.0f,
                                                          5.5555553f, 6.25f,      7.142857f,  8.333333f};
static_assert(sizeof leveldown_on_damage_life_tbl / sizeof(f32) == kSettings);

// By setting: the bases of the attack factor, the damage factor, the boss
// sight-time factor and the action time offset.
constexpr f32 diff_rate_tbl_rate_tbl[kSettings][kQuantities] = {
    // attack  damage  sight  action
    {1.16f, 0.9f, 1.04f, 2.0f},     // -4
    {1.12f, 0.925f, 1.03f, 2.0f},   // -3
    {1.08f, 0.95f, 1.02f, 1.0f},    // -2
    {1.04f, 0.975f, 1.01f, 1.0f},   // -1
    {1.0f, 1.0f, 1.0f, 0.0f},       //  0
    {0.96f, 1.025f, 0.99f, -1.0f},  //  1
    {0.92f, 1.05f, 0.98f, -1.0f},   //  2
    {0.88f, 1.075f, 0.97f, -2.0f},  //  3
    {0.84f, 1.1f, 0.96f, -2.0f},    //  4
};
static_assert(sizeof diff_rate_tbl_rate_tbl / sizeof(f32) == kSettings * kQuantities);

// By setting: the saver's fall per frame (it lasts 540 s at -4 down to
// 300 s at 4), then the levels a full saver takes off the damage, the boss
// sight-time and the action time indexes (columns as the quantities').
constexpr f32 difficulty_saver_tbl[kSettings][kQuantities] = {
    // fall per frame  damage  sight  action
    {1.0f / 32400.0f, 6.0f, 2.4f, 3.4f},   // -4
    {1.0f / 30600.0f, 5.75f, 2.3f, 3.3f},  // -3
    {1.0f / 28800.0f, 5.5f, 2.2f, 3.2f},   // -2
    {1.0f / 27000.0f, 5.25f, 2.1f, 3.1f},  // -1
    {1.0f / 25200.0f, 5.0f, 2.0f, 3.0f},   //  0
    {1.0f / 23400.0f, 4.5f, 1.8f, 2.7f},   //  1
    {1.0f / 21600.0f, 4.0f, 1.6f, 2.4f},   //  2
    {1.0f / 19800.0f, 3.5f, 1.4f, 2.1f},   //  3
    {1.0f / 18000.0f, 3.0f, 1.2f, 1.8f},   //  4
};
static_assert(sizeof difficulty_saver_tbl / sizeof(f32) == kSettings * kQuantities);
// It sits where kAttack would, which works because the saver takes nothing off the attack rate.
constexpr int kSaverFall = 0;  // the column that is no quantity's

// By [play mode][quantity][level index]: the factor of attack, damage and
// boss sight time, the action time offset (frames).
constexpr f32 DIFF_RATE_TBL[kModes][kQuantities][kLevels] = {
    {
        // one player
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {0.48f, 0.51f, 0.54f, 0.57f, 0.6f, 0.625f, 0.65f, 0.675f, 0.7f},
        {2.5f, 2.1f, 1.8f, 1.6f, 1.4f, 1.4f, 1.38f, 1.35f, 1.3f},
        {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, -1.0f, -2.0f, -3.0f, -4.0f},
    },
    {
        // two players
        {0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f},
        {0.58f, 0.61f, 0.64f, 0.67f, 0.7f, 0.725f, 0.75f, 0.775f, 0.8f},
        {2.0f, 1.8f, 1.5f, 1.2f, 1.0f, 1.0f, 0.98f, 0.95f, 0.9f},
        {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f, -3.0f, -4.0f},
    },
};
static_assert(sizeof DIFF_RATE_TBL / sizeof(f32) == kModes * kQuantities * kLevels);

// The fixed ranking's anchor scores by [play mode][stage][anchor]; the
// eleventh anchor is not read.
constexpr u16 STAGETOTAL_FIXED_SCORE[kModes][_cGameParam::kStages][_cGameParam::kFixedAnchors] = {
    {
        // one player
        {},
        {2100, 1800, 1700, 1500, 1400, 1300, 1200, 1100, 1000, 700, 0},
        {5500, 4400, 4200, 4000, 3800, 3600, 3400, 3200, 3000, 2000, 0},
        {5500, 4400, 4200, 4000, 3800, 3600, 3400, 3200, 3000, 2000, 0},
        {},
        {9900, 8000, 7000, 6500, 6200, 5900, 5600, 5300, 5000, 3000, 0},
        {},
        {},
    },
    {
        // two players
        {},
        {2100, 1800, 1700, 1500, 1400, 1300, 1200, 1100, 1000, 700, 0},
        {5000, 4400, 4200, 4000, 3800, 3600, 3400, 3200, 3000, 2000, 0},
        {5000, 4400, 4200, 4000, 3800, 3600, 3400, 3200, 3000, 2000, 0},
        {},
        {9900, 8000, 7000, 6500, 6200, 5900, 5600, 5300, 5000, 3000, 0},
        {},
        {},
    },
};
static_assert(sizeof STAGETOTAL_FIXED_SCORE / sizeof(u16) == kModes * _cGameParam::kStages * _cGameParam::kFixedAnchors);

// Life given back by [level index][stage rank].
constexpr s32 STAGE_LIFEUP_TBL[kLevels][_cGameParam::kStageRanks] = {
    // rank 0  1   2   3   4  5
    {30, 17, 15, 15, 10, 5},  // 0
    {30, 17, 15, 15, 10, 5},  // 1
    {30, 17, 15, 15, 10, 5},  // 2
    {30, 17, 15, 15, 10, 5},  // 3
    {30, 17, 15, 15, 10, 5},  // 4
    {30, 15, 13, 15, 7, 5},   // 5
    {30, 15, 13, 12, 7, 5},   // 6
    {30, 15, 13, 10, 7, 5},   // 7
    {30, 15, 13, 10, 7, 5},   // 8
};
static_assert(sizeof STAGE_LIFEUP_TBL / sizeof(s32) == kLevels * _cGameParam::kStageRanks);

// A level (at most 4.0 plus a saver's reduction) as an index: +4 truncated,
// kept inside the tables.
int indexOfLevel(f32 shifted) { return std::clamp(static_cast<int>(shifted), 0, kLevels - 1); }

acpPlayer* lifePlayer(int player) { return player == 0 ? g_pPlayer1 : g_pPlayer2; }

}  // namespace

// Stages 0, 4 and 6 are never played. Rank 5 is the last either way: its
// threshold of 0 only says so.
const u16 STAGERANK_SCORE_TBL[_cGameParam::kPlayModes][_cGameParam::kStages][_cGameParam::kStageRanks] = {
    {{0, 0, 0, 0, 0, 0},
     {1900, 1800, 1700, 1600, 1500, 0},
     {2000, 1900, 1700, 1600, 1500, 0},
     {2000, 1950, 1900, 1800, 1700, 0},
     {0, 0, 0, 0, 0, 0},
     {2000, 1900, 1800, 1700, 1600, 0},
     {0, 0, 0, 0, 0, 0},
     {1350, 1300, 1100, 1000, 900, 0}},
    {{0, 0, 0, 0, 0, 0},
     {1100, 1000, 900, 750, 600, 0},
     {1100, 1000, 900, 800, 600, 0},
     {1100, 1000, 900, 800, 600, 0},
     {0, 0, 0, 0, 0, 0},
     {1100, 1000, 900, 800, 600, 0},
     {0, 0, 0, 0, 0, 0},
     {750, 700, 600, 550, 450, 0}},
};

// Clamping before the shift keeps every table look-up in range: a setting of 7 is taken as 4 and
// gives row 8.
int _cGameParam::settingRow(int setting) { return std::clamp(setting, -4, 4) + 4; }

// Both values depend on the setting alone, not on the level. Setting 0 is row 4: 40 s x 60 gives
// an interval of 2400 frames, and entry 9 + 4 gives a floor of -3.
void _cGameParam::setAutoLevelUpInit() {
  m_iLevelUpInterval = DIFFICULTY_EVERYUP_INT_TBL[row()] * kFramesPerSecond;
  m_fLevelFloor = static_cast<f32>(DIFFICULTY_EVERYUP_INT_TBL[kSettings + row()]);
}

void _cGameParam::DifficultyAdjustUp() {
  // The table holds seconds per whole level while a rise is half a level, hence half the interval.
  // At setting 0 the rise comes when the timer reads 1201, and the timer starts again from 0.
  if (m_iLevelUpTimer > m_iLevelUpInterval / 2) {
    m_iLevelUpTimer = 0;
    m_fDynamicLevel = std::min(m_fDynamicLevel + 0.5f, kLevelTop);
    setAutoLevelUpInit();
  }
  // Computed afresh from the frame count instead of being decremented, so no rounding error builds
  // up. At setting 0 a count of 12600 gives 1 - 12600 / 25200 = 0.5; past 25200 the result would
  // turn negative and add to the level, so it is held at 0.
  m_fSaverFactor = 1.0f - static_cast<f32>(m_iSaverCount) * difficulty_saver_tbl[row()][kSaverFall];
  if (m_fSaverFactor < 0.0f) m_fSaverFactor = 0.0f;
}

void _cGameParam::DifficultyAdjustDown(float damage) {
  m_iFramesSinceDamage = 0;
  const f32 share = playMode() != 0 ? 0.9f : 1.2f;
  const f32 drop = damage / leveldown_on_damage_life_tbl[row()] * share;
  // The floor is the one stored by the last setAutoLevelUpInit; the call below refreshes it for
  // the next drop.
  m_fDynamicLevel = std::max(m_fDynamicLevel - drop, m_fLevelFloor);
  setAutoLevelUpInit();
}

// Not for kAttack: column 0 of the saver table is the fall per frame, not a reduction. At setting
// 0, level 0.0 and saver 0.5, the damage level is 0 - 0.5 x 5.0 = -2.5.
f32 _cGameParam::easedLevel(Quantity q) const {
  return m_fDynamicLevel - m_fSaverFactor * difficulty_saver_tbl[row()][q];
}

// An eased level of -2.5 becomes 1.5 and so index 1. A full saver can push the level below -4.0;
// the clamp in indexOfLevel then gives index 0.
int _cGameParam::levelIndex(Quantity q) const { return indexOfLevel(easedLevel(q) + kLevelTop); }

// The same easing as levelIndex, but the caller supplies the level and the reduction, so neither
// the dynamic level nor the setting's saver row is used.
int _cGameParam::getDifficultySaverAdjust(float level, float reduction) const {
  return indexOfLevel(level - m_fSaverFactor * reduction + kLevelTop);
}

// Index 0 stands for every level because the attack rows hold one value throughout. Setting 4 with
// a pair gives 0.84 x 0.7 = 0.588. A table edit that varies attack by level would have no effect
// until this index changes too.
f32 _cGameParam::getPlayerAttackRate() const {
  return diff_rate_tbl_rate_tbl[row()][kAttack] * DIFF_RATE_TBL[playMode()][kAttack][0];
}

// At setting 0 with one player and level 0.0, a spent saver gives index 4 and a rate of 0.6; a
// full saver eases the level to -5.0, index 0, and the rate drops to 0.48.
f32 _cGameParam::getPlayerDamageRate() const {
  return diff_rate_tbl_rate_tbl[row()][kDamage] * DIFF_RATE_TBL[playMode()][kDamage][levelIndex(kDamage)];
}

f32 _cGameParam::getBossSightTimeRate() const {
  return diff_rate_tbl_rate_tbl[row()][kBossSightTime] *
         DIFF_RATE_TBL[playMode()][kBossSightTime][levelIndex(kBossSightTime)];
}

// Added, not multiplied, because both tables hold offsets in frames. Setting 4 at level 4.0 with
// the saver spent gives -2 + -4 = -6.
f32 _cGameParam::getActionTimeRate() const {
  return diff_rate_tbl_rate_tbl[row()][kActionTime] + DIFF_RATE_TBL[playMode()][kActionTime][levelIndex(kActionTime)];
}

// Only the low end needs a limit: the rises stop at 4.0 and the saver only subtracts.
f32 _cGameParam::getPlayerDamageDiff() const { return std::max(easedLevel(kDamage), kLevelBottom); }

f32 _cGameParam::getBossSightTimeDiff() const { return std::max(easedLevel(kBossSightTime), kLevelBottom); }

f32 _cGameParam::getActionTimeDiff() const { return std::max(easedLevel(kActionTime), kLevelBottom); }

// The thresholds run downwards, so the first one below the score is the best rank earned. With one
// player on stage 1, a score of 1900 does not beat 1900 but beats 1800, which is rank 1. A score
// of 0 beats nothing and falls through to rank 5.
int _cGameParam::getStageRankByScore(int score, int stage) const {
  if (stage < 0 || stage >= kStages) return kStageRanks - 1;
  const u16(&thresholds)[kStageRanks] = STAGERANK_SCORE_TBL[playMode()][stage];
  for (int rank = 0; rank < kStageRanks; ++rank) {
    if (static_cast<int>(thresholds[rank]) < score) return rank;
  }
  return kStageRanks - 1;
}

int _cGameParam::getScoreRankByFixRanknig(int score, int row) const {
  if (row < 0 || row >= kStages) return kLastFixedPlace;
  const u16(&anchors)[kFixedAnchors] = STAGETOTAL_FIXED_SCORE[playMode()][row];
  constexpr int kBands = 9, kPlacesPerBand = 10;
  for (int band = 0; band < kBands; ++band) {
    // Anchors fall, so the step is negative. One player, row 1, band 0: (1800 - 2100) / 10 = -30,
    // giving limits 2100, 2070, 2040 and so on; a score of 2050 first beats 2040 and takes place
    // 2. The tenth anchor only sets the slope of the last band, whose lowest limit here is 1000 -
    // 9 x 30 = 730.
    const int step = (static_cast<int>(anchors[band + 1]) - static_cast<int>(anchors[band])) / kPlacesPerBand;
    for (int j = 0; j < kPlacesPerBand; ++j) {
      if (static_cast<int>(anchors[band]) + j * step < score) return band * kPlacesPerBand + j;
    }
  }
  return kLastFixedPlace;
}

void _cGameParam::StageLifeUp() {
  m_fDynamicLevel = std::min(m_fDynamicLevel + 1.0f, kLevelTop);
  setAutoLevelUpInit();
  // Taken after the rise and without the saver's easing: a level of 0.0 becomes 1.0, index 5,
  // where rank 1 gives back 15 life.
  const int level = indexOfLevel(m_fDynamicLevel + kLevelTop);
  const int stage = pGameLoop != nullptr ? pGameLoop->m_iStage : 0;
  for (int p = 0; p < kPlayers; ++p) {
    acpPlayer* player = lifePlayer(p);
    if (player == nullptr || g_pScoreManager == nullptr) continue;
    const s32 status = player->status;
    // A joining player is let through by status, since the in-play test alone might not cover that
    // state.
    if (status != acpPlayer::STATUS_JOINING && !player->isInPlay()) continue;
    const int rank = g_pScoreManager->getPlayerStageRank(p, stage);
    // Guards the table look-up against a rank outside its six columns; such a player gets no life.
    if (rank < 0 || rank >= kStageRanks) continue;
    player->plusLife(static_cast<f32>(STAGE_LIFEUP_TBL[level][rank]));
  }
}

void _cGameParam::PlayCounterReset(int player) {
  if (player < 0 || player >= kPlayers) return;
  m_iPlayStartTime[player] = static_cast<s32>(ov::_sSystem::getTime());
}

void _cGameParam::SetGameStartTime() { m_iGameStartTime = static_cast<s32>(ov::_sSystem::getTime()); }

void _cGameParam::AddGameTotalTime() {
  if (g_pBackup == nullptr) return;
  // Unsigned subtraction stays right when the clock wraps between start and end: from 0xFFFFFF00
  // to 0x00000100 it gives 0x200, or 512 ms.
  const u32 played = static_cast<u32>(ov::_sSystem::getTime()) - static_cast<u32>(m_iGameStartTime);
  g_pBackup->add_total_play_count();
  g_pBackup->add_totalplay_time(played);
  g_pBackup->add_gameover_time(played);
}
