// The ride vehicle's scripted offsets frame by frame, in the world, the
// course's heading and the area's frame; the water-wave presets it writes
// into the shader frame; and the shader receiver's events, also while the
// vehicle is held.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/tools/AnimWriter.h"
#include "game/player/Vehicle.h"
#include "game/presentation/LightManager.h"
#include "game/presentation/LightScattering.h"
#include "game/presentation/Shader.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/stage/EventModule.h"

namespace vehicle_offset_test {

namespace {

using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

// A course along +z from the origin, a unit a frame, 1000 frames; the
// vehicle stands at its start (speed 0).
class VehicleOffsets : public ::testing::Test {
 protected:
  // The course is one camera track whose key 2 holds its z, 0 to 999, and whose key 8 holds the
  // same plus 10. The point looked at therefore stays 10 ahead, and the course direction comes out
  // 10 long, not as a unit vector. The closing exec() runs one frame, so test bodies start from a
  // vehicle already placed on the course.
  void SetUp() override {
    ixo::AnimDatabase::initialize(ixo::AnimDatabase::kDefaultSlots);
    ixo::writer::Animation line("line", 1000, ixo::writer::kEditor);
    ixo::writer::CameraTrack& track = line.cameras.emplace_back();
    track.name = "cam";
    track.target = {0, 0, 10};
    track.keys[2].samples.resize(1000);
    std::iota(track.keys[2].samples.begin(), track.keys[2].samples.end(), 0.0f);
    track.keys[8].samples = track.keys[2].samples;
    for (f32& z : track.keys[8].samples) z += 10.0f;
    ixo::AnimDatabase::registAnimDatabase(ixo::writer::build(line), 1);
    g_pBankManager = banks.get();
    vehicle = std::make_unique<acpVehicle>();
    vehicle->setSplineFile("line");
    vehicle->init(0);
    vehicle->exec();
  }
  // The vehicle goes first, while the bank manager and the animation database it was set up with
  // still exist.
  void TearDown() override {
    vehicle.reset();
    g_pBankManager = nullptr;
    ixo::AnimDatabase::terminate();
  }
  static void expectNear(const V& got, const V& want, f32 tolerance = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
  }
  // The shader receiver's command 1.
  void shaderEvent(s32 sub, s32 value, f32 target = 0.0f) {
    // This only posts the event: nothing happens until the vehicle's next exec() reads it. The
    // parameters are integer words, so the float target travels in p[4] as its bit pattern, not as
    // a converted number.
    VRBEventModule& e = *vehicle->m_pEventShader;
    e.p[0] = sub;
    e.p[1] = value;
    e.p[4] = std::bit_cast<s32>(target);
    e.command = VRBEventModule::COMMAND_FIRE;
  }

