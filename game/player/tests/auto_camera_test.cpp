// The automatic camera: the wanted turn for targets inside and outside the
// zone, the priority class, the home drift, the long-way rule, the pitch
// limit, the registrations and the receiver's commands. The game camera
// sits at the origin looking down -z; a target's yaw is its bearing from
// there.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>

#include "game/player/AutoCamera.h"
#include "game/presentation/tests/CameraRig.h"
#include "game/stage/EventModule.h"
#include "platform/arcade/game/Cbord.h"

namespace auto_camera_test {

namespace {

constexpr f32 kDeg = 0.017453292f;

class AutoCamera : public vrtest::CameraRig {
 protected:
  void SetUp() override {
    CameraRig::SetUp();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    auto_ = new VRBAutoCamera;
    acpCameraGame& c = ride();
    c.m_iActive = 1;
    c.m_bAngleAccept = 1;
    // The fields of a 2048 x 768 window.
    c.m_fFovY = 1.0059f;
    c.m_fHalfAngleH = 0.6329f;
    c.mtxView = M::unit;
    c.m_mtxBase = M::unit;
    c.vPosition = V::zero;
    c.m_angle = acpAngle::zero;
  }
  void TearDown() override {
    auto_ = nullptr;
    g_pCbord = nullptr;
    CameraRig::TearDown();
  }
  // A point 100 away at the bearing (right positive) and elevation, degrees.
  static V at(f32 yaw, f32 pitch = 0.0f) {
    const f32 y = yaw * kDeg, p = pitch * kDeg;
    return {100.0f * std::sin(y) * std::cos(p), 100.0f * std::sin(p), -100.0f * std::cos(y) * std::cos(p)};
  }
  // The wanted yaw turn of one step from rest, read back from the yaw speed
  // (the first step moves it by the fast factor of its row).
  f32 wantedYaw(f32 fast) {
    auto_->m_fYawSpeed = auto_->m_fPitchSpeed = 0.0f;
    ride().m_angle = acpAngle::zero;
    auto_->calc();
    return auto_->m_fYawSpeed / fast / kDeg;
  }

