// The plant boss's constant tables and the placement tables its start-up
// fills (positions, turns, the arms B's degrees in radians).
#include <cmath>
#include <iterator>

#include "game/enemy/plant/EnemyPlant.h"

using SSightData = VRBEnemySightModule::SSightData;

namespace plant_boss_data {

constexpr float kPi = 3.14159265358979f;

// {name, category, animation, loop}: one step at speed 1 with the
// module's default blend, priority by category.
struct BossSeqRow {
  const char* name;
  s32 category;
  s32 animation;
  u32 loop;
};
constexpr BossSeqRow kSeqRows[] = {
    {"WAIT_01", 0, 0, 1},
    {"ATTACK_01", 3, 1, 1},
    {"DAMAGE_01", 4, 2, 0},
    {"BARTH_01", 1, 3, 0},
};
static_assert(std::size(kSeqRows) == Sequence_BossPlant_Size);

constexpr SSequenceAnim kSteps[] = {
    {kSeqRows[0].animation, 1.0f, -1, nullptr, {kSeqRows[0].loop}},
    {kSeqRows[1].animation, 1.0f, -1, nullptr, {kSeqRows[1].loop}},
    {kSeqRows[2].animation, 1.0f, -1, nullptr, {kSeqRows[2].loop}},
    {kSeqRows[3].animation, 1.0f, -1, nullptr, {kSeqRows[3].loop}},
};
static_assert(std::size(kSteps) == Sequence_BossPlant_Size);

constexpr SSequence seq(int i) {
  return {kSeqRows[i].category, vrbSequenceCategoryPriority(kSeqRows[i].category), 1, &kSteps[i]};
}
constexpr SSequence kSequences[] = {seq(0), seq(1), seq(2), seq(3)};

#define VRB_PLANT_STALK(joint) \
  { "su_plant_stalk_col/col_colli_" joint ".pvo", joint }

// The six arm-A slots as written: position, joint, rotation (radians),
// kind, seed frame range. Start-up copies them into the live table.
constexpr __plant_arm_a_data kArmA[6] = {
    {{-8.632f, -0.874f, 10.057f}, "j_stalk_2", {-1.687f, 0.004f, -0.968f}, 0, 100, 140},
    {{7.922f, -10.645f, 9.969f}, "j_stalk_3", {-1.0f, -0.215f, -1.085f}, 0, 120, 130},
    {{-3.632f, -6.896f, 14.253f}, "j_stalk_3", {-0.666f, 0.059f, -1.911f}, 0, 95, 105},
    {{11.369f, -0.876f, -12.914f}, "j_stalk_3", {2.0f, 2.747f, 1.176f}, 0, 100, 110},
    {{-0.997f, 6.489f, -13.638f}, "j_stalk_3", {1.572f, 2.243f, 1.173f}, 0, 95, 130},
    {{14.49f, -1.117f, -16.022f}, "j_stalk_4", {2.567f, 2.562f, 1.092f}, 0, 100, 120},
};
// The eight arm-B slots, rotations in degrees.
constexpr __pos_rot_scale kArmB[8] = {
    {{-17, -3, -25.76f}, 0.312f, {-88, 34, 0}, 1}, {{-13, 2, -27.76f}, 0.312f, {-80, 25, 0}, 1},
    {{-6, -2, -17.76f}, 0.27f, {-90, 22, 0}, 0},   {{-5, 0, -27.76f}, 0.312f, {-85, 13, 0}, 0},
    {{0, -2, -17.76f}, 0.26f, {-90, 3, 0}, 0},     {{5, -2, -27.76f}, 0.34f, {-82, -11, 0}, 0},
    {{4.8f, 0, -15.76f}, 0.24f, {-90, -15, 0}, 0}, {{10, -5, -27.76f}, 0.35f, {-86, -23, -5}, 0},
};
constexpr __pos_rot kFlower = {{0.029f, 82.654f, -0.008f}, "offset", {kPi / 2, 0, 0}, 1};

}  // namespace plant_boss_data

const SSequence* const Sequence_BossPlant[Sequence_BossPlant_Size] = {
    &plant_boss_data::kSequences[0], &plant_boss_data::kSequences[1], &plant_boss_data::kSequences[2],
    &plant_boss_data::kSequences[3]};
const char* Sequence_BossPlant_NameTbl[Sequence_BossPlant_Size] = {
    plant_boss_data::kSeqRows[0].name, plant_boss_data::kSeqRows[1].name, plant_boss_data::kSeqRows[2].name,
    plant_boss_data::kSeqRows[3].name};
const VRBEnemySOModule::SAnimationTable Animation_BossPlant[Animation_BossPlant_Size] = {
    {"kw_plant_e_at2a.ixo", {0}},
    {"kw_plant_e_at2b.ixo", {0}},
    {"kw_plant_e_dam01.ixo", {0}},
    {"kw_plant_e_reb01.ixo", {0}},
};
const VRBEnemyCollisionModelModule::SDataTable Collision_BossPlant[Collision_BossPlant_Size] = {
    VRB_PLANT_STALK("j_pelvis"),  VRB_PLANT_STALK("j_stalk_1"), VRB_PLANT_STALK("j_stalk_2"),
    VRB_PLANT_STALK("j_stalk_3"), VRB_PLANT_STALK("j_stalk_4"),
};
#undef VRB_PLANT_STALK

