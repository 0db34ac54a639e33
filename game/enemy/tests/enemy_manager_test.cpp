// The enemy manager: creation through the kinds' factories and the three
// placement forms, the counts, area damage, the attack limits, impacts, its
// life with its companion tasks, the free functions without a manager, the
// current game camera and the debug draw.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/System.h"
#include "game/collision/CollisionGridModule.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemySample.h"
#include "game/enemy/EnemySetup.h"
#include "game/enemy/boss/EnemyBossSpiderLocal.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemyHorsefly.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace enemy_manager_test {

namespace {

using enemytest::at;
using enemytest::EnemyFixture;
using enemytest::TTestEnemy;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

using EnemyManager = EnemyFixture;

// The matrix the species maker was given last.
_sMatrix34 g_made;
// Stands in for the fixture's maker: it notes the matrix and then passes everything on, so the
// enemy comes out as usual. A kind that TTestEnemy::make turns down still leaves its matrix here.
// The next creation overwrites g_made, so a test reads it right after the call.
VRBEnemyBase* recordMatrix(int kind, const _sMatrix34& m, const VRBEnemyOptionData* o) {
  g_made = m;
  return TTestEnemy::make(kind, m, o);
}

// Product a * b of two 3x4 matrices whose missing fourth row counts as 0, 0, 0, 1, so b acts on a
// point first and a second.
_sMatrix34 multiply(const _sMatrix34& a, const _sMatrix34& b) {
  _sMatrix34 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      // The implied 1 at the bottom of b's last column brings in a's own translation, so column 3
      // starts from it and the others from 0. Two pure shifts along x by 1 and 2 give 1 + 1 * 2 =
      // 3.
      r.m[i][j] = (j == 3 ? a.m[i][3] : 0.0f);
      for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    }
  }
  return r;
}

