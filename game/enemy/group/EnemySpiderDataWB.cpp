// The SpiderWB data set (water spider B): its animation table and its
// sequences as compact rows over the column rules (EnemySpiderDataRows.h).
// Categories by number: 0 to 4 normal, 5 to 10 appear, 11 to 31 attack, 32 to 39 damage,
// 40 to 43 death.
#include <iterator>

#include "game/enemy/group/EnemySpiderData.h"
#include "game/enemy/group/EnemySpiderDataRows.h"

namespace spiderdata {
namespace {

// Builds the SpiderWB set at compile time from one row per sequence. A row's position is its
// sequence number, and its steps are positions in the animation table at the end: 37, 38, 39 name
// show04a, show04b and show04c. The rows are expanded into one flat step array and a sequence
// array, from which the pointer table is made; the names come straight from the rows. The macro
// turns a list of entries into an array plus a set holding its count and address, so the count
// follows the entries. Both live at namespace scope because the rows keep pointers to the set.
#define VRB_SPIDER_OWN_SET(name, ...)                       \
  constexpr SAnimOptionData name##_entries[] = {__VA_ARGS__}; \
  constexpr SAnimOptionDataSet name = {static_cast<s32>(std::size(name##_entries)), name##_entries};
// Caught and hit in one: the ride on the vehicle, the hit at the frame.
VRB_SPIDER_OWN_SET(kCatchHitAt8, entry(0, S::OPT_RIDE), entry(8, S::OPT_HIT_AT_FRAME))
VRB_SPIDER_OWN_SET(kCatchHitAt10, entry(0, S::OPT_RIDE), entry(10, S::OPT_HIT_AT_FRAME))
VRB_SPIDER_OWN_SET(kCatchHitAt15, entry(0, S::OPT_RIDE), entry(15, S::OPT_HIT_AT_FRAME))
#undef VRB_SPIDER_OWN_SET

// clang-format off
constexpr Row kSpiderWBRows[] = {
    {.name = "WAIT", .category = kNormal, .steps = {43}},  // 0
    {.name = "WALK_FORWARD", .category = kNormal, .steps = {43}, .options = {&Sequence_COMMON_force_onground_and_walktrans_optionDataSet}},  // 1
    {.name = "WALK_L", .category = kNormal, .steps = {44}, .options = {&Sequence_COMMON_force_onground_and_walktrans_optionDataSet}},  // 2
    {.name = "WALK_R", .category = kNormal, .steps = {45}, .options = {&Sequence_COMMON_force_onground_and_walktrans_optionDataSet}},  // 3
    {.name = "JUMP", .category = kNormal, .steps = {46}, .options = {&kWalkTranslation}},  // 4
    {.name = "APPEAR_SHOW01_L", .category = kShow, .steps = {33}},  // 5
    {.name = "APPEAR_SHOW01_R", .category = kShow, .steps = {34}},  // 6
    {.name = "APPEAR_SHOW02", .category = kShow, .steps = {35}},  // 7
    {.name = "APPEAR_SHOW03", .category = kShow, .steps = {36}},  // 8
    {.name = "APPEAR_SHOW04", .category = kShow, .steps = {37, 38, 39}, .blend = {0, 0, 0}},  // 9
    {.name = "APPEAR_SHOW05", .category = kShow, .steps = {40, 41, 42}, .blend = {0, 0, 0}},  // 10
    {.name = "ATTACK_START01_L", .category = kAttack, .steps = {0}, .options = {&Sequence_COMMON_force_onground_and_catch_playerL_optionDataSet}, .blend = {-1}},  // 11
    {.name = "ATTACK_START01_R", .category = kAttack, .steps = {3}, .options = {&Sequence_COMMON_force_onground_and_catch_playerR_optionDataSet}, .blend = {-1}},  // 12
    {.name = "ATTACK_START02_L", .category = kAttack, .steps = {6}, .options = {&Sequence_COMMON_force_onground_and_catch_playerL_optionDataSet}, .blend = {-1}},  // 13
    {.name = "ATTACK_START02_R", .category = kAttack, .steps = {9}, .options = {&Sequence_COMMON_force_onground_and_catch_playerR_optionDataSet}, .blend = {-1}},  // 14
    {.name = "ATTACK_START03", .category = kAttack, .steps = {12}, .options = {&Sequence_COMMON_force_onground_and_catch_player_optionDataSet}, .blend = {-1}},  // 15
    {.name = "ATTACK_START04_L", .category = kAttack, .steps = {15}, .options = {&Sequence_COMMON_force_onground_and_catch_player_optionDataSet}, .blend = {-1}},  // 16
    {.name = "ATTACK_START04_R", .category = kAttack, .steps = {18}, .options = {&Sequence_COMMON_force_onground_and_catch_player_optionDataSet}, .blend = {-1}},  // 17
    {.name = "ATTACK_CATCHHIT01_L", .category = kAttack, .steps = {1}, .options = {&kCatchHitAt8}},  // 18
    {.name = "ATTACK_CATCHHIT01_R", .category = kAttack, .steps = {4}, .options = {&kCatchHitAt8}},  // 19
    {.name = "ATTACK_CATCHHIT02_L", .category = kAttack, .steps = {7}, .options = {&kCatchHitAt10}},  // 20
    {.name = "ATTACK_CATCHHIT02_R", .category = kAttack, .steps = {10}, .options = {&kCatchHitAt10}},  // 21
    {.name = "ATTACK_CATCHHIT03", .category = kAttack, .steps = {13}, .options = {&kCatchHitAt10}},  // 22
    {.name = "ATTACK_CATCHHIT04_L", .category = kAttack, .steps = {16}, .options = {&kCatchHitAt15}},  // 23
    {.name = "ATTACK_CATCHHIT04_R", .category = kAttack, .steps = {19}, .options = {&kCatchHitAt15}},  // 24
    {.name = "ATTACK_RELEASE01_L", .category = kAttack, .steps = {2}, .options = {&kPlainRelease}},  // 25
    {.name = "ATTACK_RELEASE01_R", .category = kAttack, .steps = {5}, .options = {&kPlainRelease}},  // 26
    {.name = "ATTACK_RELEASE02_L", .category = kAttack, .steps = {8}, .options = {&kPlainRelease}},  // 27
    {.name = "ATTACK_RELEASE02_R", .category = kAttack, .steps = {8}, .options = {&kPlainRelease}},  // 28
    {.name = "ATTACK_RELEASE03", .category = kAttack, .steps = {14}, .options = {&kPlainRelease}},  // 29
    {.name = "ATTACK_RELEASE04_L", .category = kAttack, .steps = {17}, .options = {&kPlainRelease}},  // 30
    {.name = "ATTACK_RELEASE04_R", .category = kAttack, .steps = {20}, .options = {&kPlainRelease}},  // 31
    {.name = "DAMAGE_P01_L", .category = kDamage, .steps = {21}},  // 32
    {.name = "DAMAGE_P01_R", .category = kDamage, .steps = {21}},  // 33
    {.name = "DAMAGE_P02_L", .category = kDamage, .steps = {22}},  // 34
    {.name = "DAMAGE_P02_R", .category = kDamage, .steps = {22}},  // 35
    {.name = "DAMAGE_P03_L", .category = kDamage, .steps = {23}},  // 36
    {.name = "DAMAGE_P03_R", .category = kDamage, .steps = {23}},  // 37
    {.name = "DAMAGE_P04_L", .category = kDamage, .steps = {24}},  // 38
    {.name = "DAMAGE_P04_R", .category = kDamage, .steps = {24}},  // 39
    {.name = "DEAD01_L", .category = kDeath, .steps = {29}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 40
    {.name = "DEAD01_R", .category = kDeath, .steps = {29}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 41
    {.name = "DEAD02", .category = kDeath, .steps = {31}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 42
    {.name = "DEAD03", .category = kDeath, .steps = {32}, .options = {&Sequence_COMMON_death_optionDataSet}},  // 43
};
// clang-format on
static_assert(std::size(kSpiderWBRows) == Sequence_SpiderWB_Size);

// Rows differ in length, so their steps share a single array sized from the rows themselves. The
// rows list 48 steps: 42 rows have one each, APPEAR_SHOW04 and APPEAR_SHOW05 have three. Counted
// in row order, row 9 holds the tenth to twelfth step and row 11 the sixteenth, so a step's place
// stops matching its row number there. Adding a step to a row needs no count changed by hand, but
// its number must exist in Animation_SpiderWB, which runs from 0 to 46.
constexpr std::array<SSequenceAnim, stepTotal(kSpiderWBRows)> kSpiderWBSteps = expandSteps<stepTotal(kSpiderWBRows)>(kSpiderWBRows);
// The sequences are made from the same rows plus the address of the step array, so the steps have
// to be defined first and from the same rows. Static storage lets that address be part of a
// constant expression and keeps it valid for the whole run. The assert above ties the length: 44
// rows, numbered 0 to 43, must equal Sequence_SpiderWB_Size, so a new row needs that constant
// raised with it. It compares the count alone; swapping two rows still builds but changes what
// both numbers mean.
constexpr std::array<SSequence, Sequence_SpiderWB_Size> kSpiderWBSequences = expandSequences(kSpiderWBRows, kSpiderWBSteps.data());

}  // namespace
}  // namespace spiderdata

// Positions here matter to the spider's hit command too, which finds its attack by variant and
// sequence number in fixed rows for TYPE_WB. Number 18, ATTACK_CATCHHIT01_L, rides from frame 0,
// and at frame 8 its hit is looked up as attack 2 turned by +pi/6; number 19 gives attack 2 turned
// by -pi/6, and 22 gives attack 3 with no turn. A row inserted before these would shift them away
// from that lookup, where an unlisted number falls back to attack 0 at the body's angle.
constexpr std::array<const SSequence*, Sequence_SpiderWB_Size> Sequence_SpiderWB = spiderdata::pointersTo(spiderdata::kSpiderWBSequences);
// Names come from the same rows as the sequences, so a rename is one edit in the row: entry 22 is
// ATTACK_CATCHHIT03 in both tables. The animation table below is kept by hand instead, and the
// steps refer to it by position, so an entry inserted in the middle would shift the numbers after
// it. Plain and mirrored entries can share a file: 0 and 3 both use attack01a, for the left and
// right ATTACK_START01.
constexpr std::array<const char*, Sequence_SpiderWB_Size> Sequence_SpiderWB_NameTbl = spiderdata::namesOf(spiderdata::kSpiderWBRows);

// clang-format off
constexpr std::array<VRBEnemyAnimationTable, Animation_SpiderWB_Size> Animation_SpiderWB = {
    spiderdata::plain("kw_wspb_attack01a.ixo"),  // 0
    spiderdata::plain("kw_wspb_attack01b.ixo"),  // 1
    spiderdata::plain("kw_wspb_attack01c.ixo"),  // 2
    spiderdata::mirrored("kw_wspb_attack01a.ixo"),  // 3
    spiderdata::mirrored("kw_wspb_attack01b.ixo"),  // 4
    spiderdata::mirrored("kw_wspb_attack01c.ixo"),  // 5
    spiderdata::plain("kw_wspb_attack02a.ixo"),  // 6
    spiderdata::plain("kw_wspb_attack02b.ixo"),  // 7
    spiderdata::plain("kw_wspb_attack02c.ixo"),  // 8
    spiderdata::mirrored("kw_wspb_attack02a.ixo"),  // 9
    spiderdata::mirrored("kw_wspb_attack02b.ixo"),  // 10
    spiderdata::mirrored("kw_wspb_attack02c.ixo"),  // 11
    spiderdata::plain("kw_wspb_attack03a.ixo"),  // 12
    spiderdata::plain("kw_wspb_attack03b.ixo"),  // 13
    spiderdata::plain("kw_wspb_attack03c.ixo"),  // 14
    spiderdata::plain("kw_wspb_attack04a.ixo"),  // 15
    spiderdata::plain("kw_wspb_attack04b.ixo"),  // 16
    spiderdata::plain("kw_wspb_attack04c.ixo"),  // 17
    spiderdata::mirrored("kw_wspb_attack04a.ixo"),  // 18
    spiderdata::mirrored("kw_wspb_attack04b.ixo"),  // 19
    spiderdata::mirrored("kw_wspb_attack04c.ixo"),  // 20
    spiderdata::plain("kw_wspb_dam01.ixo"),  // 21
    spiderdata::plain("kw_wspb_dam02.ixo"),  // 22
    spiderdata::plain("kw_wspb_dam03.ixo"),  // 23
    spiderdata::plain("kw_wspb_dam04.ixo"),  // 24
    spiderdata::mirrored("kw_wspb_dam01.ixo"),  // 25
    spiderdata::mirrored("kw_wspb_dam02.ixo"),  // 26
    spiderdata::mirrored("kw_wspb_dam03.ixo"),  // 27
    spiderdata::mirrored("kw_wspb_dam04.ixo"),  // 28
    spiderdata::plain("kw_wspb_dead01.ixo"),  // 29
    spiderdata::mirrored("kw_wspb_dead01.ixo"),  // 30
    spiderdata::plain("kw_wspb_dead02.ixo"),  // 31
    spiderdata::plain("kw_wspb_dead03.ixo"),  // 32
    spiderdata::plain("kw_wspb_show01.ixo"),  // 33
    spiderdata::mirrored("kw_wspb_show01.ixo"),  // 34
    spiderdata::plain("kw_wspb_show02.ixo"),  // 35
    spiderdata::plain("kw_wspb_show03.ixo"),  // 36
    spiderdata::plain("kw_wspb_show04a.ixo"),  // 37
    spiderdata::plain("kw_wspb_show04b.ixo"),  // 38
    spiderdata::plain("kw_wspb_show04c.ixo"),  // 39
    spiderdata::plain("kw_wspb_show05a.ixo"),  // 40
    spiderdata::plain("kw_wspb_show05b.ixo"),  // 41
    spiderdata::plain("kw_wspb_show05c.ixo"),  // 42
    spiderdata::plain("kw_wspb_walk01.ixo"),  // 43
    spiderdata::plain("kw_wspb_walk02.ixo"),  // 44
    spiderdata::mirrored("kw_wspb_walk02.ixo"),  // 45
    spiderdata::plain("kw_wspb_jump01.ixo"),  // 46
};
// clang-format on
