// The movement kinds: the step bob, the look-dependent eye, the tube's
// swing, the climb's sway, the helicopter's and the elephant's eye blends.
// Without a collision world every probe misses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "game/player/Vehicle.h"
#include "game/shell/debug/Console.h"

namespace vehicle_kinds_test {

namespace {

using V = ov::_sSerial::_sVector3d;

TEST(VehicleStepBob, RisesOverHalfTheStepFallsOverTheNextAndRests) {
  struct Case {
    f32 speed, phaseBefore, phaseAfter, bob;
  };
  const Case cases[] = {
      {0.01f, 0.3f, 0.0f, 0.0f},    // at or below 0.01: no step
      {-0.005f, 0.7f, 0.0f, 0.0f},
      {-1.5f, 0.0f, 0.5f, 2.0f},    // half a step: the full amplitude
      {1.5f, 0.0f, 0.5f, 2.0f},     // the size of the speed counts
      {-0.75f, 0.0f, 0.25f, 2.0f * 0.70710677f},
      {-0.9f, 0.95f, 0.25f, 2.0f * 0.70710677f},  // wraps past 1
      {-0.03f, 0.9167f, 0.9267f, 0.0f},  // the last 0.0833 rests
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " phase " << c.phaseBefore);
    f32 phase = c.phaseBefore;
    const f32 bob = vrbVehicleStepBob(c.speed, 3.0f, 2.0f, &phase);
    EXPECT_NEAR(phase, c.phaseAfter, 1e-5f);
    EXPECT_NEAR(bob, c.bob, 1e-5f);
  }
}

TEST(VehicleLookEye, JeepAndBoatEyesFollowWhereTheCameraLooks) {
  struct Case {
    bool boat;
    f32 s;
    int screenMode;
    V eye;
  };
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const Case cases[] = {
      {false, 0.0f, 0, {0, 20, -15.5f}},       // to the rear
      {false, 1.0f, 0, {0, 23, -0.5f}},        // to the front
      {false, -1.0f, 0, {0, 23, -0.5f}},
      {false, 0.5f, 0, {-6, 20, -8}},          // sideways
      {false, -0.5f, 0, {6, 20, -8}},
      {false, 0.05f, 0, {-3, 20, -14.75f}},    // inside the rear band
      {false, 0.885f, 0, {-6, 21.5f, -2.225f}},  // halfway up to the front height
      {false, nan, 0, {0, 20, -15.5f}},        // a NaN quotient counts as 0
      {true, 0.0f, 0, {0, 14, -23}},
      {true, 1.0f, 0, {0, 10, 32}},
      {true, 0.5f, 0, {-5.5f, 8, 4.5f}},
      {true, 0.5f, 1, {5.5f * -1, 9, 4.5f}},
      {true, 0.09f, 0, {-4.95f, 11, -18.05f}},
      {true, 0.09f, 3, {-4.95f, 11.5f, -18.05f}},
      {true, -0.915f, 2, {5.5f, 9.5f, 27.325f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.boat ? "boat" : "jeep") << " s " << c.s << " mode " << c.screenMode);
    const V eye = vrbVehicleLookEye(c.boat, c.s, c.screenMode);
    EXPECT_NEAR(eye.x, c.eye.x, 1e-4f);
    EXPECT_NEAR(eye.y, c.eye.y, 1e-4f);
    EXPECT_NEAR(eye.z, c.eye.z, 1e-4f);
  }
}

// A vehicle without a course or world: the kinds run on a course point set
// by hand, level, looking along +z.
class VehicleKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    v.m_vCourseDir = {0, 0, 10};
    v.m_vCourseTilt = {0, 1, 0};
  }
  // One frame of the current kind as the course-following step runs it.
  void frame() {
    v.exec();
  }
  acpVehicle v;
};

TEST_F(VehicleKinds, TubeSwingPushedOnceOscillatesAboutZeroAndDiesAway) {
  v.m_iKind = v.m_iKindLast = acpVehicle::KIND_TUBE;
  v.m_fPhase = 0.0f;
  v.m_fPhase2 = 0.01f;  // the push
  int crossings = 0;
  f32 last = 0.0f, early = 0.0f;
  for (int i = 0; i < 3000; ++i) {
    v.calc_tube(0);
    if ((v.m_fPhase > 0.0f) != (last > 0.0f) && i > 0) ++crossings;
    last = v.m_fPhase;
    if (i < 200) early = std::fmax(early, std::fabs(v.m_fPhase));
    EXPECT_EQ(v.m_vPos.y, 0.0f);  // no hit: on the course point
  }
  EXPECT_GE(crossings, 2);
  EXPECT_GT(early, 0.05f);
  EXPECT_LT(std::fabs(v.m_fPhase), 1e-4f);
  EXPECT_EQ(v.m_vEyeOffset.y, 10.0f);
  // Roll is the tilt turned by the swing: a quarter turn rolls 90 degrees.
  v.m_fPhase = 0.25f;
  v.m_fPhase2 = 0.0f;
  v.calc_tube(0);
  EXPECT_NEAR(v.m_angle.z, -16384, 2);
  // The first frame clears the swing.
  v.calc_tube(1);
  EXPECT_EQ(v.m_fPhase, 0.0f);
  EXPECT_EQ(v.m_angle.z, 0);
}

