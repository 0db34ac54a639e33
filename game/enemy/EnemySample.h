// The reference species (kind 29, "sample"): the smallest complete species.
// It overrides no hook, so it does exactly what the framework does by
// itself: it stands in its wait loop, plays its damage sequence when hit
// and its death sequence when killed, fades out and ends (EnemySpecies.h).
//
// Its tables: sequences WAIT (looping), DAMAGE_P01 and DEAD_SC01, the 59
// animation rows of the spider model (mirrored rows are the right-hand
// variants of an earlier row with the same file) and one collision box on
// "j_chest".
//
// Main thread only; create it while a game task manager is current.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemySpecies.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

inline constexpr int Sequence_Sample_Size = 3;
inline constexpr int Animation_Sample_Size = 59;
inline constexpr int Collision_Sample_Size = 1;

extern const SSequence* const Sequence_Sample[Sequence_Sample_Size];
extern const char* const Sequence_Sample_NameTbl[Sequence_Sample_Size];
extern const VRBEnemySOModule::SAnimationTable Animation_Sample[Animation_Sample_Size];
extern const char* const Anim_Sample_NameTbl[Animation_Sample_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_Sample[Collision_Sample_Size];

extern const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemySampleData;

class TEnemySample : public VRBEnemySpecies<TEnemySample, VRBEnemyCollisionModelModule> {
 public:
  TEnemySample(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option)
      : VRBEnemySpecies(EnemySampleData) {
    init(matrix, option);
  }
};

// The enemy manager's factories for kind 29; the position form faces the
// ride vehicle (gEnemyManager_getCreateMatrixFromPos).
VRBEnemyBase* new_EnemySample(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemySample(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
