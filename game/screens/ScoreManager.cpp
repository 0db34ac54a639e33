#include "game/screens/ScoreManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/collision/CollisionGridModule.h"
#include "game/player/Player.h"
#include "game/screens/GameParam.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"
#include "platform/arcade/game/Backup.h"

ScoreManager* g_pScoreManager = nullptr;

// The first nine prop kinds are worth a point each; the rest nothing.
const s16 SCORE_FOR_OSO_TBL[144] = {1, 1, 1, 1, 1, 1, 1, 1, 1};

namespace {

acpPlayer* playerOf(int player) {
  if (player == 0) return g_pPlayer1;
  return player == 1 ? g_pPlayer2 : nullptr;
}
bool inPlay(int player) {
  const acpPlayer* p = playerOf(player);
  return p != nullptr && p->isInPlay();
}
int currentStage() { return pGameLoop != nullptr ? pGameLoop->m_iStage : 0; }
bool isStage(int stage) { return stage >= 0 && stage < ScoreManager::kStages; }
bool isPlayer(int player) { return player >= 0 && player < ScoreManager::kPlayers; }
s32 addCapped(s32 score, s32 points) { return std::min(score + points, ScoreManager::kScoreCap); }

}  // namespace

ScoreManager::ScoreManager() {
  for (auto& stage : m_iStageRank) {
    for (s32& rank : stage) rank = 5;
  }
}

void ScoreManager::initCompatibility() {
  m_iCompatibilityMax = 100;
  m_fCompatibility = 50.0f;
  m_iActionNo = 0;
}

// ---- the stage list

void ScoreManager::setPlayStage(int stage) {
  if (m_iPlayStageCount < kStages) m_iPlayStage[m_iPlayStageCount++] = stage;
}

int ScoreManager::getPlayStage(int index) const {
  return index >= 0 && index < m_iPlayStageCount ? m_iPlayStage[index] : 0;
}

int ScoreManager::getPlayBeforeStage() const {
  return getPlayStage(m_iPlayStageCount >= 2 ? m_iPlayStageCount - 2 : m_iPlayStageCount - 1);
}

// ---- stage end and totals

void ScoreManager::setResultStageClear(bool twoPlayerGame) {
  const int s = currentStage();
  if (!isStage(s)) return;
  for (int p = 0; p < kPlayers; ++p) {
    const acpPlayer* player = playerOf(p);
    m_iKillScore[s][p] = player != nullptr ? player->score : 0;
    m_iActionScore[s][p] = player != nullptr ? player->actionPoints : 0;
  }
  m_iCompatibility[s] = 0;
  if (twoPlayerGame) {
    int percent = 0;
    if (m_iCompatibilityMax != 0) {
      percent = std::min(static_cast<int>(m_fCompatibility / static_cast<f32>(m_iCompatibilityMax) * 100.0f), 100);
    }
    m_iCompatibility[s] = percent;
    if (g_pBackup != nullptr) g_pBackup->add_aishou_stage_num(s, percent);
  }
  for (int p = 0; p < kPlayers; ++p) {
    // A player without kills keeps the rank it had (5 unless set before).
    if (m_iKillScore[s][p] != 0) {
      m_iStageRank[s][p] = g_GameParam.getStageRankByScore(m_iKillScore[s][p] + m_iActionScore[s][p], s);
    }
    if (m_iPlayStageCount > 0) {
      int sum = 0;
      for (int i = 0; i < m_iPlayStageCount; ++i) sum += getPlayerStageRank(p, m_iPlayStage[i]);
      m_iAverageRank[p] = sum / m_iPlayStageCount;
    }
  }
}

void ScoreManager::setTotalScore(bool, int lastStage) {
  const int current = currentStage();
  int n = lastStage < 0 ? current : (current < lastStage ? current : lastStage);
  if (n >= kStages) n = kStages - 1;
  m_iTotal[0] = m_iTotal[1] = 0;
  for (int i = 1; i <= n; ++i) {
    for (int p = 0; p < kPlayers; ++p) m_iTotal[p] += m_iKillScore[i][p] + m_iActionScore[i][p];
  }
  m_iGrandTotal = m_iTotal[0] + m_iTotal[1];
}

int ScoreManager::getCompatibilityNowStage() const {
  const int s = currentStage();
  return isStage(s) ? m_iCompatibility[s] : 0;
}

int ScoreManager::getCompatibilityBeforeStage() const {
  const int s = getPlayBeforeStage();
  return isStage(s) ? m_iCompatibility[s] : 0;
}

int ScoreManager::getCompatibilityAverageAllStage() const {
  if (m_iPlayStageCount == 0) return 0;
  int sum = 0;
  for (int i = 0; i < m_iPlayStageCount; ++i) {
    const int stage = m_iPlayStage[i];
    if (isStage(stage)) sum += m_iCompatibility[stage];
  }
  return sum / m_iPlayStageCount;
}

int ScoreManager::getPlayerStageRank(int player, int stage) const {
  return isPlayer(player) && isStage(stage) ? m_iStageRank[stage][player] : 5;
}

