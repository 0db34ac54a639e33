// The spider family's species table and data sets: SpiderData gives each
// TEnemySpiderBase::TYPE its kind, model and data set; a data set is a
// sequence table with its names, an animation table and a collision table
// (constant program data; the variants' Act2Seq and hooks use the sequence
// numbers). Every row has Action_Spider_NameTbl as its action names.
// The 360 and 360p rows differ only in the kind; spider5 plays the 360
// set on the ground spider's model.
#pragma once

#include <array>

#include "game/enemy/EnemySequence.h"
#include "game/enemy/group/EnemySpider.h"

inline constexpr int kSpiderActionNum = 23;
extern const char* const Action_Spider_NameTbl[kSpiderActionNum];

// The species table, by type.
extern const SSpiderData SpiderData[TEnemySpiderBase::TYPE_NUM];

using SpiderCollisionRow = VRBEnemyCollisionModelModule::SDataTable;
inline constexpr int kSpiderCollisionNum = 2;
// The two collision rows every set shares.
extern const std::array<SpiderCollisionRow, kSpiderCollisionNum> Collision_Spider;

// One data set's tables; the counts are their sizes.
#define VRB_SPIDER_DATA_SET(set, sequences, animations)                            \
  inline constexpr int Sequence_##set##_Size = sequences;                           \
  inline constexpr int Animation_##set##_Size = animations;                         \
  inline constexpr int Collision_##set##_Size = kSpiderCollisionNum;                \
  extern const std::array<const SSequence*, sequences> Sequence_##set;              \
  extern const std::array<const char*, sequences> Sequence_##set##_NameTbl;         \
  extern const std::array<VRBEnemyAnimationTable, animations> Animation_##set;
VRB_SPIDER_DATA_SET(Spider, 66, 67)
VRB_SPIDER_DATA_SET(SpiderWA, 62, 70)
VRB_SPIDER_DATA_SET(SpiderWB, 44, 47)
VRB_SPIDER_DATA_SET(Spider360, 67, 69)
VRB_SPIDER_DATA_SET(Spider360amenbo, 67, 69)
#undef VRB_SPIDER_DATA_SET
