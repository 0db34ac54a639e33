// The butterfly boss's tables (EnemyBossBtflyData.cpp): 7 animations, 8
// sequences, 59 collision rows and the sight sets, 8 a side, by difficulty
// level and variant. Constant data, any thread.
#pragma once

#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemySOModule.h"
#include "game/enemy/EnemySequence.h"
#include "game/enemy/boss/EnemySightModule.h"

// The option commands of the sequences' rows.
enum BtflyOption : s32 { BTFLY_OPT_CUE = 1, BTFLY_OPT_CUE_AT_BOSS = 2, BTFLY_OPT_OMQ = 3 };

// The sequences by number.
enum : int {
  BTFLY_SEQ_WING01 = 0,      // the hover flap
  BTFLY_SEQ_WING03A = 1,     // the flap after the finale's swing
  BTFLY_SEQ_WING03B = 2,     // the finale's swing
  BTFLY_SEQ_WING02 = 3,      // wind-ups, loops and dives
  BTFLY_SEQ_DAMAGE01_L = 4,  // hit reactions
  BTFLY_SEQ_DAMAGE01_R = 5,
  BTFLY_SEQ_DAMAGE02 = 6,  // the last sight shot
  BTFLY_SEQ_DEAD01 = 7,    // never played
};

inline constexpr int Animation_BossBtfly_Size = 7;
inline constexpr int Sequence_BossBtfly_Size = 8;
inline constexpr int Collision_BossBtfly_Size = 59;
inline constexpr int kBtflySightSets = 8;

// A sight set: its row count (the head last) and rows.
struct BtflySightSet {
  int count;
  const VRBEnemySightModule::SSightData* rows;
};

extern const VRBEnemySOModule::SAnimationTable Animation_BossBtfly[Animation_BossBtfly_Size];
extern const char* const Anim_BossBtfly_NameTbl[Animation_BossBtfly_Size];
extern const SSequence* const Sequence_BossBtfly[Sequence_BossBtfly_Size];
extern const char* const Sequence_BossBtfly_NameTbl[Sequence_BossBtfly_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_BossBtfly[Collision_BossBtfly_Size];
// The loop of phase 12 opens a set of L, phases 14 and 18 of R.
extern const BtflySightSet Sight_BossBtfly_L[kBtflySightSets];
extern const BtflySightSet Sight_BossBtfly_R[kBtflySightSets];
