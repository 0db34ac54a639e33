// The rolling rock ball on a flat ground made by the collision data writer,
// beside a ride vehicle at the origin: the factory's draws and placement,
// its four modes, the knock-back, the roll, the splashes and its death.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "audio/frontend/vrb_request_log.h"
#include "engine/math/Random.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/ai/EnemySphere.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Vehicle.h"
// After the species: the window system's headers name a macro "None".
#include "game/enemy/tests/LayoutLookups.h"

namespace enemytest {

namespace enemy_sphere_test {
namespace {

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using V = _sVector3d;

constexpr float kPi = 3.14159265358979f;

_sMatrix34 yaw(float a) {
  _sMatrix34 m = _sMatrix34::unit;
  m.m[0][0] = std::cos(a);
  m.m[0][2] = std::sin(a);
  m.m[2][0] = -std::sin(a);
  m.m[2][2] = std::cos(a);
  return m;
}

int osqCount(const char* name) {
  int n = 0;
  for (const vrbRequestLogEntry& e : vrbRequestLog_entries()) n += e.file == name ? 1 : 0;
  return n;
}

class RockBall : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    division = vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
                   .plane(vrbColliTools::kColourGround, 0, -900, -900, 900, 900)
                   .build();
    land = std::make_unique<VRBCollisionLandModule>(division, "ground");
    g_pVehicle = &vehicle;
    g_pFenwirth = &effects;
    vrbRequestLog_enable(true);
    vrbRequestLog_clear();
    _sRandom::initRandMT(77);
  }
  void TearDown() override {
    vrbRequestLog_enable(false);
    g_pFenwirth = nullptr;
    g_pVehicle = nullptr;
    land.reset();
    division->unlink();
    delete_CollisionManager();
    EnemyFixture::TearDown();
  }

  TEnemySphere* create() { return dynamic_cast<TEnemySphere*>(gEnemyManager_createEnemy(12, at(0, 0, 0), nullptr)); }
  static void place(TEnemySphere* b, const V& p) { vrbAiSetPos(b->m_Core.m_matWorld, p); }

  acpVehicle vehicle;
  vrbFenwirth effects;
  VRBPal::CollisionDivObject* division = nullptr;
  std::unique_ptr<VRBCollisionLandModule> land;
};

TEST_F(RockBall, FactoryDrawsInOrderAndPlacesInTheVehiclesFrame) {
  vehicle.m_vPos = {100, 5, -40};
  vehicle.m_mtxWorld = yaw(kPi / 2);
  _sRandom::initRandMT(9);
  float r[6];
  for (float& x : r) x = _sRandom::getRandMT_F32();
  _sRandom::initRandMT(9);
  TEnemySphere* b = create();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_ESCAPE);
  EXPECT_EQ(b->m_iAIModeNow, TEnemySphere::AIMODE_NORMAL);
  EXPECT_EQ(b->m_iOptionType, 0);
  // Local (x, y, 50) through the yaw: x across, y up, 50 forward.
  const float x = 120 * r[0] - 60;
  const float y = 10 * r[1] + 40;
  const V p = vrbAiPos(b->m_Core.m_matWorld);
  EXPECT_NEAR(p.x, 100 + 50.0f, 1e-3f);
  EXPECT_NEAR(p.y, 5 + y, 1e-4f);
  EXPECT_NEAR(p.z, -40 - x, 1e-3f);
  EXPECT_GE(x, -60.0f);
  EXPECT_LE(x, 60.0f);
  EXPECT_GE(y, 40.0f);
  EXPECT_LE(y, 50.0f);
  EXPECT_EQ(b->m_Core.m_vVelocity.x, 60 * r[2] - 30);
  EXPECT_EQ(b->m_Core.m_vVelocity.y, 40 * r[3] + 10);
  EXPECT_EQ(b->m_Core.m_vVelocity.z, 60 * r[4] - 30);
  EXPECT_EQ(b->m_Core.m_fRestitution, 0.2f * r[5] - 0.1f + 0.2f);
  EXPECT_EQ(b->m_Core.m_fMass, 0.1f);
  EXPECT_EQ(b->m_Core.m_fDamping, 0.005f);
  EXPECT_EQ(b->m_Core.m_fAngularDamping, 0.01f);
  EXPECT_EQ(b->m_Core.m_fFriction, 0.1f);
  EXPECT_EQ(b->m_Core.m_fCollisionR, 10.0f);
  EXPECT_EQ(b->m_Core.m_iCollisionMode, 4);
  EXPECT_EQ(b->m_Modules.m_LifeModule.m_iDeadLimit, 60);
  EXPECT_EQ(b->m_Collision.m_Data.m_fRadius, 8.0f);
  EXPECT_EQ(b->m_Collision.m_Data.m_iType, 1024);
  // The position twin builds its matrix and calls the matrix form.
  EXPECT_NE(dynamic_cast<TEnemySphere*>(new_Sphere(V{1, 2, 3}, nullptr)), nullptr);
}

