// The reference species' tables. The record is constant data: its counts
// are the tables' sizes, fixed at compile time.
#include "game/enemy/EnemySample.h"

namespace {

// One step each, speed 1, no option entries; {row, speed, blend, options, loop}.
constexpr SSequenceAnim kWaitSteps[] = {{58, 1.0f, -1, nullptr, {1}}};
// Row 22 is kw_spi_damage_p01.ixo, unmirrored. Blend 0 is a hard start, so the reaction cuts in
// from frame 0, while the wait step's -1 eases back in over the module's default length.
constexpr SSequenceAnim kDamageSteps[] = {{22, 1.0f, 0, nullptr, {0}}};
// Row 48 is kw_spi_dead_sc01.ixo. Steps name table rows, not the model's ids (row 48 is registered
// under id 49), so a row inserted above it would make this step play a different file.
constexpr SSequenceAnim kDeadSteps[] = {{48, 1.0f, 0, nullptr, {0}}};

// {category, priority, step count, steps}
constexpr SSequence kWait = {VRB_SEQ_CATEGORY_NORMAL, 0, 1, kWaitSteps};
// The priority works out as 4 * 65536 = 262144. A request needs at least the current sequence's
// priority, so a hit interrupts the wait at 0, another hit may interrupt this one, and a request
// at 0 may not.
constexpr SSequence kDamage = {VRB_SEQ_CATEGORY_DAMAGE, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DAMAGE), 1,
                               kDamageSteps};
// 5 * 65536 = 327680 lies above the damage priority, so death can interrupt both other sequences
// and a later hit cannot displace it.
constexpr SSequence kDead = {VRB_SEQ_CATEGORY_DEATH, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_DEATH), 1,
                             kDeadSteps};

}  // namespace

// The default search goes by category, not position, and finds 0, 1 and 2 here for normal, damage
// and death. The first place still matters: a category without a sequence falls back to 0, so
// without kDead a death would select the wait loop.
const SSequence* const Sequence_Sample[Sequence_Sample_Size] = {&kWait, &kDamage, &kDead};
// Entry i names Sequence_Sample[i], so the two must be reordered together. The shared size rejects
// an extra name, but a missing one still compiles and leaves a null pointer at the end.
const char* const Sequence_Sample_NameTbl[Sequence_Sample_Size] = {"WAIT", "DAMAGE_P01", "DEAD_SC01"};

// {animation file, mirrored left/right}
const VRBEnemySOModule::SAnimationTable Animation_Sample[Animation_Sample_Size] = {
    {"kw_spi_attack_01a.ixo", {0}},  // 0
    {"kw_spi_attack_01b.ixo", {0}},  // 1
    {"kw_spi_attack_01c.ixo", {0}},  // 2
    {"kw_spi_attack_01d.ixo", {0}},  // 3
    {"kw_spi_attack_01dt.ixo", {0}},  // 4
    {"kw_spi_attack_02a.ixo", {0}},  // 5
    {"kw_spi_attack_02b.ixo", {0}},  // 6
    {"kw_spi_attack_02c.ixo", {0}},  // 7
    {"kw_spi_attack_02d.ixo", {0}},  // 8
    {"kw_spi_attack_02dt.ixo", {0}},  // 9
    {"kw_spi_attack_02b.ixo", {1}},  // 10
    {"kw_spi_attack_02c.ixo", {1}},  // 11
    {"kw_spi_attack_02d.ixo", {1}},  // 12
    {"kw_spi_attack_02dt.ixo", {1}},  // 13
    {"kw_spi_attack_03a.ixo", {0}},  // 14
    {"kw_spi_attack_03b.ixo", {0}},  // 15
    {"kw_spi_attack_03c.ixo", {0}},  // 16
    {"kw_spi_attack_03d.ixo", {0}},  // 17
    {"kw_spi_attack_90a.ixo", {0}},  // 18
    {"kw_spi_attack_90b.ixo", {0}},  // 19
    {"kw_spi_attack_90a.ixo", {1}},  // 20
    {"kw_spi_attack_90b.ixo", {1}},  // 21
    {"kw_spi_damage_p01.ixo", {0}},  // 22
    {"kw_spi_damage_p02.ixo", {0}},  // 23
    {"kw_spi_damage_p03.ixo", {0}},  // 24
    {"kw_spi_damage_p01.ixo", {1}},  // 25
    {"kw_spi_damage_p02.ixo", {1}},  // 26
    {"kw_spi_damage_p03.ixo", {1}},  // 27
    {"kw_spi_damage_jc_01a.ixo", {0}},  // 28
    {"kw_spi_damage_jc_01b.ixo", {0}},  // 29
    {"kw_spi_damage_jc_01c.ixo", {0}},  // 30
    {"kw_spi_damage_mc01.ixo", {0}},  // 31
    {"kw_spi_damage_mc02.ixo", {0}},  // 32
    {"kw_spi_damage_ms01.ixo", {0}},  // 33
    {"kw_spi_damage_ms02.ixo", {0}},  // 34
    {"kw_spi_damage_ms01.ixo", {1}},  // 35
    {"kw_spi_damage_ms02.ixo", {1}},  // 36
    {"kw_spi_damage_sc01.ixo", {0}},  // 37
    {"kw_spi_damage_sc02.ixo", {0}},  // 38
    {"kw_spi_damage_ss01.ixo", {0}},  // 39
    {"kw_spi_damage_ss02.ixo", {0}},  // 40
    {"kw_spi_damage_ss01.ixo", {1}},  // 41
    {"kw_spi_damage_ss02.ixo", {1}},  // 42
    {"kw_spi_dead_mc01.ixo", {0}},  // 43
    {"kw_spi_dead_ms01.ixo", {0}},  // 44
    {"kw_spi_dead_ms02.ixo", {0}},  // 45
    {"kw_spi_dead_ms01.ixo", {1}},  // 46
    {"kw_spi_dead_ms02.ixo", {1}},  // 47
    {"kw_spi_dead_sc01.ixo", {0}},  // 48
    {"kw_spi_dead_sc02.ixo", {0}},  // 49
    {"kw_spi_dead_ss01.ixo", {0}},  // 50
    {"kw_spi_dead_ss02.ixo", {0}},  // 51
    {"kw_spi_dead_ss01.ixo", {1}},  // 52
    {"kw_spi_dead_ss02.ixo", {1}},  // 53
    {"kw_spi_run01.ixo", {0}},  // 54
    {"kw_spi_walk01.ixo", {0}},  // 55
    {"kw_spi_walk02.ixo", {0}},  // 56
    {"kw_spi_walk02.ixo", {1}},  // 57
    {"kw_spi_wait01.ixo", {0}},  // 58
};

