// N reference samples on the spider fixture model through whole frames of
// the game task walk (their calc and draw procedures), for N = 10, 100 and
// 400: without a scene manager (nothing is submitted) and with the main
// layer of the presentation objects under a game camera that sees them all
// (the presentation's frame steps, each frame's models queued into its
// packet list, the lists emptied without GL drawing). Figures
// in microseconds per enemy; the anchor places as many 3 x 4 matrices.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

// The species' writers first: the GL recorder's system headers define names
// the engine's vertex formats use.
#include "game/enemy/bench/ModelPlay.h"
// (keep this order)
#include <memory>
#include <vector>

#include "engine/runtime/scene/SceneManager.h"
#include "game/enemy/EnemySample.h"
#include "game/presentation/tests/PresentationStack.h"

using ov::_sSerial::_sMatrix34;

namespace {

_sMatrix34 placedAt(float x, float z) {
  _sMatrix34 m = _sMatrix34::unit;
  m.m[0][3] = x;
  m.m[2][3] = z;
  return m;
}

void perEnemy(benchmark::State& state) {
  state.counters["per_enemy"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void samplesFrame(benchmark::State& state, bool submit) {
  std::unique_ptr<vrtest::PresentationStack> stack;
  ov::_sSceneManager* layer = nullptr;
  if (submit) {
    stack = std::make_unique<vrtest::PresentationStack>();
    layer = stack->layer(8);
    stack->main.m_pSceneManager8 = layer;
    acpCamera* camera = stack->cameras().getCamera(acpCameraManager::CAMERA_GAME);
    camera->vPosition = {0, 300, 200};
    camera->vTarget = {0, 0, -100};
    camera->setPerspective(1.5707964f, 4.0f / 3.0f, 1, 2001);
    camera->setLookAt();
    camera->m_iActive = 1;
    stack->cameras().exec();
  }
  enemybench::ModelPlay play;
  play.bank = std::make_unique<enemytest::SpeciesBank>();
  play.bank->open();
  for (int64_t i = 0; i < state.range(0); ++i) {
    auto* sample = new TEnemySample(placedAt(static_cast<float>(i % 20) * 10.0f - 100.0f,
                                             -static_cast<float>(i / 20) * 10.0f),
                                    nullptr);
    sample->m_Modules.m_MoveModule.m_bFree = true;  // no ground here: it stays where it is put
  }
  play.tasks->execute();  // the first frame's sounds and set-up
  u32 queued = 0;
  for (auto _ : state) {
    if (stack != nullptr) stack->frame();
    play.tasks->execute();
    if (stack != nullptr) {
      queued = layer->getQueuedPacketNumber();
      stack->drawn();
    }
  }
  state.counters["queued_models"] = queued;
  perEnemy(state);
  delete_EnemyManager();  // before the presentation objects go
  new_EnemyManager();
}

void BM_SamplesFrame(benchmark::State& state) { samplesFrame(state, false); }
BENCHMARK(BM_SamplesFrame)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_SamplesFrameSubmitted(benchmark::State& state) { samplesFrame(state, true); }
BENCHMARK(BM_SamplesFrameSubmitted)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

// The anchor: N matrices turned and placed by plain 3 x 4 products.
void BM_PlainMatrixPlacement(benchmark::State& state) {
  std::vector<_sMatrix34> matrices(static_cast<size_t>(state.range(0)), _sMatrix34::unit);
  const _sMatrix34 turn{{{0.99f, 0, 0.14f, 0.5f}, {0, 1, 0, 0}, {-0.14f, 0, 0.99f, 0.5f}}};
  for (auto _ : state) {
    for (_sMatrix34& m : matrices) m = m * turn;
    benchmark::DoNotOptimize(matrices.data());
  }
  perEnemy(state);
}
BENCHMARK(BM_PlainMatrixPlacement)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
