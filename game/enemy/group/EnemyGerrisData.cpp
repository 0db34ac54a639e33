// The water strider's tables. One list of animation names gives the plain
// rows and their mirrored twins; one list of sequence steps gives the
// sequences in pairs. The record is constant data: its counts are the
// tables' sizes, fixed at compile time.
#include "game/enemy/group/EnemyGerris.h"

#include <iterator>

namespace {

// Each list entry expands to +1, so the constants below become 0 +1 +1 and so on, the number of
// entries.
#define VRB_GERRIS_COUNT(...) +1
constexpr int kAnimationNames = 0 VRB_GERRIS_ANIMATIONS(VRB_GERRIS_COUNT);
constexpr int kSequenceSteps = 0 VRB_GERRIS_SEQUENCES(VRB_GERRIS_COUNT);
#undef VRB_GERRIS_COUNT
static_assert(kAnimationNames == 31, "31 animations, each with a mirrored twin");
static_assert(kSequenceSteps == 22, "22 steps, each a plain and a mirrored sequence");
// The header's sizes are written by hand; these checks stop the build if a list grows or shrinks
// without them.
static_assert(2 * kAnimationNames == Animation_Gerris_Size);
static_assert(2 * kSequenceSteps == Sequence_Gerris_Size);
static_assert(TEnemyGerris::SEQUENCE_NUM == Sequence_Gerris_Size);

// {row, speed, blend, options, loop}: the mirrored step plays the twin row.
#define VRB_GERRIS_STEP(plain, mirrored, category, priority, row, blend, loop, role) \
  {row, 1.0f, blend, nullptr, {loop}}, {row + kAnimationNames, 1.0f, blend, nullptr, {loop}},
// Steps stand in the order of the Sequence enum, two per entry, so an enum value is also an index
// here. WAIT uses row 28 and WAIT_R row 28 + 31 = 59.
constexpr SSequenceAnim kSteps[] = {VRB_GERRIS_SEQUENCES(VRB_GERRIS_STEP)};
#undef VRB_GERRIS_STEP

// {category, priority, step count, steps}
#define VRB_GERRIS_SEQUENCE(plain, mirrored, category, priority, row, blend, loop, role) \
  {category, priority, 1, &kSteps[TEnemyGerris::plain]}, {category, priority, 1, &kSteps[TEnemyGerris::mirrored]},
// Each sequence has a single step, found by its own enum value; chains such as approach, strike
// and withdrawal are queued at run time.
constexpr SSequence kSequences[] = {VRB_GERRIS_SEQUENCES(VRB_GERRIS_SEQUENCE)};
#undef VRB_GERRIS_SEQUENCE

// The role is written twice because both twins behave alike; left and right are told apart by
// m_iMirror instead.
#define VRB_GERRIS_ROLE(plain, mirrored, category, priority, row, blend, loop, role) \
  TEnemyGerris::role, TEnemyGerris::role,
constexpr TEnemyGerris::Role kRoles[] = {VRB_GERRIS_SEQUENCES(VRB_GERRIS_ROLE)};
#undef VRB_GERRIS_ROLE
static_assert(std::size(kSteps) == Sequence_Gerris_Size && std::size(kSequences) == Sequence_Gerris_Size &&
              std::size(kRoles) == Sequence_Gerris_Size);

}  // namespace

// Numbers outside the table, such as -1 or 44, give ROLE_NONE, so the caller does nothing for them
// instead of reading past the array.
TEnemyGerris::Role TEnemyGerris::sequenceRole(int sequence) {
  return sequence >= 0 && sequence < Sequence_Gerris_Size ? kRoles[sequence] : ROLE_NONE;
}

#define VRB_GERRIS_POINTER(plain, mirrored, ...) &kSequences[TEnemyGerris::plain], &kSequences[TEnemyGerris::mirrored],
// This table and the name table below must keep the enum's order, since a sequence number indexes
// both.
const SSequence* const Sequence_Gerris[Sequence_Gerris_Size] = {VRB_GERRIS_SEQUENCES(VRB_GERRIS_POINTER)};
#undef VRB_GERRIS_POINTER

#define VRB_GERRIS_NAME(plain, mirrored, ...) #plain, #mirrored,
const char* const Sequence_Gerris_NameTbl[Sequence_Gerris_Size] = {VRB_GERRIS_SEQUENCES(VRB_GERRIS_NAME)};
#undef VRB_GERRIS_NAME

// {animation file, mirrored left/right}
#define VRB_GERRIS_PLAIN(name) {"kw_wspb_" #name ".ixo", {0}},
#define VRB_GERRIS_MIRRORED(name) {"kw_wspb_" #name ".ixo", {1}},
// All plain rows come first, then all mirrored ones, unlike the sequences, which alternate. The
// row + 31 in kSteps relies on this: attack01a is row 0 and its twin row 31.
const VRBEnemySOModule::SAnimationTable Animation_Gerris[Animation_Gerris_Size] = {
    VRB_GERRIS_ANIMATIONS(VRB_GERRIS_PLAIN) VRB_GERRIS_ANIMATIONS(VRB_GERRIS_MIRRORED)};
#undef VRB_GERRIS_PLAIN
#undef VRB_GERRIS_MIRRORED

#define VRB_GERRIS_PLAIN(name) #name,
#define VRB_GERRIS_MIRRORED(name) #name "_R",
// The names follow the same row order as Animation_Gerris, with "_R" marking the twins, so row 31
// reads attack01a_R.
const char* const Anim_Gerris_NameTbl[Animation_Gerris_Size] = {VRB_GERRIS_ANIMATIONS(VRB_GERRIS_PLAIN)
                                                                     VRB_GERRIS_ANIMATIONS(VRB_GERRIS_MIRRORED)};
#undef VRB_GERRIS_PLAIN
#undef VRB_GERRIS_MIRRORED

// {collision data file, joint}
const VRBEnemyCollisionModelModule::SDataTable Collision_Gerris[Collision_Gerris_Size] = {
    {"enemy/tt_spider_a/col_colli_j_belly2.pvo", "j_belly2"},
    {"enemy/tt_spider_a/col_colli_j_chest.pvo", "j_chest"},
};

// The fields are filled by position, each count just before its table. constinit makes the build
// fail if the record could not be set up at compile time, so other static objects can read it
// whatever their order of construction.
constinit const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyGerrisData = {
    TEnemyGerris::kKind,
    "tt_water_spider_b.efo",
    vrbTableSize(Sequence_Gerris),
    Sequence_Gerris,
    vrbTableSize(Animation_Gerris),
    Animation_Gerris,
    vrbTableSize(Collision_Gerris),
    Collision_Gerris,
    Sequence_Gerris_NameTbl,
};
