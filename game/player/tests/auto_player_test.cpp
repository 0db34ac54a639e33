// The attract demo's auto-player against test enemies of the enemy
// registry, with the ride camera at the origin looking down -z (tan(fov /
// 2) = 1, aspect 4/3) in a 1360 x 768 window and the seeded generator.
#include "game/player/tests/PlayerRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/enemy/tests/TestEnemy.h"

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr float kPi = 3.14159265358979f;

class AutoPlayer : public playertest::PlayerRig {
 protected:
  void SetUp() override {
    PlayerRig::SetUp();
    acpCameraManager& cameras = *m_main.m_pCameraManager;
    cameras.init();
    acpCamera* c = cameras.getCamera(2);
    c->vPosition = {0, 0, 0};
    c->vTarget = {0, 0, -50};
    c->setPerspective(kPi / 2, 4.0f / 3.0f, 1, 1001);
    c->setLookAt();
    c->m_iActive = 1;
    cameras.exec();
    new_EnemyManager();
  }
  void TearDown() override {
    delete_EnemyManager();
    PlayerRig::TearDown();
  }
  enemytest::TTestEnemy* enemy(const _sVector3d& p, int kind = 3) {
    _sMatrix34 m = _sMatrix34::unit;
    m.m[0][3] = p.x;
    m.m[1][3] = p.y;
    m.m[2][3] = p.z;
    return new enemytest::TTestEnemy(kind, m);
  }
  static _sVector3d search(const acpPlayer& p, bool second = false) {
    _sVector3d t{0, 0, 1};
    bool sided = false;
    if (!p.autoSearch(second, false, &t, &sided)) return {0, 0, 1};
    return t;
  }
};

void expectAt(const _sVector3d& got, const _sVector3d& want) {
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.z, want.z);
}

TEST_F(AutoPlayer, TheFirstEnemyInFrontIsKeptUnlessOneMuchNearerLiesOnThePlayersSide) {
  const acpPlayer& one = *g_pPlayer1;
  const acpPlayer& two = *g_pPlayer2;
  expectAt(search(one), {0, 0, 1});  // nobody
  enemy({0, 0, 5});                  // behind the camera
  enemy({0, 0, -2});                 // too close
  enemy({0, 0, -100});
  expectAt(search(one), {0, 0, -100});
  enemy({-20, 0, -95});  // nearer by 5 only
  enemy({-90, 0, -80});  // outside the cone
  expectAt(search(one), {0, 0, -100});
  expectAt(search(one, true), {-20, 0, -95});  // the second pass takes any nearer one
  enemy({20, 0, -60});   // player 2's side
  expectAt(search(one), {0, 0, -100});
  expectAt(search(two), {20, 0, -60});
  enemy({-30, 0, -50});
  expectAt(search(one), {-30, 0, -50});
  // A dead one and the kinds without a point of their own are not targets.
  enemy({-10, 0, -20})->setLife(0);
  enemy({-10, 0, -20}, 24);
  enemy({-10, 0, -20}, 28);
  expectAt(search(one), {-30, 0, -50});
}

TEST_F(AutoPlayer, BurstsAndPausesLastWithinTheirBounds) {
  enemy({0, 0, 10});  // enemies exist, none in front
  acpPlayer& p = *g_pPlayer1;
  std::vector<int> bursts, pauses;
  int run = 0;
  bool last = false;
  for (int i = 0; i < 3000; ++i) {
    p.autoPlayer();
    const bool on = p.trigger != 0;
    if (i > 0 && on != last) {
      (last ? bursts : pauses).push_back(run);
      run = 0;
    }
    ++run;
    last = on;
  }
  ASSERT_GT(bursts.size(), 5u);
  pauses.erase(pauses.begin());  // the first pause starts from the cleared counter
  for (int b : bursts) EXPECT_TRUE(b >= 30 && b <= 179) << b;
  for (int q : pauses) EXPECT_TRUE(q >= 5 && q <= 59) << q;
}

TEST_F(AutoPlayer, TheAimMovesABoundedStepTowardTheJitteredTarget) {
  enemy({20, -10, -60});
  acpPlayer& p = *g_pPlayer2;
  // The enemy's sprite point: x = 680 + 512 x 20 / 80, y = 384 + 384 x 10 / 60.
  const float tx = 680 + 128, ty = 384 + 64;
  p.screenX = 600;
  p.screenY = 200;
  p.autoAimCount = 1000;
  for (int i = 0; i < 60; ++i) {
    const float x = p.screenX, y = p.screenY;
    p.autoPlayer();
    EXPECT_LE(std::fabs(p.screenX - x), 10.0f);
    EXPECT_LE(std::fabs(p.screenY - y), 7.0f);
  }
  EXPECT_NEAR(p.screenX, tx, 30.0f);
  EXPECT_NEAR(p.screenY, ty, 30.0f);
  EXPECT_FLOAT_EQ(p.gunX, p.screenX / 1360);
}

TEST_F(AutoPlayer, WithNothingAroundAnArmedPlayerWandersFiring) {
  acpPlayer& p = *g_pPlayer1;
  p.armed = 1;
  std::vector<int> gaps;
  int since = 0;
  float gx = p.autoGoalX, gy = p.autoGoalY;
  for (int i = 0; i < 600; ++i) {
    p.autoPlayer();
    EXPECT_TRUE(p.trigger);
    ++since;
    if (p.autoGoalX != gx || p.autoGoalY != gy) {
      gaps.push_back(since);
      since = 0;
      gx = p.autoGoalX;
      gy = p.autoGoalY;
      EXPECT_TRUE(gx >= 50 && gx <= 1310 && gy >= 50 && gy <= 718) << gx << " " << gy;
    }
    // The aim stays inside the middle half of the window, 32 pixels in.
    EXPECT_TRUE(p.screenX >= 1360 * 0.25f + 32 && p.screenX <= 1360 * 0.75f - 32) << p.screenX;
  }
  ASSERT_GT(gaps.size(), 5u);
  gaps.erase(gaps.begin());
  for (int g : gaps) EXPECT_TRUE(g >= 10 && g <= 59) << g;
  // Unarmed it neither fires nor picks goals.
  p.armed = 0;
  p.trigger = 0;
  const int count = p.autoActionCount;
  p.autoPlayer();
  EXPECT_FALSE(p.trigger);
  EXPECT_EQ(p.autoActionCount, count);
}

TEST_F(AutoPlayer, TheAttractDemoDrivesBothPlayersWithoutARunningGame) {
  // As the demo sets them: no game running, buffered input, both in play.
  g_pCoin->flag = false;
  enemy({-20, 0, -60});
  enemy({20, 0, -45});  // more than 10 nearer: player 2 takes it
  for (acpPlayer** slot : PlayerAddr) {
    acpPlayer& p = **slot;
    p.initStage();
    p.status = acpPlayer::STATUS_PLAY;
    p.plsetInputBuffer(true);
    p.screenX = 680;
    p.screenY = 384;
    p.autoAimCount = 1000;
  }
  frames(40);
  for (acpPlayer** slot : PlayerAddr) {
    const acpPlayer& p = **slot;
    EXPECT_TRUE(p.autoStart);
    // Each has gone to its own side: 680 - 512 x 20 / 80 and 680 + 512 x
    // 20 / 60.
    EXPECT_NEAR(p.screenX, p.index == 0 ? 552 : 850.7f, 30.0f) << p.index;
  }
  g_pCoin->flag = true;
}

}  // namespace
