// Butterflies around the rig's ride vehicle: the count the spawner keeps,
// lives and offsets in the vehicle's frame, the distance limit, and a
// vehicle that goes away.
#include "game/object/tests/ObjectFixture.h"

#include <cmath>

#include "game/object/ObjInsectButterfly.h"
#include "game/player/Vehicle.h"

namespace butterfly_test {

namespace {

using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

class Butterflies : public objtest::ObjectSuite {
 protected:
  void SetUp() override {
    ObjectSuite::SetUp();
    // The vehicle at (100, 0, 50) turned a quarter about y: its x axis
    // along world -z, its z axis along world +x.
    g_pVehicle->m_vPos = {100, 0, 50};
    // Only the rotation is set here. The translation stays zero, and the position is carried by
    // m_vPos alone.
    g_pVehicle->m_mtxWorld = M::unit;
    g_pVehicle->m_mtxWorld.m[0][0] = 0;
    g_pVehicle->m_mtxWorld.m[0][2] = 1;
    g_pVehicle->m_mtxWorld.m[2][0] = -1;
    g_pVehicle->m_mtxWorld.m[2][2] = 0;
  }
  // The latest butterfly's offset in the vehicle's frame.
  static V offsetOf(const TObjInsectButterfly* b) {
    // Takes off the position given in SetUp, so the 100 and 50 must match it. An offset of (60,
    // 10, 150) stands at (250, 10, -10) in the world; d is then (150, 10, -60), which turns back
    // into (60, 10, 150).
    const M& m = b->m_matPlace;
    const V d{m.m[0][3] - 100, m.m[1][3], m.m[2][3] - 50};
    return {-d.z, d.y, d.x};  // the inverse of the quarter turn
  }
  static TObjInsectButterfly* latest() { return static_cast<TObjInsectButterfly*>(const_cast<void*>(g_standInLog.last().pObject)); }
};

TEST_F(Butterflies, TheSpawnerKeepsTheCountAndPlacesEachAroundTheVehicle) {
  bool left = false, right = false;
  for (int i = 0; i < 60; ++i) {
    // The return value is the count before the call. No step runs inside this loop, so none can
    // end and it equals i.
    EXPECT_EQ(new_ObjInsectButterfly(100, 10.0f, -1.0f), i);
    TObjInsectButterfly* b = latest();
    ASSERT_NE(b, nullptr);
    EXPECT_GE(b->m_fAliveTime, 5.0f);
    EXPECT_LE(b->m_fAliveTime, 15.0f);
    const V o = offsetOf(b);
    EXPECT_GE(std::fabs(o.x), 50.0f - 1e-3f);
    EXPECT_LE(std::fabs(o.x), 90.0f + 1e-3f);
    (o.x > 0 ? right : left) = true;
    EXPECT_GE(o.y, 5.0f - 1e-3f);
    EXPECT_LE(o.y, 20.0f + 1e-3f);
    EXPECT_GE(o.z, 100.0f - 1e-3f);
    EXPECT_LE(o.z, 200.0f + 1e-3f);
    // Upright, turned only about y.
    EXPECT_NEAR(b->m_matPlace.m[1][1], 1.0f, 1e-6f);
  }
  EXPECT_TRUE(left && right);
  steps(3);
  TObjInsectButterfly::s_bTerminateAll = true;
  step();
  // The flag is static and would end the next batch too if left set.
  TObjInsectButterfly::s_bTerminateAll = false;
  ASSERT_EQ(TObjInsectButterfly::s_iCount, 0);

  for (int i = 0; i < 3; ++i) new_ObjInsectButterfly(3, 10.0f, -1.0f);
  // The return value can't show a refusal, since a call that made a fourth would also return 3.
  // The unchanged total does.
  const int total = TObjInsectButterfly::s_iCountTotal;
  EXPECT_EQ(new_ObjInsectButterfly(3, 10.0f, -1.0f), 3);
  EXPECT_EQ(TObjInsectButterfly::s_iCountTotal, total);
  EXPECT_EQ(g_standInLog.last().text, "new_ObjInsectButterfly(3, 10, -1)");
}

TEST_F(Butterflies, BeyondTheDistanceLimitOneEndsAtTheNextCheckAndNoLimitNeverEndsOne) {
  struct Row {
    const char* name;
    float limit;
    bool ends;
  };
  const Row rows[] = {
      {"within 1000", 1000.0f, false},
      {"beyond 300", 300.0f, true},
      {"limit 0", 0.0f, false},
      {"limit -5", -5.0f, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    new_ObjInsectButterfly(1, 100.0f, row.limit);
    TObjInsectButterfly* b = latest();
    ASSERT_NE(b, nullptr);
    const int id = b->m_iID;
    step();
    ASSERT_TRUE(alive(id)) << "at most about 220 away at birth";
    // Butterflies were born at x 200 to 300 and z -40 to 140, so they are now roughly 470 to 670
    // away: past 300, within 1000.
    g_pVehicle->m_vPos = {100, 0, 600};
    step();
    // The check only zeroes the remaining life. The object goes in the following step, so b can
    // still be read here, but afterwards only its id is used.
    EXPECT_EQ(b->m_fAliveTime == 0.0f, row.ends);
    step();
    EXPECT_EQ(alive(id), !row.ends);
    // A survivor would fill the limit of 1 and leave the next row without a new butterfly.
    if (alive(id)) b->setTerminate(true);
    step();
    g_pVehicle->m_vPos = {100, 0, 50};
  }
}

TEST_F(Butterflies, WithoutAVehicleNoneIsMadeAndALivingOneSkipsTheDistance) {
  new_ObjInsectButterfly(2, 100.0f, 10.0f);
  TObjInsectButterfly* b = latest();
  ASSERT_NE(b, nullptr);
  acpVehicle* vehicle = g_pVehicle;
  g_pVehicle = nullptr;
  // One lives and two are allowed, so only the null vehicle keeps a second from being made.
  EXPECT_EQ(new_ObjInsectButterfly(2, 100.0f, 10.0f), 1);
  EXPECT_EQ(g_standInLog.last().pObject, nullptr);
  const int id = b->m_iID;
  steps(3);
  EXPECT_TRUE(alive(id));
  g_pVehicle = vehicle;
  // The nearest birth offset, (50, 5, 100), is already about 112 away. One step zeroes the life,
  // the second removes it.
  steps(2);
  EXPECT_FALSE(alive(id)) << "more than 10 away";
}

}  // namespace

}  // namespace butterfly_test
