// The scene-object module's sequence and post steps for 100 enemies on the
// species' fixture model (a waiting loop, a play-once damage sequence every
// 20 frames on every fourth enemy), beside a plain loop that steps 100 frame
// counters with a wrap and an end test. Figures in microseconds per frame.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include "game/enemy/bench/ModelPlay.h"

using enemytest::TTestEnemy;

namespace {

const VRBEnemySOModule::SAnimationTable kRows[] = {{"em_wait.ixo", {0}}, {"em_damage.ixo", {0}}};
const SSequenceAnim kWaitSteps[] = {{0, 1.0f, -1, nullptr, {1}}};
const SSequenceAnim kDamageSteps[] = {{1, 1.0f, 0, nullptr, {0}}};
const SSequence kWait = {VRB_SEQ_CATEGORY_NORMAL, 0, 1, kWaitSteps};
const SSequence kDamage = {VRB_SEQ_CATEGORY_DAMAGE, 262144, 1, kDamageSteps};
const SSequence* const kTable[] = {&kWait, &kDamage};

struct Play : enemybench::ModelPlay {
  explicit Play(int n) {
    addEnemies(n, kRows, kTable, [](int) { return ov::_sSerial::_sMatrix34::unit; });
  }
};

void BM_SequenceAndPost(benchmark::State& state) {
  Play play(static_cast<int>(state.range(0)));
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (size_t i = 0; i < play.enemies.size(); ++i) {
      VRBEnemySOModule& so = play.enemies[i]->m_Modules.m_SOModule;
      if (i % 4 == 0 && frame % 20 == 0) so.requestSequence(1, -1);
      so.processSequence();
      so.processPost();
    }
    benchmark::DoNotOptimize(play.enemies.front()->m_Modules.m_SOModule.getCurrentFrame());
  }
}
BENCHMARK(BM_SequenceAndPost)->Arg(100)->Unit(benchmark::kMicrosecond);

// The anchor: 100 frame counters stepped, wrapped and tested for their end.
void BM_PlainFrameCounters(benchmark::State& state) {
  std::vector<float> frames(static_cast<size_t>(state.range(0)), 0.0f);
  int ends = 0;
  for (auto _ : state) {
    for (float& f : frames) {
      f += 1.0f;
      if (f >= 59.0f) {
        f -= 59.0f;
        ++ends;
      }
    }
    benchmark::DoNotOptimize(frames.data());
    benchmark::DoNotOptimize(ends);
  }
}
BENCHMARK(BM_PlainFrameCounters)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
