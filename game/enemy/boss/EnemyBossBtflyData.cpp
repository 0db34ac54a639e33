// The butterfly boss's tables: animations, sequences with their timed
// option commands, the 59 collision rows and the 16 sight sets.
#include "game/enemy/boss/EnemyBossBtflyData.h"

using Sight = VRBEnemySightModule::SSightData;

// The sequence steps below refer to these rows by position, so inserting or moving a row means
// renumbering them. Rows 4 and 5 share one file: the second plays it mirrored, which gives the hit
// reaction for the other side.
const VRBEnemySOModule::SAnimationTable Animation_BossBtfly[Animation_BossBtfly_Size] = {
    // file                 mirrored
    {"kw_but_wing01.ixo", {0}},   // 0 wing01
    {"kw_but_wing02.ixo", {0}},   // 1 wing02
    {"kw_but_wing03a.ixo", {0}},  // 2 wing03a
    {"kw_but_wing03b.ixo", {0}},  // 3 wing03b
    {"kw_but_dam01.ixo", {0}},    // 4 dam01
    {"kw_but_dam01.ixo", {1}},    // 5 dam01_R
    {"kw_but_dam02.ixo", {0}},    // 6 dam02
};
// Runs parallel to the table above, entry by entry; a row added there needs its name at the same
// place here.
const char* const Anim_BossBtfly_NameTbl[Animation_BossBtfly_Size] = {"wing01",  "wing02", "wing03a", "wing03b",
                                                                     "dam01",   "dam01_R", "dam02"};

