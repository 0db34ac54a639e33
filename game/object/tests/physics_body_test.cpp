// The physics body stepped frame by frame on the real collision manager over
// grounds made by the collision data writer: the free step, the collision
// modes and their tests (plane, land, water, swept, sphere), following and
// owners, holds, the queries, and the same run twice giving the same bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "game/collision/tools/CollisionWriter.h"
// (the writer before the rig, whose window headers define names it uses)
#include "game/collision/CollisionGridModule.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/tests/ObjectFixture.h"
#include "engine/task/tests/AllocationCounter.h"

namespace physics_body_test {

namespace {

using objtest::at;
using vrbColliTools::DivisionBuilder;
using Body = VrbObjModulePhysicsCore;
using V = ov::_sSerial::_sVector3d;
namespace tools = vrbColliTools;

constexpr float kStep = 1.0f / 60.0f;
constexpr float kHop = 98.0f / 60.0f * 0.55f;  // the rest hop, 0.898
const float kTan30 = std::tan(3.14159265f / 6.0f);

V pos(const Body& b) { return {b.m_matWorld.m[0][3], b.m_matWorld.m[1][3], b.m_matWorld.m[2][3]}; }
void place(Body* b, const V& p) {
  b->m_matWorld.m[0][3] = p.x;
  b->m_matWorld.m[1][3] = p.y;
  b->m_matWorld.m[2][3] = p.z;
}

class PhysicsBody : public objtest::ObjectSuite {
 protected:
  void SetUp() override {
    ObjectSuite::SetUp();
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
  }
  void TearDown() override {
    lands.clear();
    for (VRBPal::CollisionDivObject* d : divisions) d->unlink();
    divisions.clear();
    delete_CollisionManager();
    ObjectSuite::TearDown();
  }

  // One cell of 2000 around the origin, so every query sees every triangle.
  static DivisionBuilder cell() { return DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1); }
  void ground(const DivisionBuilder& b) {
    divisions.push_back(b.build());
    lands.push_back(std::make_unique<VRBCollisionLandModule>(divisions.back(), "ground"));
    ASSERT_TRUE(lands.back()->isLinked());
  }
  void flat() { ground(cell().plane(tools::kColourGround, 0, -900, -900, 900, 900)); }
  // Ground rising along +x at 30 degrees through the origin.
  void slope() {
    std::vector<float> h;
    for (int z = 0; z <= 1; ++z)
      for (int x = 0; x <= 1; ++x) h.push_back((-900.0f + 1800.0f * x) * kTan30);
    ground(cell().heightfield(tools::kColourGround, -900, -900, 1800, 1, 1, h));
  }
  // A wall leaning at 45 degrees, rising along +x from x = 50 at y = 0.
  void wall45() {
    std::vector<float> h;
    for (int z = 0; z <= 1; ++z)
      for (int x = 0; x <= 1; ++x) h.push_back(x == 0 ? -50.0f : 850.0f);
    ground(cell().heightfield(tools::kColourWall, 0, -900, 900, 1, 1, h));
  }
  void water(float y) { ground(cell().plane(tools::kColourWater, y, -900, -900, 900, 900)); }

