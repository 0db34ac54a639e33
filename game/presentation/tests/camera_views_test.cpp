// The event, fixed and debug cameras with a stand-in vehicle.
#include <gtest/gtest.h>

#include <cmath>

#include "game/presentation/tests/CameraRig.h"

namespace camera_views_test {

namespace {

using vrtest::CameraRig;
using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

class EventCamera : public CameraRig {};

TEST_F(EventCamera, BlendsFromTheSavedRideViewToTheChaseViewOver40Updates) {
  vehicle.m_vEyePos = {8, 2, -4};
  vehicle.m_mtxWorld = rotY(kPi / 2);
  selectRide();
  frame();
  const V eye = ride().vPosition, target = ride().vTarget, up = ride().vUp;
  cameras().select(acpCameraManager::CAMERA_GAME_EVENT, false, true);  // previous: the ride camera
  EXPECT_EQ(event().vPosition, eye);
  EXPECT_EQ(event().vTarget, target);
  EXPECT_EQ(event().vUp, up);
  // The vehicle turns on; the chase view follows its orientation of the
  // frame before.
  vehicle.m_mtxWorld = rotY(kPi);
  for (int i = 0; i < 40; ++i) event().exec();
  const M& m = vehicle.m_mtxWorld;
  expectNear(event().vPosition, apply(m, {0, 5, 50}) + vehicle.m_vEyePos, 1e-4f);
  expectNear(event().vTarget, apply(m, {0, 5, -25}) + vehicle.m_vEyePos, 1e-4f);
  expectNear(event().vUp, {0, 1, 0}, 1e-6f);
  // Halfway the blend weighs both views equally.
  event().init();
  for (int i = 0; i < 20; ++i) event().exec();
  expectNear(event().vPosition, (apply(m, {0, 5, 50}) + vehicle.m_vEyePos) * 0.5f + eye * 0.5f, 1e-3f);
}

TEST_F(EventCamera, WithoutAVehicleItKeepsItsView) {
  g_pVehicle = nullptr;
  cameras().select(acpCameraManager::CAMERA_GAME_EVENT, true, true);
  const V position = event().vPosition;
  frame();
  EXPECT_EQ(event().vPosition, position);
}

TEST_F(CameraRig, TheDefaultAndSceneCamerasLookDownMinusZFromTheOriginAndStayThere) {
  for (s32 slot : {acpCameraManager::CAMERA_NORM, acpCameraManager::CAMERA_SCENE}) {
    SCOPED_TRACE(slot);
    acpCamera& camera = *cameras().getCamera(slot);
    cameras().select(slot, true, true);
    camera.vPosition = {1, 1, 1};
    camera.init();
    frame();
    EXPECT_EQ(camera.vPosition, V::zero);
    EXPECT_EQ(camera.vTarget, (V{0, 0, -50}));
    camera.vTarget = {3, 3, 3};
    camera.exec();
    EXPECT_EQ(camera.vTarget, (V{3, 3, 3}));
  }
}

class DebugCamera : public CameraRig {
 protected:
  // The debug camera selected the way the manager's switch does.
  void selectDebug() { cameras().select(acpCameraManager::CAMERA_DEBUG, false, true); }
  static f32 yawOf(const V& d) { return std::atan2(-d.x, -d.z); }
  static f32 pitchOf(const V& d) { return std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)); }
};

TEST_F(DebugCamera, InitLooksAlongTheVehiclesAngleFromItsEye) {
  vehicle.m_vEyePos = {1, 2, 3};
  vehicle.m_angle = {4096, 16384, 0};  // pitch 22.5 degrees up, yaw 90 degrees left
  selectDebug();
  EXPECT_EQ(debug().vPosition, vehicle.m_vEyePos);
  const V d = debug().vTarget - debug().vPosition;
  EXPECT_NEAR(ov::_sSerial::length(d), 50.0f, 1e-4f);
  EXPECT_NEAR(yawOf(d), kPi / 2, 1e-5f);
  EXPECT_NEAR(pitchOf(d), kPi / 8, 1e-5f);
}

TEST_F(DebugCamera, FollowModeTurnsLeftForAPositiveSideTurnAndLowersForAPositiveTilt) {
  struct Case {
    f32 tilt, side;  // degrees
    f32 pitch, yaw;  // of the view relative to the ride camera's, radians
  };
  vehicle.m_vEyePos = {0, 1, 0};
  selectRide();
  frame();
  g_ctxDebug.m_bCameraOnVehicle = true;
  g_ctxDebug.m_vCameraOffset = {0, 0, 10};  // 10 behind, in the ride camera's axes
  for (const Case& c : {Case{0, 0, 0, 0}, Case{0, 30, 0, kPi / 6}, Case{20, 0, -kPi / 9, 0}, Case{-45, -60, kPi / 4, -kPi / 3}}) {
    SCOPED_TRACE(testing::Message() << c.tilt << " " << c.side);
    g_ctxDebug.m_fCameraAngleA = c.tilt;
    g_ctxDebug.m_fCameraAngleB = c.side;
    debug().exec();
    expectNear(debug().vPosition, {0, 1, 10}, 1e-5f);
    const V d = debug().vTarget - debug().vPosition;
    EXPECT_NEAR(ov::_sSerial::length(d), 60.0f, 1e-3f);  // the ride target's distance
    EXPECT_NEAR(yawOf(d), c.yaw, 1e-5f);
    EXPECT_NEAR(pitchOf(d), c.pitch, 1e-5f);
  }
  // Offsets in world axes when asked, and a target on the eye still looks
  // somewhere.
  g_ctxDebug.m_bCameraOffsetLocal = false;
  g_ctxDebug.m_vCameraOffset = ride().vTarget - ride().vPosition;
  g_ctxDebug.m_fCameraAngleA = g_ctxDebug.m_fCameraAngleB = 0;
  debug().exec();
  EXPECT_EQ(debug().vPosition, ride().vTarget);
  EXPECT_NEAR(ov::_sSerial::length(debug().vTarget - debug().vPosition), 1.0f, 1e-5f);
}