  _acpTaskManager tasks;
  VRBAutoCamera* auto_ = nullptr;
};

TEST_F(AutoCamera, InsideTargetsAreCentredPastTheDeadBand) {
  struct Case {
    f32 yaw;
    s32 flags;
    f32 wanted;  // degrees
  };
  const Case cases[] = {
      {20, 0, 10}, {20, 1, 20}, {4, 0, 0}, {4, 1, 0}, {-20, 0, -10}, {10, 1, 10 * 5 / 7.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.yaw << " degrees, flags " << c.flags);
    auto_->setTarget(at(c.yaw), 1.0f, c.flags, 0);
    EXPECT_NEAR(wantedYaw(0.04f), c.wanted, 1e-3f);
    EXPECT_EQ(ride().m_fFilter, 0.03f);
  }
}

TEST_F(AutoCamera, TheZoneFollowsTheFieldsOfView) {
  struct Case {
    f32 yaw, pitch;
    s32 state;
  };
  const Case cases[] = {
      {28.0f, 0, 0x11}, {28.5f, 0, 0x10}, {-27.5f, 0, 0x11}, {-27.9f, 0, 0x10},
      {0, 17.6f, 0x11}, {0, 18.0f, 0x01}, {0, -17.3f, 0x11}, {0, -17.6f, 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch);
    auto_->setTarget(at(c.yaw, c.pitch), 1.0f, 0, 0);
    ride().m_angle = acpAngle::zero;
    auto_->calc();
    EXPECT_EQ(auto_->m_target[0].state, c.state);
    EXPECT_NEAR(auto_->m_target[0].pitch, c.pitch * kDeg, 1e-4f);
    EXPECT_NEAR(auto_->m_target[0].yaw, c.yaw * kDeg, 1e-4f);
  }
}

TEST_F(AutoCamera, OutsideTargetsComeToTheEdgeOfTheNearerSide) {
  const f32 edge = 0.45f * 1.0059f / kDeg;
  struct Case {
    f32 left, right;  // 0: none
    f32 wanted;
  };
  const Case cases[] = {
      {0, 30, 30 - edge}, {-35, 35, -35 + edge}, {-35, 32, 32 - edge}, {-40, 0, -40 + edge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " / " << c.right);
    if (c.left != 0) auto_->setTarget(at(c.left), 1.0f, 0, 0);
    if (c.right != 0) auto_->setTarget(at(c.right), 1.0f, 0, 0);
    EXPECT_NEAR(wantedYaw(0.05f), c.wanted, 1e-3f);
    EXPECT_EQ(ride().m_fFilter, 0.03f);
  }
  // Outside in pitch: the camera follows the vehicle more slowly, and the
  // pitch comes to 0.45 H below the target.
  auto_->setTarget(at(0, 25), 1.0f, 0, 0);
  auto_->calc();
  EXPECT_EQ(ride().m_fFilter, 0.01f);
  EXPECT_NEAR(auto_->m_fPitchSpeed, (25 * kDeg - 0.45f * 0.6329f) * 0.09f, 1e-5f);
}

TEST_F(AutoCamera, APriorityTargetOverridesTheOthersOfItsStep) {
  auto_->setTarget(at(20), 1.0f, 1, 0);
  EXPECT_NEAR(wantedYaw(0.04f), 20.0f, 1e-3f);
  // Before or after the others: they no longer count.
  auto_->setTarget(at(20), 1.0f, 1, 0);
  auto_->setTarget(at(-50), 1.0f, 1, 3);
  auto_->setTarget(at(4), 1.0f, 0, 5);
  EXPECT_EQ(wantedYaw(0.04f), 0.0f);
  EXPECT_FALSE(auto_->m_bPriority);
}

TEST_F(AutoCamera, WithoutTargetsItDriftsHomeAndRests) {
  acpCameraGame& c = ride();
  for (int i = 0; i < 2000; ++i) auto_->calc();
  // Home yaw 180 degrees: the vehicle's front.
  EXPECT_NEAR(c.m_angle.y, 0x8000, 40);
  EXPECT_EQ(c.m_fFilter, 0.065f);
  const acpAngle rest = c.m_angle;
  auto_->calc();
  EXPECT_EQ(c.m_angle.y, rest.y);
  EXPECT_EQ(auto_->m_fYawSpeed, 0.0f);

  vrbSetAutoCamHomeAngle(10.0f, 90.0f);
  for (int i = 0; i < 2000; ++i) auto_->calc();
  EXPECT_NEAR(c.m_angle.y, 0x4000, 40);
  EXPECT_NEAR(c.m_angle.x, 0x071C, 40);
}

TEST_F(AutoCamera, ThePitchStopsAtSixtySevenAndAHalfDegrees) {
  acpCameraGame& c = ride();
  for (f32 home : {89.0f, -89.0f}) {
    auto_->setHomeAngle(home, 0.0f);
    for (int i = 0; i < 500; ++i) {
      auto_->calc();
      const s32 u = c.m_angle.x;
      EXPECT_TRUE(u <= 0x3000 || u >= 0xD000) << u;
    }
    EXPECT_EQ(c.m_angle.x, home > 0 ? 0x3000 : 0xD000);
  }
}

TEST_F(AutoCamera, LargeTurnsGoTheWayTheRidersFace) {
  VRBCbord cbord;
  g_pCbord = &cbord;
  for (bool front : {false, true}) {
    SCOPED_TRACE(front);
    cbord.m_bFront = front;
    auto_->setHomeAngle(0.0f, 150.0f);  // a wanted turn of -150 degrees
    auto_->m_fYawSpeed = 0.0f;
    ride().m_angle = acpAngle::zero;
    auto_->calc();
    // +210 degrees with the flag: the speed turns the other way.
    EXPECT_EQ(auto_->m_fYawSpeed > 0.0f, front);
  }
}

TEST_F(AutoCamera, RegistrationsAreBoundedAndKeptForTheFirstActiveFrame) {
  for (int i = 0; i < 257; ++i) vrbSetAutoCamTarget(at(1), 1.0f, 0, i % 5);
  EXPECT_EQ(auto_->m_iTargetNum, 256);
  auto_->setTarget(at(1), 1.0f, 0, 6);
  auto_->setTarget(at(1), 1.0f, 0, -1);
  EXPECT_EQ(auto_->m_iTargetNum, 256);

  ride().m_iActive = 0;
  auto_->calc();
  EXPECT_EQ(auto_->m_iTargetNum, 256);
  ride().m_iActive = 1;
  auto_->calc();
  EXPECT_EQ(auto_->m_iTargetNum, 0);

  // Disabled: the target calls are dropped, the watch calls are not.
  auto_->setTargetEnable(false);
  EXPECT_FALSE(auto_->isSetTargetEnable());
  vrbSetAutoCamTarget(at(1), 1.0f, 0, 0);
  EXPECT_EQ(auto_->m_iTargetNum, 0);
  vrbSetWatchCamTarget(at(1), 1.0f, 0, 5);
  EXPECT_EQ(auto_->m_iTargetNum, 1);
  EXPECT_TRUE(auto_->m_bPriority);
}

TEST_F(AutoCamera, TheReceiverSetsHomeAngleAndShakes) {
  acpCameraGame& c = ride();
  VRBEventModule& e = *auto_->m_pEvent;
  const auto send = [&](s32 command, s32 p0, s32 p1, f32 p4, f32 p5, f32 p6, f32 p7) {
    e.command = command;
    e.p[0] = p0;
    e.p[1] = p1;
    e.p[4] = std::bit_cast<s32>(p4);
    e.p[5] = std::bit_cast<s32>(p5);
    e.p[6] = std::bit_cast<s32>(p6);
    e.p[7] = std::bit_cast<s32>(p7);
    c.m_iActive = 0;  // the step serves the receiver and stops
    auto_->calc();
    c.m_iActive = 1;
    EXPECT_EQ(e.command, VRBEventModule::IDLE);
  };
  send(1, 1, 30, 1, 2, 3, 60);
  EXPECT_EQ(c.m_shakeWave.m_iRemain, 30);
  EXPECT_EQ(c.m_shakeWave.m_vAmplitude, (V{1, 2, 3}));
  send(1, 2, 12, 4, 5, 6, 0);
  EXPECT_EQ(c.m_shake.m_iRemain, 12);
  EXPECT_EQ(c.m_shake.m_vAmplitude, (V{4, 5, 6}));
  send(1, 0, 0, 10, 90, 0, 0);
  EXPECT_NEAR(auto_->m_fHomePitch, 10 * kDeg, 1e-6f);
  EXPECT_NEAR(auto_->m_fHomeYaw, 90 * kDeg, 1e-6f);
  EXPECT_EQ(c.m_angle.y, 0);
  send(2, 0, 0, -20, 45, 0, 0);
  EXPECT_EQ(c.m_angle.x, 0xF1C8);
  EXPECT_EQ(c.m_angle.y, 0x2000);
  EXPECT_NEAR(auto_->m_fHomeYaw, 45 * kDeg, 1e-6f);
  send(3, 0, 0, 0, 60, 0, 0);
  EXPECT_EQ(c.m_angle.y, 0x2AAB);
  EXPECT_NEAR(auto_->m_fHomeYaw, 45 * kDeg, 1e-6f);
}

}  // namespace

}  // namespace auto_camera_test
