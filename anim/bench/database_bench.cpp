// Loading a large compact animation file through the registry: 200 node
// tracks, each with a sampled translation, rotation and scale of 300 frames
// (about 1.9 MB). Alone on the main thread, and as four files on a
// four-worker pool polled until all four are done. Bytes per second count
// the files' bytes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/tools/AnimWriter.h"
#include "base/reflection/bench/BenchLibrary.h"
#include "engine/core/Debug.h"
#include "engine/runtime/System.h"

using ixo::AnimDatabase;

namespace {

constexpr int kNodes = 200;
constexpr int kFrames = 300;

std::vector<u8> largeFile(const std::string& name) {
  ixo::writer::Animation a(name, kFrames, ixo::writer::kCompact);
  for (int n = 0; n < kNodes; ++n) {
    ixo::writer::NodeTrack& node = a.nodes.emplace_back();
    node.name = "bone" + std::to_string(n);
    // Pointers to the node's series, so one loop fills all channels and c runs on across the three
    // groups. They hold only while a.nodes does not grow, hence a fresh list per node.
    std::vector<ixo::writer::Series*> all;
    for (auto& s : node.translationKeys) all.push_back(&s);
    for (auto& s : node.rotationKeys) all.push_back(&s);
    for (auto& s : node.scaleKeys) all.push_back(&s);
    for (size_t c = 0; c < all.size(); ++c) {
      all[c]->samples.resize(kFrames);
      for (int f = 0; f < kFrames; ++f) {
        // Values run from 0.00 to 0.99 and step on every frame, so no channel is constant: f = 20,
        // n = 3, c = 2 gives 145 % 100 = 45, stored as 0.45.
        all[c]->samples[static_cast<size_t>(f)] = static_cast<float>((f * 7 + n + static_cast<int>(c)) % 100) / 100.0f;
      }
    }
  }
  return ixo::writer::bytes(a);
}

void start() {
  bench::startLibrary();
  ov::_sDebug::setConsoleSink(nullptr);
}

void BM_LoadAlone(benchmark::State& state) {
  start();
  const std::vector<u8> file = largeFile("large");
  for (auto _ : state) {
    AnimDatabase* db = AnimDatabase::createFromMemory(file.data(), static_cast<u32>(file.size()), 0);
    if (db == nullptr) {
      state.SkipWithError("the file did not load");
      break;
    }
    // Only the load is timed. Destroying each database here also keeps loaded ones from piling up
    // over the iterations.
    state.PauseTiming();
    db->destroy();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
  state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
  AnimDatabase::terminate();
}

void BM_LoadFourOnThePool(benchmark::State& state) {
  start();
  ov::_sSystem::nWorkerThreads = 4;
  // The benchmark library may call this function several times while settling the iteration count,
  // so each call creates its own pool and takes it down at the end.
  ov::_sSystem::createThreadPool();
  std::vector<std::vector<u8>> files;
  for (int i = 0; i < 4; ++i) files.push_back(largeFile("large" + std::to_string(i)));
  for (auto _ : state) {
    AnimDatabase::LoadObj requests[4];
    for (int i = 0; i < 4; ++i) {
      requests[i].set(files[i].data(), static_cast<u32>(files[i].size()), 0);
      requests[i].create();
    }
    bool ok = true;
    for (AnimDatabase::LoadObj& r : requests) {
      // Waiting in array order costs nothing extra, as the round ends with the slowest load
      // anyway. A failed load does not cut the wait short, so no request is still running when the
      // results are destroyed.
      while (!r.isDone()) {
      }
      ok = ok && r.getResult() != nullptr;
    }
    state.PauseTiming();
    for (AnimDatabase::LoadObj& r : requests) {
      if (r.getResult() != nullptr) r.getResult()->destroy();
    }
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("a file did not load");
      break;
    }
  }
  // The first file's size stands for all four: their samples are equal and their names, large0 to
  // large3, equally long.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4 * static_cast<int64_t>(files[0].size()));
  AnimDatabase::terminate();
  ov::_sSystem::destroyThreadPool();
}

}  // namespace

BENCHMARK(BM_LoadAlone)->Name("anim_load_large_compact")->Unit(benchmark::kMillisecond);
// Wall time, because the main thread's CPU time would leave out the workers' share.
BENCHMARK(BM_LoadFourOnThePool)->Name("anim_load_four_on_pool")->Unit(benchmark::kMillisecond)->UseRealTime();
