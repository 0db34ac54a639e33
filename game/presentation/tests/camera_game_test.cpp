// The ride camera: its filtered orientation, angle offset, shakes, damage
// table and pauses, with a stand-in vehicle and a seeded random generator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/presentation/tests/CameraRig.h"

namespace camera_game_test {

namespace {

using vrtest::CameraRig;
using V = ov::_sSerial::_sVector3d;
using M = ov::_sSerial::_sMatrix34;

class RideCamera : public CameraRig {
 protected:
  // The Y angle (degrees) of a rotation about Y.
  static f32 yawDegrees(const M& m) { return std::atan2(m.m[0][2], m.m[2][2]) * 180.0f / kPi; }
};

TEST_F(RideCamera, TheFilteredOrientationMovesSixPercentOfTheRemainingWayEachFrame) {
  selectRide();  // filtered orientation := the vehicle's (identity)
  vehicle.m_mtxWorld = rotY(kPi / 2);
  frame();
  EXPECT_NEAR(yawDegrees(ride().m_mtxFilter), 5.4f, 1e-3f);
  for (int i = 1; i < 10; ++i) frame();
  EXPECT_NEAR(90.0f - yawDegrees(ride().m_mtxFilter), 90.0f * std::pow(0.94f, 10.0f), 1e-3f);
  EXPECT_FLOAT_EQ(ride().m_mtxFilter.m[0][3], 0.0f);
}

TEST_F(RideCamera, TheViewIsTheFilteredOrientationTurnedByYawThenPitchFromTheRidersEye) {
  struct Case {
    f32 vehicleYaw;  // radians
    s32 pitch, yaw;  // 65536 units to a turn
  };
  for (const Case& c : {Case{0, 0, 0}, Case{0, 8192, 16384}, Case{kPi / 3, -4096, 60000}, Case{-kPi / 2, 12000, -3000}}) {
    SCOPED_TRACE(testing::Message() << c.vehicleYaw << " " << c.pitch << " " << c.yaw);
    vehicle.m_mtxWorld = rotY(c.vehicleYaw);
    vehicle.m_vEyePos = {10, 2, -7};
    selectRide();
    ride().setAng({c.pitch, c.yaw, 0}, true);
    frame();
    const M base = rotY(c.vehicleYaw) * rotY(c.yaw * kPi / 32768) * rotX(c.pitch * kPi / 32768);
    expectNear(ride().m_mtxBase, base, 2e-5f);
    EXPECT_EQ(ride().vPosition, vehicle.m_vEyePos);
    expectNear(ride().vTarget, vehicle.m_vEyePos + apply(base, {0, 0, -50}), 1e-3f);
    expectNear(ride().vUp, apply(base, {0, 1, 0}), 1e-5f);
    // The manager derives the camera-to-world transform from the view.
    expectNear(ride().m_mtxViewInv, [&] { M m = base; m.m[0][3] = 10, m.m[1][3] = 2, m.m[2][3] = -7; return m; }(), 1e-4f);
  }
}

TEST_F(RideCamera, SetAngIsRefusedUntilTheFirstExecUnlessForced) {
  selectRide();
  const acpAngle a{100, 200, 300};
  ride().setAng(a, false);
  EXPECT_EQ(ride().m_angle.y, 0);
  ride().setAng(a, true);
  EXPECT_EQ(ride().m_angle.y, 200);
  ride().init();
  frame();
  ride().setAng(a, false);
  EXPECT_EQ(ride().m_angle.x, 100);
  EXPECT_EQ(ride().m_angle.z, 300);
}

TEST_F(RideCamera, ThePlainShakeDrawsOnEvenCountsAndReusesTheLastOffsetOnOddOnes) {
  vehicle.m_vEyePos = {1, 2, 3};
  selectRide();
  frame();  // no shake: the counter runs (0 -> 1)
  EXPECT_EQ(ride().m_shake.m_iCount, 1);

  // Starting on an odd count: the last drawn offset, none yet.
  ride().requestShake(1, {1, 1, 1});
  frame();
  EXPECT_EQ(ride().vPosition, vehicle.m_vEyePos);

  // Starting on an even count (2), 1 frame: moved by at most 1 on each axis,
  // then back on the eye.
  ride().requestShake(1, {1, 1, 1});
  frame();
  const V moved = ride().vPosition - vehicle.m_vEyePos;
  EXPECT_GT(ov::_sSerial::length(moved), 0.0f);
  for (f32 d : {moved.x, moved.y, moved.z}) EXPECT_LE(std::fabs(d), 1.0f);
  frame();
  EXPECT_EQ(ride().vPosition, vehicle.m_vEyePos);

  // Count 4: four frames, a fresh offset at counts 4 and 6 only.
  ride().requestShake(4, {3, 3, 3});
  V seen[4];
  for (V& p : seen) {
    frame();
    p = ride().vPosition;
  }
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[2], seen[3]);
  EXPECT_NE(seen[0], seen[2]);
  // Count 9 is odd: a new request keeps the offset drawn at count 6.
  frame();
  ride().requestShake(1, {1, 1, 1});
  frame();
  EXPECT_EQ(ride().vPosition, seen[3]);
}

TEST_F(RideCamera, PlainShakeOffsetsLieAlongTheCameraAxesOfTheFrameBefore) {
  vehicle.m_mtxWorld = rotY(kPi / 2);
  selectRide();
  frame();  // count 1
  frame();  // count 2; the view looks down -x from here on
  ride().requestShake(1, {0, 0, 2});  // back only
  frame();
  const V moved = ride().vPosition - vehicle.m_vEyePos;
  EXPECT_NEAR(moved.y, 0.0f, 1e-6f);
  EXPECT_NEAR(moved.z, 0.0f, 1e-6f);  // the camera's back axis is +x
  EXPECT_NE(moved.x, 0.0f);
}

TEST_F(RideCamera, WaveAndSwingAtSpeed60AdvanceByPiPerFrameAndFadeByRemainingOverTotal) {
  enum Kind { kWave, kSwing };
  for (Kind kind : {kWave, kSwing}) {
    SCOPED_TRACE(kind);
    selectRide();
    frame();
    const V amplitude{2, 30, 4};
    if (kind == kWave) {
      ride().requestShakeWave(5, 60.0f, amplitude);
    } else {
      ride().requestShakeSwing(5, 60.0f, amplitude);
    }
    const f32* phase = kind == kWave ? ride().m_shakeWave.m_fPhase : ride().m_shakeSwing.m_fPhase;
    f32 last[3] = {};
    for (int n = 0; n < 5; ++n) {
      frame();
      if (n > 0) {
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(phase[k], last[k] + ov::_sMath::PI);
      }
      for (int k = 0; k < 3; ++k) last[k] = phase[k];
      const f32 f = (5.0f - n) / 5.0f;
      if (kind == kWave) {
        // The identity view: offsets along x, y and z directly.
        expectNear(ride().vPosition, {std::sin(phase[0]) * 2 * f, std::sin(phase[1]) * 30 * f, std::sin(phase[2]) * 4 * f},
                   1e-5f);
      } else {
        // Degrees: look turned about x then y, up rolled about z.
        const f32 ax = 2.0f / 360 * 2 * kPi * std::sin(phase[0]) * f;
        const f32 ay = 30.0f / 360 * 2 * kPi * std::sin(phase[1]) * f;
        const f32 az = 4.0f / 360 * 2 * kPi * std::sin(phase[2]) * f;
        expectNear(ride().vTarget, apply(rotY(ay) * rotX(ax), {0, 0, -50}), 1e-3f);
        expectNear(ride().vUp, {-std::sin(az), std::cos(az), 0}, 1e-5f);
      }
    }
    frame();
    EXPECT_EQ(ride().vPosition, V::zero);
    expectNear(ride().vTarget, {0, 0, -50}, 0);
  }
}

TEST_F(RideCamera, DamageChoosesTheSwingByBandAndType) {
  struct Case {
    s32 type;
    f32 damage;
    s32 frames;
    f32 step;
    V amplitude;
  };
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const f32 pi = ov::_sMath::PI;
  for (const Case& c : {
           Case{0, 9.99f, 20, pi * 0.6666667f, {2, 2, 2}},
           Case{1, -5.0f, 20, pi * 0.6666667f, {2, 0, 2}},
           Case{2, 0.0f, 20, pi * 0.6666667f, {0, 2, 2}},
           Case{3, 1.0f, 20, pi * 0.6666667f, {0, 2, 2}},
           Case{0, 10.0f, 30, pi * 0.5f, {3, 3, 3}},
           Case{1, 29.9f, 30, pi * 0.5f, {4, 0, 3}},
           Case{-1, 20.0f, 30, pi * 0.5f, {0, 4, 3}},
           Case{0, 30.0f, 40, pi * 0.33333334f, {4, 4, 4}},
           Case{1, nan, 40, pi * 0.33333334f, {8, 0, 4}},
           Case{7, 1e9f, 40, pi * 0.33333334f, {0, 8, 4}},
       }) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.damage);
    // Whatever runs of the swing is replaced; the wave runs on.
    ride().requestShakeSwing(99, 10.0f, {9, 9, 9});
    ride().requestShakeWave(50, 10.0f, {1, 1, 1});
    set_CameraGameShakeDamage(c.type, c.damage);
    const CCameraShakeSwing& swing = ride().m_shakeSwing;
    EXPECT_EQ(swing.m_iRemain, c.frames);
    EXPECT_EQ(swing.m_iTotal, c.frames);
    EXPECT_FLOAT_EQ(swing.m_fStep, c.step);
    EXPECT_EQ(swing.m_vAmplitude, c.amplitude);
    EXPECT_EQ(ride().m_shakeWave.m_iRemain, 50);
  }
}

