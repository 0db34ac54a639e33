// The giant water bug's tables. The record is constant data: its counts are
// the tables' sizes, fixed at compile time.
#include "game/enemy/group/EnemyLethocerus.h"

namespace {

// {row, speed, blend, options, loop}
#define VRB_LETHOCERUS_STEP(name, category, animation, blend, loop) \
  constexpr SSequenceAnim k##name##Steps[] = {{animation, 1.0f, blend, nullptr, {loop}}};
VRB_LETHOCERUS_SEQUENCES(VRB_LETHOCERUS_STEP)
#undef VRB_LETHOCERUS_STEP

// {category, priority, step count, steps}
#define VRB_LETHOCERUS_SEQUENCE(name, category, animation, blend, loop) \
  constexpr SSequence k##name = {category, vrbSequenceCategoryPriority(category), 1, k##name##Steps};
VRB_LETHOCERUS_SEQUENCES(VRB_LETHOCERUS_SEQUENCE)
#undef VRB_LETHOCERUS_SEQUENCE

#define VRB_LETHOCERUS_COUNT(...) +1
static_assert(0 VRB_LETHOCERUS_SEQUENCES(VRB_LETHOCERUS_COUNT) == Sequence_Lethocerus_Size);

}  // namespace

const SSequence* const Sequence_Lethocerus[Sequence_Lethocerus_Size] = {
#define VRB_LETHOCERUS_POINTER(name, category, animation, blend, loop) &k##name,
    VRB_LETHOCERUS_SEQUENCES(VRB_LETHOCERUS_POINTER)
#undef VRB_LETHOCERUS_POINTER
};

const char* const Sequence_Lethocerus_NameTbl[Sequence_Lethocerus_Size] = {
#define VRB_LETHOCERUS_NAME(name, category, animation, blend, loop) #name,
    VRB_LETHOCERUS_SEQUENCES(VRB_LETHOCERUS_NAME)
#undef VRB_LETHOCERUS_NAME
};

// The animations in order, none mirrored: "kw_tag_" + name + ".ixo".
#define VRB_LETHOCERUS_ANIMATIONS(X)                                                                              \
  X(attack01a) X(attack01b) X(attack01c) X(attack01d) X(attack02a) X(attack02b) X(attack02c) X(attack02d)         \
  X(attack02e) X(attack03a) X(attack03b) X(attack03c) X(attack04a) X(attack04b) X(attack04c) X(dam01) X(dam02)    \
  X(dam03) X(dead01) X(dead02) X(dead03) X(dead04) X(dead05) X(dead06) X(hide01) X(hide02) X(hide03) X(show01)    \
  X(show02) X(swim01) X(wait01) X(wait02a) X(wait02b) X(wait02c) X(wait02d)

static_assert(0 VRB_LETHOCERUS_ANIMATIONS(VRB_LETHOCERUS_COUNT) == Animation_Lethocerus_Size);
#undef VRB_LETHOCERUS_COUNT

// {animation file, mirrored left/right}
const VRBEnemySOModule::SAnimationTable Animation_Lethocerus[Animation_Lethocerus_Size] = {
#define VRB_LETHOCERUS_FILE(name) {"kw_tag_" #name ".ixo", {0}},
    VRB_LETHOCERUS_ANIMATIONS(VRB_LETHOCERUS_FILE)
#undef VRB_LETHOCERUS_FILE
};

const char* const Anim_Lethocerus_NameTbl[Animation_Lethocerus_Size] = {
#define VRB_LETHOCERUS_ANIM_NAME(name) #name,
    VRB_LETHOCERUS_ANIMATIONS(VRB_LETHOCERUS_ANIM_NAME)
#undef VRB_LETHOCERUS_ANIM_NAME
};

// {collision data file, joint}; the right forearms carry the left ones' files.
const VRBEnemyCollisionModelModule::SDataTable Collision_Lethocerus[Collision_Lethocerus_Size] = {
    {"us_col/col_colli_j_body.pvo", "j_body"},
    {"us_col/col_colli_j_forearm1_L.pvo", "j_forearm1_L"},
    {"us_col/col_colli_j_forearm1_L.pvo", "j_forearm1_R"},
    {"us_col/col_colli_j_forearm2_L.pvo", "j_forearm2_L"},
    {"us_col/col_colli_j_forearm2_L.pvo", "j_forearm2_R"},
    {"us_col/col_colli_j_forearm3_L.pvo", "j_forearm3_L"},
    {"us_col/col_colli_j_forearm3_L.pvo", "j_forearm3_R"},
    {"us_col/col_colli_j_head2.pvo", "j_head2"},
};

// Rows by air ID: column 4 the air type, column 5 the air-time row.
const s32 DataLethocerus_SeatVib[3][kLethocerusSeatVibColumns] = {
    {-1, -1, -1, -1, 0, 0, -1, -1},
    {-1, -1, -1, -1, 4, 3, -1, -1},
    {-1, -1, -1, -1, 4, 3, -1, -1},
};

constinit const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyLethocerusData = {
    TEnemyLethocerus::kKind,
    "ny_lethocerus.efo",
    vrbTableSize(Sequence_Lethocerus),
    Sequence_Lethocerus,
    vrbTableSize(Animation_Lethocerus),
    Animation_Lethocerus,
    vrbTableSize(Collision_Lethocerus),
    Collision_Lethocerus,
    Sequence_Lethocerus_NameTbl,
};
