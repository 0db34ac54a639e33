// The Spider data set (the ground spider): its animation table and its
// sequences as compact rows over the column rules (EnemySpiderDataRows.h).
// Categories by number: 0 to 9 normal, 10 to 12 appear, 13 to 33 attack, 34 to 52 damage,
// 53 to 65 death.
#include <iterator>

#include "game/enemy/group/EnemySpiderData.h"
#include "game/enemy/group/EnemySpiderDataRows.h"

namespace spiderdata {
namespace {

// clang-format off
constexpr Row kSpiderRows[] = {
    {.name = "WAIT", .category = kNormal, .steps = {62}},  // 0
    {.name = "WALK_FORWARD", .category = kNormal, .steps = {59}, .options = {&Sequence_COMMON_force_onground_optionDataSet}},  // 1
    {.name = "DAMAGE_P04", .category = kNormal, .steps = {25}, .blend = {0}},  // 2
    {.name = "DAMAGE_P04_R", .category = kNormal, .steps = {29}, .blend = {0}},  // 3
    {.name = "WALK_FORWARD_L", .category = kNormal, .steps = {60}, .options = {&Sequence_COMMON_force_onground_optionDataSet}},  // 4
    {.name = "WALK_FORWARD_R", .category = kNormal, .steps = {61}, .options = {&Sequence_COMMON_force_onground_optionDataSet}},  // 5
    {.name = "WALK_BACKWARD", .category = kNormal, .steps = {59}, .options = {&Sequence_COMMON_force_onground_optionDataSet}},  // 6
    {.name = "RUN", .category = kNormal, .steps = {58}, .options = {&kRunMark}, .loop = {0}, .priority = 1},  // 7
    {.name = "TURN_RIGHT", .category = kNormal, .steps = {66}, .options = {&Sequence_COMMON_force_onground_optionDataSet}},  // 8
    {.name = "TURN_LEFT", .category = kNormal, .steps = {66}, .options = {&Sequence_COMMON_force_onground_optionDataSet}},  // 9
    {.name = "APPEAR_SHOW01_L", .category = kShow, .steps = {65}, .options = {&Sequence_COMMON_sic_optionDataSet}, .blend = {0}},  // 10
    {.name = "APPEAR_SHOW01_R", .category = kShow, .steps = {65}, .options = {&Sequence_COMMON_sic_optionDataSet}, .blend = {0}},  // 11
    {.name = "APPEAR_SHOW05", .category = kShow, .steps = {65}, .options = {&Sequence_COMMON_sic30_optionDataSet}, .blend = {0}},  // 12
    {.name = "ATTACK_START_BACK", .category = kAttack, .steps = {0}, .options = {&kHoldToEnd}},  // 13
    {.name = "ATTACK_START03", .category = kAttack, .steps = {14}, .options = {&kHoldToEnd}},  // 14
    {.name = "ATTACK_START_L01", .category = kAttack, .steps = {18}, .options = {&Sequence_COMMON_fg_dp_optionDataSet}},  // 15
    {.name = "ATTACK_START_L02", .category = kAttack, .steps = {19}, .options = {&Sequence_COMMON_fg_dp_optionDataSet}},  // 16
    {.name = "ATTACK_START_R01", .category = kAttack, .steps = {20}, .options = {&Sequence_COMMON_fg_dp_optionDataSet}},  // 17
    {.name = "ATTACK_START_R02", .category = kAttack, .steps = {21}, .options = {&Sequence_COMMON_fg_dp_optionDataSet}},  // 18
    {.name = "ATTACK_CATCH01", .category = kAttack, .steps = {1}, .options = {&kCatchStep}},  // 19
    {.name = "ATTACK_CATCH02_L", .category = kAttack, .steps = {6}, .options = {&kCatchStep}},  // 20
    {.name = "ATTACK_CATCH02_R", .category = kAttack, .steps = {10}, .options = {&kCatchStep}},  // 21
    {.name = "ATTACK_CATCH03", .category = kAttack, .steps = {15}, .options = {&kCatchStep}},  // 22
    {.name = "ATTACK_HIT01", .category = kAttack, .steps = {2}, .options = {&kHitStep}},  // 23
    {.name = "ATTACK_HIT02_L", .category = kAttack, .steps = {7}, .options = {&kHitStep}},  // 24
    {.name = "ATTACK_HIT02_R", .category = kAttack, .steps = {11}, .options = {&kHitStep}},  // 25
    {.name = "ATTACK_HIT03", .category = kAttack, .steps = {16}, .options = {&kHitStep}},  // 26
    {.name = "ATTACK_RELEASE01", .category = kAttack, .steps = {3}, .options = {&kPlainRelease}},  // 27
    {.name = "ATTACK_RELEASE02_L", .category = kAttack, .steps = {8}, .options = {&kPlainRelease}},  // 28
    {.name = "ATTACK_RELEASE02_R", .category = kAttack, .steps = {12}, .options = {&kPlainRelease}},  // 29
    {.name = "ATTACK_RELEASE01t", .category = kAttack, .steps = {4}, .options = {&kThrownRelease}},  // 30
    {.name = "ATTACK_RELEASE02_Lt", .category = kAttack, .steps = {9}, .options = {&kThrownRelease}},  // 31
    {.name = "ATTACK_RELEASE02_Rt", .category = kAttack, .steps = {13}, .options = {&kThrownRelease}},  // 32
    {.name = "ATTACK_RELEASE03t", .category = kAttack, .steps = {17}, .options = {&kThrownRelease}},  // 33
    {.name = "DAMAGE_P01", .category = kDamage, .steps = {22}, .options = {&Sequence_COMMON_damage_optionDataSet}},  // 34
    {.name = "DAMAGE_P01_R", .category = kDamage, .steps = {26}, .options = {&Sequence_COMMON_damage_optionDataSet}},  // 35
    {.name = "DAMAGE_P02", .category = kDamage, .steps = {23}, .options = {&Sequence_COMMON_damage_optionDataSet}},  // 36
    {.name = "DAMAGE_P02_R", .category = kDamage, .steps = {27}, .options = {&Sequence_COMMON_damage_optionDataSet}},  // 37
    {.name = "DAMAGE_P03", .category = kDamage, .steps = {24}, .options = {&Sequence_COMMON_damage_optionDataSet}},  // 38
    {.name = "DAMAGE_P03_R", .category = kDamage, .steps = {28}, .options = {&Sequence_COMMON_damage_optionDataSet}},  // 39
    {.name = "DAMAGE_JC01", .category = kDamage, .steps = {30, 31, 32}, .options = {&Sequence_COMMON_collide_optionDataSet, &Sequence_COMMON_collide_optionDataSet}, .blend = {5, 5, -1}, .loop = {1, 1, 0}},  // 40
    {.name = "DAMAGE_SC01", .category = kDamage, .steps = {39}, .options = {&kDamageMark}},  // 41
    {.name = "DAMAGE_SC02", .category = kDamage, .steps = {40}, .options = {&kDamageMark}},  // 42
    {.name = "DAMAGE_SS01_L", .category = kDamage, .steps = {41}, .options = {&kDamageMark}},  // 43
    {.name = "DAMAGE_SS02_L", .category = kDamage, .steps = {42}, .options = {&kDamageMark}},  // 44
    {.name = "DAMAGE_SS01_R", .category = kDamage, .steps = {43}, .options = {&kDamageMark}},  // 45
    {.name = "DAMAGE_SS02_R", .category = kDamage, .steps = {44}, .options = {&kDamageMark}},  // 46
    {.name = "DAMAGE_MC01", .category = kDamage, .steps = {33}, .options = {&kDamageMark}},  // 47
    {.name = "DAMAGE_MC02", .category = kDamage, .steps = {34}, .options = {&kDamageMark}},  // 48
    {.name = "DAMAGE_MS01_L", .category = kDamage, .steps = {35}, .options = {&kDamageMark}},  // 49
    {.name = "DAMAGE_MS02_L", .category = kDamage, .steps = {36}, .options = {&kDamageMark}},  // 50
    {.name = "DAMAGE_MS01_R", .category = kDamage, .steps = {37}, .options = {&kDamageMark}},  // 51
    {.name = "DAMAGE_MS02_R", .category = kDamage, .steps = {38}, .options = {&kDamageMark}},  // 52
    {.name = "DEAD_SC01", .category = kDeath, .steps = {50}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 53
    {.name = "DEAD_SC02", .category = kDeath, .steps = {51}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 54
    {.name = "DEAD_SS01_L", .category = kDeath, .steps = {52}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 55
    {.name = "DEAD_SS02_L", .category = kDeath, .steps = {53}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 56
    {.name = "DEAD_SS01_R", .category = kDeath, .steps = {54}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 57
    {.name = "DEAD_SS02_R", .category = kDeath, .steps = {55}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 58
    {.name = "DEAD_MC01", .category = kDeath, .steps = {45}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 59
    {.name = "DEAD_MS01_L", .category = kDeath, .steps = {46}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 60
    {.name = "DEAD_MS01_R", .category = kDeath, .steps = {48}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 61
    {.name = "DEAD_MS02_L", .category = kDeath, .steps = {47}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 62
    {.name = "DEAD_MS02_R", .category = kDeath, .steps = {49}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 63
    {.name = "DEAD_S01", .category = kDeath, .steps = {56}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 64
    {.name = "DEAD_S02", .category = kDeath, .steps = {57}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 65
};
// clang-format on
static_assert(std::size(kSpiderRows) == Sequence_Spider_Size);

// The steps of the 66 rows are laid end to end in row order, and a sequence later finds its own by
// offset. DAMAGE_JC01 alone has three steps, so the total is 65 + 3 = 68: rows 0 to 39 sit at
// their own index, row 40 takes 40 to 42, and row 41 starts at 43. The total is given as a
// template argument because an array's size must be a constant, and a function parameter is not
// one. Since the expansion runs at compile time, a total too small for the rows stops the build
// instead of writing past the end.
constexpr std::array<SSequenceAnim, stepTotal(kSpiderRows)> kSpiderSteps = expandSteps<stepTotal(kSpiderRows)>(kSpiderRows);
// A sequence does not own its steps: it holds a count and a pointer into kSpiderSteps, so that
// array must be declared first and live as long as the program. The offset grows by the step count
// of the rows before it, which matches the layout only while both expansions are given the same
// rows. Row 40 gets count 3 and offset 40, row 65 gets count 1 and offset 67. Priority comes from
// the category unless the row sets one: RUN sets 1, while WALK_FORWARD, also normal, keeps the
// category's value.
constexpr std::array<SSequence, Sequence_Spider_Size> kSpiderSequences = expandSequences(kSpiderRows, kSpiderSteps.data());

}  // namespace
}  // namespace spiderdata

// Entry i points at the record built from row i, so the place of a row in kSpiderRows is its
// sequence number. The static_assert above compares the number of rows and not their order: two
// swapped rows still compile, and both numbers then play the other's steps. Keep new rows in step
// with the numbering. Sequence 20 leads to a step with animation row 6, and sequence 21 to one
// with row 10, which is the same file mirrored. The records are taken by reference from a
// namespace-scope array, so the addresses stay valid; a local copy would leave them dangling.
constexpr std::array<const SSequence*, Sequence_Spider_Size> Sequence_Spider = spiderdata::pointersTo(spiderdata::kSpiderSequences);
// Names are read from the same rows as the records, so index i here and in Sequence_Spider mean
// the same sequence and the two cannot drift apart when rows move. There is one name a sequence
// and not one a step: entry 40 is DAMAGE_JC01 for its three steps, and entry 41 is DAMAGE_SC01
// although its step lies at 43 in kSpiderSteps. The entries point at the string literals
// themselves, which last for the whole program, so nothing has to be copied or freed. A row
// written without a name would compile and give a null entry.
constexpr std::array<const char*, Sequence_Spider_Size> Sequence_Spider_NameTbl = spiderdata::namesOf(spiderdata::kSpiderRows);

// clang-format off
constexpr std::array<VRBEnemyAnimationTable, Animation_Spider_Size> Animation_Spider = {
    spiderdata::plain("kw_spi_attack_01a.ixo"),  // 0
    spiderdata::plain("kw_spi_attack_01b.ixo"),  // 1
    spiderdata::plain("kw_spi_attack_01c.ixo"),  // 2
    spiderdata::plain("kw_spi_attack_01d.ixo"),  // 3
    spiderdata::plain("kw_spi_attack_01dt.ixo"),  // 4
    spiderdata::plain("kw_spi_attack_02a.ixo"),  // 5
    spiderdata::plain("kw_spi_attack_02b.ixo"),  // 6
    spiderdata::plain("kw_spi_attack_02c.ixo"),  // 7
    spiderdata::plain("kw_spi_attack_02d.ixo"),  // 8
    spiderdata::plain("kw_spi_attack_02dt.ixo"),  // 9
    spiderdata::mirrored("kw_spi_attack_02b.ixo"),  // 10
    spiderdata::mirrored("kw_spi_attack_02c.ixo"),  // 11
    spiderdata::mirrored("kw_spi_attack_02d.ixo"),  // 12
    spiderdata::mirrored("kw_spi_attack_02dt.ixo"),  // 13
    spiderdata::plain("kw_spi_attack_03a.ixo"),  // 14
    spiderdata::plain("kw_spi_attack_03b.ixo"),  // 15
    spiderdata::plain("kw_spi_attack_03c.ixo"),  // 16
    spiderdata::plain("kw_spi_attack_03d.ixo"),  // 17
    spiderdata::plain("kw_spi_attack_90a.ixo"),  // 18
    spiderdata::plain("kw_spi_attack_90b.ixo"),  // 19
    spiderdata::mirrored("kw_spi_attack_90a.ixo"),  // 20
    spiderdata::mirrored("kw_spi_attack_90b.ixo"),  // 21
    spiderdata::plain("kw_spi_damage_p01.ixo"),  // 22
    spiderdata::plain("kw_spi_damage_p02.ixo"),  // 23
    spiderdata::plain("kw_spi_damage_p03.ixo"),  // 24
    spiderdata::plain("kw_spi_damage_p04.ixo"),  // 25
    spiderdata::mirrored("kw_spi_damage_p01.ixo"),  // 26
    spiderdata::mirrored("kw_spi_damage_p02.ixo"),  // 27
    spiderdata::mirrored("kw_spi_damage_p03.ixo"),  // 28
    spiderdata::plain("kw_spi_damage_p04_r.ixo"),  // 29
    spiderdata::plain("kw_spi_damage_jc_01a.ixo"),  // 30
    spiderdata::plain("kw_spi_damage_jc_01b.ixo"),  // 31
    spiderdata::plain("kw_spi_damage_jc_01c.ixo"),  // 32
    spiderdata::plain("kw_spi_damage_mc01.ixo"),  // 33
    spiderdata::plain("kw_spi_damage_mc02.ixo"),  // 34
    spiderdata::plain("kw_spi_damage_ms01.ixo"),  // 35
    spiderdata::plain("kw_spi_damage_ms02.ixo"),  // 36
    spiderdata::mirrored("kw_spi_damage_ms01.ixo"),  // 37
    spiderdata::mirrored("kw_spi_damage_ms02.ixo"),  // 38
    spiderdata::plain("kw_spi_damage_sc01.ixo"),  // 39
    spiderdata::plain("kw_spi_damage_sc02.ixo"),  // 40
    spiderdata::plain("kw_spi_damage_ss01.ixo"),  // 41
    spiderdata::plain("kw_spi_damage_ss02.ixo"),  // 42
    spiderdata::mirrored("kw_spi_damage_ss01.ixo"),  // 43
    spiderdata::mirrored("kw_spi_damage_ss02.ixo"),  // 44
    spiderdata::plain("kw_spi_dead_mc01.ixo"),  // 45
    spiderdata::plain("kw_spi_dead_ms01.ixo"),  // 46
    spiderdata::plain("kw_spi_dead_ms02.ixo"),  // 47
    spiderdata::mirrored("kw_spi_dead_ms01.ixo"),  // 48
    spiderdata::mirrored("kw_spi_dead_ms02.ixo"),  // 49
    spiderdata::plain("kw_spi_dead_sc01.ixo"),  // 50
    spiderdata::plain("kw_spi_dead_sc02.ixo"),  // 51
    spiderdata::plain("kw_spi_dead_ss01.ixo"),  // 52
    spiderdata::plain("kw_spi_dead_ss02.ixo"),  // 53
    spiderdata::mirrored("kw_spi_dead_ss01.ixo"),  // 54
    spiderdata::mirrored("kw_spi_dead_ss02.ixo"),  // 55
    spiderdata::plain("kw_spi_dead_soft01.ixo"),  // 56
    spiderdata::plain("kw_spi_dead_soft02.ixo"),  // 57
    spiderdata::plain("kw_spi_run01.ixo"),  // 58
    spiderdata::plain("kw_spi_walk01.ixo"),  // 59
    spiderdata::plain("kw_spi_walk02.ixo"),  // 60
    spiderdata::mirrored("kw_spi_walk02.ixo"),  // 61
    spiderdata::plain("kw_spi_wait01.ixo"),  // 62
    spiderdata::plain("kw_wspa_show01.ixo"),  // 63
    spiderdata::mirrored("kw_wspa_show01.ixo"),  // 64
    spiderdata::plain("kw_wspa_show05.ixo"),  // 65
    spiderdata::plain("kw_spi_turn01.ixo"),  // 66
};
// clang-format on
