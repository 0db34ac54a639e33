// One frame of a spore cloud of 12 and of 128 under a still game camera
// over one flat ground made by the collision data writer: each spore's
// body step with its sphere search through the grid, its life module, its
// projection and its grid relink, in microseconds per spore; beside a plain
// loop doing each spore's vector arithmetic (sway, pull, keep-away, a free
// step) on bare floats.
#include "game/enemy/bench/EnemyBenchWorld.h"
// (the world first: its writer before the window headers)

#include <cmath>
#include <vector>

#include "engine/math/Random.h"
#include "game/object/ObjSpore.h"

namespace {

namespace tools = vrbColliTools;

struct SporeWorld : EnemyBenchWorld {
  SporeWorld() : EnemyBenchWorld(20.0f) {
    addLand(tools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
                .plane(tools::kColourGround, 0, -900, -900, 900, 900)
                .build(),
            "bench");
  }
};

void BM_SporeFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  SporeWorld world;
  ov::_sRandom::initRandMT(5489);
  for (int i = 0; i < n; ++i) {
    TObjSpore* s = new_ObjSporeCamera();
    s->m_fAliveTime = 1e9f;  // the cloud stays the same size
  }
  for (auto _ : state) world.tasks.execute();
  state.counters["us_per_spore"] =
      benchmark::Counter(static_cast<double>(n) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
  TObjBase::s_bTerminateAll = true;
  world.tasks.execute();
  TObjBase::s_bTerminateAll = false;
}
BENCHMARK(BM_SporeFrame)->Arg(12)->Arg(128);

// The anchor: the same arithmetic per spore on plain arrays.
void BM_PlainSporeArithmetic(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  struct P {
    float x, y, z, vx, vy, vz;
  };
  std::vector<P> ps(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) ps[static_cast<size_t>(i)] = {static_cast<float>(i), 20, -80, 0, 0, 0};
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    for (P& p : ps) {
      float ax = std::sin(3.1415927f * (0.16f * t + 0.5f)) * 40.0f;
      float ay = std::sin(1.5f * 3.1415927f * t) * 20.0f;
      float az = std::sin(3.1415927f * (0.1f * t + 0.5f)) * 45.0f;
      const float dx = -p.x, dy = 20 - p.y, dz = -80 - p.z;
      const float l = std::sqrt(dx * dx + dy * dy + dz * dz) + 1e-6f;
      ax += 10 * dx / l;
      ay += 10 * dy / l;
      az += 10 * dz / l;
      const float cl = std::sqrt(p.x * p.x + (p.y - 20) * (p.y - 20) + p.z * p.z) + 1e-6f;
      if (cl < 20) {
        ax += 30 * p.x / cl;
        ay += 30 * (p.y - 20) / cl;
        az += 30 * p.z / cl;
      }
      p.vx = (p.vx + ax / 60.0f) * 0.9f;
      p.vy = (p.vy + ay / 60.0f) * 0.9f;
      p.vz = (p.vz + az / 60.0f) * 0.9f;
      p.x += p.vx / 30.0f;
      p.y += p.vy / 30.0f;
      p.z += p.vz / 30.0f;
    }
    benchmark::DoNotOptimize(ps.data());
  }
  state.counters["us_per_spore"] =
      benchmark::Counter(static_cast<double>(n) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainSporeArithmetic)->Arg(12)->Arg(128);

}  // namespace

BENCHMARK_MAIN();
