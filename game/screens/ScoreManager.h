// ScoreManager (g_pScoreManager): the scores of one game: per stage and
// player the kill and action scores, the teamwork ratings, the stage ranks,
// the stages played and the totals.
//
// Kills reach it through SetEnemyDeathParam (enemies, target sights, timed
// sights), props and breakable scenery through setScoreOther. Both add to
// the player's stage score (acpPlayer::score); a kill in two-player play
// also weighs how evenly the pair shared it into the stage's teamwork.
// The cooperative action sequences rank each player's input through the
// getAct*/setAct* operations (which add the player's action points, record
// the last result and count the rank in the backup's statistics) and add
// the pair's teamwork through the setAct*Compatibility steps. The game flow
// records each stage (setPlayStage), closes it (setResultStageClear: the
// players' scores are taken, the teamwork rated, the stage ranked) and sums
// the totals (setTotalScore).
//
// Scores are points (screens show them x 100); every addition stops at
// 999,999. Stages are the game flow's numbers 0 to 7, players 0 and 1.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

class VRBCollisionGridModule;

// The kill report: filled by the reporter on its stack and passed by
// address.
struct enemyDeathParam {
  u16 flags;     // marks: bits 0 and 1 earn a cross-fire kill its bonus
  u16 score;     // the tech score: the points the kill is worth
  s32 hitCount;  // the hits the target took in all
  f32 share1P;   // player 1's share of the damage (0 to 1), 0 when none was dealt
  f32 screenX;   // -1 (left edge of the game view) to 1 (right edge)
  f32 depth;     // the projected depth in the view
  s32 kind;      // the enemy kind; 20 to 24 are the bosses, -1 for a sight
};

// Books a kill for player 0 or 1: the tech score to the player's stage
// score, and in two-player play with two hits or more the teamwork step
// (with its cross-fire effect on the player's HUD). Any other player index
// only says "  SCORE: KILL BY NOT PLAYER\n" on the debug console. Without
// a score manager the tech score is still booked.
void SetEnemyDeathParam(int player, enemyDeathParam* report);

// The last cooperative action's result: rank per player (0 best to 3, 4
// failed, -1 not in play), the points awarded, the action's base points and
// the teamwork factor the pair earned (0 when it failed).
struct ActionResult {
  s32 rank[2] = {4, 4};
  s32 point[2] = {};
  s32 pointMax[2] = {};
  f32 compatibility = 0;
};

// Prop scores by prop kind (setScoreOsoHit).
extern const s16 SCORE_FOR_OSO_TBL[144];

class ScoreManager {
 public:
  static constexpr int kStages = 8;
  static constexpr int kPlayers = 2;
  static constexpr s32 kScoreCap = 999999;

  // Nothing scored, every stage rank 5, the teamwork of a stage start.
  ScoreManager();
  virtual ~ScoreManager() = default;

  // The teamwork values of a new stage: sum 50.0 of a maximum 100; the
  // action number 0.
  void initCompatibility();

  // The stage list. setPlayStage appends a stage (8 at most: a game plays
  // five). getPlayStageCount is the latest entry's index (-1 with none);
  // getPlayStage the entry at an index; getPlayBeforeStage the entry before
  // the latest, or the latest when it is the only one. An index outside the
  // list reads stage 0.
  void setPlayStage(int stage);
  int getPlayStageCount() const { return m_iPlayStageCount - 1; }
  int getPlayStage(int index) const;
  int getPlayBeforeStage() const;

  // Closes the current stage (the game loop's): takes both players' stage
  // and action scores; rates the teamwork when the game is a two-player
  // one (sum / maximum in percent, at most 100, counted in the statistics),
  // else rates it 0; ranks each player who scored a kill score
  // (_cGameParam::getStageRankByScore) and renews the average ranks over
  // the stages played.
  void setResultStageClear(bool twoPlayerGame);
  // The totals over stages 1 to n: n the current stage, or the smaller of
  // it and lastStage when lastStage is not negative. The flag plays no
  // part.
  void setTotalScore(bool twoPlayers, int lastStage);
  // Teamwork percentages: of the current stage, of the stage before
  // (getPlayBeforeStage), and the mean over the stages played (integer
  // division; 0 with none).
  int getCompatibilityNowStage() const;
  int getCompatibilityBeforeStage() const;
  int getCompatibilityAverageAllStage() const;
  // The stage rank (0 best to 5); 5 outside the players and stages.
  int getPlayerStageRank(int player, int stage) const;

  // The teamwork step of a kill (without the tech score and without the
  // two-player test): with two hits or more the hits join the maximum and
  // the sum grows by the hits x how evenly the pair shared the damage, the
  // cross-fire bonus included.
  void setTechCompatibility(int player, const enemyDeathParam* report);

  // Prop points to the player the module's hit data names (none for -1),
  // up to 999,999; 1. The model and no-model modules come here as grid
  // modules.
  int setScoreOther(VRBCollisionGridModule* module, int points);
  // The same with SCORE_FOR_OSO_TBL[kind] (0 outside the table).
  int setScoreOsoHit(VRBCollisionGridModule* module, int kind);
  // Points to a player's stage score (a negative player: nothing).
  void set_score_oso_hit(int player, int points);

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
  // Record into the last result: the pair's teamwork factor; a player's
  // rank, points and base (the rank counted in the statistics under the
  // current stage and action number). Players outside 0..1: nothing.
  void setActionResult_Compatibility(float factor) { m_ActionResult.compatibility = factor; }
  void setActionResult_ScoreRank(int player, int rank, int points, int maximum);
  const ActionResult* getThisActionResult() const { return &m_ActionResult; }

  // The action within the running sequence; keys the rank statistics.
  s32 m_iActionNo = 0;
  ActionResult m_ActionResult;
  // The running teamwork value of the stage and its maximum, which the
  // teamwork reactions of the directions read.
  f32 m_fCompatibility = 50.0f;
  s32 m_iCompatibilityMax = 100;
  s32 m_iKillScore[kStages][kPlayers] = {};    // kills, props, combo bonus
  s32 m_iActionScore[kStages][kPlayers] = {};  // action-sequence points
  s32 m_iCompatibility[kStages] = {};          // teamwork percentage per stage
  s32 m_iStageRank[kStages][kPlayers];         // 0 best to 5
  s32 m_iPlayStage[kStages] = {};
  s32 m_iPlayStageCount = 0;  // entries in m_iPlayStage
  s32 m_iTotal[kPlayers] = {};
  s32 m_iGrandTotal = 0;
  s32 m_iAverageRank[kPlayers] = {};
  s32 m_iAchievement = 0;  // stage progress (percent): the stage-ratio task's value when it ends
};

extern ScoreManager* g_pScoreManager;
