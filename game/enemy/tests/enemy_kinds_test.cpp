// The kind tables against rows typed from the kind list, the base scales,
// the static resets and their order, the serial numbers and identity of
// enemies, the state bits, and the task handle checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/runtime/System.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyKinds.h"
#include "game/enemy/boss/EnemyBossFrog.h"
#include "game/enemy/group/EnemyHorsefly.h"
#include "game/enemy/group/EnemySpider.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "platform/arcade/game/System.h"

namespace enemy_kinds_test {

namespace {

using enemytest::at;
using enemytest::EnemyFixture;
using enemytest::TTestEnemy;
using ov::_sSerial::_sVector3d;

TEST(EnemyKinds, TablesHoldTheTypedRows) {
  const char* const names[] = {
      "btfly_mini",     "dango",          "dango_white", "dragonfly",      "fish_micro",      "flea",
      "frog",           "gerris",         "horsefly",    "lethocerus",     "leech",           "seed",
      "sphere",         "spider",         "spider360",   "spider360p",     "spider360amenbo", "spider5",
      "water_spider_a", "water_spider_b", "bossBtfly",   "bossFrog",       "bossSpider",      "boss_mantis",
      "boss_plant",     "plant_arm_a",    "plant_arm_b", "plant_flower_l", "plant_flower_s",  "sample",
      "spiderwc"};
  // An assertion that stops the test, because the loop below reads names[k] up to the kind count.
  // The list has 31 names, for kinds 0 to 30.
  ASSERT_EQ(std::size(names), static_cast<size_t>(VRB_ENEMY_KIND_NUM));
  for (int k = 0; k < VRB_ENEMY_KIND_NUM; ++k) {
    EXPECT_STREQ(VRBEnemyNameTbl[k], names[k]) << k;
    EXPECT_STREQ(VRBEnemyBase::getEnemyName(k), names[k]) << k;
  }
  // 31 is the first number past the list, and -1 the first before it. Both ends must be caught
  // before the table is read.
  for (int k : {-1, 31, 1000}) EXPECT_STREQ(VRBEnemyBase::getEnemyName(k), "unknown") << k;

  // A sample of seven kinds is compared, among them the first and the last, so a row missing or
  // added in the table would shift at least the last one.
  struct Row {
    int kind;
    VRBEnemyParam param;
  };
  const Row rows[] = {
      {0, {5, 1, 5, 15, {10, 50, 100}, 10}},        {1, {60, 30, 15, 32, {20, 100, 100}, 1000}},
      {8, {1, 1, 5, 5, {10, 50, 100}, 10}},         {20, {1100, 200, 30, 37, {50, 200, 400}, 0}},
      {24, {1000, 200, 30, 20, {50, 200, 400}, 0}}, {29, {100, 100, 15, 10, {10, 30, 100}, 10}},
      {30, {60, 99, 15, 10, {10, 30, 100}, 10}},
  };
  for (const Row& row : rows) {
    const VRBEnemyParam& p = VRBEnemyParamTbl[row.kind];
    EXPECT_EQ(p.fLife, row.param.fLife) << row.kind;
    EXPECT_EQ(p.iScore, row.param.iScore) << row.kind;
    EXPECT_EQ(p.fRadius, row.param.fRadius) << row.kind;
    EXPECT_EQ(p.fAttackDamage, row.param.fAttackDamage) << row.kind;
    for (int t = 0; t < 3; ++t) EXPECT_EQ(p.fThreshold[t], row.param.fThreshold[t]) << row.kind << " " << t;
    EXPECT_EQ(p.iWindow, row.param.iWindow) << row.kind;
  }
}

TEST(EnemyKinds, BaseScales) {
  // The loop goes one step beyond the list at both ends, where the scale is the plain 1. Within
  // it, 13 is enlarged to 1.6, 14 to 16 shrink to 0.7, and the rest keep 1.
  for (int k = -1; k <= VRB_ENEMY_KIND_NUM; ++k) {
    const float s = k == 13 ? 1.6f : k >= 14 && k <= 16 ? 0.7f : 1.0f;
    EXPECT_EQ(VRBEnemyBase::getBaseScale(k), (_sVector3d{s, s, s})) << k;
  }
}

TEST(EnemyKinds, TheStaticResetsRunInOrder) {
  g_standInLog.clear();
  // Both values are zeroed first, so that what is read afterwards must have been written by the
  // call.
  TEnemyHorsefly::s_fAttackRegionEX = 0;
  TEnemySpiderBase::s_fAttackPosEX = 0;
  VRBEnemyStaticValueInit();
  // The region is the draw width less 100 parts in 1360. At a width of 1360 that is 1260, the same
  // as the horsefly's value in screen mode 0; in the other screen modes the horsefly has a fixed
  // 590.
  EXPECT_FLOAT_EQ(TEnemySpiderBase::s_fAttackPosEX, VRBEnemyBase::getDrawSizeX() * (1.0f - 100.0f / 1360.0f));
  EXPECT_FLOAT_EQ(TEnemyHorsefly::s_fAttackRegionEX,
                  g_iScreenMode == 0 ? 1260.0f * VRBEnemyBase::getDrawSizeX() / 1360.0f : 590.0f);

  TEnemyBossFrog::s_vecWaterLevel[0] = {5, 6, 7, 8};
  TEnemyBossFrog::s_vecWaterLevel[1] = {1, 2, 3, 4};
  // Two of the counters are made non-zero, one of them for the last kind, so a reset that stops
  // short of the end of the array is noticed.
  VRBEnemyBase::s_ID[3] = 7;
  VRBEnemyBase::s_ID[30] = 2;
  // These statics are given values other than their defaults of 2, 2 and 0. A static added to
  // VRBEnemyInit needs the same treatment here, or a forgotten reset would pass.
  VRBEnemyBase::beginMaxInAttackNum(5);
  VRBEnemyBase::beginMaxToAttackNum(6);
  VRBEnemyBase::beginGroupID(9);
  TEnemyHorsefly::s_fPosTgtZ = 5;
  TEnemySpiderBase::s_CollisionSideMode = VRBEnemyMoveModule::COLLISION_CIRCLE;
  TEnemySpiderBase::s_bAttackCenter = true;
  TEnemySpiderBase::s_fDispScale = 3;
  TEnemySpiderBase::s_bInitAtOnce = true;
  // Cleared after the preparation, so the empty log checked below speaks for VRBEnemyInit alone.
  g_standInLog.clear();
  VRBEnemyInit();
  EXPECT_EQ(TEnemyHorsefly::s_fPosTgtZ, 80.0f);
  for (int k = 0; k < VRB_ENEMY_KIND_NUM; ++k) EXPECT_EQ(VRBEnemyBase::getStaticID(k), 0) << k;
  EXPECT_EQ(VRBEnemyBase::s_iMaxInAttackNumCurrent, 2);
  EXPECT_EQ(VRBEnemyBase::s_iMaxToAttackNumCurrent, 2);
  EXPECT_EQ(VRBEnemyBase::s_groupIDCurrent, 0);
  EXPECT_EQ(TEnemySpiderBase::s_CollisionSideMode, VRBEnemyMoveModule::COLLISION_SEGMENT);
  EXPECT_FALSE(TEnemySpiderBase::s_bAttackCenter);
  EXPECT_EQ(TEnemySpiderBase::s_fDispScale, 1.0f);
  EXPECT_FALSE(TEnemySpiderBase::s_bInitAtOnce);
  EXPECT_TRUE(g_standInLog.calls().empty());
  for (const auto& level : TEnemyBossFrog::s_vecWaterLevel) {
    EXPECT_EQ(level.x, 0);
    EXPECT_EQ(level.y, 0);
    EXPECT_EQ(level.z, 0);
    EXPECT_EQ(level.w, 0);
  }
}

TEST(EnemyKinds, OptionRecordStartsEmpty) {
  VRBEnemyOptionData option;
  EXPECT_EQ(option.getSequenceSetType(), VRBEnemyOptionData::SEQSET_NONE);
  EXPECT_EQ(option.getOptDataStr(), nullptr);
}

using EnemyIdentity = EnemyFixture;

TEST_F(EnemyIdentity, SerialNumbersCountPerKindAndRestartWithANewManager) {
  EXPECT_EQ(spawn(13)->getID(), 0);
  EXPECT_EQ(spawn(13)->getID(), 1);
  EXPECT_EQ(spawn(14)->getID(), 0);
  // The static holds the next number to give out: 0 and 1 are taken, so it stands at 2. The enemy
  // of kind 14 did not move it.
  EXPECT_EQ(VRBEnemyBase::getStaticID(13), 2);
  delete_EnemyManager();
  // Making the manager anew puts the counters back, so serial numbers are unique within one
  // manager's life and not across two.
  new_EnemyManager();
  EXPECT_EQ(spawn(13)->getID(), 0);
}

TEST_F(EnemyIdentity, ANewEnemyTakesTheCurrentGroupAndLimits) {
  VRBEnemyBase::beginGroupID(4);
  VRBEnemyBase::beginMaxInAttackNum(5);
  VRBEnemyBase::beginMaxToAttackNum(6);
  // The group and both limits are copied from the statics when the enemy is made. The begin calls
  // must therefore come before the spawn, and the end calls put the defaults back for enemies made
  // later.
  TTestEnemy* e = spawn(13);
  EXPECT_EQ(e->getGroupID(), 4);
  EXPECT_EQ(e->getMaxInAttackNum(), 5);
  EXPECT_EQ(e->getMaxToAttackNum(), 6);
  VRBEnemyBase::endGroupID();
  VRBEnemyBase::endMaxInAttackNum();
  VRBEnemyBase::endMaxToAttackNum();
  TTestEnemy* plain = spawn(13);
  EXPECT_EQ(plain->getGroupID(), 0);
  EXPECT_EQ(plain->getMaxInAttackNum(), 2);
  EXPECT_EQ(plain->getMaxToAttackNum(), 2);

  // -1 takes the static at the call, not the one at creation.
  VRBEnemyBase::beginMaxInAttackNum(7);
  VRBEnemyBase::beginMaxToAttackNum(8);
  // This enemy was made with 5 and 6. Passing -1 makes it read the statics again, so it now gets 7
  // and 8.
  e->setMaxInAttackNum(-1);
  e->setMaxToAttackNum(-1);
  EXPECT_EQ(e->getMaxInAttackNum(), 7);
  EXPECT_EQ(e->getMaxToAttackNum(), 8);
  // The statics outlive the test, so they are put back before it ends.
  VRBEnemyBase::endMaxInAttackNum();
  VRBEnemyBase::endMaxToAttackNum();
}

TEST_F(EnemyIdentity, TheKindsRowReachesTheModules) {
  TTestEnemy* e = spawn(13, 1, 2, 3);
  const VRBEnemyModules& m = e->m_Modules;
  EXPECT_EQ(e->getKind(), 13);
  EXPECT_STREQ(e->getName(), "spider");
  // The module points at the shared table row and holds no copy of it, while life, radius, damage
  // and score are set in their own modules.
  EXPECT_EQ(m.m_ParamModule.m_pParam, &VRBEnemyParamTbl[13]);
  EXPECT_EQ(m.m_LifeModule.m_fLife, 50);
  EXPECT_EQ(m.m_LifeModule.m_fLifeMax, 50);
  EXPECT_EQ(m.m_LifeModule.m_iWindow, 10);
  EXPECT_EQ(m.m_LifeModule.m_fThreshold[1], 30);
  EXPECT_EQ(m.m_LifeModule.m_iDeadLimit, 600);
  EXPECT_EQ(m.m_AttackModule.m_fAttackDamage, 10);
  // One radius from the row serves both the camera module and the culling of the drawn object.
  EXPECT_EQ(m.m_CameraModule.m_fRadius, 15);
  EXPECT_EQ(m.m_SOModule.m_fCullRadius, 15);
  EXPECT_EQ(m.m_ScoreModule.m_iScore, 10);
  EXPECT_EQ(e->m_Collision.m_iDataNum, 1);
  // The check module lives inside the enemy's own collision object, so this pointer is good only
  // as long as the enemy is.
  EXPECT_EQ(m.m_pCheckModule, &e->m_Collision.m_CheckModule);
  EXPECT_EQ(m.m_pCheckModule->m_iType, 0x2100);
  EXPECT_EQ(m.m_pCheckModule->m_pModule, &e->m_Collision);
  EXPECT_FALSE(m.m_pCheckModule->m_bGrid);
  EXPECT_EQ(e->getCenterPos(), (_sVector3d{1, 2, 3}));
  EXPECT_EQ(e->getTaskID(), e->ulHandle);

  // The global scale multiplies the kind's base scale.
  *gEnemyManager_getScale() = {2, 1, 0.5f};
  // The scales are multiplied axis by axis: 1.6 times (2, 1, 0.5) gives (3.2, 1.6, 0.8), and 0.7
  // times the same gives (1.4, 0.7, 0.35).
  EXPECT_EQ(spawn(13)->m_Modules.m_SOModule.m_vScale, (_sVector3d{3.2f, 1.6f, 0.8f}));
  EXPECT_EQ(spawn(14)->m_Modules.m_SOModule.m_vScale, (_sVector3d{1.4f, 0.7f, 0.35f}));
}

TEST_F(EnemyIdentity, StateBitsAndNoDamageMode) {
  TTestEnemy* e = spawn(13);
  e->setState(0x6);
  // No-damage mode is bit 0x1 of the state. Switching it on turns 0x6 into 0x7, and switching it
  // off clears that bit and leaves the others.
  e->setNoDamageMode(true);
  EXPECT_EQ(e->getState(), 0x7);
  EXPECT_TRUE(e->isNoDamageMode());
  e->setNoDamageMode(false);
  EXPECT_EQ(e->getState(), 0x6);
  EXPECT_TRUE(e->isState(0x4));
  EXPECT_FALSE(e->isState(0x1));
  e->setBeginDeathCtrlBit(0x90);
  // The result is the masked bits and not a plain 1: 0x90 and 0x10 give 0x10. Compare it with zero
  // rather than with true.
  EXPECT_EQ(e->isBeginDeathCtrlBit(0x10), 0x10u);
  EXPECT_EQ(e->isBeginDeathCtrlBit(0x01), 0u);
  e->resetState();
  EXPECT_EQ(e->getState(), 0);
}

TEST_F(EnemyIdentity, TaskHandleChecks) {
  TTestEnemy* e = spawn(13);
  const u32 handle = e->ulHandle;
  // A handle that does not give the task back is said and kept.
  e->ulHandle = handle + ov::kIdGenerationStep;
  // The task's handle was moved on by one generation, so the lookup made by init fails. The module
  // reports it but stores the number all the same.
  e->m_Modules.init();
  char line[64];
  std::snprintf(line, sizeof line, "VRBEnemyModule::Illegal Task ID 0x%08x", handle + ov::kIdGenerationStep);
  EXPECT_EQ(said(line), 1);
  EXPECT_EQ(e->getTaskID(), handle + ov::kIdGenerationStep);
  // The task has its real handle back while the module still holds the stale one. This is what
  // makes the first beginTerminate fail and the second succeed.
  e->ulHandle = handle;

  // A stale handle: said, and the enemy stays.
  e->beginTerminate();
  EXPECT_EQ(said("cannot get taskPtr from taskID"), 1);
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(), 1);
  EXPECT_EQ(ov::_sIdManager::get(handle), static_cast<ov::_sTask*>(e));

  // The right handle ends the task; the enemy leaves the registry.
  e->setTaskID(handle);
  e->beginTerminate();
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(), 0);
  // The lookup uses the handle saved at the start, as the enemy itself must not be touched once
  // its task has ended.
  EXPECT_EQ(ov::_sIdManager::get(handle), nullptr);
}

TEST_F(EnemyIdentity, AKindOutsideTheListIsRefused) {
  TTestEnemy* e = spawn(13);
  // The refusal comes before anything is changed: the enemy keeps kind 13 and is still registered
  // once.
  e->m_Modules.initCharacter(31);
  EXPECT_EQ(said("no enemy kind 31"), 1);
  EXPECT_EQ(e->getKind(), 13);
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(), 1);
  const int before = VRBEnemyBase::getStaticID(13);
  // Setting an ID by hand changes this enemy alone. The counter for its kind stays put, so the
  // numbers of later enemies are not affected.
  e->setID(-1);
  EXPECT_EQ(e->getID(), -1);
  EXPECT_EQ(VRBEnemyBase::getStaticID(13), before);
}

}  // namespace

}  // namespace enemy_kinds_test
