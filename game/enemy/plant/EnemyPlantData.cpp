// The plant parts' constant tables. Arm A's sequences and their names are
// built at compile time from its group rows.
#include "game/enemy/plant/EnemyPlantData.h"

#include <array>
#include <utility>

namespace plant_data {

// --- arm A sequences -------------------------------------------------------------

constexpr int kSlots = 6;
// Indexed by slot number, so the order here must match the order of the animation rows inside each
// six-slot group; slot 4, for example, is L2 both here and in every animation array.
constexpr const char* kSlotName[kSlots] = {"R1", "R2", "R3", "L1", "L2", "L3"};

// A group: its first sequence, name, how many slots (6, or 1 for a named
// single sequence), the animation row of each slot, category, blend frames
// (-1 the module's default) and loop.
struct ArmAGroup {
  // Must equal the sum of the slots of all earlier groups, which groupsTile checks; WAIT starts at
  // 6 because BIRTH takes 0 to 5.
  int first;
  // For a six-slot group this is only the stem and seqName adds the slot; for a single sequence it
  // is the whole name, so its own suffix, as in "CATCH_04_R3", is already in the text.
  const char* name;
  // Also selects the naming: exactly 1 means that no slot suffix is added.
  int slots;
  // Rows of Animation_PlantArmA. The right arm's rows come first because slots 0 to 2 are R1 to
  // R3, while the animation table mostly lists the left files first. A group of one sequence fills
  // only entry 0; the others are zero and are not read.
  int animation[kSlots];
  // Copied to the sequence, and also the input from which makeSequences derives its priority, so
  // changing it changes both.
  int category;
  int blend;
  u32 loop;
};

// clang-format off
constexpr ArmAGroup kArmAGroups[] = {
    {PLANT_A_BIRTH, "BIRTH", 6, {3, 4, 5, 0, 1, 2}, 1, 0, 0},
    {PLANT_A_WAIT, "WAIT", 6, {10, 11, 12, 6, 7, 8}, 0, 20, 1},
    {PLANT_A_WAIT_R3_, "WAIT_R3_", 1, {13}, 0, 20, 1},
    {PLANT_A_WAIT_L3_, "WAIT_L3_", 1, {9}, 0, 20, 1},
    {PLANT_A_ATTACK, "ATTACK", 6, {17, 18, 19, 14, 15, 16}, 3, -1, 0},
    {PLANT_A_GROUND_01, "GROUND_01", 6, {29, 30, 31, 26, 27, 28}, 0, -1, 0},
    {PLANT_A_GROUND_02, "GROUND_02", 6, {35, 36, 37, 32, 33, 34}, 2, 0, 1},
    {PLANT_A_GROUND_03, "GROUND_03", 6, {41, 42, 43, 38, 39, 40}, 1, 0, 0},
    {PLANT_A_DEAD, "DEAD", 6, {23, 24, 25, 20, 21, 22}, 1, 0, 1},
    {PLANT_A_SEED, "SEED", 6, {47, 48, 49, 44, 45, 46}, 1, -1, 0},
    {PLANT_A_CATCH_01, "CATCH_01", 6, {53, 54, 55, 50, 51, 52}, 1, -1, 0},
    {PLANT_A_CATCH_02, "CATCH_02", 6, {59, 60, 61, 56, 57, 58}, 1, 0, 1},
    {PLANT_A_CATCH_03, "CATCH_03", 6, {65, 66, 67, 62, 63, 64}, 1, 0, 0},
    {PLANT_A_CATCH_04_R3, "CATCH_04_R3", 1, {71}, 1, -1, 0},
    {PLANT_A_CATCH_05_R3, "CATCH_05_R3", 1, {72}, 1, 0, 1},
    {PLANT_A_CATCH_06_R3, "CATCH_06_R3", 1, {73}, 1, 0, 0},
    {PLANT_A_DAMAGE_R3, "DAMAGE_R3", 1, {75}, 1, 0, 0},
    {PLANT_A_CATCH_04_L3, "CATCH_04_L3", 1, {68}, 1, -1, 0},
    {PLANT_A_CATCH_05_L3, "CATCH_05_L3", 1, {69}, 1, 0, 1},
    {PLANT_A_CATCH_06_L3, "CATCH_06_L3", 1, {70}, 1, 0, 0},
    {PLANT_A_DAMAGE_L3, "DAMAGE_L3", 1, {74}, 1, 0, 0},
};
// clang-format on

// The groups cover 0 .. 75 without a gap or an overlap.
constexpr bool groupsTile() {
  // The sequence number at which the next group has to start. A higher first would mean a gap and
  // a lower one an overlap, so a single inequality test catches both.
  int next = 0;
  for (const ArmAGroup& g : kArmAGroups) {
    if (g.first != next) return false;
    next += g.slots;
  }
  // Catches a table that is in order but stops short of the declared size or runs past it.
  return next == Sequence_PlantArmA_Size;
}
// Without this check a gap would leave zeroed steps and empty names in the tables makeArmA fills,
// and an overlap would silently overwrite the earlier group's entries. It also ties the rows to
// the PLANT_A_ numbers in the header, so a group that is added, moved or resized has to be changed
// in both places.
static_assert(groupsTile(), "arm A's groups must number its sequences 0 to 75 in order");

// Holds the text by value, so that a name joined at compile time has storage of its own. There is
// room for 15 characters and the terminator; the longest now, such as "GROUND_01_R1", has 12. A
// name of exactly 16 characters would still compile but would have no terminator, so enlarge the
// array before using longer names.
struct SeqName {
  char text[16];
};

// Joins group and slot with an underscore, so "WAIT" and "L2" give "WAIT_L2"; a null slot returns
// the group name unchanged.
constexpr SeqName seqName(const char* group, const char* slot) {
  // The zero fill supplies the terminator, since the loops below copy only the characters before
  // it.
  SeqName out{};
  int n = 0;
  for (const char* p = group; *p != '\0'; ++p) out.text[n++] = *p;
  if (slot != nullptr) {
    out.text[n++] = '_';
    for (const char* p = slot; *p != '\0'; ++p) out.text[n++] = *p;
  }
  return out;
}

// Three parallel arrays indexed by sequence number. They are kept together so that one pass over
// the groups fills them all and they cannot get out of step.
struct ArmASequences {
  // The finished sequences point into this array, so it has to live as long as they do.
  std::array<SSequenceAnim, Sequence_PlantArmA_Size> steps{};
  // Sequence_PlantArmA_NameTbl points at these texts, so they too need static storage.
  std::array<SeqName, Sequence_PlantArmA_Size> names{};
  std::array<s32, Sequence_PlantArmA_Size> category{};
};

// Expands the group rows into one entry per sequence. For WAIT (first 6) and s = 4, n is 10: the
// step plays animation row 7, "kw_plant_a_at2_l02a.ixo", the name becomes "WAIT_L2" and the
// category is 0.
constexpr ArmASequences makeArmA() {
  ArmASequences out{};
  for (const ArmAGroup& g : kArmAGroups) {
    // Stopping at g.slots keeps the zero-filled animation entries of single-sequence groups from
    // being taken for row 0.
    for (int s = 0; s < g.slots; ++s) {
      const int n = g.first + s;
      // In order: animation row, speed, blend frames, no option entries, loop flag.
      out.steps[n] = {g.animation[s], 1.0f, g.blend, nullptr, {g.loop}};
      // Single-sequence groups pass null, because s is 0 for them and "R1" would otherwise be
      // appended even to an L3 name.
      out.names[n] = seqName(g.name, g.slots == 1 ? nullptr : kSlotName[s]);
      out.category[n] = g.category;
    }
  }
  return out;
}
// A namespace-scope constant rather than a temporary, because the sequence and name tables below
// store addresses inside it.
constexpr ArmASequences kArmA = makeArmA();

// Builds one single-step sequence for each step and takes its priority from its category. The
// result keeps pointers into steps, so steps must be an object with static storage; category is
// only read during the call and may be a temporary, as the arm B and flower calls make use of.
template <std::size_t N>
constexpr std::array<SSequence, N> makeSequences(const std::array<SSequenceAnim, N>& steps,
                                                 const std::array<s32, N>& category) {
  std::array<SSequence, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = {category[i], vrbSequenceCategoryPriority(category[i]), 1, &steps[i]};
  return out;
}
// Index n here, in kArmA.steps and in kArmA.names is the same sequence number.
constexpr std::array<SSequence, Sequence_PlantArmA_Size> kArmASequences = makeSequences(kArmA.steps, kArmA.category);

// Turns a table of sequences into a table of their addresses, the form the species records take.
// The entries point into the argument, so it must be a static table and not a temporary.
template <std::size_t N>
constexpr std::array<const SSequence*, N> pointers(const std::array<SSequence, N>& table) {
  std::array<const SSequence*, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = &table[i];
  return out;
}

// --- arm B and the flowers: one row a sequence -------------------------------------

struct SeqRow {
  // A string literal, so the name tables can hand out the pointer itself without copying the text.
  const char* name;
  int category;
  // Row in the animation table of the same part, not the sequence number; the large flower's
  // WAIT_01 is sequence 0 but plays row 3.
  int animation;
  // As for arm A, -1 leaves the blend to the module's default, while 0 is a real length of no
  // frames.
  int blend;
  u32 loop;
};

template <std::size_t N>
struct RowSequences {
  std::array<SSequenceAnim, N> steps{};
  std::array<SSequence, N> sequences{};
};

// Takes N from the row array, so the step table always has as many entries as there are rows. The
// result must be stored in a named constant before makeSequences points into it.
template <std::size_t N>
constexpr std::array<SSequenceAnim, N> rowSteps(const SeqRow (&rows)[N]) {
  std::array<SSequenceAnim, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = {rows[i].animation, 1.0f, rows[i].blend, nullptr, {rows[i].loop}};
  return out;
}
// Splits off the categories in the shape makeSequences expects; the values are copied, so the
// array need not outlive that call.
template <std::size_t N>
constexpr std::array<s32, N> rowCategories(const SeqRow (&rows)[N]) {
  std::array<s32, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = rows[i].category;
  return out;
}

// A row's position is its sequence number, so inserting or moving a row renumbers those after it.
// For arm B each sequence also plays the animation row of its own number.
constexpr SeqRow kArmBRows[] = {
    {"READY_01", 0, 0, 0, 0},   {"WAIT_01", 0, 1, 0, 1},    {"WAIT_02", 0, 2, 0, 1}, {"WAIT_03", 0, 3, 0, 1},
    {"ATTACK_01", 3, 4, -1, 0}, {"ATTACK_02", 3, 5, -1, 0}, {"DEAD_01", 0, 6, 0, 1}, {"DEAD_02", 0, 7, 0, 1},
};
// Only the count is checked here; two swapped rows would still compile.
static_assert(std::size(kArmBRows) == Sequence_PlantArmB_Size);

// The flowers share their sequences; the small flower has no "ATTACK_01"
// and its animation rows differ.
constexpr SeqRow kFlowerLRows[] = {
    {"WAIT_01", 0, 3, -1, 1},       {"ATTACK_01", 3, 4, -1, 1},     {"DAMAGE_01", 4, 5, -1, 0},
    {"BARTH_01", 1, 6, -1, 0},      {"CLOSE_NOW", 1, 0, -1, 0},     {"CLOSE_WAIT", 1, 1, 0, 1},
    {"OPEN_NOW", 1, 2, -1, 0},      {"CATCH_01_RIK", 1, 7, -1, 0},  {"CATCH_02_RIK", 1, 8, -1, 1},
    {"CATCH_03_RIK", 1, 9, -1, 0},  {"CATCH_01_MIR", 1, 10, -1, 0}, {"CATCH_02_MIR", 1, 11, -1, 1},
    {"CATCH_03_MIR", 1, 12, -1, 0}, {"DAMAGE_02", 1, 13, -1, 0},
};
// Without ATTACK_01 every later sequence has a number one lower than in the large flower:
// DAMAGE_02 is 13 there and 12 here. A sequence number therefore cannot be passed from one flower
// kind to the other, except 0 for WAIT_01.
constexpr SeqRow kFlowerSRows[] = {
    {"WAIT_01", 0, 0, -1, 1},       {"DAMAGE_01", 4, 1, -1, 0},     {"BARTH_01", 1, 2, -1, 0},
    {"CLOSE_NOW", 1, 3, -1, 0},     {"CLOSE_WAIT", 1, 4, 0, 1},     {"OPEN_NOW", 1, 5, -1, 0},
    {"CATCH_01_RIK", 1, 6, -1, 0},  {"CATCH_02_RIK", 1, 7, -1, 1},  {"CATCH_03_RIK", 1, 8, -1, 0},
    {"CATCH_01_MIR", 1, 9, -1, 0},  {"CATCH_02_MIR", 1, 10, -1, 1}, {"CATCH_03_MIR", 1, 11, -1, 0},
    {"DAMAGE_02", 1, 12, -1, 0},
};
// The flower sizes are declared by hand in the header; adding a row without raising the size stops
// the build here.
static_assert(std::size(kFlowerLRows) == Sequence_PlantFlowerL_Size);
static_assert(std::size(kFlowerSRows) == Sequence_PlantFlowerS_Size);

// The steps get a constant of their own, here and for the flowers, because the sequences on the
// next line store their addresses.
constexpr auto kArmBSteps = rowSteps(kArmBRows);
constexpr auto kArmBSequences = makeSequences(kArmBSteps, rowCategories(kArmBRows));
constexpr auto kFlowerLSteps = rowSteps(kFlowerLRows);
constexpr auto kFlowerLSequences = makeSequences(kFlowerLSteps, rowCategories(kFlowerLRows));
constexpr auto kFlowerSSteps = rowSteps(kFlowerSRows);
constexpr auto kFlowerSSequences = makeSequences(kFlowerSSteps, rowCategories(kFlowerSRows));

// Picks the name column out of the rows by expanding I, so the caller must pass an index sequence
// of length N; a shorter one would leave null names at the end.
template <std::size_t N, std::size_t... I>
constexpr std::array<const char*, N> rowNames(const SeqRow (&rows)[N], std::index_sequence<I...>) {
  return {rows[I].name...};
}

}  // namespace plant_data