  std::unique_ptr<vrbBankManager> banks = std::make_unique<vrbBankManager>();
  std::unique_ptr<acpVehicle> vehicle;
};

TEST_F(VehicleOffsets, ThePositionOffsetRunsToItsTargetByItsRate) {
  struct Row {
    const char* name;
    V from;
    std::function<void(acpVehicle&)> set;
    std::vector<V> frames;  // the offset after each frame; the last is held
  };
  // A speed becomes a rate by dividing by a length. From (3, 4, 0) to (6, 8, 0) at speed 1 the
  // rate is 1/10, so a frame adds a tenth of the way, (0.3, 0.4, 0), and the run takes ten frames.
  // A reset has a zero target, so its length is that of the offset being left: 2 at speed 1 takes
  // two frames.
  const Row rows[] = {
      {"over 4 frames", {0, 0, 0}, [](acpVehicle& v) { v.setOffsetPos(V{10, 0, 0}, 4); },
       {{2.5f, 0, 0}, {5, 0, 0}, {7.5f, 0, 0}, {10, 0, 0}}},
      {"at speed 1: the target's length 5", {0, 0, 0}, [](acpVehicle& v) { v.setOffsetPos(V{3, 4, 0}, 1.0f); },
       {{0.6f, 0.8f, 0}, {1.2f, 1.6f, 0}, {1.8f, 2.4f, 0}, {2.4f, 3.2f, 0}, {3, 4, 0}}},
      {"at speed 1 from (3, 4, 0): the target's length 10, not the way 5", {3, 4, 0},
       [](acpVehicle& v) { v.setOffsetPos(V{6, 8, 0}, 1.0f); },
       {{3.3f, 4.4f, 0}, {3.6f, 4.8f, 0}, {3.9f, 5.2f, 0}, {4.2f, 5.6f, 0}, {4.5f, 6, 0}, {4.8f, 6.4f, 0},
        {5.1f, 6.8f, 0}, {5.4f, 7.2f, 0}, {5.7f, 7.6f, 0}, {6, 8, 0}}},
      {"from where it is", {1, 0, 0}, [](acpVehicle& v) { v.setOffsetNowPos(V{0, 0, 2}, 2); },
       {{1, 0, 1}, {1, 0, 2}}},
      {"reset at once", {4, 0, 0}, [](acpVehicle& v) { v.setOffsetPosReset(0); }, {{0, 0, 0}}},
      {"reset over 2", {4, 0, 0}, [](acpVehicle& v) { v.setOffsetPosReset(2); }, {{2, 0, 0}, {0, 0, 0}}},
      {"reset at speed 1", {0, 0, 2}, [](acpVehicle& v) { v.setOffsetPosReset(1.0f); }, {{0, 0, 1}, {0, 0, 0}}},
      {"speed 0 never moves", {1, 0, 0}, [](acpVehicle& v) { v.setOffsetPos(V{5, 0, 0}, 0.0f); },
       {{1, 0, 0}, {1, 0, 0}}},
      {"reset at speed 0 never moves", {4, 0, 0}, [](acpVehicle& v) { v.setOffsetPosReset(0.0f); },
       {{4, 0, 0}, {4, 0, 0}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    acpVehicle& v = *vehicle;
    // The start is written before the setter runs, because setters read the current offset:
    // setOffsetNowPos adds its argument to it, and a reset at a speed measures it.
    v.m_vOffset = r.from;
    r.set(v);
    for (size_t f = 0; f < r.frames.size(); ++f) {
      v.exec();
      expectNear(v.m_vOffset, r.frames[f]);
    }
    const V last = r.frames.back();
    // A rate of 0 marks a run as over, so one more frame must leave the offset as it is.
    if (v.m_fOffsetRate == 0.0f) {
      EXPECT_EQ(v.m_vOffset, last);  // the end is taken exactly
      v.exec();
      EXPECT_EQ(v.m_vOffset, last);
    }
    // Stops any run still under way, so that it can't carry into the next row.
    v.m_fOffsetRate = 0.0f;
  }
}

// From 0 to 350 degrees the short way is -10, so ten frames turn -1 degree (-0.017453 radians)
// each. After nine the yaw is about -0.157; the tenth stores the target as given, 6.109. The
// heading is the same, but the number leaps by a whole turn, so code comparing yaws across that
// frame must allow for it.
TEST_F(VehicleOffsets, TheYawTurnsTheShortWayAndEndsOnItsTarget) {
  acpVehicle& v = *vehicle;
  v.setOffsetDegY(350.0f, 10);
  EXPECT_NEAR(v.m_fYawOffsetStep, -0.017453f, 1e-5f);
  for (int f = 1; f <= 9; ++f) {
    v.exec();
    EXPECT_NEAR(v.m_fYawOffset, -0.017453f * static_cast<f32>(f), 1e-4f) << f;
  }
  v.exec();
  EXPECT_EQ(v.m_fYawOffset, 350.0f * 0.017453292f);
  EXPECT_EQ(v.m_fYawOffsetRate, 0.0f);
  v.setOffsetDegReset(0);
  v.exec();
  EXPECT_EQ(v.m_fYawOffset, 0.0f);
  // At 10 degrees a frame toward 30: rate a third.
  v.setOffsetDegY(30.0f, 10.0f);
  EXPECT_NEAR(v.m_fYawOffsetRate, 1.0f / 3.0f, 1e-6f);
}

TEST_F(VehicleOffsets, CourseAndAreaFramesTurnTheTargets) {
  acpVehicle& v = *vehicle;
  // The area turned a quarter about y (its +z is the world's +x) and moved.
  v.m_mtxArea = M{{{0, 0, 1, 100}, {0, 1, 0, 0}, {-1, 0, 0, 50}}};
  // The new area matrix reaches the course values only through a frame. The course's +z of 10
  // becomes the world's (10, 0, 0).
  v.exec();
  expectNear(v.m_vCourseDir, {10, 0, 0}, 1e-4f);
  // In the course's heading: its right (+x) is the world's -z.
  v.setOffsetSplinePos(V{1, 0, 0}, 1);
  expectNear(v.m_vOffsetTarget, {0, 0, -1});
  // Forward 3 gives 3 along the world's x, not 30: the heading is used without the course
  // direction's length of 10.
  v.setOffsetSplinePos(V{0, 2, 3}, 1.0f);
  expectNear(v.m_vOffsetTarget, {3, 2, 0});
  // In the area's frame, less where the course point lies there (0, 0, 0).
  v.setOffsetStagePos(V{5, 0, 7}, 1);
  expectNear(v.m_vOffsetTarget, {5, 0, 7});
  // The course point now lies at z 20 in the area, so the same request gives 7 - 20 = -13. The
  // exec() between is needed, since the setter works from the course point of the last frame.
  v.m_fDistance = 20.0f;
  v.exec();
  v.setOffsetStagePos(V{5, 0, 7}, 1);
  expectNear(v.m_vOffsetTarget, {5, 0, -13}, 1e-4f);
  // A heading of 30 degrees in the area's frame, where the course heads 0.
  v.setOffsetStageDegY(30.0f, 1);
  // The angle passes through whole units of 65536 a turn: 30 degrees is 5461.33, cut to 5461. The
  // expected value is built from that integer, since the exact 30 degrees would miss the
  // tolerance.
  EXPECT_NEAR(v.m_fYawOffsetTarget, 5461.0f * 3.14159265f / 32768.0f, 1e-6f);
}

TEST_F(VehicleOffsets, TheOffsetMovesTheCoursePointAcrossAndTheEyeUp) {
  acpVehicle& v = *vehicle;
  v.m_iKind = acpVehicle::KIND_SPLINE;  // exactly on the course, eye on it
  v.m_fDistance = 10.0f;
  // The three parts land in different places: x and z move the body, to (3, 0, 10 + 4), while y
  // lifts the eye alone. The course point itself stays at z 10.
  v.m_vOffset = {3, 2, 4};
  v.exec();
  EXPECT_EQ(v.m_vPos, (V{3, 0, 14}));
  EXPECT_EQ(v.m_vEyePos, (V{3, 2, 14}));
  EXPECT_EQ(v.m_vCoursePos, (V{0, 0, 10}));
}

TEST_F(VehicleOffsets, WaterWavePresetsFillTheShadersWaterValuesInOrder) {
  acpShader shader;
  g_pShader = &shader;
  // Fourteen floats in a fixed order: four speeds, four of pixel data 1, vertex 1W, four of pixel
  // data 0, vertex 1X. The rows below follow this order, so a change here means reordering them
  // all.
  auto values = [&] {
    std::vector<f32> w(shader.m_fWaterWaveSpeed, shader.m_fWaterWaveSpeed + 4);
    w.insert(w.end(), shader.m_fWaterPixelData1, shader.m_fWaterPixelData1 + 4);
    w.push_back(shader.m_fWaterVertexData1W);
    w.insert(w.end(), shader.m_fWaterPixelData0, shader.m_fWaterPixelData0 + 4);
    w.push_back(shader.m_fWaterVertexData1X);
    return w;
  };
  struct Row {
    int preset;
    std::vector<f32> w;
  };
  const Row rows[] = {
      {0, {0.001f, 0.0005f, -0.001f, -0.0005f, 0.3f, 0.6f, 0.1f, 0.2f, 0.2f, 0.2f, 4, 0.6f, 0.9f, 0.2f}},
      {1, {0.001f, 0.0004f, -0.001f, -0.0004f, 0, 0.2f, 0.2f, 0.3f, 0.08f, 1, 5, 0.1f, 0.2f, 0.1f}},
      {2, {0.002f, 0.001f, 0.003f, 0.002f, 0, 0, 1, 0.2f, 0.3f, 4, 5, 0.1f, 0.2f, 0.1f}},
      {3, {0.001f, 0.0005f, 0.002f, 0.001f, 0.14f, 1, 1, 0.3f, 0.4f, 0.2f, 4, 0.1f, 0.6f, 0.1f}},
      {5, {0.008f, 0.003f, 0.006f, 0.004f, 0.3f, 0.6f, 0.1f, 0.2f, 0.24f, 0.8f, 4, 0.1f, 0.9f, 0}},
      {6, {0.001f, 0.0005f, 0.002f, 0.001f, 0.3f, 1, 0, 0.2f, 0.24f, 0.1f, 8, 0.1f, 0.7f, 0.1f}},
      {7, {0.002f, 0.001f, 0.002f, 0.001f, 1, 0.6f, 0.1f, 0.2f, 0.2f, 1.5f, 10, 0.1f, 0.2f, 0.2f}},
      {10, {0.015f, 0.005f, 0.01f, 0.003f, 1, 0.6f, 0.1f, 0.2f, 0.2f, 1.5f, 10, 0.1f, 0.2f, 0.2f}},
      {11, {0.0012f, 0.0008f, 0.001f, 0.0004f, 1, 0.6f, 0.1f, 0.2f, 0.2f, 1.5f, 10, 0.1f, 0.2f, 0.2f}},
      {12, {-0.001f, 0, 0, 0.001f, 0.3f, 0.6f, 0.1f, 0.2f, 0.24f, 0.8f, 4, 0.1f, 0.9f, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.preset);
    setWaterWave(1, r.preset);
    EXPECT_EQ(values(), r.w);
  }
  // Mode 0, and the presets that hold nothing, change nothing.
  const std::vector<f32> kept = values();
  for (int preset : {4, 8, 9, 13, -1}) setWaterWave(1, preset);
  setWaterWave(0, 1);
  EXPECT_EQ(values(), kept);
  g_pShader = nullptr;
  setWaterWave(1, 0);  // no shader frame: nothing to write
}

TEST_F(VehicleOffsets, ShaderEventsActAlsoWhileTheVehicleIsHeld) {
  acpShader shader;
  vrbLightScattering scattering;
  shader.m_pLightScattering = &scattering;
  g_pShader = &shader;
  acpMain main;
  main.m_pLightManager = new acpLightManager;
  main.m_pLightManager->init();
  g_pAcpMain = &main;
  acpVehicle& v = *vehicle;
  // The five exec() calls below take one each from the hold, leaving 5 at the end, so every event
  // here is handled on a held frame.
  v.m_iHold = 10;

  shaderEvent(1, 12);
  v.exec();
  EXPECT_EQ(shader.m_fWaterWaveSpeed[0], -0.001f);
  EXPECT_EQ(v.m_pEventShader->command, VRBEventModule::IDLE);

  shader.m_fSpotLengthSub = 100.0f;
  // Sub-command 2 takes frames and a target length: from 100 to 40 over 4 frames is a step of (40
  // - 100) / 4 = -15.
  shaderEvent(2, 4, 40.0f);
  v.exec();
  EXPECT_EQ(shader.m_fSpotLengthTarget, 40.0f);
  EXPECT_EQ(shader.m_iSpotFadeFrames, 4);
  EXPECT_EQ(shader.m_fSpotLengthStep, -15.0f);
  // No frames: the target at once.
  shaderEvent(2, 0, 60.0f);
  v.exec();
  EXPECT_EQ(shader.m_fSpotLengthSub, 60.0f);
  EXPECT_EQ(shader.m_iSpotFadeFrames, 0);

  acpLightManager reference;
  reference.init();
  reference.setStageEvent(0);
  // Filled with 9s so that a match with the reference can only come from the event writing the
  // colours, not from init().
  for (auto& c : main.m_pLightManager->m_color) c = {9, 9, 9, 9};
  shaderEvent(3, 0);
  v.exec();
  for (int i = 0; i < acpLightManager::COLOR_NUM; ++i) EXPECT_EQ(main.m_pLightManager->m_color[i], reference.m_color[i]);

  // The light-scattering receiver takes its words (the table choice has no
  // effect); other sub-commands do nothing.
  v.m_pEventShaderLS->p[0] = 2;
  v.m_pEventShaderLS->p[1] = 3;
  v.m_pEventShaderLS->command = VRBEventModule::COMMAND_FIRE;
  shaderEvent(7, 1);
  v.exec();
  EXPECT_EQ(v.m_pEventShaderLS->command, VRBEventModule::IDLE);
  EXPECT_EQ(v.m_iHold, 5);

  g_pAcpMain = nullptr;
  delete main.m_pLightManager;
  // The scattering object is declared after the shader and so destroyed before it; detaching it
  // keeps the shader from holding a dead pointer.
  shader.m_pLightScattering = nullptr;
  g_pShader = nullptr;
}

}  // namespace

}  // namespace vehicle_offset_test