TEST_F(DebugCamera, MouseZoomStopsAtATenthAndOrbitStopsAt88Degrees) {
  g_ctxDebug.m_bDebugCameraOn = true;  // held on camera 0 by the debug settings
  selectDebug();
  _sInterface::__sDevInfo& mouse = _sInterface::devList[0];  // port mask 1
  struct Case {
    u32 buttons;
    s32 dx, dy;
    f32 distance;  // expected after the frame; < 0: not checked
  };
  for (const Case& c : {Case{0x800 | 0x80000000 | 0x20000000, 10, 0, 50 - 4.8f},
                        Case{0x800 | 0x40000000, 10, 10, 50 - 24 * 0.9999999f},
                        Case{0x800 | 0x40000000, 1000, 0, 0.1f},
                        Case{0x800 | 0x80000000 | 0x20000000, 1000, 0, 0.1f},
                        Case{0x40000000, 1000, 0, 50}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.buttons);
    debug().init();
    mouse.status = c.buttons;
    _sInterface::mouseVecX = c.dx;
    _sInterface::mouseVecY = c.dy;
    frame();
    EXPECT_NEAR(ov::_sSerial::length(debug().vTarget - debug().vPosition), c.distance, 1e-3f);
    EXPECT_EQ(debug().vTarget, (V{0, 0, -50}));
  }
  // Orbit: up to 88 degrees and no further, the distance kept.
  debug().init();
  mouse.status = 0x800 | 0x20000000;
  _sInterface::mouseVecX = 0;
  _sInterface::mouseVecY = 1000;
  for (int i = 0; i < 3; ++i) frame();
  const V d = debug().vTarget - debug().vPosition;
  EXPECT_NEAR(std::fabs(pitchOf(d)), 88.0f * kPi / 180, 1e-4f);
  EXPECT_NEAR(ov::_sSerial::length(d), 50.0f, 1e-3f);
  // Pan: the target slides along the view's right axis.
  debug().init();
  mouse.status = 0x800 | 0x80000000;
  _sInterface::mouseVecX = -100;
  _sInterface::mouseVecY = 0;
  frame();
  expectNear(debug().vTarget, {6, 0, -50}, 1e-4f);
  expectNear(debug().vPosition, {6, 0, 0}, 1e-4f);
}

TEST_F(DebugCamera, StickModeTurnsOrMovesTheCentreOnTheSecondPad) {
  g_ctxDebug.m_bDebugCameraCtrl = false;  // off: the stick mode
  _sInterface::__sDevInfo& pad = _sInterface::devList[2];  // port mask 4
  const f32 move = 1023 * 0.0009775171f * 3;             // a full stick's step
  struct Case {
    bool padSwitch;
    u32 buttons;
    s16 x, y;
    V centre;
    s32 yaw;
  };
  for (const Case& c : {
           Case{false, 0, 32767, 0, {0, 0, 0}, 0},
           Case{true, 0, 32767, 0, {move, 0, 0}, 0},
           Case{true, 0, 0, -32767, {0, 0, 1024 * 0.0009775171f * 3}, 0},  // y < 0: +z
           Case{true, 0x400, 0, -32767, {0, 1024 * 0.0009775171f * 3, 0}, 0},  // with 0x400: +y
           Case{true, 0x20000000, 32767, 0, {0, 0, 0}, 65536 - static_cast<s32>(2047 * 256 * 0.00048851978f * 2)},
       }) {
    SCOPED_TRACE(testing::Message() << c.padSwitch << " " << std::hex << c.buttons);
    g_ctxDebug.m_bDebugCameraPad = false;  // the manager's switch stays quiet
    selectDebug();
    g_ctxDebug.m_bDebugCameraPad = c.padSwitch;
    pad.status = c.buttons;
    pad.stickBX = c.x;
    pad.stickBY = c.y;
    debug().exec();
    expectNear(debug().m_vCenter, c.centre, 1e-5f);
    EXPECT_EQ(debug().m_angle.y, c.yaw);
    EXPECT_EQ(debug().vPosition, debug().m_vCenter);
  }
  // The move turns with the yaw: facing -x (yaw 90 degrees), right is -z.
  g_ctxDebug.m_bDebugCameraPad = true;
  debug().m_vCenter = V::zero;
  debug().m_angle = {0, 16384, 0};
  pad = {};
  pad.stickBX = 32767;
  debug().exec();
  expectNear(debug().m_vCenter, {0, 0, -move}, 1e-5f);
  expectNear(debug().vTarget, {-50, 0, -move}, 1e-4f);
}

TEST_F(DebugCamera, StartAndStopModeActOnTheRequestedCamera) {
  cameras().select(acpCameraManager::CAMERA_SCENE, true, false);
  acpCamera& scene = *cameras().getCamera(acpCameraManager::CAMERA_SCENE);
  scene.vTarget = {1, 1, 1};
  dbgCamStopMode(nullptr);
  EXPECT_EQ(scene.m_iActive, 0);
  dbgCamStartMode(nullptr);
  EXPECT_EQ(scene.m_iActive, 1);
  EXPECT_EQ(scene.vTarget, (V{0, 0, -50}));
}

}  // namespace

}  // namespace camera_views_test
