// The physics body steered from outside (toward directions, points, its own
// motion and the game camera; a jump's launch; rolling like a ball), each
// result read on the body's axes, and the small vector functions the game
// objects share.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/reflection/ClassObject.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/SceneDatabase.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/tests/ObjectFixture.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/FloatCheck.h"

namespace physics_steer_test {

namespace {

using objtest::at;
using Body = VrbObjModulePhysicsCore;
using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;
constexpr float kPi = 3.14159265f;

V pos(const Body& b) { return {b.m_matWorld.m[0][3], b.m_matWorld.m[1][3], b.m_matWorld.m[2][3]}; }
V axis(const Body& b, int column) { return {b.m_matWorld.m[0][column], b.m_matWorld.m[1][column], b.m_matWorld.m[2][column]}; }
float angleBetween(const V& a, const V& b) { return getRot(a, b); }
M rotZ(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}}};
}
// The rotation part stays orthonormal with determinant 1.
void expectRigid(const Body& b) {
  const V x = axis(b, 0), y = axis(b, 1), z = axis(b, 2);
  EXPECT_NEAR(ov::_sSerial::dot(x, y), 0, 1e-5f);
  EXPECT_NEAR(ov::_sSerial::dot(y, z), 0, 1e-5f);
  EXPECT_NEAR(ov::_sSerial::dot(x, z), 0, 1e-5f);
  EXPECT_NEAR(ov::_sSerial::dot(ov::_sSerial::cross(x, y), z), 1, 1e-5f);
}

// The game console's lines reach the engine console (and so the capture)
// while it lives.
struct ConsoleLines {
  ConsoleLines() { *g_dbgConsole.getDebugOutFlag() = true; }
  ~ConsoleLines() { *g_dbgConsole.getDebugOutFlag() = false; }
  vrtest::ConsoleCapture capture;
};

class Steering : public objtest::ObjectSuite {};

TEST_F(Steering, MatDirTurnsTheAxisByTheRateOfTheAngle) {
  struct Case {
    V local, direction;
    float rate, left;  // the angle left between the axis and the direction
  } cases[] = {
      {{0, 0, 1}, {0, 0, 5}, 1.0f, 0.0f},         // already along: unchanged
      {{0, 0, 1}, {1, 0, 0}, 0.5f, kPi / 4},      // 90 degrees, half
      {{0, 0, 1}, {1, 0, 0}, 1.0f, 0.0f},         // aligned in one call
      {{1, 0, 0}, {0, 1, 1}, 1.0f, 0.0f},         // another local axis
      {{0, 1, 0}, {0.3f, -1, 0.2f}, 0.25f, -1.0f}  // a quarter of the way
  };
  for (const Case& c : cases) {
    Body b;
    b.m_matWorld = at(3, 4, 5);
    const float before = angleBetween(c.local, c.direction);
    b.setMatDir(c.local, c.direction, c.rate);
    const V turned = ov::_sSerial::_sVector3d{
        b.m_matWorld.m[0][0] * c.local.x + b.m_matWorld.m[0][1] * c.local.y + b.m_matWorld.m[0][2] * c.local.z,
        b.m_matWorld.m[1][0] * c.local.x + b.m_matWorld.m[1][1] * c.local.y + b.m_matWorld.m[1][2] * c.local.z,
        b.m_matWorld.m[2][0] * c.local.x + b.m_matWorld.m[2][1] * c.local.y + b.m_matWorld.m[2][2] * c.local.z};
    const float want = c.left >= 0 ? c.left : before * (1 - c.rate);
    EXPECT_NEAR(angleBetween(turned, c.direction), want, 2e-3f) << c.rate;
    // The turn stays in the plane of the axis and the direction.
    EXPECT_NEAR(angleBetween(c.local, turned) + angleBetween(turned, c.direction), before, 2e-3f);
    expectRigid(b);
    vrtest::CameraRig::expectNear(pos(b), V{3, 4, 5}, 0);
  }
  Body still;
  still.setMatDir({0, 0, 1}, {0, 0, 1}, 1.0f);
  vrtest::CameraRig::expectNear(still.m_matWorld, M::unit, 1e-6f);
}

