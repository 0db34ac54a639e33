// The game task system: one frame over many tasks, and creating them.
#include <benchmark/benchmark.h>

#include "engine/task/IdManager.h"
#include "game/shell/TaskSystem.h"

using ov::_sIdManager;

namespace {

constexpr int kTasks = 4000;

// A game task with calc and draw, as most game objects have.
struct BenchTask : _acpTask<BenchTask> {
  BenchTask() {
    attachProc(_acpTaskManager::LEVEL_CALC, &BenchTask::calc);
    attachProc(_acpTaskManager::LEVEL_DRAW, &BenchTask::draw);
  }
  void calc() { work += 1; }
  void draw() { work += 2; }
  u32 work = 0;
};

// One frame of the base manager of system 0 over 4000 tasks x 2 procedures.
void BM_GameTaskExecute(benchmark::State& state) {
  _sIdManager::initialize();
  auto* manager = new _acpTaskManager();
  manager->initialize(0);
  for (int i = 0; i < kTasks; ++i) new BenchTask();
  for (auto _ : state) {
    manager->execute();
    benchmark::ClobberMemory();
  }
  // Seconds per procedure call, shown with an SI prefix (6n = 6 ns).
  state.counters["per_procedure"] = benchmark::Counter(
      2.0 * kTasks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  delete manager;
}
BENCHMARK(BM_GameTaskExecute)->Unit(benchmark::kMicrosecond);

// Creating range(0) tasks (head of the group, calc and draw attached) in one
// manager, and ending them with it. The time per task shows whether creation
// grows with the number of tasks already there.
void BM_GameTaskCreate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    _sIdManager::initialize();
    auto* manager = new _acpTaskManager();
    manager->initialize(0);
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(new BenchTask());
    state.PauseTiming();
    delete manager;
    state.ResumeTiming();
  }
  state.counters["per_task"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameTaskCreate)->Arg(1000)->Arg(4000)->ArgName("tasks")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