// Columns 0 to 2 are the x, y and z axes, column 3 is the position.
_sVector3d column(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

// A failure is reported at the lines in here, not at the caller's, so the text given as what has
// to tell which check it was.
void expectNear(const _sVector3d& a, const _sVector3d& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

TEST_F(EnemyManager, EveryKindThroughItsFactory) {
  const char* const factories[] = {
      nullptr,          "new_Dango",           "new_Dango",          "new_Dragonfly",       "new_FishMicro",
      "new_EnemyFleaManager", "new_EnemyFrogNormal", "new_EnemyGerris", "new_Horsefly",       "new_EnemyLethocerus",
      "new_Leech",      nullptr,               "new_Sphere",         "new_Spider",          "new_Spider360",
      "new_Spider360p", "new_Spider360amenbo", "new_Spider5",        "new_SpiderWaterA",    "new_SpiderWaterB",
      "new_EnemyBossBtfly", "new_BossFrog",    "new_BossSpiderAuto", "new_EnemyBossMantis", "new_EnemyBossPlant",
      "new_EnemyPlantArmA", "new_EnemyPlantArmB", "new_EnemyPlantFlowerL", "new_EnemyPlantFlowerS",
      "new_EnemySample", "new_EnemySpiderWC"};
  // The loop below reads the table at every kind, so a table that is too short must stop the test
  // here.
  ASSERT_EQ(std::size(factories), static_cast<size_t>(VRB_ENEMY_KIND_NUM));
  VRBEnemyOptionData option;
  option.setSequenceSetType(VRBEnemyOptionData::SEQSET_SEQ);
  option.setSequenceParam(2);
  option.setOptDataStr("key");
  for (int kind = 0; kind < VRB_ENEMY_KIND_NUM; ++kind) {
    SCOPED_TRACE(kind);
    // Both logs start empty for each kind, so a count of 1 below belongs to this kind alone.
    g_standInLog.clear();
    console.clear();
    if (kind == 24) {
      // The set-up tests keep kind 24 as a test kind through the maker; the
      // real plant boss here.
      vrbSetSpeciesMaker(nullptr);
      VRBEnemyBase* plant = gEnemyManager_createEnemy(kind, at(1, 2, 3), &option);
      // The maker goes back in before the checks, because a failed ASSERT returns from the test at
      // once.
      vrbSetSpeciesMaker(TTestEnemy::make);
      ASSERT_NE(plant, nullptr);
      EXPECT_EQ(plant->getKind(), kind);
      EXPECT_TRUE(g_standInLog.calls().empty());
      continue;
    }
    if (kind == 20) {
      // The set-up tests keep kind 20 as their test kind through the maker;
      // its real factory here, which wants a ride vehicle and has none.
      vrbSetSpeciesMaker(nullptr);
      EXPECT_EQ(gEnemyManager_createEnemy(kind, at(1, 2, 3), &option), nullptr);
      vrbSetSpeciesMaker(TTestEnemy::make);
      // The null result alone would not tell a missing vehicle from an unknown kind; the console
      // line does.
      EXPECT_EQ(said("new_EnemyBossBtfly: no ride vehicle: no boss"), 1);
      EXPECT_TRUE(g_standInLog.calls().empty());
      continue;
    }
    if (kind == 22) {
      // Kind 22 stays a test enemy of the set-up tests through the maker;
      // its real factory here makes the spider boss.
      vrbSetSpeciesMaker(nullptr);
      VRBEnemyBase* boss = gEnemyManager_createEnemy(kind, at(1, 2, 3), &option);
      vrbSetSpeciesMaker(TTestEnemy::make);
      // The cast shows that the real boss class was made, which the kind number alone would not,
      // since a test enemy can carry 22 as well.
      ASSERT_NE(dynamic_cast<TEnemyBossSpider*>(boss), nullptr);
      EXPECT_EQ(boss->getKind(), 22);
      EXPECT_TRUE(g_standInLog.calls().empty());
      continue;
    }
    VRBEnemyBase* e = gEnemyManager_createEnemy(kind, at(1, 2, 3), &option);
    if (factories[kind] == nullptr) {
      EXPECT_EQ(e, nullptr);
      EXPECT_EQ(said("cannot createEnemy [" + std::string(VRBEnemyNameTbl[kind]) + "(" + std::to_string(kind) + ")]"),
                1);
      EXPECT_TRUE(g_standInLog.calls().empty());
      continue;
    }
    // A species of its own, not a stand-in.
    if (kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 6 || kind == 7 || kind == 8 || kind == 9 ||
        kind == 10 || kind == 12 || kind == 21 || kind == 23 || (kind >= 25 && kind <= 28) || kind == 29) {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->getKind(), kind == 2 ? 1 : kind);  // the dango's variety picks white
      EXPECT_TRUE(g_standInLog.calls().empty()) << (g_standInLog.calls().empty() ? "" : g_standInLog.calls().front().text);
      continue;
    }
    if (kind == 5) {  // a flea manager, no enemy: its fleas are the enemies
      EXPECT_EQ(e, nullptr);
      // The null result looks like the refusal of kinds 0 and 11. The count of 1 under kind 5
      // shows that something was made all the same.
      EXPECT_EQ(g_pEnemyManager->getEnemyNum(5, false, -1), 1);
      continue;
    }
    // An ASSERT, because the next line dereferences what find returns.
    ASSERT_EQ(g_standInLog.count(factories[kind]), 1);
    const std::string line = g_standInLog.find(factories[kind])->text;
    EXPECT_NE(line.find("1, 2, 3, type 1 param 2 str key"), std::string::npos) << line;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getKind(), kind == 2 ? 1 : kind);  // the dango's variety picks white
  }
  // Without an installed maker the factories give nothing; without an
  // option the log says null.
  vrbSetSpeciesMaker(nullptr);
  // The spiders are species of their own.
  for (int kind : {13, 14, 15, 16, 17, 18, 19, 30}) {
    g_standInLog.clear();
    VRBEnemyBase* e = gEnemyManager_createEnemy(kind, at(0, 0, 0), nullptr);
    ASSERT_NE(e, nullptr) << kind;
    EXPECT_EQ(e->getKind(), kind);
    EXPECT_TRUE(g_standInLog.calls().empty()) << kind;
  }

  // A kind outside the list: said with the name "unknown".
  EXPECT_EQ(gEnemyManager_createEnemy(31, at(0, 0, 0), nullptr), nullptr);
  // The kinds run from 0 to 30, so 31 is the first value past the end and -4 lies below the start.
  // Both ends must be refused.
  EXPECT_EQ(said("cannot createEnemy [unknown(31)]"), 1);
  EXPECT_EQ(gEnemyManager_createEnemy(-4, at(0, 0, 0), nullptr), nullptr);
  EXPECT_EQ(said("cannot createEnemy [unknown(-4)]"), 1);
}