TEST_F(Steering, MatAxelPutsZAlongForwardAndYOnTheUpSide) {
  const V forward = getVecNormalize({1, 0, 1});
  const V up{0, 1, 0};
  for (float roll : {kPi / 6, -kPi / 6, 5 * kPi / 6, -5 * kPi / 6}) {
    Body b;
    // Facing forward already, rolled by `roll`; and the same from a pose
    // also turned away.
    for (const M& start : {vrtest::CameraRig::rotY(kPi / 4) * rotZ(roll),
                           vrtest::CameraRig::rotX(0.7f) * rotZ(roll)}) {
      b.m_matWorld = start;
      b.setMatAxel(forward, up, 1.0f);
      EXPECT_NEAR(angleBetween(axis(b, 2), forward), 0, 2e-3f) << roll;
      // Y in the plane of F and U on U's side: along U's part across F.
      EXPECT_NEAR(angleBetween(axis(b, 1), up), 0, 2e-3f) << roll;
      expectRigid(b);
    }
  }
  // Half the rate leaves half the roll.
  Body half;
  half.m_matWorld = rotZ(kPi / 3);
  half.setMatAxel({0, 0, 1}, {0, 1, 0}, 0.5f);
  EXPECT_NEAR(angleBetween(axis(half, 1), {0, 1, 0}), kPi / 6, 2e-3f);
  EXPECT_NEAR(angleBetween(axis(half, 2), {0, 0, 1}), 0, 1e-4f);
}

