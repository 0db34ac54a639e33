// The plant boss's whole scripted fight in the enemy arena (the fight test's
// plan: the boss from its kind-24 row, the shooters, the stage script's
// commands, the drum can's time-out and explosion), each frame timed: the
// boss, its sixteen parts, its seeds and the drum can with the rig's own
// tasks. The anchor, timed alike in the same run: the same rig's frames
// with no boss, as many as the fight took. Figures: microseconds per
// frame, mean and maximum, and the frames the fight took.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

#include "base/reflection/System.h"
#include "game/enemy/tests/PlantFightFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

class FightBench : public enemytest::PlantFight {
 public:
  FightBench() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    SetUpTestSuite();
    SetUp();
    plan.timesOut = [](const SightSet& s) {
      return (s.kind == 25 && s.slot == 0 && s.set == 0) || (s.phase == 3 && s.bout == 0) ||
             (s.kind == 0 && s.set == 0);
    };
  }
  ~FightBench() override {
    TearDown();
    TearDownTestSuite();
  }
  void TestBody() override {}

  // The whole fight, one time a frame.
  std::vector<double> fight() {
    us.clear();
    spawn();
    while (!over() && frameNo < kFightFrames) fightStep();
    return us;
  }
  // The rig's frames alone.
  std::vector<double> empty(int frames) {
    us.clear();
    for (int i = 0; i < frames; ++i) fightStep();
    return us;
  }
  bool ended() const { return over(); }
  static int fightFrames;

 private:
  void fightFrame() override {
    const auto t0 = Clock::now();
    step();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::vector<double> us;
};
int FightBench::fightFrames = 0;

void report(benchmark::State& state, const std::vector<double>& us) {
  if (us.empty()) return;
  state.counters["mean_us"] = std::accumulate(us.begin(), us.end(), 0.0) / static_cast<double>(us.size());
  state.counters["max_us"] = *std::max_element(us.begin(), us.end());
  state.counters["frames"] = static_cast<double>(us.size());
}

void BM_PlantWholeFight(benchmark::State& state) {
  for (auto _ : state) {
    FightBench rig;
    const std::vector<double> us = rig.fight();
    state.counters["ended"] = rig.ended() ? 1 : 0;
    FightBench::fightFrames = static_cast<int>(us.size());
    report(state, us);
  }
}
BENCHMARK(BM_PlantWholeFight)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ArenaFramesWithoutTheBoss(benchmark::State& state) {
  for (auto _ : state) {
    FightBench rig;
    report(state, rig.empty(FightBench::fightFrames > 0 ? FightBench::fightFrames : 4000));
  }
}
BENCHMARK(BM_ArenaFramesWithoutTheBoss)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
