#include "game/screens/ScoreManager.h"

#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"

ScoreManager* g_pScoreManager = nullptr;

ScoreManager::ScoreManager() {
  for (auto& stage : m_iStageRank) {
    for (s32& rank : stage) rank = 5;
  }
}

void ScoreManager::setPlayStage(int stage) {
  if (m_iPlayStageCount < kStages) m_iPlayStage[m_iPlayStageCount++] = stage;
}

void ScoreManager::setTotalScore(bool, int lastStage) {
  const int current = pGameLoop != nullptr ? pGameLoop->m_iStage : 0;
  int n = lastStage < 0 ? current : (current < lastStage ? current : lastStage);
  if (n >= kStages) n = kStages - 1;
  m_iTotal[0] = m_iTotal[1] = 0;
  for (int i = 1; i <= n; ++i) {
    for (int p = 0; p < kPlayers; ++p) m_iTotal[p] += m_iKillScore[i][p] + m_iActionScore[i][p];
  }
  m_iGrandTotal = m_iTotal[0] + m_iTotal[1];
}

int ScoreManager::getCompatibilityAverageAllStage() const {
  if (m_iPlayStageCount == 0) return 0;
  int sum = 0;
  for (int i = 0; i < m_iPlayStageCount; ++i) {
    const int stage = m_iPlayStage[i];
    if (stage >= 0 && stage < kStages) sum += m_iCompatibility[stage];
  }
  return sum / m_iPlayStageCount;
}

void ScoreManager::initCompatibility() {
  m_iCompatibilityMax = 100;
  m_fCompatibility = 50.0f;
  m_iCompatibilityLast = 0;
}
