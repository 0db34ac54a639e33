// ScoreManager (g_pScoreManager): the scores of one game: per stage and
// player the kill and action scores, the teamwork ratings, the stage ranks,
// the stages played and the totals.
//
// The cooperative action sequences rank each player's input through the
// getAct*/setAct* operations (which add the player's action points, record
// the last result and count the rank in the backup's statistics) and add
// the pair's teamwork through the setAct*Compatibility steps.
//
// Stand-in: what it leaves out. Kills and props are not scored: their
// scores stay 0 (stage ranks 5), setResultStageClear does nothing; the list
// of stages played, the totals and the teamwork average are kept as the
// score manager keeps them, over those zeros.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

// The last cooperative action's result: rank per player (0 best to 3, 4
// failed, -1 not in play), the points awarded, the action's base points and
// the teamwork factor the pair earned (0 when it failed).
struct ActionResult {
  s32 rank[2] = {4, 4};
  s32 point[2] = {};
  s32 pointMax[2] = {};
  f32 compatibility = 0;
};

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
  // The teamwork values of a new stage: maximum 100, current 50, last 0;
  // the action number 0.
  void initCompatibility();

  // Cooperative actions, called when an action ends, after the sequence
  // wrote m_iActionNo. Times and windows are frames.
  // The teamwork weight of an action id; 350 for an unknown id, which says
  // so on the console.
  static int getActionWeight(int action);
  // The rank of a button press by the window's time left (the player plays
  // no part); records nothing.
  int getActBtnRank(int player, bool ok, int remaining, int limit) const;
  // Rank and score a player: a player not in play ranks -1 with no points;
  // a failure ranks 4 with no points. Points are the base (button and aim
  // 20, rapid fire 50, timing 450 on stage 7, 200 on stage 3, else 50)
  // times the rank's factor, halved when both players play, added to the
  // player's action points (up to 999999); the rank, points and base go to
  // the last result and the rank into the statistics. The get forms
  // return the rank.
  void setActBtnScore(int player, bool ok, int remaining, int limit);
  int getActDirRank(int player, bool ok, int remaining);
  // error: the stop's distance from the mark in percent of the window.
  int getActTimingRank(int player, bool ok, int error);
  // Presses per second = (count / divisor) / (end - start) x 60.
  int getActRapidRank(int player, bool ok, int start, int required, int end, int count, float divisor);
  // The pair's teamwork steps, only while both players play: the action's
  // weight joins the stage's teamwork maximum, and the sum grows by the
  // weight times how closely the pair acted together; a failure adds
  // nothing to the sum and leaves a factor of 0. A success over a window,
  // span or requirement of no length adds nothing at all.
  void setActTimingCompatibility(bool ok, int target, int span, int time1, int time2, int action);
  void setActRapidCompatibility(bool ok, int required, int count1, int count2, int action);
  void setActDirCompatibility(bool ok, int limit, int time1, int time2, int action);
  const ActionResult* getThisActionResult() const { return &m_ActionResult; }

  // The action within the running sequence; keys the rank statistics.
  s32 m_iActionNo = 0;
  ActionResult m_ActionResult;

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
  f32 m_fCompatibility = 50.0f;  // as after initCompatibility
  s32 m_iCompatibilityMax = 100;
  s32 m_iCompatibilityLast = 0;  // the last result
};

extern ScoreManager* g_pScoreManager;
