#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/task/IdManager.h"
#include "engine/task/TaskManager.h"
#include "engine/task/tests/AllocationCounter.h"

using ov::_sIdManager;
using ov::_sTask;
using ov::_sTaskManager;
using ov::_sTaskProc;

namespace {

constexpr u32 kLevels = 3;

struct BenchTask : _sTask {
  void step() { work += 1; }
  _sTaskProc<BenchTask> proc[kLevels];
  u32 work = 0;
};

// One walk over range(0) tasks with one procedure on each of three levels.
// The walk must not allocate: a walk that does is reported as an error.
void BM_TaskManagerExecute(benchmark::State& state) {
  const u32 taskCount = static_cast<u32>(state.range(0));
  _sIdManager::initialize();
  _sTaskManager manager;
  manager.initialize(0, 1, kLevels);
  for (u32 i = 0; i < taskCount; ++i) {
    auto* task = new BenchTask;
    task->initialize(&manager, 0, _sTask::LINK_GROUP_TAIL, nullptr);
    for (u32 level = 0; level < kLevels; ++level) task->proc[level].attach(task, level, &BenchTask::step);
  }
  manager.execute();
  if (vrtest::allocationCount() == 0) {
    state.SkipWithError("the allocation counter sees nothing: a zero would prove nothing");
    return;
  }

  const std::uint64_t before = vrtest::allocationCount();
  for (auto _ : state) {
    manager.execute();
    benchmark::ClobberMemory();
  }
  const std::uint64_t allocations = vrtest::allocationCount() - before;
  if (allocations != 0) state.SkipWithError("the walk allocated");
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["procedures"] = static_cast<double>(taskCount * kLevels);
  // Seconds per procedure call, shown with an SI prefix (6n = 6 ns).
  state.counters["per_procedure"] =
      benchmark::Counter(static_cast<double>(taskCount * kLevels),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  manager.terminate();
}
BENCHMARK(BM_TaskManagerExecute)->Arg(4000)->ArgName("tasks")->Unit(benchmark::kMicrosecond);

// Resolving handles as game code does every frame: mostly live ones, a quarter
// stale, in a scattered order.
void BM_IdManagerGet(benchmark::State& state) {
  _sIdManager::initialize();
  static int objects[4000];
  std::vector<u32> handles;
  for (int& object : objects) handles.push_back(_sIdManager::create(&object));
  for (size_t i = 0; i < handles.size(); i += 4) _sIdManager::destroy(handles[i]);
  std::vector<u32> queries(4096);
  std::uint32_t seed = 12345;
  for (u32& q : queries) {
    seed = seed * 1664525u + 1013904223u;
    q = handles[(seed >> 8) % handles.size()];
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(_sIdManager::get(queries[i++ & 4095]));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  _sIdManager::initialize();
}
BENCHMARK(BM_IdManagerGet)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
