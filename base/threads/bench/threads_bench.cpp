/*
 * Times the lock classes without contention and the thread pool with a fixed number of workers.
 * The two lock benchmarks differ in who calls enter and leave, the loop itself or a scoped lock.
 * The pool benchmarks post the same job records in every iteration, so each iteration waits for
 * the pool's idle event before the records are used again.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "base/threads/CriticalSection.h"
#include "base/threads/ThreadPool.h"

using lumet::JOB;
using lumet::ThreadPool;
using lumet::WorkerThread;
using Clock = std::chrono::steady_clock;

namespace {

void BM_EnterLeave(benchmark::State& state) {
  lumet::CriticalSection section;
  for (auto _ : state) {
    section.enter();
    section.leave();
  }
}
BENCHMARK(BM_EnterLeave)->Name("CriticalSection enter+leave uncontended");

void BM_CriticalLockScope(benchmark::State& state) {
  lumet::CriticalSection section;
  for (auto _ : state) {
    lumet::CriticalLock lock(&section);
    benchmark::DoNotOptimize(&lock);
  }
}
BENCHMARK(BM_CriticalLockScope)->Name("CriticalLock scope uncontended");

// Time from postJob to the first instruction of the callback, with every
// worker idle and waiting on the monitor.
void BM_PostToStart(benchmark::State& state) {
  ThreadPool pool;
  if (!pool.initialize(static_cast<s32>(state.range(0)))) {
    state.SkipWithError("workers did not start");
    return;
  }
  struct Probe {
    JOB job{&run, this, nullptr};
    std::atomic<bool> started{false};
    Clock::time_point at;
    static void run(void* user, WorkerThread*) {
      Probe& p = *static_cast<Probe*>(user);
      // The plain time is written before the release store, and the acquire load in the spinning
      // loop pairs with that store, so the benchmark thread reads a complete value.
      p.at = Clock::now();
      p.started.store(true, std::memory_order_release);
    }
  } probe;
  for (auto _ : state) {
    probe.started.store(false, std::memory_order_relaxed);
    const Clock::time_point posted = Clock::now();
    pool.postJob(&probe.job);
    while (!probe.started.load(std::memory_order_acquire)) {
    }
    // Only the span up to the callback counts, not the idle wait below: a start 5 microseconds
    // after posting is recorded as 0.000005 seconds.
    state.SetIterationTime(std::chrono::duration<double>(probe.at - posted).count());
    pool.getAllIdleEvent()->wait(-1);  // the record is free again
  }
}
BENCHMARK(BM_PostToStart)
    ->Name("ThreadPool post-to-start latency")
    ->ArgName("workers")
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Batches of empty jobs posted at once and run to the end.
void BM_Throughput(benchmark::State& state) {
  ThreadPool pool;
  if (!pool.initialize(static_cast<s32>(state.range(0)))) {
    state.SkipWithError("workers did not start");
    return;
  }
  const size_t batch = static_cast<size_t>(state.range(1));
  std::vector<JOB> jobs(batch);
  for (JOB& job : jobs) job.callback = [](void*, WorkerThread*) {};
  for (auto _ : state) {
    for (JOB& job : jobs) pool.postJob(&job);
    pool.getAllIdleEvent()->wait(-1);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(batch));
}
// The jobs run on the workers, so the posting thread's own CPU time would miss them; wall time
// covers them.
BENCHMARK(BM_Throughput)
    ->Name("ThreadPool jobs")
    ->ArgNames({"workers", "batch"})
    ->Args({3, 1})
    ->Args({3, 1000})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
