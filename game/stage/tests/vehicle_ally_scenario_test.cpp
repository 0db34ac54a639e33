// The first stage's scenes with the allied jeep: each factory replaces the
// current jeep, places it on its route by the stage manager's current area
// slot or in the ride vehicle's frame, and starts it with its mode and
// speed; outside play the jeep stands at the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "game/stage/tests/VehicleAllyFixture.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/task/IdManager.h"
#include "game/presentation/CameraMath.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/Angle.h"
#include "game/stage/StageManager.h"

namespace vehicle_ally_scenario_test {

namespace {

using allytest::AllyWorld;
using allytest::column;
using allytest::expectNear;
using allytest::Mat34;
using allytest::placed;
using allytest::positionOf;
using allytest::Ride;
using allytest::Vec3;

// Used only halved, as a quarter turn in radians for placed and Ride::place; acpAngle below counts
// a quarter turn as 16384 instead.
constexpr f32 kPi = 3.14159265f;

// The scene is shared by the whole suite, while world, stage manager and ride vehicle are rebuilt
// for each test, so a test may drop or replace them freely.
class AllyScenes : public testing::Test {
 protected:
  static void SetUpTestSuite() { allytest::startSuiteScene(); }
  static void TearDownTestSuite() { allytest::stopSuiteScene(); }
  void SetUp() override {
    *g_dbgConsole.getDebugOutFlag() = true;
    start({});
  }
  void TearDown() override {
    // Torn down in the reverse of the order start builds them, with the world last.
    ride.reset();
    stage.reset();
    world.reset();
    *g_dbgConsole.getDebugOutFlag() = false;
  }
  // The world, a stage manager whose current slot lies at `area`, and a
  // ride vehicle at (30, 0, 40) facing +x, moving (3, 4, 5) a frame.
  void start(const allytest::Files& files) {
    // The old objects go first because make_unique builds its new object before the assignment
    // frees the old one, so two worlds would otherwise exist at once.
    ride.reset();
    stage.reset();
    world.reset();
    world = std::make_unique<AllyWorld>(files);
    ASSERT_EQ(world->error, "");
    stage = std::make_unique<VRBStageManager>();
    // The area has to be in the current slot before a factory runs, since the route jeeps take
    // their matrix from there.
    stage->m_areaSlot[stage->m_iNowSlot].mtxOffset = area;
    ride = std::make_unique<Ride>();
    ride->place({30, 0, 40}, kPi / 2, {3, 4, 5});
  }
  // Counts the captured lines that contain the text, so a line holding it twice still counts once.
  int errors(const char* text) const {
    int n = 0;
    for (const std::string& line : console.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  // The area: a quarter turn (route +z runs along world +x), at (100, 0, 50).
  const Mat34 area = placed({100, 0, 50}, kPi / 2);
  vrtest::ConsoleCapture console;
  std::unique_ptr<AllyWorld> world;
  std::unique_ptr<VRBStageManager> stage;
  std::unique_ptr<Ride> ride;
};

// Each row makes a jeep, lets it run, then makes another, and the first jeep's task handles must
// no longer resolve.
TEST_F(AllyScenes, AnyFactoryCalledTwiceLeavesOneJeepTheFirstEndedWithItsRiders) {
  struct Row {
    const char* what;
    std::function<void()> make;
  };
  const Row rows[] = {
      {"fight", [] { new_VehicleAlly_1stFightWithAlly({1, 2, 3}); }},
      {"suggested route", [] { new_VehicleAlly_1stSuggestedRoute(2); }},
      {"boss", [] { new_VehicleAlly_1stBoss(); }},
      {"at a position", [] { new_VehicleAlly({1, 2, 3}, acpAngle{0, 0, 0}); }},
      {"plain", [] { new_VehicleAlly(); }},
      {"A", [] { new_VehicleAllyA(nullptr); }},
      {"B", [] { new_VehicleAllyB(nullptr); }},
      {"C1", [] { new_VehicleAllyC1(nullptr); }},
  };
  for (const Row& row : rows) {
    row.make();
    TVehicleAlly* first = TVehicleAlly::m_pVehicleAlly;
    ASSERT_NE(first, nullptr) << row.what;
    world->frame();
    // Handles are saved because `first` must not be read once the second call has ended that jeep.
    std::vector<int> handles = {first->m_iTaskID};
    // Rider slots are read from 1 on, and -1 marks a slot with no rider.
    for (int slot = 1; slot < TVehicleAlly::kRiders; ++slot) {
      if (first->m_aiRiderID[slot] != -1) handles.push_back(first->m_aiRiderID[slot]);
    }
    row.make();
    // Only null is ruled out: the new jeep could be allocated at the old address, so comparing
    // pointers would prove nothing. The handles below show that the first one ended.
    EXPECT_NE(TVehicleAlly::m_pVehicleAlly, nullptr) << row.what;
    for (int handle : handles) {
      EXPECT_EQ(ov::_sIdManager::get(static_cast<vud::ULong>(handle)), nullptr) << row.what;
    }
    delete_VehicleAlly();
    EXPECT_EQ(TVehicleAlly::m_pVehicleAlly, nullptr);
  }
}

TEST_F(AllyScenes, TheFightJeepStartsOnItsRouteWithOnlyAForwardSpeed) {
  new_VehicleAlly_1stFightWithAlly({7, 8, 9});
  TVehicleAlly* jeep = TVehicleAlly::m_pVehicleAlly;
  EXPECT_EQ(jeep->m_iAIMode, 3);
  EXPECT_EQ(jeep->m_fSplineFrameLast, 60.0f);
  EXPECT_EQ(jeep->m_mtxSpline, area);
  // The area's origin (100, 0, 50) plus the route's height of 10. The factory's argument {7, 8, 9}
  // does not show in the position.
  expectNear(positionOf(jeep->m_mtxPos), {100, 10, 50}, 1e-4f, "route frame 0");
  expectNear(column(jeep->m_mtxPos, 2), {1, 0, 0}, 1e-5f, "heading toward frame 1");
  expectNear(column(jeep->m_mtxPos, 1), {0, 1, 0}, 1e-5f);
  expectNear(jeep->getSplinePos(1) - jeep->getSplinePos(0), {10, 0, 0}, 1e-4f, "the fight route");
  // The ride vehicle's 3, 4, 5 a frame times 60 is 180, 240, 300, of which this factory keeps only
  // the z part.
  EXPECT_EQ(jeep->m_vecVelocity, (Vec3{0, 0, 300}));

  new_VehicleAllyA(nullptr);
  jeep = TVehicleAlly::m_pVehicleAlly;
  EXPECT_EQ(jeep->m_iAIMode, 3);
  EXPECT_EQ(jeep->m_vecVelocity, (Vec3{180, 240, 300})) << "variant A takes all three";
  expectNear(positionOf(jeep->m_mtxPos), {100, 10, 50}, 1e-4f, "on the route, not at the vehicle");
  expectNear(column(jeep->m_mtxPos, 2), {1, 0, 0}, 1e-5f);
}

TEST_F(AllyScenes, TheSuggestedRouteIsChosenByNAndStartsAtFrameTwo) {
  struct Row {
    int n;
    f32 step;  // the route's length a frame
  };
  // Only n = 2 picks the route with 20 a frame; 0, 1 and 3 share the one with 5. Frame 2 thus lies
  // at x = 140 for n = 2 and at x = 110 for the others.
  for (const Row& row : {Row{1, 5}, Row{2, 20}, Row{3, 5}, Row{0, 5}}) {
    SCOPED_TRACE(row.n);
    new_VehicleAlly_1stSuggestedRoute(row.n);
    TVehicleAlly* jeep = TVehicleAlly::m_pVehicleAlly;
    EXPECT_EQ(jeep->m_iAIMode, 5);
    expectNear(positionOf(jeep->m_mtxPos), {100 + 2 * row.step, 10, 50}, 1e-3f, "route frame 2");
    expectNear(column(jeep->m_mtxPos, 2), {1, 0, 0}, 1e-5f, "toward frame 3");
    // 500000 / 3600 is about 138.9 for both step lengths, so the route gives the direction and not
    // the speed.
    expectNear(jeep->m_vecVelocity, {500000.0f / 3600.0f, 0, 0}, 1e-3f, "along frames 0 to 1");
  }
  new_VehicleAllyC2(nullptr);
  expectNear(positionOf(TVehicleAlly::m_pVehicleAlly->m_mtxPos), {140, 10, 50}, 1e-3f, "C2 is n = 2");

  // The world is rebuilt with a route whose first frames coincide: their difference is zero and
  // has no direction to normalize, so the expected velocity points up.
  start({.stillRoute = true});
  new_VehicleAlly_1stSuggestedRoute(1);
  expectNear(TVehicleAlly::m_pVehicleAlly->m_vecVelocity, {0, 500000.0f / 3600.0f, 0}, 1e-3f,
             "frames 0 and 1 coincide: straight up");
}

// The expected place is the offset (-120, 40, -120) in the vehicle's frame, which its quarter turn
// and position (30, 0, 40) carry to (-90, 40, 160).
TEST_F(AllyScenes, TheBossJeepStartsBesideAndBehindTheRideVehicleWithItsVelocity) {
  new_VehicleAlly_1stBoss();
  TVehicleAlly* jeep = TVehicleAlly::m_pVehicleAlly;
  EXPECT_EQ(jeep->m_iAIMode, 6);
  // Facing +x: the vehicle's left (-x local) is world +z, its back world -x.
  expectNear(positionOf(jeep->m_mtxPos), {30 - 120, 40, 40 + 120}, 1e-3f);
  expectNear(column(jeep->m_mtxPos, 2), {1, 0, 0}, 1e-5f, "the vehicle's heading");
  EXPECT_EQ(jeep->m_vecVelocity, (Vec3{3, 4, 5})) << "per frame, unscaled";
}

// Quarter turns on all three axes expose the order: yaw, pitch, roll sends forward to (0, -1, 0),
// while the reverse order would send it to (0, 1, 0).
TEST_F(AllyScenes, AJeepAtAPositionTurnsByYawThenPitchThenRoll) {
  // Quarter turns, each about the jeep's own axis after the turns before.
  new_VehicleAlly({1, 2, 3}, acpAngle{16384, 16384, 16384});
  TVehicleAlly* jeep = TVehicleAlly::m_pVehicleAlly;
  EXPECT_EQ(jeep->m_iAIMode, 2);
  EXPECT_EQ(jeep->m_vecVelocity, Vec3::zero);
  EXPECT_EQ(positionOf(jeep->m_mtxPos), (Vec3{1, 2, 3}));
  // R = Ry(90) Rx(90) Rz(90) = [[1, 0, 0], [0, 0, -1], [0, 1, 0]]; its
  // columns are the side, up and forward axes.
  expectNear(column(jeep->m_mtxPos, 0), {1, 0, 0}, 1e-4f, "side");
  expectNear(column(jeep->m_mtxPos, 1), {0, 0, 1}, 1e-4f, "up");
  expectNear(column(jeep->m_mtxPos, 2), {0, -1, 0}, 1e-4f, "forward");

  // Variant B takes its place and yaw from the ride vehicle, and its velocity is scaled by 60 on
  // all three axes.
  new_VehicleAllyB(nullptr);
  jeep = TVehicleAlly::m_pVehicleAlly;
  EXPECT_EQ(jeep->m_iAIMode, 1);
  expectNear(positionOf(jeep->m_mtxPos), {30, 0, 40}, 1e-5f);
  expectNear(column(jeep->m_mtxPos, 2), {1, 0, 0}, 1e-4f, "the vehicle's yaw");
  EXPECT_EQ(jeep->m_vecVelocity, (Vec3{180, 240, 300}));

  new_VehicleAlly();
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly->m_mtxPos, Mat34::unit);
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly->m_iAIMode, 2);
}

TEST_F(AllyScenes, OutsidePlayTheJeepStandsAtTheOriginWithOneConsoleLine) {
  // With the ride vehicle alone gone, the boss jeep falls back to the unit matrix and zero
  // velocity but keeps its mode 6.
  ride.reset();
  new_VehicleAlly_1stBoss();
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly->m_mtxPos, Mat34::unit);
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly->m_vecVelocity, Vec3::zero);
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly->m_iAIMode, 6);
  EXPECT_EQ(errors("no ride vehicle"), 1);
  new_VehicleAlly_1stSuggestedRoute(2);
  EXPECT_NE(TVehicleAlly::m_pVehicleAlly->m_mtxPos, Mat34::unit) << "needs no ride vehicle";

  stage.reset();
  // Clearing drops the earlier lines, so the count of 2 below is one line from each of the two
  // factory calls.
  console.clear();
  new_VehicleAlly_1stSuggestedRoute(2);
  new_VehicleAlly_1stFightWithAlly({});
  // Read after both calls, so this is the fight jeep, hence mode 3.
  TVehicleAlly* jeep = TVehicleAlly::m_pVehicleAlly;
  EXPECT_EQ(jeep->m_mtxPos, Mat34::unit);
  EXPECT_EQ(jeep->m_mtxSpline, Mat34::unit);
  EXPECT_EQ(jeep->m_vecVelocity, Vec3::zero);
  EXPECT_EQ(jeep->m_iAIMode, 3);
  EXPECT_EQ(errors("the jeep stands at the origin"), 2);
  // Nothing is checked afterwards: the fallback jeep only has to get through a frame with neither
  // stage manager nor ride vehicle.
  world->frame();
}

}  // namespace

}  // namespace vehicle_ally_scenario_test