// --- arm A ---------------------------------------------------------------------------

namespace plant_data {
// Built from the named table kArmASequences, whose elements these addresses refer to.
constexpr auto kArmAPointers = pointers(kArmASequences);
// The length of the result comes from the number of indices, and each entry is the address of a
// text inside kArmA.names.
template <std::size_t... I>
constexpr std::array<const char*, sizeof...(I)> armANames(std::index_sequence<I...>) {
  return {kArmA.names[I].text...};
}
constexpr auto kArmANames = armANames(std::make_index_sequence<Sequence_PlantArmA_Size>());
}  // namespace plant_data

// Copies the addresses only; the sequences themselves stay in plant_data. The initialiser is a
// compile-time constant, so the table is filled before any dynamic initialisation runs.
const std::array<const SSequence*, Sequence_PlantArmA_Size> Sequence_PlantArmA = plant_data::kArmAPointers;
// Parallel to Sequence_PlantArmA: entry 10 names the sequence that entry 10 there points to.
const std::array<const char*, Sequence_PlantArmA_Size> Sequence_PlantArmA_NameTbl = plant_data::kArmANames;

// clang-format off
const VRBEnemySOModule::SAnimationTable Animation_PlantArmA[Animation_PlantArmA_Size] = {
    {"kw_plant_a_reb_l01.ixo", {0}}, {"kw_plant_a_reb_l02.ixo", {0}}, {"kw_plant_a_reb_l03.ixo", {0}},
    {"kw_plant_a_reb_r01.ixo", {0}}, {"kw_plant_a_reb_r02.ixo", {0}}, {"kw_plant_a_reb_r03.ixo", {0}},
    {"kw_plant_a_at2_l01a.ixo", {0}}, {"kw_plant_a_at2_l02a.ixo", {0}}, {"kw_plant_a_at2_l03aa.ixo", {0}},
    {"kw_plant_a_at2_l03ab.ixo", {0}}, {"kw_plant_a_at2_r01a.ixo", {0}}, {"kw_plant_a_at2_r02a.ixo", {0}},
    {"kw_plant_a_at2_r03aa.ixo", {0}}, {"kw_plant_a_at2_r03ab.ixo", {0}},
    {"kw_plant_a_at2_l01b.ixo", {0}}, {"kw_plant_a_at2_l02b.ixo", {0}}, {"kw_plant_a_at2_l03b.ixo", {0}},
    {"kw_plant_a_at2_r01b.ixo", {0}}, {"kw_plant_a_at2_r02b.ixo", {0}}, {"kw_plant_a_at2_r03b.ixo", {0}},
    {"kw_plant_a_dam_l01.ixo", {0}}, {"kw_plant_a_dam_l02.ixo", {0}}, {"kw_plant_a_dam_l03.ixo", {0}},
    {"kw_plant_a_dam_r01.ixo", {0}}, {"kw_plant_a_dam_r02.ixo", {0}}, {"kw_plant_a_dam_r03.ixo", {0}},
    {"kw_plant_a_at_l01a.ixo", {0}}, {"kw_plant_a_at_l02a.ixo", {0}}, {"kw_plant_a_at_l03a.ixo", {0}},
    {"kw_plant_a_at_r01a.ixo", {0}}, {"kw_plant_a_at_r02a.ixo", {0}}, {"kw_plant_a_at_r03a.ixo", {0}},
    {"kw_plant_a_at_l01b.ixo", {0}}, {"kw_plant_a_at_l02b.ixo", {0}}, {"kw_plant_a_at_l03b.ixo", {0}},
    {"kw_plant_a_at_r01b.ixo", {0}}, {"kw_plant_a_at_r02b.ixo", {0}}, {"kw_plant_a_at_r03b.ixo", {0}},
    {"kw_plant_a_at_l01c.ixo", {0}}, {"kw_plant_a_at_l02c.ixo", {0}}, {"kw_plant_a_at_l03c.ixo", {0}},
    {"kw_plant_a_at_r01c.ixo", {0}}, {"kw_plant_a_at_r02c.ixo", {0}}, {"kw_plant_a_at_r03c.ixo", {0}},
    {"kw_plant_a_at3_l02.ixo", {0}}, {"kw_plant_a_at3_l01.ixo", {0}}, {"kw_plant_a_at3_l03.ixo", {0}},
    {"kw_plant_a_at3_r01.ixo", {0}}, {"kw_plant_a_at3_r02.ixo", {0}}, {"kw_plant_a_at3_r03.ixo", {0}},
    {"tt_plant_a_at4_l01a.ixo", {0}}, {"tt_plant_a_at4_l02a.ixo", {0}}, {"tt_plant_a_at4_l03a.ixo", {0}},
    {"tt_plant_a_at4_r01a.ixo", {0}}, {"tt_plant_a_at4_r02a.ixo", {0}}, {"tt_plant_a_at4_r03a.ixo", {0}},
    {"tt_plant_a_at4_l01b.ixo", {0}}, {"tt_plant_a_at4_l02b.ixo", {0}}, {"tt_plant_a_at4_l03b.ixo", {0}},
    {"tt_plant_a_at4_r01b.ixo", {0}}, {"tt_plant_a_at4_r02b.ixo", {0}}, {"tt_plant_a_at4_r03b.ixo", {0}},
    {"tt_plant_a_at4_l01c.ixo", {0}}, {"tt_plant_a_at4_l02c.ixo", {0}}, {"tt_plant_a_at4_l03c.ixo", {0}},
    {"tt_plant_a_at4_r01c.ixo", {0}}, {"tt_plant_a_at4_r02c.ixo", {0}}, {"tt_plant_a_at4_r03c.ixo", {0}},
    {"tt_plant_a_at4_l03d.ixo", {0}}, {"tt_plant_a_at4_l03e.ixo", {0}}, {"tt_plant_a_at4_l03f.ixo", {0}},
    {"tt_plant_a_at4_r03d.ixo", {0}}, {"tt_plant_a_at4_r03e.ixo", {0}}, {"tt_plant_a_at4_r03f.ixo", {0}},
    {"tt_plant_a_dam4_l03.ixo", {0}}, {"tt_plant_a_dam4_r03.ixo", {0}},
};
// clang-format on

