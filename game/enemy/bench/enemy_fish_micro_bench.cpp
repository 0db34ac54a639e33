// A shoal of 15, 60 and 240 small fish swimming under a water surface,
// pushed apart by the separation terminal: one frame of the whole game task
// walk, in time per fish, beside a plain loop stepping as many points in
// water with the same nearest-neighbour separation over arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/ai/EnemyFishMicro.h"
#include "game/enemy/bench/EnemyBenchWorld.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using T = TEnemyFishMicro;

void perFish(benchmark::State& state) {
  state.counters["per_fish"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// The benchmarks' world with a water surface at y = 0 over a bottom at
// y = -40 and a level ride camera at (0, 10, 0). The bottom matters: an
// enemy that finds no ground below it for a second ends, and the surface
// alone is none.
struct Pond : EnemyBenchWorld {
  Pond() : EnemyBenchWorld(10) {
    addLand(vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
                .plane(vrbColliTools::kColourWater, 0, -900, -900, 900, 900)
                .build(),
            "water");
    addLand(vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
                .plane(vrbColliTools::kColourGround, -40, -900, -900, 900, 900)
                .build(),
            "bottom");
  }
};

// The shoal swims toward a point ahead of the camera (the plain mode) and
// crowds there, so the terminal has pushes to make.
void BM_ShoalFrame(benchmark::State& state) {
  Pond pond;
  const float alive = T::s_fAliveTime;
  T::s_fAliveTime = 1e9f;
  T::s_eVarietyCreate = 0;
  for (int i = 0; i < state.range(0); ++i) {
    auto* fish = static_cast<T*>(new_FishMicro(_sMatrix34::unit, nullptr));
    fish->m_iAIMode = T::AIMODE_PLAIN;
  }
  for (int f = 0; f < 120; ++f) pond.tasks.execute();
  for (auto _ : state) pond.tasks.execute();
  perFish(state);
  // The fish still swimming at the end: a shoal that left measures nothing.
  state.counters["alive"] = gEnemyManager_getEnemyNumAll(4, -1);
  T::s_fAliveTime = alive;
}
BENCHMARK(BM_ShoalFrame)->Arg(15)->Arg(60)->Arg(240)->Unit(benchmark::kMicrosecond);

// Anchor: as many points under gravity and buoyancy below a level surface,
// each pushed off its nearest neighbour, over plain arrays.
void BM_ShoalPlain(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  std::vector<_sVector3d> p(n), v(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = {static_cast<float>(i % 16), -5.0f, -60.0f - static_cast<float>(i / 16)};
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) {
      const float depth = 1.75f - p[i].y;
      const float k = depth > 0 ? std::fmin(depth / 3.5f, 1.0f) : 0.0f;
      v[i].y += (-49.0f + 60.0f * k - 0.9f * k * v[i].y) / 60.0f;
      p[i].x += v[i].x * 2 / 60;
      p[i].y += v[i].y * 2 / 60;
      p[i].z += v[i].z * 2 / 60;
    }
    for (std::size_t i = 1; i < n; ++i) {
      std::size_t best = 0;
      float bestD = 1e30f;
      for (std::size_t j = 0; j < i; ++j) {
        const float dx = p[i].x - p[j].x, dy = p[i].y - p[j].y, dz = p[i].z - p[j].z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < bestD) bestD = d, best = j;
      }
      if (bestD < 9.0f) {
        v[i].x += 0.5f * (p[i].x - p[best].x);
        v[best].x -= 0.5f * (p[i].x - p[best].x);
      }
    }
    benchmark::DoNotOptimize(p.data());
    benchmark::ClobberMemory();
  }
  perFish(state);
}
BENCHMARK(BM_ShoalPlain)->Arg(15)->Arg(60)->Arg(240)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