namespace {

// {frame, command, argument}
constexpr SAnimOptionData kWing01Options[] = {{0, BTFLY_OPT_CUE_AT_BOSS, {0x46f1f06}}};
constexpr SAnimOptionData kWing03aOptions[] = {{0, BTFLY_OPT_CUE_AT_BOSS, {0x46f1f07}}};
// Rows are in order of frame: the stream command at the start of the swing, then cues at frames 80
// and 203. Since each goes out as the animation passes its frame, a shorter animation would leave
// out the later ones.
constexpr SAnimOptionData kWing03bSwingOptions[] = {
    {0, BTFLY_OPT_OMQ, {10}}, {80, BTFLY_OPT_CUE_AT_BOSS, {0x70550c}}, {203, BTFLY_OPT_CUE_AT_BOSS, {7361797}}};
// Both rows sit on frame 0, so the two cues go out together as the reaction starts.
constexpr SAnimOptionData kDamage01Options[] = {{0, BTFLY_OPT_CUE_AT_BOSS, {0x46f1f01}}, {0, BTFLY_OPT_CUE_AT_BOSS, {0xff5508}}};
constexpr SAnimOptionData kDamage02Options[] = {{0, BTFLY_OPT_CUE_AT_BOSS, {0x46f1f02}}, {0, BTFLY_OPT_CUE_AT_BOSS, {0x705504}}};

// The leading number in these sets is the length of the option array and is written by hand.
// Change it along with the array: too small drops the last rows, too large reads past the end.
constexpr SAnimOptionDataSet kWing01Set = {1, kWing01Options};
constexpr SAnimOptionDataSet kWing03aSet = {1, kWing03aOptions};
constexpr SAnimOptionDataSet kWing03bSwingSet = {3, kWing03bSwingOptions};
constexpr SAnimOptionDataSet kDamage01Set = {2, kDamage01Options};
constexpr SAnimOptionDataSet kDamage02Set = {2, kDamage02Options};

// {animation row, speed, blend, options, loop}
constexpr SSequenceAnim kWing01Steps[] = {{0, 1.0f, -1, &kWing01Set, {1}}};
constexpr SSequenceAnim kWing03aSteps[] = {{2, 1.0f, -1, &kWing03aSet, {1}}};
// The one sequence with two steps: row 3 plays once, then row 2 loops with its own cue. It
// therefore settles into the same loop that WING03A plays from the start.
constexpr SSequenceAnim kWing03bSteps[] = {{3, 1.0f, -1, &kWing03bSwingSet, {0}}, {2, 1.0f, -1, &kWing03aSet, {1}}};
// A null option set means that this loop sends no timed commands.
constexpr SSequenceAnim kWing02Steps[] = {{1, 1.0f, -1, nullptr, {1}}};
constexpr SSequenceAnim kDamage01LSteps[] = {{4, 1.0f, -1, &kDamage01Set, {0}}};
// Differs from the left version only in the animation row, 5 for 4; the cues are shared, so a
// change to them reaches both sides.
constexpr SSequenceAnim kDamage01RSteps[] = {{5, 1.0f, -1, &kDamage01Set, {0}}};
constexpr SSequenceAnim kDamage02Steps[] = {{6, 1.0f, -1, &kDamage02Set, {0}}};
// Plays the same animation row as DAMAGE02 but without its options, so the two damage cues are not
// sent at death.
constexpr SSequenceAnim kDead01Steps[] = {{6, 1.0f, -1, nullptr, {0}}};

// Takes the priority from the category, so the two cannot disagree in a row. The step count is not
// checked against the table and must be its real length, as with the 2 of WING03B.
constexpr SSequence seq(s32 category, s32 steps, const SSequenceAnim* table) {
  return {category, vrbSequenceCategoryPriority(category), steps, table};
}
constexpr SSequence kWing01 = seq(VRB_SEQ_CATEGORY_NORMAL, 1, kWing01Steps);
constexpr SSequence kWing03a = seq(VRB_SEQ_CATEGORY_NORMAL, 1, kWing03aSteps);
constexpr SSequence kWing03b = seq(VRB_SEQ_CATEGORY_NORMAL, 2, kWing03bSteps);
// The only sequence here in the attack category; the other wing loops are normal, and so get that
// category's priority.
constexpr SSequence kWing02 = seq(VRB_SEQ_CATEGORY_ATTACK, 1, kWing02Steps);
constexpr SSequence kDamage01L = seq(VRB_SEQ_CATEGORY_DAMAGE, 1, kDamage01LSteps);
constexpr SSequence kDamage01R = seq(VRB_SEQ_CATEGORY_DAMAGE, 1, kDamage01RSteps);
constexpr SSequence kDamage02 = seq(VRB_SEQ_CATEGORY_DAMAGE, 1, kDamage02Steps);
constexpr SSequence kDead01 = seq(VRB_SEQ_CATEGORY_DEATH, 1, kDead01Steps);

// Every row: offset 0, camera value 0 and kind 3; wings and body radius 20
// and normal, the head (always last) radius 30 and large.
constexpr Sight wing(const char* joint) { return {joint, {0, 0, 0}, 20.0f, 0, 3, VRBEnemySightModule::TYPE_NORMAL}; }
// Kept as one shared row because it closes all the sight sets. The opening code picks out the head
// as the last sight to give it its own life, so new sights belong in front of it.
constexpr Sight kHead = {"j_buhead", {0, 0, 0}, 30.0f, 0, 3, VRBEnemySightModule::TYPE_LARGE};

// Left and right name the table, not the joints: these sets are built mainly on joints ending in
// _R. Within a level, variants a and b begin on different wing joints, so successive loops, which
// alternate between them, do not open the same targets.
constexpr Sight k_left0a[] = {wing("j_buhane_a1_R"), wing("j_buhane_a3_R"), kHead};
constexpr Sight k_left0b[] = {wing("j_buhane_a2_R"), wing("j_buhane_a4_R"), kHead};
constexpr Sight k_left1a[] = {wing("j_buhane_a1_R"), wing("j_buhane_a3_R"), wing("j_buhane_b1_R"), kHead};
constexpr Sight k_left1b[] = {wing("j_buhane_a2_R"), wing("j_buhane_b1_R"), wing("j_buhane_c4_R"), kHead};
// Level 2 has as many sights as level 1 but trades the third wing sight for one on the opposite
// wing. Set 1a ends its wings with b1_R, this one with a1_L, so the targets are spread over both
// sides.
constexpr Sight k_left2a[] = {wing("j_buhane_a1_R"), wing("j_buhane_a3_R"), wing("j_buhane_a1_L"), kHead};
constexpr Sight k_left2b[] = {wing("j_buhane_a2_R"), wing("j_buhane_b1_R"), wing("j_buhane_a2_L"), kHead};
// Level 3 is level 1 with j_bubody_1 added before the head, which makes five sights, the largest
// set.
constexpr Sight k_left3a[] = {wing("j_buhane_a1_R"), wing("j_buhane_a3_R"), wing("j_buhane_b1_R"), wing("j_bubody_1"), kHead};
constexpr Sight k_left3b[] = {wing("j_buhane_a2_R"), wing("j_buhane_b1_R"), wing("j_buhane_c4_R"), wing("j_bubody_1"), kHead};
// From here on the sets mirror the left ones row by row, with _R and _L exchanged; j_bubody_1 and
// the head have no side and stay as they are. A change to a left set needs the same change in its
// twin to keep the two loops equal.
constexpr Sight k_right0a[] = {wing("j_buhane_a1_L"), wing("j_buhane_a3_L"), kHead};
constexpr Sight k_right0b[] = {wing("j_buhane_a2_L"), wing("j_buhane_a4_L"), kHead};
constexpr Sight k_right1a[] = {wing("j_buhane_a1_L"), wing("j_buhane_a3_L"), wing("j_buhane_b1_L"), kHead};
constexpr Sight k_right1b[] = {wing("j_buhane_a2_L"), wing("j_buhane_b1_L"), wing("j_buhane_c4_L"), kHead};
constexpr Sight k_right2a[] = {wing("j_buhane_a1_L"), wing("j_buhane_a3_L"), wing("j_buhane_a1_R"), kHead};
constexpr Sight k_right2b[] = {wing("j_buhane_a2_L"), wing("j_buhane_b1_L"), wing("j_buhane_a2_R"), kHead};
constexpr Sight k_right3a[] = {wing("j_buhane_a1_L"), wing("j_buhane_a3_L"), wing("j_buhane_b1_L"), wing("j_bubody_1"), kHead};
constexpr Sight k_right3b[] = {wing("j_buhane_a2_L"), wing("j_buhane_b1_L"), wing("j_buhane_c4_L"), wing("j_bubody_1"), kHead};

}  // namespace

