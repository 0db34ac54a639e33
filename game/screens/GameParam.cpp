#include "game/screens/GameParam.h"

#include "engine/runtime/System.h"

_cGameParam g_GameParam;

void _cGameParam::PlayCounterReset(int player) {
  if (player < 0 || player >= kPlayers) return;
  m_iPlayStartTime[player] = static_cast<s32>(ov::_sSystem::getTime());
}

// Stages 0, 4 and 6 are never played. Rank 5 is the last either way: its
// threshold of 0 only says so.
const u16 STAGERANK_SCORE_TBL[2][_cGameParam::kStages][_cGameParam::kStageRanks] = {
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

int _cGameParam::getStageRankByScore(int score, int stage) const {
  if (stage < 0 || stage >= kStages) return kStageRanks - 1;
  const u16(&thresholds)[kStageRanks] = STAGERANK_SCORE_TBL[m_ucPlayMode & 1][stage];
  for (int rank = 0; rank < kStageRanks; ++rank) {
    if (static_cast<int>(thresholds[rank]) < score) return rank;
  }
  return kStageRanks - 1;
}
