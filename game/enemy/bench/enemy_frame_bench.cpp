// One frame of N enemies without a model (hooks empty, no damage), for N =
// 10, 100 and 1000, in time per enemy; beside an anchor that makes
// the same number of empty virtual calls per object through a plain loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/tests/TestEnemy.h"

using ov::_sSerial::_sMatrix34;

namespace {

// Seconds per enemy (shown with its unit prefix).
void perEnemy(benchmark::State& state) {
  state.counters["per_enemy"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_EnemyFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ov::_sIdManager::initialize();
  _acpTaskManager tasks;
  tasks.initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  new_EnemyManager();
  std::vector<enemytest::TTestEnemy*> enemies;
  for (int i = 0; i < n; ++i) {
    _sMatrix34 m = _sMatrix34::unit;
    m.m[0][3] = static_cast<float>(i % 100);
    auto* e = new enemytest::TTestEnemy(3, m);
    // There is no ground here: a grounded enemy would end itself after a
    // few frames without it, and the frame runs outside the task's own
    // procedure (where the game runs it), so the task would go at once, in
    // the middle of the frame. Held free of the ground, the enemies stay
    // for as long as the benchmark measures.
    e->m_Modules.m_MoveModule.m_bFree = true;
    enemies.push_back(e);
  }
  for (auto _ : state) {
    for (enemytest::TTestEnemy* e : enemies) e->m_Modules.calc();
  }
  perEnemy(state);
  delete_EnemyManager();
}
BENCHMARK(BM_EnemyFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Anchor: the frame's hooks and steps as bare virtual calls (about 24 a
// frame) on plain objects.
// Two kinds that each keep a count, alternated, so that the calls stay real
// dispatches the compiler can neither resolve nor drop.
struct Hooks {
  virtual ~Hooks() = default;
  virtual void hook(int step) = 0;
  int count = 0;
};
struct HooksA : Hooks {
  void hook(int step) override { count += step; }
};
struct HooksB : Hooks {
  void hook(int step) override { count ^= step; }
};

void BM_VirtualCallsPlain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Hooks>> objects;
  for (int i = 0; i < n; ++i) {
    if (i % 2 == 0) {
      objects.push_back(std::make_unique<HooksA>());
    } else {
      objects.push_back(std::make_unique<HooksB>());
    }
  }
  for (auto _ : state) {
    for (const auto& o : objects) {
      Hooks* h = o.get();
      benchmark::DoNotOptimize(h);
      for (int step = 0; step < 24; ++step) h->hook(step);
    }
    benchmark::ClobberMemory();
  }
  perEnemy(state);
}
BENCHMARK(BM_VirtualCallsPlain)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