// A maker that takes only the reference species (kind 29), and one that
// takes nothing.
VRBEnemyBase* makeSample(int kind, const _sMatrix34& m, const VRBEnemyOptionData* o) {
  // Writes no log line itself, yet the test below expects one for kind 29, so the line does not
  // depend on the maker writing it.
  return kind == 29 ? new TTestEnemy(kind, m, o) : nullptr;
}
VRBEnemyBase* makeNothing(int, const _sMatrix34&, const VRBEnemyOptionData*) { return nullptr; }

// Creates the same kind 29 under three makers. A maker that answers null must lead to the same
// result as no maker at all: the real species and an empty log.
TEST_F(EnemyManager, TheSpeciesMakerIsAskedFirstAndAnswersOnlyForItsKinds) {
  struct Case {
    const char* what;
    VRBSpeciesMaker maker;
    bool testEnemy;  // the maker's enemy and a log line; else the real species
  };
  const Case cases[] = {
      {"a maker that takes the kind", makeSample, true},
      {"a maker that answers null", makeNothing, false},
      {"no maker", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrbSetSpeciesMaker(c.maker);
    g_standInLog.clear();
    VRBEnemyBase* e = gEnemyManager_createEnemy(29, at(1, 2, 3), nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getKind(), 29);
    // The two casts are opposites: exactly one of the test enemy and the real sample must come out
    // in each case.
    EXPECT_EQ(dynamic_cast<TTestEnemy*>(e) != nullptr, c.testEnemy);
    EXPECT_EQ(dynamic_cast<TEnemySample*>(e) != nullptr, !c.testEnemy);
    if (c.testEnemy) {
      // Checked with ASSERT because last() needs an entry to return.
      ASSERT_EQ(g_standInLog.calls().size(), 1u);
      EXPECT_EQ(g_standInLog.last().text, "new_EnemySample(29, 1, 2, 3, null)");
      EXPECT_EQ(g_standInLog.last().pObject, e);
    } else {
      EXPECT_TRUE(g_standInLog.calls().empty());
    }
  }
  // The fixture's maker leaves the other real kinds to their species and
  // makes the stand-in kinds' enemies, logged with their factories' extras.
  vrbSetSpeciesMaker(TTestEnemy::make);
  EXPECT_EQ(dynamic_cast<TTestEnemy*>(gEnemyManager_createEnemy(29, at(0, 0, 0), nullptr)), nullptr);
  // Both statics are read during the creation of kind 30 and end up in its log line, so they are
  // set before the call.
  TEnemySpiderWC::EnemySpiderWC_Index = 2;
  TEnemySpiderWC::EnemySpiderWC_Group = 7;
  EXPECT_NE(dynamic_cast<TTestEnemy*>(gEnemyManager_createEnemy(30, at(0, 0, 0), nullptr)), nullptr);
  EXPECT_EQ(g_standInLog.last().text, "new_EnemySpiderWC(30, 0, 0, 0, null, index 2 group 7)");
  // Statics outlive the test, so they go back to -1 for the tests that follow.
  TEnemySpiderWC::EnemySpiderWC_Index = TEnemySpiderWC::EnemySpiderWC_Group = -1;
}

// The maker catches the matrix that the manager builds from the three angles. All three differ and
// none is zero, so a product in another order would give other axes.
TEST_F(EnemyManager, TheAnglesFormBuildsRyRxRz) {
  vrbSetSpeciesMaker(recordMatrix);
  const float x = 0.3f, y = -1.1f, z = 2.0f;
  gEnemyManager_createEnemy(13, {4, 5, 6}, {x, y, z}, nullptr);
  const _sMatrix34 rx{{{1, 0, 0, 0}, {0, std::cos(x), -std::sin(x), 0}, {0, std::sin(x), std::cos(x), 0}}};
  const _sMatrix34 ry{{{std::cos(y), 0, std::sin(y), 0}, {0, 1, 0, 0}, {-std::sin(y), 0, std::cos(y), 0}}};
  const _sMatrix34 rz{{{std::cos(z), -std::sin(z), 0, 0}, {std::sin(z), std::cos(z), 0, 0}, {0, 0, 1, 0}}};
  // Read from the right: a vector is turned about z first, then about x, and about y last.
  const _sMatrix34 want = multiply(multiply(ry, rx), rz);
  for (int c = 0; c < 3; ++c) expectNear(column(g_made, c), column(want, c), "axis");
  // The rotations must leave the position alone, so it is compared without a tolerance.
  EXPECT_EQ(column(g_made, 3), (_sVector3d{4, 5, 6}));
}

// A ball of the collision grid as the ground: its top at y = 0 above the
// origin.
class Floor : public VRBCollisionNoModelModule {
 public:
  // The centre lies at y = -20 and the radius is 20, so the top is at -20 + 20 = 0. The matrix is
  // a member because the module is given its address, and it is filled before the constructor's
  // body hands it over.
  Floor() : m_at(at(0, -20, 0)) {
    init({20, 0x100});
    initMatrixPtr(&m_at, 0);
    calc();
  }
  _sMatrix34 m_at;
};

// A start 50 above the floor separates two groups: kinds 13 and 14 are set down on the ground,
// kinds 8 and 21 stay at the height given. The facing is worked out from the final position, not
// from the one passed in.
TEST_F(EnemyManager, ThePositionFormStandsOnTheGroundFacingTheVehicle) {
  VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
  new_CollisionManager();
  {
    // The inner block ends the floor and the vehicle before the collision manager is deleted.
    // g_pVehicle points at a local, so it is cleared before the block closes.
    Floor floor;
    acpVehicle vehicle;
    vehicle.m_vEyePos = {0, 0, 100};
    g_pVehicle = &vehicle;
    vrbSetSpeciesMaker(recordMatrix);
    for (int kind : {8, 13, 14, 21}) {
      SCOPED_TRACE(kind);
      VRBEnemyBase* e = gEnemyManager_createEnemy(kind, _sVector3d{0, 50, 0}, nullptr);
      // The horsefly is a species of its own: its flip-book holds the
      // creation matrix until its first frame.
      if (kind == 8) g_made = static_cast<TEnemyHorsefly*>(e)->m_pPtnChg->m_Matrix;
      const float height = kind == 8 || kind == 21 ? 50.0f : 0.0f;
      expectNear(column(g_made, 3), {0, height, 0}, "position");
      // The z axis runs from the enemy to the eye at (0, 0, 100). At height 50 that is (0, -50,
      // 100) / 111.8, about (0, -0.447, 0.894); on the ground it is (0, 0, 1).
      expectNear(column(g_made, 2), _sVector3d{0, -height, 100} / length(_sVector3d{0, -height, 100}), "z axis");
    }
    g_pVehicle = nullptr;
  }
  delete_CollisionManager();
}

// Three situations: a plain target, a target that gives no usable direction, and no vehicle at
// all.
TEST_F(EnemyManager, ThePlacementMatrixFacesItsTarget) {
  acpVehicle vehicle;
  g_pVehicle = &vehicle;
  vehicle.m_vEyePos = {10, 0, 0};
  const _sMatrix34 m = gEnemyManager_getCreateMatrixFromPos({0, 0, 0});
  expectNear(column(m, 2), {1, 0, 0}, "z toward the viewpoint");
  expectNear(column(m, 1), {0, 1, 0}, "y up");
  expectNear(column(m, 0), {0, 0, -1}, "x = y cross z");
  EXPECT_EQ(said("illegal matrix"), 0);

  // Straight above, and on the point itself: the identity turned by pi.
  for (_sVector3d eye : {_sVector3d{3, 40, 4}, _sVector3d{3, 0, 4}}) {
    // From (3, 0, 4) the first eye lies along the up axis and the second gives a zero direction.
    // Neither leaves a sideways axis to build from, so a fixed orientation is expected, with the
    // position kept.
    vehicle.m_vEyePos = eye;
    const _sMatrix34 turned = gEnemyManager_getCreateMatrixFromPos({3, 0, 4});
    EXPECT_EQ(turned, (_sMatrix34{{{-1, 0, 0, 3}, {0, 1, 0, 0}, {0, 0, -1, 4}}}));
  }
  // One line for each of the two eyes; the plain target above said nothing.
  EXPECT_EQ(said("illegal matrix(getCreateMatrixFromPos)"), 2);

  // Without a vehicle: along the base direction (0, 0, 1), with or without
  // a manager.
  g_pVehicle = nullptr;
  // The position (1, 1, 1) has no influence on the axis here, because there is no eye to look at.
  expectNear(column(gEnemyManager_getCreateMatrixFromPos({1, 1, 1}), 2), {0, 0, 1}, "with a manager");
  delete_EnemyManager();
  expectNear(column(gEnemyManager_getCreateMatrixFromPos({1, 1, 1}), 2), {0, 0, 1}, "without");
}

// Follows three enemies through the totals. "All" counts an enemy until it ends, "alive" drops it
// once its life is 0, and a death is booked once, either when it is reported or when a living
// enemy ends.
TEST_F(EnemyManager, CountsOfAliveDeathsAndTerminations) {
  TTestEnemy* a = spawn(13);
  TTestEnemy* b = spawn(13);
  TTestEnemy* c = spawn(14);
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(), 3);
  EXPECT_EQ(gEnemyManager_getEnemyNumAlive(), 3);
  EXPECT_EQ(gEnemyManager_getTotalEnemyNumCreate(), 3);
  a->setLife(0);  // exactly 0 is dead
  frame();
  EXPECT_EQ(gEnemyManager_getEnemyNumAlive(), 2);
  EXPECT_EQ(gEnemyManager_getEnemyNumAlive(13, -1), 1);
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(13, -1), 2);
  EXPECT_EQ(gEnemyManager_getEnemy(14), c);
  EXPECT_EQ(gEnemyManager_getEnemy(7), nullptr);
  EXPECT_FALSE(gEnemyManager_isNoEnemyAlive());

  // A living enemy ends: one death and one termination.
  b->end();
  // This one death is b's. Enemy a has life 0 by now, but nobody has reported its death yet.
  EXPECT_EQ(gEnemyManager_getTotalEnemyNumDeath(), 1);
  EXPECT_EQ(gEnemyManager_getTotalEnemyNumTerminate(), 1);
  // A dead one (its death reported) ends: still one each.
  gEnemyManager_dieEnemy(a);
  // Marks the death as already booked. Without the mark end() would book one of its own, as it did
  // for b.
  a->m_bDead = true;
  a->end();
  EXPECT_EQ(gEnemyManager_getTotalEnemyNumDeath(), 2);
  EXPECT_EQ(gEnemyManager_getTotalEnemyNumTerminate(), 2);
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(), 1);
  c->end();
  EXPECT_TRUE(gEnemyManager_isNoEnemy());
  EXPECT_TRUE(gEnemyManager_isNoEnemyAlive());
}

