// The butterfly boss's flight on the swarm rig, the boss driven by hand
// (no model, the vehicle at rest at the origin, the Game camera at the
// origin looking down -z): loop points and the eased loop angle, the
// targets of the hovers, wind-ups, dives, fall and finale curve, the
// steered, direct and snapped position steps and the turn limits.
#include "game/enemy/boss/tests/SwarmFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/enemy/boss/EnemyBossTurn.h"

namespace enemytest {

namespace btfly_flight_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kUnit = kPi / 32768.0f;

void expectNear(const _sVector3d& a, const _sVector3d& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(BtflyLoop, PointsOfTheLoop) {
  const _sVector3d Ra = {-200, -250, 400}, Rb = {-220, -250, 550}, K = {300, -40, 0}, S = {12, 34, 56};
  expectNear(TEnemyBossBtfly::getRadMoveTarget(Ra, Rb, K, S, 0.0f), S);  // it starts where the boss was
  expectNear(TEnemyBossBtfly::getRadMoveTarget(Ra, Rb, K, S, kPi), {520, -290, 0}, 1e-2f);
  // From 50 degrees on the loop is centred on K: at 90 degrees (0, Ra.y, Ra.z) + K.
  expectNear(TEnemyBossBtfly::getRadMoveTarget(Ra, Rb, K, S, kPi / 2), {300, -290, 400}, 1e-2f);
}

TEST(BtflyLoop, AngleEasesTo340Degrees) {
  EXPECT_FLOAT_EQ(TEnemyBossBtfly::flyLoopAngle(420), 0.0f);
  EXPECT_NEAR(TEnemyBossBtfly::flyLoopAngle(0), 340.0f * kPi / 180.0f, 1e-4f);
  float last = -1;
  for (int t = 420; t >= 0; --t) {
    const float a = TEnemyBossBtfly::flyLoopAngle(t);
    ASSERT_GE(a, last) << t;
    last = a;
  }
  EXPECT_GT(TEnemyBossBtfly::flyLoopAngle(210), 0.7f * 5.934119f) << "eased out: most of the turn by half time";
}

class Flight : public SwarmRig {
 protected:
  TEnemyBossBtfly* flying(int phase, int timer = 100) {
    makeBoss(false);
    b->m_Modules.m_PhaseModule.setPhase(phase);
    b->phaseTimer = timer;
    b->snapToTarget = false;
    return b;
  }
  VRBEnemyMoveModule& move() { return b->m_Modules.m_MoveModule; }
};

TEST_F(Flight, SteeringGains) {
  flying(0);
  struct Row {
    const char* name;
    _sVector3d D, v;
    float ax;
  } rows[] = {
      {"near: m = 10", {30, 0, 0}, {0, 0, 0}, 0.3f},
      {"flying away: m = 1", {50, 0, 0}, {-10, 0, 0}, 0.06f},
      {"at 40 from rest: m = 1", {40, 0, 0}, {0, 0, 0}, 0.04f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    move().m_vPos = {0, 0, -100};
    b->target = move().m_vPos + r.D;
    b->velocity = r.v;
    b->movTargetFunc();
    EXPECT_NEAR(b->accel.x, r.ax, 1e-5f);
    expectNear(move().m_vMove, b->velocity, 0.0f);
  }
  b->velocity = {5, 5, 0};
  b->target = move().m_vPos + _sVector3d{500, 500, 0};
  b->movTargetFunc();
  EXPECT_NEAR(ov::_sSerial::length(b->velocity), 5.5555553f, 1e-5f);
  // Direct flight: the whole way in one frame.
  b->steerToTarget = false;
  b->target = move().m_vPos + _sVector3d{70, -3, 9};
  b->movTargetFunc();
  expectNear(move().m_vMove, {70, -3, 9}, 0.0f);
  // Snapped: on the target with the vehicle's velocity, no move.
  vehicle->m_vVelocity = {0, 0, -2};
  b->snapToTarget = true;
  b->movTargetFunc();
  expectNear(move().m_vPos, b->target, 0.0f);
  expectNear(b->velocity, {0, 0, -2}, 0.0f);
  expectNear(move().m_vMove, _sVector3d::zero, 0.0f);
}

TEST_F(Flight, TargetsOfThePhases) {
  flying(0);
  vehicle->m_mtxPlaced = at(10, 0, 20);
  const _sVector3d V = {10, 0, 20};
  // The first frame after init: below and behind the hover place, with the bob.
  b->snapToTarget = true;
  b->hoverPhase[0] = b->hoverPhase[1] = b->hoverPhase[2] = 0;
  b->ebProcessSequenceFunc();
  const _sVector3d bob = {10 * std::sin(kPi * 0.003f), 10 * std::sin(kPi * 0.004f), 10 * std::sin(kPi * 0.002f)};
  expectNear(b->target, V + _sVector3d{300, -150, -200} + bob);
  expectNear(move().m_vPos, b->target, 0.0f);
  EXPECT_FALSE(b->snapToTarget);
  b->ebProcessSequenceFunc();
  EXPECT_NEAR(b->target.y, V.y + 10 * std::sin(kPi * 0.008f), 1e-3f) << "from the next frame, the hover place";

  struct Row {
    const char* name;
    int phase, timer;
    _sVector3d offset;  // from V
  } rows[] = {
      {"wind-up right at 70", 6, 70, {300, 0, -50}},
      {"wind-up left at 51", 7, 51, {-300, 0, -97.5f}},
      {"wind-up at 50", 6, 50, {300, 0, -300}},
      {"finale turn", 1, 50, {300, 0, 0}},
      {"dive 13 on its hit frame", 13, 130, {150 - 10, 10, -10 - 20}},
      {"after the swing", 23, 50, {-200, 0, 0}},
      {"final hover", 24, 0, {0, -10, 300}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    b->m_Modules.m_PhaseModule.setPhase(r.phase);
    b->phaseTimer = r.timer;
    b->pathPoint[0] = {5, 6, 7};
    b->ebProcessSequenceFunc();
    expectNear(b->target, V + r.offset, 1e-2f);
  }
  // A dive flies on past the point: f = 3.6 at its end.
  b->m_Modules.m_PhaseModule.setPhase(15);
  b->phaseTimer = 0;
  b->pathPoint[0] = {0, 0, 0};
  b->ebProcessSequenceFunc();
  expectNear(b->target, V + (_sVector3d{-150, 10, -10} - V) * 3.6f, 1e-2f);
  // The fall keeps at least height 5.
  b->m_Modules.m_PhaseModule.setPhase(20);
  move().m_vPos = {0, 7, -100};
  b->ebProcessSequenceFunc();
  expectNear(b->target, {0, 5, -120});
}

TEST_F(Flight, TheFinaleCurveTravelsWithTheVehicle) {
  flying(22, 180);
  b->pathPoint[0] = {300, 0, 0};
  b->pathPoint[1] = {200, 0, 250};
  b->pathPoint[2] = {-100, 0, 250};
  b->pathPoint[3] = {-200, 0, 0};
  b->ebProcessSequenceFunc();
  expectNear(b->target, {300, 0, 0});
  vehicle->m_mtxPlaced = at(0, 0, -100);
  b->phaseTimer = 0;
  b->ebProcessSequenceFunc();
  expectNear(b->target, {-200, 0, -100});
}

TEST_F(Flight, TurnsAndTheirLimits) {
  flying(12);
  // Snapped, the roll target shows: -pi/4 flying along +x fast, 0.1 pi along -x slowly.
  struct RollRow {
    const char* name;
    _sVector3d velocity;
    float roll;
  } rolls[] = {{"fast along +x", {10, 0, 0}, -kPi / 4}, {"slow along -x", {-2, 0, 0}, 0.1f * kPi}};
  for (const RollRow& r : rolls) {
    SCOPED_TRACE(r.name);
    b->velocity = r.velocity;
    b->snapToTarget = true;
    b->movRotateFunc();
    _sVector3d got;
    VRBEnemyBase::getRotYXZ(&b->m_mtxRoot, &got);
    EXPECT_NEAR(got.z, r.roll, 1e-4f);
  }
  // Half a turn away in yaw wraps to -128; pitch and yaw clamp to 128.
  b->snapToTarget = false;
  b->m_mtxRoot = at(0, 0, -300);
  b->velocity = {0, 0, -20};
  b->movRotateFunc();
  EXPECT_NEAR(move().m_vRot.y / kUnit, -128, 0.01f);
  b->velocity = {0, -30, 1};  // steeply down
  b->movRotateFunc();
  EXPECT_NEAR(move().m_vRot.x / kUnit, 128, 0.01f);
  // Roll limit 1344 in the wind-ups, 256 elsewhere.
  b->velocity = {0, 0, 1};
  b->m_Modules.m_PhaseModule.setPhase(6);
  b->phaseTimer = 60;  // a third of the two rolls behind
  b->movRotateFunc();
  EXPECT_NEAR(std::fabs(move().m_vRot.z) / kUnit, 1344, 0.01f);
  b->m_Modules.m_PhaseModule.setPhase(2);
  b->movRotateFunc();
  EXPECT_NEAR(std::fabs(move().m_vRot.z) / kUnit, 256, 0.01f);
  // Facing the vehicle: limits 256; nothing without a horizontal direction.
  b->rotateMode = 1;
  move().m_vPos = {0, 0, -300};
  b->velocity = {0, 0, 0};
  vehicle->m_vEyePos = {0, 0, 0};
  b->movRotateFunc();
  EXPECT_NEAR(move().m_vRot.y / kUnit, 0, 0.01f) << "already facing +z toward it";
  vehicle->m_vEyePos = {-300, 0, -300};
  b->movRotateFunc();
  EXPECT_NEAR(std::fabs(move().m_vRot.y) / kUnit, 256, 0.01f);
  move().m_vRot = {1, 2, 3};
  vehicle->m_vEyePos = {0, 100, -300};
  b->movRotateFunc();
  expectNear(move().m_vRot, {1, 2, 3}, 0.0f);
}

}  // namespace
}  // namespace btfly_flight_test

}  // namespace enemytest