#define VRB_PLANT_COLLI(dir, joint) {dir "/col_colli_" joint ".pvo", joint}
// Each macro use makes a file path and the joint it belongs to from one literal: "j_pelvis" gives
// "su_plant_syokusyu_a_col/col_colli_j_pelvis.pvo" and "j_pelvis". The path is joined by the
// compiler from adjacent literals, so the arguments must be string literals and not variables.
const VRBEnemyCollisionModelModule::SDataTable Collision_PlantArmA[Collision_PlantArmA_Size] = {
#define VRB_PLANT_A(joint) VRB_PLANT_COLLI("su_plant_syokusyu_a_col", joint)
    VRB_PLANT_A("j_syokusyututa_a1"), VRB_PLANT_A("j_syokusyututa_a2"), VRB_PLANT_A("j_syokusyututa_a3"),
    VRB_PLANT_A("j_syokusyututa_a4"), VRB_PLANT_A("j_syokusyututa_a5"), VRB_PLANT_A("j_syokusyututa_a6"),
    VRB_PLANT_A("j_syokusyututa_a7"), VRB_PLANT_A("j_pelvis"),          VRB_PLANT_A("j_syokusyu_a1"),
    VRB_PLANT_A("j_syokusyu_a2"),     VRB_PLANT_A("j_syokusyu_b1"),     VRB_PLANT_A("j_syokusyu_b2"),
#undef VRB_PLANT_A
};

