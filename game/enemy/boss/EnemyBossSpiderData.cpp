// The spider boss's constant tables: the four variant rows, the animation
// and collision tables, the 48 sequences with their option entries and the
// parameter records those entries point at.
#include <iterator>

#include "game/enemy/boss/EnemyBossSpiderLocal.h"

using ov::_sSerial::_sVector3d;

// --- parameter records ---------------------------------------------------------

// {type, a, b, c}
const SBossSpiderSeatParam show01_ctrlseat_param = {8, 1, 1, 1};
// Fired on frame 0 of the first DEAD step. The option entries keep only the address of such a
// record, so it has to live as long as the tables.
const SBossSpiderSeatParam dead_a_ctrlseat_param = {8, 1, 1, 1};
// Used by the last step of ATTACK_JUMP at frame 21, the same frame as that step's set piece.
const SBossSpiderSeatParam effect_on_land_ctrlseat_param = {8, 1, 2, 1};
// Fired at frame 65 of ATTACK_SPIDER, together with the minion throw, the camera shake and the
// air.
const SBossSpiderSeatParam spider_ctrlseat_param = {8, 2, 1, 2};
// {air, length in frames}
const SBossSpiderAirParam show01_ctrlair_param = {4, 30};
const SBossSpiderAirParam dead_a_ctrlair_param0 = {4, 15};
// Both air records of the death are requested on frame 0 of the same step, the 15 frame one first
// in the list and this 60 frame one after it.
const SBossSpiderAirParam dead_a_ctrlair_param1 = {11, 60};
const SBossSpiderAirParam dead_d_ctrlair_param = {4, 60};
// Belongs to the second step of DAMAGE_STAGE5, through kRiverB.
const SBossSpiderAirParam terminate_ctrlair_param0 = {1, 90};
const SBossSpiderAirParam spider_ctrlair_param = {4, 30};
// {frames, step, amplitude}
const SBossSpiderCamShake BossSpiderCamShakeDead = {30, 20, {1.1f, 4.6f, 3.2f}};
// Has the same values as BossSpiderCamShakeDead but is a record of its own, so changing one leaves
// the other alone. This one starts at frame 65 of ATTACK_SPIDER, the other at frame 49 of the
// first DEAD step.
const SBossSpiderCamShake BossSpiderCamShakeAttackSpider = {30, 20, {1.1f, 4.6f, 3.2f}};

// --- animations ----------------------------------------------------------------

// Row files are "boss_spi/kw_cspi_" + name + ".ixo"; (m) rows play their
// twin mirrored.
#define VRB_CSPI(name) {"boss_spi/kw_cspi_" #name ".ixo", {0}},
// Names the same file as VRB_CSPI and differs only in the flag, so a mirrored row needs no
// animation file of its own.
#define VRB_CSPI_M(name) {"boss_spi/kw_cspi_" #name ".ixo", {1}},
#define VRB_MSPI(name) {"mspi/kw_mspi_" #name ".ixo", {0}},
// clang-format off
#define VRB_CSPI_ROWS                                                                                      \
  VRB_CSPI(show01)                                                                                         \
  VRB_CSPI(attack_arm_a) VRB_CSPI(attack_arm_b) VRB_CSPI(attack_arm_c)                                     \
  VRB_CSPI(attack_body_a) VRB_CSPI(attack_body_ba) VRB_CSPI(attack_body_bb) VRB_CSPI(attack_body_bc)       \
  VRB_CSPI(attack_body_c)                                                                                  \
  VRB_CSPI(attack_bodyr_a) VRB_CSPI(attack_bodyr_b) VRB_CSPI(attack_bodyr_c)                               \
  VRB_CSPI_M(attack_bodyr_a) VRB_CSPI_M(attack_bodyr_b) VRB_CSPI_M(attack_bodyr_c)                         \
  VRB_CSPI(attack_jump01a) VRB_CSPI(attack_jump01b) VRB_CSPI(attack_jump01c) VRB_CSPI(attack_jump01d)      \
  VRB_CSPI(attack_jump01e) VRB_CSPI(attack_jump01f)                                                        \
  VRB_CSPI(damage_a_arm_high01) VRB_CSPI_M(damage_a_arm_high01)                                            \
  VRB_CSPI(damage_a_arm_low01) VRB_CSPI_M(damage_a_arm_low01)                                              \
  VRB_CSPI(damage_a_body_frt01) VRB_CSPI(damage_a_body_rgt01) VRB_CSPI_M(damage_a_body_rgt01)              \
  VRB_CSPI(damage_a_all) VRB_CSPI(damage_b_arm01) VRB_CSPI_M(damage_b_arm01) VRB_CSPI(damage_b_body01)     \
  VRB_CSPI(damage_b_all)                                                                                   \
  VRB_CSPI(damage_c_head01) VRB_CSPI_M(damage_c_head01) VRB_CSPI(damage_c_body01)                          \
  VRB_CSPI_M(damage_c_body01) VRB_CSPI(damage_c_belly01) VRB_CSPI_M(damage_c_belly01)                      \
  VRB_CSPI(damage_c_all) VRB_CSPI(damage_normal)                                                           \
  VRB_CSPI(jdam01a) VRB_CSPI(jdam01b) VRB_CSPI(jdam01c) VRB_CSPI(jdam02a) VRB_CSPI(jdam02b)                \
  VRB_CSPI(dead_a) VRB_CSPI(dead_b) VRB_CSPI(dead_c) VRB_CSPI(dead_d)                                      \
  VRB_CSPI(run) VRB_CSPI(runsp) VRB_CSPI(wait) VRB_CSPI(walk_a) VRB_CSPI(walk_b) VRB_CSPI(walk_c)
