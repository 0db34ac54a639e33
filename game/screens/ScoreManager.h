// ScoreManager (g_pScoreManager): the scores of one game: per stage and
// player the kill and action scores, the teamwork ratings, the stage ranks,
// the stages played and the totals.
//
// Stand-in: what it leaves out. Nothing is scored: every score stays 0
// (stage ranks 5), setResultStageClear does nothing; the list of stages
// played, the totals and the teamwork average are kept as the score manager
// keeps them, over those zeros.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

class ScoreManager {
 public:
  static constexpr int kStages = 8;
  static constexpr int kPlayers = 2;

  ScoreManager();
  virtual ~ScoreManager() = default;

  // Appends the stage to the list of stages played (8 at most).
  void setPlayStage(int stage);
  void setResultStageClear(bool) {}
  // The totals over stages 1 to n: n the current stage, or the smaller of
  // it and lastStage when lastStage is not negative.
  void setTotalScore(bool twoPlayers, int lastStage);
  // The mean teamwork percentage of the stages played (integer division),
  // 0 with none.
  int getCompatibilityAverageAllStage() const;
  // The teamwork values of a new stage: maximum 100, current 50, last 0.
  void initCompatibility();

  s32 m_iKillScore[kStages][kPlayers] = {};
  s32 m_iActionScore[kStages][kPlayers] = {};
  s32 m_iCompatibility[kStages] = {};  // teamwork percentage per stage
  s32 m_iStageRank[kStages][kPlayers];
  s32 m_iPlayStage[kStages] = {};
  s32 m_iPlayStageCount = 0;
  s32 m_iTotal[kPlayers] = {};
  s32 m_iGrandTotal = 0;
  s32 m_iAverageRank[kPlayers] = {};
  s32 m_iAchievement = 0;  // stage progress (percent): the stage-ratio task's value when it ends
  // The running teamwork value of the stage and its maximum (50.0 and 100
  // from initCompatibility at a stage start), which the teamwork reactions
  // of the directions read.
  f32 m_fCompatibility = 0;
  s32 m_iCompatibilityMax = 0;
  s32 m_iCompatibilityLast = 0;  // the last result
};

extern ScoreManager* g_pScoreManager;
