// The enemy manager's draw: the attack positions' axes, and the water
// spider's attack band as two horizontal circles of 10 segments around a
// point 10 below the current game camera, red at the near distance and
// green at the far one, only while the
// spider's debug switch is on.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/task/IdManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpiderWA.h"
#include "game/shell/util/DebugDraw.h"
#include "game/shell/util/tests/LayerPacketTest.h"

namespace enemy_debug_draw_test {

namespace {

using ov::_sSerial::_sVector3d;

class EnemyDebugDraw : public vrtest::LayerPacketTest {
 protected:
  void SetUp() override {
    LayerPacketTest::SetUp();
    ov::_sIdManager::initialize();
    m_tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    new_EnemyManager();
  }
  void TearDown() override {
    delete_EnemyManager();
    TEnemySpiderWA::s_bDebug = false;
    LayerPacketTest::TearDown();
  }
  _acpTaskManager m_tasks;
};

TEST_F(EnemyDebugDraw, TheAttackBandOnlyWithItsSwitch) {
  stack.cameras().m_iCurrentIndex = 2;
  gEnemyManager_getCam()->vPosition = {5, 30, -7};
  const u32 before = packets();
  g_pEnemyManager->draw();
  EXPECT_EQ(packets(), before);

  TEnemySpiderWA::s_bDebug = true;
  g_pEnemyManager->draw();
  ASSERT_EQ(packets(), before + 2);
  const float radius[2] = {TEnemySpiderWA::s_fAttackDistanceNear, TEnemySpiderWA::s_fAttackDistanceFar};
  for (u32 i = 0; i < 2; ++i) {
    const auto ring = points(before + i);
    ASSERT_EQ(ring.size(), 11u) << i;  // 10 segments, closed
    for (const _sVector3d& p : ring) {
      EXPECT_NEAR(p.y, 20, 1e-4) << i;
      EXPECT_NEAR(std::hypot(p.x - 5, p.z + 7), radius[i], 1e-3) << i;
    }
  }
}

// The attack positions' axes: one cross at each of the twenty positions,
// only while their debug switch is on.
TEST_F(EnemyDebugDraw, TheAttackPositionsAxesOnlyWithTheirSwitch) {
  CAttackPointModule& points20 = g_pEnemyManager->m_AttackPoint;
  for (int i = 0; i < CAttackPointModule::kNum; ++i) points20.m_pos[i].vPos = {static_cast<float>(i) * 10, 0, 0};
  u32 before = packets();
  g_pEnemyManager->draw();
  EXPECT_EQ(packets(), before);
  putAxis({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 8);
  const u32 perCross = packets() - before;
  ASSERT_GT(perCross, 0u);
  before = packets();
  points20.m_bDebugDraw = true;
  g_pEnemyManager->draw();
  ASSERT_EQ(packets(), before + 20 * perCross);
  // The last cross stands at the last position.
  EXPECT_NEAR(points(before + 19 * perCross)[0].x, 190, 1e-4);
}

// The Bezier curve's debug drawing: n yellow segments along the curve, and
// a red circle of 10 segments at t only when t is not 0.
TEST_F(EnemyDebugDraw, TheCurveAndItsPoint) {
  const _sVector3d p0{0, 0, 0}, p3{8, 0, 0}, o1{0, 8, 0}, o2{0, 0, 8};
  const u32 before = packets();
  VRBEnemyBase::drawBezier(&p0, &p3, &o1, &o2, 4, 0.0f);
  ASSERT_EQ(packets(), before + 4);
  for (u32 i = 0; i < 4; ++i) {
    _sVector3d from, to;
    VRBEnemyBase::getBezierPos(&from, &p0, &p3, static_cast<float>(i) / 4, &o1, &o2);
    VRBEnemyBase::getBezierPos(&to, &p0, &p3, static_cast<float>(i + 1) / 4, &o1, &o2);
    vrtest::expectPoints(points(before + i), {from, to});
    EXPECT_EQ(attribute(before + i).ulColor, ov::_sSerial::_sColor8::yellow.argb()) << i;
  }

  VRBEnemyBase::drawBezier(&p0, &p3, &o1, &o2, 2, 0.5f);
  ASSERT_EQ(packets(), before + 4 + 3);
  const u32 circle = before + 6;
  EXPECT_EQ(attribute(circle).ulColor, ov::_sSerial::_sColor8::red.argb());
  const auto ring = points(circle);
  ASSERT_EQ(ring.size(), 11u);  // 10 segments, closed
  _sVector3d middle;
  VRBEnemyBase::getBezierPos(&middle, &p0, &p3, 0.5f, &o1, &o2);
  for (const _sVector3d& p : ring) {
    EXPECT_NEAR(std::hypot(p.x - middle.x, p.y - middle.y, p.z - middle.z), 1, 1e-4);
  }
}

}  // namespace

}  // namespace enemy_debug_draw_test