namespace plant_data {
// The tip (6 along the tip bone's first axis) and the middle.
constexpr SPlantSightData kArmATipAndMiddle[] = {{"j_syokusyututa_a1", 6, 0, 0, 10},
                                                 {"j_syokusyututa_a4", 0, 0, 0, 10}};
// The same tip entry as in kArmATipAndMiddle, for the types that show one sight; a change to the
// tip's offset has to be made in both.
constexpr SPlantSightData kArmATip[] = {{"j_syokusyututa_a1", 6, 0, 0, 10}};
}  // namespace plant_data

// By wake-up type: the even types and 7 show the tip and the middle.
const SPlantSightHeader SightData_PlantArmA_HeaderTable[kPlantArmASightRows] = {
    {plant_data::kArmATipAndMiddle, 2}, {plant_data::kArmATip, 1}, {plant_data::kArmATipAndMiddle, 2}, {plant_data::kArmATip, 1},
    {plant_data::kArmATipAndMiddle, 2}, {plant_data::kArmATip, 1}, {plant_data::kArmATipAndMiddle, 2}, {plant_data::kArmATipAndMiddle, 2},
};

// The "offset" joint and then each of the twelve joints that have a collision model, all at the
// joint's own origin. The tip here is therefore the joint j_syokusyututa_a1 itself and not the
// point 6 units along it that the normal sight uses.
const SPlantSightData debug_SightData_PlantArmA[kPlantArmADebugSights] = {
    {"offset", 0, 0, 0, 10},        {"j_pelvis", 0, 0, 0, 10},          {"j_syokusyututa_a7", 0, 0, 0, 10},
    {"j_syokusyututa_a6", 0, 0, 0, 10}, {"j_syokusyututa_a5", 0, 0, 0, 10}, {"j_syokusyututa_a4", 0, 0, 0, 10},
    {"j_syokusyututa_a3", 0, 0, 0, 10}, {"j_syokusyututa_a2", 0, 0, 0, 10}, {"j_syokusyututa_a1", 0, 0, 0, 10},
    {"j_syokusyu_a2", 0, 0, 0, 10},     {"j_syokusyu_a1", 0, 0, 0, 10},     {"j_syokusyu_b2", 0, 0, 0, 10},
    {"j_syokusyu_b1", 0, 0, 0, 10},
};

