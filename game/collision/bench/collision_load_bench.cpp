// Loading a ground division of 64 x 64 cells holding 2 Mi polygons (a
// 1024 x 1024 heightfield, two triangles a square) from its object file, in
// MB/s of the file; the anchor reads the same file's bytes with read() into a
// new buffer. Each loaded division is released outside the timing. MB/s are
// of wall-clock time, as a load is waited for.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/reflection/Serializer.h"
#include "base/reflection/System.h"
#include "game/collision/tools/CollisionWriter.h"
#include "testkit/TempDir.h"

namespace {

constexpr int kCells = 64;
constexpr int kSquares = 1024;  // per side: 2 * 1024 * 1024 triangles
constexpr f32 kCellSize = static_cast<f32>(kSquares / kCells);

struct World {
  World() {
    palvoren::System::initializeSystem(0, nullptr);
    std::vector<f32> heights(static_cast<size_t>((kSquares + 1) * (kSquares + 1)));
    for (int z = 0; z <= kSquares; ++z) {
      for (int x = 0; x <= kSquares; ++x) {
        heights[static_cast<size_t>(x + z * (kSquares + 1))] = static_cast<f32>((x * 7 + z * 13) % 17) * 0.25f;
      }
    }
    vrbColliTools::DivisionBuilder builder(0, 0, kCellSize, kCellSize, kCells, kCells);
    builder.heightfield(vrbColliTools::kColourGround, 0, 0, 1, kSquares, kSquares, heights);
    VRBPal::CollisionDivObject* division = builder.build();
    file = dir.file("ground.pvo");
    if (division == nullptr || !vrbColliTools::saveObject(division, file)) {
      std::fprintf(stderr, "cannot write the division\n");
      std::abort();
    }
    division->unlink();
    const int fd = open(file.c_str(), O_RDONLY);
    bytes = fd >= 0 ? lseek(fd, 0, SEEK_END) : 0;
    if (fd >= 0) close(fd);
  }

  vrtest::TempDir dir{"collision_load_bench"};
  std::string file;
  off_t bytes = 0;
};

World& world() {
  static World w;
  return w;
}

void BM_DivisionLoad(benchmark::State& state) {
  const World& w = world();
  for (auto _ : state) {
    palvoren::Object* division;
    {
      palvoren::Serializer serializer;
      division = serializer.deserialize(w.file.c_str());
    }
    state.PauseTiming();
    if (division == nullptr) {
      state.SkipWithError("not loaded");
      break;
    }
    division->unlink();
    state.ResumeTiming();
  }
  state.counters["file MB"] = static_cast<double>(w.bytes) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * w.bytes);
}
BENCHMARK(BM_DivisionLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The anchor: read() of the division file's bytes into a new buffer.
void BM_ReadOfTheSameFile(benchmark::State& state) {
  const World& w = world();
  for (auto _ : state) {
    const int fd = open(w.file.c_str(), O_RDONLY);
    u8* buffer = static_cast<u8*>(std::malloc(static_cast<size_t>(w.bytes)));
    off_t done = 0;
    while (fd >= 0 && done < w.bytes) {
      const ssize_t n = read(fd, buffer + done, static_cast<size_t>(w.bytes - done));
      if (n <= 0) break;
      done += n;
    }
    if (fd >= 0) close(fd);
    benchmark::DoNotOptimize(buffer);
    std::free(buffer);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * w.bytes);
}
BENCHMARK(BM_ReadOfTheSameFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