TEST_F(VehicleKinds, TubeTakesItsYawFromTheCourseAlone) {
  v.m_vCourseDir = {10, 0, 0};
  v.m_angle.y = 1234;  // what an offset yaw would have set
  v.calc_tube(1);
  EXPECT_EQ(v.m_angle.y, 16384);
}

TEST_F(VehicleKinds, ClimbStandingStillRunsItsPhaseDownToRest) {
  v.m_fPhase = 0.35f;
  v.m_vLocalVelocity.z = 0.0f;
  const f32 phases[] = {0.25f, 0.15f, 0.05f, 0.0f, 0.0f};
  for (f32 phase : phases) {
    v.calc_climb(0);
    EXPECT_NEAR(v.m_fPhase, phase, 1e-6f);
  }
  // sway 0, lift -3, push 0 about the course point
  EXPECT_NEAR(v.m_vPos.x, 0.0f, 1e-6f);
  EXPECT_NEAR(v.m_vPos.y, -3.0f, 1e-6f);
  EXPECT_NEAR(v.m_vPos.z, 0.0f, 1e-6f);
  // Moving: a quarter step sways 4 right, lifts 1 and pushes 5 ahead.
  v.m_fPhase = 0.0f;
  v.m_vLocalVelocity.z = -1.5f;
  v.calc_climb(0);
  EXPECT_NEAR(v.m_vPos.x, 4.0f, 1e-5f);
  EXPECT_NEAR(v.m_vPos.y, 1.0f, 1e-5f);
  EXPECT_NEAR(v.m_vPos.z, 5.0f, 1e-5f);
}

TEST_F(VehicleKinds, HelicopterBlendsItsEyeToTheSeatOfItsSubMode) {
  struct Case {
    s32 subMode;
    int frames;
    V seat;
  };
  const Case cases[] = {
      {1, 50, {-7, 20, 0}}, {4, 100, {40, 20, 0}}, {3, 50, {0, -10, 0}}, {9, 50, {0, 20, 0}}, {-2, 50, {0, 20, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sub mode " << c.subMode);
    v.m_iSubMode = 2;
    v.m_iSubModeLast = -1;  // the first frame of the kind: the seat at once
    v.calc_heli(1);
    EXPECT_EQ(v.m_vEyeOffset, (V{7, 20, 0}));
    v.m_iSubMode = c.subMode;
    for (int i = 0; i < c.frames - 1; ++i) v.calc_heli(0);
    EXPECT_GT(std::fabs(v.m_vEyeOffset.x - c.seat.x) + std::fabs(v.m_vEyeOffset.y - c.seat.y), 1e-3f);
    v.calc_heli(0);
    EXPECT_NEAR(v.m_vEyeOffset.x, c.seat.x, 1e-3f);
    EXPECT_NEAR(v.m_vEyeOffset.y, c.seat.y, 1e-3f);
    // The blend may pass 1 once before it is held there.
    v.calc_heli(0);
    v.calc_heli(0);
    EXPECT_EQ(v.m_vEyeOffset, c.seat);
  }
}

TEST_F(VehicleKinds, ElephantWaitsAFrameAfterAKindChangeThenTakesItsSeat) {
  v.m_iKind = acpVehicle::KIND_ELEPHANT;
  v.m_iSubMode = 2;
  v.m_iSubModeLast = -1;
  v.m_vEyeOffset = {1, 2, 3};
  v.m_angle.x = 100;
  v.m_angle.z = 200;
  v.calc_elephant(1);
  EXPECT_EQ(v.m_vEyeOffset, (V{1, 2, 3}));
  EXPECT_EQ(v.m_fPhase2, 1.0f);
  v.calc_elephant(0);
  EXPECT_EQ(v.m_vEyeOffset, (V{0, 34.8f, -10}));
  // Sub mode 2 does not walk: pitch and roll stay.
  EXPECT_EQ(v.m_angle.x, 100);
  EXPECT_EQ(v.m_angle.z, 200);
  // A new sub mode blends over 50 frames.
  v.m_iSubMode = 0;
  v.calc_elephant(0);
  EXPECT_NEAR(v.m_vEyeOffset.z, -10.0f * 0.98f, 1e-4f);
}

}  // namespace

}  // namespace vehicle_kinds_test