// clang-format on

const VRBEnemySOModule::SAnimationTable Animation_BossSpider[Animation_BossSpider_Size] = {VRB_CSPI_ROWS};
// Starts with the same 56 rows as Animation_BossSpider, numbered 0 to 55, so the shared sequences
// find the same animation in both tables. The twelve added rows take 56 to 67: 60 and 61 are the
// entrance, 62 the wait, 63 to 65 the jump and 66 the spider attack. Steps refer to rows by
// number, so a row inserted in the common part would shift every later one.
const VRBEnemySOModule::SAnimationTable Animation_BossSpiderStage5[Animation_BossSpiderStage5_Size] = {
    VRB_CSPI_ROWS VRB_MSPI(dead01a) VRB_MSPI(dead01b) VRB_MSPI(dead03a) VRB_MSPI(dead03b) VRB_MSPI(show01a)
        VRB_MSPI(show01b) VRB_MSPI(wait01) VRB_MSPI(attack01a) VRB_MSPI(attack01b) VRB_MSPI(attack01c)
            VRB_MSPI(attack02) VRB_MSPI(dead02)};
// One row only, so the waiting spider's animation is row 0 here and not row 52 as in the full
// tables.
const VRBEnemySOModule::SAnimationTable Animation_BossSpiderWait[1] = {VRB_CSPI(wait)};
#undef VRB_CSPI_ROWS
#undef VRB_MSPI
#undef VRB_CSPI_M
#undef VRB_CSPI

// --- collision -----------------------------------------------------------------