// Enemies spawned between beginGroupID and endGroupID belong to that group; free is made after it
// and stays outside.
TEST_F(EnemyManager, GroupsAndKillRequests) {
  VRBEnemyBase::beginGroupID(2);
  TTestEnemy* g1 = spawn(13);
  TTestEnemy* g2 = spawn(14);
  VRBEnemyBase::endGroupID();
  TTestEnemy* free = spawn(13);
  EXPECT_EQ(gEnemyManager_getEnemyNumByGroupID(2, false), 2);
  // The second argument picks the group: in group 2 only g1 is of kind 13, while -1 takes every
  // group and finds free too.
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(13, 2), 1);
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(13, -1), 2);
  // A kill only sets the terminate request. No frame runs in this test, so the enemies stay and
  // can be examined further down.
  gEnemyManager_killEnemyGroup(2);
  EXPECT_TRUE(g1->getTerminate() && g2->getTerminate());
  EXPECT_FALSE(free->getTerminate());
  gEnemyManager_killEnemyAllByCharaID(13);
  EXPECT_TRUE(free->getTerminate());
  gEnemyManager_setCameraPriority(4, 2);
  EXPECT_EQ(g1->m_Modules.m_CameraModule.m_iPriority, 4);
  EXPECT_EQ(free->m_Modules.m_CameraModule.m_iPriority, 0);
  // The group -1 reaches free as well, and a priority of -1 switches the camera module off.
  gEnemyManager_setCameraPriority(-1, -1);
  EXPECT_FALSE(free->m_Modules.m_CameraModule.m_bOn);
}

