// A frame of the mantis boss's fight in its flight phases: the boss taken
// off above the arena's vehicle flies its legs (away, the look back, the
// attack run with its sights, which time out and start its attacks) in
// phase 5 and then phase 6, the whole task walk timed; beside, as the
// anchor, the same rig's frame with no boss in it. Figures: microseconds
// per frame.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include "base/reflection/System.h"
#include "game/enemy/tests/MantisFixture.h"
#include "game/player/Vehicle.h"

namespace {

constexpr int kFlightFrames = 3000;  // the boss is made again off the clock after this many

class Flight : public enemytest::MantisRig {
 public:
  Flight() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    SetUpTestSuite();
    SetUp();
    ride = g_pVehicle;
    g_pVehicle = &vehicle;
    areaAt({-50, 0, -50});
  }
  ~Flight() override {
    end();
    g_pVehicle = ride;
    TearDown();
    TearDownTestSuite();
  }
  void TestBody() override {}
  void renew() {
    end();
    m = mantis();
    m->modules().m_LifeModule.setLifeMax(1000.0f);
    m->m_iPhase = 5;
    m->m_iAction = 12;
    m->m_bFlying = true;
    m->m_bAttachGround = false;
    m->m_fArenaAngle = 0.3f;
  }
  void end() {
    if (m == nullptr) return;
    static_cast<ov::_sTask*>(m)->terminate();
    m = nullptr;
    frame();
  }
  // The riders turn to the boss (the game camera rides with the vehicle),
  // so that its look back finds it on screen.
  void stepFrame() {
    if (m != nullptr) faceRidersTo(vehicle, m->m_vPos);
    frame();
  }

  TEnemyBossMantis* m = nullptr;
  acpVehicle vehicle;
  acpVehicle* ride = nullptr;
};

void BM_MantisFlightFrame(benchmark::State& state) {
  Flight rig;
  rig.renew();
  int frames = 0;
  long phase6 = 0, attacking = 0;
  for (auto _ : state) {
    if (++frames == kFlightFrames) {
      state.PauseTiming();
      rig.renew();
      frames = 0;
      state.ResumeTiming();
    }
    rig.stepFrame();
    phase6 += rig.m->m_iPhase == 6 ? 1 : 0;
    attacking += rig.m->m_iAttackStep != 0 ? 1 : 0;
  }
  // How the frames were spread: in phase 6 and with an attack under way.
  state.counters["phase6_share"] = static_cast<double>(phase6) / static_cast<double>(state.iterations());
  state.counters["attack_share"] = static_cast<double>(attacking) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MantisFlightFrame)->Unit(benchmark::kMicrosecond);

// The anchor: the rig's frame alone (the task walk, the collision manager,
// the players and the layout table).
void BM_RigFrameEmpty(benchmark::State& state) {
  Flight rig;
  for (auto _ : state) rig.stepFrame();
}
BENCHMARK(BM_RigFrameEmpty)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