// Begins with the part's kind and its model file; each table is then given as its size followed by
// its address. The sizes are the constants the arrays are declared with, so a count and its table
// agree as long as both name the same part.
const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyPlantArmAData = {
    25, "su_plant_syokusyu_a.efo", Sequence_PlantArmA_Size, Sequence_PlantArmA.data(), Animation_PlantArmA_Size,
    Animation_PlantArmA, Collision_PlantArmA_Size, Collision_PlantArmA, Sequence_PlantArmA_NameTbl.data()};

// --- arm B ---------------------------------------------------------------------------

namespace plant_data {
// Entry n is the address of arm B's sequence n, which is row n of kArmBRows.
constexpr auto kArmBPointers = pointers(kArmBSequences);
// The tip sight lies 7 units along the first axis of its joint, against 6 for arm A.
constexpr SPlantSightData kArmBSight[] = {{"j_syokusyututa_b1", 7, 0, 0, 10}};
// The same joint without the offset, so the debug sight sits on the joint and not on the tip.
constexpr SPlantSightData kArmBDebugSight[] = {{"j_syokusyututa_b1", 0, 0, 0, 10}};
}  // namespace plant_data

const std::array<const SSequence*, Sequence_PlantArmB_Size> Sequence_PlantArmB = plant_data::kArmBPointers;
// Taken from the same rows as the sequences, so a name cannot drift away from its number.
const std::array<const char*, Sequence_PlantArmB_Size> Sequence_PlantArmB_NameTbl =
    plant_data::rowNames(plant_data::kArmBRows, std::make_index_sequence<Sequence_PlantArmB_Size>());