TEST_F(RideCamera, TheFreeRequestsReachSlotTwoWhicheverCameraIsSelected) {
  cameras().select(acpCameraManager::CAMERA_SCENE, true, true);
  set_CameraGameShake(3, {1, 2, 3});
  set_CameraGameShakeWave(4, 30.0f, {4, 5, 6});
  set_CameraGameShakeSwing(5, 120.0f, {7, 8, 9});
  EXPECT_EQ(ride().m_shake.m_iRemain, 3);
  EXPECT_EQ(ride().m_shake.m_vAmplitude, (V{1, 2, 3}));
  EXPECT_EQ(ride().m_shakeWave.m_iTotal, 4);
  EXPECT_FLOAT_EQ(ride().m_shakeWave.m_fStep, ov::_sMath::PI / 2);
  EXPECT_EQ(ride().m_shakeSwing.m_vAmplitude, (V{7, 8, 9}));
  EXPECT_FLOAT_EQ(ride().m_shakeSwing.m_fStep, ov::_sMath::PI * 2);
  stack.reset();  // no manager: the requests do nothing
  set_CameraGameShakeDamage(0, 5.0f);
}

TEST_F(RideCamera, TheContinuePauseFreezesTheViewDropsTheSwingAndKeepsTheOtherShakes) {
  selectRide();
  frame();
  frame();
  ride().requestShake(10, {1, 1, 1});
  ride().requestShakeWave(10, 60.0f, {1, 1, 1});
  ride().requestShakeSwing(10, 60.0f, {5, 5, 5});
  frame();
  const V position = ride().vPosition, target = ride().vTarget;
  g_bContinuePause = true;
  vehicle.m_vEyePos = {5, 5, 5};
  vehicle.m_mtxWorld = rotY(1.0f);
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(ride().vPosition, position);
  EXPECT_EQ(ride().vTarget, target);
  EXPECT_EQ(ride().m_shakeSwing.m_iRemain, 0);
  EXPECT_EQ(ride().m_shakeSwing.m_vAmplitude, V::zero);
  EXPECT_EQ(ride().m_shake.m_iRemain, 9);
  EXPECT_EQ(ride().m_shakeWave.m_iRemain, 9);
  g_bContinuePause = false;
  frame();
  EXPECT_EQ(ride().m_shake.m_iRemain, 8);
  EXPECT_EQ(ride().m_shakeWave.m_iRemain, 8);
}

