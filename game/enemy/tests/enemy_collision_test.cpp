// The enemy's shot-collision sphere and body over a live collision manager
// with the fixture ground: the query record, the sphere's tests, the hit
// reports of shots (power, record, hit reaction, combo), the frame step
// that turns them into pending damage, and the body's position, radius and
// push by priority.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/collision/CollisionManager.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/enemy/tests/SpyEnemy.h"
#include "game/player/Player.h"
#include "game/shell/GameState.h"

namespace enemytest {

namespace enemy_collision_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

_sMatrix34 scaled(float s, float x, float y, float z) { return _sMatrix34{{{s, 0, 0, x}, {0, s, 0, y}, {0, 0, s, z}}}; }

// The cells, in index order, whose lists hold a link of the module.
std::vector<int> cellsOf(const VRBCollisionModule* module) {
  std::vector<int> cells;
  // Gives an empty list when there is no collision manager. The walk starts behind each cell's
  // head, and a cell shows up once per link.
  for (int i = 0; g_pCollisionManager != nullptr && i < g_pCollisionManager->getHeadNum(); ++i) {
    for (const VRBCollisionLink* l = g_pCollisionManager->getHead(i)->m_pNext; l != nullptr; l = l->m_pNext) {
      if (l->m_pModule == module) cells.push_back(i);
    }
  }
  return cells;
}

class EnemyCollision : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    // The centre is set, the manager made and then the ground laid in it; TearDown removes the
    // ground before its manager.
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    ground = std::make_unique<LevelSurface>(vrbColliTools::kColourGround, "ground");
    one.index = 0;
    two.index = 1;
    one.status = two.status = acpPlayer::STATUS_PLAY;
    g_pPlayer1 = &one;
    g_pPlayer2 = &two;
    spyLog().clear();
  }
  void TearDown() override {
    g_pPlayer1 = g_pPlayer2 = nullptr;
    ground.reset();
    delete_CollisionManager();
    EnemyFixture::TearDown();
  }
  // A player's shot along the segment; the answer's type word.
  static int shoot(const _sVector3d& start, const _sVector3d& end, s32 flags, float power, s32 shot, u32 user = 0) {
    VRBCollisionCheckModule query;
    query.m_iFlags = flags;
    query.m_fPower = power;
    query.m_iShotID = shot;
    query.m_uUserWord = user;
    // getCollisionL() takes the end before the start. Swapping them would still hit but turn
    // m_vecHitDir, which is end minus start, the other way.
    return query.getCollisionL(end, start);
  }

  std::unique_ptr<LevelSurface> ground;  // level ground at y = 0
  acpPlayer one{0};
  acpPlayer two{1};
};

TEST_F(EnemyCollision, NewQueryRecordAsksLandOnlyAndSwapsTheSideMaterial) {
  VRBEnemyCollisionNoModelModule module(nullptr);
  const VRBEnemyCollisionCheckModule& q = module.m_CheckModule;
  EXPECT_EQ(q.m_pModule, &module);
  EXPECT_EQ(q.m_iType, 0x2100);
  EXPECT_EQ(q.m_iFlags, 0);
  EXPECT_FALSE(q.m_bGrid);
  EXPECT_TRUE(q.m_bLand);
  EXPECT_FALSE(q.m_bFirstOnly);
  EXPECT_EQ(q.m_fPower, 0);
  EXPECT_EQ(q.m_iShotID, 0);
  EXPECT_EQ(q.m_uUserWord, 0u);
  EXPECT_FALSE(q.isEnableSideMaterial());
  EXPECT_EQ(q.getSideMaterialType(), 0);
  EXPECT_EQ(q.m_iSavedType, 0);

  // Naming a side type switches it on as well. Push saves the current type and puts the side type
  // in its place; pop brings 0x2100 back, without which later queries would go on asking for
  // 0x8000.
  module.m_CheckModule.setSideMaterialType(0x8000);
  EXPECT_TRUE(q.isEnableSideMaterial());
  module.m_CheckModule.pushSetSideMaterialType();
  EXPECT_EQ(q.m_iType, 0x8000);
  module.m_CheckModule.popMaterialType();
  EXPECT_EQ(q.m_iType, 0x2100);
  module.m_CheckModule.setEnableSideMaterial(false);
  EXPECT_FALSE(q.isEnableSideMaterial());
}

