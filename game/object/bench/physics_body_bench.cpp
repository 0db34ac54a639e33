// Physics body steps on grounds made by the collision data writer (flat
// ground under water at 10, a 30-degree slope, a 45-degree wall) in modes
// 1, 2, 5, 9 and 10 for 1, 10, 100 and 1,000 bodies: nanoseconds per body
// step and heap allocations per step in steady state (which must be 0),
// beside a plain loop that only integrates positions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/task/tests/AllocationCounter.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/bench/BenchWorld.h"

namespace {

using Body = VrbObjModulePhysicsCore;
using objbench::World;

void perBody(benchmark::State& state) {
  state.counters["per_body"] = benchmark::Counter(static_cast<double>(state.range(1)),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// Bodies spread over the grounds, thrown along x; they bounce, float, roll
// and hit the wall as their mode allows.
void BM_BodySteps(benchmark::State& state) {
  World world;
  std::vector<Body> bodies(static_cast<size_t>(state.range(1)));
  for (size_t i = 0; i < bodies.size(); ++i) {
    bodies[i].setCollisionMode(static_cast<int>(state.range(0)));
    bodies[i].m_fCollisionR = 1.0f;
    bodies[i].m_matWorld.m[0][3] = -800.0f + 1600.0f * static_cast<float>(i) / static_cast<float>(bodies.size());
    bodies[i].m_matWorld.m[1][3] = 20.0f;
    bodies[i].m_matWorld.m[2][3] = static_cast<float>(i % 17) * 10.0f - 80.0f;
    bodies[i].m_vVelocity = {15.0f, 0.0f, 0.0f};
  }
  for (int f = 0; f < 10; ++f) {
    for (Body& b : bodies) b.calc();
  }
  const std::uint64_t before = vrtest::allocationCount();
  for (auto _ : state) {
    for (Body& b : bodies) b.calc();
    benchmark::ClobberMemory();
  }
  const double steps = static_cast<double>(state.iterations()) * static_cast<double>(bodies.size());
  state.counters["allocations_per_step"] = static_cast<double>(vrtest::allocationCount() - before) / steps;
  perBody(state);
}
BENCHMARK(BM_BodySteps)->ArgsProduct({{1, 2, 5, 9, 10}, {1, 10, 100, 1000}});

// Anchor: gravity and a position step in plain floats for as many bodies.
void BM_AnchorPlainIntegration(benchmark::State& state) {
  struct P {
    float p[3], v[3];
  };
  std::vector<P> bodies(static_cast<size_t>(state.range(1)), P{{0, 20, 0}, {15, 0, 0}});
  for (auto _ : state) {
    for (P& b : bodies) {
      b.v[1] -= 98.0f / 60.0f;
      for (int k = 0; k < 3; ++k) b.p[k] += b.v[k] * (2.0f / 60.0f);
      if (b.p[1] < 0) b.p[1] = 0;
    }
    benchmark::ClobberMemory();
  }
  perBody(state);
}
BENCHMARK(BM_AnchorPlainIntegration)->ArgsProduct({{0}, {1, 10, 100, 1000}});

}  // namespace

BENCHMARK_MAIN();
