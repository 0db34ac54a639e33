// The allied jeep: the class-wide functions with and without a jeep, the
// AI mode bookkeeping, the integration step, turning toward a point,
// steering, grip and tire animation, the tires' ground contact on the
// fixture grid, the route spline, the drive force, and the jeep's life
// from construction to termination.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/stage/tests/VehicleAllyFixture.h"
#include "audio/frontend/tests/RequestLog.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjDecoration.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

namespace vehicle_ally_test {

namespace {

using allytest::AllyWorld;
using allytest::column;
using allytest::Mat34;
using allytest::placed;
using allytest::positionOf;
using allytest::Vec3;

constexpr f32 kPi = 3.14159265f;
// The length of one frame in seconds. The integration tests below expect a velocity to gain
// acceleration times kStep, but a position or an angle to gain velocity times 2 * kStep.
constexpr f32 kStep = 1.0f / 60.0f;

// Compares component by component with an absolute tolerance, so one call can report up to three
// failures; the label tells which row or quantity they belong to.
void expectNear(const Vec3& got, const Vec3& want, f32 tolerance, const char* what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// The scene and the GL recorder are set up once for the suite, while a test builds its own world
// through jeep(). Treat a jeep pointer as good only until the next jeep() call or TearDown, since
// both destroy the world it was made in.
class VehicleAlly : public testing::Test {
 protected:
  // The recorder is created before the scene starts and outlives it; the teardown runs in the
  // reverse order.
  static void SetUpTestSuite() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
  }
  static void TearDownTestSuite() {
    ov::_sScene::terminate();
    s_gl.reset();
  }
  void SetUp() override { *g_dbgConsole.getDebugOutFlag() = true; }
  // The world goes first, while the debug output flag is still set. The flag is global, so it must
  // not stay on for the tests that follow.
  void TearDown() override {
    world.reset();
    *g_dbgConsole.getDebugOutFlag() = false;
  }
  // Resetting first matters: the new world would otherwise be built while the old one still lives,
  // as the assignment destroys the old one only afterwards. A world error is reported with EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  TVehicleAlly* jeep(const allytest::Files& files = {}) {
    world.reset();
    world = std::make_unique<AllyWorld>(files);
    EXPECT_EQ(world->error, "");
    return AllyWorld::make();
  }
  // Counts lines, not occurrences: a line that holds the text twice still adds 1.
  int count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : console.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  vrtest::ConsoleCapture console;
  std::unique_ptr<AllyWorld> world;
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

TEST_F(VehicleAlly, WithoutAJeepTheClassWideFunctionsGiveNothingAndDoNothing) {
  // Guards the premise: a jeep left over from another test would make the checks below
  // meaningless.
  ASSERT_EQ(TVehicleAlly::m_pVehicleAlly, nullptr);
  EXPECT_EQ(TVehicleAlly::getVecPos(), Vec3::zero);
  EXPECT_EQ(TVehicleAlly::getTargetGet(), 0);
  EXPECT_FALSE(TVehicleAlly::sIsEscSt1Boss());
  EXPECT_FALSE(TVehicleAlly::getAdvance(TVehicleAlly::eADVANCE_0));
  TVehicleAlly::setAIModeSub(3);
  TVehicleAlly::addEnemyGroupCounter();
  delete_VehicleAlly();
  delete_VehicleAlly(nullptr);
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly, nullptr);
}

TEST_F(VehicleAlly, TheClassWideFunctionsReachTheCurrentJeep) {
  TVehicleAlly* ally = jeep();
  ally->m_mtxPos = placed({1, 2, 3});
  ally->m_iTargetGet = 2;
  ally->m_bEscSt1Boss = true;
  EXPECT_EQ(TVehicleAlly::getVecPos(), (Vec3{1, 2, 3}));
  EXPECT_EQ(TVehicleAlly::getTargetGet(), 2);
  EXPECT_TRUE(TVehicleAlly::sIsEscSt1Boss());
  TVehicleAlly::addEnemyGroupCounter();
  TVehicleAlly::addEnemyGroupCounter();
  EXPECT_EQ(ally->m_iEnemyGroupCounter, 2);

  ally->m_bAdvance = true;
  EXPECT_TRUE(TVehicleAlly::getAdvance(TVehicleAlly::eADVANCE_0));
  EXPECT_FALSE(TVehicleAlly::getAdvance(TVehicleAlly::eADVANCE_0)) << "read once";
  // Raised again because the reads above consumed it; otherwise the last check would pass without
  // setAIModeSub doing anything.
  ally->m_bAdvance = true;
  TVehicleAlly::setAIModeSub(2);
  EXPECT_EQ(ally->m_iAIModeSub, 2);
  EXPECT_FALSE(TVehicleAlly::getAdvance(TVehicleAlly::eADVANCE_0)) << "a sub-mode clears the flag";
}

TEST_F(VehicleAlly, ModeAndSubModeTimesCountFromTheirFirstFrame) {
  TVehicleAlly* ally = jeep();
  // A start value other than 0 shows that the first call adds to the sub-mode timer instead of
  // restarting it.
  ally->m_fAIModeSubTime = 0.5f;
  ally->procAIModeCount();
  EXPECT_FALSE(ally->m_bAIModeJustChange) << "mode 2 from construction is no change";
  EXPECT_FLOAT_EQ(ally->m_fAIModeTime, kStep);
  EXPECT_FLOAT_EQ(ally->m_fAIModeSubTime, 0.5f + kStep);

  ally->m_iAIMode = 3;  // a factory's mode
  // The mode change must win over this: the sub-mode goes back to 0 and both timers restart,
  // although 4 was just set.
  ally->m_iAIModeSub = 4;
  ally->procAIModeCount();
  EXPECT_TRUE(ally->m_bAIModeJustChange);
  EXPECT_TRUE(ally->m_bAIModeSubJustChange);
  EXPECT_EQ(ally->m_iAIModeSub, 0);
  EXPECT_EQ(ally->m_fAIModeTime, 0.0f);
  EXPECT_EQ(ally->m_fAIModeSubTime, 0.0f);

  ally->procAIModeCount();
  EXPECT_FALSE(ally->m_bAIModeJustChange);
  EXPECT_FALSE(ally->m_bAIModeSubJustChange);
  TVehicleAlly::setAIModeSub(1);
  ally->procAIModeCount();
  EXPECT_TRUE(ally->m_bAIModeSubJustChange);
  EXPECT_EQ(ally->m_fAIModeSubTime, 0.0f);
  for (int i = 0; i < 3; ++i) {
    TVehicleAlly::setAIModeSub(1);  // the same sub-mode again keeps its timer
    ally->procAIModeCount();
  }
  EXPECT_FALSE(ally->m_bAIModeSubJustChange);
  EXPECT_FLOAT_EQ(ally->m_fAIModeSubTime, 3 * kStep);
  // The mode timer was last zeroed at the change to mode 3. Since then one plain call, one with
  // the sub-mode change and three in the loop have each added a step, which makes 5.
  EXPECT_FLOAT_EQ(ally->m_fAIModeTime, 5 * kStep);
}

// The velocity is updated first, and the position then moves by the new velocity over 2 * kStep.
// In the second row the force 60 along the body's z is turned by the yaw to world +x, gives 60 /
// 60 = 1 of speed, and moves x from 5 to 5 + 2 / 60 = 5.0333.
TEST_F(VehicleAlly, OneIntegrationStepFromForceGravityAndPosture) {
  TVehicleAlly* ally = jeep();
  struct Row {
    const char* name;
    f32 yaw;
    Vec3 force, gravity, velocity;
    Vec3 wantVelocity;
  };
  const Row rows[] = {
      {"gravity alone", 0, {0, 0, 0}, {0, -98, 0}, {0, 0, 0}, {0, -98 * kStep, 0}},
      {"forward force of a jeep facing +x", kPi / 2, {0, 0, 60}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
      {"side force and gravity with speed", 0, {30, 0, 0}, {0, -6, 0}, {0, 0, 12}, {0.5f, -0.1f, 12}},
  };
  for (const Row& row : rows) {
    ally->m_mtxPos = placed({5, 6, 7}, row.yaw);
    ally->m_vecForce = row.force;
    ally->m_vecGravity = row.gravity;
    ally->m_vecVelocity = row.velocity;
    // The rows share one jeep, so its state is rewritten for each; a leftover spin would turn the
    // posture as well.
    ally->m_vecAngVelocity = Vec3::zero;
    ally->PhysicsBasic();
    expectNear(ally->m_vecVelocity, row.wantVelocity, 1e-5f, row.name);
    expectNear(positionOf(ally->m_mtxPos), Vec3{5, 6, 7} + row.wantVelocity * (2 * kStep), 1e-5f, row.name);
    // The force and the acceleration are used up by the step. If they stayed, the next step would
    // apply them a second time.
    EXPECT_EQ(ally->m_vecForce, Vec3::zero) << row.name;
    EXPECT_EQ(ally->m_vecAccel, Vec3::zero) << row.name;
  }
}

// The posture turns by the full rate, and only then is the rate damped by 0.9. For theta 0.3 the
// rate is 9, the turn is 2 * 9 / 60 = 0.3, and 8.1 remains.
TEST_F(VehicleAlly, ThePostureTurnsPitchRollThenYawAndSpinIsDamped) {
  TVehicleAlly* ally = jeep();
  ally->m_vecGravity = Vec3::zero;
  for (f32 theta : {0.3f, -1.2f, 2.5f}) {
    ally->m_mtxPos = Mat34::unit;
    ally->m_vecAngVelocity = {0, theta * 30.0f, 0};  // turns by 2 w / 60 = theta
    ally->PhysicsBasic();
    expectNear(column(ally->m_mtxPos, 2), {std::sin(theta), 0, std::cos(theta)}, 1e-5f, "forward axis");
    EXPECT_FLOAT_EQ(ally->m_vecAngVelocity.y, theta * 30.0f * 0.9f);
  }
  ally->m_mtxPos = Mat34::unit;
  ally->m_vecAngVelocity = {6, 9, 12};
  // Adds 60 / 60 = 1 before the turn, so the pitch rate 6 becomes 7 and the turns are 0.2333 in
  // pitch, 0.4 in roll and 0.3 in yaw. Rotations do not commute, so the order of the three turn
  // calls below is part of what is checked.
  ally->m_vecAngAccel = {60, 0, 0};  // one more unit of pitch rate
  ally->PhysicsBasic();
  Mat34 want = Mat34::unit;
  TVehicleAlly::turnPitch(want, 2 * 7 * kStep);
  TVehicleAlly::turnRoll(want, 2 * 12 * kStep);
  TVehicleAlly::turnYaw(want, 2 * 9 * kStep);
  for (int c = 0; c < 3; ++c) expectNear(column(ally->m_mtxPos, c), column(want, c), 1e-6f, "pitch, roll, yaw");
  expectNear(ally->m_vecAngVelocity, Vec3{7, 9, 12} * 0.9f, 1e-5f, "damped");
}

TEST_F(VehicleAlly, TheLocalVelocityUsesTheInverseRotationOrTheIdentity) {
  TVehicleAlly* ally = jeep();
  ally->m_vecGravity = Vec3::zero;
  ally->m_mtxPos = placed({0, 0, 0}, kPi / 2);  // forward is +x
  // With forward on world +x, the body's own x axis points along world -z. The velocity therefore
  // reads 3 forward and -4 sideways.
  ally->m_vecVelocity = {3, 0, 4};
  ally->PhysicsBasic();
  expectNear(ally->m_vecVelocityLocal, {-4, 0, 3}, 1e-5f, "turned");
  ally->m_mtxPos = Mat34::zero;  // singular
  ally->PhysicsBasic();
  // A zero matrix has no inverse, so the identity is used and the local velocity equals the world
  // velocity.
  expectNear(ally->m_vecVelocityLocal, {3, 0, 4}, 1e-6f, "identity");
}

// Only the horizontal offset counts: the first target is 50 higher and still gives 0. Positive
// means toward -x; from (10, 10) to (0, 20) the offset is (-10, 10), which is pi / 4. Exactly
// behind gives +pi, not -pi.
TEST_F(VehicleAlly, TheAngleToAPointIsSignedByTheSideItLiesOn) {
  TVehicleAlly* ally = jeep();
  ally->m_mtxPos = placed({10, 0, 10});  // facing +z
  struct Row {
    const char* name;
    Vec3 target;
    f32 want;
  };
  const Row rows[] = {
      {"ahead", {10, 50, 100}, 0.0f},
      {"to +x", {60, 0, 10}, -kPi / 2},
      {"to -x", {-40, 0, 10}, kPi / 2},
      {"exactly behind", {10, 0, -30}, kPi},
      {"half left ahead", {0, 0, 20}, kPi / 4},
  };
  for (const Row& row : rows) EXPECT_NEAR(ally->getRotateDiff(row.target), row.want, 1e-5f) << row.name;
  // Straight above the jeep the horizontal offset is zero and has no direction. The sign bit is
  // tested on its own, because no comparison with a NaN can tell its sign.
  const f32 onTheJeep = ally->getRotateDiff({10, 5, 10});
  EXPECT_TRUE(std::isnan(onTheJeep));
  EXPECT_TRUE(std::signbit(onTheJeep)) << "a NaN counts as negative";
}

TEST_F(VehicleAlly, SteeringYawsGripTakesOffSideSpeedAndTiresRollAndSteer) {
  TVehicleAlly* ally = jeep();
  ally->m_bTireFire = false;
  ally->m_vecGravity = Vec3::zero;
  ally->m_fSteer = 0.3f;
  ally->m_vecVelocityLocal = {10, 0, 40};
  // One tire gets a height of its own, so a local matrix built from another tire's suspension
  // would show.
  ally->m_aTire[2].m_fSuspension = 0.7f;
  ally->Gimmick();
  // The yaw grows with the forward speed: 40 / 20 * 0.3 / 60 = 0.01 rad in one call. The grip
  // below is -0.95 times the side speed, so 10 gives -9.5.
  const f32 yaw = (40.0f / 20.0f) * 0.3f * kStep;
  expectNear(column(ally->m_mtxPos, 2), {std::sin(yaw), 0, std::cos(yaw)}, 1e-6f, "steering");
  EXPECT_FLOAT_EQ(ally->m_vecForce.x, -9.5f);
  for (int i = 0; i < TVehicleAlly::kTires; ++i) {
    const TVehicleAlly::STire& tire = ally->m_aTire[i];
    EXPECT_EQ(tire.m_fSteer, i < 2 ? 0.3f : 0.0f) << i;
    Mat34 spin = Mat34::unit;
    // At forward speed 40 a tire rolls by 2 * 40 / (pi * 60) = 0.4244 rad in one call. The roll
    // stands on the right of the product, so it is applied before the steering and the suspension
    // height.
    TVehicleAlly::turnPitch(spin, -2.0f * 40.0f / (kPi * 60.0f));
    Mat34 local = Mat34::unit;
    local.m[1][3] = tire.m_fSuspension;
    TVehicleAlly::turnYaw(local, tire.m_fSteer);
    const Mat34 want = local * spin;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(tire.m_mtxLocal.m[r][c], want.m[r][c], 1e-6f) << i;
    }
  }

  // The grip is an acceleration: the next integration takes 0.95 v.x / 60
  // off the side speed.
  ally->m_mtxPos = Mat34::unit;
  // With the unit posture the world and local axes agree, so this sets the side speed too. The
  // force of -9.5 left by Gimmick takes 9.5 / 60 = 0.1583 off it, leaving 9.8417.
  ally->m_vecVelocity = {10, 0, 40};
  ally->PhysicsBasic();
  EXPECT_NEAR(ally->m_vecVelocityLocal.x, 10.0f - 0.95f * 10.0f / 60.0f, 1e-5f);
}

TEST_F(VehicleAlly, TireFireComesFromTheFrontTiresInContactOncePerTenFrames) {
  TVehicleAlly* ally = jeep();
  const int data = g_pBankManager->getFNDataNo(TVehicleAlly::kTireFire, 0);
  ASSERT_GE(data, 0);
  // Counts the running slots of this effect and checks on the way that none of them was started as
  // a kept one.
  const auto fires = [&] {
    int n = 0;
    for (const vrbFenwirth::SSlot& slot : g_pFenwirth->m_slot) {
      if (slot.iState == vrbFenwirth::STATE_RUNNING && slot.iDataNo == data) {
        ++n;
        EXPECT_FALSE(slot.bKeep);
      }
    }
    return n;
  };
  // Only Gimmick runs in this test, so the contact flags set by hand last through all frames;
  // Collision would set them anew.
  for (TVehicleAlly::STire& tire : ally->m_aTire) tire.m_bContact = true;
  ally->m_aTire[1].m_bContact = false;
  ally->m_aTire[0].m_vecContact = {1, 2, 3};
  for (int frame = 0; frame < 23; ++frame) ally->Gimmick();
  // The timer runs down to 0 over the 10 frames after a start.
  EXPECT_EQ(fires(), 3) << "tire 0 at frames 0, 11 and 22; tire 1 has no contact, tires 2 and 3 never";
  // A start sets the timer to 10, and the last start fell on frame 22, the final one of the loop.
  // Tire 1 never started anything, so its timer ran on below 0 to -23.
  EXPECT_EQ(ally->m_aTire[0].m_fFireTimer, 10.0f);
  EXPECT_EQ(ally->m_aTire[1].m_fFireTimer, -23.0f);

  ally->m_bTireFire = false;
  for (int frame = 0; frame < 5; ++frame) ally->Gimmick();
  EXPECT_EQ(ally->m_aTire[0].m_fFireTimer, 10.0f) << "the timers stand while the effect is off";
  EXPECT_EQ(fires(), 3);
}

TEST_F(VehicleAlly, DroppedOnTheFloorTheJeepLandsHardAndSettlesOnItsSprings) {
  TVehicleAlly* ally = jeep();
  // The current and the old mode are set together, so that the first calc() sees no mode change.
  ally->m_iAIMode = ally->m_iAIModeOld = 3;
  ally->m_mtxPos = placed({allytest::kFloorX, 5, 0});
  int landedAt = -1;
  // The counter is static and may already be above 0, so the landing is found as the first rise
  // over its value at the start.
  const int thrown = TObjSphere::s_iCountTotal;
  for (int frame = 0; frame < 900; ++frame) {
    ally->calc();
    if (landedAt < 0 && TObjSphere::s_iCountTotal > thrown) landedAt = frame;
  }
  EXPECT_GE(landedAt, 0) << "the hard landing throws";
  // The height at which the springs balance gravity: 480 * s * s = 98 gives s = 0.4518. The tires
  // are pushed up by s against the body while the body's origin lies s below the floor's zero,
  // hence one number with opposite signs. The 900 frames, 15 seconds, let the bouncing die out
  // first.
  const f32 rest = -std::sqrt(98.0f / 480.0f);
  for (const TVehicleAlly::STire& tire : ally->m_aTire) {
    EXPECT_TRUE(tire.m_bContact);
    EXPECT_NEAR(-tire.m_fSuspension, rest, 0.001f);
  }
  EXPECT_NEAR(ally->m_mtxPos.m[1][3], rest, 0.001f) << "the clearance is the height over the floor";
}

TEST_F(VehicleAlly, ATireOffTheGroundHangsFreeAndKeepsItsLastContact) {
  TVehicleAlly* ally = jeep();
  ally->m_mtxPos = placed({allytest::kFloorX, 0, 0});
  // Gives tire 0 a real contact point, which the second call must then leave alone.
  ally->Collision();
  ASSERT_TRUE(ally->m_aTire[0].m_bContact);
  const Vec3 contact = ally->m_aTire[0].m_vecContact;
  EXPECT_NEAR(contact.y, 0.0f, 1e-4f);

  ally->m_mtxPos = placed({allytest::kFloorX, 40, 0});  // the rays end above the floor
  // The call on the floor may have left accelerations behind, so they are cleared. Together with a
  // velocity of three different components this makes a push from a tire in the air visible.
  ally->m_vecVelocity = {1, 2, 3};
  ally->m_vecAccel = Vec3::zero;
  ally->m_vecAngAccel = Vec3::zero;
  ally->Collision();
  for (const TVehicleAlly::STire& tire : ally->m_aTire) {
    EXPECT_FALSE(tire.m_bContact);
    EXPECT_EQ(tire.m_fSuspension, -1.5f);
  }
  EXPECT_EQ(ally->m_aTire[0].m_vecContact, contact);
  EXPECT_EQ(ally->m_vecVelocity, (Vec3{1, 2, 3}));
  EXPECT_EQ(ally->m_vecAccel, Vec3::zero);
  EXPECT_EQ(ally->m_vecAngAccel, Vec3::zero);
}

// Each tire lifts the jeep by what it is sunk beyond 1.5, at most 1.5, and the next one starts
// from there. From depth 4 the first lifts 1.5, the second 1.0 and the other two nothing, 2.5 in
// all. From depth 10 all four lift 1.5, so the jeep still ends 4 deep with its springs at their
// limit of 1.5.
TEST_F(VehicleAlly, ATireSunkDeeperThanItsRadiusLiftsTheJeepByAtMostTheRadius) {
  TVehicleAlly* ally = jeep();
  struct Row {
    f32 depth;
    f32 lift;  // the four tires in turn, each seeing the lifts before it
  };
  for (const Row row : {Row{10.0f, 6.0f}, Row{2.5f, 1.0f}, Row{4.0f, 2.5f}}) {
    ally->m_mtxPos = placed({allytest::kFloorX, -row.depth, 0});
    ally->Collision();
    EXPECT_NEAR(ally->m_mtxPos.m[1][3], -row.depth + row.lift, 1e-4f) << row.depth;
    for (const TVehicleAlly::STire& tire : ally->m_aTire) EXPECT_NEAR(tire.m_fSuspension, 1.5f, 1e-4f) << row.depth;
  }
}

TEST_F(VehicleAlly, OnTheSlopeOnlyTheEscortModeDriftsDownhill) {
  const f32 y = allytest::groundHeight(allytest::kSlopeX, 0);
  for (int mode : {2, 3}) {
    // A new world and jeep for each mode keep leftovers of the first run out of the second.
    TVehicleAlly* ally = jeep();
    ally->m_bTireFire = false;
    ally->m_iAIMode = ally->m_iAIModeOld = mode;

    // One contact step: the vertical acceleration gathered before each tire
    // is turned along the ground only in the escort mode.
    ally->m_mtxPos = placed({allytest::kSlopeX, y - 4.0f, 0});
    // Purely vertical, so an x component afterwards can come only from the turn along the ground;
    // mode 3 must keep x at exactly 0.
    ally->m_vecAccel = {0, -50, 0};
    ally->Collision();
    if (mode == 2) {
      EXPECT_GT(std::fabs(ally->m_vecAccel.x), 1.0f);
    } else {
      EXPECT_EQ(ally->m_vecAccel.x, 0.0f);
    }

    // The single contact step left motion behind. Clearing it lets the run of 120 frames, 2
    // seconds, start from rest at the surface.
    ally->m_vecAccel = ally->m_vecVelocity = ally->m_vecAngAccel = ally->m_vecAngVelocity = Vec3::zero;
    ally->m_mtxPos = placed({allytest::kSlopeX, y, 0});
    for (int frame = 0; frame < 120; ++frame) ally->calc();
    const f32 moved = ally->m_mtxPos.m[0][3] - allytest::kSlopeX;
    if (mode == 2) {
      EXPECT_LT(moved, -20.0f) << "downhill is -x";
      EXPECT_NEAR(ally->m_mtxPos.m[1][3], allytest::groundHeight(ally->m_mtxPos.m[0][3], 0), 2.0f) << "on the slope";
    } else {
      EXPECT_NEAR(moved, 0.0f, 1.0f) << "held up vertically, only the tilt of the body moves it";
    }
  }
}

TEST_F(VehicleAlly, TiresPressedOnOneSideTurnTheBodySoThatSideRises) {
  TVehicleAlly* ally = jeep();
  ally->m_vecGravity = Vec3::zero;
  struct Row {
    const char* name;
    f32 yaw;  // the front tires (yaw 0) or the left tires (yaw -90 degrees) stand on the step
    int high[2];
  };
  const Row rows[] = {{"front on the step", 0.0f, {0, 1}}, {"side on the step", -kPi / 2, {0, 2}}};
  for (const Row& row : rows) {
    ally->m_mtxPos = placed({allytest::kStepX, 1.0f, 0}, row.yaw);
    ally->m_vecAngAccel = ally->m_vecAngVelocity = Vec3::zero;
    ally->m_vecAccel = ally->m_vecVelocity = Vec3::zero;
    // Zeroed so that the second row does not start with the springs the first one left.
    for (TVehicleAlly::STire& tire : ally->m_aTire) tire.m_fSuspension = 0;
    ally->Collision();
    // The height of a tire's mount that comes from the tilt alone: the second row of the posture
    // applied to the mount's x and z. The position and the mount's own y are left out.
    const auto height = [&](int i) {
      return (ally->m_mtxPos.m[1][0] * TVehicleAlly::s_vecTireMount[i].x +
              ally->m_mtxPos.m[1][2] * TVehicleAlly::s_vecTireMount[i].z);
    };
    for (int frame = 0; frame < 5; ++frame) {
      // The linear motion is wiped before each step, so only the turn gathered by the one
      // Collision call plays out.
      ally->m_vecVelocity = Vec3::zero;
      ally->m_vecAccel = Vec3::zero;
      ally->PhysicsBasic();
    }
    // Tires i and 3 - i lie diagonally opposite, so the partners of the high tires are the low
    // ones: {0, 1} gives {2, 3}, and {0, 2} gives {1, 3}.
    const int low[2] = {3 - row.high[1], 3 - row.high[0]};
    for (int h : row.high) {
      for (int l : low) EXPECT_GT(height(h), height(l) + 0.01f) << row.name << " tire " << h << " over " << l;
    }
  }
}

TEST_F(VehicleAlly, TheRoutePointIsThePlacementAppliedToTheRouteEye) {
  TVehicleAlly* ally = jeep();
  ally->setSplineFile(ally, "route.ixo");
  EXPECT_EQ(ally->m_fSplineFrameLast, 60.0f);
  // The route's eye lies at height 10 and advances by 10 along z per frame. Under this placement
  // it runs along +x instead: frame 12 is at (220, 10, 50).
  ally->m_mtxSpline = placed({100, 0, 50}, kPi / 2);
  for (f32 f : {0.0f, 12.0f, 60.0f}) {
    expectNear(ally->getSplinePos(f), Vec3{100 + 10 * f, 10, 50}, 1e-3f, "route point");
  }

  ally->m_mtxSpline = Mat34::unit;
  ally->m_mtxPos = placed({5, 0, 300});  // beside frame 30
  // Frame 30 is the closest, yet the search goes further: frame 55, at z = 550, is 250 away along
  // the route and so still nearer than frame 0, which is 300 away. The limit 60 - 5 stops it
  // there.
  ally->procSplineFrame();
  EXPECT_EQ(ally->m_fSplineFrame, 55.0f) << "the farthest nearer frame up to last - 5";
  EXPECT_EQ(ally->getSplineAimPos(), ally->getSplinePos(60.0f));
  // Frame 10 will be the closest but lies behind 40, and the frames after 40 are farther away
  // still, so the frame must stay.
  ally->m_fSplineFrame = 40.0f;
  ally->m_mtxPos = placed({0, 0, 100});
  ally->procSplineFrame();
  EXPECT_EQ(ally->m_fSplineFrame, 40.0f) << "never back";

  struct Row {
    f32 frame;
    bool end;
  };
  // The end begins 6 frames before the last one: 60 - 6 = 54. For the short route the same rule
  // gives 6 - 6 = 0.
  for (const Row row : {Row{53.0f, false}, Row{54.0f, true}, Row{58.0f, true}}) {
    ally->m_fSplineFrame = row.frame;
    EXPECT_EQ(ally->isSplineEnd(), row.end) << row.frame;
  }
  ally->setSplineFile(ally, "route_short.ixo");
  EXPECT_EQ(ally->m_fSplineFrameLast, 6.0f);
  EXPECT_TRUE(ally->isSplineEnd()) << "a route of last frame 6 is done at once";
}

TEST_F(VehicleAlly, ARouteThatCannotBeHadLeavesTheJeepAtItsPlacement) {
  TVehicleAlly* ally = jeep();
  for (const char* name : {"route_nocam.ixo", "no_such_route.ixo"}) {
    // A good route is loaded first each time, so the null animator below shows that a failed load
    // drops the earlier route and does not merely leave an empty field empty.
    ally->setSplineFile(ally, "route.ixo");
    // Cleared so that the count below covers this one failure, which must be reported exactly
    // once.
    console.clear();
    ally->setSplineFile(ally, name);
    EXPECT_TRUE(ally->m_pAnimator == nullptr) << name;
    EXPECT_TRUE(ally->isSplineEnd()) << name;
    ally->m_mtxSpline = placed({7, 8, 9}, 1.0f);
    EXPECT_EQ(ally->getSplinePos(12.0f), (Vec3{7, 8, 9})) << name;
    EXPECT_EQ(count("ally jeep: route"), 1) << name;
  }
}

TEST_F(VehicleAlly, WhileItHasAPriorityTheJeepIsACameraTargetAtTheHeightOfItsOffset) {
  TVehicleAlly* ally = jeep();
  ally->m_mtxPos = placed({10, 2, -30}, 1.0f);
  ally->m_vecCamTargetOffset = {5, 20, 7};  // only its height counts, in the world
  struct Row {
    int priority;
    std::vector<vrtest::CamTarget> targets;
  };
  const Row rows[] = {{0, {}},
                      {-1, {}},
                      {3, {{{10, 22, -30}, 20.0f, 0, 3}}},
                      {1, {{{10, 22, -30}, 20.0f, 0, 1}}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.priority);
    ally->m_iCamTargetPriority = row.priority;
    // Drains what is still recorded, so that the next take returns only what setCamTarget adds. A
    // priority of 0 or less adds nothing; otherwise the height is 2 + 20 = 22, while the offsets 5
    // and 7 leave x and z alone.
    vrtest::takeCamTargets();
    ally->setCamTarget();
    EXPECT_EQ(vrtest::takeCamTargets(), row.targets);
  }
}

TEST_F(VehicleAlly, DriveForceAndBrakeFollowThrottleAndLocalSpeed) {
  TVehicleAlly* ally = jeep();
  struct Row {
    int mode;
    f32 throttle;
    Vec3 local;
  };
  const Row rows[] = {{2, 0.0f, {0, 0, 0}}, {2, 1.0f, {0, 0, 50}}, {1, 0.5f, {3, 0, -20}},
                      {3, 0.0f, {0, 0, 100}}, {5, 9.0f, {0, 0, 10}}, {6, 0.0f, {-4, 0, 200}}};
  for (const Row& row : rows) {
    ally->m_iAIMode = row.mode;
    ally->m_fThrottle = row.throttle;
    ally->m_vecVelocityLocal = row.local;
    // The side force of 1 shows that Brake adds to the force instead of replacing it: with local x
    // = -4 it ends at 1 + 3.6 = 4.6.
    ally->m_vecForce = {1, 0, 0};
    ally->DriveForce();
    // Modes 3, 5 and 6 drive with 1.5 whatever m_fThrottle holds. For mode 3 at speed 100 the
    // drive is 74000, the drag 0.0891 * 100 * 100 = 891, and the force (74000 - 891) / 2000 =
    // 36.5545. The brake then takes 90 off and leaves -53.4455.
    const f32 throttle = row.mode == 3 || row.mode == 5 || row.mode == 6 ? 1.5f : row.throttle;
    const f32 want =
        (throttle * 49333.336f - 0.5f * 0.55f * 0.0012f * 269.99997f * row.local.z * row.local.z) / 2000.0f;
    EXPECT_FLOAT_EQ(ally->m_vecForce.z, want) << row.mode << " " << row.local.z;
    ally->Brake();
    EXPECT_FLOAT_EQ(ally->m_vecForce.z, want - 0.9f * row.local.z);
    EXPECT_FLOAT_EQ(ally->m_vecForce.x, 1.0f - 0.9f * row.local.x);
  }
}

TEST_F(VehicleAlly, ConstructionStartsItsSoundsAndTheBodyFollowsThePosture) {
  // The log has to be open before jeep(), because the sounds are requested during construction.
  audiotest::RequestLogScope log;
  TVehicleAlly* ally = jeep();
  const auto kept = log.of("vrbAudio_request3d_keep_add_base");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].id, TVehicleAlly::kCueEngine);
  const auto once = log.of("vrbAudio_request_add_base");
  ASSERT_EQ(once.size(), 1u);
  EXPECT_EQ(once[0].id, TVehicleAlly::kCueStart);
  EXPECT_NE(ally->m_pCollision, nullptr);
  EXPECT_EQ(ally->m_iTaskID, static_cast<int>(ally->ulHandle));

  ally->m_vecGravity = Vec3::zero;
  ally->m_mtxPos = placed({200, 300, 100});
  world->frame();
  // A segment through the jeep's place at height 300. The hit at 315 lies 15 above the jeep's
  // origin, and after the move to x = -200 the same segment must hit nothing.
  const Vec3 above{200, 340, 100}, below{200, 290, 100};
  EXPECT_NE(vrbGetCollisionL(below, above, -1), 0) << "the box under its new posture";
  EXPECT_NEAR(vrbGetColliPosRef()->y, 315.0f, 1e-3f);
  ally->m_mtxPos = placed({-200, 300, 100});
  world->frame();
  EXPECT_EQ(vrbGetCollisionL(below, above, -1), 0) << "gone from the old place";
  EXPECT_EQ(TVehicleAlly::getVecPos(), (Vec3{-200, 300, 100}));
}