// A sphere of radius 1 under a scale of 2 (R = 2) centred at (10, 5, -20).
class EnemySphere : public EnemyCollision {
 protected:
  void SetUp() override {
    EnemyCollision::SetUp();
    sphere.initCharacter();
    sphere.init({1.0f, 0x400});
    // The matrix is held by pointer, so a test that assigns to `matrix` afterwards moves or
    // resizes the sphere without another init.
    sphere.initMatrixPtr(&matrix, 0);
  }
  _sVector3d c(float x, float y, float z) const { return {10 + x, 5 + y, -20 + z}; }

  _sMatrix34 matrix = scaled(2, 10, 5, -20);
  VRBEnemyCollisionNoModelModule sphere{nullptr};
};

TEST_F(EnemySphere, SegmentsHitAtTheNearestPointStrictlyInside) {
  struct Row {
    const char* name;
    _sVector3d start, end;  // from the centre
    s32 mask;
    bool hit;
    _sVector3d pos, normal;  // from the centre
    float length2;
  };
  // The hit is the segment's point nearest the centre, not where it enters. The normal runs from
  // the centre to that point, or is (0, 0, 1) when they coincide. length2 is the squared distance
  // from the start: "ending inside" goes from -5 to -1, so 4 * 4 = 16. A distance equal to R = 2
  // misses. The type 0x400 shares no bit with the mask 0x2100, so that query is turned away even
  // through the centre.
  const Row rows[] = {
      {"through the centre", {-5, 0, 0}, {5, 0, 0}, -1, true, {0, 0, 0}, {0, 0, 1}, 25},
      {"at exactly R", {-5, 2, 0}, {5, 2, 0}, -1, false, {}, {}, 0},
      {"inside", {-5, 1, 0}, {5, 1, 0}, -1, true, {0, 1, 0}, {0, 1, 0}, 25},
      {"ending inside", {-5, 0, 0}, {-1, 0, 0}, -1, true, {-1, 0, 0}, {-1, 0, 0}, 16},
      {"ending short", {-5, 0, 0}, {-3, 0, 0}, -1, false, {}, {}, 0},
      {"no length, inside", {0.5f, 0, 0}, {0.5f, 0, 0}, -1, true, {0.5f, 0, 0}, {1, 0, 0}, 0},
      {"no length, outside", {3, 0, 0}, {3, 0, 0}, -1, false, {}, {}, 0},
      {"mask sharing no bit", {-5, 0, 0}, {5, 0, 0}, 0x2100, false, {}, {}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    VRBCollisionCheckModule query;
    query.m_iType = r.mask;
    // A marker left in the shared result record, to see that a hit writes its own words and leaves
    // this one.
    s_nlColliResult.hitSurface = 77;
    const int type = sphere.getCollisionL(&query, c(r.end.x, r.end.y, r.end.z), c(r.start.x, r.start.y, r.start.z),
                                          sphere.getData(0));
    ASSERT_EQ(type, r.hit ? 0x400 : 0);
    if (!r.hit) continue;
    const tagNL_COLLI_RESULT& res = s_nlColliResult;
    EXPECT_EQ(res.hitFlag, 0x400);
    EXPECT_EQ(res.hitFlag2, 0x400);
    EXPECT_EQ(res.hitSurface, 77) << "other words stay";
    EXPECT_EQ(res.pos, c(r.pos.x, r.pos.y, r.pos.z));
    EXPECT_EQ(res.nrm, r.normal);
    EXPECT_FLOAT_EQ(res.nrmD, -(res.pos.x * r.normal.x + res.pos.y * r.normal.y + res.pos.z * r.normal.z));
    EXPECT_FLOAT_EQ(res.length2, r.length2);
    EXPECT_EQ(vrbGetColliExResult()->m_pModule, &sphere);
    // Position and normal are already in world space, so the unit matrix goes with them and not
    // the sphere's.
    EXPECT_EQ(*vrbGetColliExResult()->m_pMatrix, _sMatrix34::unit);
  }
}

TEST_F(EnemySphere, RadiusFollowsTheMeanColumnLength) {
  matrix = scaled(1.6f, 10, 5, -20);
  VRBCollisionCheckModule query;
  EXPECT_NE(sphere.getCollisionL(&query, c(5, 1.59f, 0), c(-5, 1.59f, 0), sphere.getData(0)), 0);
  EXPECT_EQ(sphere.getCollisionL(&query, c(5, 1.61f, 0), c(-5, 1.61f, 0), sphere.getData(0)), 0);
  // Columns of 1, 2 and 3: a mean of 2.
  matrix = _sMatrix34{{{1, 0, 0, 10}, {0, 2, 0, 5}, {0, 0, 3, -20}}};
  EXPECT_NE(sphere.getCollisionL(&query, c(5, 1.99f, 0), c(-5, 1.99f, 0), sphere.getData(0)), 0);
  EXPECT_EQ(sphere.getCollisionL(&query, c(5, 2.01f, 0), c(-5, 2.01f, 0), sphere.getData(0)), 0);
}

TEST_F(EnemySphere, VerticalRaysLandOnTheUpperSurfaceNeverAboveTheirPoint) {
  struct Row {
    const char* name;
    _sVector3d point;  // from the centre
    bool hit;
    float height;  // of the hit above the centre
  };
  // The height is sqrt(R^2 - d^2) for a distance d across: 1.2 gives sqrt(4 - 1.44) = 1.6 and 1.99
  // gives about 0.2. From a point already inside, the surface at 1.94 lies above it, so the answer
  // is held at the point's own 0.5 and the drop is 0. A point level with or below the centre finds
  // nothing, nor does one at R or more across.
  const Row rows[] = {
      {"over the centre", {0, 10, 0}, true, 2},
      {"off the centre", {1.2f, 10, 0}, true, 1.6f},  // sqrt(R^2 - d^2), not R tan(acos(d / R)) = 2.67
      {"near the rim", {0, 10, 1.99f}, true, 0.2f},
      {"inside, above the centre", {0.5f, 0.5f, 0}, true, 0.5f},
      {"level with the centre", {0.5f, 0, 0}, false, 0},
      {"below the centre", {0, -10, 0}, false, 0},
      {"at R across", {2, 10, 0}, false, 0},
      {"beyond R", {0, 10, 3}, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const _sVector3d from = c(r.point.x, r.point.y, r.point.z);
    // A null query is accepted and then no type filter applies; the land query 0x100 after the
    // loop shares no bit with 0x400 and finds nothing.
    ASSERT_EQ(sphere.getCollisionV(nullptr, from, sphere.getData(0)), r.hit ? 0x400 : 0);
    if (!r.hit) continue;
    const tagNL_COLLI_RESULT& res = s_nlColliResult;
    EXPECT_EQ(res.pos.x, from.x);
    EXPECT_EQ(res.pos.z, from.z);
    EXPECT_NEAR(res.pos.y, 5 + r.height, 2e-3f);
    const float drop = from.y - res.pos.y;
    EXPECT_NEAR(res.length2, drop * drop, 1e-3f);
  }
  VRBCollisionCheckModule land;
  land.m_iType = 0x100;
  EXPECT_EQ(sphere.getCollisionV(&land, c(0, 10, 0), sphere.getData(0)), 0);
}

TEST_F(EnemySphere, TakesNoPartInSearchesAndCoversItsBox) {
  EXPECT_EQ(sphere.getCollisionSSearchNext(nullptr, c(0, 0, 0), 10, sphere.getData(0), false), 0);
  EXPECT_EQ(sphere.getCollisionCCHSearchNext(nullptr, c(0, 0, 0), 10, sphere.getData(0), true), 0);
  // A sphere across a corner of four cells: the box of (-r, 0, -r) and (r, 0, r).
  const float r = 100;
  matrix = scaled(1, 200, 0, 200);
  sphere.m_Data.m_fRadius = r;
  VRBSIndexRange got, want;
  const int cells = sphere.getIndexRange(&sphere.m_Data, &matrix, &got);
  EXPECT_EQ(cells, g_pCollisionManager->getIndexRangeL({200 + r, 0, 200 + r}, {200 - r, 0, 200 - r}, &want));
  EXPECT_EQ(cells, 4);
  EXPECT_EQ(got.m_iMinX, want.m_iMinX);
  EXPECT_EQ(got.m_iMaxX, want.m_iMaxX);
  EXPECT_EQ(got.m_iMinZ, want.m_iMinZ);
  EXPECT_EQ(got.m_iMaxZ, want.m_iMaxZ);
}

// A spy enemy of kind 3 at (0, 10, -50), its sphere of radius 5 linked.
class EnemyShots : public EnemyCollision {
 protected:
  void SetUp() override {
    EnemyCollision::SetUp();
    enemy = new TSpyEnemy(3, at(0, 10, -50));
    // One frame links the sphere into the grid; what it logged is then dropped, so the counts in
    // the tests start at zero.
    frame();
    spyLog().clear();
  }
  VRBEnemyCollisionModule& shots() { return enemy->m_Collision; }
  VRBEnemyLifeModule& life() { return enemy->m_Modules.m_LifeModule; }
  int shootAcross(s32 flags, float power, s32 shot, u32 user = 0) {
    return shoot({0, 10, 0}, {0, 10, -100}, flags, power, shot, user);
  }

  TSpyEnemy* enemy = nullptr;
};

TEST_F(EnemyShots, ReportsBookPowerHitReactionAndTheShootersCombo) {
  struct Row {
    const char* name;
    s32 flags;
    bool recorded;
    int player;  // of the record
    int combo1, combo2;
  };
  // Bit 1 asks for a report, 2 names the first player and 4 the second. Without bit 1 the sphere
  // still stops the shot but nothing is recorded; without a player bit the hit is recorded with
  // player -1 and no combo moves.
  const Row rows[] = {
      {"player 1", 1 | 2, true, 0, 1, 0},
      {"player 2", 1 | 4, true, 1, 0, 1},
      {"no player", 1, true, -1, 0, 0},
      {"no report", 2, false, -1, 0, 0},
  };
  int shot = 100;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row fires under a new shot number with the combos reset, so no row builds on the one
    // before.
    one.combo = two.combo = 0;
    one.comboShotId = two.comboShotId = -1;
    shots().m_iPlayer = -1;
    spyLog().clear();
    ASSERT_EQ(shootAcross(r.flags, 40, ++shot, 9), 0x400) << "the sphere stops the shot";
    EXPECT_EQ(shots().m_bHit, r.recorded);
    EXPECT_EQ(one.combo, r.combo1);
    EXPECT_EQ(two.combo, r.combo2);
    if (!r.recorded) {
      EXPECT_EQ(shots().m_fPower, 0);
      EXPECT_TRUE(spyLog().empty());
      continue;
    }
    EXPECT_EQ(shots().m_fPower, 40);
    EXPECT_EQ(shots().m_iPlayer, r.player);
    EXPECT_EQ(shots().m_iShotID, shot);
    EXPECT_EQ(shots().m_uUserWord, 9u);
    EXPECT_EQ(shots().m_iHitID, 0);
    EXPECT_EQ(shots().m_vecHitDir, (_sVector3d{0, 0, -100}));
    EXPECT_EQ(shots().m_HitResult.pos, (_sVector3d{0, 10, -50}));
    EXPECT_EQ(shots().m_HitResult.hitFlag, 0x400);
    EXPECT_EQ(spyLog(), (std::vector<std::string>{"setHitFunc", "se 5"}));
    // Empties the hit record; without it the last row would still find the earlier m_bHit and
    // power. The damage this books is zeroed next so that it does not pile up over the rows.
    enemy->m_Collision.calc();  // the hit goes to pending damage
    life().m_fDamage = 0;
  }
}

TEST_F(EnemyShots, TwoShotsInAFrameAddUpAndKeepTheLaterHit) {
  ASSERT_EQ(shootAcross(1 | 2, 40, 7), 0x400);
  // This shot comes from above and ends 1 above the centre, inside the radius of 5, so its hit is
  // its own end point. Power adds up, 40 + 25 = 65, while direction, place, shot, player and user
  // word are overwritten.
  ASSERT_EQ(shoot({0, 20, -50}, {0, 11, -50}, 1 | 4, 25, 8, 3), 0x400);
  EXPECT_EQ(shots().m_fPower, 65);
  EXPECT_EQ(shots().m_vecHitDir, (_sVector3d{0, -9, 0}));
  EXPECT_EQ(shots().m_HitResult.pos, (_sVector3d{0, 11, -50}));
  EXPECT_EQ(shots().m_iShotID, 8);
  EXPECT_EQ(shots().m_iPlayer, 1);
  EXPECT_EQ(shots().m_uUserWord, 3u);
  EXPECT_EQ(one.combo, 1);
  EXPECT_EQ(two.combo, 1);
  EXPECT_EQ(spyCount("setHitFunc"), 2);
}

TEST_F(EnemyShots, RecordsWithoutPowerOrCombo) {
  tagNL_COLLI_RESULT result = {};
  result.pos = {1, 2, 3};
  VRBCollisionCheckModule query;
  query.m_iFlags = 1 | 4;
  query.m_iShotID = 12;
  query.m_fPower = 50;
  // Called directly, setHitData() stores the hit and calls the reaction but leaves out the query's
  // power of 50 and the combo; those belong to the path a real shot takes.
  shots().setHitData(&result, {0, 0, 1}, 0, &query);
  EXPECT_TRUE(shots().m_bHit);
  EXPECT_EQ(shots().m_HitResult.pos, (_sVector3d{1, 2, 3}));
  EXPECT_EQ(shots().m_iPlayer, 1);
  EXPECT_EQ(shots().m_iShotID, 12);
  EXPECT_EQ(shots().m_fPower, 0);
  EXPECT_EQ(two.combo, 0);
  EXPECT_EQ(spyCount("setHitFunc"), 1);
  spyLog().clear();
  // A null result takes the hit back and calls no reaction.
  shots().setHitData(nullptr, {0, 0, 1}, 0, &query);
  EXPECT_FALSE(shots().m_bHit);
  EXPECT_TRUE(spyLog().empty());
}

TEST_F(EnemyShots, CalcTurnsTheHitIntoPendingDamageEveryFrame) {
  enemy->m_Collision.calc();
  // append_damage_func runs once per calc() whether or not there was a hit, so the count goes to 2
  // after the real one.
  EXPECT_EQ(spyCount("append_damage_func"), 1) << "without a hit too";
  ASSERT_EQ(shootAcross(1 | 2, 40, 7, 5), 0x400);
  shots().m_iHitFlags = VRBEnemyCollisionModule::HITKIND_SIGHT;
  enemy->m_Collision.calc();
  EXPECT_EQ(life().m_fDamage, 40);
  EXPECT_EQ(life().m_vDamageDir, (_sVector3d{0, 0, -100}));
  EXPECT_EQ(shots().m_fPower, 0);
  EXPECT_FALSE(shots().m_bHit);
  EXPECT_EQ(shots().m_iHitFlags, 0);
  EXPECT_EQ(shots().m_uUserWord, 0u);
  EXPECT_EQ(spyCount("append_damage_func"), 2);
  EXPECT_FALSE(cellsOf(&shots()).empty()) << "a living enemy is relinked";

  // A hit recorded before death still becomes damage; the dead enemy
  // leaves the grid and the next shot reaches the ground behind it.
  life().m_fDamage = 0;
  ASSERT_EQ(shootAcross(1 | 2, 15, 8), 0x400);
  // Dies after the hit but before calc(): the 15 still reach m_fDamage, and the module is then
  // left out of the grid instead of relinked.
  enemy->setLife(0);
  enemy->m_Collision.calc();
  EXPECT_EQ(life().m_fDamage, 15);
  EXPECT_TRUE(cellsOf(&shots()).empty());
  // Straight down through the sphere's old place and on past y = 0, so it ends at the ground's
  // type and not 0x400.
  EXPECT_EQ(shoot({0, 20, -50}, {0, -5, -50}, 1 | 2, 15, 9) & 0x400, 0);
  EXPECT_NE(shoot({0, 20, -50}, {0, -5, -50}, 1 | 2, 15, 9), 0) << "the ground";
  EXPECT_FALSE(shots().m_bHit);
}

TEST_F(EnemyShots, BodyWithoutAModelFollowsThePosition) {
  VRBEnemyBodyCollisionModule& body = enemy->m_Modules.m_BodyModule;
  EXPECT_EQ(body.getRadius(), 0) << "a shape never set";
  body.initSphere(3);
  body.m_vecPos = {0, 1, 0};
  body.m_vecSeg = {0, 0, 2};
  enemy->m_Modules.m_MoveModule.m_vPos = {5, 0, -7};
  // Without a model nothing scales or turns: the centre is the position plus m_vecPos, (5, 0, -7)
  // + (0, 1, 0), and radius and segment come back as set.
  EXPECT_EQ(body.getPos(), (_sVector3d{5, 1, -7}));
  EXPECT_EQ(body.getRadius(), 3);
  EXPECT_EQ(body.getDirSeg(), (_sVector3d{0, 0, 2}));
  body.m_iShape = 7;
  EXPECT_EQ(body.getRadius(), 0);
}

TEST_F(EnemyShots, AnAttackingBodyPushesAnIdleOneAside) {
  // The centres are 6 apart, less than the 5 + 5 the radii will reach, so the bodies overlap by 4
  // once both are set up.
  auto* other = new TSpyEnemy(3, at(6, 10, -50));
  VRBEnemyBodyCollisionModule& idle = enemy->m_Modules.m_BodyModule;
  VRBEnemyBodyCollisionModule& attacker = other->m_Modules.m_BodyModule;
  // Bodies never set up take part in no pair.
  frame();
  frame();
  EXPECT_EQ(idle.m_vecCorrect, _sVector3d::zero);
  EXPECT_EQ(attacker.m_vecCorrect, _sVector3d::zero);
  idle.initSphere(5);
  attacker.initSphere(5);
  // Attacking puts this body at PRIO_5 against the idle one's PRIO_3. The lower one takes the
  // push, toward -x since the attacker stands at +x, and the higher one is not moved.
  other->m_Modules.m_AttackModule.beginAttack();
  ASSERT_EQ(attacker.getPriority(), VRBBodyCollisionModule::PRIO_5);
  ASSERT_EQ(idle.getPriority(), VRBBodyCollisionModule::PRIO_3);
  frame();
  frame();
  // The move step takes the push into the frame's movement and keeps it as
  // the last correction.
  EXPECT_LT(idle.m_vecLastCorrect.x, 0) << "pushed away from the attacker";
  EXPECT_EQ(attacker.m_vecLastCorrect, _sVector3d::zero);
}

}  // namespace

}  // namespace enemy_collision_test
}  // namespace enemytest
