#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/middleware/osq_linux.h"
#include "audio/middleware/osqf.h"
#include "audio/middleware/osqm.h"
#include "testkit/FileLayer.h"
#include "testkit/TempDir.h"

namespace {

constexpr s32 kFileSct = 4096;  // 8 MB

// Reads a whole file through one handle in reads of `range(0)` sectors,
// polling like the file library; bytes/s counts the file's bytes.
void ReadAll(benchmark::State& state, const char* name) {
  const s32 chunk = (s32)state.range(0);
  std::vector<u8> buf((size_t)chunk * 2048);
  _osq_fs* fs = OSQF_Open(name, 0);
  if (fs == nullptr) {
    state.SkipWithError("open failed");
    return;
  }
  for (auto _ : state) {
    OSQF_Seek(fs, 0, 0);
    for (s32 done = 0; done < kFileSct; done += chunk) {
      OSQF_ReadNw(fs, chunk, buf.data());
      while (OSQF_GetStat(fs) == OSQF_STAT_READ) OSQM_ExecMain();
    }
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)kFileSct * 2048);
  OSQF_Close(fs);
}

struct FileSetup {
  vrtest::TempDir dir{"osqbench"};
  std::vector<u8> block;
  std::string mem_name;
  vrtest::FileLayer layer;
  FileSetup() : block((size_t)kFileSct * 2048, 0x5A), layer(prepare(dir, block)) {
    char name[64];
    std::snprintf(name, sizeof name, "MFS:%llx.%zx", (unsigned long long)(uintptr_t)block.data(), block.size());
    mem_name = name;
  }
  // Writes the disk file before the file layer starts over the directory.
  static const char* prepare(const vrtest::TempDir& dir, const std::vector<u8>& block) {
    dir.write("bench.bin", block);
    return dir.path().c_str();
  }
};

FileSetup& Files() {
  static FileSetup f;
  return f;
}

void BM_OsqfReadDiskFile(benchmark::State& state) { ReadAll(state, "bench.bin"); }
BENCHMARK(BM_OsqfReadDiskFile)->Arg(16)->Arg(512)->Unit(benchmark::kMillisecond);

void BM_OsqfReadMemoryFile(benchmark::State& state) { ReadAll(state, Files().mem_name.c_str()); }
BENCHMARK(BM_OsqfReadMemoryFile)->Arg(16)->Arg(512)->Unit(benchmark::kMillisecond);

// Brings the file system up before the first benchmark runs.
const bool kFilesReady = (Files(), true);

}  // namespace