// ---- kills and props

void SetEnemyDeathParam(int player, enemyDeathParam* report) {
  if (!isPlayer(player) || report == nullptr) {
    g_dbgConsole.printf("  SCORE: KILL BY NOT PLAYER\n");
    return;
  }
  if (acpPlayer* p = playerOf(player)) p->setEnemyTechScoreAdd(report->score);
  if (IsBothPlayerInPlay() && g_pScoreManager != nullptr) g_pScoreManager->setTechCompatibility(player, report);
}

void ScoreManager::setTechCompatibility(int player, const enemyDeathParam* report) {
  if (report == nullptr || report->hitCount < 2) return;
  m_iCompatibilityMax += report->hitCount;
  // An even share earns 1.0, a kill by one player alone 0.4.
  f32 f = 1.0f - std::fabs(report->share1P - 0.5f) * 1.2f;
  // A kill on the partner's side of the view: player 1 in the right third,
  // player 2 in the left.
  const bool crossFire = (player == 0 && report->screenX > 0.333f) || (player == 1 && report->screenX < -0.333f);
  acpPlayer* p = playerOf(player);
  if (crossFire) {
    if ((report->flags & 3) != 0 || report->depth < 50.0f) {
      const bool boss = report->kind >= 20 && report->kind <= 24;
      f += boss ? 0.04f : 1.0f;
      if (p != nullptr) p->initXShot2D(0);
    }
    f = std::min(f, 1.0f);
  } else if (f > 0.8f) {
    if (p != nullptr) p->initXShot2D(2);
  }
  m_fCompatibility += static_cast<f32>(report->hitCount) * f;
}

int ScoreManager::setScoreOther(VRBCollisionGridModule* module, int points) {
  if (module != nullptr) set_score_oso_hit(module->m_iPlayer, points);
  return 1;
}

int ScoreManager::setScoreOsoHit(VRBCollisionGridModule* module, int kind) {
  const int count = static_cast<int>(sizeof SCORE_FOR_OSO_TBL / sizeof SCORE_FOR_OSO_TBL[0]);
  return setScoreOther(module, kind >= 0 && kind < count ? SCORE_FOR_OSO_TBL[kind] : 0);
}

void ScoreManager::set_score_oso_hit(int player, int points) {
  if (acpPlayer* p = playerOf(player)) p->score = addCapped(p->score, points);
}

// ---- cooperative actions

namespace {

// Columns: action id, teamwork weight.
struct ActionWeight {
  int action;
  int weight;
};
constexpr ActionWeight kActionWeights[] = {{0, 50},   {1, 50},   {2, 100},   {3, 300},   {4, 500},  {5, 550},
                                           {6, 550},  {7, 1350}, {20, 1350}, {9, 1200},  {16, 1400}};
constexpr int kUnknownActionWeight = 350;

// The factor of each rank, 0 best to 4 failed.
constexpr float kRankFactor[] = {1.0f, 0.9f, 0.7f, 0.6f, 0.5f};
constexpr int kFailed = 4;
constexpr int kNotInPlay = -1;

// The rank of an input against the limits of ranks 0, 1 and 2 (rank 3
// past them): `better(value, limit)` says the value reaches the limit.
template <typename T, typename Better>
int rankBy(T value, const T (&limits)[3], Better better) {
  for (int rank = 0; rank < 3; ++rank) {
    if (better(value, limits[rank])) return rank;
  }
  return 3;
}

// The common frame of the rank operations: a player out of play ranks -1
// with the base as maximum; otherwise the points (by `points`, from the
// rank's factor) are halved for a pair, added to the player and recorded.
template <typename Points>
int scoreAction(ScoreManager& scores, int player, bool ok, int rank, int base, Points points) {
  if (!isPlayer(player)) return kNotInPlay;
  if (!inPlay(player)) {
    scores.setActionResult_ScoreRank(player, kNotInPlay, 0, base);
    return kNotInPlay;
  }
  if (!ok) rank = kFailed;
  int awarded = ok ? points(kRankFactor[rank]) : 0;
  if (IsBothPlayerInPlay()) awarded /= 2;
  if (acpPlayer* p = playerOf(player)) p->actionPoints = addCapped(p->actionPoints, awarded);
  scores.setActionResult_ScoreRank(player, rank, awarded, base);
  return rank;
}

// The teamwork steps: the weight is looked up first (an unknown id says
// so even outside a pair); a failure only raises the maximum. Differences
// are taken in integers before the division.
bool teamworkFailed(ScoreManager& scores, bool ok, int weight) {
  if (ok) return false;
  scores.m_iCompatibilityMax += weight;
  scores.setActionResult_Compatibility(0.0f);
  return true;
}
void addTeamwork(ScoreManager& scores, int weight, float amount, float factor) {
  scores.m_fCompatibility += amount * static_cast<float>(weight);
  scores.m_iCompatibilityMax += weight;
  scores.setActionResult_Compatibility(factor);
}
}  // namespace