TEST_F(RideCamera, TheDebugPauseFreezesTheCameraUnlessASingleStepIsRequested) {
  selectRide();
  frame();
  g_ctxDebug.m_bPause = true;
  vehicle.m_vEyePos = {5, 5, 5};
  frame();
  EXPECT_EQ(ride().vPosition, V::zero);
  g_ctxDebug.m_bStep = true;
  frame();
  EXPECT_EQ(ride().vPosition, vehicle.m_vEyePos);
}

TEST_F(RideCamera, TheDebugStickTurnsTheAngleOnlyWithThePadSwitchAndSlotTwoRequested) {
  selectRide();
  _sInterface::devList[2].stickBX = 32767;  // port mask 4
  _sInterface::devList[2].stickBY = -32767;
  frame();
  EXPECT_EQ(ride().m_angle.y, 0);
  g_ctxDebug.m_bDebugCameraPad = true;
  frame();
  // Full right turns yaw back by about 1/64 turn, full up raises pitch by
  // half that; both stay in 16 bits.
  EXPECT_EQ(ride().m_angle.y, 65536 - static_cast<s32>(1023 * 512 * 0.00048851978f * 4));
  EXPECT_EQ(ride().m_angle.x, static_cast<s32>(1024 * 512 * 0.00048851978f * 2));
  cameras().select(acpCameraManager::CAMERA_SCENE, false, false);
  const acpAngle before = ride().m_angle;
  frame();
  EXPECT_EQ(ride().m_angle.y, before.y);
}

}  // namespace

}  // namespace camera_game_test