TEST_F(RockBall, WithoutAVehicleItKeepsTheCreationMatrixAndRollsFreely) {
  g_pVehicle = nullptr;
  auto* b = dynamic_cast<TEnemySphere*>(gEnemyManager_createEnemy(12, at(7, 30, 9), nullptr));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(vrbAiPos(b->m_Core.m_matWorld).x, 7.0f);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_ESCAPE);
}

TEST_F(RockBall, ANewBallIsNotPulledUntilItHasBeenFarAway) {
  TEnemySphere* b = create();
  for (int i = 0; i < 30; ++i) {
    frame();
    ASSERT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_ESCAPE) << i;
  }
  place(b, {0, 10, 300});
  b->m_Core.m_vAccelWorld = V::zero;
  b->procAiModeEscape();
  EXPECT_EQ(b->m_Core.m_vAccelWorld.z, 0.0f);  // no pull
  EXPECT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_ESCAPE);
  // 350 counts horizontally only.
  place(b, {0, 500, 349});
  b->procAiModeEscape();
  EXPECT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_ESCAPE);
  place(b, {0, 10, 351});
  b->procAiModeEscape();
  EXPECT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_NORMAL);
  // Now the chase pulls with half the distance, nothing on y.
  b->m_Core.m_vAccelWorld = V::zero;
  b->procAiModeNormal();
  EXPECT_EQ(b->m_Core.m_vAccelWorld.x, 0.0f);
  EXPECT_EQ(b->m_Core.m_vAccelWorld.y, 0.0f);
  EXPECT_EQ(b->m_Core.m_vAccelWorld.z, -175.5f);
}

TEST_F(RockBall, BelowTwoHundredItJumpsWithTheVehiclesMovement) {
  TEnemySphere* b = create();
  vehicle.m_vVelocity = {3, 1, -2};
  b->m_iAIMode = TEnemySphere::AIMODE_NORMAL;
  place(b, {0, 0, 200});
  b->procAiModeNormal();
  EXPECT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_NORMAL);
  EXPECT_FALSE(b->m_Modules.m_AttackModule.m_bAttack);
  place(b, {0, 0, 199});
  b->procAiModeNormal();
  EXPECT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_ATTACK);
  EXPECT_TRUE(b->m_Modules.m_AttackModule.m_bAttack);
  EXPECT_EQ(b->m_Core.m_vVelocity.x, 3.0f);
  EXPECT_EQ(b->m_Core.m_vVelocity.z, -2.0f);
  EXPECT_GE(b->m_Core.m_vVelocity.y, 80.0f);
  EXPECT_LE(b->m_Core.m_vVelocity.y, 100.0f);
  EXPECT_EQ(VRBEnemyAttackModule::s_iInAttackNum, 1);
}

