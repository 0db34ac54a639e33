// The species driven by AI modes: the group operations over 200 dragonflies
// (sSetAllAIMODE and getAIModeGroup, time per call) beside a plain loop
// writing 200 modes; 10, 50 and 200 rock balls rolling on a flat ground, and
// 5, 20 and 80 dragonflies on their run, in time per enemy and frame, beside
// a plain loop stepping as many points.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/ai/EnemyDragonfly.h"
#include "game/enemy/ai/EnemySphere.h"
#include "game/enemy/bench/EnemyBenchWorld.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using enemybench::perEnemy;

// The benchmarks' world with a flat ground at y = -50 and the ride camera at
// the origin.
struct World : EnemyBenchWorld {
  World() : EnemyBenchWorld(0) {
    addLand(vrbColliTools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
                .plane(vrbColliTools::kColourGround, -50, -900, -900, 900, 900)
                .build(),
            "ground");
  }
};

void BM_SetAllAIMODE(benchmark::State& state) {
  World world;
  for (int i = 0; i < state.range(0); ++i) new_Dragonfly(_sMatrix34::unit, nullptr);
  int mode = 0;
  for (auto _ : state) {
    TEnemyDragonfly::sSetAllAIMODE(mode++);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SetAllAIMODE)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_GetAIModeGroup(benchmark::State& state) {
  World world;
  TEnemyDragonfly* oldest = nullptr;
  for (int i = 0; i < state.range(0); ++i) {
    auto* d = static_cast<TEnemyDragonfly*>(new_Dragonfly(_sMatrix34::unit, nullptr));
    if (oldest == nullptr) oldest = d;
    d->m_iGroup = 1;
    d->m_iAIMode = 8;
  }
  for (auto _ : state) benchmark::DoNotOptimize(oldest->getAIModeGroup(1, 8));
}
BENCHMARK(BM_GetAIModeGroup)->Arg(200)->Unit(benchmark::kMicrosecond);

// Anchor: 200 modes written through a plain vector.
void BM_ModesPlain(benchmark::State& state) {
  std::vector<int> modes(static_cast<std::size_t>(state.range(0)), 1);
  int mode = 0;
  for (auto _ : state) {
    for (int& m : modes) m = m == 9 ? m : mode;
    ++mode;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ModesPlain)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_RockBallsRolling(benchmark::State& state) {
  World world;
  for (int i = 0; i < state.range(0); ++i) new_Sphere(_sMatrix34::unit, nullptr);
  for (auto _ : state) world.tasks.execute();
  perEnemy(state);
}
BENCHMARK(BM_RockBallsRolling)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_DragonfliesRun(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      World world;
      TEnemyDragonfly::s_eVarietyCreate = 0;
      for (int i = 0; i < state.range(0); ++i) new_Dragonfly(_sMatrix34::unit, nullptr);
      state.ResumeTiming();
      for (int f = 0; f < 600; ++f) world.tasks.execute();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["per_enemy_frame"] = benchmark::Counter(static_cast<double>(state.range(0) * 600),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_DragonfliesRun)->Arg(5)->Arg(20)->Arg(80)->Unit(benchmark::kMillisecond)->Iterations(3);

// Anchor: as many points stepped under gravity with a floor, plainly.
void BM_PointsPlain(benchmark::State& state) {
  struct P {
    _sVector3d p, v;
  };
  std::vector<P> points(static_cast<std::size_t>(state.range(0)), P{{0, 10, 0}, {1, 0, 1}});
  for (auto _ : state) {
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
  perEnemy(state);
}
BENCHMARK(BM_PointsPlain)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
