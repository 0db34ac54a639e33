// A duplicated record write including the syncs of the image files: the
// 76-byte settings-sized record in the EEPROM and the 8900-byte statistics
// record in the SRAM (written inside a frame when the bookkeeping changes).
// Reports the median and the 99th percentile in milliseconds.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_backup.h"
#include "platform/arcade/lib/am_eeprom.h"
#include "platform/arcade/lib/bc_lib.h"

namespace {

// TMPDIR chooses the file system the images live on (the syncs dominate).
std::string makeRoot() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/backupbench_XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void runWriteDup(benchmark::State& state, const AM_BACKUP_RECORD* pair) {
  std::string root = makeRoot();
  if (root.empty()) {
    state.SkipWithError("no temporary directory");
    return;
  }
  amBackendSetRootPrefix(root.c_str());
  if (bcLibInit() != 1 || amEepromInit() != 0) {
    state.SkipWithError("devices did not open");
    return;
  }
  amBackupInit();
  std::vector<u32> record(pair[0].size / 4, 0);
  std::vector<double> ms;
  for (auto _ : state) {
    record[5]++;
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(amBackupRecordWriteDup(record.data(), pair));
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  amEepromExit();
  bcLibExit();
  std::filesystem::remove_all(root);
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  }
}

const AM_BACKUP_RECORD kEepromRecord[2] = {{&amBackupDevInfo_MbEeprom, 0x1000, 76, 1, 1, "BENCH"},
                                           {&amBackupDevInfo_MbEeprom, 0x1200, 76, 1, 1, "BENCH"}};
const AM_BACKUP_RECORD kSramRecord[2] = {{&amBackupDevInfo_BbBuSram, 0xC000, 8900, 1, 1, "BENCH"},
                                         {&amBackupDevInfo_BbBuSram, 0xF000, 8900, 1, 1, "BENCH"}};

void BM_EepromWriteDup76(benchmark::State& state) { runWriteDup(state, kEepromRecord); }
void BM_SramWriteDup8900(benchmark::State& state) { runWriteDup(state, kSramRecord); }
BENCHMARK(BM_EepromWriteDup76)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SramWriteDup8900)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
