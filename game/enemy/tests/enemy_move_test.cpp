// The move module over collision fixtures made by the collision data writer:
// falling and landing, sticking to a 20 degree slope, the sideways responses
// against a wall, the circle search, riding a moving matrix, the 360
// transform on a vertical plane, the ground watch and the post step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/SpeciesModels.h"

namespace enemytest {

namespace enemy_move_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using vrbColliTools::DivisionBuilder;
using vrbColliTools::kColourGround;

constexpr float kG = VRBEnemyMoveModule::kGravity;
const float kSlope = std::tan(20.0f * 3.14159265f / 180.0f);

// The ground of a test, in one cell: linked while it lives.
struct Ground {
  explicit Ground(const DivisionBuilder& b) : division(b.build()), land(division, "ground") {}
  ~Ground() { division->unlink(); }
  Ground(const Ground&) = delete;
  Ground& operator=(const Ground&) = delete;
  VRBPal::CollisionDivObject* division;
  VRBCollisionLandModule land;
};

DivisionBuilder cell() { return DivisionBuilder(-200, -200, 400, 400, 1, 1); }
// Level from x -200 to 0, down at 20 degrees from x 0 to 100.
DivisionBuilder slope() {
  return cell()
      .plane(kColourGround, 0, -200, -100, 0, 100)
      .quad(kColourGround, {0, 0, -100}, {100, -100 * kSlope, -100}, {100, -100 * kSlope, 100}, {0, 0, 100});
}
// A floor with a wall of the same material at x 10 facing -x.
DivisionBuilder walled() {
  return cell().plane(kColourGround, 0, -100, -100, 100, 100).wall(kColourGround, 10, -50, 10, 50, -10, 20);
}

void expectNear(const _sVector3d& got, const _sVector3d& want, const std::string& what, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

class EnemyMoveTest : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    new_CollisionManager();
    enemy = new TTestEnemy(3, at(0, 0, 0));
  }
  void TearDown() override {
    ground.reset();
    delete_CollisionManager();
    EnemyFixture::TearDown();
  }
  VRBEnemyMoveModule& move() { return enemy->m_Modules.m_MoveModule; }
  void place(float x, float y, float z) {
    move().m_vPos = {x, y, z};
    move().m_vPrevPos = move().m_vPos;
  }
  // The module's share of a frame, with a displacement added first.
  void step(_sVector3d d = {0, 0, 0}) {
    move().m_vMove += d;
    move().processTransform();
    move().processPost();
  }
  // Placed just below the ground at y and landed on it.
  void standOn(float x, float y, float z) {
    place(x, y - 0.01f, z);
    step();
    ASSERT_TRUE(move().m_bOnGround);
    ASSERT_FALSE(move().m_Fall.m_bFalling);
  }

  std::unique_ptr<Ground> ground;
  TTestEnemy* enemy = nullptr;
};

TEST_F(EnemyMoveTest, FallsUnderGravityAndLands) {
  ground = std::make_unique<Ground>(slope());
  place(-20, 10, 0);
  for (int n = 1; n <= 5; ++n) {
    step();
    EXPECT_NEAR(move().m_Fall.m_vVelocity.y, -kG * static_cast<float>(n), 1e-5f) << n;
    EXPECT_NEAR(move().m_vPos.y, 10 - kG * static_cast<float>(n * (n - 1) / 2), 1e-4f) << n;
    EXPECT_FALSE(move().m_bOnGround);
  }
  int frames = 5;
  while (!move().m_bOnGround && frames < 100) {
    step();
    ++frames;
  }
  EXPECT_TRUE(move().m_bOnGround);
  EXPECT_FALSE(move().m_Fall.m_bFalling);
  EXPECT_EQ(move().m_Fall.m_vVelocity, (_sVector3d{0, 0, 0}));
  EXPECT_FLOAT_EQ(move().m_vPos.y, 0);
  EXPECT_FLOAT_EQ(move().m_GroundHit.pos.y, 0);

  // Gravity off: no fall; on again: falling.
  move().setEnableGravity(false);
  EXPECT_FALSE(move().m_Fall.m_bFalling);
  move().setEnableGravity(true);
  EXPECT_TRUE(move().m_Fall.m_bFalling);
}

