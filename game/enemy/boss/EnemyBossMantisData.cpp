// The mantis boss's constant tables. Rows are written once and expanded
// into the framework's records; the id arithmetic the behaviour relies on
// is checked here at compile time.
#include <array>
#include <string_view>

#include "game/enemy/boss/EnemyBossMantisLocal.h"

using SSightData = VRBEnemySightModule::SSightData;

namespace {

// --- sequences ---------------------------------------------------------------

struct MantisSeqRow {
  // The bare list name without the SEQ_ prefix, as the macro's # operator gives it. The
  // compile-time checks below look rows up by this text.
  const char* name;
  s32 category;
  s32 animation;
  s32 blend;
  u32 loop;
};

// The macro list is expanded here and again for the two exported tables below, so a sequence is
// added or moved in one place only. The row order is the id order that the checks rely on.
constexpr MantisSeqRow kSeqRows[] = {
#define VRB_MANTIS_SEQ_ROW(name, category, animation, blend, loop) {#name, category, animation, blend, loop},
    VRB_MANTIS_SEQUENCES(VRB_MANTIS_SEQ_ROW)
#undef VRB_MANTIS_SEQ_ROW
};
// The builders below index kSeqRows with every i below SEQ_NUM, so the list must have exactly that
// many rows.
static_assert(std::size(kSeqRows) == SEQ_NUM);

// Each sequence here consists of a single animation step, so row i becomes step i. The loop value
// goes into the nested braces of the record, and the speed is 1 for all rows.
constexpr std::array<SSequenceAnim, SEQ_NUM> makeSteps() {
  std::array<SSequenceAnim, SEQ_NUM> out{};
  for (int i = 0; i < SEQ_NUM; ++i) {
    out[i] = {kSeqRows[i].animation, 1.0f, kSeqRows[i].blend, nullptr, {kSeqRows[i].loop}};
  }
  return out;
}
// Has static storage, so the address of each step is a constant that makeSequences can store at
// compile time. A local array would not do.
constexpr std::array<SSequenceAnim, SEQ_NUM> kSteps = makeSteps();

constexpr std::array<SSequence, SEQ_NUM> makeSequences() {
  std::array<SSequence, SEQ_NUM> out{};
  for (int i = 0; i < SEQ_NUM; ++i) {
    // Only the category is written in a row; the priority is worked out from it, so the two cannot
    // drift apart. The 1 is the number of steps, matching the single step at &kSteps[i].
    out[i] = {kSeqRows[i].category, vrbSequenceCategoryPriority(kSeqRows[i].category), 1, &kSteps[i]};
  }
  return out;
}
constexpr std::array<SSequence, SEQ_NUM> kSequences = makeSequences();

// A linear search at compile time, with -1 for a name that is not in the list. Two misspelt names
// still fail the checks below, since -1 is neither -1 + 1 nor -1 + 2.
constexpr int seqId(std::string_view name) {
  for (int i = 0; i < SEQ_NUM; ++i) {
    if (name == kSeqRows[i].name) return i;
  }
  return -1;
}

// Every right-hand sequence whose left twin exists (the same name ending in
// L) is followed by it. The ground strike is the exception: its centre and
// side variants come in pairs per side, so its left side is + 2.
constexpr bool leftFollowsRight() {
  for (int i = 0; i < SEQ_NUM; ++i) {
    const std::string_view name = kSeqRows[i].name;
    // The empty test must come first, because back() on an empty view is undefined. The ATTACK5
    // names are left out here and have their own check below.
    if (name.empty() || name.back() != 'R' || name.substr(0, 7) == "ATTACK5") continue;
    // Searches the whole list, not just the next row, so a twin that stands elsewhere is found and
    // reported. A name with no twin passes: one ending in _MIR would need a partner ending in
    // _MIL, and there is none.
    for (int j = 0; j < SEQ_NUM; ++j) {
      const std::string_view other = kSeqRows[j].name;
      // Same length and same text up to the last letter, which must be L. For WALK01R in row i
      // this finds WALK01L, and it is accepted only in row i + 1.
      if (other.size() == name.size() && other.substr(0, other.size() - 1) == name.substr(0, name.size() - 1) &&
          other.back() == 'L' && j != i + 1) {
        return false;
      }
    }
  }
  return true;
}
// The AI picks a side by adding m_iSide, 0 or 1, to a right-hand id, as in SEQ_WALK01R + m_iSide.
// A row put between the twins would make it play the wrong sequence, so the build stops instead.
static_assert(leftFollowsRight(), "a left-hand sequence must follow its right-hand one");
// Keeps the step of 2 between the sides of the ground strike, for the centre and the side variant
// separately.
static_assert(seqId("ATTACK5LC") == seqId("ATTACK5RC") + 2 && seqId("ATTACK5L") == seqId("ATTACK5R") + 2);

// The kidnap sequence of side s, character c and step k is named
// <step prefix><"L" for the left arm><"_RIK" or "_MIR">.
constexpr bool kidnapNamesMatch() {
  // The order of these prefixes is the step number k, and the order of the characters below is c.
  // Both must agree with vrbMantisKidnapSeq.
  constexpr std::string_view prefix[4] = {"ATTACK6A", "ATTACK6B", "ATTACK6C", "DAMAGE13B"};
  constexpr std::string_view chara[2] = {"_RIK", "_MIR"};
  for (int s = 0; s < 2; ++s) {
    for (int c = 0; c < 2; ++c) {
      for (int k = 0; k < 4; ++k) {
        // Takes the name at the computed id and peels it from the front. Side 1, character 1, step
        // 0 is 52 + 4 + 8 + 0 = 64; ATTACK6AL_MIR loses ATTACK6A, then L, and leaves _MIR.
        const std::string_view name = kSeqRows[vrbMantisKidnapSeq(s, c, k)].name;
        std::string_view rest = name;
        if (rest.substr(0, prefix[k].size()) != prefix[k]) return false;
        rest.remove_prefix(prefix[k].size());
        // Only the left arm has the extra L. For side 0 nothing is removed, so a stray L stays in
        // the rest and fails the comparison below.
        if (s == 1) {
          if (rest.empty() || rest.front() != 'L') return false;
          rest.remove_prefix(1);
        }
        // Compares all that is left, so a longer name with the right beginning does not pass.
        if (rest != chara[c]) return false;
      }
    }
  }
  return true;
}
static_assert(kidnapNamesMatch(), "kidnap sequences are 52 + 4 side + 8 character + step");
// Fixes the ids at which the groups start. The damage pairs further down are written as plain
// numbers, so a row inserted earlier in the list would shift their meaning; these checks stop the
// build for a shift at or before these rows.
static_assert(seqId("ATTACK6A_RIK") == 52 && seqId("ATTACK9A") == 68 && seqId("DEAD") == 76);
// The left twin ends in an underscore, not in L, so leftFollowsRight does not see it. phase3 adds
// m_iSide to SEQ_ATTACK9A and needs the twin to be the next id.
static_assert(seqId("ATTACK9A_") == seqId("ATTACK9A") + 1, "the take-off's left twin follows it");

// Turns the array of records into an array of pointers, the form in which the exported table holds
// its sequences.
constexpr std::array<const SSequence*, SEQ_NUM> makeSequencePointers() {
  std::array<const SSequence*, SEQ_NUM> out{};
  for (int i = 0; i < SEQ_NUM; ++i) out[i] = &kSequences[i];
  return out;
}
constexpr std::array<const SSequence*, SEQ_NUM> kSequencePointers = makeSequencePointers();

// --- sight rows --------------------------------------------------------------

constexpr s32 T1 = VRBEnemySightModule::TYPE_NORMAL;
// Used by the two-player sets of the ground fight.
constexpr s32 T3 = VRBEnemySightModule::TYPE_MANTIS_SPOT;
// Used by the single spot of phase 5.
constexpr s32 T4 = VRBEnemySightModule::TYPE_MANTIS_LAST;

// joint  offset  radius  camera value, kind  type
constexpr SSightData Sight_BossMantis_phase_1[3] = {
    {"j_head", {2, 2, 3}, 3, 0, 3, T1}, {"j_head", {2, 2, -3}, 3, 0, 3, T1}, {"j_head", {6, -2, 0}, 3, 0, 3, T1}};
// Head, last body joint and both wings. The two wing rows have the same offset and differ only in
// the joint, so a change to one belongs in the other as well.
constexpr SSightData Sight_BossMantis_phase_1_2nd[4] = {{"j_head", {0, 1, 0}, 6, 0, 3, T1},
                                                        {"j_body_6", {0, 1, 0}, 5, 0, 3, T1},
                                                        {"j_hane_a1_L", {-30, -3, 0}, 5, 0, 3, T1},
                                                        {"j_hane_a1_R", {-30, -3, 0}, 5, 0, 3, T1}};
// Centre, right and left share the head joint and the radius; right and left differ only in the
// sign of z, +3 and -3.
constexpr SSightData Sight_BossMantis_phase_2_center[1] = {{"j_head", {0, 1, 0}, 5.4f, 0, 3, T1}};
constexpr SSightData Sight_BossMantis_phase_2_right[1] = {{"j_head", {2, 2, 3}, 5.4f, 0, 3, T1}};
constexpr SSightData Sight_BossMantis_phase_2_left[1] = {{"j_head", {2, 2, -3}, 5.4f, 0, 3, T1}};
// The second round moves from the head to the body and the third foreleg joints. Here the side
// comes from the joint name, and the right and left offsets are the same.
constexpr SSightData Sight_BossMantis_phase_2_center_2nd[1] = {{"j_body_1", {-2, -5, 0}, 5.4f, 0, 3, T1}};
constexpr SSightData Sight_BossMantis_phase_2_right_2nd[1] = {{"j_leg_a3_R", {7, 0, 0}, 5.4f, 0, 3, T1}};
constexpr SSightData Sight_BossMantis_phase_2_left_2nd[1] = {{"j_leg_a3_L", {7, 0, 0}, 5.4f, 0, 3, T1}};
// Four small spots round the head, all on one joint, so they move together with it.
constexpr SSightData Sight_BossMantis_phase_3_01[4] = {{"j_head", {2, 2, 3}, 3, 0, 3, T1},
                                                       {"j_head", {2, 2, -3}, 3, 0, 3, T1},
                                                       {"j_head", {-3, 2, 0}, 3, 0, 3, T1},
                                                       {"j_head", {6, -2, 0}, 3, 0, 3, T1}};
constexpr SSightData Sight_BossMantis_phase_3_02[3] = {
    {"j_body_2", {0, 0, 0}, 6, 0, 3, T1}, {"j_head", {0, 0, 0}, 6, 0, 3, T1}, {"j_body_6", {0, 0, 0}, 10.5f, 0, 3, T1}};
// The largest set of the ground fight. Its order is both forelegs, two head spots, then the body,
// and the damage pairs for this set are listed in the same order.
constexpr SSightData Sight_BossMantis_phase_3_03[5] = {{"j_leg_a1_L", {0, 0, 0}, 6, 0, 3, T1},
                                                       {"j_leg_a1_R", {0, 0, 0}, 6, 0, 3, T1},
                                                       {"j_head", {2, 2, 3}, 4.5f, 0, 3, T1},
                                                       {"j_head", {2, 2, -3}, 4.5f, 0, 3, T1},
                                                       {"j_body_5", {0, 0, 0}, 6, 0, 3, T1}};
// Mind the joints: this set sits on the right foreleg, while the one with _R in its name sits on
// the left.
constexpr SSightData Sight_BossMantis_phase_3_2P[1] = {{"j_leg_a1_R", {16, 0, 0}, 8, 0, 3, T3}};
constexpr SSightData Sight_BossMantis_phase_3_2P_R[1] = {{"j_leg_a1_L", {16, 0, 0}, 8, 0, 3, T3}};

}  // namespace

