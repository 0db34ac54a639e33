// The ride vehicle's course following: speed easing, distance and the area
// change at a spline's end, hold, braking lag and the course point.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/tools/AnimWriter.h"
#include "game/player/Vehicle.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"

namespace vehicle_test {

namespace {

using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

constexpr f32 kPi = 3.14159265f;

// Course splines: "line" walks +z one unit a frame over 1000 frames; "circle"
// goes round a circle of radius 100 in 360 frames, looking along its path;
// "short" is a line of 11 frames; "single" has one frame; "nocam" has no
// camera track; "zeroup" is the line with an up vector of zero.
class Vehicle : public ::testing::Test {
 protected:
  void SetUp() override {
    ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
    registerLine("line", 1000, {0, 1, 0}, 1);
    registerLine("short", 11, {0, 1, 0}, 2);
    registerLine("single", 1, {0, 1, 0}, 3);
    registerLine("zeroup", 100, {0, 0, 0}, 4);
    ixo::writer::Animation nocam("nocam", 10, ixo::writer::kEditor);
    ixo::AnimDatabase::registAnimDatabase(ixo::writer::build(nocam), 5);
    ixo::writer::Animation circle("circle", 361, ixo::writer::kEditor);
    ixo::writer::CameraTrack& track = circle.cameras.emplace_back();
    track.name = "cam";
    for (int i = 0; i < 7; i += 6) {
      for (int k : {0, 2}) track.keys[i + k].samples.resize(361);
    }
    for (int f = 0; f <= 360; ++f) {
      const f32 a = static_cast<f32>(f) * kPi / 180.0f;
      const f32 b = static_cast<f32>(f + 1) * kPi / 180.0f;
      track.keys[0].samples[f] = 100.0f * std::sin(a);
      track.keys[2].samples[f] = 100.0f * std::cos(a);
      track.keys[6].samples[f] = 100.0f * std::sin(b);
      track.keys[8].samples[f] = 100.0f * std::cos(b);
    }
    ixo::AnimDatabase::registAnimDatabase(ixo::writer::build(circle), 6);
    g_pBankManager = banks.get();
    *g_dbgConsole.getDebugOutFlag() = true;
    acpVehicle::s_pfnNextArea = &countArea;
    s_iAreas = 0;
  }
  void TearDown() override {
    acpVehicle::s_pfnNextArea = nullptr;
    vehicle.reset();
    g_pBankManager = nullptr;
    ixo::AnimDatabase::terminate();
  }

  static void registerLine(const char* name, int frames, V up, int slot) {
    ixo::writer::Animation line(name, frames, ixo::writer::kEditor);
    ixo::writer::CameraTrack& track = line.cameras.emplace_back();
    track.name = "cam";
    track.upVector = up;
    track.target = {0, 0, 10};
    track.keys[2].samples.resize(frames);
    std::iota(track.keys[2].samples.begin(), track.keys[2].samples.end(), 0.0f);
    track.keys[8].samples = track.keys[2].samples;
    for (f32& z : track.keys[8].samples) z += 10.0f;
    ixo::AnimDatabase::registAnimDatabase(ixo::writer::build(line), slot);
  }
  static void countArea() { ++s_iAreas; }

  acpVehicle& ride(const char* spline) {
    vehicle = std::make_unique<acpVehicle>();
    vehicle->setSplineFile(spline);
    vehicle->init();
    vehicle->exec();  // the first frame settles the speed at 0
    return *vehicle;
  }