// No frame runs here, so the damage stays pending and adds up across the two calls.
TEST_F(EnemyManager, AreaDamageReachesOnlyEnemiesStrictlyInside) {
  TTestEnemy* edge = spawn(13, 5, 0, 0);    // exactly at the radius
  TTestEnemy* inside = spawn(13, 1, 2, 0);
  const _sVector3d point{0, 0, 0};
  // The edge enemy is exactly 5 away and 5 < 5 fails; the other is at the square root of 1 + 4,
  // about 2.24.
  gEnemyManager_damageEnemy(7, &point, 5);
  EXPECT_EQ(edge->m_Modules.m_LifeModule.m_fDamageOutside, 0);
  EXPECT_EQ(inside->m_Modules.m_LifeModule.m_fDamageOutside, 7);
  // The direction is the enemy's position minus the point and is not normalised.
  EXPECT_EQ(inside->m_Modules.m_LifeModule.m_vDamageDir, (_sVector3d{1, 2, 0}));
  float damage = 3;
  // This form has no point, so it reaches both enemies: 0 + 3 = 3 and 7 + 3 = 10. It also replaces
  // the earlier direction with zero.
  gEnemyManager_damageEnemy(&damage);
  EXPECT_EQ(edge->m_Modules.m_LifeModule.m_fDamageOutside, 3);
  EXPECT_EQ(inside->m_Modules.m_LifeModule.m_fDamageOutside, 10);
  EXPECT_EQ(inside->m_Modules.m_LifeModule.m_vDamageDir, _sVector3d::zero);
}

