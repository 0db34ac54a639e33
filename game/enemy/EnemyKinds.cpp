/*
 * Expands the kind list into the name table, holds the parameter rows, and resets the statics that
 * enemies share. Both tables are indexed directly by kind number, so their order is part of the
 * contract; the checks here cover the list's numbering and the row count, not whether a parameter
 * row stands at the right kind. VRBEnemyStaticValueInit does the family set-up, while VRBEnemyInit
 * puts the shared state back for a new manager.
 */
#include "game/enemy/EnemyKinds.h"

#include "game/enemy/EnemyBase.h"
#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/enemy/group/EnemyGroupFactories.h"

#define VRB_ENEMY_KIND_NAME(kind, name) name,
// Each list entry expands to its name and a comma, so position in the list, not the written
// number, decides the index.
const char* const VRBEnemyNameTbl[VRB_ENEMY_KIND_NUM] = {VRB_ENEMY_KINDS(VRB_ENEMY_KIND_NAME)};
#undef VRB_ENEMY_KIND_NAME

namespace {
#define VRB_ENEMY_KIND_NUMBER(kind, name) kind,
constexpr int kKindNumbers[] = {VRB_ENEMY_KINDS(VRB_ENEMY_KIND_NUMBER)};
#undef VRB_ENEMY_KIND_NUMBER
// Evaluated by the compiler: if kinds 5 and 6 were swapped in the list, index 5 would hold 6 and
// the build would stop. Without this, a lookup by kind would silently return another kind's row.
constexpr bool kindsRunInOrder() {
  for (int i = 0; i < VRB_ENEMY_KIND_NUM; ++i) {
    if (kKindNumbers[i] != i) return false;
  }
  return true;
}
static_assert(kindsRunInOrder(), "the kind list runs 0, 1, 2, ... in order");
}  // namespace

// Columns: life, score, camera and culling radius, attack damage,
// thresholds 1-3, window (frames).
const std::array<VRBEnemyParam, VRB_ENEMY_KIND_NUM> VRBEnemyParamTbl = std::to_array<VRBEnemyParam>({
    {5, 1, 5, 15, {10, 50, 100}, 10},           // btfly_mini
    {60, 30, 15, 32, {20, 100, 100}, 1000},     // dango
    {850, 70, 15, 37, {80, 100, 100}, 1000},    // dango_white
    {20, 10, 5, 10, {10, 50, 100}, 10},         // dragonfly
    {18, 1, 5, 6, {10, 50, 100}, 10},           // fish_micro
    {10, 1, 5, 12, {10, 50, 100}, 10},          // flea
    {20, 10, 10, 14, {10, 50, 100}, 10},        // frog
    {40, 20, 10, 15, {10, 30, 100}, 10},        // gerris
    {1, 1, 5, 5, {10, 50, 100}, 10},            // horsefly
    {40, 30, 10, 17, {10, 30, 100}, 10},        // lethocerus
    {15, 20, 10, 15, {15, 50, 100}, 10},        // leech
    {100, 10, 10, 5, {10, 50, 100}, 10},        // seed
    {100, 0, 10, 10, {10, 50, 100}, 10},        // sphere
    {50, 10, 15, 10, {10, 30, 100}, 10},        // spider
    {40, 15, 15, 30, {10, 30, 100}, 10},        // spider360
    {30, 15, 15, 27, {10, 30, 100}, 10},        // spider360p
    {30, 50, 15, 15, {10, 30, 100}, 10},        // spider360amenbo
    {40, 15, 15, 17, {10, 30, 100}, 10},        // spider5
    {30, 20, 15, 27, {10, 30, 100}, 10},        // water_spider_a
    {100, 99, 15, 10, {10, 30, 100}, 10},       // water_spider_b
    {1100, 200, 30, 37, {50, 200, 400}, 0},     // bossBtfly
    {1500, 200, 30, 22, {50, 200, 400}, 0},     // bossFrog
    {850, 200, 30, 25, {50, 200, 400}, 0},      // bossSpider
    {1000, 200, 30, 22, {50, 200, 400}, 0},     // boss_mantis
    {1000, 200, 30, 20, {50, 200, 400}, 0},     // boss_plant
    {10, 0, 10, 20, {15, 50, 100}, 10},         // plant_arm_a
    {20, 0, 10, 10, {15, 50, 100}, 10},         // plant_arm_b
    {20, 0, 10, 10, {15, 50, 100}, 10},         // plant_flower_l
    {20, 0, 10, 10, {15, 50, 100}, 10},         // plant_flower_s
    {100, 100, 15, 10, {10, 30, 100}, 10},      // sample
    {60, 99, 15, 10, {10, 30, 100}, 10},        // spiderwc
});
void VRBEnemyStaticValueInit() {
  TEnemySpiderBase::initStaticValue();
  TEnemyHorsefly::initStaticValue();
}

// These statics outlive a manager, so without this reset serial numbers, attack limits and the
// group of the previous one would carry over into the next.
void VRBEnemyInit() {
  VRBEnemyBase::clearStaticID();
  VRBEnemyBase::s_iMaxInAttackNumCurrent = VRBEnemyBase::kDefaultAttackNum;
  VRBEnemyBase::s_iMaxToAttackNumCurrent = VRBEnemyBase::kDefaultAttackNum;
  VRBEnemyBase::s_groupIDCurrent = 0;
  EnemySpider_resetStaticParam();
  EnemyHorsefly_resetStaticParam();
  TEnemyBossFrog::initWaterLevel();
}

void VRBEnemyExit() {}