  static inline int s_iAreas = 0;
  std::unique_ptr<vrbBankManager> banks = std::make_unique<vrbBankManager>();
  std::unique_ptr<acpVehicle> vehicle;
};

TEST_F(Vehicle, SpeedEasesToTheTargetAndTheDistanceGrowsByIt) {
  acpVehicle& v = ride("line");
  EXPECT_EQ(v.m_vLocalVelocity.z, 0.0f);
  v.setTgtSpeed(216, 0);
  v.exec();
  EXPECT_EQ(v.m_vLocalVelocity.z, -0.99999988f);
  EXPECT_EQ(v.m_fDistance, 0.99999988f);
  v.exec();
  EXPECT_FLOAT_EQ(v.m_fDistance, 2 * 0.99999988f);

  // From -1 to 0 over 4 frames: -0.75, -0.5, then it snaps to 0.
  v.m_vLocalVelocity.z = -1.0f;
  v.m_fTgtSpeed = 1.0f;
  v.m_fSpeedStep = 0.0f;
  v.setTgtSpeed(0, 4);
  EXPECT_EQ(v.m_fSpeedStep, 0.25f);
  const f32 expected[] = {-0.75f, -0.5f, 0.0f};
  for (f32 speed : expected) {
    v.exec();
    EXPECT_EQ(v.m_vLocalVelocity.z, speed);
  }
  EXPECT_EQ(v.m_fSpeedStep, 0.0f);

  // Backwards from distance 0 stays at 0.
  v.m_fDistance = 0.0f;
  v.setTgtSpeed(-216, 0);
  v.exec();
  v.exec();
  EXPECT_EQ(v.m_fDistance, 0.0f);
}

TEST_F(Vehicle, PassingTheLastFrameCarriesTheOvershootOntoTheNextArea) {
  acpVehicle& v = ride("line");
  EXPECT_EQ(v.m_fLastFrame, 999.0f);
  v.m_fDistance = 998.5f;
  v.setTgtSpeed(432, 0);
  v.exec();
  EXPECT_NEAR(v.m_fDistance, 1.5f, 1e-4f);
  EXPECT_EQ(v.m_fDistanceLast, 0.0f);
  EXPECT_EQ(s_iAreas, 1);

  // Landing exactly on the last frame does not wrap.
  v.m_fDistance = 997.0f;
  v.m_fTgtSpeed = 2.0f;
  v.exec();
  EXPECT_EQ(v.m_fDistance, 999.0f);
  EXPECT_EQ(v.m_fDistanceLast, 997.0f);
  EXPECT_EQ(s_iAreas, 1);
}

TEST_F(Vehicle, AHeldVehicleStandsStillThenGoesOn) {
  acpVehicle& v = ride("line");
  v.setTgtSpeed(216, 0);
  v.exec();
  v.exec();
  const V pos = v.m_vPos, eye = v.m_vEyePos, vel = v.m_vVelocity;
  const M world = v.m_mtxWorld;
  const f32 distance = v.m_fDistance;
  v.m_iHold = 30;
  for (int i = 0; i < 30; ++i) {
    v.m_iKind = acpVehicle::KIND_SPLINE;  // waits until the hold ends
    v.exec();
    ASSERT_EQ(v.m_vPos, pos);
    ASSERT_EQ(v.m_vEyePos, eye);
    ASSERT_EQ(v.m_vVelocity, vel);
    ASSERT_EQ(v.m_mtxWorld, world);
    ASSERT_EQ(v.m_fDistance, distance);
    ASSERT_EQ(v.m_iKindLast, acpVehicle::KIND_WALK);
  }
  v.exec();
  EXPECT_GT(v.m_fDistance, distance);
  EXPECT_EQ(v.m_iKindLast, acpVehicle::KIND_SPLINE);
}

TEST_F(Vehicle, BrakingRaisesALagThatLooksAheadAndNodsTheWalk) {
  acpVehicle& v = ride("line");
  v.setTgtSpeed(432, 0);
  for (int i = 0; i < 5; ++i) v.exec();
  const f32 distance = v.m_fDistance;
  v.setTgtSpeed(0, 0);
  v.exec();
  EXPECT_EQ(v.m_fDistance, distance);
  EXPECT_NEAR(v.m_fLag, 1.767f, 1e-5f);
  // The course point is read that much ahead on the line (+z a frame).
  EXPECT_NEAR(v.m_vCoursePos.z, distance + v.m_fLag, 1e-3f);
  EXPECT_EQ(v.m_angle.x, static_cast<s32>(v.m_fLag * 20.0f * 65536.0f / 360.0f + 0.5f) & 0xFFFF);
  f32 peak = v.m_fLag;
  int frames = 0;
  while (v.m_fLag > 0.0f && frames < 2000) {
    v.exec();
    peak = std::fmax(peak, v.m_fLag);
    ++frames;
  }
  EXPECT_GT(peak, 1.767f);
  EXPECT_EQ(v.m_fLag, 0.0f);
  EXPECT_EQ(v.m_angle.x, 0);
}

TEST_F(Vehicle, TheCoursePointIsTheAreaMatrixOnTheSplinesEye) {
  acpVehicle& v = ride("circle");
  v.m_mtxArea = M::unit;
  v.m_mtxArea.m[0][3] = 50.0f;
  v.m_mtxArea.m[1][3] = 7.0f;
  v.m_iKind = acpVehicle::KIND_SPLINE;
  v.setTgtSpeed(216 * 10, 0);
  for (int step = 1; step <= 8; ++step) {
    v.exec();
    const f32 a = v.m_fDistance * kPi / 180.0f;
    EXPECT_NEAR(v.m_vPos.x, 50.0f + 100.0f * std::sin(a), 1e-2f) << step;
    EXPECT_NEAR(v.m_vPos.y, 7.0f, 1e-4f);
    EXPECT_NEAR(v.m_vPos.z, 100.0f * std::cos(a), 1e-2f) << step;
    // Heading along the path: the direction's own yaw.
    const s32 yaw = static_cast<s32>(std::atan2(v.m_vCourseDir.x, v.m_vCourseDir.z) * 10430.378f);
    EXPECT_EQ(v.m_angle.y, yaw);
    EXPECT_NEAR(v.m_mtxWorld.m[0][2], std::sin(yaw * 9.58738e-5f), 1e-5f);
    EXPECT_NEAR(v.m_mtxWorld.m[2][2], std::cos(yaw * 9.58738e-5f), 1e-5f);
    EXPECT_EQ(v.m_mtxPlaced.m[0][3], v.m_vPos.x);
    EXPECT_EQ(v.m_vEyePos, v.m_vPos);  // the spline kind's eye offset is zero
  }
}

TEST_F(Vehicle, TheEyeIsTheOrientedOffsetFromThePosition) {
  acpVehicle& v = ride("circle");
  // The jeep's eye without a game camera looks to the rear: (0, 20, -15.5).
  v.m_iKind = acpVehicle::KIND_JEEP;
  v.setTgtSpeed(216 * 90, 0);
  v.exec();  // a quarter turn: the path heads -z at (100, 0, 0)
  EXPECT_NEAR(v.m_vPos.x, 100.0f, 1e-2f);
  EXPECT_NEAR(v.m_vEyePos.x - v.m_vPos.x, -15.5f * std::sin(v.m_angle.y * 9.58738e-5f), 1e-4f);
  EXPECT_NEAR(v.m_vEyePos.y - v.m_vPos.y, 20.0f, 1e-4f);
  EXPECT_NEAR(v.m_vEyePos.z - v.m_vPos.z, -15.5f * std::cos(v.m_angle.y * 9.58738e-5f), 1e-4f);
}

TEST_F(Vehicle, TheTiltIsTheUpAxisInThePathCamerasFrame) {
  struct Case {
    const char* spline;
    V up;        // the camera's up
    V ahead;     // target minus eye
    V tilt;      // by hand: (r.y, v.y, b.y) with b = -ahead / |ahead|,
                 // r = up x b normalised, v = b x r
  };
  const f32 s30 = 0.5f, c30 = 0.8660254f, h = 0.70710678f;
  const f32 s20 = 0.34202014f, c20 = 0.93969262f;
  const Case cases[] = {
      // Level along +z: right is -x, the spline's up is the camera's up.
      {"level", {0, 1, 0}, {0, 0, 10}, {0, 1, 0}},
      // A zero up is taken as +y.
      {"zero up", {0, 0, 0}, {0, 0, 10}, {0, 1, 0}},
      // Banked about the view: r = (-c, s, 0), v = (s, c, 0).
      {"banked 30", {s30, c30, 0}, {0, 0, 10}, {s30, c30, 0}},
      {"banked -45", {-h, h, 0}, {0, 0, 10}, {-h, h, 0}},
      // Climbing 20 degrees: b = (0, -s, -c), r = (-1, 0, 0), v = (0, c, -s).
      {"climbing 20", {0, 1, 0}, {0, 10 * s20, 10 * c20}, {0, c20, -s20}},
      // An up along the view has no frame: the tilt keeps its last value.
      {"up along the view", {0, 0, 1}, {0, 0, 10}, {9, 9, 9}},
  };
  u32 slot = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spline);
    ixo::writer::Animation line(c.spline, 20, ixo::writer::kEditor);
    ixo::writer::CameraTrack& track = line.cameras.emplace_back();
    track.name = "cam";
    track.upVector = c.up;
    track.target = {c.ahead.x, c.ahead.y, 0};
    for (int f = 0; f < 20; ++f) {
      track.keys[2].samples.push_back(static_cast<f32>(f));
      track.keys[8].samples.push_back(static_cast<f32>(f) + c.ahead.z);
    }
    ixo::AnimDatabase::registAnimDatabase(ixo::writer::build(line), slot++);
    acpVehicle& v = ride(c.spline);
    V pos, dir, tilt{9, 9, 9};
    v.getSplinePos(3.0f, &pos, &dir, &tilt);
    EXPECT_NEAR(tilt.x, c.tilt.x, 1e-6f);
    EXPECT_NEAR(tilt.y, c.tilt.y, 1e-6f);
    EXPECT_NEAR(tilt.z, c.tilt.z, 1e-6f);
    EXPECT_EQ(pos, (V{0, 0, 3}));
    EXPECT_NEAR(dir.y, c.ahead.y, 1e-5f);
    EXPECT_NEAR(dir.z, c.ahead.z, 1e-5f);
  }
}

