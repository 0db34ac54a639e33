// 8, 32 and 128 machine-gun frogs hopping across a fixture pond toward a far
// camera: one whole frame of them (the module container with the frog's
// hooks, the model, the ground rays every third frame and at every hop, the
// water-surface check), beside a plain loop stepping as many points along
// straight hops. Every 1000 frames the frogs go back to their start, off
// the clock, so they never reach the camera or the pond's edge.
// 30 oar frogs flung at once: one frame of their death flights (the
// physics body, its sphere, the separation terminal, the tumble), a new
// batch shot off the clock when the last one ended, beside a plain loop
// of as many falling, bouncing points. Figures in microseconds per frog.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/System.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/bench/ModelPlay.h"
#include "game/enemy/group/EnemyFrog.h"
#include "game/enemy/group/tests/FrogFixture.h"
#include "game/player/Player.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kHalf = 3000.0f;  // the pond runs from -3000 to 3000 each way
constexpr int kResetEvery = 1000;

struct Pond : enemybench::ModelPlay {
  explicit Pond(int n) {
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    g_pAcpMain = &main;
    main.m_pCameraManager = &cameras;
    cameras.init();
    enemytest::poseRideCamera(cameras, {0, 20, 2500}, {0, 20, 0});
    acpPlayer::s_bNoPlayer = true;  // someone is in play: the frogs may hop
    new_CollisionManager();
    vrbColliTools::DivisionBuilder b(-kHalf, -kHalf, kHalf, kHalf, 2, 2);
    for (float x : {-kHalf, 0.0f}) {
      for (float z : {-kHalf, 0.0f}) {
        b.plane(vrbColliTools::kColourWater, 0, x, z, x + kHalf, z + kHalf);
        b.plane(vrbColliTools::kColourGround, -100, x, z, x + kHalf, z + kHalf);
      }
    }
    division = b.build();
    land = std::make_unique<VRBCollisionLandModule>(division, "pond");
    enemytest::addFrogFiles(frogBank, vrtest::TempDir("frog_bench"));
    frogBank.open();
    for (int i = 0; i < n; ++i) {
      const _sVector3d at{static_cast<float>(i % 16) * 40.0f - 300.0f, 0, -static_cast<float>(i / 16) * 40.0f};
      frogs.push_back(static_cast<TEnemyFrog*>(
          new_EnemyFrogNormalMachinegun(enemytest::at(at.x, at.y, at.z), nullptr)));
      starts.push_back(at);
    }
    for (int f = 0; f < 3; ++f) tasks->execute();
  }
  ~Pond() override {
    // The frogs go before the collision world they are linked into.
    delete_EnemyManager();
    tasks->execute();
    land.reset();
    division->unlink();
    delete_CollisionManager();
    acpPlayer::s_bNoPlayer = false;
    g_pAcpMain = nullptr;
  }
  // n oar frogs shot where they stand, one frame into their flight.
  void flingBatch(int n) {
    frogs.clear();
    for (int i = 0; i < n; ++i) {
      const float x = static_cast<float>(i % 10) * 20.0f - 100.0f;
      const float z = -static_cast<float>(i / 10) * 20.0f;
      frogs.push_back(static_cast<TEnemyFrog*>(new_EnemyFrogNormalOar(enemytest::at(x, 0, z), nullptr)));
    }
    tasks->execute();
    for (TEnemyFrog* f : frogs) f->m_Modules.m_LifeModule.m_fDamage = 1000.0f;
    tasks->execute();
  }
  // Every frog back at its start, about to aim its next hop.
  void reset() {
    for (size_t i = 0; i < frogs.size(); ++i) {
      frogs[i]->m_Modules.m_MoveModule.m_vPos = starts[i];
      frogs[i]->m_iState = TEnemyFrog::STATE_HOP_AIM;
      frogs[i]->m_iStateTime = 0;
    }
  }
  acpMain main;
  acpCameraManager cameras;
  VRBPal::CollisionDivObject* division;
  std::unique_ptr<VRBCollisionLandModule> land;
  banktest::MountedBank frogBank{"frog_bench"};
  std::vector<TEnemyFrog*> frogs;
  std::vector<_sVector3d> starts;
};

void BM_HoppingFrogsFrame(benchmark::State& state) {
  Pond pond(static_cast<int>(state.range(0)));
  int frame = 0;
  for (auto _ : state) {
    if (++frame % kResetEvery == 0) {
      state.PauseTiming();
      pond.reset();
      state.ResumeTiming();
    }
    pond.tasks->execute();
  }
  int hopping = 0;
  for (const TEnemyFrog* f : pond.frogs) hopping += f->m_iState >= TEnemyFrog::STATE_HOP_AIM ? 1 : 0;
  state.counters["hopping"] = hopping;
  state.counters["per_frog"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HoppingFrogsFrame)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

// The anchor: N points stepping along straight hops of 20 frames, a new
// hop of 15 toward a far point every 23 frames.
void BM_PlainHopSteps(benchmark::State& state) {
  struct Hop {
    _sVector3d start, end, pos;
    int t;
  };
  std::vector<Hop> hops(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < hops.size(); ++i) {
    const _sVector3d p{static_cast<float>(i) * 3.0f, 0, 0};
    hops[i] = {p, p, p, static_cast<int>(i % 23)};
  }
  for (auto _ : state) {
    for (Hop& h : hops) {
      if (++h.t == 23) {
        h.t = 0;
        h.start = h.pos;
        const _sVector3d d{-h.pos.x, 20 - h.pos.y, 2500 - h.pos.z};
        const float s = 15.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        h.end = {h.pos.x + d.x * s, h.pos.y + d.y * s, h.pos.z + d.z * s};
      }
      const float u = static_cast<float>(std::min(h.t, 20)) / 20.0f;
      h.pos = {h.start.x + (h.end.x - h.start.x) * u, h.start.y + (h.end.y - h.start.y) * u,
               h.start.z + (h.end.z - h.start.z) * u};
    }
    benchmark::DoNotOptimize(hops.data());
  }
  state.counters["per_frog"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainHopSteps)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

void BM_FlungFrogsFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Pond pond(0);
  pond.flingBatch(n);
  int frame = 0;
  for (auto _ : state) {
    // A flight lasts 90 frames: the next batch comes when this one ended.
    if (++frame % 92 == 0) {
      state.PauseTiming();
      pond.tasks->execute();
      pond.flingBatch(n);
      state.ResumeTiming();
    }
    pond.tasks->execute();
  }
  state.counters["per_frog"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FlungFrogsFrame)->Arg(30)->Unit(benchmark::kMicrosecond);

// The anchor: N points falling under gravity, bouncing off y = 0 with a
// fifth of their speed and sliding to rest.
void BM_PlainBouncingPoints(benchmark::State& state) {
  struct Point {
    _sVector3d p, v;
  };
  std::vector<Point> points(static_cast<size_t>(state.range(0)));
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 92 == 0) {
      for (size_t i = 0; i < points.size(); ++i) points[i] = {{static_cast<float>(i), 5, 0}, {0, 40, -120}};
    }
    for (Point& q : points) {
      q.v.y -= 3.0f * 9.8f / 60.0f;
      q.v = q.v * 0.96f;
      q.p = q.p + q.v * (2.0f / 60.0f);
      if (q.p.y < 0) {
        q.p.y = 0;
        q.v.y = -q.v.y * 0.2f;
        q.v.x *= 0.4f;
        q.v.z *= 0.4f;
      }
    }
    benchmark::DoNotOptimize(points.data());
  }
  state.counters["per_frog"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainBouncingPoints)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