// The order is what the animation column of kArmBRows refers to. The declared size rejects surplus
// rows, but a missing one would compile and leave a zeroed row at the end.
const VRBEnemySOModule::SAnimationTable Animation_PlantArmB[Animation_PlantArmB_Size] = {
    {"tt_plant_b_start01.ixo", {0}},  {"tt_plant_b_wait01.ixo", {0}},   {"tt_plant_b_wait02.ixo", {0}},
    {"tt_plant_b_wait03.ixo", {0}},   {"tt_plant_b_attack01.ixo", {0}}, {"tt_plant_b_attack02.ixo", {0}},
    {"tt_plant_b_dead01.ixo", {0}},   {"tt_plant_b_dead02.ixo", {0}},
};
// The same path scheme as arm A with arm B's directory; the joint set differs, with six joints in
// the j_syokusyututa_b chain instead of seven.
const VRBEnemyCollisionModelModule::SDataTable Collision_PlantArmB[Collision_PlantArmB_Size] = {
#define VRB_PLANT_B(joint) VRB_PLANT_COLLI("su_plant_syokusyu_b_col", joint)
    VRB_PLANT_B("j_pelvis"),          VRB_PLANT_B("j_syokusyub_a1"),    VRB_PLANT_B("j_syokusyub_a2"),
    VRB_PLANT_B("j_syokusyub_b1"),    VRB_PLANT_B("j_syokusyub_b2"),    VRB_PLANT_B("j_syokusyututa_b1"),
    VRB_PLANT_B("j_syokusyututa_b2"), VRB_PLANT_B("j_syokusyututa_b3"), VRB_PLANT_B("j_syokusyututa_b4"),
    VRB_PLANT_B("j_syokusyututa_b5"), VRB_PLANT_B("j_syokusyututa_b6"),
#undef VRB_PLANT_B
};
// The count is written by hand and nothing compares it with the array, so adding a sight to
// kArmBSight also means raising it here.
const SPlantSightHeader SightData_PlantArmB_Header = {plant_data::kArmBSight, 1};
const SPlantSightHeader debug_SightData_PlantArmB_Header = {plant_data::kArmBDebugSight, 1};
const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyPlantArmBData = {
    26, "su_plant_syokusyu_b.efo", Sequence_PlantArmB_Size, Sequence_PlantArmB.data(), Animation_PlantArmB_Size,
    Animation_PlantArmB, Collision_PlantArmB_Size, Collision_PlantArmB, Sequence_PlantArmB_NameTbl.data()};

