// The movement kinds over collision grounds made by the collision data
// writer: a long ride whose stage events change the kind every 300 frames,
// the boat on a water plane beside a shallow shore, and the tube in its
// channel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <numeric>

#include "anim/AnimDatabase.h"
#include "anim/tools/AnimWriter.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/player/Vehicle.h"
#include "game/shell/BankManager.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"

namespace vehicle_ride_test {

namespace {

using V = ov::_sSerial::_sVector3d;
using vrbColliTools::DivisionBuilder;
constexpr f32 kPi = std::numbers::pi_v<f32>;

// The cell edge of the grounds: a plane is cut into cells, since a
// triangle lives in the cell of its centroid.
constexpr f32 kCell = 100.0f;

// Level planes of one colour and height over cells from (x0, z0), nx by nz.
void cells(DivisionBuilder& b, u32 colour, f32 y, f32 x0, f32 z0, int nx, int nz) {
  for (int z = 0; z < nz; ++z) {
    for (int x = 0; x < nx; ++x) {
      const f32 cx = x0 + kCell * static_cast<f32>(x), cz = z0 + kCell * static_cast<f32>(z);
      b.plane(colour, y, cx, cz, cx + kCell, cz + kCell);
    }
  }
}

// The play's collision world with one land module of the test's ground, and
// a course "course" along +z at height 0, a unit a frame.
class VehicleRide : public ::testing::Test {
 protected:
  void SetUp() override {
    *g_dbgConsole.getDebugOutFlag() = true;
    ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
    ixo::writer::Animation line("course", kFrames, ixo::writer::kEditor);
    ixo::writer::CameraTrack& track = line.cameras.emplace_back();
    track.name = "cam";
    track.target = {0, 0, 10};
    track.keys[2].samples.resize(kFrames);
    std::iota(track.keys[2].samples.begin(), track.keys[2].samples.end(), 0.0f);
    track.keys[8].samples = track.keys[2].samples;
    for (f32& z : track.keys[8].samples) z += 10.0f;
    ixo::AnimDatabase::registAnimDatabase(ixo::writer::build(line), 1);
    g_pBankManager = banks.get();
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    stage = std::make_unique<VRBStageManager>();
  }
  void TearDown() override {
    vehicle.reset();
    stage.reset();
    land.reset();
    delete_CollisionManager();
    g_pBankManager = nullptr;
    ixo::AnimDatabase::terminate();
    *g_dbgConsole.getDebugOutFlag() = false;
  }
  void setGround(const DivisionBuilder& b) {
    VRBPal::CollisionDivObject* ground = b.build();
    land = std::make_unique<VRBCollisionLandModule>(ground, "ground");
    ground->unlink();
    land->setMatrixPtr(&ov::_sSerial::_sMatrix34::unit, 0);
  }
  // A vehicle on the course at distance 0, after its first frame.
  acpVehicle& ride() {
    vehicle = std::make_unique<acpVehicle>();
    vehicle->setSplineFile("course");
    vehicle->init(0);
    vehicle->exec();
    return *vehicle;
  }
  // A "vrbVehicleType" record as the stage's table delivers it.
  void sendKind(s32 kind, s32 subMode) {
    SM_EVENT_DATA_TBL record = {0, 0, 0.0f, -1.0f, "vrbVehicleType", {}, 1};
    record.p[0] = kind;
    record.p[1] = subMode;
    ASSERT_TRUE(stage->call_event(&record));
  }

