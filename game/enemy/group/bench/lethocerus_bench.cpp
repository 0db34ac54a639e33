// A batch of 4, 16 and 64 giant water bugs on a fixture pond, each after its
// start delay: one whole frame of the batch (the registry, the module
// container with the bugs' behaviour, the model, the water placement),
// beside a plain loop that turns and places as many 3 x 4 matrices toward a
// point. Figures in microseconds per bug.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyGroup.h"
#include "game/enemy/group/EnemyLethocerus.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/SpeciesModels.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using L = TEnemyLethocerus;

namespace {

struct Batch {
  explicit Batch(int n) {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    enemytest::SpeciesBank::SetUpTestSuite();
    ov::_sIdManager::initialize();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    g_pAcpMain = &main;
    main.m_pCameraManager = &cameras;
    cameras.init();
    // The bugs stay in view, so none ends off the screen.
    enemytest::poseRideCamera(cameras, {0, 20, 0}, {0, 20, -50});
    new_EnemyManager();
    new_CollisionManager();
    group_root = new TEnemyGroupRoot;
    division = vrbColliTools::DivisionBuilder(-300, -300, 300, 300, 2, 2)
                   .plane(vrbColliTools::kColourWater, 0, -300, -300, 0, 0)
                   .plane(vrbColliTools::kColourWater, 0, 0, -300, 300, 0)
                   .plane(vrbColliTools::kColourWater, 0, -300, 0, 0, 300)
                   .plane(vrbColliTools::kColourWater, 0, 0, 0, 300, 300)
                   .build();
    land = std::make_unique<VRBCollisionLandModule>(division, "pond");
    bank = std::make_unique<enemytest::SpeciesBank>();
    bank->open();
    L::vpos = {0, 0, -80};
    for (int i = 0; i < n; ++i) {
      L::debug_flag = 1;
      L::app_side_now = 0;
      VRBEnemyBase::beginGroupID(1 + i % 8);
      gEnemyManager_createEnemy(9, _sMatrix34::unit, nullptr);
      VRBEnemyBase::endGroupID();
    }
    // Every bug past its delay and its loading.
    for (int f = 0; f < 80; ++f) tasks->execute();
  }
  ~Batch() {
    delete_EnemyManager();
    tasks->execute();
    delete tasks;
    land.reset();
    division->unlink();
    delete_CollisionManager();
    bank.reset();
    g_pAcpMain = nullptr;
    enemytest::SpeciesBank::TearDownTestSuite();
  }
  acpMain main;
  acpCameraManager cameras;
  _acpTaskManager* tasks;
  VRBPal::CollisionDivObject* division;
  std::unique_ptr<VRBCollisionLandModule> land;
  std::unique_ptr<enemytest::SpeciesBank> bank;
};

void BM_BatchFrame(benchmark::State& state) {
  Batch batch(static_cast<int>(state.range(0)));
  for (auto _ : state) batch.tasks->execute();
  state.counters["per_bug"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BatchFrame)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// The anchor: N matrices turned toward a point and placed.
void BM_PlainFacePlacement(benchmark::State& state) {
  std::vector<_sMatrix34> matrices(static_cast<size_t>(state.range(0)), _sMatrix34::unit);
  float t = 0;
  for (auto _ : state) {
    t += 0.01f;
    for (_sMatrix34& m : matrices) {
      const float yaw = std::atan2(-m.m[0][3], 40.0f - m.m[2][3] + t);
      const float c = std::cos(yaw), s = std::sin(yaw);
      const _sMatrix34 turn{{{c, 0, s, m.m[0][3] + 0.01f}, {0, 1, 0, 0}, {-s, 0, c, m.m[2][3]}}};
      m = turn;
    }
    benchmark::DoNotOptimize(matrices.data());
  }
  state.counters["per_bug"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainFacePlacement)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