void ScoreManager::setActionResult_ScoreRank(int player, int rank, int points, int maximum) {
  if (!isPlayer(player)) return;
  m_ActionResult.rank[player] = rank;
  m_ActionResult.point[player] = points;
  m_ActionResult.pointMax[player] = maximum;
  // The statistics count ranks 0 to 4: a player out of play (-1) is not
  // counted.
  if (rank >= 0 && g_pBackup != nullptr) g_pBackup->add_act_rank(currentStage(), m_iActionNo, rank);
}

int ScoreManager::getActionWeight(int action) {
  for (const ActionWeight& w : kActionWeights) {
    if (w.action == action) return w.weight;
  }
  g_dbgConsole.errPrintf("cannot find actionID %d\n", action);
  return kUnknownActionWeight;
}

int ScoreManager::getActBtnRank(int /*player*/, bool ok, int remaining, int limit) const {
  if (!ok) return kFailed;
  static constexpr int kElapsed[3] = {19, 27, 35};  // the last frame of ranks 0 to 2
  return rankBy(limit - remaining, kElapsed, [](int v, int l) { return v <= l; });
}

void ScoreManager::setActBtnScore(int player, bool ok, int remaining, int limit) {
  constexpr int kBase = 20;
  scoreAction(*this, player, ok, getActBtnRank(player, ok, remaining, limit), kBase,
              [](float factor) { return static_cast<int>(kBase * factor); });
}

int ScoreManager::getActDirRank(int player, bool ok, int remaining) {
  constexpr int kBase = 20;
  static constexpr int kRemaining[3] = {16, 11, 6};  // the least of ranks 0 to 2
  const int rank = rankBy(remaining, kRemaining, [](int v, int l) { return v >= l; });
  return scoreAction(*this, player, ok, rank, kBase, [](float factor) { return static_cast<int>(kBase * factor); });
}

int ScoreManager::getActTimingRank(int player, bool ok, int error) {
  const int stage = currentStage();
  const int base = stage == 7 ? 450 : stage == 3 ? 200 : 50;
  static constexpr int kError[3] = {14, 30, 60};  // the most of ranks 0 to 2
  const int rank = rankBy(error, kError, [](int v, int l) { return v <= l; });
  const int maximum = inPlay(player) ? base : 0;
  return scoreAction(*this, player, ok, rank, maximum,
                     [base](float factor) { return static_cast<int>(static_cast<float>(base) * factor); });
}

int ScoreManager::getActRapidRank(int player, bool ok, int start, int required, int end, int count, float divisor) {
  constexpr int kBase = 50;
  // A fill without time or a divisor of no size has no rate: the last rank.
  const int span = end - start;
  const float perSecond =
      span > 0 && divisor > 0.0f ? static_cast<float>(count) / divisor / static_cast<float>(span) * 60.0f : 0.0f;
  static constexpr float kPerSecond[3] = {7.5f, 6.5f, 6.0f};  // ranks 0 to 2 lie above
  const int rank = rankBy(perSecond, kPerSecond, [](float v, float l) { return v > l; });
  // A pair fills the gauge together, so each share counts double against
  // the requirement.
  const int counted = IsBothPlayerInPlay() ? 2 * count : count;
  return scoreAction(*this, player, ok, rank, kBase, [counted, required](float factor) {
    if (required <= 0) return 0;
    return static_cast<int>(static_cast<float>(kBase) * factor *
                            (static_cast<float>(counted) / static_cast<float>(required)));
  });
}

void ScoreManager::setActTimingCompatibility(bool ok, int target, int span, int time1, int time2, int action) {
  const int weight = getActionWeight(action);
  if (!IsBothPlayerInPlay() || teamworkFailed(*this, ok, weight) || span <= 0) return;
  const float s = static_cast<float>(span);
  const float a = 0.5f + 0.5f * static_cast<float>(span - std::abs(time1 - target) - std::abs(time2 - target)) / s;
  const float b = 1.2f * static_cast<float>(span - std::abs(time1 - time2)) / s;
  addTeamwork(*this, weight, a * b, a);
}

void ScoreManager::setActRapidCompatibility(bool ok, int required, int count1, int count2, int action) {
  const int weight = getActionWeight(action);
  if (!IsBothPlayerInPlay() || teamworkFailed(*this, ok, weight) || required <= 0) return;
  const float a = static_cast<float>(required - std::abs(count1 - count2)) / static_cast<float>(required) + 0.2f;
  addTeamwork(*this, weight, a, std::min(a, 1.0f));
}

void ScoreManager::setActDirCompatibility(bool ok, int limit, int time1, int time2, int action) {
  const int weight = getActionWeight(action);
  if (!IsBothPlayerInPlay() || teamworkFailed(*this, ok, weight) || limit <= 0) return;
  const float a = 1.0f - 0.5f * static_cast<float>(time1 + time2) / static_cast<float>(2 * limit);
  const float b = static_cast<float>(limit - std::abs(time1 - time2)) / static_cast<float>(limit) + 0.5f;
  addTeamwork(*this, weight, a * b, a);
}