// The first argument is the limit and the second the group, with -1 for every group. Only the
// grouped enemy gets 5; the other keeps the default of 2.
TEST_F(EnemyManager, AttackLimitsOfAllAndTheDefaultAfterwards) {
  VRBEnemyBase::beginGroupID(1);
  TTestEnemy* grouped = spawn(13);
  VRBEnemyBase::endGroupID();
  TTestEnemy* other = spawn(13);
  gEnemyManager_setMaxInAttackAll(5, 1);
  gEnemyManager_setMaxToAttackAll(-1, -1);
  EXPECT_EQ(grouped->getMaxInAttackNum(), 5);
  EXPECT_EQ(other->getMaxInAttackNum(), 2);
  EXPECT_EQ(other->getMaxToAttackNum(), -1);  // the walk's static is the given limit
  // The walk over the enemies uses these statics for the limit, so they must be back at 2
  // afterwards or later enemies would start from the wrong default.
  EXPECT_EQ(VRBEnemyBase::s_iMaxInAttackNumCurrent, 2);
  EXPECT_EQ(VRBEnemyBase::s_iMaxToAttackNumCurrent, 2);
}

// Numbers 0 to 32 make 33 entries for 32 places. The newest goes to the front, so 32 is first, 0
// falls off the end and 1 is last.
TEST_F(EnemyManager, The33rdImpactDropsTheOldest) {
  for (int i = 0; i < 33; ++i) gEnemyManager_addImpactPosition({static_cast<float>(i), 0, 0}, i);
  const auto& impacts = g_pEnemyManager->m_impacts;
  ASSERT_EQ(impacts.size(), 32u);
  EXPECT_EQ(impacts.front().second, 32);
  EXPECT_EQ(impacts.back().second, 1);
}

