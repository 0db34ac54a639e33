// bcSramCopyTo of the 8900-byte statistics record on the emulated board, the
// image file synced after every chunk: it runs inside a frame whenever the
// bookkeeping changes. Reports the median and the 99th percentile.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/bc_emu.h"
#include "platform/arcade/lib/bc_lib.h"
#include "testkit/TempDir.h"

namespace {

void BM_SramCopyToStatistics(benchmark::State& state) {
  // TMPDIR chooses the file system the images live on (the syncs dominate).
  const vrtest::TempDir dir("bcbench");
  amBackendSetRootPrefix(dir.path().c_str());
  if (bcLibInit() != 1) {
    state.SkipWithError("board did not open");
    return;
  }
  alignas(4) static u8 record[8900];
  for (size_t i = 0; i < sizeof record; ++i) record[i] = static_cast<u8>(i * 7);
  std::vector<double> us;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bcSramCopyTo(0xC000, record, sizeof record));
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                     .count());
    record[0]++;
  }
  bcLibExit();
  std::sort(us.begin(), us.end());
  if (!us.empty()) {
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  }
}
BENCHMARK(BM_SramCopyToStatistics)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