TEST_F(VehicleAlly, DrawPlacesTheTreeAndEachTireOnTopOfItsNode) {
  TVehicleAlly* ally = jeep();
  ASSERT_NE(ally->m_tree.getRoot(), nullptr);
  ally->m_mtxPos = placed({10, 20, 30}, 0.4f);
  // Set by hand and drawn without a frame in between, since Gimmick would rebuild this matrix.
  ally->m_aTire[1].m_mtxLocal = placed({0, 0.5f, 0}, 0.2f);
  ally->draw();
  EXPECT_EQ(ally->m_tree.mtxBase, ally->m_mtxPos);
  auto* node = dynamic_cast<ov::_sSceneNode*>(ally->m_tree.getNodeByName("tire_FR"));
  ASSERT_NE(node, nullptr);
  // The rightmost matrix applies first: the tire's own height and steering, then the offset of its
  // mount, then the posture of the jeep.
  const Mat34 want = ally->m_mtxPos * placed(TVehicleAlly::s_vecTireMount[1]) * ally->m_aTire[1].m_mtxLocal;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(node->mtxW.m[r][c], want.m[r][c], 1e-4f);
  }
}

TEST_F(VehicleAlly, MissingDataLeavesAJeepThatRunsWithoutIt) {
  struct Row {
    const char* name;
    allytest::Files files;
    bool tree;
  };
  const Row rows[] = {{"no model", {false, allytest::Collision::kBox}, false},
                      {"no collision", {true, allytest::Collision::kMissing}, true},
                      {"foreign collision", {true, allytest::Collision::kForeign}, true}};
  for (const Row& row : rows) {
    TVehicleAlly* ally = jeep(row.files);
    EXPECT_EQ(ally->m_tree.getRoot() != nullptr, row.tree) << row.name;
    // A foreign collision file counts as a missing one, and the pointer stays null. The tire still
    // finds the floor below, as ground contact does not need the jeep's own box.
    EXPECT_EQ(ally->m_pCollision != nullptr, row.files.collision == allytest::Collision::kBox) << row.name;
    ally->m_mtxPos = placed({allytest::kFloorX, 0, 0});
    for (int frame = 0; frame < 3; ++frame) world->frame();
    EXPECT_TRUE(ally->m_aTire[0].m_bContact) << row.name;
  }
}

