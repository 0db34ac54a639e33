#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio/middleware/osq_linux.h"
#include "audio/middleware/osqf.h"
#include "audio/middleware/osqm.h"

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
  std::string dir;
  std::vector<u8> block;
  std::string mem_name;
  FileSetup() {
    char tmpl[] = "/tmp/osqbench_XXXXXX";
    if (mkdtemp(tmpl)) dir = tmpl;
    block.assign((size_t)kFileSct * 2048, 0x5A);
    if (FILE* fp = std::fopen((dir + "/bench.bin").c_str(), "wb")) {
      std::fwrite(block.data(), 1, block.size(), fp);
      std::fclose(fp);
    }
    char name[64];
    std::snprintf(name, sizeof name, "MFS:%llx.%zx", (unsigned long long)(uintptr_t)block.data(), block.size());
    mem_name = name;
    OSQLINUX_FSPRM prm{dir.c_str()};
    OSQLINUX_SetupFileAccess(&prm, OSQM_FRAMEWORK_NOTHRD);
  }
  ~FileSetup() {
    OSQLINUX_ShutdownFileAccess();
    std::remove((dir + "/bench.bin").c_str());
    rmdir(dir.c_str());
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
