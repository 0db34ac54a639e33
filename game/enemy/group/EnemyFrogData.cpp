// The frog's tables, its group parameters and its factories. The record is
// constant data: its counts are the tables' sizes, fixed at compile time.
#include "game/enemy/group/EnemyFrog.h"

#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr int kOarStage = 2;

// {row, speed, blend, options, loop}
constexpr SSequenceAnim kWait[] = {{0, 1.0f, -1, nullptr, {1}}};
// The first field is a row of Animation_Frog, so row 1 here plays kw_sfrog_wait02.ixo. Reordering
// that table without renumbering these steps would silently change what each sequence shows.
constexpr SSequenceAnim kWait02[] = {{1, 1.0f, -1, nullptr, {1}}};
constexpr SSequenceAnim kWait03[] = {{2, 1.0f, -1, nullptr, {1}}};
constexpr SSequenceAnim kJump01[] = {{3, 1.0f, 0, nullptr, {0}}};
// There is no damage animation in the table, so this reuses row 0, the first wait, but with blend
// 0 and no loop where kWait has -1 and a loop.
constexpr SSequenceAnim kDamageP01[] = {{0, 1.0f, 0, nullptr, {0}}};
constexpr SSequenceAnim kDeadSc01[] = {{12, 1.0f, 0, nullptr, {0}}};
constexpr SSequenceAnim kDeadSc02[] = {{13, 1.0f, 0, nullptr, {0}}};
constexpr SSequenceAnim kDeadSc03[] = {{14, 1.0f, 0, nullptr, {0}}};
constexpr SSequenceAnim kDeadSc04[] = {{15, 1.0f, 0, nullptr, {0}}};
constexpr SSequenceAnim kAppear01[] = {{4, 1.0f, 0, nullptr, {1}}};
constexpr SSequenceAnim kAppear02[] = {{5, 1.0f, 0, nullptr, {0}}};
// The whole attack as one chain: row 5 once, row 6 looping, row 7 once, row 8 looping. The same
// rows also stand alone in kAppear02 and kAttack01 to kAttack03, so a change of speed or blend
// usually belongs in both places. Row 8 loops here but plays once in kAttack03.
constexpr SSequenceAnim kAttack00[] = {
    {5, 1.0f, 0, nullptr, {0}}, {6, 1.0f, 0, nullptr, {1}}, {7, 1.0f, 0, nullptr, {0}}, {8, 1.0f, 0, nullptr, {1}}};
constexpr SSequenceAnim kAttack01[] = {{6, 1.0f, 0, nullptr, {1}}};
constexpr SSequenceAnim kAttack02[] = {{7, 1.0f, 0, nullptr, {0}}};
constexpr SSequenceAnim kAttack03[] = {{8, 1.0f, 0, nullptr, {0}}};
// The second chain: rows 9, 10 and 11 once each, then row 8 looping as at the end of kAttack00.
// The kAttack04 sequences hold rows 9 to 11 one at a time, and there each of them loops.
constexpr SSequenceAnim kAttack10[] = {
    {9, 1.0f, 0, nullptr, {0}}, {10, 1.0f, 0, nullptr, {0}}, {11, 1.0f, 0, nullptr, {0}}, {8, 1.0f, 0, nullptr, {1}}};
constexpr SSequenceAnim kAttack04A[] = {{9, 1.0f, 0, nullptr, {1}}};
constexpr SSequenceAnim kAttack04B[] = {{10, 1.0f, 0, nullptr, {1}}};
constexpr SSequenceAnim kAttack04C[] = {{11, 1.0f, 0, nullptr, {1}}};

// N is deduced from the array, so the stored step count follows the initialiser: kAttack00 gives
// 4, kWait gives 1. The record keeps a pointer to the steps, not a copy, so the arrays must have
// static storage, as these do at namespace scope.
template <std::size_t N>
constexpr SSequence sequence(int category, const SSequenceAnim (&steps)[N]) {
  // The priority is derived from the category, so two sequences of one category cannot differ in
  // priority.
  return {category, vrbSequenceCategoryPriority(category), static_cast<s32>(N), steps};
}

// The position in this table is the number passed to requestSequence. The death code draws from 5,
// 6 and 7, which are kDeadSc01 to kDeadSc03 here, so inserting an entry before them would make it
// play something else. An entry too many fails to compile, but one too few leaves a zeroed
// sequence at the end.
constexpr SSequence kSequences[Sequence_Frog_Size] = {
    sequence(0, kWait),      sequence(0, kWait02),    sequence(0, kWait03),    sequence(0, kJump01),
    sequence(4, kDamageP01), sequence(5, kDeadSc01),  sequence(5, kDeadSc02),  sequence(5, kDeadSc03),
    sequence(5, kDeadSc04),  sequence(1, kAppear01),  sequence(1, kAppear02),  sequence(3, kAttack00),
    sequence(3, kAttack01),  sequence(3, kAttack02),  sequence(3, kAttack03),  sequence(3, kAttack10),
    sequence(3, kAttack04A), sequence(3, kAttack04B), sequence(3, kAttack04C),
};

// A new frog of the variant.
TEnemyFrog* make(const _sMatrix34& matrix, const VRBEnemyOptionData* option, int variant) {
  return new TEnemyFrog(matrix, option, variant);
}

}  // namespace

// Entry i points at kSequences[i]. This table, kSequences and the name table must grow together
// and keep one order; a pointer left out here would be null.
const SSequence* const Sequence_Frog[Sequence_Frog_Size] = {
    &kSequences[0],  &kSequences[1],  &kSequences[2],  &kSequences[3],  &kSequences[4],
    &kSequences[5],  &kSequences[6],  &kSequences[7],  &kSequences[8],  &kSequences[9],
    &kSequences[10], &kSequences[11], &kSequences[12], &kSequences[13], &kSequences[14],
    &kSequences[15], &kSequences[16], &kSequences[17], &kSequences[18],
};

