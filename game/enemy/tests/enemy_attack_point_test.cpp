// The twenty attack positions around the ride vehicle: the index rule, the
// formations on a fixture floor, the lagged base direction, reservations,
// the slide, the speeds and the camera feed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/enemy/EnemyAttackPoint.h"
#include "game/enemy/tests/AttackPointFloor.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/player/tests/CamTargets.h"
#include "game/player/Vehicle.h"

namespace enemytest {

namespace enemy_attack_point_test {
namespace {

using ov::_sSerial::_sVector3d;

void expectNear(const _sVector3d& got, const _sVector3d& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

// Drives its own module by hand, one calc() standing for one frame. The enemy manager holds a
// separate module, m_AttackPoint, which frame() advances, so only the manager test uses frame().
class AttackPoints : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    floor = std::make_unique<AttackPointFloor>();
    ride.m_vPos = {0, 30, 0};
    g_pVehicle = &ride;
    vrtest::makeCollectingAutoCamera();
    // Runs last, since initialize() takes its start from the vehicle's place and needs g_pVehicle
    // and its position set.
    module.initialize();
  }
  void TearDown() override {
    g_pVehicle = nullptr;
    floor.reset();
    EnemyFixture::TearDown();
  }
  _sVector3d& pos(int i) { return *module.getAttackPos(i); }
  // Every registration so far, kept across takes.
  int cameraFeeds() {
    // Each take moves the new registrations into feeds, so the count is cumulative: the same
    // number twice means that no target was offered in between.
    for (const vrtest::CamTarget& t : vrtest::takeCamTargets()) feeds.push_back(t);
    return static_cast<int>(feeds.size());
  }

