// Particle billboards: evaluating and drawing 512 particles (one upload
// through the shared buffer), and evaluation alone for 64, 512 and 4096
// particles, in microseconds per frame; beside a plain loop writing as many
// 48-byte records.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "layout/bench/LayoutBenchWorld.h"
#include "layout/render/KfParticleBillboard.h"

namespace {

using layoutbench::world;

// A fountain: circle births with radial speed, gravity, drag, spin, cells
// and colour legs, so every branch of the evaluation is taken.
struct Fountain {
  explicit Fountain(s32 n) {
    KfParticleBillboardParam p{};
    p.count = n;
    p.period = 2;
    p.lifeBase = 3, p.lifeRange = 1;
    p.birthType = 0, p.birthRadius = 5;
    p.radial = 1, p.radialSpeedBase = 10, p.radialSpeedRange = 2, p.elevation = 60, p.elevationRange = 10;
    p.acceleration[1] = -9.8f;
    p.drag = 0.3f;
    p.spinBase = 30, p.spinRange = 10;
    p.division = 1, p.cellCount = 16, p.cellPeriod = 0.1f;
    p.sizeBase = 2, p.sizeRange = 0.5f, p.sizeGrowth = 0.5f, p.rotationRange = 180, p.rotationSpeed = 90;
    for (int c = 0; c < 4; ++c) p.colorBirth[c] = 1, p.colorMiddle[c] = 0.7f, p.colorDeath[c] = 0;
    p.fadeIn = 0.5f, p.fadeOut = 1;
    storage.resize(KfParticleBillboardCalcSize(&p) / sizeof(u64) + 1);
    KfParticleBillboardInit(block(), &p, 0);
  }
  KfParticleBillboard* block() { return reinterpret_cast<KfParticleBillboard*>(storage.data()); }
  std::vector<u64> storage;
};

void BM_EvaluateAndDraw512(benchmark::State& state) {
  world();
  Fountain f(512);
  float t = 2.0f;
  for (auto _ : state) {
    world().begin();
    KfParticleBillboardCalculateOrbit(f.block(), t, nullptr);
    QvParticleBillboardDraw(f.block());
    t += 1.0f / 60.0f;
  }
  state.counters["live"] = static_cast<double>(f.block()->liveCount);
}

void BM_Evaluate(benchmark::State& state) {
  Fountain f(static_cast<s32>(state.range(0)));
  float t = 2.0f;
  for (auto _ : state) {
    KfParticleBillboardCalculateOrbit(f.block(), t, nullptr);
    benchmark::DoNotOptimize(f.block()->liveCount);
    t += 1.0f / 60.0f;
  }
}

void BM_RecordWriteAnchor(benchmark::State& state) {
  std::vector<QvParticleVertex> records(static_cast<size_t>(state.range(0)));
  const QvParticleVertex one = {1, 2, 3, ov::_sSerial::_sColor8(255, 255, 255, 255), 4, 4, 0, 0, 1, 1, 0, 0};
  for (auto _ : state) {
    for (QvParticleVertex& r : records) std::memcpy(&r, &one, sizeof one);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_EvaluateAndDraw512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Evaluate)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordWriteAnchor)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