// Names by sequence number, parallel to Sequence_Frog: entry 8 is DEAD_SC04, the sequence built
// from kDeadSc04.
const char* const Sequence_Frog_NameTbl[Sequence_Frog_Size] = {
    "WAIT",      "WAIT_02",   "WAIT_03",   "JUMP_01",   "DAMAGE_P01", "DEAD_SC01",  "DEAD_SC02",
    "DEAD_SC03", "DEAD_SC04", "APPEAR_01", "APPEAR_02", "ATTACK_00",  "ATTACK_01",  "ATTACK_02",
    "ATTACK_03", "ATTACK_10", "ATTACK_04A", "ATTACK_04B", "ATTACK_04C",
};

// {animation file, mirrored left/right}
const VRBEnemySOModule::SAnimationTable Animation_Frog[Animation_Frog_Size] = {
    {"kw_sfrog_wait01.ixo", {0}},    {"kw_sfrog_wait02.ixo", {0}},    {"kw_sfrog_wait03.ixo", {0}},
    {"kw_sfrog_jump01.ixo", {0}},    {"kw_sfrog_show01.ixo", {0}},    {"kw_sfrog_show02.ixo", {0}},
    {"kw_sfrog_attack01.ixo", {0}},  {"kw_sfrog_attack02.ixo", {0}},  {"kw_sfrog_attack03.ixo", {0}},
    {"kw_sfrog_attack04a.ixo", {0}}, {"kw_sfrog_attack04b.ixo", {0}}, {"kw_sfrog_attack04c.ixo", {0}},
    {"kw_sfrog_dead01.ixo", {0}},    {"kw_sfrog_dead02.ixo", {0}},    {"kw_sfrog_dead03.ixo", {0}},
    {"kw_sfrog_dead04.ixo", {0}},
};

// Short names parallel to the rows of Animation_Frog; row 9, for instance, is attack04a and loads
// kw_sfrog_attack04a.ixo.
const char* const Anim_Frog_NameTbl[Animation_Frog_Size] = {
    "wait01",   "wait02",    "wait03",    "jump01",    "show01", "show02", "attack01", "attack02",
    "attack03", "attack04a", "attack04b", "attack04c", "dead01", "dead02", "dead03",   "dead04",
};

// {collision data file, joint}
const VRBEnemyCollisionModelModule::SDataTable Collision_Frog[Collision_Frog_Size] = {
    {"enemy/tt_kid_frog/col_colli_j_chest.pvo", "j_chest"},
};

// {leap base frames, near distance, oar attack limit, last-frog rule}
const SFrogGroupParam frog_group_param[kFrogGroupParamNum] = {
    {60, 70, 1, 0}, {60, 70, 1, 1}, {50, 70, 1, 0},  {45, 70, 1, 0},  {40, 70, 1, 1},
    {53, 190, 1, 0}, {50, 70, 1, 0}, {57, 190, 1, 0}, {70, 200, 1, 0},
};

// The initialiser is positional, with each count directly before its table. constinit rejects any
// initialiser that would need code at start-up, so the record is complete before dynamic
// initialisation begins, whatever the order of the other translation units.
constinit const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyFrogData = {
    TEnemyFrog::kKind,
    "tt_kid_frog.efo",
    vrbTableSize(Sequence_Frog),
    Sequence_Frog,
    vrbTableSize(Animation_Frog),
    Animation_Frog,
    vrbTableSize(Collision_Frog),
    Collision_Frog,
    Sequence_Frog_NameTbl,
};

// Picks the variant by stage: stage 2 gives the oar frog, any other the machine-gun frog.
VRBEnemyBase* new_EnemyFrogNormal(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  // Without a game loop the stage counts as 0, which leads to the machine-gun frog.
  const int stage = pGameLoop != nullptr ? pGameLoop->m_iStage : 0;
  return make(matrix, option, stage == kOarStage ? TEnemyFrog::VARIANT_OAR : TEnemyFrog::VARIANT_MACHINEGUN);
}

VRBEnemyBase* new_EnemyFrogNormalOar(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  return make(matrix, option, TEnemyFrog::VARIANT_OAR);
}

VRBEnemyBase* new_EnemyFrogNormalMachinegun(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  return make(matrix, option, TEnemyFrog::VARIANT_MACHINEGUN);
}

// The destination is copied in after construction, so the constructor cannot use it. The reference
// is only read here; the caller's vector stays as it was.
VRBEnemyBase* new_EnemyFrogOther(const _sMatrix34& matrix, const VRBEnemyOptionData* option,
                                 _sVector3d& destination) {
  TEnemyFrog* frog = make(matrix, option, TEnemyFrog::VARIANT_OTHER);
  frog->m_vDestination = destination;
  return frog;
}

VRBEnemyBase* new_EnemyFrog(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  return make(matrix, option, TEnemyFrog::VARIANT_PLAIN);
}

// Builds an unrotated matrix with the position in the fourth column, the layout the matrix
// overload receives, and makes the same plain variant.
VRBEnemyBase* new_EnemyFrog(const _sVector3d& position, const VRBEnemyOptionData* option) {
  _sMatrix34 matrix = _sMatrix34::unit;
  matrix.m[0][3] = position.x;
  matrix.m[1][3] = position.y;
  matrix.m[2][3] = position.z;
  return make(matrix, option, TEnemyFrog::VARIANT_PLAIN);
}