TEST_F(EnemyManager, LifeWithItsCompanionsAndTheEndOfEveryEnemy) {
  // The fixture's manager goes first and the log is emptied, so that the log holds one whole life
  // from creation to deletion.
  delete_EnemyManager();
  g_standInLog.clear();
  TEnemyBossFrog::s_vecWaterLevel[1] = {1, 2, 3, 4};
  new_EnemyManager();
  EXPECT_EQ(TEnemyBossFrog::s_vecWaterLevel[1].w, 0) << "the frog boss's water levels are reset";
  // Kept in a local, since delete_EnemyManager sets g_pEnemyArrange to null and terminate() is
  // still called on the object afterwards.
  TEnemyArrange* arrange = g_pEnemyArrange;
  ASSERT_NE(arrange, nullptr);
  EXPECT_NE(g_pEnemySetup, nullptr);
  EXPECT_NE(g_pCourseChange, nullptr);
  EXPECT_NE(group_root, nullptr);
  delete_EnemyManager();
  EXPECT_EQ(g_pEnemyArrange, nullptr);
  EXPECT_EQ(g_pEnemySetup, nullptr);
  EXPECT_EQ(g_pCourseChange, nullptr);
  arrange->terminate();
  // The manager first, then its
  // companions (the set-up makes the swarms' group registry, the
  // arrangement tells the arranged objects of its empty list); the delete
  // in reverse.
  std::vector<std::string> calls;
  // Lines with "Reset" or "reset" are left out; the remaining ones must match in number and order.
  for (const SStandInCall& c : g_standInLog.calls()) {
    if (c.text.find("Reset") == std::string::npos && c.text.find("reset") == std::string::npos) calls.push_back(c.text);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"VRBArrangeObjectManager_changeArea(2)", "new_VRBArrangeObjectManager()",
                                             "delete_VRBArrangeObjectManager()"}));
  EXPECT_EQ(group_root, nullptr) << "the registry ends with the set-up";
  EXPECT_EQ(g_pEnemyManager, nullptr);
  delete_EnemyManager();  // safe without one

  new_EnemyManager();
  std::vector<u32> handles;
  // Handles are collected instead of pointers: a handle can still be looked up after its enemy is
  // gone, and must then give null.
  for (int i = 0; i < 3; ++i) handles.push_back(spawn(13)->ulHandle);
  // An entry that is no task: dropped with a line.
  struct Stray : VRBEnemyBase {};
  // Lives on the stack and is registered by hand. The manager must drop it with one line, not
  // delete it, and still finish its own end.
  Stray stray;
  gEnemyManager_initEnemy(&stray);
  delete_EnemyManager();
  for (u32 h : handles) EXPECT_EQ(ov::_sIdManager::get(h), nullptr);
  EXPECT_EQ(said("the task of an enemy cannot be found"), 1);
  EXPECT_EQ(g_pEnemyManager, nullptr);
  new_EnemyManager();  // for TearDown
}