// Each entry is looked up through its SEQ_ id while the list gives its place, so the position in
// the table and the id go together. The pointers lead to constants with static storage and stay
// valid for the whole run.
const SSequence* const Sequence_BossMantis[SEQ_NUM] = {
#define VRB_MANTIS_SEQ_PTR(name, category, animation, blend, loop) kSequencePointers[SEQ_##name],
    VRB_MANTIS_SEQUENCES(VRB_MANTIS_SEQ_PTR)
#undef VRB_MANTIS_SEQ_PTR
};

// Expanded from the same list, so an id finds its sequence and its name at the same index.
const char* Sequence_BossMantis_NameTbl[SEQ_NUM] = {
#define VRB_MANTIS_SEQ_NAME(name, category, animation, blend, loop) #name,
    VRB_MANTIS_SEQUENCES(VRB_MANTIS_SEQ_NAME)
#undef VRB_MANTIS_SEQ_NAME
};

// --- animations ----------------------------------------------------------------

// A row plays "kw_man_<name>.ixo"; a mirrored row (debug name <name>_R)
// plays its right-hand twin's file mirrored.
// clang-format off
#define VRB_MANTIS_ANIMATIONS(X, M)                                                              \
  X(attack01c) X(attack01r) M(attack01r) X(attack05c) X(attack05r) M(attack05c) M(attack05r)     \
  X(attack09a) M(attack09a) X(attack09b) X(attack09c) X(dam01) X(dam02r) M(dam02r) X(dam03r)     \
  M(dam03r) X(dam04) X(dam05r) M(dam05r) X(dam06r) M(dam06r) X(dam07r) M(dam07r) X(dam08r)       \
  M(dam08r) X(dam09r) M(dam09r) X(dam14c) X(dam14r) M(dam14r) X(dam15) X(run01) X(run01r)        \
  M(run01r) X(wait01r) M(wait01r) X(wait02r) M(wait02r) X(wait03r) M(wait03r) X(wait04r)         \
  M(wait04r) X(walk01r) M(walk01r) X(walk02r) M(walk02r) X(attack_b06a) X(attack_b06b)           \
  X(attack_b06c) X(dam_b13) X(attack_n06a) M(attack_b06a) M(attack_b06b) M(attack_b06c)          \
  M(dam_b13) M(attack_n06a) X(jump01a) X(jump01b) X(jump01c) X(attack02) X(attack03c)            \
  X(attack03r) M(attack03r) X(attack04c) X(attack04r) M(attack04r) X(jump02)