TEST_F(Steering, LookAtTurnsOntoTheTargetAndLevelsTheRoll) {
  // From rolled and upside-down poses (one exactly upside down, where the
  // side axis must turn half a turn about the forward axis): the axis turns
  // onto the target and the side axis comes out horizontal.
  for (const M& start : {rotZ(0.5f), rotZ(kPi), rotZ(2.5f), vrtest::CameraRig::rotX(kPi) * rotZ(0.3f)}) {
    Body b;
    b.m_matWorld = start;
    b.m_matWorld.m[0][3] = 10;
    b.setLookAt({10, 0, 100}, {0, 0, 1}, {0, 1, 0}, 1.0f, -1.0f);
    EXPECT_NEAR(angleBetween(axis(b, 2), {0, 0, 1}), 0, 2e-3f);
    EXPECT_NEAR(axis(b, 0).y, 0, 2e-3f);  // side axis (Z x Y = -X) level
    expectRigid(b);
  }
  // The rates: half the angle to the target; the roll by its own rate.
  Body half;
  half.setLookAt({100, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0.5f, 0.0f);
  EXPECT_NEAR(angleBetween(axis(half, 2), {1, 0, 0}), kPi / 4, 2e-3f);
  Body rolled;
  rolled.m_matWorld = rotZ(0.4f);
  rolled.setLookAt({0, 0, 100}, {0, 0, 1}, {0, 1, 0}, 1.0f, 0.5f);
  EXPECT_NEAR(std::asin(std::fabs(axis(rolled, 0).y)), 0.2f, 2e-3f);
  Body same;
  same.m_matWorld = rotZ(0.4f);
  same.setLookAt({0, 0, 100}, {0, 0, 1}, {0, 1, 0}, 0.5f, -1.0f);
  EXPECT_NEAR(std::asin(std::fabs(axis(same, 0).y)), 0.2f, 2e-3f);
}

TEST_F(Steering, LookAtVelocityAndCamera) {
  Body moving;
  moving.m_matWorld = at(5, 0, 0);
  moving.m_vVelocity = {-3, 0, 0};
  moving.setLookAtVelocity(1.0f, -1.0f);
  EXPECT_NEAR(angleBetween(axis(moving, 2), {-1, 0, 0}), 0, 2e-3f);
  // At rest the direction is zero, which counts as world up.
  Body rest;
  rest.setLookAtVelocity(1.0f, 0.0f);
  EXPECT_NEAR(angleBetween(axis(rest, 2), {0, 1, 0}), 0, 2e-3f);

  ride().m_mtxViewInv = at(0, 50, 50);
  Body looker;
  looker.m_matWorld = at(0, 0, 0);
  looker.setLookAtCamera(1.0f, -1.0f);
  EXPECT_NEAR(angleBetween(axis(looker, 2), {0, 1, 1}), 0, 2e-3f);
  EXPECT_NEAR(axis(looker, 0).y, 0, 2e-3f);
}

TEST_F(Steering, TrajectoryJumpLandsAtTheOffset) {
  Body b;
  b.setCollisionMode(1);
  const float time = b.setTrajectoryJump({100, 0, 0}, 50);
  EXPECT_NEAR(time, 140.0f / 98.0f, 1e-5f);
  vrtest::CameraRig::expectNear(b.m_vVelocity, V{35, 70, 0}, 1e-4f);
  int steps = 0;
  do {
    b.calc();
    ++steps;
  } while (b.m_vVelocity.y > 0 || pos(b).y > 0);
  EXPECT_NEAR(steps, 86, 1);
  EXPECT_NEAR(pos(b).x, 100, 2);
  EXPECT_NEAR(pos(b).y, 0, 2);

  // Up to a ledge above the apex height, and a slanted offset.
  Body up;
  up.setTrajectoryJump({0, 80, -30}, 20);
  EXPECT_NEAR(up.m_vVelocity.y, std::sqrt(80 * 98.0f), 1e-3f);
  EXPECT_EQ(up.m_vVelocity.x, 0);
  EXPECT_LT(up.m_vVelocity.z, 0);
}

TEST_F(Steering, TrajectoryJumpWithoutGravityOrFlightTimeKeepsTheVelocity) {
  ConsoleLines lines;
  vrtest::ConsoleCapture& console = lines.capture;
  struct Case {
    V gravity, offset;
    float height;
  } cases[] = {{{0, 0, 0}, {100, 0, 0}, 50}, {{0, -98, 0}, {100, 0, 0}, 0}, {{0, -98, 0}, {0, 0, 0}, -5}};
  for (const Case& c : cases) {
    Body b;
    b.m_vGravity = c.gravity;
    b.m_vVelocity = {1, 2, 3};
    console.clear();
    EXPECT_EQ(b.setTrajectoryJump(c.offset, c.height), 0.0f);
    vrtest::CameraRig::expectNear(b.m_vVelocity, V{1, 2, 3}, 0);
    EXPECT_EQ(console.lines().size(), 1u);
  }
}

TEST_F(Steering, SphereRotateRollsAboutMinusZByDistanceOverRadius) {
  Body ball;
  ball.setCollisionMode(1);
  ball.m_vGravity = V::zero;
  ball.m_fCollisionR = 1.0f;
  ball.m_vVelocity = {3, 0, 0};  // 0.1 per step
  float travelled = 0;
  for (int i = 0; i < 20; ++i) {
    const float x = pos(ball).x;
    ball.calc();
    ball.setSphereRotate();
    travelled += pos(ball).x - x;
  }
  EXPECT_NEAR(travelled, 2.0f, 1e-4f);
  // The X axis turned down about -z (rolling forward along +x).
  const V x = axis(ball, 0);
  const float turned = std::atan2(-x.y, x.x);
  // The chord's angle, 2 atan(d / 2r), is a hair under d / r.
  EXPECT_GT(turned, travelled - 0.1f - 5e-3f);
  EXPECT_LT(turned, travelled + 1e-3f);
  EXPECT_NEAR(x.z, 0, 1e-4f);
  expectRigid(ball);

  // A body that did not move keeps its per-step rotation.
  Body still;
  still.m_matRot = vrtest::CameraRig::rotY(0.3f);
  still.setSphereRotate();
  vrtest::CameraRig::expectNear(still.m_matRot, vrtest::CameraRig::rotY(0.3f), 0);
}

TEST_F(Steering, AngleDiffs) {
  EXPECT_EQ(Body::getAngleDiff(32000, -32000), 1536);
  EXPECT_EQ(Body::getAngleDiff(100, 300), 200);
  Body b;
  b.m_matWorld = vrtest::CameraRig::rotY(kPi / 2);  // Z faces +x
  b.m_matWorld.m[0][3] = 10;
  EXPECT_EQ(b.getAngleDiff(V{20, 0, 0}), 0);
  EXPECT_NEAR(b.getAngleDiff(V{10, 0, -10}), 16384, 1);  // to the body's +x
  ConsoleLines lines;
  vrtest::ConsoleCapture& console = lines.capture;
  b.m_matWorld.m[0][0] = -b.m_matWorld.m[0][0];
  b.m_matWorld.m[1][0] = -b.m_matWorld.m[1][0];
  b.m_matWorld.m[2][0] = -b.m_matWorld.m[2][0];  // mirrored
  EXPECT_EQ(b.getAngleDiff(V{10, 0, -10}), 0);
  EXPECT_TRUE(console.contains("cannot get angle diff"));
}

TEST_F(Steering, LengthsAnglesAndRotations) {
  EXPECT_EQ(getVecLength({1e-8f, 0, 0}), 0);
  EXPECT_FLOAT_EQ(getVecLength({3, 4, 0}), 5);
  EXPECT_NEAR(getRot({1, 2, 3}, {2, 4, 6}), 0, 1e-3f);
  EXPECT_NEAR(getRot({1, 2, 3}, {-2, -4, -6}), kPi, 1e-3f);
  EXPECT_NEAR(getRot({5, 0, 0}, {0, 0, 0.5f}), kPi / 2, 1e-6f);
  V a{2, 0, 0};
  getRot(a, {0, 3, 0});
  EXPECT_EQ(a, (V{2, 0, 0}));

  V rotAxis;
  float angle = -1;
  EXPECT_EQ(getQuaternionRot({2, 0, 0}, {0, 5, 0}, &rotAxis, &angle), 1);
  vrtest::CameraRig::expectNear(rotAxis, V{0, 0, -1}, 1e-6f);  // to x from
  EXPECT_NEAR(angle, kPi / 2, 1e-6f);
  getQuaternionRot({0, 0, 4}, {0, 0, 1}, &rotAxis, &angle);
  vrtest::CameraRig::expectNear(rotAxis, V::zero, 0);
  EXPECT_NEAR(angle, 0, 1e-3f);

  EXPECT_TRUE(checkVecZero({0, 0.001f, 0}));
  EXPECT_FALSE(checkVecZero({0, 0.0001f, 0}));
  EXPECT_NEAR(getfRotIn({1, 1, 0}, {1, 0, 0}), std::sqrt(0.5f), 1e-6f);
  EXPECT_EQ(getfRotIn({0, 0, 0}, {1, 0, 0}), 0);
  vrtest::CameraRig::expectNear(getCrossDirToPoint({1, 0, 0}, {0, 2, 0}, {5, 7, 3}), V{1, 7, 0}, 1e-6f);
  vrtest::CameraRig::expectNear(getCrossDirToPoint({1, 2, 3}, {0, 0, 0}, {5, 7, 3}), V{1, 2, 3}, 0);

  // The quaternion matrix turns X toward Y about +z.
  vrtest::CameraRig::expectNear(getQuaternionMatrix({0, 0, 1}, kPi / 2), rotZ(kPi / 2), 1e-6f);
}

TEST_F(Steering, NanCheckReportsOnTheConsole) {
  ConsoleLines lines;
  vrtest::ConsoleCapture& console = lines.capture;
  const float nan = std::nanf("");
  for (const V& v : {V{nan, 0, 0}, V{0, nan, 0}, V{0, 0, nan}}) {
    const int before = NaNcounter;
    console.clear();
    EXPECT_TRUE(checkVec3dValueIsNan(&v));
    EXPECT_EQ(NaNcounter, before + 1);
    EXPECT_TRUE(console.contains("NaN detected"));
  }
  const V fine{1, 2, 3};
  EXPECT_FALSE(checkVec3dValueIsNan(&fine));
  EXPECT_FALSE(checkVec3dValueIsNan(nullptr));
}

TEST_F(Steering, StringSearchEndsAtNulOrNewline) {
  struct Case {
    const char* key;
    const char* text;
    int index;
  } cases[] = {{"arm", "body_arm_L", 5}, {"arm", "body\narm", -1}, {"arm\nx", "warm", 1},
               {"leg", "body_arm", -1},  {"", "abc", 0},            {"abcd", "abc", -1}};
  for (const Case& c : cases) EXPECT_EQ(serchStrNum(c.key, c.text), c.index) << c.key << " in " << c.text;
  EXPECT_EQ(serchStrNum(nullptr, "abc"), -1);
}

TEST_F(Steering, SkeletonsByPartOfTheirName) {
  using namespace ov::_sSerial;
  auto* db = static_cast<_sSceneDatabase*>(_sSceneDatabase::getClassObject()->_create());
  db->createSkeleton(3);
  db->getSkeleton(1)->name.set("enemy_body");
  db->getSkeleton(2)->name.set("enemy_body_gun");
  EXPECT_EQ(serchSkeletonNo(db, "body"), 1);
  EXPECT_EQ(getSkeleton(db, "body"), db->getSkeleton(1));
  EXPECT_EQ(serchSkeletonNo(db, "gun"), 2);
  EXPECT_EQ(serchSkeletonNo(db, ""), 1);  // the unnamed one is skipped
  EXPECT_EQ(serchSkeletonNo(db, "tail"), -1);
  EXPECT_EQ(getSkeleton(db, "tail"), nullptr);
  EXPECT_EQ(serchSkeletonNo(nullptr, "body"), -1);
  db->unlink();
}

}  // namespace

}  // namespace physics_steer_test