  static constexpr int kFrames = 2600;
  std::unique_ptr<vrbBankManager> banks = std::make_unique<vrbBankManager>();
  _acpTaskManager tasks;
  std::unique_ptr<VRBStageManager> stage;
  std::unique_ptr<VRBCollisionLandModule> land;
  std::unique_ptr<acpVehicle> vehicle;
};

bool finite(const V& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST_F(VehicleRide, ALongRideChangingKindEvery300FramesStaysFiniteAndContinuous) {
  // Land at 0 along the course, but for the boat's stretch (z 600 to 900):
  // water at 0 over a bottom 20 down.
  DivisionBuilder b(-100.0f, -100.0f, kCell, kCell, 2, 27);
  cells(b, vrbColliTools::kColourGround, 0.0f, -100.0f, -100.0f, 2, 7);
  cells(b, vrbColliTools::kColourGround, -20.0f, -100.0f, 600.0f, 2, 3);
  cells(b, vrbColliTools::kColourWater, 0.0f, -100.0f, 600.0f, 2, 3);
  cells(b, vrbColliTools::kColourGround, 0.0f, -100.0f, 900.0f, 2, 17);
  setGround(b);
  acpVehicle& v = ride();
  v.setTgtSpeed(216.0f, 0.0f);  // a course frame a frame
  const s32 kinds[] = {acpVehicle::KIND_WALK,  acpVehicle::KIND_JEEP,     acpVehicle::KIND_BOAT,
                       acpVehicle::KIND_TUBE,  acpVehicle::KIND_CLIMB,    acpVehicle::KIND_ELEPHANT,
                       acpVehicle::KIND_HELI,  acpVehicle::KIND_WALK};
  // The course step is 1 a frame; the springs and the kinds' sways move
  // the body within 6 either side of where it rests.
  const f32 kStep = 1.0f + 12.0f;
  V last = v.m_vPos;
  f32 largest[8] = {};
  for (int part = 0; part < 8; ++part) {
    sendKind(kinds[part], part == 6 ? 2 : 0);
    for (int frame = 0; frame < 300; ++frame) {
      v.exec();
      SCOPED_TRACE(testing::Message() << "kind " << kinds[part] << " frame " << frame);
      ASSERT_TRUE(finite(v.m_vPos));
      ASSERT_TRUE(finite(v.m_vEyePos));
      ASSERT_TRUE(finite(v.m_vEyeOffset));
      const f32 jump = ov::_sSerial::length(v.m_vPos - last);
      largest[part] = std::fmax(largest[part], jump);
      ASSERT_LE(jump, kStep);
      last = v.m_vPos;
    }
    EXPECT_EQ(v.m_iKind, kinds[part]);
    if (kinds[part] == acpVehicle::KIND_BOAT) {
      EXPECT_GT(v.m_vPos.y, -6.0f) << "the boat floats on the water, not on the bottom";
    }
  }
  EXPECT_NEAR(v.m_fDistance, 2400.0f, 1.0f) << "the ride went the whole way";
  for (int part = 0; part < 8; ++part) EXPECT_GT(largest[part], 0.5f) << "kind " << kinds[part] << " moves";
}

TEST_F(VehicleRide, TheTubeSitsWhereTheSegmentBelowItHitsItsChannel) {
  // A channel along z: floor at -30 on x = 0, walls rising one to one to 0
  // at x = +-30.
  DivisionBuilder b(-100.0f, -100.0f, kCell, kCell, 2, 3);
  std::vector<f32> heights;
  for (int z = 0; z <= 20; ++z) {
    for (f32 h : {0.0f, -10.0f, -20.0f, -30.0f, -20.0f, -10.0f, 0.0f}) heights.push_back(h);
  }
  b.heightfield(vrbColliTools::kColourGround, -30.0f, 0.0f, 10.0f, 6, 20, heights);
  setGround(b);
  acpVehicle& v = ride();
  v.m_iKind = v.m_iKindLast = acpVehicle::KIND_TUBE;
  v.m_vCourseDir = {0, 0, 10};
  v.m_vCourseTilt = {0, 1, 0};
  struct Case {
    const char* what;
    V course;
    f32 swing;  // turns
    V at;
  };
  const Case cases[] = {
      {"hanging straight: on the floor", {0, 0, 100}, 0.0f, {0, -30, 100}},
      {"swung an eighth of a turn: on the left wall", {0, 0, 100}, 0.125f, {-15, -15, 100}},
      {"swung the other way: on the right wall", {0, 0, 100}, -0.125f, {15, -15, 100}},
      {"off the course side: across the floor", {10, 0, 50}, 0.0f, {10, -20, 50}},
      {"beyond the channel: on the course point", {0, 0, 500}, 0.125f, {0, 0, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    v.m_vCoursePos = c.course;
    v.m_fPhase = c.swing;
    v.m_fPhase2 = 0.0f;
    v.m_fGroundSpeedY = 5.0f;
    v.calc_tube(0);
    EXPECT_NEAR(v.m_vPos.x, c.at.x, 0.01f);
    EXPECT_NEAR(v.m_vPos.y, c.at.y, 0.01f);
    EXPECT_NEAR(v.m_vPos.z, c.at.z, 0.01f);
    EXPECT_EQ(v.m_fGroundSpeedY, 0.0f);
    EXPECT_EQ(v.m_CheckModule.m_iType, 0xA100);
  }
  // Ridden down the channel, a swing started by a sideways jolt stays in
  // the channel and dies away.
  v.m_iKindLast = -1;
  v.setTgtSpeed(216.0f, 0.0f);
  v.exec();
  v.m_fPhase2 = 0.005f;
  f32 early = 0.0f;
  for (int i = 0; i < 1200 && v.m_fDistance < 180.0f; ++i) {
    v.exec();
    if (i < 100) early = std::fmax(early, std::fabs(v.m_fPhase));
    ASSERT_GE(v.m_vPos.y, -30.01f) << i;
    ASSERT_LE(std::fabs(v.m_vPos.x), 30.0f) << i;
  }
  EXPECT_GT(early, 0.03f);
  EXPECT_LT(std::fabs(v.m_fPhase), early * 0.5f);
}

TEST_F(VehicleRide, TheBoatRunsItsWavesBackwardWhenFastAndKeepsItsMotorTurning) {
  acpVehicle& v = ride();
  v.m_iKind = v.m_iKindLast = acpVehicle::KIND_BOAT;
  // The first frame clears both phases and the springs before its step.
  v.m_fPhase = 0.5f;
  v.m_fPhase2 = 0.7f;
  for (int i = 0; i < 4; ++i) v.m_fSpringHeight[i] = v.m_fSpringSpeed[i] = 1.0f;
  v.m_vLocalVelocity.z = 0.0f;
  v.calc_boat(1);
  EXPECT_FLOAT_EQ(v.m_fPhase, 0.01f);
  EXPECT_FLOAT_EQ(v.m_fPhase2, 0.004f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v.m_fSpringHeight[i], 0.0f);
    EXPECT_EQ(v.m_fSpringSpeed[i], 0.0f);
  }
  // Faster than 0.7 course frames a frame: the phase runs backward and
  // stays within (-1, 0]; slower it runs forward.
  struct Case {
    f32 speed;
    int direction;
  };
  for (const Case c : {Case{-0.8f, -1}, {-2.1f, -1}, {-0.35f, 1}}) {
    SCOPED_TRACE(c.speed);
    v.m_fPhase = 0.0f;
    v.m_vLocalVelocity.z = c.speed;
    int backward = 0, forward = 0;
    for (int i = 0; i < 3000; ++i) {
      const f32 before = v.m_fPhase;
      v.calc_boat(0);
      ASSERT_GT(v.m_fPhase, -1.0f);
      ASSERT_LT(v.m_fPhase, 1.0f);
      if (c.direction < 0) {
        ASSERT_LE(v.m_fPhase, 0.0f);
      }
      backward += v.m_fPhase < before && before - v.m_fPhase < 0.5f ? 1 : 0;
      forward += v.m_fPhase > before && v.m_fPhase - before < 0.5f ? 1 : 0;
    }
    EXPECT_EQ(backward > 0, c.direction < 0);
    EXPECT_EQ(forward > 0, c.direction > 0);
  }
  // The motor: 10 % a frame toward 30 times the yaw change in radians, the
  // change wrapped to half a turn either way.
  struct Turn {
    s32 from, to;
    f32 target;
  };
  for (const Turn t : {Turn{1000, 0, 1000 * kPi / 32768 * 30}, {0, 1000, -1000 * kPi / 32768 * 30},
                       {65000, 0, -536 * kPi / 32768 * 30}}) {
    SCOPED_TRACE(t.from);
    v.m_fMotorAngle = 0.0f;
    for (int i = 0; i < 2; ++i) {
      v.m_anglePrev.y = t.from;
      v.m_angle.y = t.to;
      v.calc_boat(0);
    }
    EXPECT_NEAR(v.m_fMotorAngle, t.target * 0.1f + (t.target - t.target * 0.1f) * 0.1f, 1e-5f);
  }
}

TEST_F(VehicleRide, TheWalkWadesUnderTheWaterWhereTheBoatFloatsLevelOverTheShore) {
  // Water at 0 everywhere; the bottom 3 below it for z < 300 (the shore)
  // and 40 below beyond.
  DivisionBuilder b(-100.0f, -100.0f, kCell, kCell, 2, 8);
  cells(b, vrbColliTools::kColourWater, 0.0f, -100.0f, -100.0f, 2, 8);
  cells(b, vrbColliTools::kColourGround, -3.0f, -100.0f, -100.0f, 2, 4);
  cells(b, vrbColliTools::kColourGround, -40.0f, -100.0f, 300.0f, 2, 4);
  setGround(b);
  acpVehicle& v = ride();
  v.setTgtSpeed(216.0f * 0.3f, 0.0f);
  // The walk's probes see the land only: it wades on the bottom under the
  // water, its step bob at most 2.
  for (int i = 0; i < 60; ++i) v.exec();
  EXPECT_GE(v.m_vPos.y, -3.0f);
  EXPECT_LE(v.m_vPos.y, -1.0f);
  sendKind(acpVehicle::KIND_BOAT, 0);
  // Over the shore every corner sits on the ground's 6.3 clearance: no
  // wave tilts it.
  for (int i = 0; i < 250; ++i) {
    v.exec();
    if (i < 20) continue;  // the boat settles from the walk's height
    ASSERT_EQ(v.m_angle.x, 0) << i;
    ASSERT_EQ(v.m_angle.z, 0) << i;
  }
  // Out on the deep water the waves pitch it.
  int pitched = 0;
  v.setTgtSpeed(216.0f, 0.0f);
  while (v.m_fDistance < 600.0f) {
    v.exec();
    if (v.m_fDistance > 450.0f) pitched += v.m_angle.x != 0 ? 1 : 0;
    ASSERT_TRUE(std::isfinite(v.m_vPos.y));
    ASSERT_GT(v.m_vPos.y, -10.0f);
  }
  EXPECT_GT(pitched, 10);
}

}  // namespace

}  // namespace vehicle_ride_test
