// One frame of the frog boss on its fixture rig with the tongue chain run
// as its tongue command runs it (records read, one pass, records written),
// the boat's water level and the tongue's attachment, beside the same rig's
// frame with no frog in it (the anchor); and a frame of the fight on the
// fixture boat with the boat rocking and its 30 spheres and 3 upright props
// in play. Figure: microseconds per frame.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <memory>

#include "base/reflection/System.h"
#include "game/enemy/tests/FrogFixture.h"
#include "game/object/ObjDecoration.h"
#include "game/stage/StageManager.h"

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
    stage.reset();
    TearDown();
    TearDownTestSuite();
  }
  void TestBody() override {}
  TEnemyBossFrog* make() { return made = frog(); }
  void step() { frame(); }
  using FrogRig::addBoat;
  // The props are thrown from the current area of a stage manager.
  void addStage() { stage = std::make_unique<VRBStageManager>(); }
  TEnemyBossFrog* made = nullptr;
  std::unique_ptr<VRBStageManager> stage;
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

void BM_FrogFightFrameWithProps(benchmark::State& state) {
  Rig rig;
  rig.addBoat();
  rig.addStage();
  TEnemyBossFrog* f = rig.make();
  for (int i = 0; i < 120; ++i) rig.step();  // on the deck
  f->m_bShipRocking = true;
  for (int i = 0; i < 60; ++i) rig.step();  // the props thrown
  for (auto _ : state) rig.step();
  state.counters["spheres"] = static_cast<double>(TObjSphere::s_iCount);
  state.counters["uprights"] = static_cast<double>(TObjUpright::s_iCount);
}
BENCHMARK(BM_FrogFightFrameWithProps)->Unit(benchmark::kMicrosecond);

void BM_FrogRigFrameEmpty(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) rig.step();
}
BENCHMARK(BM_FrogRigFrameEmpty)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