// clang-format on

#define VRB_MANTIS_ANIM_FILE(name) {"kw_man_" #name ".ixo", {0}},
// A mirrored row names the same file as its twin; only the 1 in the braces sets it apart.
// M(attack01r) therefore needs no file of its own.
#define VRB_MANTIS_ANIM_MIRROR(name) {"kw_man_" #name ".ixo", {1}},
// The list takes two macros, X for plain and M for mirrored rows, so that this table and the name
// table can expand it differently and still keep the same order.
const VRBEnemySOModule::SAnimationTable Animation_BossMantis[Animation_BossMantis_Size] = {
    VRB_MANTIS_ANIMATIONS(VRB_MANTIS_ANIM_FILE, VRB_MANTIS_ANIM_MIRROR)};
#undef VRB_MANTIS_ANIM_FILE
#undef VRB_MANTIS_ANIM_MIRROR

#define VRB_MANTIS_ANIM_NAME(name) #name,
// Two adjacent string literals join into one, so M(attack01r) becomes "attack01r_R" and can be
// told from the plain "attack01r".
#define VRB_MANTIS_ANIM_NAME_R(name) #name "_R",
const char* const Anim_BossMantis_NameTbl[Animation_BossMantis_Size] = {
    VRB_MANTIS_ANIMATIONS(VRB_MANTIS_ANIM_NAME, VRB_MANTIS_ANIM_NAME_R)};
