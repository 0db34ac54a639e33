// The SpiderWA data set (water spider A): its animation table and its
// sequences as compact rows over the column rules (EnemySpiderDataRows.h).
// Categories by number: 0 to 10 normal, 11 to 16 appear, 17 to 21 appear-attack, 22 to 45
// attack, 46 to 52 damage, 53 to 61 death.
#include <iterator>

#include "game/enemy/group/EnemySpiderData.h"
#include "game/enemy/group/EnemySpiderDataRows.h"

namespace spiderdata {
namespace {

// Defines two constants for one option set: the entry array, then the set that holds its length
// and address. The array comes first because the set refers to it, and it needs a name of its own
// so that it outlives the initializer. The length is counted from the list, so adding an entry
// needs no second edit: kCatchStepInScreen has three entries and gets 3. The list must not be
// empty, since C++ has no zero-length arrays; a step without options takes a null pointer in its
// row. Unlike the header's macro it leaves out inline, as the constants are local to this unnamed
// namespace.
#define VRB_SPIDER_OWN_SET(name, ...)                       \
  constexpr SAnimOptionData name##_entries[] = {__VA_ARGS__}; \
  constexpr SAnimOptionDataSet name = {static_cast<s32>(std::size(name##_entries)), name##_entries};
// The first step of the third appearing attack also waits to be seen.
VRB_SPIDER_OWN_SET(kCatchStepInScreen, entry(0, S::OPT_FACE_CAMERA), entry(0, S::OPT_ATTACK_JUMP),
                   entry(0, S::OPT_WAIT_IN_SCREEN))
#undef VRB_SPIDER_OWN_SET

// clang-format off
constexpr Row kSpiderWARows[] = {
    {.name = "WAIT", .category = kNormal, .steps = {7}},  // 0
    {.name = "ATWAIT01", .category = kNormal, .steps = {0}},  // 1
    {.name = "ATWAIT02_L", .category = kNormal, .steps = {1}},  // 2
    {.name = "ATWAIT02_R", .category = kNormal, .steps = {2}},  // 3
    {.name = "WALK_FORWARD", .category = kNormal, .steps = {4}, .options = {&Sequence_COMMON_force_onground_optionDataSet}},  // 4
    {.name = "WALK_BACKWARD", .category = kNormal, .steps = {4}, .options = {&Sequence_COMMON_force_onground_optionDataSet}},  // 5
    {.name = "DAMAGE_P05_L", .category = kNormal, .steps = {41}, .blend = {0}},  // 6
    {.name = "DAMAGE_P05_R", .category = kNormal, .steps = {42}, .blend = {0}},  // 7
    {.name = "RUN", .category = kNormal, .steps = {3}, .options = {&kRunMark}, .loop = {0}, .priority = 1},  // 8
    {.name = "TURN_RIGHT", .category = kNormal, .steps = {5}, .options = {&Sequence_COMMON_force_onground_optionDataSet}},  // 9
    {.name = "TURN_LEFT", .category = kNormal, .steps = {5}, .options = {&Sequence_COMMON_force_onground_optionDataSet}},  // 10
    {.name = "APPEAR_SHOW01_L", .category = kShow, .steps = {52}},  // 11
    {.name = "APPEAR_SHOW01_R", .category = kShow, .steps = {53}, .options = {&Sequence_COMMON_appear_show01_optionDataSet}},  // 12
    {.name = "APPEAR_SHOW02", .category = kShow, .steps = {54}},  // 13
    {.name = "APPEAR_SHOW03", .category = kShow, .steps = {55}},  // 14
    {.name = "APPEAR_SHOW04", .category = kShow, .steps = {56}},  // 15
    {.name = "APPEAR_SHOW05", .category = kShow, .steps = {57}},  // 16
    {.name = "APPEAR_SHATTACK01", .category = kAppearAttack, .steps = {58}},  // 17
    {.name = "APPEAR_SHATTACK02", .category = kAppearAttack, .steps = {59}},  // 18
    {.name = "APPEAR_SHATTACK03", .category = kAppearAttack, .steps = {60, 61, 62}, .options = {&kCatchStepInScreen, &kHitStep, &kThrownRelease}},  // 19
    {.name = "APPEAR_SHATTACK04", .category = kAppearAttack, .steps = {63, 64, 65}, .options = {&kCatchStep, &kHitStep, &kThrownRelease}},  // 20
    {.name = "APPEAR_SHATTACK05", .category = kAppearAttack, .steps = {66, 67, 68, 69}, .options = {nullptr, &kCatchStep, &kHitStep, &kThrownRelease}},  // 21
    {.name = "ATTACK_START01AA_L", .category = kAttack, .steps = {8}, .options = {&Sequence_COMMON_sidemove_optionDataSet}, .speed = 1.5f},  // 22
    {.name = "ATTACK_START01AA_R", .category = kAttack, .steps = {9}, .options = {&Sequence_COMMON_sidemove_optionDataSet}, .speed = 1.5f},  // 23
    {.name = "ATTACK_START02AA_L", .category = kAttack, .steps = {18}, .options = {&Sequence_COMMON_sidemove_optionDataSet}, .speed = 1.5f},  // 24
    {.name = "ATTACK_START02AA_R", .category = kAttack, .steps = {19}, .options = {&Sequence_COMMON_sidemove_optionDataSet}, .speed = 1.5f},  // 25
    {.name = "ATTACK_START01AB_L", .category = kAttack, .steps = {10}, .options = {&Sequence_COMMON_sidemove_optionDataSet}, .speed = 1.5f},  // 26
    {.name = "ATTACK_START01AB_R", .category = kAttack, .steps = {11}, .options = {&Sequence_COMMON_sidemove_optionDataSet}, .speed = 1.5f},  // 27
    {.name = "ATTACK_START02AB_L", .category = kAttack, .steps = {20}, .options = {&Sequence_COMMON_sidemove_optionDataSet}, .speed = 1.5f},  // 28
    {.name = "ATTACK_START02AB_R", .category = kAttack, .steps = {21}, .options = {&Sequence_COMMON_sidemove_optionDataSet}, .speed = 1.5f},  // 29
    {.name = "ATTACK_START90A_L", .category = kAttack, .steps = {28}, .options = {&Sequence_COMMON_force_onground_optionDataSet}},  // 30
    {.name = "ATTACK_START90A_R", .category = kAttack, .steps = {29}, .options = {&Sequence_COMMON_force_onground_optionDataSet}},  // 31
    {.name = "ATTACK_START90B_L", .category = kAttack, .steps = {30}, .options = {&Sequence_COMMON_force_onground_optionDataSet}},  // 32
    {.name = "ATTACK_START90B_R", .category = kAttack, .steps = {31}, .options = {&Sequence_COMMON_force_onground_optionDataSet}},  // 33
    {.name = "ATTACK_CATCH01_L", .category = kAttack, .steps = {12}, .options = {&kCatchStep}},  // 34
    {.name = "ATTACK_CATCH01_R", .category = kAttack, .steps = {13}, .options = {&kCatchStep}},  // 35
    {.name = "ATTACK_CATCH02_L", .category = kAttack, .steps = {12}, .options = {&kCatchStep}},  // 36
    {.name = "ATTACK_CATCH02_R", .category = kAttack, .steps = {13}, .options = {&kCatchStep}},  // 37
    {.name = "ATTACK_HIT01_L", .category = kAttack, .steps = {14}, .options = {&kHitStep}},  // 38
    {.name = "ATTACK_HIT01_R", .category = kAttack, .steps = {15}, .options = {&kHitStep}},  // 39
    {.name = "ATTACK_HIT02_L", .category = kAttack, .steps = {14}, .options = {&kHitStep}},  // 40
    {.name = "ATTACK_HIT02_R", .category = kAttack, .steps = {15}, .options = {&kHitStep}},  // 41
    {.name = "ATTACK_RELEASE01_Lt", .category = kAttack, .steps = {16}, .options = {&kThrownRelease}},  // 42
    {.name = "ATTACK_RELEASE01_Rt", .category = kAttack, .steps = {17}, .options = {&kThrownRelease}},  // 43
    {.name = "ATTACK_RELEASE02_Lt", .category = kAttack, .steps = {26}, .options = {&kThrownRelease}},  // 44
    {.name = "ATTACK_RELEASE02_Rt", .category = kAttack, .steps = {27}, .options = {&kThrownRelease}},  // 45
    {.name = "DAMAGE_P01", .category = kDamage, .steps = {35}},  // 46
    {.name = "DAMAGE_P02", .category = kDamage, .steps = {36}},  // 47
    {.name = "DAMAGE_P03_L", .category = kDamage, .steps = {37}},  // 48
    {.name = "DAMAGE_P03_R", .category = kDamage, .steps = {38}},  // 49
    {.name = "DAMAGE_P04_L", .category = kDamage, .steps = {39}},  // 50
    {.name = "DAMAGE_P04_R", .category = kDamage, .steps = {40}},  // 51
    {.name = "DAMAGE_JC01", .category = kDamage, .steps = {32, 33, 34}, .options = {nullptr, &kLanding}, .blend = {5, 5, -1}, .loop = {0, 1, 0}},  // 52
    {.name = "DEAD_SC01", .category = kDeath, .steps = {43}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 53
    {.name = "DEAD_SC02", .category = kDeath, .steps = {44}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 54
    {.name = "DEAD_SS01_L", .category = kDeath, .steps = {45}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 55
    {.name = "DEAD_SS02_L", .category = kDeath, .steps = {47}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 56
    {.name = "DEAD_SS01_R", .category = kDeath, .steps = {46}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 57
    {.name = "DEAD_SS02_R", .category = kDeath, .steps = {48}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 58
    {.name = "DEAD_MC01", .category = kDeath, .steps = {49}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 59
    {.name = "DEAD_MS01_L", .category = kDeath, .steps = {50}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 60
    {.name = "DEAD_MS01_R", .category = kDeath, .steps = {51}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 61
};
// clang-format on
static_assert(std::size(kSpiderWARows) == Sequence_SpiderWA_Size);

// Four rows have several steps (19, 20 and 52 with three, 21 with four), so the 62 rows expand to
// 58 + 13 = 71 steps. Blend for an appear-attack depends on the count: rows 17 and 18 have one
// step and get -1, while the steps of 19 to 21 get 0. An override is told from an unset column by
// kByRule, -1000, so 0 is a real value: RUN's loop of 0 replaces the 1 a normal row would get.
// DAMAGE_JC01 repeats its middle step alone, with loop 0, 1, 0. Speed belongs to the row and is
// copied to its steps.
constexpr std::array<SSequenceAnim, stepTotal(kSpiderWARows)> kSpiderWASteps = expandSteps<stepTotal(kSpiderWARows)>(kSpiderWARows);
// The step offset is recomputed here by adding up the counts, in the same order in which
// kSpiderWASteps was filled. Rows 0 to 18 start at their own index, row 19 at 19, row 20 at 22 and
// row 21 at 25. Row 22 then starts at 29, seven past its index, and from row 53, at 62, the gap is
// nine. Inserting a row or a step therefore moves the later offsets without any hand edits. The
// result must have Sequence_SpiderWA_Size elements, as its type is deduced from the number of rows
// and would not convert otherwise.
constexpr std::array<SSequence, Sequence_SpiderWA_Size> kSpiderWASequences = expandSequences(kSpiderWARows, kSpiderWASteps.data());

}  // namespace
}  // namespace spiderdata

// This table is the way from a sequence number to its files. Number 21 gives a record with count 4
// whose pointer starts at step 25; steps 25 to 28 carry animation rows 66 to 69, the four parts
// 05a to 05d. Those numbers index Animation_SpiderWA, so moving a file there means changing the
// steps of the rows that use it. They do not fit the Spider table: row 12 is a plain file here and
// a mirrored one there. The spiderdata:: prefix is needed because the namespace is closed, and it
// still reaches the unnamed namespace within this file.
constexpr std::array<const SSequence*, Sequence_SpiderWA_Size> Sequence_SpiderWA = spiderdata::pointersTo(spiderdata::kSpiderWASequences);
// Index i names the sequence at i in Sequence_SpiderWA, since both tables are made from
// kSpiderWARows in order. The name tells apart sequences that play the same thing:
// ATTACK_CATCH01_L (34) and ATTACK_CATCH02_L (36) both use animation row 12 with kCatchStep, yet
// they have separate records, with their steps at 41 and 43. An animation row is therefore not
// enough to find the sequence or its name. Names may also repeat those of the Spider set at other
// numbers: RUN is 8 here and 7 there, so a number has meaning only together with its data set.
constexpr std::array<const char*, Sequence_SpiderWA_Size> Sequence_SpiderWA_NameTbl = spiderdata::namesOf(spiderdata::kSpiderWARows);

// clang-format off
constexpr std::array<VRBEnemyAnimationTable, Animation_SpiderWA_Size> Animation_SpiderWA = {
    spiderdata::plain("kw_wspa_atwait01.ixo"),  // 0
    spiderdata::plain("kw_wspa_atwait02.ixo"),  // 1
    spiderdata::mirrored("kw_wspa_atwait02.ixo"),  // 2
    spiderdata::plain("kw_wspa_run01.ixo"),  // 3
    spiderdata::plain("kw_wspa_walk01.ixo"),  // 4
    spiderdata::plain("kw_wspa_turn01.ixo"),  // 5
    spiderdata::mirrored("kw_wspa_turn01.ixo"),  // 6
    spiderdata::plain("kw_wspa_wait01.ixo"),  // 7
    spiderdata::plain("kw_wspa_attack_01aa.ixo"),  // 8
    spiderdata::mirrored("kw_wspa_attack_01aa.ixo"),  // 9
    spiderdata::plain("kw_wspa_attack_01ab.ixo"),  // 10
    spiderdata::mirrored("kw_wspa_attack_01ab.ixo"),  // 11
    spiderdata::plain("kw_spi_attack_01b.ixo"),  // 12
    spiderdata::mirrored("kw_spi_attack_01b.ixo"),  // 13
    spiderdata::plain("kw_spi_attack_01c.ixo"),  // 14
    spiderdata::mirrored("kw_spi_attack_01c.ixo"),  // 15
    spiderdata::plain("kw_spi_attack_01dt.ixo"),  // 16
    spiderdata::mirrored("kw_spi_attack_01dt.ixo"),  // 17
    spiderdata::plain("kw_wspa_attack_02aa.ixo"),  // 18
    spiderdata::mirrored("kw_wspa_attack_02aa.ixo"),  // 19
    spiderdata::plain("kw_wspa_attack_02ab.ixo"),  // 20
    spiderdata::mirrored("kw_wspa_attack_02ab.ixo"),  // 21
    spiderdata::plain("kw_spi_attack_02b.ixo"),  // 22
    spiderdata::mirrored("kw_spi_attack_02b.ixo"),  // 23
    spiderdata::plain("kw_spi_attack_02c.ixo"),  // 24
    spiderdata::mirrored("kw_spi_attack_02c.ixo"),  // 25
    spiderdata::plain("kw_spi_attack_02dt.ixo"),  // 26
    spiderdata::mirrored("kw_spi_attack_02dt.ixo"),  // 27
    spiderdata::plain("kw_spi_attack_90a.ixo"),  // 28
    spiderdata::mirrored("kw_spi_attack_90a.ixo"),  // 29
    spiderdata::plain("kw_spi_attack_90b.ixo"),  // 30
    spiderdata::mirrored("kw_spi_attack_90b.ixo"),  // 31
    spiderdata::plain("kw_spi_damage_jc_01a.ixo"),  // 32
    spiderdata::plain("kw_spi_damage_jc_01b.ixo"),  // 33
    spiderdata::plain("kw_spi_damage_jc_01c.ixo"),  // 34
    spiderdata::plain("kw_wspa_damage_p01.ixo"),  // 35
    spiderdata::plain("kw_wspa_damage_p02.ixo"),  // 36
    spiderdata::plain("kw_wspa_damage_p03.ixo"),  // 37
    spiderdata::mirrored("kw_wspa_damage_p03.ixo"),  // 38
    spiderdata::plain("kw_wspa_damage_p04.ixo"),  // 39
    spiderdata::mirrored("kw_wspa_damage_p04.ixo"),  // 40
    spiderdata::plain("kw_wspa_damage_p05.ixo"),  // 41
    spiderdata::plain("kw_wspa_damage_p05_r.ixo"),  // 42
    spiderdata::plain("kw_spi_dead_sc01.ixo"),  // 43
    spiderdata::plain("kw_spi_dead_sc02.ixo"),  // 44
    spiderdata::plain("kw_spi_dead_ss01.ixo"),  // 45
    spiderdata::mirrored("kw_spi_dead_ss01.ixo"),  // 46
    spiderdata::plain("kw_spi_dead_ss02.ixo"),  // 47
    spiderdata::mirrored("kw_spi_dead_ss02.ixo"),  // 48
    spiderdata::plain("kw_spi_dead_mc01.ixo"),  // 49
    spiderdata::plain("kw_spi_dead_ms01.ixo"),  // 50
    spiderdata::mirrored("kw_spi_dead_ms01.ixo"),  // 51
    spiderdata::plain("kw_wspa_show01.ixo"),  // 52
    spiderdata::mirrored("kw_wspa_show01.ixo"),  // 53
    spiderdata::plain("kw_wspa_show02.ixo"),  // 54
    spiderdata::plain("kw_wspa_show03.ixo"),  // 55
    spiderdata::plain("kw_wspa_show04.ixo"),  // 56
    spiderdata::plain("kw_wspa_show05.ixo"),  // 57
    spiderdata::plain("kw_wspa_shattack01.ixo"),  // 58
    spiderdata::plain("kw_wspa_shattack02.ixo"),  // 59
    spiderdata::plain("kw_wspa_shattack03a.ixo"),  // 60
    spiderdata::plain("kw_wspa_shattack03b.ixo"),  // 61
    spiderdata::plain("kw_wspa_shattack03c.ixo"),  // 62
    spiderdata::plain("kw_wspa_shattack04a.ixo"),  // 63
    spiderdata::plain("kw_wspa_shattack04b.ixo"),  // 64
    spiderdata::plain("kw_wspa_shattack04c.ixo"),  // 65
    spiderdata::plain("kw_wspa_shattack05a.ixo"),  // 66
    spiderdata::plain("kw_wspa_shattack05b.ixo"),  // 67
    spiderdata::plain("kw_wspa_shattack05c.ixo"),  // 68
    spiderdata::plain("kw_wspa_shattack05d.ixo"),  // 69
};
// clang-format on