TEST_F(EnemyMoveTest, SkipOnceKeepsEverythingAndLosesThePush) {
  ground = std::make_unique<Ground>(slope());
  place(-20, 5, 0);
  step();
  step();
  const _sVector3d velocity = move().m_Fall.m_vVelocity;
  const _sVector3d position = move().m_vPos;
  VRBBodyCollisionModule& body = enemy->m_Modules.m_BodyModule;
  body.m_vecCorrect = {1, 0, 0};
  move().m_bSkipOnce = true;
  move().m_vRot = {0, 0.5f, 0};
  step({2, 0, 0});
  expectNear(move().m_vPos, position, "no move");
  EXPECT_EQ(move().m_Fall.m_vVelocity, velocity);
  EXPECT_FALSE(move().m_bSkipOnce);
  EXPECT_EQ(body.m_vecCorrect.x, 0);
  EXPECT_EQ(body.m_vecLastCorrect.x, 1);

  // Otherwise the push moves the enemy with the frame.
  body.m_vecCorrect = {0, 0, 1};
  step();
  EXPECT_NEAR(move().m_vPos.z, 1, 1e-5f);
}

TEST_F(EnemyMoveTest, WithoutGroundBelowTheEnemyEnds) {
  ground = std::make_unique<Ground>(slope());
  place(-20, 0, 0);
  move().setEnableGravity(false);
  place(300, 0, 0);
  for (int n = 0; n < 30; ++n) step();
  EXPECT_EQ(move().m_iNoGroundFrames, 30);
  place(-20, 0, 0);
  step();
  EXPECT_EQ(move().m_iNoGroundFrames, 0) << "a ground hit resets the count";
  place(300, 0, 0);
  for (int n = 0; n < 60; ++n) step();
  EXPECT_FALSE(enemy->getTerminate());
  step();
  EXPECT_TRUE(enemy->getTerminate()) << "the 61st frame";

  // A free enemy is never counted.
  enemy->setTerminate(false);
  move().m_iNoGroundFrames = 0;
  move().m_bFree = true;
  for (int n = 0; n < 70; ++n) step();
  EXPECT_FALSE(enemy->getTerminate());
  EXPECT_EQ(move().m_iNoGroundFrames, 0);
}

TEST_F(EnemyMoveTest, SticksToASlopeUnlessItJumps) {
  ground = std::make_unique<Ground>(slope());
  standOn(1, -kSlope, 0);
  for (int n = 0; n < 20; ++n) {
    step({1, 0, 0});
    ASSERT_TRUE(move().m_bOnGround) << n;
    EXPECT_NEAR(move().m_vPos.y, -kSlope * move().m_vPos.x, 1e-3f) << n;
  }
  step({0, 2, 0});
  EXPECT_FALSE(move().m_bOnGround) << "a rise above the stick limit leaves the ground";
  EXPECT_TRUE(move().m_Fall.m_bFalling);

  // Stick-once puts a high enemy on the ground for that frame only.
  place(-20, 10, 0);
  move().m_bStickOnce = true;
  step();
  EXPECT_TRUE(move().m_bOnGround);
  EXPECT_FLOAT_EQ(move().m_vPos.y, 0);
  EXPECT_FALSE(move().m_bStickOnce);
  place(-20, 10, 0);
  step();
  EXPECT_FALSE(move().m_bOnGround);
}

