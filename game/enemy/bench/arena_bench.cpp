// The arena's frame with its test boss (the module container with the
// sight, phase and life-meter modules, the model, three sights and the
// three-step attack) beside the same rig's frame with no boss in it. The
// boss is made again off the clock every 600 frames, so its fight never
// leaves phase 0 and its sights come and go as in a fight test. Figures:
// frames per second, the rate the fight tests step at.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include "base/reflection/System.h"
#include "game/enemy/tests/ArenaFixture.h"

namespace {

constexpr int kFightFrames = 600;

using enemytest::TArenaBoss;

class Arena : public enemytest::ArenaRig {
 public:
  Arena() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    SetUpTestSuite();
    SetUp();
  }
  ~Arena() override {
    TearDown();
    TearDownTestSuite();
  }
  void TestBody() override {}
  void stepFrame() { step(); }
  void renew() {
    if (watched != nullptr) watched->end();
    watched = nullptr;
    frame();
    arenaBoss();
  }
  void none() { watched = nullptr; }
  TArenaBoss& boss() { return *watched; }
};

void BM_ArenaFrameWithBoss(benchmark::State& state) {
  Arena arena;
  arena.renew();
  int frames = 0;
  for (auto _ : state) {
    if (++frames == kFightFrames) {
      state.PauseTiming();
      arena.renew();
      frames = 0;
      state.ResumeTiming();
    }
    arena.stepFrame();
  }
  state.counters["frames_per_second"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
  // What the last fight reached: its sights were up and the attack played.
  state.counters["sights"] = arena.boss().sights().getNumber();
  state.counters["model"] = arena.boss().so().getTree(0) != nullptr ? 1 : 0;
}
BENCHMARK(BM_ArenaFrameWithBoss)->Unit(benchmark::kMicrosecond);

void BM_ArenaFrameEmpty(benchmark::State& state) {
  Arena arena;
  arena.none();
  for (auto _ : state) arena.stepFrame();
  state.counters["frames_per_second"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ArenaFrameEmpty)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
