// The constant tables of the plant boss's four part species: tentacle arm
// A (kind 25), tentacle arm B (26), the large flower (27) and the small
// flower (28). Each has its species record, animation, sequence, collision
// and sight tables.
//
// Arm A's 76 sequences are built from group rows: sequence n of a six-slot
// group is the group's first number plus the slot (R1, R2, R3, L1, L2, L3
// are slots 0 to 5) and is named "<group>_<slot>"; the groups of one
// sequence carry their own name. Every sequence has one step at speed 1
// without option entries and its category's priority.
//
// Constant data; any thread.
#pragma once

#include <array>

#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemySOModule.h"
#include "game/enemy/EnemySequence.h"
#include "game/enemy/EnemySpecies.h"

// One weak point of a part: the joint it follows, its offset in the joint's
// frame and a radius that nothing reads (the class's radius is used).
struct SPlantSightData {
  const char* joint;
  float x, y, z;
  float radius;
};

// A row of sights: the sights and how many.
struct SPlantSightHeader {
  const SPlantSightData* sights;
  int count;
};

// --- arm A ---------------------------------------------------------------------
inline constexpr int Sequence_PlantArmA_Size = 76;
inline constexpr int Animation_PlantArmA_Size = 76;
inline constexpr int Collision_PlantArmA_Size = 12;
inline constexpr int kPlantArmASightRows = 8;  // by wake-up type
inline constexpr int kPlantArmADebugSights = 13;
extern const std::array<const SSequence*, Sequence_PlantArmA_Size> Sequence_PlantArmA;
extern const std::array<const char*, Sequence_PlantArmA_Size> Sequence_PlantArmA_NameTbl;
extern const VRBEnemySOModule::SAnimationTable Animation_PlantArmA[Animation_PlantArmA_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_PlantArmA[Collision_PlantArmA_Size];
extern const SPlantSightHeader SightData_PlantArmA_HeaderTable[kPlantArmASightRows];
extern const SPlantSightData debug_SightData_PlantArmA[kPlantArmADebugSights];
extern const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyPlantArmAData;

// The first sequence of each arm-A group (add the slot for the six-slot
// groups).
enum VRB_PLANT_ARM_A_SEQ : int {
  PLANT_A_BIRTH = 0,
  PLANT_A_WAIT = 6,
  PLANT_A_WAIT_R3_ = 12,
  PLANT_A_WAIT_L3_ = 13,
  PLANT_A_ATTACK = 14,
  PLANT_A_GROUND_01 = 20,
  PLANT_A_GROUND_02 = 26,
  PLANT_A_GROUND_03 = 32,
  PLANT_A_DEAD = 38,
  PLANT_A_SEED = 44,
  PLANT_A_CATCH_01 = 50,
  PLANT_A_CATCH_02 = 56,
  PLANT_A_CATCH_03 = 62,
  PLANT_A_CATCH_04_R3 = 68,
  PLANT_A_CATCH_05_R3 = 69,
  PLANT_A_CATCH_06_R3 = 70,
  PLANT_A_DAMAGE_R3 = 71,
  PLANT_A_CATCH_04_L3 = 72,
  PLANT_A_CATCH_05_L3 = 73,
  PLANT_A_CATCH_06_L3 = 74,
  PLANT_A_DAMAGE_L3 = 75,
};

// --- arm B ---------------------------------------------------------------------
inline constexpr int Sequence_PlantArmB_Size = 8;
inline constexpr int Animation_PlantArmB_Size = 8;
inline constexpr int Collision_PlantArmB_Size = 11;
extern const std::array<const SSequence*, Sequence_PlantArmB_Size> Sequence_PlantArmB;
extern const std::array<const char*, Sequence_PlantArmB_Size> Sequence_PlantArmB_NameTbl;
extern const VRBEnemySOModule::SAnimationTable Animation_PlantArmB[Animation_PlantArmB_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_PlantArmB[Collision_PlantArmB_Size];
extern const SPlantSightHeader SightData_PlantArmB_Header;
extern const SPlantSightHeader debug_SightData_PlantArmB_Header;
extern const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyPlantArmBData;

// --- the flowers -----------------------------------------------------------------
inline constexpr int Sequence_PlantFlowerL_Size = 14;
inline constexpr int Animation_PlantFlowerL_Size = 14;
inline constexpr int Collision_PlantFlowerL_Size = 9;
inline constexpr int Sequence_PlantFlowerS_Size = 13;
inline constexpr int Animation_PlantFlowerS_Size = 13;
inline constexpr int Collision_PlantFlowerS_Size = 16;
extern const std::array<const SSequence*, Sequence_PlantFlowerL_Size> Sequence_PlantFlowerL;
extern const std::array<const char*, Sequence_PlantFlowerL_Size> Sequence_PlantFlowerL_NameTbl;
extern const VRBEnemySOModule::SAnimationTable Animation_PlantFlowerL[Animation_PlantFlowerL_Size];
extern const char* const Anim_PlantFlowerL_NameTbl[Animation_PlantFlowerL_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_PlantFlowerL[Collision_PlantFlowerL_Size];
extern const SPlantSightHeader SightData_PlantFlowerL_Header;
extern const SPlantSightHeader debug_SightData_PlantFlowerL_Header;
extern const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyPlantFlowerLData;

extern const std::array<const SSequence*, Sequence_PlantFlowerS_Size> Sequence_PlantFlowerS;
extern const std::array<const char*, Sequence_PlantFlowerS_Size> Sequence_PlantFlowerS_NameTbl;
extern const VRBEnemySOModule::SAnimationTable Animation_PlantFlowerS[Animation_PlantFlowerS_Size];
extern const char* const Anim_PlantFlowerS_NameTbl[Animation_PlantFlowerS_Size];
extern const VRBEnemyCollisionModelModule::SDataTable Collision_PlantFlowerS[Collision_PlantFlowerS_Size];
extern const SPlantSightHeader SightData_PlantFlowerS_Header;
extern const SPlantSightHeader debug_SightData_PlantFlowerS_Header;
extern const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyPlantFlowerSData;