TEST_F(EnemyMoveTest, WallResponsesByCollideMoveMode) {
  ground = std::make_unique<Ground>(walled());
  struct Row {
    VRBEnemyMoveModule::COLLIDEMOVE_MODE mode;
    _sVector3d d;
    _sVector3d expected;
    const char* what;
  };
  const float diagonal = std::sqrt(8.0f);
  for (const Row& r :
       {Row{VRBEnemyMoveModule::COLLIDEMOVE_STOP, {4, 0, 0}, {10, 0, 0}, "stop at the hit"},
        Row{VRBEnemyMoveModule::COLLIDEMOVE_BOUNCE, {4, 0, 0}, {8, 0, 0}, "bounce"},
        Row{VRBEnemyMoveModule::COLLIDEMOVE_SLIDE_KEEP, {4, 0, 4}, {10, 0, 2 + diagonal}, "slide keeping length"},
        Row{VRBEnemyMoveModule::COLLIDEMOVE_SLIDE, {4, 0, 4}, {10, 0, 4}, "slide"},
        Row{VRBEnemyMoveModule::COLLIDEMOVE_SLIDE2, {4, 0, 4}, {10, 0, 4}, "slide (3)"},
        Row{static_cast<VRBEnemyMoveModule::COLLIDEMOVE_MODE>(5), {4, 0, 0}, {12, 0, 0}, "no response"}}) {
    standOn(8, 0, 0);
    move().setCollideMoveMode(r.mode);
    step(r.d);
    expectNear(move().m_vPos, r.expected, r.what);
    EXPECT_TRUE(move().m_bOnGround) << r.what;
  }

  // Side mode 2: the circle of the kind's radius stops its edge at the wall.
  const float radius = VRBEnemyParamTbl[3].fRadius;
  ASSERT_LT(radius, 9.0f);
  standOn(9 - radius, 0, 0);
  move().setCollisionSideMode(VRBEnemyMoveModule::COLLISION_CIRCLE);
  move().setCollideMoveMode(VRBEnemyMoveModule::COLLIDEMOVE_SLIDE);
  step({2, 0, 0});
  expectNear(move().m_vPos, {10 - radius, 0, 0}, "circle pulled back by the radius");
  // Standing still against it: no direction, no NaN.
  move().setCollideMoveMode(VRBEnemyMoveModule::COLLIDEMOVE_STOP);
  step();
  EXPECT_FALSE(std::isnan(move().m_vPos.x));
  EXPECT_FALSE(std::isnan(move().m_vPos.z));

  // Side collision off: through the wall.
  move().setCollisionSideMode(VRBEnemyMoveModule::COLLISION_SEGMENT);
  standOn(8, 0, 0);
  move().m_bSideCollision = false;
  step({4, 0, 0});
  EXPECT_NEAR(move().m_vPos.x, 12, 1e-4f);
}

TEST_F(EnemyMoveTest, TheSideMaterialTakesTheMaskForTheSidewaysQueryOnly) {
  ground = std::make_unique<Ground>(walled());
  VRBEnemyCollisionCheckModule& check = *enemy->m_Modules.m_pCheckModule;
  const s32 mask = check.m_iType;
  check.m_bSideMaterial = true;
  check.m_iSideMaterialType = 0x2000;  // enemy land only: the wall is passed
  standOn(8, 0, 0);
  step({4, 0, 0});
  EXPECT_NEAR(move().m_vPos.x, 12, 1e-4f);
  EXPECT_TRUE(move().m_bOnGround) << "the ground query had the whole mask";
  EXPECT_EQ(check.m_iType, mask);
  // Without a sideways query the mask is still set back from the saved one.
  move().m_bSideCollision = false;
  check.m_iSavedType = 0x2100;
  step();
  EXPECT_EQ(check.m_iType, 0x2100);
}

TEST_F(EnemyMoveTest, VerticalDisplacementWithAndWithoutTheSideQuery) {
  ground = std::make_unique<Ground>(slope());
  move().setEnableGravity(false);
  place(-20, 5, 0);
  step({0, 0.5f, 0});
  EXPECT_NEAR(move().m_vPos.y, 5.5f, 1e-5f);
  move().m_bSideCollision = false;
  step({0, 0.5f, 0});
  EXPECT_NEAR(move().m_vPos.y, 6.5f, 1e-5f) << "counted twice without the side query";
  move().m_bGroundCollision = false;
  step({1, -20, 0});
  expectNear(move().m_vPos, {-19, -13.5f, 0}, "no ground query");
}

TEST_F(EnemyMoveTest, RidesAMovingMatrix) {
  _sMatrix34 carrier = _sMatrix34::unit;
  ground = std::make_unique<Ground>(slope());
  ground->land.setMatrixPtr(&carrier, 0);
  standOn(-20, 0, 0);
  move().setDependMatrix(&carrier);
  move().setEnableUpdateDependMatrix(true);
  move().setEnableCalcDependMatrix(true);
  EXPECT_TRUE(move().isJustChangedDependMatrix());
  for (int frame = 0; frame < 4; ++frame) {
    step();
    EXPECT_NEAR(move().m_vPos.x, -20 + static_cast<float>(frame), 1e-4f) << frame;
    carrier.m[0][3] += 1;
  }
  EXPECT_TRUE(move().isEnableCalcDependMatrix());

  // Auto: the ground's matrix is followed, and dropped on leaving it.
  move().setDependMatrix(nullptr);
  move().setEnableAutoDependMatrix(true);
  step();
  EXPECT_EQ(move().getDependMatrix(), &carrier);
  step({0, 2, 0});
  EXPECT_EQ(move().getDependMatrix(), nullptr);
}