TEST_F(RockBall, RisingItIsNeitherPulledNorHitsFallingItHitsOnceAndBouncesByTheTranspose) {
  TEnemySphere* b = create();
  vehicle.m_mtxWorld = yaw(kPi / 2);
  b->m_iAIMode = TEnemySphere::AIMODE_ATTACK;
  b->m_Modules.m_AttackModule.beginAttack();
  place(b, {10, 5, 0});
  b->m_Core.m_vVelocity = {0, 1, 0};
  b->m_Core.m_vAccelWorld = V::zero;
  b->procAiModeAttack();
  EXPECT_EQ(b->m_Core.m_vAccelWorld.x, 0.0f);
  EXPECT_EQ(osqCount("car_landing.osq"), 0);
  EXPECT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_ATTACK);

  // Falling, 31 away: pulled by the whole distance, no hit.
  place(b, {31, 5, 0});
  b->m_Core.m_vVelocity = {0, -1, 0};
  b->procAiModeAttack();
  EXPECT_EQ(b->m_Core.m_vAccelWorld.x, -31.0f);
  EXPECT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_ATTACK);

  place(b, {20, 5, 0});
  _sRandom::initRandMT(5);
  const float h = 120 * _sRandom::getRandMT_F32() - 60;
  const float l = 20 * _sRandom::getRandMT_F32() + 30;
  const float m = 20 * _sRandom::getRandMT_F32() + 30;
  _sRandom::initRandMT(5);
  b->procAiModeAttack();
  EXPECT_EQ(osqCount("car_landing.osq"), 1);
  EXPECT_TRUE(b->m_Modules.m_AttackModule.m_bHitDone);
  EXPECT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_ESCAPE);
  // R is the yaw: the transpose turns (h, l, m) the other way round.
  const _sMatrix34& r = vehicle.m_mtxWorld;
  EXPECT_FLOAT_EQ(b->m_Core.m_vVelocity.x, r.m[0][0] * h + r.m[1][0] * l + r.m[2][0] * m);
  EXPECT_FLOAT_EQ(b->m_Core.m_vVelocity.z, r.m[0][2] * h + r.m[1][2] * l + r.m[2][2] * m);
  EXPECT_NEAR(b->m_Core.m_vVelocity.z, h, 1e-4f);
  EXPECT_FLOAT_EQ(b->m_Core.m_vVelocity.y, l);
  // A second fall on the vehicle in the same attack deals nothing more.
  b->m_iAIMode = TEnemySphere::AIMODE_ATTACK;
  b->m_Core.m_vVelocity = {0, -1, 0};
  b->procAiModeAttack();
  EXPECT_EQ(osqCount("car_landing.osq"), 2);
  EXPECT_FALSE(b->m_Modules.m_AttackModule.hitAttack(VRBEnemyAttackModule::ATTACK_TYPE(1),
                                                      VRBEnemyAttackModule::POSTYPE_WORLD, V::zero, 0));
}

// A ball that comes down short of the vehicle rolls on under the pull and
// strikes: on the ground the bounce leaves it rising by a hair every frame,
// which must not read as the rise of its jump (it would lie still in its
// attack for ever, neither striking nor chasing again).
TEST_F(RockBall, ABallThatLandsShortRollsOnToTheVehicleAndStrikes) {
  TEnemySphere* b = create();
  frame();
  b->m_iAIMode = b->m_iAIModeNow = TEnemySphere::AIMODE_ATTACK;
  b->m_Modules.m_AttackModule.beginAttack();
  place(b, {0, 10, 120});
  b->m_Core.m_vVelocity = V::zero;
  int frames = 0;
  while (b->m_iAIModeNow == TEnemySphere::AIMODE_ATTACK && frames < 300) {
    frame();
    ++frames;
  }
  EXPECT_EQ(b->m_iAIModeNow, TEnemySphere::AIMODE_ESCAPE) << "after " << frames << " frames";
  EXPECT_EQ(osqCount("car_landing.osq"), 1);
  EXPECT_TRUE(b->m_Modules.m_AttackModule.m_bHitDone);
}

TEST_F(RockBall, TheAttackCountsTheBallUntilTheEscapeEnds) {
  TEnemySphere* b = create();
  frame();
  b->m_iAIMode = TEnemySphere::AIMODE_NORMAL;
  place(b, {0, 0, 100});
  b->procAiModeNormal();
  EXPECT_EQ(VRBEnemyAttackModule::s_iInAttackNum, 1);
  b->m_Core.m_vVelocity = {0, -1, 0};
  place(b, {0, 0, 10});
  b->procAiModeAttack();
  EXPECT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_ESCAPE);
  EXPECT_EQ(VRBEnemyAttackModule::s_iInAttackNum, 1);
  place(b, {0, 0, 400});
  b->procAiModeEscape();
  EXPECT_EQ(VRBEnemyAttackModule::s_iInAttackNum, 0);
  EXPECT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_NORMAL);
}

TEST_F(RockBall, AShotThatLeavesLifeKnocksItIntoEscape) {
  struct Case {
    const char* name;
    int mode;
    bool stage;  // past an accumulation threshold
    float push;
  };
  const Case cases[] = {
      {"from the chase", TEnemySphere::AIMODE_NORMAL, false, 30},
      {"from the attack", TEnemySphere::AIMODE_ATTACK, false, 30},
      {"from the escape, past a threshold", TEnemySphere::AIMODE_ESCAPE, true, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEnemySphere* b = create();
    b->m_iAIMode = c.mode;
    b->m_Modules.m_MoveModule.m_vPos = {0, 0, 0};
    b->m_Collision.m_HitResult.pos = {0, 0, 4};  // hit on the near side
    b->m_Modules.m_LifeModule.m_bStageChanged = c.stage;
    b->m_Core.m_vVelocity = {1, 2, 3};
    b->beginDamageFunc();
    EXPECT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_ESCAPE);
    EXPECT_EQ(b->m_Core.m_vVelocity.x, 1.0f);
    EXPECT_EQ(b->m_Core.m_vVelocity.z, 3 - c.push);
    EXPECT_GE(b->m_Core.m_vVelocity.y, 20.0f);
    EXPECT_LE(b->m_Core.m_vVelocity.y, 30.0f);
  }
}

