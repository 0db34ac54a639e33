// Water striders on the water fixture: one whole frame of 4, 16 and 64
// loaded striders (the task walk with their tracking, impulses, turn and
// rotation swap, the move module's water queries, the tree update, their
// behaviour without a registry: one leaps, the others skate), beside a plain loop doing each strider's
// turn and rotation swap with the standard library's trigonometry. Figures
// in microseconds per strider.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/enemy/group/EnemyGerris.h"
#include "game/enemy/tests/WaterWorld.h"

using ov::_sSerial::_sMatrix34;

namespace {

struct Pond {
  explicit Pond(int n) {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    enemytest::WaterWorld::openScene();
    ov::_sIdManager::initialize();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    new_EnemyManager();
    world = std::make_unique<enemytest::WaterWorld>();
    world->open();
    world->vehicleAt({0, 0, 0});
    for (int i = 0; i < n; ++i) {
      const float x = static_cast<float>(i % 8) * 20.0f - 70.0f;
      const float z = static_cast<float>(i / 8) * 20.0f - 70.0f;
      gEnemyManager_createEnemy(7, enemytest::at(x, 0, z), nullptr);
    }
    for (int f = 0; f < 64; ++f) tasks->execute();  // loaded and set up
  }
  ~Pond() {
    delete_EnemyManager();
    tasks->execute();
    delete tasks;
    world.reset();
    enemytest::WaterWorld::closeScene();
  }
  _acpTaskManager* tasks;
  std::unique_ptr<enemytest::WaterWorld> world;
};

void BM_GerrisFrame(benchmark::State& state) {
  Pond pond(static_cast<int>(state.range(0)));
  for (auto _ : state) pond.tasks->execute();
  state.counters["per_strider"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GerrisFrame)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// The anchor: per strider a 5 % yaw ease and the rotation swap as plain
// 3 x 4 products with std::sin and std::cos.
void BM_PlainTurnAndSwap(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<_sMatrix34> worlds(n, _sMatrix34::unit), rots(n, _sMatrix34::unit);
  std::vector<float> yaws(n, 0.0f);
  for (auto _ : state) {
    for (size_t i = 0; i < n; ++i) {
      yaws[i] += (1.0f - yaws[i]) * 0.05f;
      _sMatrix34 next = _sMatrix34::unit;
      next.m[0][0] = next.m[2][2] = std::cos(yaws[i]);
      next.m[0][2] = std::sin(yaws[i]);
      next.m[2][0] = -next.m[0][2];
      _sMatrix34 inverse;
      inverse.setInverse34(rots[i]);
      worlds[i] = next * (inverse * worlds[i]);
      rots[i] = next;
    }
    benchmark::DoNotOptimize(worlds.data());
  }
  state.counters["per_strider"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainTurnAndSwap)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