// The counts are copied from the tables' sizes at start-up.
const VRBEnemySpeciesData<VRBEnemyCollisionModelModule> EnemyBossPlantData = {
    TEnemyBossPlant::kKind,   "su_plant_stalk.efo",     Sequence_BossPlant_Size,
    Sequence_BossPlant,       Animation_BossPlant_Size, Animation_BossPlant,
    Collision_BossPlant_Size, Collision_BossPlant,      Sequence_BossPlant_NameTbl};

//        joint       offset   radius  camera value, kind  type
const SSightData Sight_BossPlant_debug[6] = {
    {"offset", {0, 0, 0}, 4.0f, 0, 3, 1},    {"j_pelvis", {0, 0, 0}, 4.0f, 0, 3, 1},
    {"j_stalk_4", {0, 0, 0}, 4.0f, 0, 3, 1}, {"j_stalk_3", {0, 0, 0}, 4.0f, 0, 3, 1},
    {"j_stalk_2", {0, 0, 0}, 4.0f, 0, 3, 1}, {"j_stalk_1", {0, 0, 0}, 4.0f, 0, 3, 1},
};
const SPlantSightSet Sight_BossPlant_center = {6, Sight_BossPlant_debug};

__plant_arm_a_data ArmA_PosRot_Table[6] = {};
__pos_rot_scale ArmB_PosRotScale_Table[8] = {};
__pos_rot FlowerL_PosRot_Table[1] = {};
__pos_rot FlowerS_PosRot_Table[1] = {};
const PlantPlacementData<__plant_arm_a_data> ArmA_PosRotData = {ArmA_PosRot_Table, 6};
const PlantPlacementData<__pos_rot_scale> ArmB_PosRotScaleData = {ArmB_PosRotScale_Table, 8};
const PlantPlacementData<__pos_rot> FlowerL_PosRotData = {FlowerL_PosRot_Table, 1};
const PlantPlacementData<__pos_rot> FlowerS_PosRotData = {FlowerS_PosRot_Table, 1};

namespace plant_boss_data {
// The live placement tables from the written ones, degrees turned into
// radians, before main runs.
const bool kPlacementsFilled = [] {
  for (int i = 0; i < 6; ++i) ArmA_PosRot_Table[i] = plant_boss_data::kArmA[i];
  for (int i = 0; i < 8; ++i) {
    ArmB_PosRotScale_Table[i] = plant_boss_data::kArmB[i];
    for (float& r : ArmB_PosRotScale_Table[i].rotation) r *= plant_boss_data::kPi / 180.0f;
  }
  FlowerL_PosRot_Table[0] = plant_boss_data::kFlower;
  FlowerS_PosRot_Table[0] = plant_boss_data::kFlower;
  FlowerS_PosRot_Table[0].kind = 2;
  return true;
}();
}  // namespace plant_boss_data

//                                                   threshold  floor
const SPlantLifeRow plant_life_table[kPlantPhaseRows] = {
    {0.8f, 0.75f}, {0.6f, 0.55f}, {0.4f, 0.35f},  {0.4f, 0.35f},
    {0.4f, 0.35f}, {0.1f, 0.05f}, {0.06f, 0.05f}, {0.06f, 0.05f},
};
// The stage ratio of phases 0 to 6, and 70 at the end.
const float BossPlantRatio[kPlantPhaseRows] = {0, 10, 20, 30, 40, 50, 60, 70};
// The camera-interest height of settings 0 to 8.
const float cposY_for_camera[kPlantCameraRows] = {60, 60, -10, 60, 60, 120, 120, 120, 110};

// clang-format off
//                                            type  p1  p2   p3  air  airRow
const SPlantSeatRow DataBossPlant_SeatVib[kPlantSeatRows] = {
    {-1, -1, -1,  -1,  4, 1, -1, -1},
    { 7,  1,  3,  -1,  0, 0, -1, -1},
    {-1, -1, -1,  -1, 11, 1, -1, -1},
    { 9, -1,  3, 120, 11, 2, -1, -1},
    { 8,  1,  1,   1,  4, 2, -1, -1},
    { 7,  1,  3,  -1,  0, 0, -1, -1},
    { 9, -1,  3,  60,  4, 1, -1, -1},
    { 8,  1,  3,   1, 11, 1, -1, -1},
    { 8,  1,  3,   0, 11, 2, -1, -1},
    {-1, -1, -1,  -1,  4, 1, -1, -1},
    { 7,  1,  3, 240,  0, 0, -1, -1},
    { 7,  1,  1,  90,  4, 3, -1, -1},
};
// clang-format on