TEST_F(RockBall, SplashesOnlyWhenCrossingTheSurfaceFast) {
  struct Case {
    const char* name;
    bool was, is;
    float vy;
    const char* want;  // the splash's layout; null: no splash
  };
  const Case cases[] = {
      {"fast into the water", false, true, -31, "mn_splash_L.fnr"},
      {"fast out of it", true, false, 31, "ny_splash_out.fnr"},
      {"slowly in", false, true, -30, nullptr},
      {"slowly out", true, false, 30, nullptr},
      {"fast, staying under", true, true, -80, nullptr},
  };
  TEnemySphere* b = create();
  LayoutLookups lookups;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lookups.clear();
    b->m_Core.m_bInWaterPrev = c.was;
    b->m_Core.m_bInWater = c.is;
    b->m_Core.m_vVelocity = {0, c.vy, 0};
    b->ebProcessPostFunc();
    if (c.want == nullptr) {
      EXPECT_TRUE(lookups.files().empty());
    } else {
      EXPECT_EQ(lookups.files(), std::vector<std::string>{c.want});
    }
  }
}

TEST_F(RockBall, TheRollChangesOnlyAfterGroundContact) {
  TEnemySphere* b = create();
  b->m_Core.m_matRot = _sMatrix34::unit;
  b->m_Core.m_matWorldPrev = at(0, 10, 0);
  place(b, {5, 10, 0});
  b->m_Core.m_bLand = false;
  b->ebProcessPostFunc();
  EXPECT_EQ(b->m_Core.m_matRot, _sMatrix34::unit);
  b->m_Core.m_bLand = true;
  b->ebProcessPostFunc();
  EXPECT_NE(b->m_Core.m_matRot, _sMatrix34::unit);
  // The post step feeds the move module and copies the mode.
  EXPECT_EQ(b->m_Modules.m_MoveModule.m_vPos.x, 5.0f);
  b->m_iAIMode = TEnemySphere::AIMODE_NORMAL;
  b->ebProcessPostFunc();
  EXPECT_EQ(b->m_iAIModeNow, TEnemySphere::AIMODE_NORMAL);
}

TEST_F(RockBall, DeathRisesSpinsAndEndsSixtyFramesLater) {
  TEnemySphere* b = create();
  frame();
  const vud::ULong handle = b->_acpTask<TEnemySphere>::ulHandle;
  b->m_Modules.m_LifeModule.m_fDamage = 1000;
  frame();
  ASSERT_EQ(b->m_iAIMode, TEnemySphere::AIMODE_DEATH);
  frame();
  // Each death step: up at 60 to 80, and 18 degrees about its own y.
  const _sMatrix34 before = b->m_Core.m_matWorld;
  b->procAiModeDeath();
  EXPECT_GE(b->m_Core.m_vVelocity.y, 60.0f);
  EXPECT_LE(b->m_Core.m_vVelocity.y, 80.0f);
  EXPECT_EQ(b->m_Core.m_vVelocity.x, 0.0f);
  const float c = std::cos(0.1f * kPi);
  const float s = std::sin(0.1f * kPi);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(b->m_Core.m_matWorld.m[i][0], c * before.m[i][0] - s * before.m[i][2], 1e-6f);
    EXPECT_NEAR(b->m_Core.m_matWorld.m[i][2], s * before.m[i][0] + c * before.m[i][2], 1e-6f);
  }
  // Frames after the frame of death until the task is gone.
  int after = 1;
  while (ov::_sIdManager::get(handle) != nullptr && after < 200) {
    frame();
    ++after;
  }
  // The life module's count of 60 starts in the frame after death and ends
  // the task once it has reached 60.
  EXPECT_EQ(after, 61);
}

}  // namespace

}  // namespace enemy_sphere_test
}  // namespace enemytest
