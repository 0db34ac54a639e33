// The butterfly boss's swarm: the manager and 300 minis, waves of the AR
// attack always under way (a new one as soon as one ends), for 10,000
// frames of the whole task walk, each frame timed; beside, as the anchor,
// a plain loop steering 300 points toward their places with the same
// per-axis gains, timed alike. Figures: microseconds per frame, mean and
// 99th percentile.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <vector>

#include "base/reflection/System.h"
#include "game/enemy/boss/tests/SwarmFixture.h"

namespace {

constexpr int kFrames = 10000;

class SwarmBench : public enemytest::SwarmRig {
 public:
  SwarmBench() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    SetUpTestSuite();
    SetUp();
  }
  ~SwarmBench() override {
    TearDown();
    TearDownTestSuite();
  }
  void TestBody() override {}
  void start() {
    makeBoss();
    mgr().bone(172);
  }
  void step() {
    if (mgr().attackState == BtflyMiniManager::STATE_IDLE) {
      mgr().setAttack(BtflyMiniManager::ATTACK_AR, 540, pattern++ % 3);
    }
    frame();
  }
  int attacking() const { return b->miniManager->attackingCount; }
  int live() const { return b->miniManager->liveCount; }
  int pattern = 0;
};

// Mean and 99th percentile of the samples, in microseconds.
void report(benchmark::State& state, std::vector<double>& us) {
  std::sort(us.begin(), us.end());
  state.counters["mean_us"] = std::accumulate(us.begin(), us.end(), 0.0) / static_cast<double>(us.size());
  state.counters["p99_us"] = us[static_cast<size_t>(0.99 * static_cast<double>(us.size() - 1))];
}

template <class F>
std::vector<double> timeFrames(F&& f) {
  std::vector<double> us;
  us.reserve(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  return us;
}

void BM_SwarmFrame(benchmark::State& state) {
  SwarmBench rig;
  rig.start();
  long attacking = 0;
  for (auto _ : state) {
    std::vector<double> us = timeFrames([&] {
      rig.step();
      attacking += rig.attacking();
    });
    report(state, us);
  }
  state.counters["minis"] = rig.live();
  state.counters["attacking_mean"] = static_cast<double>(attacking) / kFrames;
}
BENCHMARK(BM_SwarmFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// The anchor: 300 points steered toward wobbling places, no tasks.
void BM_PlainSteering(benchmark::State& state) {
  struct P {
    float pos[3], vel[3], place[3];
  };
  std::vector<P> ps(300);
  for (size_t i = 0; i < ps.size(); ++i) {
    ps[i] = {{0, 0, 0}, {0, 0, 0}, {static_cast<float>(i % 20) * 5, static_cast<float>(i / 20) * 5, -300}};
  }
  int frame = 0;
  for (auto _ : state) {
    std::vector<double> us = timeFrames([&] {
      const float wobble = 20.0f * std::sin(0.006f * static_cast<float>(++frame));
      for (P& p : ps) {
        for (int a = 0; a < 3; ++a) {
          const float d = p.place[a] + (a == 1 ? wobble : 0.0f) - p.pos[a];
          const bool strong = std::fabs(d) < 30.0f || d * p.vel[a] > 0.0f;
          p.vel[a] += (strong ? 0.03f : 0.006f) * (d - p.vel[a]);
        }
        const float s = std::sqrt(p.vel[0] * p.vel[0] + p.vel[1] * p.vel[1] + p.vel[2] * p.vel[2]);
        const float k = s > 4.1666665f ? 4.1666665f / s : 1.0f;
        for (int a = 0; a < 3; ++a) p.pos[a] += p.vel[a] * k;
      }
      benchmark::DoNotOptimize(ps.data());
    });
    report(state, us);
  }
}
BENCHMARK(BM_PlainSteering)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
