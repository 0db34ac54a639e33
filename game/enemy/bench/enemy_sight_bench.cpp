// A boss's weak-point sights: one frame step of 8 sights on the species'
// fixture model (each follows its joint, is projected to the screen, offers
// an automatic camera target and relinks its sphere in the collision grid),
// beside a plain loop projecting 8 points through a 4 x 4 matrix into an
// array. Figures in microseconds per frame.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/enemy/tests/TestBoss.h"
#include "game/player/AutoCamera.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace {

constexpr int kSights = 8;
constexpr int kTimeUp = 720;

struct Rig {
  Rig() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    enemytest::SpeciesBank::SetUpTestSuite();
    ov::_sIdManager::initialize();
    tasks = std::make_unique<_acpTaskManager>();
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    g_pAcpMain = &main;
    main.m_pCameraManager = &cameras;
    cameras.init();
    enemytest::poseRideCamera(cameras, {0, 0, 0}, {0, 0, -50});
    new VRBAutoCamera;  // a task of the manager, which ends it
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    new_EnemyManager();
    bank = std::make_unique<enemytest::SpeciesBank>();
    bank->open();
    boss = new enemytest::TTestBoss(20, enemytest::at(0, 0, -50));
    tasks->execute();
    for (int i = 0; i < kSights; ++i) rows[i] = enemytest::kRows[i % 3];
    boss->sights().initSight(kSights, rows.data(), kTimeUp);
  }
  ~Rig() {
    delete_EnemyManager();
    tasks.reset();
    delete_CollisionManager();
    main.m_pCameraManager = nullptr;
    g_pAcpMain = nullptr;
    bank.reset();
    enemytest::SpeciesBank::TearDownTestSuite();
  }
  acpMain main;
  acpCameraManager cameras;
  std::unique_ptr<_acpTaskManager> tasks;
  std::unique_ptr<enemytest::SpeciesBank> bank;
  std::array<VRBEnemySightModule::SSightData, kSights> rows{};
  enemytest::TTestBoss* boss = nullptr;
};

void BM_SightCalc(benchmark::State& state) {
  Rig rig;
  VRBEnemySightModule& sights = rig.boss->sights();
  for (auto _ : state) {
    // Held before its time-up, after every sight showed up.
    sights.setCounter(100);
    sights.calc();
    benchmark::DoNotOptimize(sights.getSight(kSights - 1)->screenPos);
  }
}
BENCHMARK(BM_SightCalc)->Unit(benchmark::kMicrosecond);

// The anchor: 8 points through a 4 x 4 matrix with the perspective divide.
void BM_PlainProjection(benchmark::State& state) {
  const float m[4][4] = {{0.75f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1.002f, -2.002f}, {0, 0, -1, 0}};
  std::array<float, 3 * kSights> in{}, out{};
  for (int i = 0; i < kSights; ++i) {
    in[3 * i] = 0.1f * static_cast<float>(i);
    in[3 * i + 1] = 1.0f;
    in[3 * i + 2] = -50.0f;
  }
  for (auto _ : state) {
    for (int i = 0; i < kSights; ++i) {
      const float* p = &in[3 * i];
      float v[4];
      for (int r = 0; r < 4; ++r) v[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
      const float w = v[3] != 0.0f ? v[3] : 1.0f;
      out[3 * i] = (v[0] / w + 1.0f) * 512.0f;
      out[3 * i + 1] = (1.0f - v[1] / w) * 384.0f;
      out[3 * i + 2] = v[2] / w;
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PlainProjection)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
