// The sound-test water spider's tables. The record is constant data: its
// counts are the tables' sizes, fixed at compile time.
#include "game/enemy/group/EnemySpiderWC.h"

using ov::_sSerial::_sVector3d;

namespace {

// {animation row, speed, blend (-1 default, 0 none), options, loop}
constexpr SSequenceAnim kWaitSteps[] = {{29, 1.0f, -1, nullptr, {1}}};
// Row 6, counted from 0 in the animation list below, is damage_p01. Rows are plain numbers, so a
// name put in earlier in the list shifts what the steps play.
constexpr SSequenceAnim kDamageSteps[] = {{6, 1.0f, 0, nullptr, {0}}};
// Row 20 is shattack05b.
constexpr SSequenceAnim kDeadSteps[] = {{20, 1.0f, 0, nullptr, {0}}};

// {category, priority, step count, steps}
constexpr SSequence kWait = {0, 0, 1, kWaitSteps};
// The priority is worked out from the same category number, so change the two together.
constexpr SSequence kDamage = {4, vrbSequenceCategoryPriority(4), 1, kDamageSteps};
constexpr SSequence kDead = {5, vrbSequenceCategoryPriority(5), 1, kDeadSteps};

// Drops the name and leaves +1, so the list adds up to its own length in the check below.
#define VRB_SPIDERWC_COUNT(...) +1

// The animations in order, none mirrored: "kw_wspa_" + name + ".ixo".
#define VRB_SPIDERWC_ANIMATIONS(X)                                                                            \
  X(attack_01aa) X(attack_01ab) X(attack_02aa) X(attack_02ab) X(atwait01) X(atwait02) X(damage_p01)           \
  X(damage_p02) X(damage_p03) X(run01) X(shattack01) X(shattack02) X(shattack03) X(shattack03a) X(shattack03b) \
  X(shattack03c) X(shattack04a) X(shattack04b) X(shattack04c) X(shattack05a) X(shattack05b) X(shattack05c)    \
  X(shattack05d) X(show01) X(show02) X(show03) X(show04) X(show05) X(turn01) X(wait01) X(walk01)

// The list has 31 names. With too few, the arrays below would still compile and end in empty
// entries, which this stops.
static_assert(0 VRB_SPIDERWC_ANIMATIONS(VRB_SPIDERWC_COUNT) == Animation_SpiderWC_Size);

// Local positions {x, y, z} in the current area, by group.
constexpr _sVector3d pos_table_00[] = {{67, -15, -106.8f}, {86, -15.5f, -88.5f}};
constexpr _sVector3d pos_table_01[] = {{109, -7.5f, -78}, {111, -7.5f, -118}, {69, -7.5f, -41}};
constexpr _sVector3d pos_table_02[] = {{41, -7.5f, -163}, {21, -7.5f, -164}};
// The y matters only until placeFromTable finds ground, whose height then replaces it.
constexpr _sVector3d pos_table_03[] = {{48, 100, -272}, {54, 100, -296}};
constexpr _sVector3d pos_table_04[] = {{84, -15, -379}};
constexpr _sVector3d pos_table_05[] = {{95, 0, -470}};

}  // namespace

// Index 0 is the wait, 1 the damage and 2 the death; the name table has to keep the same order.
const SSequence* const Sequence_SpiderWC[Sequence_SpiderWC_Size] = {&kWait, &kDamage, &kDead};
const char* const Sequence_SpiderWC_NameTbl[Sequence_SpiderWC_Size] = {"WAIT", "DAMAGE_P01", "DEAD_SC01"};

// {animation file, mirrored left/right}
const VRBEnemySOModule::SAnimationTable Animation_SpiderWC[Animation_SpiderWC_Size] = {
#define VRB_SPIDERWC_FILE(name) {"kw_wspa_" #name ".ixo", {0}},
    VRB_SPIDERWC_ANIMATIONS(VRB_SPIDERWC_FILE)
#undef VRB_SPIDERWC_FILE
};

const char* const Anim_SpiderWC_NameTbl[Animation_SpiderWC_Size] = {
#define VRB_SPIDERWC_ANIM_NAME(name) #name,
    VRB_SPIDERWC_ANIMATIONS(VRB_SPIDERWC_ANIM_NAME)
#undef VRB_SPIDERWC_ANIM_NAME
};
#undef VRB_SPIDERWC_ANIMATIONS
#undef VRB_SPIDERWC_COUNT

// {collision data file, joint}
const VRBEnemyCollisionModelModule::SDataTable Collision_SpiderWC[Collision_SpiderWC_Size] = {
    {"col_colli_j_chest.pvo", "j_chest"},
};

// The place in this array is the group number. Each count comes from its array, so a position
// added above also widens the index range placeFromTable accepts.
const SSpiderWCPosTable pos_table_all[kSpiderWCPosTables] = {
    {pos_table_00, vrbTableSize(pos_table_00)}, {pos_table_01, vrbTableSize(pos_table_01)},
    {pos_table_02, vrbTableSize(pos_table_02)}, {pos_table_03, vrbTableSize(pos_table_03)},
    {pos_table_04, vrbTableSize(pos_table_04)}, {pos_table_05, vrbTableSize(pos_table_05)},
};

// constinit makes the compiler reject run-time initialisation, so other start-up code can already
// read the record.
constinit const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemySpiderWCData = {
    TEnemySpiderWC::kKind,
    "tt_water_spider_a.efo",
    vrbTableSize(Sequence_SpiderWC),
    Sequence_SpiderWC,
    vrbTableSize(Animation_SpiderWC),
    Animation_SpiderWC,
    vrbTableSize(Collision_SpiderWC),
    Collision_SpiderWC,
    Sequence_SpiderWC_NameTbl,
};
