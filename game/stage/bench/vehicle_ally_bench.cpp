// One frame of the allied jeep resting on the fixture ground grid: its four
// tire rays through the collision manager's land cell, the integration and
// the steering and grip step (calc with the empty escort mode). Anchor: the
// same arithmetic in plain code, four vertical rays against the plane y = 0
// and the integration of one posture.
#include <benchmark/benchmark.h>
// The fixture asserts with the test kit, whose names the window system
// headers the fixture brings would otherwise shadow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "game/stage/tests/VehicleAllyFixture.h"
#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"

namespace {

using allytest::Mat34;
using allytest::Vec3;

struct Bench {
  Bench() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    recorder = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
    world = std::make_unique<allytest::AllyWorld>();
    if (!world->error.empty()) {
      std::fprintf(stderr, "cannot make the jeep's world: %s\n", world->error.c_str());
      std::abort();
    }
  }
  ~Bench() {
    world.reset();
    ov::_sScene::terminate();
    recorder.reset();
    palvoren::System::terminateSystem();
  }
  std::unique_ptr<ov::GLRecorder> recorder;
  std::unique_ptr<allytest::AllyWorld> world;
};

// Made on first use, released before main returns: the reflection system's
// per-thread state is gone by the time statics are destroyed.
std::unique_ptr<Bench> s_bench;
Bench& bench() {
  if (s_bench == nullptr) s_bench = std::make_unique<Bench>();
  return *s_bench;
}

void BM_JeepFrame(benchmark::State& state) {
  bench();
  TVehicleAlly* jeep = allytest::AllyWorld::make();
  jeep->m_bTireFire = false;
  jeep->m_mtxPos = allytest::placed({allytest::kFloorX, 0, 0});
  for (int i = 0; i < 600; ++i) jeep->calc();  // settled on its springs
  for (auto _ : state) {
    jeep->calc();
    benchmark::ClobberMemory();
  }
  int contacts = 0;
  for (const TVehicleAlly::STire& tire : jeep->m_aTire) contacts += tire.m_bContact ? 1 : 0;
  state.counters["contacts"] = contacts;
  delete_VehicleAlly();
}
BENCHMARK(BM_JeepFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainFrameAnchor(benchmark::State& state) {
  Mat34 m = allytest::placed({allytest::kFloorX, -0.45f, 0});
  Vec3 v = {0, 0, 0};
  f32 sink = 0;
  for (auto _ : state) {
    v.y -= 98.0f / 60.0f;
    m.m[1][3] += 2.0f * v.y / 60.0f;
    for (const Vec3& w : TVehicleAlly::s_vecTireMount) {
      const f32 top = m.m[1][0] * w.x + m.m[1][2] * w.z + m.m[1][3] + 17.5f;
      const f32 bottom = top - 19.0f;
      if (top > 0.0f && bottom <= 0.0f) {
        const f32 d = top - 16.0f - 1.5f - 1.5f;
        if (d < 0) v.y += 2.0f * d * d;
        sink += d;
      }
    }
    benchmark::DoNotOptimize(sink);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_PlainFrameAnchor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  s_bench.reset();
  benchmark::Shutdown();
  return 0;
}
