// The spider boss's own frame in the enemy arena: the stage-5 spider made
// by the enemy manager on the fixture models, facing the camera in its
// first fight phase and walking on the arena's ground with its eight leg
// rays and four surface probes a frame; only its calc is timed, the rest
// of the task walk runs beside it untimed. The anchor, timed alike: the
// surface alignment alone with the same probes, check module and ground.
// Figures: microseconds per frame, mean and 99th percentile.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

#include "base/reflection/System.h"
#include "game/enemy/EnemySurfaceAlign.h"
#include "game/enemy/boss/tests/SpiderBossFixture.h"

namespace {

constexpr int kFrames = 2000;

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double, std::micro>(Clock::now() - t0).count(); }

class SpiderBench : public enemytest::SpiderBoss {
 public:
  SpiderBench() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    SetUpTestSuite();
    SetUp();
    spider = create(TEnemyBossSpider::VARIANT_STAGE5, enemytest::at(-50, 0, -80));
    frames(3);
  }
  ~SpiderBench() override {
    TearDown();
    TearDownTestSuite();
  }
  void TestBody() override {}

  // The walk without the boss's calc, then its calc timed, kept walking.
  double step() {
    spider->detachProc(_acpTaskManager::LEVEL_CALC);
    frame();
    spider->move().m_fSpeed = 2.0f;
    const auto t0 = Clock::now();
    spider->calc();
    const double us = since(t0);
    spider->attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyBossSpider::calc);
    return us;
  }
  double alignStep() {
    const VRBEnemyCollisionCheckModule& check = *spider->modules().m_pCheckModule;
    const auto t0 = Clock::now();
    vrbAlignToSurface(kRow, {spider->move().m_vPos, {0, 0, -1}, {0, 1, 0}, {0, 1, 0}}, check, &root);
    benchmark::DoNotOptimize(root);
    return since(t0);
  }

  static constexpr SSurfaceAlignRow kRow = {10, 4, 3, 13, SSurfaceAlignRow::SUM_AVERAGE, 0.1f, -1, false};
  TEnemyBossSpider* spider = nullptr;
  ov::_sSerial::_sMatrix34 root = ov::_sSerial::_sMatrix34::unit;
};

void report(benchmark::State& state, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  state.counters["mean_us"] = std::accumulate(us.begin(), us.end(), 0.0) / static_cast<double>(us.size());
  state.counters["p99_us"] = us[static_cast<size_t>(0.99 * static_cast<double>(us.size() - 1))];
}

void BM_SpiderBossFrame(benchmark::State& state) {
  SpiderBench rig;
  for (auto _ : state) {
    std::vector<double> us;
    us.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) us.push_back(rig.step());
    report(state, us);
  }
}
BENCHMARK(BM_SpiderBossFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SurfaceAlignAlone(benchmark::State& state) {
  SpiderBench rig;
  for (auto _ : state) {
    std::vector<double> us;
    us.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) us.push_back(rig.alignStep());
    report(state, us);
  }
}
BENCHMARK(BM_SurfaceAlignAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
