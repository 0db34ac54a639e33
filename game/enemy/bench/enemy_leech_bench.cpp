// Leeches crawling on the land fixture with their soft bodies: 8, 30 and
// 120 leeches gathering before the camera for 300 frames (the task walk,
// their modes with the crawl's two surface probes, the body and its five
// masses stepped against the land, the line tree and the inner bones), in
// microseconds per leech and frame; beside a plain loop stepping as many
// bodies of six points under gravity on a floor.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <vector>

#include "base/reflection/System.h"
#include "game/enemy/tests/LeechFixture.h"

using ov::_sSerial::_sVector3d;

namespace {

constexpr int kFrames = 300;

// The test fixture's ground, set up by hand.
struct Ground : enemytest::LeechFixture {
  Ground() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), SetUpTestSuite(), true);
    (void)started;
    SetUp();
    floor(0);
    // Gathering for good: no slot is ever free.
    VRBEnemyBase::s_iMaxInAttackNumCurrent = 0;
  }
  ~Ground() override { TearDown(); }
  void TestBody() override {}
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void leeches(int n) {
    for (int i = 0; i < n; ++i) {
      T* l = create(3);
      const float x = static_cast<float>(i % 12) * 8.0f - 44.0f;
      const float z = -40.0f - static_cast<float>(i / 12) * 8.0f;
      l->m_Core.m_matWorld = enemytest::at(x, 0, z);
      l->m_Msd.preTranslateAllMass(VrbObjModuleMSD::Vec3{x, 0, z});
      l->m_iAIMode = T::AIMODE_GATHER;
    }
  }
};

void BM_LeechesCrawling(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      Ground ground;
      ground.leeches(static_cast<int>(state.range(0)));
      state.ResumeTiming();
      ground.frames(kFrames);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["per_leech_frame"] = benchmark::Counter(static_cast<double>(state.range(0) * kFrames),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_LeechesCrawling)->Arg(8)->Arg(30)->Arg(120)->Unit(benchmark::kMillisecond)->Iterations(3);

// Anchor: as many bodies of six points stepped under gravity with a floor,
// plainly, for as many frames.
void BM_PointsPlain(benchmark::State& state) {
  struct P {
    _sVector3d p, v;
  };
  std::vector<P> points(static_cast<std::size_t>(state.range(0) * 6), P{{0, 10, 0}, {1, 0, 1}});
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      for (P& q : points) {
        q.v.y -= 98.0f / 60.0f;
        q.p.x += q.v.x * 2 / 60;
        q.p.y += q.v.y * 2 / 60;
        q.p.z += q.v.z * 2 / 60;
        if (q.p.y < 0) {
          q.p.y = 0;
          q.v.y *= -0.2f;
        }
      }
      benchmark::ClobberMemory();
    }
  }
  state.counters["per_leech_frame"] = benchmark::Counter(static_cast<double>(state.range(0) * kFrames),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_PointsPlain)->Arg(8)->Arg(30)->Arg(120)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
