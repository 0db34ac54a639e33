// The butterfly boss's whole fight on the fixture body (BtflyFixture.h),
// made by its factory, with the ride vehicle on a straight course and the
// Game camera fixed: its flight through the opening hover, wind-up, loop
// and dive; a shooter that breaks every sight as it shows; a shooter that
// never shoots; body shots alone. Every run checks on every frame that the
// phase only changed along the flow's table and that the life never went
// below its floor; a failing run prints its last phases.
#include "game/enemy/boss/tests/BtflyFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "game/enemy/EnemyManager.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/stage/EventModule.h"

namespace enemytest {

namespace btfly_fight_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// phase: the phases leaving it may lead to.
const std::map<int, std::set<int>> kFlow = {
    {0, {3}},      {1, {4}},     {2, {5}},      {3, {8}},      {4, {10}},     {5, {9}},   {6, {12}},
    {7, {14, 18}}, {8, {6}},     {9, {7}},      {10, {22}},    {12, {13, 20}}, {13, {2}}, {14, {15, 21}},
    {15, {1, 2}},  {18, {19, 21}}, {19, {1, 2}}, {20, {2}},    {21, {1, 2}},  {22, {23}}, {23, {24}},
};
constexpr float kFloor = 55.0f;  // 5 % of 1100
constexpr float kShotPower = 200.0f;

enum class Shooter { NEVER, EVERY_SIGHT, BODY_ONLY };

class BtflyFight : public BtflyBody {
 protected:
  void SetUp() override {
    BtflyBody::SetUp();
    shared = acpPlayer::s_fLife;
    acpPlayer::s_fLife = 1.0e6f;
    one.hp = two.hp = 1.0e6f;
    one.sightOn = two.sightOn = 1;  // in play: the players take hits
  }
  void TearDown() override {
    if (HasFailure()) {
      std::printf("the fight's last phases (frame phase timer life):\n");
      for (const Row& r : trace) std::printf("%6d %3d %5d %7.1f\n", r.frame, r.phase, r.timer, r.life);
    }
    acpPlayer::s_fLife = shared;
    BtflyBody::TearDown();
  }

  // One frame: the shooter's turn every other frame, the ride, the stage's
  // pass over the receivers' replies; then the checks.
  void step() {
    const int before = b->phase();
    if (turn) shoot();
    turn = !turn;
    ride(1);
    stage->event_manager();
    ++frameNo;
    const int after = b->phase();
    if (after != before) {
      const auto next = kFlow.find(before);
      EXPECT_TRUE(next != kFlow.end() && next->second.count(after) != 0)
          << "frame " << frameNo << ": phase " << before << " to " << after;
      trace.push_back({frameNo, after, b->phaseTimer, life()});
      if (trace.size() > 40) trace.pop_front();
    }
    EXPECT_GE(life(), kFloor) << "frame " << frameNo;
  }
  // Frames run until `done` holds after one (at most maxFrames); -1 when it
  // never held.
  template <class Done>
  int runUntil(Done done, int maxFrames) {
    for (int i = 1; i <= maxFrames; ++i) {
      step();
      if (HasFatalFailure()) return -1;
      if (done()) return i;
    }
    return -1;
  }

  // A shot through the first sight that shows and has life.
  bool shootSight() {
    for (int i = 0; i < sights().getNumber(); ++i) {
      const VRBSightBase::SSight* s = sights().getSight(i);
      if (s == nullptr || !s->on || s->life <= 0 || s->reticleSlot < 0) continue;
      if (!g_pFenwirth->m_slot[s->reticleSlot].bVisible) continue;
      shootLine(s->pos * 2.0f, {0, 0, 0}, kShotPower);
      return true;
    }
    return false;
  }
  void shoot() {
    switch (policy) {
      case Shooter::NEVER: return;
      case Shooter::EVERY_SIGHT:
        shots += shootSight() ? 1 : 0;
        return;
      case Shooter::BODY_ONLY: {
        const _sMatrix34* m = b->m_Modules.m_SOModule.getNodeWorldMatrix("j_bubody_1");
        if (m == nullptr) return;
        const _sVector3d p = {m->m[0][3], m->m[1][3], m->m[2][3]};
        shots += shootLine(p * 2.0f, {0, 0, 0}, kShotPower) != 0 ? 1 : 0;
        return;
      }
    }
  }

