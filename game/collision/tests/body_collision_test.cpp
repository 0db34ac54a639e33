// Body collision: spheres and capsules linked into the body grid by their
// calc, paired once per frame by the manager's pass, the lower priority
// giving way.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/collision/BodyCollision.h"
#include "game/collision/tests/CollisionWorld.h"

namespace body_collision_test {

namespace {

using vrtest::V3;
using Body = VRBBodyCollisionModule;

std::unique_ptr<Body> sphere(V3 at, f32 radius, int priority) {
  auto body = std::make_unique<Body>();
  body->initSphere(radius);
  body->m_vecPos = at;
  body->setPriority(static_cast<Body::PRIO>(priority));
  return body;
}

::testing::AssertionResult near(const V3& v, const V3& want) {
  if (std::fabs(v.x - want.x) < 1e-5f && std::fabs(v.y - want.y) < 1e-5f && std::fabs(v.z - want.z) < 1e-5f) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << ") is not (" << want.x << ", "
                                       << want.y << ", " << want.z << ")";
}

class BodyCollision : public vrtest::CollisionWorld {
 protected:
  void TearDown() override {
    VRBBodyCollisionManager::s_bEnable = true;
    CollisionWorld::TearDown();
  }
  // One frame: every body's calc in order, then the manager's pass.
  static void frame(const std::vector<Body*>& bodies) {
    for (Body* b : bodies) b->calc();
    g_pBodyCollisionManager->calc();
  }
};

TEST_F(BodyCollision, PairsOfSpheres) {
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
    auto a = sphere(row.a, 1, row.prioA), b = sphere(row.b, 1, row.prioB);
    frame({a.get(), b.get()});
    EXPECT_TRUE(near(a->m_vecCorrect, row.correctA)) << row.name;
    EXPECT_TRUE(near(b->m_vecCorrect, row.correctB)) << row.name;
    EXPECT_EQ(a->getState(), row.state) << row.name;
    EXPECT_EQ(b->getState(), row.state) << row.name;
    EXPECT_LE(a->m_iCorrectNum + b->m_iCorrectNum, 2) << row.name;
    EXPECT_EQ(g_pBodyCollisionManager->m_iID, 0) << row.name;
  }
}

TEST_F(BodyCollision, WhatKeepsBodiesOutOfThePass) {
  auto a = sphere({0, 0, 0}, 1, 3), b = sphere({1, 0, 0}, 1, 3);
  b->setEnable(false);
  frame({a.get(), b.get()});
  EXPECT_EQ(b->getState(), Body::STATE_NONE);
  EXPECT_EQ(b->m_iLinkNum, 0);
  EXPECT_EQ(a->getState(), Body::STATE_LINK);

  b->setEnable(true);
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
  big->calc();
  big->calc();
  EXPECT_EQ(big->m_iLinkNum, 16);
  EXPECT_EQ(count("body collision: 25 cells under a body"), 1);
}

TEST_F(BodyCollision, Capsules) {
  auto capsule = std::make_unique<Body>();
  capsule->initCapsule(1, {10, 0, 0});
  auto ball = sphere({5, 1.5f, 0}, 1, 5);
  Body::Vec3 push;
  ASSERT_TRUE(VRBBodyCollisionManager::chkSphereCapsule(ball.get(), capsule.get(), &push));
  EXPECT_TRUE(near(push, {0, -0.5f, 0}));
  // The capsule linked first: the push is turned to run from it to the ball.
  frame({capsule.get(), ball.get()});
  EXPECT_TRUE(near(capsule->m_vecCorrect, {0, -0.5f, 0}));
  EXPECT_TRUE(near(ball->m_vecCorrect, {0, 0, 0}));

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
    push = {9, 9, 9};
    EXPECT_EQ(VRBBodyCollisionManager::chkCapsuleCapsule(capsule.get(), &b, &push), row.overlap) << row.name;
    if (row.overlap) {
      EXPECT_TRUE(near(push, row.push)) << row.name;
    }
  }
  Body b;
  EXPECT_FALSE(VRBBodyCollisionManager::chkVCapsuleVCapsule(capsule.get(), &b, &push));
}

}  // namespace

}  // namespace body_collision_test