// --- the flowers ---------------------------------------------------------------------

namespace plant_data {
// The two flowers need separate pointer tables because their sequences differ in number as well as
// in animation rows.
constexpr auto kFlowerLPointers = pointers(kFlowerLSequences);
constexpr auto kFlowerSPointers = pointers(kFlowerSSequences);
// Placed 16 units along the first axis of j_pelvis, whereas the small flower's sight sits on the
// joint itself.
constexpr SPlantSightData kFlowerLSight[] = {{"j_pelvis", 16, 0, 0, 10}};
constexpr SPlantSightData kFlowerSSight[] = {{"j_pelvis", 0, 0, 0, 10}};
// Used by both flowers' debug headers, so an edit here moves the debug sight of both.
constexpr SPlantSightData kFlowerDebugSight[] = {{"j_pelvis", 0, 0, 0, 10}};
}  // namespace plant_data

const std::array<const SSequence*, Sequence_PlantFlowerL_Size> Sequence_PlantFlowerL = plant_data::kFlowerLPointers;
const std::array<const char*, Sequence_PlantFlowerL_Size> Sequence_PlantFlowerL_NameTbl =
    plant_data::rowNames(plant_data::kFlowerLRows, std::make_index_sequence<Sequence_PlantFlowerL_Size>());
// Addressed through the animation column of kFlowerLRows, so reordering the files means
// renumbering that column too.
const VRBEnemySOModule::SAnimationTable Animation_PlantFlowerL[Animation_PlantFlowerL_Size] = {
    {"kw_plant_c_at1a.ixo", {0}}, {"kw_plant_c_at1b.ixo", {0}}, {"kw_plant_c_at1c.ixo", {0}},
    {"kw_plant_c_at2a.ixo", {0}}, {"kw_plant_c_at2b.ixo", {0}}, {"kw_plant_c_dam01.ixo", {0}},
    {"kw_plant_c_reb01.ixo", {0}}, {"tt_plant_c_at4a.ixo", {0}}, {"tt_plant_c_at4b.ixo", {0}},
    {"tt_plant_c_at4c.ixo", {0}}, {"tt_plant_c_at4d.ixo", {0}}, {"tt_plant_c_at4e.ixo", {0}},
    {"tt_plant_c_at4f.ixo", {0}}, {"tt_plant_c_dam4a.ixo", {0}},
};
// Short names by animation row, not by sequence: entry 3, "at2a", goes with the file that WAIT_01
// plays. Keep the order the same as in Animation_PlantFlowerL.
const char* const Anim_PlantFlowerL_NameTbl[Animation_PlantFlowerL_Size] = {
    "at1a", "at1b", "at1c", "at2a", "at2b", "dam01", "reb01", "at4a", "at4b", "at4c", "at4d", "at4e", "at4f", "dam4a"};
const VRBEnemyCollisionModelModule::SDataTable Collision_PlantFlowerL[Collision_PlantFlowerL_Size] = {
#define VRB_PLANT_L(joint) VRB_PLANT_COLLI("su_plant_flower_l_col", joint)
    VRB_PLANT_L("j_pelvis"),    VRB_PLANT_L("j_flower_a1"), VRB_PLANT_L("j_flower_a2"),
    VRB_PLANT_L("j_flower_b1"), VRB_PLANT_L("j_flower_b2"), VRB_PLANT_L("j_flower_c1"),
    VRB_PLANT_L("j_flower_c2"), VRB_PLANT_L("j_flower_d1"), VRB_PLANT_L("j_flower_d2"),
#undef VRB_PLANT_L
};
const SPlantSightHeader SightData_PlantFlowerL_Header = {plant_data::kFlowerLSight, 1};
const SPlantSightHeader debug_SightData_PlantFlowerL_Header = {plant_data::kFlowerDebugSight, 1};
// Anim_PlantFlowerL_NameTbl is not part of the record; the names given here are those of the
// sequences.
const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyPlantFlowerLData = {
    27, "su_plant_flower_l.efo", Sequence_PlantFlowerL_Size, Sequence_PlantFlowerL.data(), Animation_PlantFlowerL_Size,
    Animation_PlantFlowerL, Collision_PlantFlowerL_Size, Collision_PlantFlowerL, Sequence_PlantFlowerL_NameTbl.data()};

