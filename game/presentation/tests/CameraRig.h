// The rig of the game-camera tests: the presentation objects, a stand-in
// vehicle in g_pVehicle, the random generator seeded, and the debug
// settings, pauses and input records restored afterwards. Header only.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Math2.h"
#include "engine/math/Random.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraDebug.h"
#include "game/presentation/CameraEvent.h"
#include "game/presentation/CameraGame.h"
#include "game/presentation/CameraSpline.h"
#include "game/presentation/tests/PresentationTest.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/DebugContext.h"
#include "platform/arcade/input/Interface.h"

namespace vrtest {

class CameraRig : public PresentationTest {
 protected:
  using V = ov::_sSerial::_sVector3d;
  using M = ov::_sSerial::_sMatrix34;

  void SetUp() override {
    PresentationTest::SetUp();
    ov::_sRandom::initRandMT(87);
    g_pVehicle = &vehicle;
    stack = std::make_unique<PresentationStack>();
  }
  void TearDown() override {
    stack.reset();
    g_pVehicle = nullptr;
    g_bContinuePause = false;
    g_ctxDebug.init();
    for (auto& record : _sInterface::devList) record = {};
    _sInterface::mouseVecX = _sInterface::mouseVecY = 0;
    PresentationTest::TearDown();
  }

  acpCameraManager& cameras() { return stack->cameras(); }
  acpCameraGame& ride() { return *static_cast<acpCameraGame*>(cameras().getCamera(acpCameraManager::CAMERA_GAME)); }
  acpCameraSpline& path() {
    return *static_cast<acpCameraSpline*>(cameras().getCamera(acpCameraManager::CAMERA_SPLINE));
  }
  acpCameraGameEvent& event() {
    return *static_cast<acpCameraGameEvent*>(cameras().getCamera(acpCameraManager::CAMERA_GAME_EVENT));
  }
  acpCameraDebug& debug() { return *static_cast<acpCameraDebug*>(cameras().getCamera(acpCameraManager::CAMERA_DEBUG)); }

  // The ride camera selected afresh, as the game loop does at a stage start.
  void selectRide() { cameras().select(acpCameraManager::CAMERA_GAME, true, true); }
  // One frame of the camera manager.
  void frame() {
    cameras().start();
    cameras().exec();
  }

  // Rotations built as plain products, apart from the cameras' own formulas.
  static M rotY(f32 a) {
    const f32 c = std::cos(a), s = std::sin(a);
    return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
  }
  static M rotX(f32 a) {
    const f32 c = std::cos(a), s = std::sin(a);
    return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
  }
  static V apply(const M& m, const V& v) {
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z + m.m[0][3],
            m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z + m.m[1][3],
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z + m.m[2][3]};
  }
  static void expectNear(const V& a, const V& b, f32 tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }
  static void expectNear(const M& a, const M& b, f32 tolerance) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << r << "," << c;
  }
  static constexpr f32 kPi = 3.14159265358979f;

  acpVehicle vehicle;
  std::unique_ptr<PresentationStack> stack;
};

}  // namespace vrtest