// Entry i names row i of Animation_Sample, with _R marking a mirrored row: row 10 is
// kw_spi_attack_02b.ixo mirrored, hence ATTACK_02B_R. A new row goes into both tables at the same
// index, with Animation_Sample_Size raised; if it is not at the end, the row numbers in the steps
// above it in this file need the same shift.
const char* const Anim_Sample_NameTbl[Animation_Sample_Size] = {
    "ATTACK_01A",
    "ATTACK_01B",
    "ATTACK_01C",
    "ATTACK_01D",
    "ATTACK_01DT",
    "ATTACK_02A",
    "ATTACK_02B",
    "ATTACK_02C",
    "ATTACK_02D",
    "ATTACK_02DT",
    "ATTACK_02B_R",
    "ATTACK_02C_R",
    "ATTACK_02D_R",
    "ATTACK_02DT_R",
    "ATTACK_03A",
    "ATTACK_03B",
    "ATTACK_03C",
    "ATTACK_03D",
    "ATTACK_90A",
    "ATTACK_90B",
    "ATTACK_90A_R",
    "ATTACK_90B_R",
    "DAMAGE_P01",
    "DAMAGE_P02",
    "DAMAGE_P03",
    "DAMAGE_P01_R",
    "DAMAGE_P02_R",
    "DAMAGE_P03_R",
    "DAMAGE_JC_01A",
    "DAMAGE_JC_01B",
    "DAMAGE_JC_01C",
    "DAMAGE_MC01",
    "DAMAGE_MC02",
    "DAMAGE_MS01",
    "DAMAGE_MS02",
    "DAMAGE_MS01_R",
    "DAMAGE_MS02_R",
    "DAMAGE_SC01",
    "DAMAGE_SC02",
    "DAMAGE_SS01",
    "DAMAGE_SS02",
    "DAMAGE_SS01_R",
    "DAMAGE_SS02_R",
    "DEAD_MC01",
    "DEAD_MS01",
    "DEAD_MS02",
    "DEAD_MS01_R",
    "DEAD_MS02_R",
    "DEAD_SC01",
    "DEAD_SC02",
    "DEAD_SS01",
    "DEAD_SS02",
    "DEAD_SS01_R",
    "DEAD_SS02_R",
    "RUN01",
    "WALK01",
    "WALK02",
    "WALK02_R",
    "WAIT01",
};

// {collision data file, joint}
const VRBEnemyCollisionModelModule::SDataTable Collision_Sample[Collision_Sample_Size] = {
    {"enemy/tt_spider_a/col_colli_j_chest.pvo", "j_chest"},
};

// constinit makes the compiler reject any initializer that would have to run at start-up, so the
// record is complete before other files' dynamic initializers can read it. The values are
// positional: each count stands directly before its table, and the sequence names at the end have
// no count of their own but share that of Sequence_Sample.
constinit const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemySampleData = {
    29,
    "tt_spider_a.efo",
    vrbTableSize(Sequence_Sample),
    Sequence_Sample,
    vrbTableSize(Animation_Sample),
    Animation_Sample,
    vrbTableSize(Collision_Sample),
    Collision_Sample,
    Sequence_Sample_NameTbl,
};
