// N reference samples on the spider fixture model through whole frames of
// the game task walk (their calc and draw procedures), for N = 10, 100 and
// 400: without a scene manager (nothing is submitted) and with the main
// layer of the presentation objects under a game camera that sees them all
// (the presentation's frame steps, each frame's models queued into its
// packet list, the lists emptied without GL drawing). Figures
// in microseconds per enemy; the anchor places as many 3 x 4 matrices
// (EnemyBenchWorld.h's helpers, shared with the other enemy benchmarks).
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

// The species' writers first: the GL recorder's system headers define names
// the engine's vertex formats use.
#include "game/enemy/bench/ModelPlay.h"
// (keep this order)
#include <memory>

#include "engine/runtime/scene/SceneManager.h"
#include "game/enemy/EnemySample.h"
#include "game/enemy/bench/EnemyBenchWorld.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/presentation/tests/PresentationStack.h"

namespace {

using enemybench::perEnemy;
using enemybench::placedAt;

void samplesFrame(benchmark::State& state, bool submit) {
  std::unique_ptr<vrtest::PresentationStack> stack;
  ov::_sSceneManager* layer = nullptr;
  if (submit) {
    stack = std::make_unique<vrtest::PresentationStack>();
    layer = stack->layer(8);
    stack->main.m_pSceneManager8 = layer;
    enemytest::poseRideCamera(stack->cameras(), {0, 300, 200}, {0, 0, -100}, 1, 2001);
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

void BM_PlainMatrixPlacement(benchmark::State& state) { enemybench::plainMatrixPlacement(state); }
BENCHMARK(BM_PlainMatrixPlacement)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