// The position in this list is the sequence's index: WING01 is 0, DAMAGE02 is 6 and DEAD01 is 7.
// Reordering it would make callers that start a sequence by index play another one.
const SSequence* const Sequence_BossBtfly[Sequence_BossBtfly_Size] = {
    &kWing01, &kWing03a, &kWing03b, &kWing02, &kDamage01L, &kDamage01R, &kDamage02, &kDead01};
// Has to stay in the order of the list above, since a name and its sequence are matched by
// position alone.
const char* const Sequence_BossBtfly_NameTbl[Sequence_BossBtfly_Size] = {
    "WING01", "WING03A", "WING03B", "WING02", "DAMAGE01_L", "DAMAGE01_R", "DAMAGE02", "DEAD01"};

// Each row ties a collision piece to the joint it belongs to, and the file name is that joint's
// name behind a fixed prefix. The pieces cover the body, both wings, the head and the legs. All
// joints used by the sights above have a row here, so a sight put on a new joint should be checked
// against this table.
const VRBEnemyCollisionModelModule::SDataTable Collision_BossBtfly[Collision_BossBtfly_Size] = {
    {"enemy/su_butterfly_col/col_colli_j_bubody_1.pvo", "j_bubody_1"},
    {"enemy/su_butterfly_col/col_colli_j_bubody_2.pvo", "j_bubody_2"},
    {"enemy/su_butterfly_col/col_colli_j_bubody_3.pvo", "j_bubody_3"},
    {"enemy/su_butterfly_col/col_colli_j_bubody_4.pvo", "j_bubody_4"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_a1_L.pvo", "j_buhane_a1_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_a1_R.pvo", "j_buhane_a1_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_a2_L.pvo", "j_buhane_a2_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_a2_R.pvo", "j_buhane_a2_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_a3_L.pvo", "j_buhane_a3_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_a3_R.pvo", "j_buhane_a3_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_a4_L.pvo", "j_buhane_a4_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_a4_R.pvo", "j_buhane_a4_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_a5_L.pvo", "j_buhane_a5_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_a5_R.pvo", "j_buhane_a5_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_b1_L.pvo", "j_buhane_b1_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_b1_R.pvo", "j_buhane_b1_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_b2_L.pvo", "j_buhane_b2_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_b2_R.pvo", "j_buhane_b2_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_b3_L.pvo", "j_buhane_b3_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_b3_R.pvo", "j_buhane_b3_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_b4_L.pvo", "j_buhane_b4_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_b4_R.pvo", "j_buhane_b4_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_b5_L.pvo", "j_buhane_b5_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_b5_R.pvo", "j_buhane_b5_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_c1_L.pvo", "j_buhane_c1_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_c1_R.pvo", "j_buhane_c1_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_c2_L.pvo", "j_buhane_c2_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_c2_R.pvo", "j_buhane_c2_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_c3_L.pvo", "j_buhane_c3_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_c3_R.pvo", "j_buhane_c3_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_c4_L.pvo", "j_buhane_c4_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_c4_R.pvo", "j_buhane_c4_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_c5_L.pvo", "j_buhane_c5_L"},
    {"enemy/su_butterfly_col/col_colli_j_buhane_c5_R.pvo", "j_buhane_c5_R"},
    {"enemy/su_butterfly_col/col_colli_j_buhead.pvo", "j_buhead"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_a1_L.pvo", "j_buleg_a1_L"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_a1_R.pvo", "j_buleg_a1_R"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_a2_L.pvo", "j_buleg_a2_L"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_a2_R.pvo", "j_buleg_a2_R"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_a3_L.pvo", "j_buleg_a3_L"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_a3_R.pvo", "j_buleg_a3_R"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_a4_L.pvo", "j_buleg_a4_L"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_a4_R.pvo", "j_buleg_a4_R"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_b1_L.pvo", "j_buleg_b1_L"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_b1_R.pvo", "j_buleg_b1_R"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_b2_L.pvo", "j_buleg_b2_L"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_b2_R.pvo", "j_buleg_b2_R"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_b3_L.pvo", "j_buleg_b3_L"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_b3_R.pvo", "j_buleg_b3_R"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_b4_L.pvo", "j_buleg_b4_L"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_b4_R.pvo", "j_buleg_b4_R"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_c1_L.pvo", "j_buleg_c1_L"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_c1_R.pvo", "j_buleg_c1_R"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_c2_L.pvo", "j_buleg_c2_L"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_c2_R.pvo", "j_buleg_c2_R"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_c3_L.pvo", "j_buleg_c3_L"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_c3_R.pvo", "j_buleg_c3_R"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_c4_L.pvo", "j_buleg_c4_L"},
    {"enemy/su_butterfly_col/col_colli_j_buleg_c4_R.pvo", "j_buleg_c4_R"},
};

// Entry i: level i / 2, variant a for even i and b for odd i.
const BtflySightSet Sight_BossBtfly_L[kBtflySightSets] = {{3, k_left0a}, {3, k_left0b}, {4, k_left1a}, {4, k_left1b}, {4, k_left2a}, {4, k_left2b}, {5, k_left3a}, {5, k_left3b}};
// Indexed by getSightTypeDifficulty, whose clamp to 0 to 7 fits the eight entries. Index 5 is
// level 2, variant b, so it picks k_right2b with its four sights. The counts include the head and
// are written by hand, so they must follow any change in a set's length; a count one too small
// would cut off the head.
const BtflySightSet Sight_BossBtfly_R[kBtflySightSets] = {{3, k_right0a}, {3, k_right0b}, {4, k_right1a}, {4, k_right1b}, {4, k_right2a}, {4, k_right2b}, {5, k_right3a}, {5, k_right3b}};