#undef VRB_MANTIS_ANIM_NAME
#undef VRB_MANTIS_ANIM_NAME_R

#define VRB_MANTIS_ANIM_COUNT(name) +1
// Every row expands to +1, so the sum is the number of rows. Without this check a list that is too
// short would compile, and the rest of both tables would be filled with zeros and null names.
static_assert(0 VRB_MANTIS_ANIMATIONS(VRB_MANTIS_ANIM_COUNT, VRB_MANTIS_ANIM_COUNT) == Animation_BossMantis_Size);
#undef VRB_MANTIS_ANIM_COUNT

// --- collision -------------------------------------------------------------------

// The body, head and wing joints carry their own box; each right leg joint
// uses its left twin's.
#define VRB_MANTIS_COLLI(joint) {"is_col/col_colli_" #joint ".pvo", #joint},
// One use makes two rows: j_leg_a1 gives the file col_colli_j_leg_a1_L.pvo first for joint
// j_leg_a1_L and then for j_leg_a1_R.
#define VRB_MANTIS_COLLI_LEG(joint) \
  {"is_col/col_colli_" #joint "_L.pvo", #joint "_L"}, {"is_col/col_colli_" #joint "_L.pvo", #joint "_R"},
// Eight single joints and eleven leg pairs make 8 + 2 * 11 = 30 rows. There is no count check as
// for the animations: too many rows fail to compile, but missing ones would be left as zeros.
const VRBEnemyCollisionModelModule::SDataTable Collision_BossMantis[Collision_BossMantis_Size] = {
    VRB_MANTIS_COLLI(j_body_1) VRB_MANTIS_COLLI(j_body_2) VRB_MANTIS_COLLI(j_body_3) VRB_MANTIS_COLLI(j_body_4)
        VRB_MANTIS_COLLI(j_body_5) VRB_MANTIS_COLLI(j_head) VRB_MANTIS_COLLI(j_hane_a1_L)
            VRB_MANTIS_COLLI(j_hane_a1_R) VRB_MANTIS_COLLI_LEG(j_leg_a1) VRB_MANTIS_COLLI_LEG(j_leg_a2)
                VRB_MANTIS_COLLI_LEG(j_leg_a3) VRB_MANTIS_COLLI_LEG(j_leg_b1) VRB_MANTIS_COLLI_LEG(j_leg_b2)
                    VRB_MANTIS_COLLI_LEG(j_leg_b3) VRB_MANTIS_COLLI_LEG(j_leg_b4) VRB_MANTIS_COLLI_LEG(j_leg_c1)
                        VRB_MANTIS_COLLI_LEG(j_leg_c2) VRB_MANTIS_COLLI_LEG(j_leg_c3)
                            VRB_MANTIS_COLLI_LEG(j_leg_c4)};
#undef VRB_MANTIS_COLLI
#undef VRB_MANTIS_COLLI_LEG

// The values are matched to the members by position. Each size stands just before its table, so a
// new table needs both in the right place.
const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyBossMantisData = {
    TEnemyBossMantis::kKind,
    TEnemyBossMantis::kModel,
    Sequence_BossMantis_Size,
    Sequence_BossMantis,
    Animation_BossMantis_Size,
    Animation_BossMantis,
    Collision_BossMantis_Size,
    Collision_BossMantis,
    Sequence_BossMantis_NameTbl};

// --- kidnap sub-models ---------------------------------------------------------------

const VRBEnemyAnimationTable BossMantis_Anim_Rik[kMantisKidnapRows] = {
    {"kw_rik_attack_b06a.ixo", {0}}, {"kw_rik_attack_b06b.ixo", {0}}, {"kw_rik_attack_b06c.ixo", {0}},
    {"kw_rik_dam13.ixo", {0}},       {"kw_rik_attack_b07a.ixo", {0}}, {"kw_rik_attack_b07b.ixo", {0}},
    {"kw_rik_attack_b07c.ixo", {0}}, {"kw_rik_dam14.ixo", {0}}};
// Runs parallel to the table above, row for row, so that one row number means the same moment for
// either character. Rows 0 to 3 and 4 to 7 each go grab, hold, finish, hit.
const VRBEnemyAnimationTable BossMantis_Anim_Mirel[kMantisKidnapRows] = {
    {"kw_mire_attack_n06a.ixo", {0}}, {"kw_mire_attack_n06b.ixo", {0}}, {"kw_mire_attack_n06c.ixo", {0}},
    {"kw_mire_dam13.ixo", {0}},       {"kw_mire_attack_n07a.ixo", {0}}, {"kw_mire_attack_n07b.ixo", {0}},
    {"kw_mire_attack_n07c.ixo", {0}}, {"kw_mire_dam14.ixo", {0}}};

// Row n plays animation n: the grab (0, 4) once and on into the hold loop
// (1, 5); the finish (2, 6) and the hit (3, 7) once. Rows 0-3 go with the
// right arm, 4-7 with the left.
// animation  speed  mode (1 once, 2 loop)  chain
#define VRB_MANTIS_KIDNAP_ROWS                                                                            \
  {{0, 1.0f, 1, 1}, {1, 1.0f, 2, 0}, {2, 1.0f, 1, 0}, {3, 1.0f, 1, 0}, {4, 1.0f, 1, 1}, {5, 1.0f, 2, 0}, \
   {6, 1.0f, 1, 0}, {7, 1.0f, 1, 0}}
// Both characters use the same rows, so their timing cannot differ. The grab in row 0 plays once
// and, through its chain value 1, goes on into row 1, which loops; row 4 leads into row 5 in the
// same way.
const VRBSOModule::SSimpleAnimationTable BossMantis_AnimTable_Rik[kMantisKidnapRows] = VRB_MANTIS_KIDNAP_ROWS;
const VRBSOModule::SSimpleAnimationTable BossMantis_AnimTable_Mirel[kMantisKidnapRows] = VRB_MANTIS_KIDNAP_ROWS;
#undef VRB_MANTIS_KIDNAP_ROWS
// Counts the ids of one character from the first right-arm step to the last left-arm step: 60 to
// 67, which is 8, one for each row of the kidnap tables.
static_assert(SEQ_DAMAGE13BL_MIR - SEQ_ATTACK6A_MIR + 1 == kMantisKidnapRows, "a kidnap row per sequence");

// --- sight sets ----------------------------------------------------------------------

const SSightData Sight_BossMantis_phase_4[1] = {{"j_head", {0, 1, 0}, 6, 0, 3, T1}};
// The same spot as in the first set, with the radius down from 6 to 5.
const SSightData Sight_BossMantis_phase_4_2nd[1] = {{"j_head", {0, 1, 0}, 5, 0, 3, T1}};
// Same joint, offset and radius as the first phase-4 set; only the type differs.
const SSightData Sight_BossMantis_phase_5[1] = {{"j_head", {0, 1, 0}, 6, 0, 3, T4}};

// The number in each set is written by hand and must equal the length of the array beside it, here
// 3 and 4. The compiler does not compare them, so a spot added to an array also needs a new count
// here.
const SMantisSightSet Sight_BossMantis_phase1[2] = {{3, Sight_BossMantis_phase_1}, {4, Sight_BossMantis_phase_1_2nd}};
// The first three sets are centre, right and left, and the second round repeats that order, so the
// later version of set i stands at i + 3.
const SMantisSightSet Sight_BossMantis_phase2[6] = {
    {1, Sight_BossMantis_phase_2_center},     {1, Sight_BossMantis_phase_2_right},
    {1, Sight_BossMantis_phase_2_left},       {1, Sight_BossMantis_phase_2_center_2nd},
    {1, Sight_BossMantis_phase_2_right_2nd}, {1, Sight_BossMantis_phase_2_left_2nd}};
// The counts 4, 3 and 5 belong to the three arrays in this order, and the damage pointers for
// phase 3 follow the same order.
const SMantisSightSet Sight_BossMantis_phase3[3] = {
    {4, Sight_BossMantis_phase_3_01}, {3, Sight_BossMantis_phase_3_02}, {5, Sight_BossMantis_phase_3_03}};
const SMantisSightSet Sight_BossMantis_phase3_2P[2] = {{1, Sight_BossMantis_phase_3_2P},
                                                       {1, Sight_BossMantis_phase_3_2P_R}};
const SMantisSightSet Sight_BossMantis_phase4[2] = {{1, Sight_BossMantis_phase_4}, {1, Sight_BossMantis_phase_4_2nd}};
const SMantisSightSet Sight_BossMantis_phase5[1] = {{1, Sight_BossMantis_phase_5}};

// --- damage pairs ----------------------------------------------------------------------

const SMantisDamagePair damage_sequence_id_mantis_phase1[3] = {{9, 14}, {10, 15}, {9, 14}};
// The damage arrays run parallel to the sight arrays: one pair for each spot, in the same order.
// This one has four pairs for the four spots of Sight_BossMantis_phase_1_2nd, so spots and pairs
// must be added or moved together.
const SMantisDamagePair damage_sequence_id_mantis_phase1_2nd[4] = {{8, 14}, {13, 15}, {12, 15}, {11, 14}};
// The three single pairs match those used for the same places elsewhere: 9 with 14 goes with the
// head spot at z +3 and 10 with 15 with the one at z -3, just as in the first two rows of phase 1.
const SMantisDamagePair damage_sequence_id_mantis_phase2_center[1] = {{8, 14}};
const SMantisDamagePair damage_sequence_id_mantis_phase2_right[1] = {{9, 14}};
const SMantisDamagePair damage_sequence_id_mantis_phase2_left[1] = {{10, 15}};
// All four head spots share one pair, yet it is repeated so that the spot index still finds a row.
const SMantisDamagePair damage_sequence_id_mantis_phase3_01[4] = {{44, 50}, {44, 50}, {44, 50}, {44, 50}};
const SMantisDamagePair damage_sequence_id_mantis_phase3_02[3] = {{48, 50}, {46, 50}, {46, 50}};
// In the order of Sight_BossMantis_phase_3_03: 46 for the two forelegs, 44 for the two head spots,
// 48 for the body.
const SMantisDamagePair damage_sequence_id_mantis_phase3_03[5] = {{46, 50}, {46, 50}, {44, 50}, {44, 50}, {48, 50}};
const SMantisDamagePair damage_sequence_id_mantis_phase3_2P[1] = {{48, 55}};
// Both numbers are 75, the id just before DEAD, which the check above fixes at 76. The flight
// phases use this same pair throughout.
const SMantisDamagePair damage_sequence_id_mantis_phase4[1] = {{75, 75}};
const SMantisDamagePair damage_sequence_id_mantis_phase4_2nd[1] = {{75, 75}};
const SMantisDamagePair damage_sequence_id_mantis_phase5[1] = {{75, 75}};
// Indexed like Sight_BossMantis_phase3, so one index picks a set of spots and its pairs. The
// entries are bare pointers without a length; the count has to come from the sight set.
const SMantisDamagePair* const damage_sequence_id_mantis_phase3_ptr[3] = {
    damage_sequence_id_mantis_phase3_01, damage_sequence_id_mantis_phase3_02, damage_sequence_id_mantis_phase3_03};
// The same arrangement for the two sets of Sight_BossMantis_phase4, first set first.
const SMantisDamagePair* const damage_sequence_id_mantis_phase4_ptr[2] = {damage_sequence_id_mantis_phase4,
                                                                          damage_sequence_id_mantis_phase4_2nd};

// --- life floors and seat rows ------------------------------------------------------------

// threshold  floor  area  (unused)
const SMantisLifeRow life_table[8] = {
    {0.0f, 0.95f, nullptr, 0},        {0.7f, 0.65f, "parts04b_01", 0}, {0.6f, 0.55f, "parts04d_01", 0},
    {0.25f, 0.2f, nullptr, 0},        {0.25f, 0.17f, nullptr, 0},      {0.1f, 0.05f, nullptr, 0},
    {0.02f, 0.01f, nullptr, 0},       {0.01f, 0.0f, nullptr, 0}};

// type  a  b  c  air kind  air-time row  -1  -1
const SMantisSeatRow DataBossMantis_SeatVib[10] = {
    {7, 0, 1, 70, 0, 0, -1, -1},      // 0 the first jump's landing
    {7, 1, 2, 90, 0, 0, -1, -1},      // 1 the second jump's landing, a base vibration
    {-1, -1, -1, -1, 11, 1, -1, -1},  // 2 not used
    {-1, -1, -1, -1, 11, 2, -1, -1},  // 3 not used
    {9, -1, 3, 60, 4, 1, -1, -1},     // 4 the kidnap grab
    {8, 1, 3, 0, 11, 1, -1, -1},      // 5 the kidnap hold
    {8, 1, 1, 1, 11, 2, -1, -1},      // 6 hit while holding
    {-1, -1, -1, -1, 4, 2, -1, -1},   // 7 "ATTACK9A", air only
    {8, 0, 2, 1, 0, 0, -1, -1},       // 8 a phase-5 sight set
    {-1, -1, -1, -1, 11, 3, -1, -1},  // 9 the last sight destroyed, air only
};
