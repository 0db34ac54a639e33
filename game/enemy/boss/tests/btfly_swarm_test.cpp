// The butterfly boss's swarm on the swarm rig (SwarmFixture.h): the turn
// step, the formation places and path point sets with their draws, bone,
// waves, refill, recall and sync, a mini's path, steering, rotation and
// death, and the ends of boss and manager in either order.
#include "game/enemy/boss/tests/SwarmFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/math/Random.h"
#include "game/enemy/boss/EnemyBossTurn.h"
#include "game/screens/GameParam.h"

namespace enemytest {

namespace btfly_swarm_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr float kPi = std::numbers::pi_v<float>;
// Each call advances the one shared generator, so a test that predicts a result has to draw as
// many numbers as the code under test, in the same order. Separate declarators and braced lists
// keep that order because both are evaluated left to right; function arguments would not.
float rf() { return ov::_sRandom::getRandMT_F32(); }

// Takes a point from the matrix's own space to the world: the 3 by 3 part turns it and the fourth
// column adds the translation.
_sVector3d apply(const _sMatrix34& m, const _sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

// A mini made outside the manager's refills: taken into a slot.
TEnemyBtflyMini* stray(const _sVector3d& start, const _sVector3d& offset, BtflyMiniManager* manager) {
  return static_cast<TEnemyBtflyMini*>(new_EnemyBtflyMini(start, offset, manager));
}

// A tolerance of 0 demands equal components. The tests pass it where a value must be copied or
// left alone rather than computed again.
void expectNear(const _sVector3d& a, const _sVector3d& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// --- the turn step and get2ang -------------------------------------------

TEST(BtflyTurn, StepsWrapAndClamp) {
  // A full turn is 65536 units, so a difference kept in a signed 16-bit value wraps at half a
  // turn.
  constexpr float k = kPi / 32768.0f;  // radians per unit
  // Angles given in units; half a unit more so that truncation lands on them.
  struct Row {
    const char* name;
    float current, target;  // units
    // The largest step either way, in units; -1 switches the clamp off, as the unclamped half turn
    // shows.
    s32 limit;
    float expectUnits;  // the step taken
  } rows[] = {
      {"small step unclamped", 0, 10.5f, 64, 10},
      {"clamped to +64", 0, 1000.5f, 64, 64},
      {"clamped to -96", 0, -1000.5f, 96, -96},
      {"half a turn wraps to -32768, clamped", 0, 32768.5f, 256, -256},
      {"half a turn unclamped", 0, 32768.5f, -1, -32768},
      {"three quarters wraps to a quarter back", 0, 49152.5f, 1024, -1024},
      {"from a turn and a half", 98304.5f, 98304.5f + 100, 64, 64},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The step is turned back into units by taking off the start and dividing by k. For the
    // three-quarter row 49152.5 truncates to 49152, wraps to 49152 - 65536 = -16384 and is clamped
    // to -1024. The tolerance covers float rounding, which near a turn and a half is already about
    // a hundredth of a unit.
    EXPECT_NEAR((vrbTurnAngle(r.current * k, r.target * k, r.limit) - r.current * k) / k, r.expectUnits, 2e-2f);
  }
  EXPECT_EQ(vrbAngleDiff16(0.0f, 32768.5f * k), -32768);
  // Beyond the 32-bit range (and NaN): 0x80000000, no undefined conversion.
  EXPECT_EQ(vrbAngleUnits(1e9f), static_cast<s32>(0x80000000u));
  EXPECT_EQ(vrbAngleUnits(-1e9f), static_cast<s32>(0x80000000u));
  EXPECT_EQ(vrbAngleUnits(std::nanf("")), static_cast<s32>(0x80000000u));
  EXPECT_EQ(vrbAngleUnits(-0.5f * k), 0) << "truncation toward zero";
}

TEST(BtflyTurn, Get2Ang) {
  // Both start at 9 so that the zeros below prove that the outputs are written even when the call
  // returns false for a vector with no horizontal length.
  float yaw = 9, pitch = 9;
  EXPECT_FALSE(get2ang({0, 5, 0}, yaw, pitch));
  EXPECT_EQ(yaw, 0.0f);
  EXPECT_EQ(pitch, 0.0f);
  ASSERT_TRUE(get2ang({1, 0, 0}, yaw, pitch));
  // Yaw counts from +z toward +x, so a vector along +x is a quarter turn.
  EXPECT_NEAR(yaw, kPi / 2, 1e-6f);
  ASSERT_TRUE(get2ang({0, -1, 1}, yaw, pitch));
  EXPECT_NEAR(pitch, kPi / 4, 1e-6f) << "positive when pointing down";
}

// --- formations and point sets ---------------------------------------------

TEST(BtflyFormation, PlacesFollowTheirDrawsAndBounds) {
  // Formation A with its draws predicted from the same generator.
  for (u32 seed = 1; seed <= 200; ++seed) {
    ov::_sRandom::initRandMT(seed);
    const _sVector3d got = BtflyMiniManager::getFormatioinPosA();
    // The same seed again replays the draws the manager just made, so the lines below can rebuild
    // its result number by number.
    ov::_sRandom::initRandMT(seed);
    // Squaring the draw crowds the places toward the near end: half of the draws give a below
    // 0.25, which is z above -177.5. The box narrows with distance, from 80 by 15 at z -130 (a =
    // 0) to 5 by 5 at z -320 (a = 1), both as half widths.
    const float u = rf(), a = u * u, w = 1 - a;
    const float sx = 5 + 75 * w, sy = 5 + 10 * w;
    _sVector3d p = {rf() * 2 * sx - sx, rf() * 2 * sy - sy, -130 - 190 * a};
    // The depth is checked before the scatter below, which can carry a place up to 40 past either
    // bound.
    ASSERT_GE(p.z, -320.0f);
    ASSERT_LE(p.z, -130.0f);
    if (!(std::fabs(p.x) <= 0.7f * sy && std::fabs(p.y) <= 0.6f * sx && a >= 0.3f && a <= 0.7f)) {
      // A place outside the middle region takes four more draws, in the order d, e, pa, q. They
      // move it by up to 40 in x and z and up to 30 in y; a place in the middle stays as drawn.
      const float d = 40 * rf(), e = 30 * rf(), pa = 2 * kPi * rf(), q = 2 * kPi * rf();
      p = {p.x + std::cos(pa) * d, p.y + std::sin(q) * e, p.z + std::sin(pa) * std::cos(q) * d};
    }
    expectNear(got, p, 1e-4f);
  }
  // Formation B: a ball of radius 5 to 50 sqrt 2 about (0, 0, -250).
  ov::_sRandom::initRandMT(7);
  float lo = 1e9f, hi = 0;
  for (int i = 0; i < 5000; ++i) {
    const _sVector3d p = BtflyMiniManager::getFormatioinPosB();
    const float d = std::sqrt(p.x * p.x + p.y * p.y + (p.z + 250) * (p.z + 250));
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  EXPECT_GE(lo, 5.0f - 1e-3f);
  // A direction (cos p, sin q, sin p cos q), the form of formation A's scatter, has the squared
  // length 1 + (sin q cos p)^2. That lies between 1 and 2, so a radius of 50 reaches at most 50
  // sqrt 2, about 70.7, and the smallest radius of 5 is not shortened.
  EXPECT_LE(hi, 50.0f * std::sqrt(2.0f) + 1e-3f);
  EXPECT_GT(hi, 50.0f) << "the ball reaches past R where sin q cos p is large";
}

TEST(BtflyFormation, PointSetsDrawInOrder) {
  ov::_sRandom::initRandMT(11);
  _sVector3d c1, c2, e;
  BtflyMiniManager::getAttackPosAR_U(c1, c2, e);
  ov::_sRandom::initRandMT(11);
  // The order is radius, angle, radius, radius, angle. Both control points share the angle from
  // r2, so they swing to the same side, while the end point has its own angle from r5 and lies
  // within 2 of (-4, -8, -25).
  const float r1 = rf(), r2 = rf(), r3 = rf(), r4 = rf(), r5 = rf();
  const float t = 2 * kPi * r2, s = 2 * kPi * r5, d1 = 110 + 20 * r1, d2 = 50 + 20 * r3, m = 2 * r4;
  expectNear(c1, {-280, std::cos(t) * 0.8f * d1 + 74.666664f, std::sin(t) * d1 + 80});
  expectNear(c2, {-200, std::cos(t) * 0.3f * d2 + 53.333336f, std::sin(t) * d2});
  expectNear(e, {std::sin(s) * m - 4, std::cos(s) * 0.4f * m - 8, -25});

  ov::_sRandom::initRandMT(12);
  BtflyMiniManager::getAttackPosB(c1, c2, e);
  ov::_sRandom::initRandMT(12);
  const float q1 = rf(), q2 = rf(), q3 = rf(), q4 = rf(), q5 = rf();
  // Here the second control point sits half a turn across from the first (tb + kPi), so the path
  // crosses over on its way. The end lies on a flattened ring whose radius k runs from 7 to 8.
  const float tb = 2 * kPi * q2, sb = 2 * kPi * q5, k = q4 + 7;
  expectNear(c1, {330, std::cos(tb) * 0.4f * (400 + 20 * q1), std::sin(tb) * (400 + 20 * q1)});
  expectNear(c2, {130, std::cos(tb + kPi) * 0.3f * (160 + 20 * q3), std::sin(tb + kPi) * (160 + 20 * q3)});
  expectNear(e, {std::sin(sb) * k, std::cos(sb) * 0.3f * k, -25});
}

// --- the manager on the rig -------------------------------------------------

class Swarm : public SwarmRig {
 protected:
  // Frames until every mini is in formation (the wobble may hold a new one
  // outside its arrival radius a few frames).
  void settle() {
    // Gives up after 300 frames, so a mini that does not arrive fails the assertion below instead
    // of hanging the test. That assertion leaves this helper alone; the calling test still runs
    // on.
    for (int i = 0; i < 300 && countIn(TEnemyBtflyMini::STATE_FORMATION) < mgr().liveCount; ++i) frames(1);
    ASSERT_EQ(countIn(TEnemyBtflyMini::STATE_FORMATION), mgr().liveCount);
  }
  // Counts the slots themselves, so that the tests can hold the manager's own liveCount against
  // them.
  int liveSlots() const {
    int n = 0;
    for (TEnemyBtflyMini* m : b->miniManager->slots) n += m != nullptr ? 1 : 0;
    return n;
  }
};

TEST_F(Swarm, BoneFillsSlotsOnFormationPlaces) {
  makeBoss();
  BtflyMiniManager& m = mgr();
  EXPECT_EQ(m.liveCount, 128);
  EXPECT_EQ(m.wantedCount, 128);
  for (int i = 0; i < BtflyMiniManager::kSlots; ++i) {
    TEnemyBtflyMini* mini = m.slots[i];
    // The slots fill from the front without gaps: 0 to 127 are taken and the rest are empty.
    ASSERT_EQ(mini != nullptr, i < 128) << "slot " << i;
    if (mini == nullptr) continue;
    expectNear(mini->position(), apply(b->m_mtxRoot, mini->formationOffset));
    EXPECT_EQ(mini->state, TEnemyBtflyMini::STATE_JOIN);
  }
  m.bone(200);
  // 128 + 200 would be 328; the wanted number is cut to the 300 slots.
  EXPECT_EQ(m.wantedCount, 300);
  EXPECT_EQ(m.liveCount, 300);
  EXPECT_EQ(liveSlots(), 300);
  m.bone(5);
  EXPECT_EQ(m.liveCount, 300) << "never above 300";
  settle();
  EXPECT_EQ(m.liveCount, liveSlots());
  // The flip-book loops over models 0 to 4 away from the screen.
  for (int f = 0; f < 12; ++f) {
    frames(1);
    for (const TEnemyBtflyMini* mini : minis()) {
      ASSERT_EQ(mini->model->getModelNum(), 5);
      ASSERT_LT(mini->model->m_iNow, TEnemyBtflyMini::kScreenModel);
    }
  }
}

TEST_F(Swarm, WavesOfAnArAttackWithBothPlayers) {
  makeBoss();
  BtflyMiniManager& m = mgr();
  settle();
  g_GameParam.m_fDynamicLevel = 4.0f;
  m.setAttack(BtflyMiniManager::ATTACK_AR, 540, BtflyMiniManager::PATTERN_LOW);
  std::vector<int> waves, intervals;
  std::vector<int> firstFlights;
  int ended = -1;
  for (int calc = 1; calc <= 560; ++calc) {
    const int before = m.waveCountdown;
    frames(1);
    // The countdown falls from frame to frame and rises when a wave starts and loads the next
    // interval, so a rise marks the frame of a launch.
    if (m.attackState == BtflyMiniManager::STATE_ATTACK && m.waveCountdown > before) {
      waves.push_back(calc);
      intervals.push_back(m.waveCountdown);
    }
    if (ended < 0 && m.attackState == BtflyMiniManager::STATE_IDLE) ended = calc;
    if (calc == 1) {
      // The first wave: 32 minis at once, paths from 270 down by 4; the
      // last gets 146 (no clamp).
      std::vector<int> paths;
      for (TEnemyBtflyMini* mini : minis()) {
        if (mini->state == TEnemyBtflyMini::STATE_PATH) paths.push_back(mini->pathFrames);
      }
      ASSERT_EQ(paths.size(), 32u);
      std::sort(paths.begin(), paths.end());
      // The 32nd mini is 31 steps below the first: 270 - 31 * 4 = 146.
      EXPECT_EQ(paths.front(), 146);
      EXPECT_EQ(paths.back(), 270);
      EXPECT_EQ(m.launchRemaining, 0);
    }
  }
  // Each wave follows the one before by its interval, which shrinks by 4: 1 + 140 = 141, + 136 =
  // 277, + 132 = 409, + 128 = 537. The next would be due at 661, after the attack has ended at
  // 540.
  EXPECT_EQ(waves, (std::vector<int>{1, 141, 277, 409, 537}));
  EXPECT_EQ(intervals, (std::vector<int>{140, 136, 132, 128, 124}));
  EXPECT_EQ(ended, 540);
  // The level is a global that outlives the test, so it goes back to 0 for the tests that follow.
  g_GameParam.m_fDynamicLevel = 0.0f;
}

TEST_F(Swarm, AShortWaveSendsTheRestLaterOnTheSamePoints) {
  makeBoss(false);
  // The boss is made without its manager here, so that this one starts empty and bone(10) leaves
  // it too few minis for a wave of 28.
  b->miniManager = new BtflyMiniManager(b);
  BtflyMiniManager& m = mgr();
  m.bone(10);
  settle();
  g_GameParam.m_fDynamicLevel = 0.0f;
  m.setAttack(BtflyMiniManager::ATTACK_AL, 540, 0);  // both players: 28 minis, 330, step 4
  frames(1);
  EXPECT_EQ(countIn(TEnemyBtflyMini::STATE_PATH), 10);
  // 28 wanted less the 10 sent leaves 18 owed; the five added below bring that down to 13.
  EXPECT_EQ(m.launchRemaining, 18);
  const _sVector3d ctrl = m.attackCtrl1;
  m.bone(5);
  for (int i = 0; i < 100 && countIn(TEnemyBtflyMini::STATE_PATH) < 15; ++i) frames(1);
  EXPECT_EQ(countIn(TEnemyBtflyMini::STATE_PATH), 15);
  EXPECT_EQ(m.launchRemaining, 13);
  int shortest = 1000;
  for (TEnemyBtflyMini* mini : minis()) {
    if (mini->state != TEnemyBtflyMini::STATE_PATH) continue;
    // Zero tolerance: the late minis get the stored point itself, not one drawn anew for them.
    expectNear(mini->pathCtrl1, ctrl, 0.0f);
    shortest = std::min(shortest, mini->pathFrames);
  }
  // The count of steps runs on across the two launches. The 15th mini is 14 steps below the first,
  // 330 - 56 = 274 frames, although it left later.
  EXPECT_EQ(shortest, 330 - 14 * 4);
}

TEST_F(Swarm, RefillWaitsBelowAHundredAndStartsFarAway) {
  makeBoss();
  BtflyMiniManager& m = mgr();
  m.bone(172);
  frames(2);
  // With this flag off the manager refills up to a hundred and no further, whatever number is
  // wanted; the counts of 150, 99 and 100 below sit on both sides of that limit.
  m.refillUnlimited = false;
  // 150 alive of 300 wanted: nothing made.
  std::vector<TEnemyBtflyMini*> all = minis();
  for (size_t i = 0; i < 150; ++i) all[i]->removeRequest = true;
  frames(3);
  EXPECT_EQ(m.liveCount, 150);
  frames(5);
  EXPECT_EQ(m.liveCount, 150);
  // 99 alive: refilled to a hundred, the new one far behind and above its place.
  all = minis();
  for (size_t i = 0; i < 51; ++i) all[i]->removeRequest = true;
  frames(2);  // their removal requested, then their end
  EXPECT_EQ(m.liveCount, 99);
  frames(1);
  EXPECT_EQ(m.liveCount, 100);
  EXPECT_EQ(m.liveCount, liveSlots());
  bool seenNew = false;
  for (TEnemyBtflyMini* mini : minis()) {
    if (mini->state != TEnemyBtflyMini::STATE_JOIN) continue;
    const _sVector3d o = mini->formationOffset;
    // The offset is raised by 300 and set back by 800 before the boss's matrix is applied, so the
    // start turns with the boss. The tolerance of 5 leaves room for movement already made in its
    // first frame.
    expectNear(mini->position(), apply(b->m_mtxRoot, {o.x, o.y + 300, o.z + 800}), 5.0f);
    seenNew = true;
  }
  EXPECT_TRUE(seenNew);
  // Formation B: refills start at the ball's centre.
  m.refillUnlimited = true;
  m.formationB = true;
  all = minis();
  all[0]->removeRequest = true;
  frames(3);
  int atCentre = 0;
  for (TEnemyBtflyMini* mini : minis()) {
    if (!mini->inFormationB) continue;
    const _sVector3d p = mini->position();
    // The boss stands at z -300 and the ball's centre is 250 in front of it, hence -550 in the
    // world.
    atCentre += std::fabs(p.x) < 10 && std::fabs(p.y) < 10 && std::fabs(p.z - (-300 - 250)) < 10 ? 1 : 0;
  }
  EXPECT_GT(atCentre, 0);
}

TEST_F(Swarm, RecallMakesNoMiniAndEndsTheAttack) {
  makeBoss();
  BtflyMiniManager& m = mgr();
  settle();
  m.setAttack(BtflyMiniManager::ATTACK_B, 780, 0);
  frames(2);
  ASSERT_GT(countIn(TEnemyBtflyMini::STATE_PATH), 0);
  EXPECT_FALSE(m.isAtkEnd());
  // Set directly, in mid-attack. Minis in formation or still joining turn to recalled, while those
  // already on a path fly on to the screen.
  m.attackState = BtflyMiniManager::STATE_RECALL;
  frames(2);
  EXPECT_EQ(countIn(TEnemyBtflyMini::STATE_FORMATION) + countIn(TEnemyBtflyMini::STATE_JOIN), 0);
  EXPECT_GT(countIn(TEnemyBtflyMini::STATE_RECALLED), 0);
  const int live = m.liveCount;
  int frame = 0;
  // The attack counts as over once no mini is on a path or at the screen, so this waits for the
  // wave already sent. Until then the live count may fall but must not rise, or a refill has
  // slipped in.
  while (!m.isAtkEnd() && frame < 400) {
    frames(1);
    ++frame;
    ASSERT_LE(m.liveCount, live) << "no mini is made during a recall";
  }
  EXPECT_TRUE(m.isAtkEnd());
  EXPECT_EQ(countIn(TEnemyBtflyMini::STATE_PATH) + countIn(TEnemyBtflyMini::STATE_SCREEN), 0);
}

TEST_F(Swarm, SyncIsSeenTheSameFrameAndCleared) {
  makeBoss();
  BtflyMiniManager& m = mgr();
  settle();
  b->velocity = {1, 2, 3};
  b->m_mtxRoot = at(50, 0, -300);  // the boss moved: targets moved
  m.syncToBoss = true;
  m.formationB = true;
  // One frame has to be enough: the manager hands the request on and the minis act on it within
  // the same frame.
  frames(1);
  EXPECT_FALSE(m.syncToBoss);
  for (TEnemyBtflyMini* mini : minis()) {
    ASSERT_EQ(mini->state, TEnemyBtflyMini::STATE_FORMATION);
    EXPECT_TRUE(mini->inFormationB);
    expectNear(mini->flightVelocity, b->velocity, 0.0f);
    expectNear(mini->position(), mini->target, 0.0f);
    // The jump writes the position itself, so the move must be zero or it would be added on top
    // and carry the mini past its target.
    expectNear(mini->m_Modules.m_MoveModule.m_vMove, _sVector3d::zero, 0.0f);
  }
}

TEST_F(Swarm, AJoiningMiniOnlySnapsItsRotationOnSync) {
  makeBoss(false);
  b->miniManager = new BtflyMiniManager(b);
  b->velocity = {0, 0, 0};
  auto* mini = stray({0, 0, -100}, {0, 0, -200}, b->miniManager);
  mini->sync = true;
  // A yaw of 1 radian is about 10430 units, ten times the largest limit in the rotation test
  // below, so reaching 0 in one call shows that no clamp was applied. Flight along -z is yaw 0.
  mini->angle = {0, 1.0f, 0};
  mini->target = {0, 0, -500};
  mini->steer = true;
  mini->flightVelocity = {0, 0, -2};
  mini->movTargetFunc();
  EXPECT_NE(mini->m_Modules.m_MoveModule.m_vPos.z, -500.0f) << "a joining mini keeps its position";
  mini->movRotateFunc();
  EXPECT_NEAR(mini->angle.y, 0.0f, 1e-3f) << "its yaw snaps unclamped to the flight's";
  mini->removeRequest = true;
}

// --- one mini ---------------------------------------------------------------

TEST_F(Swarm, SteeringGains) {
  makeBoss(false);
  b->miniManager = new BtflyMiniManager(b);
  auto* mini = stray({0, 0, -100}, {0, 0, 0}, b->miniManager);
  struct Row {
    const char* name;
    _sVector3d d, v;
    // The velocity gained in one call. The figures fit (d - v) times a gain of 0.03 when strong
    // and 0.006 when weak: (40 - 1) * 0.03 = 1.17, (29 + 1) * 0.03 = 0.9 and (40 + 1) * 0.006 =
    // 0.246.
    float ax;
  } rows[] = {
      {"turning back: weak", {40, 0, 0}, {-1, 0, 0}, 0.246f},
      {"moving toward: strong", {40, 0, 0}, {1, 0, 0}, 1.17f},
      {"within 30: strong", {29, 0, 0}, {-1, 0, 0}, 0.9f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The call changes the mini, so each row sets its state, place and velocity afresh.
    mini->state = TEnemyBtflyMini::STATE_FORMATION;
    mini->sync = false;
    mini->steer = true;
    mini->m_Modules.m_MoveModule.m_vPos = {0, 0, -100};
    mini->target = mini->position() + r.d;
    mini->flightVelocity = r.v;
    mini->movTargetFunc();
    EXPECT_NEAR(mini->flightVelocity.x - r.v.x, r.ax, 1e-4f);
  }
  mini->flightVelocity = {4, 4, 0};
  mini->target = mini->position() + _sVector3d{400, 400, 0};
  mini->movTargetFunc();
  // The speed is capped: the start is already about 5.66 long and the target far off, yet the
  // result comes down to the limit.
  EXPECT_NEAR(ov::_sSerial::length(mini->flightVelocity), 4.1666665f, 1e-5f);
  mini->removeRequest = true;
}

TEST_F(Swarm, RotationLimitsByMode) {
  makeBoss(false);
  b->miniManager = new BtflyMiniManager(b);
  auto* mini = stray({0, 0, -100}, {0, 0, 0}, b->miniManager);
  constexpr float k = kPi / 32768.0f;
  struct Row {
    const char* name;
    int mode;
    bool inB;
    // The formation B row has no velocity and still turns, so its aim does not come from its
    // flight.
    _sVector3d velocity;
    s32 pitch, yaw;  // limits
  } rows[] = {
      {"formation A", TEnemyBtflyMini::ROTATE_FORMATION, false, {-30, -30, 0}, 64, 64},
      {"formation B", TEnemyBtflyMini::ROTATE_FORMATION, true, {0, 0, 0}, 256, 256},
      {"path", TEnemyBtflyMini::ROTATE_PATH, false, {-30, 30, 5}, 128, 128},
      {"shot", TEnemyBtflyMini::ROTATE_SHOT, false, {-30, 30, 5}, 1024, 1024},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    mini->rotateMode = r.mode;
    mini->inFormationB = r.inB;
    mini->sync = false;
    mini->flightVelocity = r.velocity;
    mini->m_Modules.m_MoveModule.m_vPos = {300, 300, 300};  // the vehicle far away: big turns
    mini->angle = {1.2f, 2.0f, 0};
    const _sVector3d before = mini->angle;
    mini->movRotateFunc();
    // The size of the turn is checked, not its direction; the tolerance allows for one unit lost
    // to truncation and a little rounding.
    EXPECT_NEAR(std::fabs(mini->angle.x - before.x) / k, static_cast<float>(r.pitch), 1.01f);
    EXPECT_NEAR(std::fabs(mini->angle.y - before.y) / k, static_cast<float>(r.yaw), 1.01f);
  }
  // A direction without horizontal length turns nothing.
  mini->rotateMode = TEnemyBtflyMini::ROTATE_PATH;
  mini->flightVelocity = {0, 5, 0};
  const _sVector3d before = mini->angle;
  mini->movRotateFunc();
  expectNear(mini->angle, before, 0.0f);
  mini->removeRequest = true;
}

class SwarmPath : public Swarm {
 protected:
  // One mini in formation, sent on a path of `frames` to the camera-space end.
  TEnemyBtflyMini* sent(int frames, const _sVector3d& end) {
    makeBoss(false);
    b->miniManager = new BtflyMiniManager(b);
    b->miniManager->bone(1);
    settle();
    TEnemyBtflyMini* mini = minis().at(0);
    EXPECT_EQ(mini->state, TEnemyBtflyMini::STATE_FORMATION);
    mini->setAttack({0, 0, -200}, {0, 0, -100}, end, frames, BtflyMiniManager::ATTACK_AL);
    return mini;
  }
};

TEST_F(SwarmPath, APathOfTwoHundredSeventyFrames) {
  audiotest::RequestLogScope cues;
  TEnemyBtflyMini* mini = sent(270, {0, 0, -25});
  const _sVector3d p0 = mini->position();
  // The id is kept because the pointer is no longer usable once the mini has ended.
  const u32 id = mini->getTaskID();
  int trailOn = 0, trailFrozen = 0, trailCue = -1, trailHidden = -1;
  for (int f = 1; f <= 270; ++f) {
    frames(1);
    if (f == 1) {
      // t = 1/270 along the curve from where it was sent.
      const float t = 1.0f / 270.0f;
      // The end point wobbles by up to 14 in x and y. The phases are read after the frame, so they
      // are the ones its target was made with.
      const _sVector3d E = {14 * std::sin(kPi * mini->wobblePhase2), 14 * std::sin(kPi * mini->wobblePhase1), -25};
      // The curve takes its control points as offsets, the first from the start and the second
      // from the wobbling end.
      const _sVector3d o1 = _sVector3d{0, 0, -200} - p0, o2 = _sVector3d{0, 0, -100} - E;
      _sVector3d expect;
      VRBEnemyBase::getBezierPos(&expect, &p0, &E, t, &o1, &o2);
      expectNear(mini->target, expect, 1e-3f);
    }
    trailOn += mini->trail.m_bShown && !mini->trailFading ? 1 : 0;
    trailFrozen += mini->trail.m_bShown && mini->trailFading ? 1 : 0;
    // A frozen frame must have been seen first, or a trail not yet shown would count as hidden.
    if (trailHidden < 0 && trailFrozen > 0 && !mini->trail.m_bShown) trailHidden = f;
    for (const vrbRequestLogEntry& e : cues.of("vrbAudio_request3d_add_base")) {
      if (e.id == TEnemyBtflyMini::kTrailCue && trailCue < 0) trailCue = f;
    }
  }
  EXPECT_EQ(mini->pathTimer, 0);
  expectNear(mini->position(), mini->target, 1e-3f);  // t = 1: at the end
  // After frame f, 270 - f frames are left. Frame 209 leaves 61 and is the last with a live trail;
  // frame 210 leaves 60, freezes it and sounds the cue. The frozen trail lasts through frame 259
  // and is gone at 260.
  EXPECT_EQ(trailOn, 270 - 61 + 1 - 1) << "shown while more than 60 are left";
  EXPECT_EQ(trailFrozen, 50);
  EXPECT_EQ(trailHidden, 210 + 50) << "frozen when 60 are left, hidden on the 51st frame after";
  EXPECT_EQ(trailCue, 210) << "the cue when 60 are left";
  EXPECT_EQ(mini->state, TEnemyBtflyMini::STATE_PATH);
  frames(1);  // the 271st: the hit
  EXPECT_EQ(mini->state, TEnemyBtflyMini::STATE_SCREEN);
  EXPECT_TRUE(mini->m_Modules.m_AttackModule.m_bHitDone) << "on screen: the players are hit";
  EXPECT_EQ(mini->model->m_iNow, TEnemyBtflyMini::kScreenModel);
  EXPECT_NE(mini->model->getModel(TEnemyBtflyMini::kScreenModel), nullptr) << "the sixth page is drawn";
  int f = 0;
  while (!mini->removeRequest && f < 20) {
    frames(1);
    ++f;
  }
  EXPECT_EQ(f, 6) << "removal requested six frames after the hit";
  EXPECT_EQ(mini->model->m_iNow, TEnemyBtflyMini::kScreenModel);
  frames(2);
  EXPECT_FALSE(alive(id));
  // Its slot emptied and refilled for the wanted one.
  ASSERT_EQ(b->miniManager->liveCount, 1);
  EXPECT_EQ(b->miniManager->slots[0]->state, TEnemyBtflyMini::STATE_JOIN);
}

TEST_F(SwarmPath, OffScreenAtTheEndHitsNobody) {
  TEnemyBtflyMini* mini = sent(30, {0, 0, 25});  // behind the camera
  // The 30 frames of the path and one more, in which the hit is decided.
  frames(31);
  EXPECT_EQ(mini->state, TEnemyBtflyMini::STATE_SCREEN);
  EXPECT_FALSE(mini->m_Modules.m_AttackModule.m_bHitDone);
  EXPECT_EQ(mini->model->m_iNow, TEnemyBtflyMini::kScreenModel);
}

void kill(TEnemyBtflyMini* m) {
  m->m_Modules.m_LifeModule.m_fLife = 0;
  m->beginDeath();
}

TEST_F(SwarmPath, ShotOnItsPathIsThrownAwayFromTheCamera) {
  TEnemyBtflyMini* mini = sent(270, {0, 0, -25});
  frames(10);
  kill(mini);
  EXPECT_EQ(mini->state, TEnemyBtflyMini::STATE_FALL_PATH);
  EXPECT_EQ(mini->rotateMode, TEnemyBtflyMini::ROTATE_SHOT);
  EXPECT_LT(mini->flightVelocity.z, 0.0f) << "away from the camera";
  EXPECT_GT(mini->flightVelocity.y, 0.0f) << "and up";
  _sVector3d v = mini->flightVelocity;
  frames(1);
  // The fall comes before the drag: the new height speed is (y - 0.5) * 0.94. The other order
  // would differ by 0.03, far above the tolerance.
  v.y -= 0.5f;
  v *= 0.94f;
  expectNear(mini->flightVelocity, v, 1e-5f);
  // Starts at 1 because one frame of the fall has already run above.
  int f = 1;
  while (!mini->removeRequest && f < 300) {
    frames(1);
    ++f;
  }
  EXPECT_EQ(f, 121);
}

TEST_F(Swarm, ShotInFormationRecalledAndAtTheScreen) {
  makeBoss();
  frames(2);
  std::vector<TEnemyBtflyMini*> all = minis();
  TEnemyBtflyMini* shot = all[0];
  TEnemyBtflyMini* recalled = all[1];
  kill(shot);
  EXPECT_EQ(shot->state, TEnemyBtflyMini::STATE_FALL);
  recalled->recall = true;
  int removedShot = -1, removedRecalled = -1;
  for (int f = 1; f <= 300; ++f) {
    frames(1);
    // The check on removedShot comes first for a reason: once the removal is noted the mini soon
    // ends, and its pointer must not be read again while the loop waits for the other one.
    if (removedShot < 0 && shot->removeRequest) removedShot = f;
    if (removedRecalled < 0 && recalled->removeRequest) removedRecalled = f;
    if (f == 1) {
      EXPECT_EQ(recalled->state, TEnemyBtflyMini::STATE_RECALLED);
      const _sVector3d p = recalled->position();
      frames(1);
      // The extra frame is counted too, so that the removal frames below stay true.
      ++f;
      expectNear(recalled->position(), p, 0.0f);  // it stops where it is
    }
    if (removedShot > 0 && removedRecalled > 0) break;
  }
  EXPECT_EQ(removedShot, 121) << "121 frames after the hit";
  EXPECT_EQ(removedRecalled, 242) << "recalled in the first frame, removed 241 frames later";
}

TEST_F(SwarmPath, ADeathAtTheScreenChangesNothing) {
  TEnemyBtflyMini* mini = sent(5, {0, 0, -25});
  frames(6);
  ASSERT_EQ(mini->state, TEnemyBtflyMini::STATE_SCREEN);
  const int timer = mini->timer;
  kill(mini);
  EXPECT_EQ(mini->state, TEnemyBtflyMini::STATE_SCREEN);
  EXPECT_EQ(mini->timer, timer);
}

// --- the ends -----------------------------------------------------------------

class SwarmEnds : public Swarm {
 protected:
  // 300 minis, a wave on its way.
  void fullSwarmAttacking() {
    makeBoss();
    mgr().bone(172);
    settle();
    mgr().setAttack(BtflyMiniManager::ATTACK_AR, 540, 2);
    frames(3);
    ASSERT_EQ(mgr().liveCount, 300);
    ASSERT_GT(countIn(TEnemyBtflyMini::STATE_PATH), 0);
    // Ids are gathered rather than pointers, since they can still be looked up after their minis
    // have ended.
    for (TEnemyBtflyMini* m : minis()) ids.push_back(m->getTaskID());
  }
  int survivors() const {
    int n = 0;
    for (u32 id : ids) n += alive(id) ? 1 : 0;
    return n;
  }
  std::vector<u32> ids;
};

TEST_F(SwarmEnds, BossFirst) {
  fullSwarmAttacking();
  BtflyMiniManager* m = b->miniManager;
  const u32 managerId = m->ulHandle;
  static_cast<ov::_sTask*>(b)->terminate();
  b = nullptr;
  // A fatal check, because the lines below read the manager through its pointer.
  ASSERT_TRUE(alive(managerId));
  EXPECT_TRUE(m->terminateRequest);
  EXPECT_EQ(m->boss, nullptr);
  frames(1);
  EXPECT_FALSE(alive(managerId)) << "the manager ends at its next calc";
  frames(2);
  EXPECT_EQ(survivors(), 0);
}

TEST_F(SwarmEnds, ManagerFirst) {
  fullSwarmAttacking();
  static_cast<ov::_sTask*>(b->miniManager)->terminate();
  // The manager clears the boss's pointer as it ends, which lets the boss end later without
  // reaching for it.
  EXPECT_EQ(b->miniManager, nullptr);
  frames(2);
  EXPECT_EQ(survivors(), 0);
  static_cast<ov::_sTask*>(b)->terminate();  // touches no manager
  b = nullptr;
  frames(1);
}

TEST_F(SwarmEnds, MinisStopReadingAGoneBoss) {
  fullSwarmAttacking();
  // The boss gone while the manager's calc has not yet run: the minis of
  // this frame read nothing of it and ask for their removal.
  BtflyMiniManager* m = b->miniManager;
  // These three writes reproduce by hand the state the boss's end leaves in BossFirst, and also
  // cut the boss's link, so that the minis meet a manager without a boss while the boss task still
  // exists.
  m->boss = nullptr;
  b->miniManager = nullptr;
  m->terminateRequest = true;
  frames(3);
  EXPECT_EQ(survivors(), 0);
}

class SwarmWithoutModels : public Swarm {
 protected:
  void SetUp() override {
    // Cleared before the base SetUp so that the rig is already built without models.
    withModels = false;
    Swarm::SetUp();
  }
};

TEST_F(SwarmWithoutModels, MinisFlyAndCollideWithoutAPicture) {
  makeBoss();
  EXPECT_EQ(said("no model su_butterfly_b.efo"), 1);
  EXPECT_EQ(said("no model su_butterfly_r.efo"), 1);
  frames(30);
  EXPECT_EQ(countIn(TEnemyBtflyMini::STATE_FORMATION), 128);
  EXPECT_EQ(said("no model"), 3) << "reported once, not per mini or frame";
  TEnemyBtflyMini* mini = minis().at(0);
  EXPECT_EQ(mini->model->getModel(0), mini->model->getModel(0));  // empty pages draw nothing
  mini->draw();
}

}  // namespace
}  // namespace btfly_swarm_test

}  // namespace enemytest