  struct Row {
    int frame, phase, timer;
    float life;
  };
  Shooter policy = Shooter::NEVER;
  bool turn = true;
  int shots = 0;
  int frameNo = 0;
  float shared = 0;
  std::deque<Row> trace;
};

void expectNear(const _sVector3d& a, const _sVector3d& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(BtflyFight, TheFlightThroughTheFactory) {
  make();
  const _sVector3d& p = b->m_Modules.m_MoveModule.m_vPos;
  // The first frame: 150 below and 200 behind the hover place, with the
  // bob; then steered back up beside the vehicle.
  ride(1);
  const _sVector3d first = p - vehicle->m_vPos;
  EXPECT_NEAR(first.x, 300.0f, 10.0f);
  EXPECT_NEAR(first.y, -150.0f, 10.0f);
  EXPECT_NEAR(first.z, -200.0f, 10.0f);
  const float y0 = first.y;
  ride(1);
  EXPECT_GT((p - vehicle->m_vPos).y, y0) << "steered toward its hover place";
  const int toWindUp = runUntil([&] { return b->phase() == 6; }, 2000);
  ASSERT_EQ(toWindUp, 500 + 60 + 840 - 2);
  const _sVector3d hover = p - vehicle->m_vPos;
  EXPECT_NEAR(hover.x, 300.0f, 20.0f);
  EXPECT_NEAR(hover.z, 0.0f, 20.0f);
  // The wind-up pulls the boss back to 300 behind its place.
  ASSERT_EQ(runUntil([&] { return b->phase() == 12; }, 100), 90);
  EXPECT_FALSE(b->steerToTarget);
  // The loop: the boss on its loop point after every frame's transform.
  for (int i = 0; i < 420 && b->phase() == 12; ++i) {
    step();
    if (b->phase() != 12) break;
    expectNear(p, vehicle->m_vPos + b->pathPoint[0], 1e-2f);
  }
  EXPECT_NEAR(b->loopAngle, 340.0f * 3.14159265f / 180.0f, 1e-3f);
  // A shooter that never shoots: the dive, on the point in front of the
  // Game camera on its frame 50.
  ASSERT_EQ(b->phase(), 13);
  ASSERT_EQ(runUntil([&] { return b->phaseTimer == 130; }, 60), 50);
  const _sMatrix34& eye = VRBEnemyBase::getCamera(-1)->m_mtxViewInv;
  const _sVector3d E = {eye.m[0][0] * 150 + eye.m[0][1] * 10 - eye.m[0][2] * 10 + eye.m[0][3],
                        eye.m[1][0] * 150 + eye.m[1][1] * 10 - eye.m[1][2] * 10 + eye.m[1][3],
                        eye.m[2][0] * 150 + eye.m[2][1] * 10 - eye.m[2][2] * 10 + eye.m[2][3]};
  expectNear(p, E, 1e-2f);
}

TEST_F(BtflyFight, BreakingEverySightBringsTheFinale) {
  policy = Shooter::EVERY_SIGHT;
  stage->m_iWaitCount = 1;  // the area holds the ride until the boss lets go
  make();
  int released = -1;
  const int n = runUntil(
      [&] {
        if (released < 0 && stage->m_iWaitCount == 0) released = frameNo;
        return b->phase() == 24;
      },
      8000);
  ASSERT_GT(n, 0) << "the finale never came";
  EXPECT_GT(shots, 0);
  EXPECT_LT(life() / b->m_Modules.m_LifeModule.m_fLifeMax, 0.2f);
  EXPECT_EQ(b->rotateMode, 1);
  EXPECT_GT(released, 0) << "the stage never saw the release";
  EXPECT_EQ(stage->m_iWaitCount, 0);
  std::vector<int> loops;
  for (const Row& r : trace) {
    if (r.phase == 13 || r.phase == 15 || r.phase == 19) loops.push_back(r.phase);
  }
  EXPECT_TRUE(loops.empty()) << "no dive follows a loop whose sights were all shot";
  // The boss stays in its last hover.
  runUntil([] { return false; }, 60);
  EXPECT_EQ(b->phase(), 24);
}

TEST_F(BtflyFight, NeverShotItCutsOnEveryDiveAndKeepsLooping) {
  policy = Shooter::NEVER;
  make();
  int dives = 0, cuts = 0;
  // Through three loops and dives.
  for (int frame = 0; frame < 8000 && dives < 3 && !HasFatalFailure(); ++frame) {
    const float before = acpPlayer::s_fLife;
    step();
    const int ph = b->phase();
    if ((ph == 13 || ph == 15 || ph == 19) && b->phaseTimer == 130) {
      ++dives;
      cuts += std::fabs(before - acpPlayer::s_fLife - 37.0f) < 1e-2f ? 1 : 0;
    }
  }
  EXPECT_EQ(dives, 3);
  EXPECT_EQ(cuts, dives) << "a hit of the kind's damage on every dive";
  EXPECT_GT(life(), 0.2f * b->m_Modules.m_LifeModule.m_fLifeMax);
  EXPECT_NE(b->rotateMode, 1) << "no finale";
}

TEST_F(BtflyFight, BodyShotsAloneStopAtTheFloor) {
  policy = Shooter::BODY_ONLY;
  two.status = 0;  // one player: no sight set has the body joint
  setIsBothPlayerInPlay();
  make();
  b->m_Modules.m_LifeModule.m_fLife = kFloor + 3.0f;
  runUntil([] { return false; }, 1500);
  EXPECT_GT(shots, 100);
  EXPECT_NEAR(life(), kFloor, 1e-3f) << "the shots took it to the floor, not past it";
}

}  // namespace
}  // namespace btfly_fight_test

}  // namespace enemytest
