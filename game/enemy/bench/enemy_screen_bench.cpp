// The enemy base's projection and sphere screen test over a million points,
// and the camera module's calc per enemy, each beside a plain loop doing
// the same arithmetic on its own (a 3 x 4 and 4 x 4 matrix product per
// point; a squared distance per enemy).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/tests/TestEnemy.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr int kPoints = 1000000;

// The ride camera at the origin looking down -z over a 2048 x 768 window.
struct View {
  View() {
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    g_pAcpMain = &main;
    main.m_pCameraManager = &cameras;
    cameras.init();
    acpCamera* c = cameras.getCamera(2);
    c->vPosition = {0, 0, 0};
    c->vTarget = {0, 0, -50};
    c->setPerspective(1.0f, 4.0f / 3.0f, 1, 1001);
    c->setLookAt();
    c->m_iActive = 1;
    cameras.exec();
  }
  ~View() { g_pAcpMain = nullptr; }
  acpMain main;
  acpCameraManager cameras;
};

std::vector<_sVector3d> scatter() {
  std::vector<_sVector3d> points(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    points[i] = {static_cast<float>(i % 201 - 100), static_cast<float>(i % 67 - 33),
                 static_cast<float>(-(i % 997) + 300)};
  }
  return points;
}

void perPoint(benchmark::State& state) {
  state.counters["per_point"] =
      benchmark::Counter(kPoints, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ProjectXYZ(benchmark::State& state) {
  View view;
  const std::vector<_sVector3d> points = scatter();
  for (auto _ : state) {
    _sVector3d out;
    for (const _sVector3d& p : points) {
      VRBEnemyBase::getProjectXYZ(&out, &p, 2, nullptr);
      benchmark::DoNotOptimize(out);
    }
  }
  perPoint(state);
}
BENCHMARK(BM_ProjectXYZ)->Unit(benchmark::kMillisecond);

// Anchor: the view and projection products and the divide, inline.
void BM_ProjectPlain(benchmark::State& state) {
  View view;
  const acpCamera& c = *view.cameras.getCamera(2);
  const std::vector<_sVector3d> points = scatter();
  for (auto _ : state) {
    for (const _sVector3d& p : points) {
      const auto& v = c.mtxView.m;
      const float x = v[0][0] * p.x + v[0][1] * p.y + v[0][2] * p.z + v[0][3];
      const float y = v[1][0] * p.x + v[1][1] * p.y + v[1][2] * p.z + v[1][3];
      const float z = v[2][0] * p.x + v[2][1] * p.y + v[2][2] * p.z + v[2][3];
      const auto& m = c.mtxProj.m;
      const float cw = m[3][0] * x + m[3][1] * y + m[3][2] * z + m[3][3];
      _sVector3d out{1024 * (m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3]) / cw + 1024,
                     -384 * (m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3]) / cw + 384, -z};
      benchmark::DoNotOptimize(out);
    }
  }
  perPoint(state);
}
BENCHMARK(BM_ProjectPlain)->Unit(benchmark::kMillisecond);

void BM_IsInScreenSphere(benchmark::State& state) {
  View view;
  const std::vector<_sVector3d> points = scatter();
  for (auto _ : state) {
    int in = 0;
    for (const _sVector3d& p : points) in += VRBEnemyBase::isInScreen(&p, 5.0f, 2) ? 1 : 0;
    benchmark::DoNotOptimize(in);
  }
  perPoint(state);
}
BENCHMARK(BM_IsInScreenSphere)->Unit(benchmark::kMillisecond);

// The camera module's calc over 256 enemies placed around the camera (most
// of them offered to the automatic camera's stand-in).
void BM_CameraModuleCalc(benchmark::State& state) {
  View view;
  ov::_sIdManager::initialize();
  _acpTaskManager tasks;
  tasks.initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  new_EnemyManager();
  std::vector<enemytest::TTestEnemy*> enemies;
  for (int i = 0; i < 256; ++i) {
    _sMatrix34 m = _sMatrix34::unit;
    m.m[0][3] = static_cast<float>(i * 3 % 700 - 350);
    m.m[2][3] = static_cast<float>(-(i * 7 % 700));
    enemies.push_back(new enemytest::TTestEnemy(i % 31, m));
    enemies.back()->m_Modules.m_CameraModule.setPriority(i % 6);
  }
  for (auto _ : state) {
    for (enemytest::TTestEnemy* e : enemies) e->m_Modules.m_CameraModule.calc();
  }
  state.counters["per_enemy"] =
      benchmark::Counter(256, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  delete_EnemyManager();
}
BENCHMARK(BM_CameraModuleCalc)->Unit(benchmark::kMicrosecond);

// Anchor: a squared distance against the limit per enemy.
void BM_CameraDistancePlain(benchmark::State& state) {
  std::vector<_sVector3d> positions;
  for (int i = 0; i < 256; ++i) {
    positions.push_back({static_cast<float>(i * 3 % 700 - 350), 0, static_cast<float>(-(i * 7 % 700))});
  }
  for (auto _ : state) {
    int near = 0;
    for (const _sVector3d& p : positions) near += p.x * p.x + p.y * p.y + p.z * p.z < 500.0f * 500.0f ? 1 : 0;
    benchmark::DoNotOptimize(near);
  }
  state.counters["per_enemy"] =
      benchmark::Counter(256, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CameraDistancePlain)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
