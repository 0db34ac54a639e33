// Frames while a 20 MB scene database is read on a worker of the engine's
// pool, beside frames with nothing loading: the main thread must not stall.
// A frame clears the 640 x 480 window, polls the job, counts down destroyed
// databases and swaps (glFinish makes the GL work part of the frame). Each
// iteration of BM_FramesDuringBackgroundLoad is one whole read, from posting
// the job to its done flag; the counters give the longest and the mean frame
// of all of them, and the read's own time. Starts its own Xvfb when no
// DISPLAY is set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/database/SceneDatabaseLoad.h"
#include "engine/database/tools/bench/BoxDatabase.h"
#include "engine/runtime/gl/GLEntryPoints.h"
// Last: the X headers define names (None) the records use.
#include "engine/database/bench/BenchGraphics.h"

namespace {

using ov::_sScene;
using ov::_sSystem;
using ov::_sSerial::_sSceneDatabase;
using Clock = std::chrono::steady_clock;

constexpr int kBoxes = 1120;  // about 20 MB

const std::vector<u8>& database() {
  static const std::vector<u8> bytes = vrbench::boxDatabase(kBoxes);
  return bytes;
}

// One frame; its length in milliseconds.
double frame(const _sSceneDatabase::LoadObj* job);

// The engine's graphics, an empty scene table and a pool of one worker, after
// a few frames (the first swaps of a new window take longer).
class Engine {
 public:
  Engine() {
    if (!m_graphics.why().empty()) return;
    _sSystem::ulFlags |= _sSystem::FLAG_NO_FRAME_SLEEP;
    _sScene::initialize();
    _sSystem::nWorkerThreads = 1;
    m_graphics.require(_sSystem::createThreadPool(), "the thread pool did not start");
    m_graphics.require(database().size() >= 20000000u, "the database was not made");
    if (!m_graphics.why().empty()) return;
    for (int i = 0; i < 30; ++i) frame(nullptr);
  }
  ~Engine() {
    _sSystem::destroyThreadPool();
    if ((_sSystem::ulFlags & _sSystem::FLAG_GRAPHICS_READY) != 0) _sScene::terminate();
  }
  const std::string& why() const { return m_graphics.why(); }

 private:
  vrbench::BenchGraphics m_graphics;
};

double frame(const _sSceneDatabase::LoadObj* job) {
  const Clock::time_point start = Clock::now();
  ov::g_gl.glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
  ov::g_gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (job != nullptr) benchmark::DoNotOptimize(job->isDone());
  _sSceneDatabase::checkKill();
  ov::g_gl.glFinish();
  _sScene::waitFrame();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The longest frame, and the 99th percentile beside it: on a machine shared
// with other work a single frame may lose its core for a while, loading or
// not.
struct FrameStats {
  std::vector<double> frames;
  void add(double ms) { frames.push_back(ms); }
  void report(benchmark::State& state) {
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    double total = 0.0;
    for (double ms : frames) total += ms;
    state.counters["longest_frame_ms"] = frames.back();
    state.counters["p99_frame_ms"] = frames[frames.size() * 99 / 100];
    state.counters["mean_frame_ms"] = total / static_cast<double>(frames.size());
    state.counters["frames"] = static_cast<double>(frames.size());
  }
};

void BM_FramesIdle(benchmark::State& state) {
  Engine engine;
  if (!engine.why().empty()) {
    state.SkipWithError(engine.why().c_str());
    return;
  }
  FrameStats stats;
  for (auto _ : state) stats.add(frame(nullptr));
  stats.report(state);
}
BENCHMARK(BM_FramesIdle)->Unit(benchmark::kMillisecond);

void BM_FramesDuringBackgroundLoad(benchmark::State& state) {
  Engine engine;
  if (!engine.why().empty()) {
    state.SkipWithError(engine.why().c_str());
    return;
  }
  const std::vector<u8>& bytes = database();
  FrameStats stats;
  double readMs = 0.0;
  for (auto _ : state) {
    _sSceneDatabase::LoadObj job(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
    const Clock::time_point posted = Clock::now();
    if (!job.create()) {
      state.SkipWithError("the job was not posted");
      break;
    }
    while (!job.isDone()) stats.add(frame(&job));
    readMs += std::chrono::duration<double, std::milli>(Clock::now() - posted).count();
    state.PauseTiming();
    _sSceneDatabase* db = job.initialize(true);
    if (db == nullptr) {
      state.SkipWithError("the database did not load");
      break;
    }
    db->kill();
    state.ResumeTiming();
  }
  stats.report(state);
  state.counters["read_ms"] = state.iterations() > 0 ? readMs / static_cast<double>(state.iterations()) : 0.0;
  state.counters["megabytes"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_FramesDuringBackgroundLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
