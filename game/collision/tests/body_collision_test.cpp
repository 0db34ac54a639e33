// Body collision: spheres and capsules linked into the body grid by their
// calc, paired once per frame by the manager's pass, the lower priority
// giving way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "game/collision/BodyCollision.h"
#include "game/collision/tests/CollisionWorld.h"

namespace body_collision_test {

namespace {

using vrtest::V3;
using Body = VRBBodyCollisionModule;

// Builds one sphere body without linking it. It enters the grid only when its own calc runs, so a
// test can still change it first.
std::unique_ptr<Body> sphere(V3 at, f32 radius, int priority) {
  auto body = std::make_unique<Body>();
  body->initSphere(radius);
  body->m_vecPos = at;
  body->setPriority(static_cast<Body::PRIO>(priority));
  return body;
}

::testing::AssertionResult near(const V3& v, const V3& want) {
  // The tolerance is strict and per axis. A NaN component fails every comparison, so it reports a
  // failure rather than passing unnoticed.
  if (std::fabs(v.x - want.x) < 1e-5f && std::fabs(v.y - want.y) < 1e-5f && std::fabs(v.z - want.z) < 1e-5f) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << ") is not (" << want.x << ", "
                                       << want.y << ", " << want.z << ")";
}

class BodyCollision : public vrtest::CollisionWorld {
 protected:
  void TearDown() override {
    // s_bEnable is static and outlives the fixture. It is restored here, so a test that switches
    // the pass off cannot leave it off for the next one.
    VRBBodyCollisionManager::s_bEnable = true;
    CollisionWorld::TearDown();
  }
  // One frame: every body's calc in order, then the manager's pass.
  static void frame(const std::vector<Body*>& bodies) {
    // All bodies must be linked before the pass pairs them. The order of the list also matters: it
    // decides which body is the first of a pair.
    for (Body* b : bodies) b->calc();
    g_pBodyCollisionManager->calc();
  }
};

TEST_F(BodyCollision, PairsOfSpheres) {
  // Both radii are 1, so the push is 2 minus the distance between the centres. At 1.5 apart that
  // is 0.5, taken whole by the body that gives way or as 0.25 each when priorities are equal. At
  // distance 0 there is no direction to use, and the full 2 goes along z. In the state column 1 is
  // linked and 2 is touched.
  const struct {
    const char* name;
    V3 a, b;
    int prioA, prioB;
    V3 correctA, correctB;
    int state;
  } rows[] = {
      {"the lower priority gives way", {0, 0, 0}, {1.5f, 0, 0}, 3, 5, {-0.5f, 0, 0}, {0, 0, 0}, 2},
      {"the second gives way", {0, 0, 0}, {1.5f, 0, 0}, 5, 3, {0, 0, 0}, {0.5f, 0, 0}, 2},
      {"equal priorities share", {0, 0, 0}, {1.5f, 0, 0}, 4, 4, {-0.25f, 0, 0}, {0.25f, 0, 0}, 2},
      {"touching is no overlap", {0, 0, 0}, {2, 0, 0}, 3, 5, {0, 0, 0}, {0, 0, 0}, 1},
      {"same centre, the first gives way", {3, 0, 3}, {3, 0, 3}, 3, 5, {0, 0, -2}, {0, 0, 0}, 2},
      {"same centre, the second gives way", {3, 0, 3}, {3, 0, 3}, 5, 3, {0, 0, 0}, {0, 0, 2}, 2},
      {"two of priority 0 are never tested", {0, 0, 0}, {0.5f, 0, 0}, 0, 0, {0, 0, 0}, {0, 0, 0}, 1},
      {"priority 0 second gives way", {0, 0, 0}, {1.5f, 0, 0}, 3, 0, {0, 0, 0}, {0.5f, 0, 0}, 2},
      {"priority 0 first is never the first of a pair", {0, 0, 0}, {1.5f, 0, 0}, 0, 3, {0, 0, 0}, {0, 0, 0}, 1},
      // Both across the corner of four cells: one push, not four.
      {"sharing four cells", {24.5f, 0, 25}, {25.5f, 0, 25}, 3, 5, {-1, 0, 0}, {0, 0, 0}, 2},
  };
  for (const auto& row : rows) {
    // New bodies for every row, so no push, count or state carries over from the row before.
    auto a = sphere(row.a, 1, row.prioA), b = sphere(row.b, 1, row.prioB);
    frame({a.get(), b.get()});
    EXPECT_TRUE(near(a->m_vecCorrect, row.correctA)) << row.name;
    EXPECT_TRUE(near(b->m_vecCorrect, row.correctB)) << row.name;
    EXPECT_EQ(a->getState(), row.state) << row.name;
    EXPECT_EQ(b->getState(), row.state) << row.name;
    // A pair may correct each body once at most. If it were handled again in each shared cell, the
    // four-cell row would count more than 2.
    EXPECT_LE(a->m_iCorrectNum + b->m_iCorrectNum, 2) << row.name;
    EXPECT_EQ(g_pBodyCollisionManager->m_iID, 0) << row.name;
  }
}

TEST_F(BodyCollision, WhatKeepsBodiesOutOfThePass) {
  auto a = sphere({0, 0, 0}, 1, 3), b = sphere({1, 0, 0}, 1, 3);
  // The two spheres overlap by 1, so only the disabling keeps them from being pushed. The disabled
  // one takes no links, while the other still links by itself.
  b->setEnable(false);
  frame({a.get(), b.get()});
  EXPECT_EQ(b->getState(), Body::STATE_NONE);
  EXPECT_EQ(b->m_iLinkNum, 0);
  EXPECT_EQ(a->getState(), Body::STATE_LINK);

  b->setEnable(true);
  // The switch stops the pass but not the linking: both bodies calc as usual, and the first stays
  // at STATE_LINK with no push.
  VRBBodyCollisionManager::s_bEnable = false;
  frame({a.get(), b.get()});
  EXPECT_EQ(a->getState(), Body::STATE_LINK);
  EXPECT_TRUE(near(a->m_vecCorrect, {0, 0, 0}));

  // Indices of 256 and more share bit 0.
  a->setProcessed(256);
  EXPECT_TRUE(a->getProcessed(0));
  EXPECT_TRUE(a->getProcessed(300));
  EXPECT_FALSE(a->getProcessed(1));

  // A body over more than 16 cells links 16 and says so once.
  auto big = sphere({0, 0, 0}, 100, 3);
  // The second calc meets the same limit again, which shows that the message is not repeated.
  big->calc();
  big->calc();
  EXPECT_EQ(big->m_iLinkNum, 16);
  EXPECT_EQ(count("body collision: 25 cells under a body"), 1);
}

TEST_F(BodyCollision, Capsules) {
  // A capsule is given by its radius and the vector from its start to its end. This one runs 10
  // along x.
  auto capsule = std::make_unique<Body>();
  capsule->initCapsule(1, {10, 0, 0});
  auto ball = sphere({5, 1.5f, 0}, 1, 5);
  Body::Vec3 push;
  // The ball is 1.5 above the axis and the radii add up to 2, leaving 0.5. The push is the move
  // for the second argument, here the capsule, so it points down and away from the ball.
  ASSERT_TRUE(VRBBodyCollisionManager::chkSphereCapsule(ball.get(), capsule.get(), &push));
  EXPECT_TRUE(near(push, {0, -0.5f, 0}));
  // The capsule linked first: the push is turned to run from it to the ball.
  frame({capsule.get(), ball.get()});
  EXPECT_TRUE(near(capsule->m_vecCorrect, {0, -0.5f, 0}));
  EXPECT_TRUE(near(ball->m_vecCorrect, {0, 0, 0}));

  // The push moves the second capsule away from the first, hence the opposite signs for parallel
  // above and below. Crossing axes are closest at x = 5, where 1.5 between them leaves 0.5 and 2.5
  // is beyond the summed radii. Where the axes meet or lie on one another, the whole 2 goes along
  // z.
  const struct {
    const char* name;
    V3 startB, segB;
    bool overlap;
    V3 push;
  } rows[] = {
      {"crossing", {5, 1.5f, -5}, {0, 0, 10}, true, {0, 0.5f, 0}},
      {"crossing out of reach", {5, 2.5f, -5}, {0, 0, 10}, false, {}},
      {"axes that meet", {5, 0, -5}, {0, 0, 10}, true, {0, 0, 2}},
      {"parallel", {2, 1.5f, 0}, {10, 0, 0}, true, {0, 0.5f, 0}},
      {"parallel below", {2, -1.5f, 0}, {10, 0, 0}, true, {0, -0.5f, 0}},
      {"parallel out of reach", {2, 2.5f, 0}, {10, 0, 0}, false, {}},
      {"parallel from the same start", {0, 0, 0}, {10, 0, 0}, true, {0, 0, 2}},
  };
  for (const auto& row : rows) {
    Body b;
    b.initCapsule(1, row.segB);
    b.m_vecPos = row.startB;
    // A value no row expects, so an overlap reported without writing the push fails the
    // comparison. After a miss the push is not looked at.
    push = {9, 9, 9};
    EXPECT_EQ(VRBBodyCollisionManager::chkCapsuleCapsule(capsule.get(), &b, &push), row.overlap) << row.name;
    if (row.overlap) {
      EXPECT_TRUE(near(push, row.push)) << row.name;
    }
  }
  Body b;
  EXPECT_FALSE(VRBBodyCollisionManager::chkVCapsuleVCapsule(capsule.get(), &b, &push));
}

// The pass that reads each body once and passes over far sphere pairs gives
// exactly the plain pass's pushes, states and processed bits.
TEST_F(BodyCollision, ThePassMatchesThePlainPassOnCrowds) {
  using Mat34 = Body::Mat34;
  // A turn about y with a scale, and a mirror, for bodies read through a matrix.
  const Mat34 turned{{{0.8f * 1.5f, 0, 0.6f * 1.5f, 3}, {0, 1.5f, 0, 0}, {-0.6f * 1.5f, 0, 0.8f * 1.5f, -2}}};
  const Mat34 mirrored{{{-1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  // Each crowd strains a different decision. The lattice has only 35 places for 256 bodies, so
  // many share a centre. In the row along x, body 9 sits at 18 - 1e-5, a hair inside body 8 at 16
  // and a hair clear of body 10 at 20. The 300 bodies go past index 255, where processed bits are
  // shared.
  struct Crowd {
    const char* name;
    int count;
    V3 (*at)(int i);
    f32 (*radius)(int i);
  } crowds[] = {
      {"dense lattice of equal distances", 256, [](int i) { return V3{f32(i % 7) * 3 - 9, 0, f32(i % 5) * 3 - 6}; },
       [](int) { return 4.0f; }},
      {"along x, touching or a hair inside", 40, [](int i) { return V3{f32(i) * 2 - (i % 3 == 0 ? 1e-5f : 0), 0, 0}; },
       [](int) { return 1.0f; }},
      {"radii across cells, more than 256 bodies", 300,
       [](int i) { return V3{f32((i * 37) % 90) - 45, f32(i % 3), f32((i * 53) % 70) - 35}; },
       [](int i) { return 0.5f + f32(i % 11); }},
      {"zero, negative, tiny and not-a-number radii and places", 60,
       [](int i) { return i % 13 == 0 ? V3{std::nanf(""), 0, 0} : V3{f32(i % 4) * 1e-20f, 0, f32(i % 6)}; },
       [](int i) { return i % 5 == 0 ? 0.0f : i % 5 == 1 ? -1.0f : i % 5 == 2 ? 1e-20f : i % 5 == 3 ? std::nanf("") : 2.0f; }},
  };
  // A copy of the results, needed because both passes run on the same bodies and the second
  // overwrites what the first left.
  struct Frame {
    std::vector<V3> correct;
    std::vector<int> num, state;
    std::vector<std::vector<u32>> processed;
  };
  for (const Crowd& crowd : crowds) {
    SCOPED_TRACE(crowd.name);
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<Body*> all;
    for (int i = 0; i < crowd.count; ++i) {
      auto b = std::make_unique<Body>();
      // The differing periods mix shapes, priorities 0 to 5 and matrices. Body 13, for instance,
      // is a capsule of priority 1 read through the turned matrix.
      if (i % 9 == 4) {
        b->initCapsule(crowd.radius(i), {f32(i % 3) - 1, 0, 2});
      } else {
        b->initSphere(crowd.radius(i));
      }
      b->m_vecPos = crowd.at(i);
      b->setPriority(static_cast<Body::PRIO>(i % 6));
      if (i % 10 == 3) b->setMatrixPtr(&turned);
      if (i % 10 == 7) b->setMatrixPtr(&mirrored);
      all.push_back(b.get());
      bodies.push_back(std::move(b));
    }
    // Clears the old pushes and links every body again in the same order, so that both passes
    // start from equal input and differ only in the member function called.
    auto run = [&](void (VRBBodyCollisionManager::*pass)()) {
      for (Body* b : all) {
        b->m_vecCorrect = {0, 0, 0};
        b->calc();
      }
      (g_pBodyCollisionManager->*pass)();
      Frame f;
      for (Body* b : all) {
        f.correct.push_back(b->m_vecCorrect);
        f.num.push_back(b->m_iCorrectNum);
        f.state.push_back(b->getState());
        f.processed.emplace_back(std::begin(b->m_uProcessed), std::end(b->m_uProcessed));
      }
      return f;
    };
    const Frame fast = run(&VRBBodyCollisionManager::calc);
    const Frame plain = run(&VRBBodyCollisionManager::calcPlain);
    int pushed = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      // Compared as bytes, because a NaN never equals itself and a zero of the other sign would
      // pass as equal. The pushes must match to the last bit.
      EXPECT_EQ(std::memcmp(&fast.correct[i], &plain.correct[i], sizeof(V3)), 0) << "body " << i;
      EXPECT_EQ(fast.num[i], plain.num[i]) << "body " << i;
      EXPECT_EQ(fast.state[i], plain.state[i]) << "body " << i;
      EXPECT_EQ(fast.processed[i], plain.processed[i]) << "body " << i;
      pushed += plain.num[i] > 0 ? 1 : 0;
    }
    // Two passes that push nothing would also agree, so each crowd must have moved at least one
    // body.
    EXPECT_GT(pushed, 0);
  }
}

}  // namespace

}  // namespace body_collision_test
