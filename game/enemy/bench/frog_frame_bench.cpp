// One frame of the frog boss on its fixture rig with the tongue chain run
// as its tongue command runs it (records read, one pass, records written),
// the boat's water level and the tongue's attachment, beside the same rig's
// frame with no frog in it (the anchor). Figure: microseconds per frame.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include "base/reflection/System.h"
#include "game/enemy/tests/FrogFixture.h"

namespace {

class Rig : public enemytest::FrogRig {
 public:
  Rig() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    SetUpTestSuite();
    SetUp();
  }
  ~Rig() override {
    if (made != nullptr) end(made);
    frame();
    TearDown();
    TearDownTestSuite();
  }
  void TestBody() override {}
  TEnemyBossFrog* make() { return made = frog(); }
  void step() { frame(); }
  TEnemyBossFrog* made = nullptr;
};

void BM_FrogFrameWithTongueAndWater(benchmark::State& state) {
  Rig rig;
  TEnemyBossFrog* f = rig.make();
  // The rig's water has no bed below it: a frog with no ground would be
  // ended after a second.
  f->move().m_bFree = true;
  for (auto _ : state) {
    f->calcInitTongue();
    f->calcTongue();
    f->updateTongue();
    rig.step();
  }
  state.counters["tongue_joints"] = static_cast<double>(f->m_TongueJoints.size());
}
BENCHMARK(BM_FrogFrameWithTongueAndWater)->Unit(benchmark::kMicrosecond);

void BM_FrogRigFrameEmpty(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) rig.step();
}
BENCHMARK(BM_FrogRigFrameEmpty)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
