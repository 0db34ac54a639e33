// The game utilities: the 4 x 4 inverse and the rotation slerp per call, and
// a frame of 1000 debug circles of 128 segments queued into layer 8.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/RenderLayers.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/util/DebugDraw.h"
#include "game/shell/util/Rotation.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;

namespace {

void BM_CalcInverse44(benchmark::State& state) {
  _sMatrix44 m = {{{1.2f, 0.1f, 0, 3}, {0, 1.6f, 0.2f, -1}, {0.3f, 0, -1.0002f, -0.2f}, {0, 0, -1, 0}}};
  for (auto _ : state) {
    _sMatrix44 inverse = calcInverse44(m);
    benchmark::DoNotOptimize(inverse);
    m.m[0][3] += 1e-6f;
  }
}
BENCHMARK(BM_CalcInverse44);

void BM_SlerpMatrix(benchmark::State& state) {
  const f32 c = std::cos(0.7f), s = std::sin(0.7f);
  const _sMatrix34 from = {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
  const _sMatrix34 to = {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
  f32 t = 0.0f;
  for (auto _ : state) {
    _sMatrix34 out;
    SlerpMatrix(&out, &from, &to, t);
    benchmark::DoNotOptimize(out);
    t = t < 1.0f ? t + 0.001f : 0.0f;
  }
}
BENCHMARK(BM_SlerpMatrix);

// 1000 circles queued in one frame (the frame's set-up is not timed), under
// a budget that lets all of them through.
void BM_PutCircle2DFrame(benchmark::State& state) {
  constexpr int kCircles = 1000;
  ov::_sSystem::ulWindowSizeX = 2048;
  ov::_sSystem::ulWindowSizeY = 768;
  ov::_sPrimitive::initializeWorkBuffer(kCircles * 129 * 12 + 4096, kCircles + 16);
  acpDrawPacketThreshold = 1024;
  vrtest::PresentationStack stack;
  for (auto _ : state) {
    state.PauseTiming();
    // What the draw phase leaves: empty lists, rewound buffers.
    for (int n = 1; n < VRBSceneManager::kLayers; ++n) stack.layer(n)->initializePacketList();
    ov::_sScene::initializePacket();
    ov::_sPrimitive::reset();
    stack.frame();
    state.ResumeTiming();
    for (int i = 0; i < kCircles; ++i) {
      putCircle2D({static_cast<f32>(i % 40) * 50, static_cast<f32>(i / 40) * 30, 0}, 20, 128,
                  ov::_sSerial::_sColor8::green, 8);
    }
  }
  state.counters["queued"] = stack.layer(8)->getPacketNumber();
  ov::_sPrimitive::terminateWorkBuffer();
  acpDrawPacketThreshold = 512;
}
BENCHMARK(BM_PutCircle2DFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