const std::array<const SSequence*, Sequence_PlantFlowerS_Size> Sequence_PlantFlowerS = plant_data::kFlowerSPointers;
// Has 13 entries, so it must be indexed with the small flower's own sequence numbers.
const std::array<const char*, Sequence_PlantFlowerS_Size> Sequence_PlantFlowerS_NameTbl =
    plant_data::rowNames(plant_data::kFlowerSRows, std::make_index_sequence<Sequence_PlantFlowerS_Size>());
// The same kinds of clip as the large flower's but in another order: row 0 is at2a here and at1a
// there. This is why the two row tables carry different animation numbers.
const VRBEnemySOModule::SAnimationTable Animation_PlantFlowerS[Animation_PlantFlowerS_Size] = {
    {"kw_plant_d_at2a.ixo", {0}}, {"kw_plant_d_dam01.ixo", {0}}, {"kw_plant_d_reb01.ixo", {0}},
    {"kw_plant_d_at1a.ixo", {0}}, {"kw_plant_d_at1b.ixo", {0}},  {"kw_plant_d_at1c.ixo", {0}},
    {"tt_plant_d_at4a.ixo", {0}}, {"tt_plant_d_at4b.ixo", {0}},  {"tt_plant_d_at4c.ixo", {0}},
    {"tt_plant_d_at4d.ixo", {0}}, {"tt_plant_d_at4e.ixo", {0}},  {"tt_plant_d_at4f.ixo", {0}},
    {"tt_plant_d_dam4a.ixo", {0}},
};
// Follows the row order of Animation_PlantFlowerS, so the two have to be edited together.
const char* const Anim_PlantFlowerS_NameTbl[Animation_PlantFlowerS_Size] = {
    "at2a", "dam01", "reb01", "at1a", "at1b", "at1c", "at4a", "at4b", "at4c", "at4d", "at4e", "at4f", "dam4a"};
// Besides the pelvis there are three j_kuki joints and six pairs of j_flowers joints, a to f; the
// large flower has four pairs, a to d, under the different stem j_flower.
const VRBEnemyCollisionModelModule::SDataTable Collision_PlantFlowerS[Collision_PlantFlowerS_Size] = {
#define VRB_PLANT_S(joint) VRB_PLANT_COLLI("su_plant_flower_s_col", joint)
    VRB_PLANT_S("j_pelvis"),     VRB_PLANT_S("j_kuki_1"),     VRB_PLANT_S("j_kuki_2"),     VRB_PLANT_S("j_kuki_3"),
    VRB_PLANT_S("j_flowers_a1"), VRB_PLANT_S("j_flowers_a2"), VRB_PLANT_S("j_flowers_b1"), VRB_PLANT_S("j_flowers_b2"),
    VRB_PLANT_S("j_flowers_c1"), VRB_PLANT_S("j_flowers_c2"), VRB_PLANT_S("j_flowers_d1"), VRB_PLANT_S("j_flowers_d2"),
    VRB_PLANT_S("j_flowers_e1"), VRB_PLANT_S("j_flowers_e2"), VRB_PLANT_S("j_flowers_f1"), VRB_PLANT_S("j_flowers_f2"),
#undef VRB_PLANT_S
};
#undef VRB_PLANT_COLLI
const SPlantSightHeader SightData_PlantFlowerS_Header = {plant_data::kFlowerSSight, 1};
// Gives the same point as the normal header, since kFlowerSSight has no offset either.
const SPlantSightHeader debug_SightData_PlantFlowerS_Header = {plant_data::kFlowerDebugSight, 1};
const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyPlantFlowerSData = {
    28, "su_plant_flower_s.efo", Sequence_PlantFlowerS_Size, Sequence_PlantFlowerS.data(), Animation_PlantFlowerS_Size,
    Animation_PlantFlowerS, Collision_PlantFlowerS_Size, Collision_PlantFlowerS, Sequence_PlantFlowerS_NameTbl.data()};
