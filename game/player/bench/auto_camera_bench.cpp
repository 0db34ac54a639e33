// The automatic camera's aiming step with 256 targets registered (the
// registrations are part of each frame): targets on a ring in front of the
// game camera, of classes 0 to 4, half of them inside the zone. The anchor
// turns the same 256 points into the view with plain arithmetic and takes
// their bearings and elevations with atan2.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/task/IdManager.h"
#include "game/player/AutoCamera.h"
#include "game/presentation/CameraGame.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/TaskSystem.h"

namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr int kTargets = VRBAutoCamera::kTargets;

// A point 100 away at the bearing and elevation (radians), in front of a
// camera looking down -z.
_sVector3d ring(int i) {
  const float yaw = -1.2f + 2.4f * static_cast<float>(i) / kTargets;
  const float pitch = 0.3f * std::sin(static_cast<float>(i));
  return {100.0f * std::sin(yaw) * std::cos(pitch), 100.0f * std::sin(pitch), -100.0f * std::cos(yaw) * std::cos(pitch)};
}

struct Scene {
  Scene() {
    g_pAcpMain = &main;
    main.m_pCameraManager = &cameras;
    cameras.init();
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    camera = new VRBAutoCamera;
    for (int i = 0; i < kTargets; ++i) points[i] = ring(i);
  }
  ~Scene() {
    tasks.terminate(0);
    g_pAcpMain = nullptr;
  }
  // The game camera as a 2048 x 768 window sets it, looking down -z.
  acpCameraGame& game() {
    auto& c = *static_cast<acpCameraGame*>(cameras.getCamera(acpCameraManager::CAMERA_GAME));
    c.m_iActive = 1;
    c.m_bAngleAccept = 1;
    c.m_fFovY = 1.0059f;
    c.m_fHalfAngleH = 0.6329f;
    c.mtxView = _sMatrix34::unit;
    c.m_mtxBase = _sMatrix34::unit;
    c.vPosition = _sVector3d::zero;
    return c;
  }
  acpMain main;
  acpCameraManager cameras;
  _acpTaskManager tasks;
  VRBAutoCamera* camera = nullptr;
  _sVector3d points[kTargets];
};

void BM_AutoCameraCalc256Targets(benchmark::State& state) {
  Scene scene;
  acpCameraGame& game = scene.game();
  for (auto _ : state) {
    // From the same angle each frame, so every frame decides alike.
    game.m_angle = acpAngle::zero;
    for (int i = 0; i < kTargets; ++i) vrbSetAutoCamTarget(scene.points[i], 1.0f, i & 1, i % 5);
    scene.camera->calc();
    benchmark::DoNotOptimize(scene.camera->m_fYawSpeed);
  }
}
BENCHMARK(BM_AutoCameraCalc256Targets)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_AnchorPlainBearings256(benchmark::State& state) {
  Scene scene;
  const _sMatrix34 m = _sMatrix34::unit;
  float out = 0.0f;
  for (auto _ : state) {
    for (const _sVector3d& p : scene.points) {
      const float x = m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3];
      const float y = m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3];
      const float z = m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3];
      out += std::atan2(x, -z) + std::atan2(y, std::sqrt(x * x + z * z));
    }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_AnchorPlainBearings256)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
