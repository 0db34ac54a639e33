// The Spider360 and Spider360amenbo data sets (the 360-degree spiders):
// one animation table and one list of compact rows over the column rules
// (EnemySpiderDataRows.h), written once with the amenbo's four differences
// as switches. Categories by number: 0 to 13 normal, 14 to 21 appear, 22 to
// 28 appear-attack, 29 to 52 attack, 53 to 57 damage, 58 to 66 death.
#include <iterator>

#include "game/enemy/group/EnemySpiderData.h"
#include "game/enemy/group/EnemySpiderDataRows.h"

namespace spiderdata {
namespace {

// Builds the sequence tables of the 360-degree spiders at compile time. rows360 writes the compact
// rows once for either variant, expandSteps and expandSequences turn them into the engine's
// structures, and the exported arrays hold pointers and names in row order. A row's place is
// therefore its sequence number, and its steps are indices into the animation table at the end.
// The macro stores a set's entries in an array of their own and takes the count from it, so adding
// an entry needs no second edit.
#define VRB_SPIDER_OWN_SET(name, ...)                         \
  constexpr SAnimOptionData name##_entries[] = {__VA_ARGS__}; \
  constexpr SAnimOptionDataSet name = {static_cast<s32>(std::size(name##_entries)), name##_entries};
// clang-format off
VRB_SPIDER_OWN_SET(Sequence_COMMON_move_optionDataSet, entry(0, S::OPT_MOVE))
VRB_SPIDER_OWN_SET(Sequence_COMMON_moveLR_optionDataSet, entry(0, S::OPT_MOVE_LR))
// The third appearing attack's jump waits to be seen from frame 10.
VRB_SPIDER_OWN_SET(kCatchStepInScreen, entry(0, S::OPT_FACE_CAMERA), entry(0, S::OPT_ATTACK_JUMP),
                   entry(10, S::OPT_WAIT_IN_SCREEN))
// The terminating variants jump at a fixed corner (or, for the amenbo,
// anywhere in the rectangle), take a life of 20 (the frame field) as the
// catch starts and end the spider as the release starts.
VRB_SPIDER_OWN_SET(kCatchTerminateL, entry(0, S::OPT_FACE_CAMERA),
                   {0, S::OPT_ATTACK_JUMP, {.p = S::attackRegionL360}}, entry(10, S::OPT_WAIT_IN_SCREEN),
                   entry(20, S::OPT_LIFE_MAX))
VRB_SPIDER_OWN_SET(kCatchTerminateR, entry(0, S::OPT_FACE_CAMERA),
                   {0, S::OPT_ATTACK_JUMP, {.p = S::attackRegionR360}}, entry(10, S::OPT_WAIT_IN_SCREEN),
                   entry(20, S::OPT_LIFE_MAX))
VRB_SPIDER_OWN_SET(kCatchTerminateAnywhere, entry(0, S::OPT_FACE_CAMERA), entry(0, S::OPT_ATTACK_JUMP),
                   entry(10, S::OPT_WAIT_IN_SCREEN), entry(20, S::OPT_LIFE_MAX))
VRB_SPIDER_OWN_SET(kThrownReleaseTerminate, entry(0, S::OPT_RELEASE_THROW), entry(0, S::OPT_TERMINATE))
// clang-format on
#undef VRB_SPIDER_OWN_SET

struct Rows360 {
  // The struct lets a constexpr function return the rows, as a bare array cannot be returned. The
  // length is fixed at 67: one row too many fails to compile, but one left out shifts every later
  // sequence number and leaves an empty row at the end, which the size check below does not
  // notice.
  Row r[67];
};

// Used by the walk and turn rows (4, 5, 12 and 13) and by the four ATTACK_START90 rows (37 to 40).
constexpr const SAnimOptionDataSet* kGround = &Sequence_COMMON_force_onground_optionDataSet;
// Used by the eight sideways attack starts, rows 29 to 36, whose steps come in pairs: the plain
// file for L and its mirrored entry for R, such as 9 and 10.
constexpr const SAnimOptionDataSet* kSide = &Sequence_COMMON_sidemove_optionDataSet;
// Shared by all nine death rows, 58 to 66. Mind their order: both SS lefts come before both SS
// rights, so the steps run 44, 46, 45, 47 where other pairs alternate.
constexpr const SAnimOptionDataSet* kDeathSet = &Sequence_COMMON_death_optionDataSet;

// The amenbo: its side poses play once, its side drifts keep drifting, its
// third appearing attack does not wait to be seen and its terminating
// attacks jump anywhere.
constexpr Rows360 rows360(bool amenbo) {
  // Goes to rows 6 and 7. The damage code picks those two numbers as the walk sequence for the
  // other types of this family, but not for the amenbo.
  const s32 poseLoop = amenbo ? 0 : 1;
  // Goes to the sideways drifts, rows 10 and 11. The straight MOVE in row 9 has the plain move set
  // in both variants.
  const SAnimOptionDataSet* moveLR = amenbo ? &Sequence_COMMON_moveLR_optionDataSet : &Sequence_COMMON_move_optionDataSet;
  // Goes to the first step of row 24 only. Rows 27 and 28 use the common catch step for both
  // variants.
  const SAnimOptionDataSet* catch03 = amenbo ? &kCatchStep : &kCatchStepInScreen;
  // Goes to the first step of row 25. The fixed corner comes from the region function carried in
  // the jump entry's pointer; an entry without one, as in the amenbo's set, names no corner.
  const SAnimOptionDataSet* catchL = amenbo ? &kCatchTerminateAnywhere : &kCatchTerminateL;
  // Goes to row 26. For the amenbo this is the same set as catchL, so its rows 25 and 26 differ in
  // name alone.
  const SAnimOptionDataSet* catchR = amenbo ? &kCatchTerminateAnywhere : &kCatchTerminateR;
  // clang-format off
  return {{
    {.name = "WAIT", .category = kNormal, .steps = {7}},  // 0
    {.name = "ATWAIT01", .category = kNormal, .steps = {0}},  // 1
    {.name = "ATWAIT02_L", .category = kNormal, .steps = {1}},  // 2
    {.name = "ATWAIT02_R", .category = kNormal, .steps = {2}},  // 3
    {.name = "WALK_FORWARD", .category = kNormal, .steps = {4}, .options = {kGround}},  // 4
    {.name = "WALK_BACKWARD", .category = kNormal, .steps = {4}, .options = {kGround}},  // 5
    {.name = "DAMAGE_P04_L", .category = kNormal, .steps = {40}, .blend = {5}, .loop = {poseLoop}},  // 6
    {.name = "DAMAGE_P04_R", .category = kNormal, .steps = {41}, .blend = {5}, .loop = {poseLoop}},  // 7
    {.name = "RUN", .category = kNormal, .steps = {3}, .options = {&kRunMark}, .loop = {0}, .priority = 1},  // 8
    {.name = "MOVE", .category = kNormal, .steps = {8}, .options = {&Sequence_COMMON_move_optionDataSet}},  // 9
    {.name = "MOVE_L", .category = kNormal, .steps = {9}, .options = {moveLR}},  // 10
    {.name = "MOVE_R", .category = kNormal, .steps = {10}, .options = {moveLR}},  // 11
    {.name = "TURN_RIGHT", .category = kNormal, .steps = {5}, .options = {kGround}},  // 12
    {.name = "TURN_LEFT", .category = kNormal, .steps = {5}, .options = {kGround}},  // 13
    {.name = "APPEAR_WAIT", .category = kShow, .steps = {7}, .loop = {1}},  // 14
    {.name = "APPEAR_WALK", .category = kShow, .steps = {4}, .loop = {1}},  // 15
    {.name = "APPEAR_SHOW01_L", .category = kShow, .steps = {51}},  // 16
    {.name = "APPEAR_SHOW01_R", .category = kShow, .steps = {52}},  // 17
    {.name = "APPEAR_SHOW02", .category = kShow, .steps = {53}},  // 18
    {.name = "APPEAR_SHOW03", .category = kShow, .steps = {54}},  // 19
    {.name = "APPEAR_SHOW04", .category = kShow, .steps = {55}},  // 20
    {.name = "APPEAR_SHOW05", .category = kShow, .steps = {56}},  // 21
    {.name = "APPEAR_SHATTACK01", .category = kAppearAttack, .steps = {57}},  // 22
    {.name = "APPEAR_SHATTACK02", .category = kAppearAttack, .steps = {58}},  // 23
    {.name = "APPEAR_SHATTACK03", .category = kAppearAttack, .steps = {59, 60, 61}, .options = {catch03, &kHitStep, &kThrownRelease}},  // 24
    {.name = "APPEAR_SHATTACK03_TERMINATE_L", .category = kAppearAttack, .steps = {59, 60, 61}, .options = {catchL, &kHitStep, &kThrownReleaseTerminate}},  // 25
    {.name = "APPEAR_SHATTACK03_TERMINATE_R", .category = kAppearAttack, .steps = {59, 60, 61}, .options = {catchR, &kHitStep, &kThrownReleaseTerminate}},  // 26
    {.name = "APPEAR_SHATTACK04", .category = kAppearAttack, .steps = {62, 63, 64}, .options = {&kCatchStep, &kHitStep, &kThrownRelease}},  // 27
    {.name = "APPEAR_SHATTACK05", .category = kAppearAttack, .steps = {65, 66, 67, 68}, .options = {nullptr, &kCatchStep, &kHitStep, &kThrownRelease}},  // 28
    {.name = "ATTACK_START01AA_L", .category = kAttack, .steps = {9}, .options = {kSide}},  // 29
    {.name = "ATTACK_START01AA_R", .category = kAttack, .steps = {10}, .options = {kSide}},  // 30
    {.name = "ATTACK_START02AA_L", .category = kAttack, .steps = {19}, .options = {kSide}},  // 31
    {.name = "ATTACK_START02AA_R", .category = kAttack, .steps = {20}, .options = {kSide}},  // 32
    {.name = "ATTACK_START01AB_L", .category = kAttack, .steps = {11}, .options = {kSide}},  // 33
    {.name = "ATTACK_START01AB_R", .category = kAttack, .steps = {12}, .options = {kSide}},  // 34
    {.name = "ATTACK_START02AB_L", .category = kAttack, .steps = {21}, .options = {kSide}},  // 35
    {.name = "ATTACK_START02AB_R", .category = kAttack, .steps = {22}, .options = {kSide}},  // 36
    {.name = "ATTACK_START90A_L", .category = kAttack, .steps = {29}, .options = {kGround}},  // 37
    {.name = "ATTACK_START90A_R", .category = kAttack, .steps = {30}, .options = {kGround}},  // 38
    {.name = "ATTACK_START90B_L", .category = kAttack, .steps = {31}, .options = {kGround}},  // 39
    {.name = "ATTACK_START90B_R", .category = kAttack, .steps = {32}, .options = {kGround}},  // 40
    {.name = "ATTACK_CATCH01_L", .category = kAttack, .steps = {13}, .options = {&kCatchStep}},  // 41
    {.name = "ATTACK_CATCH01_R", .category = kAttack, .steps = {14}, .options = {&kCatchStep}},  // 42
    {.name = "ATTACK_CATCH02_L", .category = kAttack, .steps = {13}, .options = {&kCatchStep}},  // 43
    {.name = "ATTACK_CATCH02_R", .category = kAttack, .steps = {14}, .options = {&kCatchStep}},  // 44
    {.name = "ATTACK_HIT01_L", .category = kAttack, .steps = {15}, .options = {&kHitStep}},  // 45
    {.name = "ATTACK_HIT01_R", .category = kAttack, .steps = {16}, .options = {&kHitStep}},  // 46
    {.name = "ATTACK_HIT02_L", .category = kAttack, .steps = {15}, .options = {&kHitStep}},  // 47
    {.name = "ATTACK_HIT02_R", .category = kAttack, .steps = {16}, .options = {&kHitStep}},  // 48
    {.name = "ATTACK_RELEASE01_Lt", .category = kAttack, .steps = {17}, .options = {&kThrownRelease}},  // 49
    {.name = "ATTACK_RELEASE01_Rt", .category = kAttack, .steps = {18}, .options = {&kThrownRelease}},  // 50
    {.name = "ATTACK_RELEASE02_Lt", .category = kAttack, .steps = {27}, .options = {&kThrownRelease}},  // 51
    {.name = "ATTACK_RELEASE02_Rt", .category = kAttack, .steps = {28}, .options = {&kThrownRelease}},  // 52
    {.name = "DAMAGE_P01", .category = kDamage, .steps = {36}},  // 53
    {.name = "DAMAGE_P02", .category = kDamage, .steps = {37}},  // 54
    {.name = "DAMAGE_P03_L", .category = kDamage, .steps = {38}},  // 55
    {.name = "DAMAGE_P03_R", .category = kDamage, .steps = {39}},  // 56
    {.name = "DAMAGE_JC01", .category = kDamage, .steps = {33, 34, 35}, .options = {nullptr, &kLanding}, .blend = {5, 5, -1}, .loop = {0, 1, 0}},  // 57
    {.name = "DEAD_SC01", .category = kDeath, .steps = {42}, .options = {kDeathSet}},  // 58
    {.name = "DEAD_SC02", .category = kDeath, .steps = {43}, .options = {kDeathSet}},  // 59
    {.name = "DEAD_SS01_L", .category = kDeath, .steps = {44}, .options = {kDeathSet}},  // 60
    {.name = "DEAD_SS02_L", .category = kDeath, .steps = {46}, .options = {kDeathSet}},  // 61
    {.name = "DEAD_SS01_R", .category = kDeath, .steps = {45}, .options = {kDeathSet}},  // 62
    {.name = "DEAD_SS02_R", .category = kDeath, .steps = {47}, .options = {kDeathSet}},  // 63
    {.name = "DEAD_MC01", .category = kDeath, .steps = {48}, .options = {kDeathSet}},  // 64
    {.name = "DEAD_MS01_L", .category = kDeath, .steps = {49}, .options = {kDeathSet}},  // 65
    {.name = "DEAD_MS01_R", .category = kDeath, .steps = {50}, .options = {kDeathSet}},  // 66
  }};
  // clang-format on
}

// Serves three types, since the species table gives this set to kinds 14, 15 and 17. A change to
// these rows reaches all of them.
constexpr Rows360 kSpider360Rows = rows360(false);
// Used by kind 16 alone. The numbers and names match the rows above, so code that goes by sequence
// number works with either table.
constexpr Rows360 kSpider360amenboRows = rows360(true);
// Ties the rows to the count in the header, which also sizes the exported arrays and goes into the
// species table. Adding a sequence means changing both numbers.
static_assert(std::size(kSpider360Rows.r) == Sequence_Spider360_Size);
// Both variants come from the same row list, so their counts cannot differ.
static_assert(Sequence_Spider360amenbo_Size == Sequence_Spider360_Size);

// All steps lie in one flat array whose length must be known at compile time, hence the total as a
// template argument. The rows hold 80 steps: 61 rows have one, rows 24 to 27 and 57 have three
// each, and row 28 has four (61 + 15 + 4).
constexpr auto kSpider360Steps = expandSteps<stepTotal(kSpider360Rows.r)>(kSpider360Rows.r);
// Built from the rows and the start of the step array, so the steps have to be defined first. Both
// live at namespace scope, which gives them fixed addresses for the whole run of the program.
constexpr auto kSpider360Sequences = expandSequences(kSpider360Rows.r, kSpider360Steps.data());
// The amenbo needs its own step array because its differences, loops and option sets, belong to
// single steps.
constexpr auto kSpider360amenboSteps = expandSteps<stepTotal(kSpider360amenboRows.r)>(kSpider360amenboRows.r);
// Must be given the amenbo's own steps; the 360 array has the same length, so mixing them up would
// compile and quietly give the wrong loops and options.
constexpr auto kSpider360amenboSequences = expandSequences(kSpider360amenboRows.r, kSpider360amenboSteps.data());

}  // namespace
}  // namespace spiderdata

// Entry n points at the sequence of row n. The extern declaration in the header gives this
// constant external linkage; without it constexpr would keep the array private to this file and
// the species table could not link to it.
constexpr std::array<const SSequence*, Sequence_Spider360_Size> Sequence_Spider360 =
    spiderdata::pointersTo(spiderdata::kSpider360Sequences);
// Taken from the same rows as the sequences, so a name always stands at its sequence's number:
// entry 8 is RUN in both.
constexpr std::array<const char*, Sequence_Spider360_Size> Sequence_Spider360_NameTbl =
    spiderdata::namesOf(spiderdata::kSpider360Rows.r);
// A separate pointer table, though the count is the same, because the sequences behind it carry
// the amenbo's loops and options.
constexpr std::array<const SSequence*, Sequence_Spider360amenbo_Size> Sequence_Spider360amenbo =
    spiderdata::pointersTo(spiderdata::kSpider360amenboSequences);
// The switches touch no name, so these strings equal those of the 360 set; the species row still
// needs an array under this set's own name.
constexpr std::array<const char*, Sequence_Spider360amenbo_Size> Sequence_Spider360amenbo_NameTbl =
    spiderdata::namesOf(spiderdata::kSpider360amenboRows.r);

// clang-format off
constexpr std::array<VRBEnemyAnimationTable, Animation_Spider360_Size> Animation_Spider360 = {
    spiderdata::plain("kw_wspa_atwait01.ixo"),  // 0
    spiderdata::plain("kw_wspa_atwait02.ixo"),  // 1
    spiderdata::mirrored("kw_wspa_atwait02.ixo"),  // 2
    spiderdata::plain("kw_wspa_run01.ixo"),  // 3
    spiderdata::plain("kw_wspa_walk01.ixo"),  // 4
    spiderdata::plain("kw_wspa_turn01.ixo"),  // 5
    spiderdata::mirrored("kw_wspa_turn01.ixo"),  // 6
    spiderdata::plain("kw_wspa_wait01.ixo"),  // 7
    spiderdata::plain("kw_360_wait00.ixo"),  // 8
    spiderdata::plain("kw_wspa_attack_01aa.ixo"),  // 9
    spiderdata::mirrored("kw_wspa_attack_01aa.ixo"),  // 10
    spiderdata::plain("kw_wspa_attack_01ab.ixo"),  // 11
    spiderdata::mirrored("kw_wspa_attack_01ab.ixo"),  // 12
    spiderdata::plain("kw_spi_attack_01b.ixo"),  // 13
    spiderdata::mirrored("kw_spi_attack_01b.ixo"),  // 14
    spiderdata::plain("kw_spi_attack_01c.ixo"),  // 15
    spiderdata::mirrored("kw_spi_attack_01c.ixo"),  // 16
    spiderdata::plain("kw_spi_attack_01dt.ixo"),  // 17
    spiderdata::mirrored("kw_spi_attack_01dt.ixo"),  // 18
    spiderdata::plain("kw_wspa_attack_02aa.ixo"),  // 19
    spiderdata::mirrored("kw_wspa_attack_02aa.ixo"),  // 20
    spiderdata::plain("kw_wspa_attack_02ab.ixo"),  // 21
    spiderdata::mirrored("kw_wspa_attack_02ab.ixo"),  // 22
    spiderdata::plain("kw_spi_attack_02b.ixo"),  // 23
    spiderdata::mirrored("kw_spi_attack_02b.ixo"),  // 24
    spiderdata::plain("kw_spi_attack_02c.ixo"),  // 25
    spiderdata::mirrored("kw_spi_attack_02c.ixo"),  // 26
    spiderdata::plain("kw_spi_attack_02dt.ixo"),  // 27
    spiderdata::mirrored("kw_spi_attack_02dt.ixo"),  // 28
    spiderdata::plain("kw_spi_attack_90a.ixo"),  // 29
    spiderdata::mirrored("kw_spi_attack_90a.ixo"),  // 30
    spiderdata::plain("kw_spi_attack_90b.ixo"),  // 31
    spiderdata::mirrored("kw_spi_attack_90b.ixo"),  // 32
    spiderdata::plain("kw_spi_damage_jc_01a.ixo"),  // 33
    spiderdata::plain("kw_spi_damage_jc_01b.ixo"),  // 34
    spiderdata::plain("kw_spi_damage_jc_01c.ixo"),  // 35
    spiderdata::plain("kw_wspa_damage_p01.ixo"),  // 36
    spiderdata::plain("kw_wspa_damage_p02.ixo"),  // 37
    spiderdata::plain("kw_wspa_damage_p03.ixo"),  // 38
    spiderdata::mirrored("kw_wspa_damage_p03.ixo"),  // 39
    spiderdata::plain("kw_wspa_damage_p04.ixo"),  // 40
    spiderdata::mirrored("kw_wspa_damage_p04.ixo"),  // 41
    spiderdata::plain("kw_spi_dead_sc01.ixo"),  // 42
    spiderdata::plain("kw_spi_dead_sc02.ixo"),  // 43
    spiderdata::plain("kw_spi_dead_ss01.ixo"),  // 44
    spiderdata::mirrored("kw_spi_dead_ss01.ixo"),  // 45
    spiderdata::plain("kw_spi_dead_ss02.ixo"),  // 46
    spiderdata::mirrored("kw_spi_dead_ss02.ixo"),  // 47
    spiderdata::plain("kw_spi_dead_mc01.ixo"),  // 48
    spiderdata::plain("kw_spi_dead_ms01.ixo"),  // 49
    spiderdata::mirrored("kw_spi_dead_ms01.ixo"),  // 50
    spiderdata::plain("kw_wspa_show01.ixo"),  // 51
    spiderdata::mirrored("kw_wspa_show01.ixo"),  // 52
    spiderdata::plain("kw_wspa_show02.ixo"),  // 53
    spiderdata::plain("kw_wspa_show03.ixo"),  // 54
    spiderdata::plain("kw_wspa_show04.ixo"),  // 55
    spiderdata::plain("kw_wspa_show05.ixo"),  // 56
    spiderdata::plain("kw_wspa_shattack01.ixo"),  // 57
    spiderdata::plain("kw_wspa_shattack02.ixo"),  // 58
    spiderdata::plain("kw_wspa_shattack03a.ixo"),  // 59
    spiderdata::plain("kw_wspa_shattack03b.ixo"),  // 60
    spiderdata::plain("kw_wspa_shattack03c.ixo"),  // 61
    spiderdata::plain("kw_wspa_shattack04a.ixo"),  // 62
    spiderdata::plain("kw_wspa_shattack04b.ixo"),  // 63
    spiderdata::plain("kw_wspa_shattack04c.ixo"),  // 64
    spiderdata::plain("kw_wspa_shattack05a.ixo"),  // 65
    spiderdata::plain("kw_wspa_shattack05b.ixo"),  // 66
    spiderdata::plain("kw_wspa_shattack05c.ixo"),  // 67
    spiderdata::plain("kw_wspa_shattack05d.ixo"),  // 68
};
// clang-format on
// The amenbo plays the same files.
constexpr std::array<VRBEnemyAnimationTable, Animation_Spider360amenbo_Size> Animation_Spider360amenbo =
    Animation_Spider360;