TEST_F(EnemyMoveTest, PostStepAndDeltaDistance) {
  EXPECT_TRUE(move().isDeltaDistance(4.99f));
  EXPECT_FALSE(move().isDeltaDistance(5.0f));
  place(1, 2, 3);
  move().m_vPos = {4, 6, 7};
  move().m_vMove = {1, 1, 1};
  move().m_vRot = {0, 0.25f, 0};
  move().m_bStickOnce = true;
  move().m_bGravityThisFrame = false;
  move().processPost();
  expectNear(move().m_vDelta, {3, 4, 4}, "delta");
  EXPECT_FLOAT_EQ(move().m_fSpeed, std::sqrt(41.0f));
  EXPECT_FLOAT_EQ(move().m_fLastSpeed, std::sqrt(41.0f));
  EXPECT_FLOAT_EQ(move().m_fDistance, 5);
  EXPECT_FLOAT_EQ(move().m_fLastDistance, 5);
  expectNear(move().m_vLastMove, {1, 1, 1}, "last displacement");
  EXPECT_FLOAT_EQ(move().m_vLastRot.y, 0.25f);
  EXPECT_EQ(move().m_vMove, (_sVector3d{0, 0, 0}));
  EXPECT_EQ(move().m_vRot, (_sVector3d{0, 0, 0}));
  EXPECT_EQ(move().m_vPrevPos, move().m_vPos);
  EXPECT_FALSE(move().m_bStickOnce);
  EXPECT_TRUE(move().m_bGravityThisFrame);
}

// The 360 transform with the model's up vector.
class EnemyMove360Test : public EnemyMoveTest {
 protected:
  static void SetUpTestSuite() { SpeciesBank::SetUpTestSuite(); }
  static void TearDownTestSuite() { SpeciesBank::TearDownTestSuite(); }
  SpeciesBank bank;
};

TEST_F(EnemyMove360Test, StandsOnAVerticalPlane) {
  ASSERT_TRUE(bank.open());
  // A wall at x 0 facing +x.
  ground = std::make_unique<Ground>(cell().wall(kColourGround, 0, 50, 0, -50, -50, 50));
  enemy->m_Modules.m_SOModule.initSceneObject("em_test.efo", 0, nullptr);
  ASSERT_TRUE(enemy->m_bModel);
  const _sMatrix34 sideways{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}}};  // up along +x
  enemy->m_Modules.m_SOModule.setWorldMatrix(&sideways);
  expectNear(enemy->m_Modules.m_SOModule.getVecUp(), {1, 0, 0}, "up");
  move().setTransformMode(VRBEnemyMoveModule::TRANSFORM_360);
  move().setEnableGravity(false);
  place(2, 5, 0);
  move().m_bOnGround = true;
  step();
  EXPECT_TRUE(move().m_bOnGround);
  expectNear(move().m_vPos, {0, 5, 0}, "on the plane");
  // Walking along the plane keeps it there.
  step({0, 1, 0.5f});
  EXPECT_TRUE(move().m_bOnGround);
  expectNear(move().m_vPos, {0, 6, 0.5f}, "along the plane");

  // Far from it without sticking: off the ground.
  place(20, 5, 0);
  step();
  EXPECT_FALSE(move().m_bOnGround);
  expectNear(move().m_vPos, {20, 5, 0}, "in the air");
  // Sticking, but the plane is more than 30 away: the flag goes.
  move().m_bStickToGround = true;
  place(40, 5, 0);
  step();
  EXPECT_FALSE(move().m_bStickToGround);
  EXPECT_FALSE(move().m_bOnGround);
  expectNear(move().m_vPos, {40, 5, 0}, "stays where it was");
  // Sticking within reach: put on the plane.
  move().m_bStickToGround = true;
  place(20, 5, 0);
  step();
  EXPECT_TRUE(move().m_bOnGround);
  expectNear(move().m_vPos, {0, 5, 0}, "stuck to the plane");
  EXPECT_EQ(said("different collision result?"), 0);
}

}  // namespace

}  // namespace enemy_move_test
}  // namespace enemytest