// {file, joint}: a right-hand row (and a jaw's right row) uses the left
// side's file; every leg segment uses leg d's file of its number, except
// the first segment of leg a's right side.
#define VRB_SPI_COL(file) "enemy/tt_cobalt_spider_col/col_colli_" #file ".pvo"
// For a part without sides: file and joint come from the same name.
#define VRB_SPI_ROW(joint) {VRB_SPI_COL(joint), #joint},
// The side is pasted on before the file macro turns the name into a string. VRB_SPI_LR(j_arm1)
// gives col_colli_j_arm1_L.pvo twice, once for joint j_arm1_L and once for j_arm1_R.
#define VRB_SPI_LR(joint) {VRB_SPI_COL(joint##_L), #joint "_L"}, {VRB_SPI_COL(joint##_L), #joint "_R"},
// VRB_SPI_LEG(b, 3) puts col_colli_j_leg_d3_L.pvo on j_leg_b3_L and j_leg_b3_R: the leg letter
// reaches the joint names only, the number both joint and file.
#define VRB_SPI_LEG(leg, n) \
  {VRB_SPI_COL(j_leg_d##n##_L), "j_leg_" #leg #n "_L"}, {VRB_SPI_COL(j_leg_d##n##_L), "j_leg_" #leg #n "_R"},
// Five segments with two sides each, so ten rows per leg.
#define VRB_SPI_LEGS(leg) \
  VRB_SPI_LEG(leg, 1) VRB_SPI_LEG(leg, 2) VRB_SPI_LEG(leg, 3) VRB_SPI_LEG(leg, 4) VRB_SPI_LEG(leg, 5)
// clang-format off
#define VRB_SPI_ARMS                                                                                      \
  VRB_SPI_LR(j_arm1) VRB_SPI_LR(j_arm2) VRB_SPI_LR(j_arm3) VRB_SPI_LR(j_arm4) VRB_SPI_LR(j_arm5)         \
  VRB_SPI_ROW(j_belly2) VRB_SPI_ROW(j_belly4)
// Expands to 44 rows: 4 for the jaws, 10 for leg a and 30 for legs b, c and d. The jaws list the
// right side before the left, unlike the arms and legs, so the side cannot be told from a row
// being odd or even across the whole table.
#define VRB_SPI_JAWS_LEGS                                                                                 \
  {VRB_SPI_COL(j_jaw1_L), "j_jaw1_R"}, {VRB_SPI_COL(j_jaw1_L), "j_jaw1_L"},                               \
  {VRB_SPI_COL(j_jaw2_L), "j_jaw2_R"}, {VRB_SPI_COL(j_jaw2_L), "j_jaw2_L"},                               \
  {VRB_SPI_COL(j_leg_d1_L), "j_leg_a1_L"}, {VRB_SPI_COL(j_leg_a1_L), "j_leg_a1_R"},                       \
  VRB_SPI_LEG(a, 2) VRB_SPI_LEG(a, 3) VRB_SPI_LEG(a, 4) VRB_SPI_LEG(a, 5)                                 \
  VRB_SPI_LEGS(b) VRB_SPI_LEGS(c) VRB_SPI_LEGS(d)
// clang-format on

const VRBEnemyCollisionModelModule::SDataTable Collision_BossSpider[Collision_BossSpider_Size] = {
    VRB_SPI_ARMS VRB_SPI_ROW(j_chest) VRB_SPI_JAWS_LEGS};
// The chest uses another file and a pelvis row follows it, which makes 58 rows against 57 in the
// first table. Rows 0 to 12 name the same joints in both, but from the jaws on every row is one
// higher here: j_jaw1_R is row 13 in the first table and row 14 in this one. A row number is
// therefore not interchangeable between the variants.
const VRBEnemyCollisionModelModule::SDataTable Collision_BossSpiderStage5[Collision_BossSpiderStage5_Size] = {
    VRB_SPI_ARMS{"enemy/su_mushroom_spider_col/col_colli_j_su_mushroom_spider_chest.pvo", "j_chest"},
    {"enemy/su_mushroom_spider_col/col_colli_j_su_mushroom_spider_body.pvo", "j_pelvis"},
    VRB_SPI_JAWS_LEGS};
// The waiting spider has a single collision row, on the last segment of one leg.
const VRBEnemyCollisionModelModule::SDataTable Collision_BossSpiderWait[1] = {{VRB_SPI_COL(j_leg_d5_L), "j_leg_d5_R"}};
#undef VRB_SPI_JAWS_LEGS
#undef VRB_SPI_ARMS
#undef VRB_SPI_LEGS
#undef VRB_SPI_LEG
#undef VRB_SPI_LR
#undef VRB_SPI_ROW
#undef VRB_SPI_COL

// --- sequences -----------------------------------------------------------------

namespace spiderboss {

// An option set from its entries {frame, command, argument}.
#define VRB_SPI_OPTS(name, ...)                           \
  const SAnimOptionData name##_entries[] = {__VA_ARGS__}; \
  const SAnimOptionDataSet name = {static_cast<s32>(std::size(name##_entries)), name##_entries};

// Commands: 1-3 the attack waits, 4/5 the jump, 6/7 the hold before the
// camera, 8 its release, 9 the strike, 10 the finish speed, 11-13 the
// death's ride, 15 take-off, 16/17 the landing, 18 a stream, 19 a cue, 20-23
// set pieces, 24 a camera shake, 25 nothing, 26 the end, 27/28 the river
// fall, 29 hold, 30 the minion throw, 31 the phase end, 32 a sight request,
// 33 ground snapping, 35 the seat, 36 the air.
VRB_SPI_OPTS(kShow01, {22, 18, {9}}, {100, 36, {.p = &show01_ctrlair_param}}, {100, 35, {.p = &show01_ctrlseat_param}})
VRB_SPI_OPTS(kShowLastA, {66, 19, {0xFF3A0C}}, {76, 19, {0xFF3A0C}}, {81, 19, {0xFF3A0C}}, {87, 19, {0xFF3A0C}},
             {92, 19, {0xFF3A0C}}, {95, 19, {0xFF3A0C}}, {98, 19, {0xFF3A0C}}, {101, 19, {0xFF3A0C}})
VRB_SPI_OPTS(kShowLastB, {0, 19, {0x4D1602}}, {84, 21, {0}}, {84, 19, {0x563B01}}, {110, 19, {0x47510B}})
VRB_SPI_OPTS(kArmWait, {0, 1, {0}})
VRB_SPI_OPTS(kArmStrike, {0, 9, {0}}, {0, 10, {0}}, {10, 19, {0x94C5700}}, {14, 19, {0x94C5701}}, {24, 19, {0x4D1600}})
VRB_SPI_OPTS(kBodyWait, {0, 2, {0}})
VRB_SPI_OPTS(kBodyStrike, {0, 9, {0}}, {0, 10, {0}}, {0, 19, {0x475105}}, {14, 19, {0x4D1601}})
VRB_SPI_OPTS(kBodyRWait, {0, 3, {0}})
VRB_SPI_OPTS(kBodyRStrike, {0, 9, {0}}, {0, 10, {0}})
VRB_SPI_OPTS(kJumpA, {0, 15, {0}}, {0, 19, {0x475105}})
VRB_SPI_OPTS(kJumpB, {0, 4, {0}})
VRB_SPI_OPTS(kJumpC, {0, 5, {0}})
VRB_SPI_OPTS(kJumpD, {0, 6, {0}}, {0, 9, {0}}, {14, 19, {0x4D1602}})
VRB_SPI_OPTS(kJumpF, {21, 21, {0}}, {21, 35, {.p = &effect_on_land_ctrlseat_param}})
VRB_SPI_OPTS(kJump5A, {0, 32, {0}}, {0, 4, {0}}, {0, 33, {0}}, {0, 31, {13}}, {0, 19, {0x475105}})
VRB_SPI_OPTS(kJump5B, {0, 5, {0}})
VRB_SPI_OPTS(kJump5C, {25, 7, {0}}, {25, 8, {0}}, {70, 33, {1}}, {70, 21, {0}}, {70, 19, {0x9463A0A}},
             {88, 19, {0x47510B}}, {0, 9, {0}}, {0, 19, {0x475105}}, {14, 19, {0x4D1602}})
VRB_SPI_OPTS(kSpider, {0, 19, {0x475103}}, {63, 22, {0}}, {62, 19, {0x563B01}}, {65, 30, {0}},
             {65, 24, {.p = &BossSpiderCamShakeAttackSpider}}, {65, 35, {.p = &spider_ctrlseat_param}},
             {65, 36, {.p = &spider_ctrlair_param}})
VRB_SPI_OPTS(kStage5Damage, {0, 25, {0}})
VRB_SPI_OPTS(kJumpDamage, {0, 16, {0}})
VRB_SPI_OPTS(kJumpNewA, {0, 17, {0}})
VRB_SPI_OPTS(kJumpNewB, {0, 22, {0}}, {0, 19, {0x9463A0A}})
VRB_SPI_OPTS(kRiverA, {0, 27, {0}}, {0, 19, {0x475101}})
VRB_SPI_OPTS(kRiverB, {0, 28, {0}}, {0, 19, {0x414230A}}, {0, 36, {.p = &terminate_ctrlair_param0}}, {0, 20, {13}},
             {50, 26, {120}})
VRB_SPI_OPTS(kDeadA, {0, 11, {0}}, {0, 18, {7}}, {0, 36, {.p = &dead_a_ctrlair_param0}},
             {0, 36, {.p = &dead_a_ctrlair_param1}}, {0, 35, {.p = &dead_a_ctrlseat_param}},
             {49, 24, {.p = &BossSpiderCamShakeDead}})
VRB_SPI_OPTS(kDeadB, {0, 12, {0}})
VRB_SPI_OPTS(kDeadC, {0, 14, {0}}, {0, 19, {0x475102}})
VRB_SPI_OPTS(kDeadD, {0, 13, {0}}, {0, 19, {0x475103}}, {0, 36, {.p = &dead_d_ctrlair_param}})
VRB_SPI_OPTS(kDead5, {0, 29, {0}})
#undef VRB_SPI_OPTS

constexpr s32 kSpiD = -1;  // the module's default blend
// In the attacks the looping steps are the waits that carry commands 1 to 3, and the steps around
// them play once. ATTACK_ARM plays row 1 once, loops row 2 with command 1, then plays row 3 once
// with the strike. Entries inside an option set are not sorted by frame: kSpider lists frame 63
// before 62, and kJump5C puts its frame 0 entries after frame 88. Code that reads them cannot stop
// at the first later frame.
constexpr VRBTableBool kSpiLoop = {1}, kSpiOnce = {0};

// Steps: {animation row, speed, blend frames, option set, loop}.
#define VRB_SPI_STEPS(name, ...) const SSequenceAnim kSteps_##name[] = {__VA_ARGS__};
// Shorthand for a sequence of one step at normal speed with no options. A sequence that needs a
// command has to use VRB_SPI_STEPS, as the _STAGE5 damage variants do for the same animation rows.
#define VRB_SPI_ONE(name, anim, blend, loop) VRB_SPI_STEPS(name, {anim, 1.0f, blend, nullptr, loop})
// The first number of a step is a row of the variant's animation table. Rows 0 to 55 exist for
// both the first and the stage 5 fights, but WAIT_STAGE5, APPEAR_STAGE5_LAST, ATTACK_JUMP_STAGE5,
// ATTACK_SPIDER, DAMAGE_STAGE5 and DEAD_STAGE5 use rows from 58 up, which only the stage 5 table
// lists. They must not be played on the first variant, although its sequence table contains them.
// Mirrored twins are neighbours: DAMAGE_A_ARM_HIGH is row 21 and its _R form row 22, and
// ATTACK_BODY_L uses 12 to 14 where ATTACK_BODY_R uses 9 to 11.
VRB_SPI_ONE(WAIT, 52, kSpiD, kSpiLoop)
VRB_SPI_ONE(WAIT_STAGE5, 62, kSpiD, kSpiLoop)
VRB_SPI_STEPS(APPEAR_SHOW01, {0, 1.0f, 0, &kShow01, kSpiOnce})
VRB_SPI_STEPS(APPEAR_STAGE5_LAST, {60, 1.0f, 0, &kShowLastA, kSpiOnce}, {61, 1.0f, 0, &kShowLastB, kSpiOnce})
VRB_SPI_ONE(WALK_FORWARD, 53, kSpiD, kSpiLoop)
VRB_SPI_ONE(WALK_FORWARD_A, 53, kSpiD, kSpiLoop)
VRB_SPI_ONE(WALK_FORWARD_B, 54, kSpiD, kSpiLoop)
VRB_SPI_ONE(WALK_FORWARD_C, 55, kSpiD, kSpiLoop)
VRB_SPI_ONE(WALK_BACKWARD, 53, kSpiD, kSpiLoop)
VRB_SPI_ONE(RUN, 50, kSpiD, kSpiLoop)
VRB_SPI_ONE(RUNSP, 51, kSpiD, kSpiLoop)
VRB_SPI_STEPS(ATTACK_ARM, {1, 1.0f, 0, nullptr, kSpiOnce}, {2, 1.0f, 0, &kArmWait, kSpiLoop},
              {3, 1.0f, 0, &kArmStrike, kSpiOnce})
VRB_SPI_STEPS(ATTACK_BODY, {4, 1.0f, kSpiD, nullptr, kSpiOnce}, {5, 1.0f, 0, &kBodyWait, kSpiLoop},
              {6, 1.0f, 0, &kBodyWait, kSpiLoop}, {7, 1.0f, 0, &kBodyWait, kSpiLoop},
              {8, 1.0f, 0, &kBodyStrike, kSpiOnce})
VRB_SPI_STEPS(ATTACK_BODY_R, {9, 1.0f, kSpiD, nullptr, kSpiOnce}, {10, 1.0f, 0, &kBodyRWait, kSpiLoop},
              {11, 1.0f, 0, &kBodyRStrike, kSpiOnce})
VRB_SPI_STEPS(ATTACK_BODY_L, {12, 1.0f, kSpiD, nullptr, kSpiOnce}, {13, 1.0f, 0, &kBodyRWait, kSpiLoop},
              {14, 1.0f, 0, &kBodyRStrike, kSpiOnce})
VRB_SPI_STEPS(ATTACK_JUMP, {15, 1.0f, 5, &kJumpA, kSpiOnce}, {16, 1.0f, 10, &kJumpB, kSpiOnce},
              {17, 1.0f, 10, &kJumpC, kSpiOnce}, {18, 1.0f, 10, &kJumpD, kSpiOnce}, {19, 1.0f, 10, nullptr, kSpiOnce},
              {20, 1.0f, 10, &kJumpF, kSpiOnce})
VRB_SPI_STEPS(ATTACK_JUMP_STAGE5, {63, 1.0f, 10, &kJump5A, kSpiOnce}, {64, 1.0f, 10, &kJump5B, kSpiOnce},
              {65, 1.0f, 10, &kJump5C, kSpiOnce})
VRB_SPI_STEPS(ATTACK_SPIDER, {66, 1.0f, 10, &kSpider, kSpiOnce})
VRB_SPI_ONE(DAMAGE_NORMAL, 40, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_A_ARM_HIGH, 21, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_A_ARM_HIGH_R, 22, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_A_ARM_LOW, 23, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_A_ARM_LOW_R, 24, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_A_BODY_FRONT01, 25, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_A_BODY_RIGHT01, 26, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_A_BODY_RIGHT01_R, 27, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_A_ALL, 28, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_B_ARM01, 29, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_B_ARM01_R, 30, 0, kSpiOnce)
VRB_SPI_STEPS(DAMAGE_B_ARM01_STAGE5, {29, 1.0f, 0, &kStage5Damage, kSpiOnce})
VRB_SPI_STEPS(DAMAGE_B_ARM01_R_STAGE5, {30, 1.0f, 0, &kStage5Damage, kSpiOnce})
VRB_SPI_ONE(DAMAGE_B_BODY01, 31, 0, kSpiOnce)
VRB_SPI_STEPS(DAMAGE_B_BODY01_STAGE5, {31, 1.0f, 0, &kStage5Damage, kSpiOnce})
VRB_SPI_ONE(DAMAGE_B_ALL, 32, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_C_HEAD01, 33, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_C_HEAD01_R, 34, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_C_BODY01, 35, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_C_BODY01_R, 36, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_C_BELLY01, 37, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_C_BELLY01_R, 38, 0, kSpiOnce)
VRB_SPI_ONE(DAMAGE_C_ALL, 39, 0, kSpiOnce)
VRB_SPI_STEPS(DAMAGE_JUMP, {41, 1.0f, kSpiD, nullptr, kSpiOnce}, {42, 1.0f, kSpiD, &kJumpDamage, kSpiOnce},
              {43, 1.0f, kSpiD, nullptr, kSpiOnce})
VRB_SPI_STEPS(DAMAGE_JUMP_NEW, {44, 1.0f, kSpiD, &kJumpNewA, kSpiOnce}, {45, 1.0f, kSpiD, &kJumpNewB, kSpiOnce})
VRB_SPI_STEPS(DAMAGE_STAGE5, {58, 1.0f, kSpiD, &kRiverA, kSpiOnce}, {59, 1.0f, kSpiD, &kRiverB, kSpiOnce})
VRB_SPI_STEPS(DEAD, {46, 1.0f, kSpiD, &kDeadA, kSpiOnce}, {47, 1.0f, kSpiD, &kDeadB, kSpiLoop},
              {48, 1.0f, kSpiD, &kDeadC, kSpiOnce}, {49, 1.0f, kSpiD, &kDeadD, kSpiLoop})
VRB_SPI_STEPS(DEAD_STAGE5, {67, 1.0f, kSpiD, &kDead5, kSpiOnce})
#undef VRB_SPI_ONE
#undef VRB_SPI_STEPS
// The body attacks of stage 5 and its river side play the first fight's.
const auto& kSteps_ATTACK_BODY_STAGE5 = kSteps_ATTACK_BODY;
// A reference to the array and not a pointer, so std::size still sees its five steps. The extra
// names are needed because the sequence macro below pastes kSteps_ in front of each name in the
// list.
const auto& kSteps_ATTACK_BODY_STAGE5_RIVERSIDE = kSteps_ATTACK_BODY;

// The priority is that of the category plus a per-sequence extra, so an extra of 0 leaves the
// category's own value. The step count is taken from the array, so adding a step needs no change
// here.
#define VRB_SPI_SEQ(name, category, extra)                                                  \
  const SSequence kSeq_##name = {category, vrbSequenceCategoryPriority(category) + (extra), \
                                 static_cast<s32>(std::size(kSteps_##name)), kSteps_##name};
// The list is expanded three times, here for the sequences and below for the pointers and the
// names. A name in the list without a kSteps_ array does not compile.
VRB_BOSS_SPIDER_SEQUENCES(VRB_SPI_SEQ)
#undef VRB_SPI_SEQ

const SSequenceAnim kSteps_Wait[] = {{0, 1.0f, kSpiD, nullptr, kSpiLoop}};
// Written by hand because it is not in the list. Its step uses row 0, the one row of
// Animation_BossSpiderWait.
const SSequence kSeq_Wait = {0, vrbSequenceCategoryPriority(0), 1, kSteps_Wait};

}  // namespace spiderboss

// Keeps the order of the list, so a sequence's position in the list is its index here. Too many
// names for the declared size stop the build, while too few would leave null pointers at the end.
const SSequence* const Sequence_BossSpider[Sequence_BossSpider_Size] = {
#define VRB_SPI_SEQ_PTR(name, category, extra) &spiderboss::kSeq_##name,
    VRB_BOSS_SPIDER_SEQUENCES(VRB_SPI_SEQ_PTR)
#undef VRB_SPI_SEQ_PTR
};

// Comes from the same list as the pointers, so index i names sequence i in both tables. Reordering
// the list moves both together.
const char* Sequence_BossSpiderNameTbl[Sequence_BossSpider_Size] = {
#define VRB_SPI_SEQ_NAME(name, category, extra) #name,
    VRB_BOSS_SPIDER_SEQUENCES(VRB_SPI_SEQ_NAME)
#undef VRB_SPI_SEQ_NAME
};

// Index 0 is the only valid one for the waiting spider, and in the full table the same index means
// the first sequence of the list. init() therefore forces no sequence for this variant.
const SSequence* const Sequence_BossSpiderWait[1] = {&spiderboss::kSeq_Wait};

// --- variants ------------------------------------------------------------------

// {kind, model, sequences, animations, collision rows, sequence names}
const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> BossSpiderData[kBossSpiderVariants] = {
    {22, "tt_cobalt_spider.efo", Sequence_BossSpider_Size, Sequence_BossSpider, Animation_BossSpider_Size,
     Animation_BossSpider, Collision_BossSpider_Size, Collision_BossSpider, Sequence_BossSpiderNameTbl},
    {22, "tt_cobalt_spider.efo", 1, Sequence_BossSpiderWait, 1, Animation_BossSpiderWait, 1, Collision_BossSpiderWait,
     Sequence_BossSpiderNameTbl},
    {22, "su_mushroom_spider.efo", Sequence_BossSpider_Size, Sequence_BossSpider, Animation_BossSpiderStage5_Size,
     Animation_BossSpiderStage5, Collision_BossSpiderStage5_Size, Collision_BossSpiderStage5,
     Sequence_BossSpiderNameTbl},
    {22, "su_mushroom_spider.efo", Sequence_BossSpider_Size, Sequence_BossSpider, Animation_BossSpiderStage5_Size,
     Animation_BossSpiderStage5, Collision_BossSpiderStage5_Size, Collision_BossSpiderStage5,
     Sequence_BossSpiderNameTbl},
};

// --- mushrooms -----------------------------------------------------------------

namespace {
// Turns degrees into radians: 40 degrees become about 0.698 and 110 about 1.92. Only the last
// three values of a mushroom's row are multiplied by it; the first three are plain offsets.
constexpr float kSpiDegree = 3.14159265358979f / 180.0f;
}  // namespace

// {offset; rotation}: the rotations are written in degrees.
const float MushroomTransform[2][6] = {
    {6.4f, 9.4f, -6.8f, 40 * kSpiDegree, 110 * kSpiDegree, 55 * kSpiDegree},
    {7.5f, 11.4f, 7.2f, 98 * kSpiDegree, 75 * kSpiDegree, 86 * kSpiDegree},
};