TEST_F(VehicleAlly, TerminationEndsTheRidersAndClearsTheCurrentJeep) {
  TVehicleAlly* ally = jeep();
  TObjBase* rider = new TObjBase;
  // Handles are saved before anything is deleted; afterwards only a lookup by number can tell
  // whether the object is gone.
  const u32 riderHandle = rider->ulHandle;
  ally->m_aiRiderID[2] = static_cast<int>(riderHandle);
  ally->m_aiRiderID[4] = 12345;  // a rider gone before
  delete_VehicleAlly();
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly, nullptr);
  EXPECT_EQ(ov::_sIdManager::get(riderHandle), nullptr);

  TVehicleAlly* first = AllyWorld::make();
  const u32 firstHandle = first->ulHandle;
  ally = AllyWorld::make();  // a factory replaces the current jeep
  EXPECT_EQ(ov::_sIdManager::get(firstHandle), nullptr);
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly, ally);
  ally->biginBroke();
  EXPECT_EQ(TVehicleAlly::m_pVehicleAlly, nullptr);
}

TEST(VehicleAllyFree, FloatNanChackerIsTrueForNaNAndForValuesNearZero) {
  struct Row {
    f32 value;
    bool want;
  };
  // The bound belongs to the range: 0.01 is true and 0.0101 false. Infinity is neither NaN nor
  // near zero, so it gives false.
  const Row rows[] = {{std::numeric_limits<f32>::quiet_NaN(), true}, {0.0f, true}, {0.01f, true},
                      {-0.01f, true}, {0.0101f, false}, {-3.0f, false}, {std::numeric_limits<f32>::infinity(), false}};
  for (const Row& row : rows) EXPECT_EQ(FloatNanChacker(row.value), row.want) << row.value;
}

}  // namespace

}  // namespace vehicle_ally_test