  std::unique_ptr<AttackPointFloor> floor;
  acpVehicle ride;
  CAttackPointModule module;
  std::vector<vrtest::CamTarget> feeds;
};

TEST(AttackPointRule, TheIndexRuleGivesTheTwentyPlaces) {
  struct Row {
    int row;
    float lateral;
  };
  // Five staggered rows of 3, 4, 5, 6 and 2 places, 20 in all; odd rows sit on half spacings. Both
  // values count units of 50: index 3 is (1, 0.5), thus 50 outward and 25 across in the formation
  // test. Halves are exact in float, so the comparison can be exact.
  const Row table[CAttackPointModule::kNum] = {
      {0, 0},    {0, -1},   {0, 2},    {1, 0.5f}, {1, -1.5f}, {1, 1.5f}, {1, -2.5f},
      {2, 1},    {2, -1},   {2, 2},    {2, -2},   {2, 3},     {3, 0.5f}, {3, -1.5f},
      {3, 1.5f}, {3, -2.5f}, {3, 2.5f}, {3, -3.5f}, {4, 1},   {4, -1},
  };
  for (int i = 0; i < CAttackPointModule::kNum; ++i) {
    EXPECT_EQ(CAttackPointModule::rowOf(i), table[i].row) << i;
    EXPECT_EQ(CAttackPointModule::lateralOf(i), table[i].lateral) << i;
  }
}

TEST_F(AttackPoints, EachFormationLaysItsRowsOutOnTheGround) {
  // The vehicle stands at the origin heading +z: H = (0, 0, 1).
  struct Row {
    int formation;
    _sVector3d u, s;
    float f;
  };
  // u points outward from the vehicle, s is the positive lateral side and f the front distance.
  // Formations 4 to 7 repeat the u and f of 0 to 3 with s reversed.
  const Row rows[] = {
      {0, {0, 0, 1}, {-1, 0, 0}, 180},  {1, {0, 0, -1}, {1, 0, 0}, 180}, {2, {1, 0, 0}, {0, 0, 1}, 180},
      {3, {-1, 0, 0}, {0, 0, -1}, 130}, {4, {0, 0, 1}, {1, 0, 0}, 180}, {5, {0, 0, -1}, {-1, 0, 0}, 180},
      {6, {1, 0, 0}, {0, 0, -1}, 180},  {7, {-1, 0, 0}, {0, 0, 1}, 130},
  };
  for (const Row& row : rows) {
    // -1 keeps the formation's stored distance, so f in the table is the initial one: 130 for 3
    // and 7, 180 for the rest.
    module.setFormation(row.formation, -1);
    module.calc();
    const std::string what = "formation " + std::to_string(row.formation);
    const _sVector3d front{row.u.x * row.f, 0, row.u.z * row.f};
    expectNear(pos(0), front, what);
    // Position 2: two lateral spacings across; 1: one back; 3: a row out
    // and half a spacing across.
    expectNear(pos(2), front + 100.0f * row.s, what);
    expectNear(pos(1), front - 50.0f * row.s, what);
    // For formation 0 this is (0, 0, 180) + (-25, 0, 0) + (0, 0, 50) = (-25, 0, 230).
    expectNear(pos(3), front + 25.0f * row.s + 50.0f * row.u, what);
  }
  EXPECT_TRUE(module.isEnableAttack(19));
  EXPECT_FALSE(module.isEnableAttack(20));
}

TEST_F(AttackPoints, TheBaseDirectionLagsTheVehiclesPath) {
  module.calc();
  // Formation 1 with the vehicle moving along +z: 180 behind it, on the
  // ground.
  ride.m_vPos = {0, 30, 1};
  module.calc();
  expectNear(*module.getBaseDirection(), {0, 0, 1}, "straight on");
  expectNear(pos(0), {0, 0, -179}, "behind");
  // A step to the side turns H toward the new position from 300 behind.
  ride.m_vPos = {10, 30, 1};
  module.calc();
  // The trailing point sits 300 behind the last place, at z = 1 - 300 = -299. From there the new
  // place is 10 across and 300 ahead, so the normalised direction is about (0.033, 0, 0.9994).
  const float length = std::sqrt(10.0f * 10.0f + 300.0f * 300.0f);
  expectNear(*module.getBaseDirection(), {10 / length, 0, 300 / length}, "turned");
  const _sVector3d turned = *module.getBaseDirection();
  // Standing still keeps it.
  module.calc();
  module.calc();
  expectNear(*module.getBaseDirection(), turned, "still");
}

TEST_F(AttackPoints, SpeedsStartAtZeroThenFollowTheMovement) {
  module.setFormation(0, -1);
  module.calc();
  for (int i = 0; i < CAttackPointModule::kNum; ++i) expectNear(*module.getAttackPosSpd(i), {0, 0, 0}, "first");
  ride.m_vPos = {0, 30, 4};
  module.calc();
  // Speed is the movement per calc(): the vehicle goes 4 along z with H unchanged, so the whole
  // layout, index 7 included, shifts by 4.
  expectNear(*module.getAttackPosSpd(7), {0, 0, 4}, "moved");
  expectNear(*module.getAttackPosSpd(20), {0, 0, 0}, "outside");
}

TEST_F(AttackPoints, ReservationsAreFlagsPerIndex) {
  // Without an index the lowest free place is taken, giving 0 to 19 in turn, then -1 once full.
  // The owner may be null here, as the flag alone carries the reservation.
  for (int i = 0; i < CAttackPointModule::kNum; ++i) EXPECT_EQ(module.reserveAttackPos(nullptr), i);
  EXPECT_EQ(module.reserveAttackPos(nullptr), -1);
  EXPECT_EQ(module.checkReserveAttackPos(), -1);
  module.releaseAttackPos(nullptr, 4);
  EXPECT_EQ(module.checkReserveAttackPos(), 4);
  EXPECT_TRUE(module.isAttackPosFree(4));
  module.releaseAttackPos(nullptr, 4);
  EXPECT_TRUE(module.isAttackPosFree(4));
  EXPECT_FALSE(module.isAttackPosFree(-1));
  module.reserveAttackPos(nullptr, -1);
  // 25 is outside the range and must leave no flag behind: clearing the twenty real ones is then
  // enough for isAttackPosFreeAll().
  module.setAttackPos(25, true);
  EXPECT_FALSE(module.isAttackPosFreeAll());
  for (int i = 0; i < CAttackPointModule::kNum; ++i) module.setAttackPos(i, false);
  EXPECT_TRUE(module.isAttackPosFreeAll());
}

TEST_F(AttackPoints, FormationsKeepOrTakeTheirDistance) {
  module.setFormation(2, -1);
  EXPECT_EQ(module.m_iFormation, 2);
  EXPECT_EQ(module.m_fDistance2, 180);
  module.setFormation(3, 90);
  EXPECT_EQ(module.m_fDistance3, 90);
  // Formation 5 shares its direction with formation 1, yet the 70 given to it leaves m_fDistance1
  // at 180.
  module.setFormation(5, 70);
  EXPECT_EQ(module.m_iFormation, 5);
  EXPECT_EQ(module.m_fDistance1, 180);
  // Outside 0..7: refused, the formation stays.
  module.setFormation(8, 10);
  module.setFormation(-1, 10);
  EXPECT_EQ(module.m_iFormation, 5);
  EXPECT_EQ(said("no formation 8"), 1);
  // Outside 0..19: the zero vector, said.
  expectNear(pos(20), {0, 0, 0}, "outside");
  EXPECT_EQ(said("no attack position 20"), 1);
}

TEST_F(AttackPoints, ASlideLengthensTheFrontDistanceThenSnapsBack) {
  module.setFormation(0, -1);
  module.calc();
  // The slide adds the z component, 5, once per frame; x and y do not move the front point. The
  // first frame adds nothing, the second 5, the eleventh 50, and the twelfth ends the slide back
  // at 180.
  module.startOffset({5, 5, 5}, 10);
  for (int frame = 1; frame <= 12; ++frame) {
    module.calc();
    const float out = frame <= 11 ? 5.0f * static_cast<float>(frame - 1) : 0.0f;
    expectNear(pos(0), {0, 0, 180 + out}, "frame " + std::to_string(frame));
  }
  EXPECT_FALSE(module.m_bSlide);
}

TEST_F(AttackPoints, TheFrontPointIsOfferedToTheCameraWhileOneIsReserved) {
  module.calc();
  EXPECT_EQ(cameraFeeds(), 0);
  const int i = module.reserveAttackPos(nullptr);
  module.calc();
  ASSERT_EQ(cameraFeeds(), 1);
  EXPECT_EQ(feeds.back(), (vrtest::CamTarget{{0, 0, -180}, 20, 0, 2}));
  // Three things together let a target through: a reserved place, no running slide and
  // bForceCamera() set. From here each one in turn is taken away while the count stays at 1.
  module.startOffset({0, 0, 1}, 3);
  module.calc();
  EXPECT_EQ(cameraFeeds(), 1);
  module.resetOffset();
  module.bForceCamera() = false;
  module.calc();
  EXPECT_EQ(cameraFeeds(), 1);
  module.bForceCamera() = true;
  module.releaseAttackPos(nullptr, i);
  module.calc();
  EXPECT_EQ(cameraFeeds(), 1);
}

TEST_F(AttackPoints, TheManagerLaysThePositionsOutInItsFrame) {
  g_pEnemyManager->m_AttackPoint.initialize();  // from the vehicle's place
  frame();
  expectNear(*gEnemyManager_getAttackPosition(0), {0, 0, -180}, "behind");
  EXPECT_EQ(gEnemyManager_reserveAttackPosition(nullptr), 0);
  gEnemyManager_reserveAttackPosition(nullptr, 3);
  EXPECT_EQ(gEnemyManager_checkReserveAttackPosition(), 1);
  gEnemyManager_releaseAttackPosition(nullptr, 0);
  EXPECT_EQ(gEnemyManager_checkReserveAttackPosition(), 0);
  gEnemyManager_setAttackPositionFormation(0, 100);
  gEnemyManager_startAttackPositionOffset({0, 0, 10}, 5);
  frame();
  expectNear(*gEnemyManager_getAttackPosition(0), {0, 0, 100}, "front");
  frame();
  expectNear(*gEnemyManager_getAttackPosition(0), {0, 0, 110}, "sliding");
  gEnemyManager_resetAttackPositionOffset();
  frame();
  expectNear(*gEnemyManager_getAttackPosition(0), {0, 0, 100}, "back");
  EXPECT_TRUE(gEnemyManager_isEnableAttackPosition(0));
  delete_EnemyManager();
  // The free functions answer -1, false or the zero vector when there is no manager behind them.
  EXPECT_EQ(gEnemyManager_reserveAttackPosition(nullptr), -1);
  EXPECT_EQ(gEnemyManager_checkReserveAttackPosition(), -1);
  EXPECT_FALSE(gEnemyManager_isEnableAttackPosition(0));
  expectNear(*gEnemyManager_getAttackPosition(0), {0, 0, 0}, "no manager");
  new_EnemyManager();
}

TEST_F(AttackPoints, WithoutAVehicleThePositionsStay) {
  module.calc();
  const _sVector3d before = pos(5);
  g_pVehicle = nullptr;
  module.calc();
  expectNear(pos(5), before, "no vehicle");
}

}  // namespace

}  // namespace enemy_attack_point_test
}  // namespace enemytest