  std::vector<VRBPal::CollisionDivObject*> divisions;
  std::vector<std::unique_ptr<VRBCollisionLandModule>> lands;
};

TEST_F(PhysicsBody, FreeStepWithTheDefaultsAndItsRotations) {
  Body b;
  b.setCollisionMode(1);
  place(&b, {0, 100, 0});
  b.calc();
  EXPECT_FLOAT_EQ(b.m_vVelocity.y, -98.0f / 60.0f);
  EXPECT_NEAR(pos(b).y, 100 - 2 * 98.0f / 3600.0f, 1e-5f);
  EXPECT_EQ(b.m_matWorldPrev.m[1][3], 100.0f);

  // Damping takes its share of the velocity after the move.
  Body d;
  d.setCollisionMode(1);
  d.m_fDamping = 0.5f;
  d.m_vGravity = V::zero;
  d.m_vVelocity = {6, 0, 0};
  d.calc();
  EXPECT_NEAR(pos(d).x, 6 * 2 * kStep, 1e-6f);
  EXPECT_FLOAT_EQ(d.m_vVelocity.x, 3.0f);

  // Turns about the body's X, then Z, then Y by 2 w / 60; w shrinks by 1%.
  Body r;
  r.setCollisionMode(1);
  r.m_vGravity = V::zero;
  r.m_vAngVelocity = {3, 6, 9};
  r.calc();
  EXPECT_NEAR(r.m_vAngVelocity.x, 3 * 0.99f, 1e-6f);
  const float ax = 3 * 2 * kStep, ay = 6 * 2 * kStep, az = 9 * 2 * kStep;
  const auto rx = vrtest::CameraRig::rotX(ax);
  const M rz{{{std::cos(az), -std::sin(az), 0, 0}, {std::sin(az), std::cos(az), 0, 0}, {0, 0, 1, 0}}};
  const M want = rx * rz * vrtest::CameraRig::rotY(ay);
  expectNear(r.m_matWorld, want, 1e-5f);
  // A turn below the epsilon is skipped.
  Body still;
  still.setCollisionMode(1);
  still.m_vGravity = V::zero;
  still.m_vAngVelocity = {1e-8f, 0, 0};
  still.calc();
  EXPECT_EQ(still.m_matWorld, M::unit);

  // The rotation handed in is folded into m_matRot and applies every step.
  Body f;
  f.setCollisionMode(1);
  f.m_vGravity = V::zero;
  f.m_matRotStep = vrtest::CameraRig::rotY(0.1f);
  f.calc();
  EXPECT_EQ(f.m_matRotStep, M::unit);
  expectNear(f.m_matRot, vrtest::CameraRig::rotY(0.1f), 1e-6f);
  f.calc();
  expectNear(f.m_matWorld, vrtest::CameraRig::rotY(0.2f), 1e-5f);

  // The local velocity through the pose's inverse; a singular pose gives
  // the world velocity back.
  Body l;
  l.setCollisionMode(1);
  l.m_vGravity = V::zero;
  l.m_matWorld = vrtest::CameraRig::rotY(3.14159265f / 2);
  l.m_vVelocity = {0, 0, -4};
  l.calc();
  expectNear(l.m_vVelocityLocal, V{4, 0, 0}, 1e-5f);
  Body s;
  s.setCollisionMode(1);
  s.m_vGravity = V::zero;
  s.m_matWorld = M::zero;
  s.m_vVelocity = {1, 2, 3};
  s.calc();
  EXPECT_EQ(s.m_vVelocityLocal, (V{1, 2, 3}));
  for (const float v : {s.m_matWorld.m[0][3], s.m_matWorld.m[1][3], s.m_matWorld.m[2][3]}) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(PhysicsBody, ModeTableOnAFixtureWhereEveryTestFindsSomething) {
  // Water at 10 over ground at 0, a wall in the path along +x.
  ground(cell()
             .plane(tools::kColourGround, 0, -900, -900, 900, 900)
             .plane(tools::kColourWater, 10, -900, -900, 900, 900));
  wall45();
  struct Row {
    int mode;
    bool water, swept, land, collided, sphere = false;
  };
  // The body moves from x 51.5 to 52.5 at height 2, half a unit into the
  // wall (whose face is at x 52 there), 8 under the water surface.
  const Row rows[] = {
      {1, false, false, false, false}, {2, false, false, true, true},  {3, true, false, false, true},
      {4, true, false, true, true},    {5, false, true, false, true},  {6, false, true, false, true},
      {7, true, true, false, true},    {8, true, true, false, true},   {9, false, false, false, true, true},
      {10, true, false, false, true, true}, {11, false, false, false, false}, {-1, false, false, false, false},
  };
  for (const Row& row : rows) {
    Body b;
    b.setCollisionMode(row.mode);
    b.m_vGravity = V::zero;
    place(&b, {51.5f, 2, 0});
    b.m_vVelocity = {30, 0, 0};  // 1 unit a step
    b.m_fCollisionR = 1;          // the wall is within the sphere's reach
    b.m_bCollided = true;         // seen unchanged where no test runs
    b.m_fGroundDepth = -7;
    b.calc();
    EXPECT_EQ(b.m_bHitS, row.sphere) << row.mode;
    EXPECT_EQ(b.m_bInWater, row.water) << row.mode;
    EXPECT_EQ(b.m_bHitV, row.swept) << row.mode;
    EXPECT_EQ(b.m_fGroundDepth != -7, row.land) << row.mode;
    EXPECT_EQ(b.m_bCollided, row.mode == 1 || row.mode > 10 || row.mode < 0 ? true : row.collided) << row.mode;
    if (row.mode == 1 || row.mode > 10 || row.mode < 0) {
      EXPECT_NEAR(pos(b).x, 52.5f, 1e-5f) << row.mode;
    }
  }
}

TEST_F(PhysicsBody, PlaneZeroPutsTheBodyBackAndDrags) {
  Body b;
  place(&b, {0, 0.01f, 0});
  b.m_vVelocity = {10, -30, 20};
  b.calc();  // ends below 0
  EXPECT_EQ(pos(b).y, 0.0f);
  const float vy = -30 - 98 * kStep;
  EXPECT_FLOAT_EQ(b.m_vVelocity.y, -vy * 0.55f);
  EXPECT_NEAR(b.m_fGroundDepth, 0.01f + vy * 2 * kStep, 1e-5f);
  EXPECT_TRUE(b.m_bLand);
  EXPECT_TRUE(b.m_bCollided);
  EXPECT_FLOAT_EQ(b.m_vAccelWorld.x, 0.05f * 10 * -98 * 0.1f);
  EXPECT_FLOAT_EQ(b.m_vAccelWorld.z, 0.05f * 20 * -98 * 0.1f);
  place(&b, {0, 50, 0});
  b.calc();
  EXPECT_FALSE(b.m_bLand);
  EXPECT_FALSE(b.m_bCollided);
}

TEST_F(PhysicsBody, LandPutsBackHopsAndSlides) {
  flat();
  Body b;
  b.setCollisionMode(2);
  b.m_vGravity = V::zero;
  place(&b, {0, -0.5f, 0});
  b.m_vVelocity = {0, -10, 0};
  b.Collision();
  EXPECT_EQ(pos(b).y, 0.0f);
  EXPECT_FLOAT_EQ(b.m_vVelocity.y, 5.5f);
  EXPECT_TRUE(b.m_bLand);
  EXPECT_GT(b.m_fGroundDepth, 0.0f);

  // At rest on the ground: the step drops 0.0544 and the land hops it back
  // with 0.898; it goes on hopping on the ground.
  Body r;
  r.setCollisionMode(2);
  r.calc();
  EXPECT_EQ(pos(r).y, 0.0f);
  EXPECT_FLOAT_EQ(r.m_vVelocity.y, kHop);
  EXPECT_TRUE(r.m_bLand);
  for (int i = 0; i < 20; ++i) {
    r.calc();
    EXPECT_GE(pos(r).y, 0.0f);
    EXPECT_LT(pos(r).y, 0.05f);
    EXPECT_TRUE(r.m_bLand);
  }
  // Just above the rest height and slower than a step of gravity: put back
  // with the hop.
  Body near;
  near.setCollisionMode(2);
  place(&near, {0, 0.01f, 0});
  near.m_vVelocity = {0, -0.5f, 0};
  near.Collision();
  EXPECT_EQ(pos(near).y, 0.0f);
  EXPECT_FLOAT_EQ(near.m_vVelocity.y, kHop);
  EXPECT_TRUE(near.m_bLand);
  // Over no ground the land flag keeps its value.
  place(&r, {0, 5000, 5000});
  r.calc();
  EXPECT_TRUE(r.m_bLand);
  EXPECT_FALSE(r.m_bCollided);

  // The drag factor: 1/60 in modes 5, 6 and 8, 0.1 else (on the ground the
  // swept modes' land test runs in 6 and 8).
  for (const int mode : {2, 4, 6, 8}) {
    Body g;
    g.setCollisionMode(mode);
    g.m_bSlopeSlip = false;
    place(&g, {0, -0.5f, 0});
    g.m_matWorldPrev = g.m_matWorld;
    g.m_vVelocity = {10, -1, 0};
    g.Collision();
    const float k = mode == 6 || mode == 8 ? kStep : 0.1f;
    EXPECT_FLOAT_EQ(g.m_vAccelWorld.x, 0.05f * 10 * -98 * k) << mode;
  }
}

TEST_F(PhysicsBody, LandingOnTheSlopeTurnsTheSpeedAlongIt) {
  slope();
  Body b;
  b.setCollisionMode(2);
  b.m_vGravity = V::zero;
  place(&b, {0, -1, 0});
  b.m_vVelocity = {0, -10, 0};
  b.Collision();
  const V n{-0.5f, std::sqrt(3.0f) / 2, 0};  // the slope's normal
  EXPECT_NEAR(b.m_vContactNormal.x, n.x, 1e-5f);
  EXPECT_NEAR(pos(b).y, 0, 1e-4f);
  EXPECT_FLOAT_EQ(b.m_vVelocity.y, 5.5f);
  EXPECT_NEAR(b.m_vVelocity.x, 5.5f * n.x * 0.95f, 1e-5f);  // down the slope
  Body off = b;
  off.m_bSlopeSlip = false;
  place(&off, {0, -1, 0});
  off.m_vVelocity = {0, -10, 0};
  off.Collision();
  EXPECT_EQ(off.m_vVelocity.x, 0.0f);
}

TEST_F(PhysicsBody, WaterFloatsWithBuoyancyAndDrag) {
  ground(cell().plane(tools::kColourGround, 0, -900, -900, 900, 900).plane(tools::kColourWater, 10, -900, -900, 900, 900));
  struct Row {
    float radius, y;
    float k;  // share of the full push
  };
  const Row rows[] = {{2, 11, 0.25f}, {2, 9, 0.75f}, {2, 7, 1}, {0, 9.5f, 1}, {2, 12.5f, 0}};
  for (const Row& row : rows) {
    Body b;
    b.setCollisionMode(3);
    b.m_fCollisionR = row.radius;
    place(&b, {0, row.y, 0});
    b.m_vVelocity = {1, -2, 3};
    EXPECT_TRUE(b.Collision()) << row.y;
    EXPECT_FLOAT_EQ(b.m_fWaterDepth, 10 + row.radius - row.y) << row.y;
    EXPECT_EQ(b.m_bInWater, row.k > 0) << row.y;
    EXPECT_NEAR(b.m_vAccelWorld.y, 128 * row.k + 3.6f * 2 * row.k, 1e-4f) << row.y;
    EXPECT_NEAR(b.m_vAccelWorld.x, -3.6f * 1 * row.k, 1e-5f) << row.y;
    EXPECT_NEAR(b.m_vContactPos.y, 10, 1e-5f);
  }
}

TEST_F(PhysicsBody, SweptAgainstTheWall) {
  wall45();
  Body b;
  b.setCollisionMode(5);
  b.m_vGravity = V::zero;
  place(&b, {49, 5, 0});
  b.m_vVelocity = {300, 0, 0};  // 10 units a step: through the foot of the wall
  b.calc();
  ASSERT_TRUE(b.m_bHitV);
  const float r = std::sqrt(0.5f);
  EXPECT_NEAR(b.m_vContactNormal.x, -r, 1e-5f);
  EXPECT_NEAR(b.m_vContactNormal.y, r, 1e-5f);
  // The end at x 59 is 4 into the wall along x; pushed out along the normal
  // by |pen| cos 45 = 4 cos 45 x cos 45.
  EXPECT_NEAR(pos(b).x, 59 - 2, 1e-3f);
  EXPECT_NEAR(pos(b).y, 5 + 2, 1e-3f);
  // Mirrored at the wall: +x becomes +y, times 0.55.
  EXPECT_NEAR(b.m_vVelocity.x, 0, 1e-3f);
  EXPECT_NEAR(b.m_vVelocity.y, 300 * 0.55f, 1e-2f);
  b.m_vVelocity = {-60, 0, 0};
  b.calc();
  EXPECT_FALSE(b.m_bHitV);

  // Mode 6 tests the land only after a miss.
  flat();
  Body six;
  six.setCollisionMode(6);
  six.m_vGravity = V::zero;
  place(&six, {0, -1, 0});
  six.m_matWorldPrev = six.m_matWorld;
  six.m_vVelocity = V::zero;
  place(&six, {0, -1, 0});
  six.Collision();
  EXPECT_TRUE(six.m_bLand);
}

TEST_F(PhysicsBody, SphereContactsPushOutAndRollDownTheSlope) {
  slope();
  Body b;
  b.setCollisionMode(9);
  b.m_fCollisionR = 3;
  b.m_fFriction = 0.0f;
  place(&b, {0, 3, 0});  // sunk: the surface is 3 cos 30 below... less than 3 away
  b.m_vVelocity = V::zero;
  ASSERT_TRUE(b.Collision());
  EXPECT_TRUE(b.m_bHitS);
  const V n{-0.5f, std::sqrt(3.0f) / 2, 0};
  EXPECT_NEAR(b.m_vContactNormal.x, n.x, 1e-4f);
  // Pushed out to the radius along the normal: distance to the plane = 3.
  const V p = pos(b);
  EXPECT_NEAR(n.x * p.x + n.y * p.y, 3, 1e-3f);
  EXPECT_EQ(b.m_vImpulse, b.m_vVelocity - V::zero);

  // No hit: whether ground lies below, nothing else changes.
  Body high;
  high.setCollisionMode(9);
  high.m_fCollisionR = 1;
  place(&high, {0, 100, 0});
  const M before = high.m_matWorld;
  high.m_vVelocity = {1, 2, 3};
  EXPECT_TRUE(high.Collision());
  EXPECT_FALSE(high.m_bHitS);
  EXPECT_EQ(high.m_matWorld, before);
  EXPECT_EQ(high.m_vVelocity, (V{1, 2, 3}));

  // A ball rolling for 300 frames: it goes down the slope and never sinks.
  Body ball;
  ball.setCollisionMode(9);
  ball.m_fCollisionR = 2;
  place(&ball, {0, 2.5f, 0});
  for (int f = 0; f < 300; ++f) {
    ball.calc();
    const V q = pos(ball);
    ASSERT_GE(n.x * q.x + n.y * q.y, 2 - 0.1f) << f;
  }
  EXPECT_LT(pos(ball).x, -10.0f);
}

// A step of 2 x speed / 60 carries a small, fast sphere's centre past the
// face: it is put back in front at its radius and bounces up, where the
// push-out from behind would leave it sunk and send it on down.
TEST_F(PhysicsBody, ASphereWhoseCentreCrossedTheGroundIsPutBackOnItAndBounces) {
  flat();
  struct Case {
    const char* what;
    float radius, height, vy;
  } const cases[] = {
      {"centre just behind", 1, -0.05f, -40},
      {"centre in front, sunk", 1, 0.4f, -40},
      {"deep behind", 2, -1.5f, -60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Body b;
    b.setCollisionMode(9);
    b.m_fCollisionR = c.radius;
    b.m_fFriction = 0.0f;
    b.m_fRestitution = 0.5f;
    place(&b, {3, c.height, -2});
    b.m_vVelocity = {1, c.vy, 0};
    ASSERT_TRUE(b.Collision());
    EXPECT_TRUE(b.m_bHitS);
    EXPECT_NEAR(pos(b).y, c.radius, 1e-4f);
    EXPECT_GT(b.m_vVelocity.y, 0.0f);
  }
  // Thrown down at 40 from 3 up, a sphere of radius 1 rests on the ground.
  Body fruit;
  fruit.setCollisionMode(10);
  fruit.m_fCollisionR = 1;
  fruit.m_fFriction = 0.0f;
  place(&fruit, {0, 3, 0});
  fruit.m_vVelocity = {0, -40, 0};
  for (int f = 0; f < 120; ++f) {
    fruit.calc();
    ASSERT_GE(pos(fruit).y, 0.0f) << f;
  }
  EXPECT_LT(pos(fruit).y, 2.0f);
}

TEST_F(PhysicsBody, FollowingSourcesOwnersAndHolds) {
  M followed = at(10, 20, 30);
  V point{1, 2, 3};
  Body b;
  b.setAttach(&followed, -1);
  b.setAttach(&point, -1);  // the matrix comes first
  b.m_matAttachOffset = at(0, 1, 0);
  b.calc();
  expectNear(pos(b), V{10, 21, 30}, 1e-6f);
  EXPECT_NEAR(b.m_vVelocity.y, 21 * 30, 1e-3f);  // displacement x 30
  b.m_pAttachMatrix = nullptr;
  b.calc();
  expectNear(pos(b), V{1, 3, 3}, 1e-6f);
  b.m_pAttachVector = nullptr;

  // The vehicle (this or the previous frame) and the camera.
  vehicle.m_mtxPlaced = at(100, 0, 0);
  vehicle.m_mtxPlacedPrev = at(90, 0, 0);
  b.m_bFollowVehicle = true;
  b.calc();
  expectNear(pos(b), V{100, 1, 0}, 1e-6f);
  b.m_bVehiclePrev = true;
  b.calc();
  expectNear(pos(b), V{90, 1, 0}, 1e-6f);
  // Without a vehicle the step ends after the accelerations.
  g_pVehicle = nullptr;
  b.calc();
  g_pVehicle = &vehicle;
  expectNear(pos(b), V{90, 1, 0}, 1e-6f);
  b.m_bFollowVehicle = false;
  b.m_bFollowCamera = true;
  ride().m_mtxViewInv = at(0, 0, 500);
  b.calc();
  expectNear(pos(b), V{0, 1, 500}, 1e-6f);
  // Without a camera the step ends after the accelerations.
  acpMain* main = g_pAcpMain;
  g_pAcpMain = nullptr;
  b.calc();
  g_pAcpMain = main;
  expectNear(pos(b), V{0, 1, 500}, 1e-6f);

  // A gun-strap mark alone: free motion, no collision.
  Body strap;
  strap.m_bGunStrap1 = true;
  place(&strap, {0, -5, 0});
  strap.calc();
  EXPECT_LT(pos(strap).y, -5.0f);
  EXPECT_FALSE(strap.m_bLand);

  // An owner's end detaches the body in the next calc; it falls from then.
  TObjBase* owner = new_ObjBase(nullptr);
  Body held;
  held.setAttach(&followed, owner->m_iID);
  held.calc();
  held.calc();  // still: no speed left from the first catch-up
  owner->terminate();
  step();
  held.calc();
  EXPECT_TRUE(held.m_bAttachLost);
  EXPECT_EQ(held.m_pAttachMatrix, nullptr);
  EXPECT_EQ(held.m_iAttachOwnerID, -1);
  EXPECT_LT(pos(held).y, 20.0f);

  // Hold 3 with a living owner: two steps keep still with their
  // accelerations pending, the third moves.
  TObjBase* keeper = new_ObjBase(nullptr);
  Body h;
  h.setCollisionMode(1);
  h.m_iHoldCount = 3;
  h.m_iAttachOwnerID = keeper->m_iID;
  h.m_vAccelWorld = {60, 0, 0};
  h.calc();
  h.calc();
  EXPECT_EQ(h.m_matWorld, M::unit);
  EXPECT_EQ(h.m_vAccelWorld.x, 60.0f);
  h.calc();
  EXPECT_GT(pos(h).x, 0.0f);
  // The owner dying during a hold detaches and moves.
  Body h2;
  h2.setCollisionMode(1);
  h2.m_iHoldCount = 5;
  h2.m_iAttachOwnerID = keeper->m_iID;
  h2.calc();
  keeper->terminate();
  step();
  h2.PhysicsBasic();
  EXPECT_TRUE(h2.m_bAttachLost);
  EXPECT_LT(pos(h2).y, 0.0f);
}

TEST_F(PhysicsBody, QueriesReportHitsAndFallBackOnDegenerateNormals) {
  flat();
  Body b;
  place(&b, {0, 5, 0});
  b.m_matWorld = b.m_matWorld * vrtest::CameraRig::rotX(3.14159265f);  // upside down: local -y points up
  EXPECT_TRUE(b.getCollisionV({0, 10, 0}, -1, nullptr, nullptr));
  EXPECT_FALSE(b.getCollisionV({0, -10, 0}, -1, nullptr, nullptr));
  EXPECT_FALSE(b.getCollisionV({0, 10, 0}, Body::kTypeWater, nullptr, nullptr));
  // Down from height 1 above to the radius below the body at 0.5.
  place(&b, {0, 0.5f, 0});
  b.m_fCollisionR = 1;
  V at{9, 9, 9}, n;
  ASSERT_TRUE(b.getCollisionY(1, -1, &at, &n));
  EXPECT_NEAR(at.y, 0.0f, 1e-5f);
  EXPECT_EQ(n, V::unitPY);
  EXPECT_TRUE(b.getCollisionY(1, -1, nullptr, nullptr));
  b.m_fCollisionR = 0;
  EXPECT_FALSE(b.getCollisionY(1, -1, nullptr, nullptr));
  EXPECT_TRUE(b.checkExistAttachTarget() == false);
  b.m_iAttachOwnerID = 0x7fff0000;
  EXPECT_FALSE(b.checkExistAttachTarget());
  EXPECT_TRUE(b.m_bAttachLost);
}

TEST_F(PhysicsBody, TheNearerOfTwoSphereHitsIsTheContact) {
  // A floor at 0 and a wall at x 2 facing -x.
  ground(cell().plane(tools::kColourGround, 0, -900, -900, 900, 900).wall(tools::kColourWall, 2, -900, 2, 900, -10, 10));
  struct Row {
    V centre;
    V normal;
  };
  for (const Row& row : {Row{{1, 0.5f, 0}, {0, 1, 0}}, Row{{1.5f, 1, 0}, {-1, 0, 0}}}) {
    Body b;
    b.setCollisionMode(9);
    b.m_fCollisionR = 1.5f;
    b.m_fFriction = 0;
    place(&b, row.centre);
    b.m_vVelocity = {3, -3, 0};
    ASSERT_TRUE(b.Collision());
    expectNear(b.m_vContactNormal, row.normal, 1e-5f);
    // Pushed out of the nearer surface to the radius.
    const V p = pos(b);
    const float gap = row.normal.y > 0 ? p.y : 2 - p.x;
    EXPECT_NEAR(gap, 1.5f, 1e-4f);
    expectNear(b.m_vImpulse, b.m_vVelocity - V{3, -3, 0}, 1e-6f);
    EXPECT_GT(row.normal.y > 0 ? b.m_vVelocity.y : -b.m_vVelocity.x, 0.0f) << "turned away from the surface";
  }
}

TEST_F(PhysicsBody, GridModulesCountOnlyWhenTheOwnerTurnsTheGridTestOn) {
  // A model module in the grid: a floor piece at y 5 facing up; no land.
  vrbColliTools::BlockBuilder block;
  block.group(tools::kColourGround).triangle({-20, 5, -20}, {20, 5, -20}, {-20, 5, 20});
  block.triangle({20, 5, 20}, {-20, 5, 20}, {20, 5, -20});
  VRBPal::CollisionObject* object = vrbColliTools::makeCollisionObject(block.words());
  VRBCollisionModelModule model(1);
  model.initObject(object, 0);
  model.calc();
  for (const bool grid : {false, true}) {
    Body b;
    b.setCollisionMode(9);
    b.m_fCollisionR = 1;
    b.m_vGravity = V::zero;
    place(&b, {0, 5.5f, 0});  // half a unit into the piece
    b.m_vVelocity = {0, -3, 0};
    b.m_check.m_bGrid = grid;
    EXPECT_EQ(b.Collision(), grid);
    EXPECT_EQ(b.m_bHitS, grid);
    if (grid) {
      expectNear(b.m_vContactNormal, V{0, 1, 0}, 1e-4f);
      EXPECT_NEAR(pos(b).y, 6, 1e-3f);  // pushed out to touch it
      EXPECT_GT(b.m_vVelocity.y, 0.0f);
    } else {
      EXPECT_EQ(pos(b).y, 5.5f);
      EXPECT_EQ(b.m_vVelocity.y, -3.0f);
    }
  }
  model.terminate();
  model.unlink();
  object->unlink();
}

TEST_F(PhysicsBody, DegenerateCasesStayFinite) {
  flat();
  wall45();
  struct Row {
    int mode;
    V at, velocity;
    float radius;
  };
  const Row rows[] = {
      {5, {52.5f, 2, 0}, {0, 0, 0}, 0},      // no motion inside the wall: the swept direction falls back to +y
      {9, {0, 0.5f, 0}, {0, -5, 0}, 1},      // straight into the floor: the arc cosine at -1
      {9, {0, 0.5f, 0}, {0, 0, 0}, 1},       // no velocity
      {9, {0, 0, 0}, {0, 0, 0}, 1},          // the centre on the surface
      {2, {0, -0.5f, 0}, {0, 0, 0}, 0},
  };
  for (const Row& row : rows) {
    Body b;
    b.setCollisionMode(row.mode);
    b.m_vGravity = V::zero;
    b.m_fCollisionR = row.radius;
    place(&b, row.at);
    b.m_vVelocity = row.velocity;
    for (int f = 0; f < 3; ++f) b.calc();
    const V p = pos(b);
    for (const float v : {p.x, p.y, p.z, b.m_vVelocity.x, b.m_vVelocity.y, b.m_vVelocity.z, b.m_vContactNormal.y}) {
      EXPECT_TRUE(std::isfinite(v)) << row.mode << " " << row.at.x;
    }
    EXPECT_NEAR(getVecLength(b.m_vContactNormal), 1.0f, 1e-5f) << row.mode;
  }
}

TEST_F(PhysicsBody, StepsAllocateNothingInSteadyState) {
  ground(cell().plane(tools::kColourGround, 0, -900, -900, 900, 900).plane(tools::kColourWater, 10, -900, -900, 900, 900));
  slope();
  wall45();
  std::vector<Body> bodies(50);
  for (size_t i = 0; i < bodies.size(); ++i) {
    const int modes[] = {1, 2, 5, 9, 10};
    bodies[i].setCollisionMode(modes[i % 5]);
    bodies[i].m_fCollisionR = 1;
    place(&bodies[i], {static_cast<float>(i) * 3 - 60, 15, 0});
    bodies[i].m_vVelocity = {20, 0, 0};
  }
  for (Body& b : bodies) b.calc();
  ASSERT_GT(vrtest::allocationCount(), 0u) << "the counter must see the program's allocations";
  const auto before = vrtest::allocationCount();
  for (int f = 0; f < 60; ++f) {
    for (Body& b : bodies) b.calc();
  }
  EXPECT_EQ(vrtest::allocationCount(), before);
}

// The bounces of a dropped ball in mode 2 and the same run twice.
TEST_F(PhysicsBody, BounceSequenceAndSameBitsTwice) {
  flat();
  auto run = [](std::vector<float>* heights, std::vector<float>* landings, std::vector<float>* rebounds) {
    Body ball;
    ball.setCollisionMode(2);
    ball.m_fCollisionR = 1;
    place(&ball, {0, 40, 0});
    for (int f = 0; f < 600; ++f) {
      const float vy = ball.m_vVelocity.y;
      ball.calc();
      heights->push_back(pos(ball).y);
      if (vy < -2 && ball.m_vVelocity.y > 0) {
        landings->push_back(vy);
        rebounds->push_back(ball.m_vVelocity.y);
      }
    }
  };
  std::vector<float> h1, l1, r1, h2, l2, r2;
  run(&h1, &l1, &r1);
  run(&h2, &l2, &r2);
  ASSERT_GE(l1.size(), 3u);
  for (size_t i = 0; i < l1.size(); ++i) {
    // The landing speed of the step that lands, one step of gravity after
    // the speed seen before it.
    EXPECT_NEAR(r1[i], -l1[i] * 0.55f, 98 * kStep * 0.55f + 1e-3f) << i;
  }
  EXPECT_FLOAT_EQ(h1.back(), 1.0f);
  EXPECT_EQ(std::memcmp(h1.data(), h2.data(), h1.size() * sizeof(float)), 0);
}

}  // namespace

}  // namespace physics_body_test