TEST_F(Vehicle, ASplineThatCannotBeFollowedKeepsTheCurrentOne) {
  acpVehicle& v = ride("short");
  for (const char* bad : {"missing", "nocam", "single"}) {
    v.setSplineFile(bad);
    EXPECT_EQ(v.m_fLastFrame, 10.0f) << bad;
  }
  v.setTgtSpeed(216, 0);
  v.exec();
  EXPECT_NEAR(v.m_vPos.z, 1.0f, 1e-5f);

  // With no spline at all the vehicle stays where it is.
  vehicle = std::make_unique<acpVehicle>();
  vehicle->setSplineFile("missing");
  vehicle->init();
  vehicle->m_iKind = acpVehicle::KIND_SPLINE;  // no ground to fall on
  vehicle->setTgtSpeed(216, 0);
  vehicle->exec();
  vehicle->exec();
  EXPECT_EQ(vehicle->m_fDistance, 0.0f);
  EXPECT_EQ(vehicle->m_vPos, V::zero);
}

TEST_F(Vehicle, AKindChangeClearsPitchAndRollUnlessBetweenWalkAndClimb) {
  struct Case {
    s32 from, to;
    bool keeps;
    bool elephant;
  };
  const Case cases[] = {{acpVehicle::KIND_WALK, acpVehicle::KIND_CLIMB, true, false},
                        {acpVehicle::KIND_CLIMB, acpVehicle::KIND_WALK, true, false},
                        {acpVehicle::KIND_CLIMB, acpVehicle::KIND_JEEP, false, false},
                        {acpVehicle::KIND_WALK, acpVehicle::KIND_ELEPHANT, false, true},
                        {acpVehicle::KIND_JEEP, acpVehicle::KIND_ELEPHANT, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    acpVehicle& v = ride("line");
    v.m_iKind = c.from;
    v.exec();
    v.m_iKind = c.to;
    v.m_iSubMode = 4;
    v.m_iSubModeLast = 4;
    v.m_angle.x = 300;
    v.m_angle.z = 200;
    v.calc_vehicle();
    // The kind's step ran on the orientation the change left (the kinds
    // then set their own roll).
    EXPECT_EQ(v.m_mtxWorld.m[1][0] != 0.0f, c.keeps);
    EXPECT_EQ(v.m_iKindLast, c.to);
    // Kinds without seats leave the last sub mode as the change set it.
    if (c.to == acpVehicle::KIND_CLIMB || c.to == acpVehicle::KIND_JEEP) {
      EXPECT_EQ(v.m_iSubModeLast, -1);
    }
    EXPECT_EQ(v.m_iSubMode, c.elephant ? -1 : 4);
    if (c.elephant) {
      // The elephant keeps the walk's eye until a sub mode comes.
      EXPECT_EQ(v.m_vEyeOffset.y, 18.0f);
      EXPECT_EQ(v.m_fPhase2, 1.0f);
    }
  }
}

TEST_F(Vehicle, TheKindsStepSeesThisFramesHeadingWithThePitchAndRollTheChangeLeft) {
  // Yaw 45 degrees, pitch and roll in angle units; the orientation's x and
  // z columns worked out from Ry x Rx x Rz by hand.
  constexpr s32 kYaw = 8192, kPitch = 2000, kRoll = 3000;
  struct Case {
    s32 from, to;
    bool keeps;
  };
  const Case cases[] = {{acpVehicle::KIND_JEEP, acpVehicle::KIND_JEEP, true},
                        {acpVehicle::KIND_WALK, acpVehicle::KIND_CLIMB, true},
                        {acpVehicle::KIND_CLIMB, acpVehicle::KIND_JEEP, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    acpVehicle& v = ride("line");  // heads +z: yaw 0 so far
    v.m_iKind = c.from;
    v.exec();
    v.m_iKind = c.to;
    v.m_angle = {kPitch, kYaw, kRoll};
    v.calc_vehicle();
    const f32 y = kYaw * 9.58738e-5f;
    const f32 p = c.keeps ? kPitch * 9.58738e-5f : 0.0f;
    const f32 r = c.keeps ? kRoll * 9.58738e-5f : 0.0f;
    const f32 x[3] = {std::cos(y) * std::cos(r) + std::sin(y) * std::sin(r) * std::sin(p), std::sin(r) * std::cos(p),
                      -std::sin(y) * std::cos(r) + std::cos(y) * std::sin(r) * std::sin(p)};
    const f32 z[3] = {std::cos(p) * std::sin(y), -std::sin(p), std::cos(p) * std::cos(y)};
    for (int row = 0; row < 3; ++row) {
      EXPECT_NEAR(v.m_mtxWorld.m[row][0], x[row], 1e-5f) << row;
      EXPECT_NEAR(v.m_mtxWorld.m[row][2], z[row], 1e-5f) << row;
      EXPECT_EQ(v.m_mtxWorld.m[row][3], 0.0f) << row;
    }
  }
}

TEST_F(Vehicle, ResetPutsItBackOnTheCourseKeepingDistanceAndTarget) {
  acpVehicle& v = ride("circle");
  v.setTgtSpeed(216 * 30, 0);
  v.exec();
  v.m_angle.x = 500;
  v.m_vPos = {1, 2, 3};
  v.reset();
  EXPECT_FLOAT_EQ(v.m_fDistance, 30.0f * 0.99999988f);
  EXPECT_FLOAT_EQ(v.m_fTgtSpeed, 30.0f * 216.0f * 0.0046296292f);
  EXPECT_EQ(v.m_vLocalVelocity.z, 0.0f) << v.m_fLastFrame << " " << v.m_strSpline;
  EXPECT_EQ(v.m_vVelocity, V::zero);
  EXPECT_EQ(v.m_angle.x, 0);
  EXPECT_EQ(v.m_vPos, v.m_vPrevPos);
  EXPECT_NEAR(v.m_vPos.x, 100.0f * std::sin(v.m_fDistance * kPi / 180.0f), 1e-2f);
  EXPECT_EQ(v.m_mtxReference, v.m_mtxWorld);
  EXPECT_EQ(v.m_iResets, 1);
}

// A vehicle used in one game and set up again for the next starts its kind
// state afresh: the boat's motor straight, no eye blend under way.
TEST_F(Vehicle, InitClearsTheKindStateOfAUsedVehicle) {
  acpVehicle& v = ride("line");
  v.m_fMotorAngle = 0.5f;
  v.m_vEyeStart = {1, 2, 3};
  v.m_vEyeTarget = {4, 5, 6};
  v.m_fBob = 1.0f;
  v.init();
  EXPECT_EQ(v.m_fMotorAngle, 0.0f);
  EXPECT_EQ(v.m_vEyeStart, V::zero);
  EXPECT_EQ(v.m_vEyeTarget, V::zero);
  EXPECT_EQ(v.m_fBob, 0.0f);
}

}  // namespace

namespace {

// The vehicle built after a stage manager, as the play loop builds them:
// its receivers take the stage events the manager delivers.
class VehicleEvents : public Vehicle {
 protected:
  void SetUp() override {
    Vehicle::SetUp();
    stage = std::make_unique<VRBStageManager>();
    acpVehicle::s_pfnNextArea = &countArea;
  }
  void TearDown() override {
    vehicle.reset();
    stage.reset();
    Vehicle::TearDown();
  }

  std::vector<std::string> receivers() const {
    std::vector<std::string> names;
    for (acpLinkList* l = stage->head; l != nullptr; l = l->next) names.emplace_back(static_cast<VRBEventModule*>(l)->name);
    return names;
  }
  // Delivers a record to its receivers as the stage manager's table does.
  bool send(const char* name, s32 command, std::initializer_list<s32> words) {
    SM_EVENT_DATA_TBL record = {0, 0, 0.0f, -1.0f, name, {}, command};
    int i = 0;
    for (s32 w : words) record.p[i++] = w;
    return stage->call_event(&record);
  }
  static s32 word(f32 f) { return std::bit_cast<s32>(f); }

  std::unique_ptr<VRBStageManager> stage;
};

TEST_F(VehicleEvents, TheFiveReceiversAreListedFromConstructionToTerminate) {
  const std::vector<std::string> own = receivers();
  acpVehicle& v = ride("line");
  std::vector<std::string> want = own;
  for (const char* name : {"vrbVehicle", "vrbVehicleSound", "vrbVehicleType", "vrbShader", "vrbShaderLS"}) {
    want.emplace_back(name);
  }
  EXPECT_EQ(receivers(), want);
  v.terminate();
  EXPECT_EQ(receivers(), own);
  EXPECT_EQ(v.m_pEventVehicle, nullptr);
  v.terminate();
  vehicle.reset();
  EXPECT_EQ(receivers(), own);
}

TEST_F(VehicleEvents, TheSpeedCommandEasesAsSetTgtSpeedDoes) {
  struct Case {
    const char* what;
    f32 from;       // speed before the command
    f32 target;     // word 4
    f32 frames;     // word 5
    std::vector<f32> speeds;  // the speed in the frames that follow
  };
  const Case cases[] = {
      {"at once", 0.0f, 216.0f, 0.0f, {-0.99999988f, -0.99999988f}},
      {"over four frames", -1.0f, 0.0f, 4.0f, {-0.75f, -0.5f, 0.0f, 0.0f}},
      {"backwards from the start", 0.0f, -216.0f, 0.0f, {0.99999988f, 0.99999988f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    acpVehicle& v = ride("line");
    v.m_vLocalVelocity.z = c.from;
    v.m_fTgtSpeed = -c.from;
    v.m_fSpeedStep = 0.0f;
    const f32 start = v.m_fDistance;
    ASSERT_TRUE(send("vrbVehicle", 1, {0, 0, 0, 0, word(c.target), word(c.frames)}));
    f32 distance = start;
    for (f32 speed : c.speeds) {
      v.exec();
      EXPECT_EQ(v.m_pEventVehicle->command, VRBEventModule::IDLE);
      EXPECT_EQ(v.m_vLocalVelocity.z, speed);
      distance = std::fmax(distance - speed, 0.0f);
      EXPECT_FLOAT_EQ(v.m_fDistance, distance);
    }
    EXPECT_EQ(v.m_fSpeedStep, 0.0f);
  }
}

TEST_F(VehicleEvents, AHoldFreezesTheVehicleAndAKindCommandWaitsForItsEnd) {
  acpVehicle& v = ride("line");
  ASSERT_TRUE(send("vrbVehicle", 1, {0, 0, 0, 0, word(216.0f), 0}));
  v.exec();
  v.exec();
  ASSERT_TRUE(send("vrbVehicle", 3, {30}));
  v.exec();  // takes the hold: this frame already stands
  const V pos = v.m_vPos, eye = v.m_vEyePos, vel = v.m_vVelocity;
  const M world = v.m_mtxWorld, reference = v.m_mtxReference;
  ASSERT_TRUE(send("vrbVehicleType", 1, {acpVehicle::KIND_SPLINE, 2}));
  for (int i = 1; i < 30; ++i) {
    v.exec();
    ASSERT_EQ(v.m_vPos, pos) << i;
    ASSERT_EQ(v.m_vEyePos, eye);
    ASSERT_EQ(v.m_vVelocity, vel);
    ASSERT_EQ(v.m_mtxWorld, world);
    ASSERT_EQ(v.m_mtxReference, reference);
    ASSERT_EQ(v.m_iKind, acpVehicle::KIND_WALK);
    // The kind receiver stays busy: a second record would wait.
    ASSERT_FALSE(send("vrbVehicleType", 1, {acpVehicle::KIND_JEEP, 0}));
  }
  v.exec();
  EXPECT_EQ(v.m_iKind, acpVehicle::KIND_SPLINE);
  EXPECT_EQ(v.m_iKindLast, acpVehicle::KIND_SPLINE);
  EXPECT_EQ(v.m_iSubMode, 2);
  EXPECT_EQ(v.m_pEventType->command, VRBEventModule::IDLE);
  EXPECT_GT(v.m_vPos.z, pos.z);
}

TEST_F(VehicleEvents, SoundAndShaderRecordsNeverWait) {
  acpVehicle& v = ride("line");
  for (int frame = 0; frame < 3; ++frame) {
    for (const char* name : {"vrbVehicleSound", "vrbShader", "vrbShaderLS"}) EXPECT_TRUE(send(name, 1, {frame}));
    v.exec();
  }
  // A held vehicle still takes the shader records, not the sound one.
  v.m_iHold = 5;
  for (const char* name : {"vrbVehicleSound", "vrbShader", "vrbShaderLS"}) EXPECT_TRUE(send(name, 1, {}));
  v.exec();
  EXPECT_EQ(v.m_pEventShader->command, VRBEventModule::IDLE);
  EXPECT_EQ(v.m_pEventShaderLS->command, VRBEventModule::IDLE);
  EXPECT_EQ(v.m_pEventSound->command, 1);
}

}  // namespace

}  // namespace vehicle_test
