// The butterfly boss's own frame without its swarm: made by its factory on
// the fixture body, its manager ended, then 10,000 frames of its course
// (hovers, wind-ups, loops with their sights open, dives) with the ride
// vehicle riding a straight line; only the boss's calc is timed, the rest
// of the task walk runs beside it untimed. The anchor, timed alike: a plain
// loop that steers one point along the same loop formula with the same
// per-axis gains. Figures: microseconds per frame, mean and 99th
// percentile.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <vector>

#include "base/reflection/System.h"
#include "game/enemy/boss/tests/BtflyFixture.h"

namespace {

constexpr int kFrames = 10000;

class BossBench : public enemytest::BtflyBody {
 public:
  BossBench() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    SetUpTestSuite();
    SetUp();
  }
  ~BossBench() override {
    TearDown();
    TearDownTestSuite();
  }
  void TestBody() override {}
  void start() {
    make();
    static_cast<ov::_sTask*>(b->miniManager)->terminate();
    frames(3);
  }
  // The frame's walk with the boss's calc taken out and timed on its own;
  // its microseconds.
  double step() {
    vehicle->m_vPos.z -= 1;
    vehicle->m_mtxPlaced.m[2][3] = vehicle->m_vPos.z;
    b->detachProc(_acpTaskManager::LEVEL_CALC);
    frame();
    const auto t0 = std::chrono::steady_clock::now();
    b->calc();
    const auto t1 = std::chrono::steady_clock::now();
    b->attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyBossBtfly::calc);
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
  }
  int phase() const { return b->phase(); }
  bool sightsUp() { return sights().isValid(); }
};

// Mean and 99th percentile of the samples, in microseconds.
void report(benchmark::State& state, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  state.counters["mean_us"] = std::accumulate(us.begin(), us.end(), 0.0) / static_cast<double>(us.size());
  state.counters["p99_us"] = us[static_cast<size_t>(0.99 * static_cast<double>(us.size() - 1))];
}

void BM_BtflyBossFrame(benchmark::State& state) {
  BossBench rig;
  rig.start();
  int sightFrames = 0, loops = 0, last = -1;
  for (auto _ : state) {
    std::vector<double> us;
    us.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) {
      us.push_back(rig.step());
      sightFrames += rig.sightsUp() ? 1 : 0;
      if (rig.phase() != last && (rig.phase() == 12 || rig.phase() == 14 || rig.phase() == 18)) ++loops;
      last = rig.phase();
    }
    report(state, us);
  }
  state.counters["loops"] = loops;
  state.counters["sight_frames"] = sightFrames;
}
BENCHMARK(BM_BtflyBossFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// The anchor: one point on the loop formula, steered with the boss's gains.
void BM_PlainLoopSteering(benchmark::State& state) {
  float pos[3] = {0, 0, 0}, vel[3] = {0, 0, 0};
  for (auto _ : state) {
    std::vector<double> us;
    us.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      const float a = 5.934119f * static_cast<float>(i % 420) / 420.0f;
      const float s = std::min(1.0f, a * 1.1459156f);
      const float target[3] = {300 + 200 * s * std::cos(a), -40 - 250 * s, 400 * s * std::sin(a)};
      for (int k = 0; k < 3; ++k) {
        const float d = target[k] - pos[k];
        const bool strong = std::fabs(d) < 40.0f || d * vel[k] > 0.0f;
        vel[k] += (d - vel[k]) * 0.001f * (strong ? 10.0f : 1.0f);
      }
      const float v = std::sqrt(vel[0] * vel[0] + vel[1] * vel[1] + vel[2] * vel[2]);
      const float k = v > 5.5555553f ? 5.5555553f / v : 1.0f;
      for (int j = 0; j < 3; ++j) pos[j] += vel[j] * k;
      benchmark::DoNotOptimize(pos);
      const auto t1 = std::chrono::steady_clock::now();
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    report(state, us);
  }
}
BENCHMARK(BM_PlainLoopSteering)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