TEST_F(EnemyManager, WithoutAManagerEverythingAnswersNothing) {
  TTestEnemy* e = spawn(13);
  delete_EnemyManager();
  // Emptied here so that the count of 0 further down covers only the queries and requests in
  // between.
  console.clear();
  EXPECT_FALSE(gEnemyManager_IsEnable());
  EXPECT_FALSE(gEnemyManager_isEnableEnemyManager());
  EXPECT_EQ(gEnemyManager_getEnemyBasePtr(), nullptr);
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(), 0);
  EXPECT_EQ(gEnemyManager_getEnemyNumAll(13, -1), 0);
  EXPECT_EQ(gEnemyManager_getEnemyNumAlive(), 0);
  EXPECT_EQ(gEnemyManager_getEnemyNumAlive(13, -1), 0);
  EXPECT_EQ(gEnemyManager_getEnemyNumByGroupID(0, false), 0);
  // With no manager the two "is there none" questions answer true, while the counts are 0 and the
  // pointers null.
  EXPECT_TRUE(gEnemyManager_isNoEnemy());
  EXPECT_TRUE(gEnemyManager_isNoEnemyAlive());
  EXPECT_EQ(gEnemyManager_getTotalEnemyNumCreate(), 0);
  EXPECT_EQ(gEnemyManager_getEnemy(3), nullptr);
  EXPECT_EQ(gEnemyManager_getScale(), nullptr);
  gEnemyManager_killEnemyAll(nullptr);
  gEnemyManager_damageEnemy(1, nullptr, 1);
  gEnemyManager_setMaxInAttackAll(3, -1);
  gEnemyManager_addImpactPosition({0, 0, 0}, 1);
  gEnemyManager_dieEnemy(nullptr);
  EXPECT_EQ(console.lines().size(), 0u);
  EXPECT_EQ(gEnemyManager_createEnemy(3, at(0, 0, 0), nullptr), nullptr);
  EXPECT_EQ(gEnemyManager_createEnemy(3, _sVector3d{0, 0, 0}, nullptr), nullptr);
  gEnemyManager_initEnemy(e);
  // One line for each of the two creation forms, by matrix and by position. Creating and
  // registering complain, unlike the silent calls above.
  EXPECT_EQ(said("gEnemyManager_createEnemy: there is no enemy manager"), 2);
  EXPECT_EQ(said("gEnemyManager_initEnemy: there is no enemy manager"), 1);
  new_EnemyManager();  // for TearDown
}

class EnemyCamera : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    rig = std::make_unique<enemytest::GameCameraRig>(enemytest::GameCameraRig::kKeepWindow);
  }
  void TearDown() override {
    // The base goes first, in reverse of SetUp, so the enemies and their manager end while the
    // rig's main and cameras still exist.
    EnemyFixture::TearDown();
    rig.reset();
  }
  acpMain& main() { return rig->main(); }
  acpCameraManager& cameras() { return rig->cameras(); }
  std::unique_ptr<enemytest::GameCameraRig> rig;
};

// Cameras 3 and 5 are returned when current; any other index falls back to camera 2, so index 4
// gives camera 2. The other getters must return addresses inside that same camera.
TEST_F(EnemyCamera, TheCurrentGameCamera) {
  for (int index = 0; index < acpCameraManager::CAMERA_NUM; ++index) {
    cameras().m_iCurrentIndex = index;
    const int want = index == 3 || index == 5 ? index : 2;
    acpCamera* camera = cameras().getCamera(want);
    EXPECT_EQ(gEnemyManager_getCam(), camera) << index;
    EXPECT_EQ(gEnemyManager_getCamPos(), &camera->vPosition) << index;
    EXPECT_EQ(gEnemyManager_getViewMatrix(), &camera->mtxView) << index;
    EXPECT_EQ(gEnemyManager_getViewMatrixInv(), &camera->m_mtxViewInv) << index;
    EXPECT_EQ(gEnemyManager_getViewMatrixInvRotate(), &camera->m_vAngle) << index;
  }
  // The pointer is put back after the null checks, so that the rig is torn down with the camera
  // manager it set up.
  acpCameraManager* const kept = main().m_pCameraManager;
  main().m_pCameraManager = nullptr;
  EXPECT_EQ(gEnemyManager_getCam(), nullptr);
  EXPECT_EQ(gEnemyManager_getCamPos(), nullptr);
  main().m_pCameraManager = kept;
}

}  // namespace

}  // namespace enemy_manager_test
