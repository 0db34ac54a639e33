// Enemies with models on a fixture ground: the whole frame of 10, 100 and
// 400 enemies (sequences with blends, root motion, the side and ground
// queries, the tree update), and the normal transform of one enemy alone,
// beside plain loops that place as many 3 x 4 matrices (EnemyBenchWorld.h's
// helpers, shared with the other enemy benchmarks). Figures in
// microseconds per enemy.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/bench/EnemyBenchWorld.h"
#include "game/enemy/bench/ModelPlay.h"

using enemybench::placedAt;
using enemytest::TTestEnemy;

namespace {

const VRBEnemySOModule::SAnimationTable kRows[] = {{"em_wait.ixo", {0}}, {"em_walk.ixo", {0}}};
const SSequenceAnim kWaitSteps[] = {{0, 1.0f, -1, nullptr, {1}}};
const SSequenceAnim kWalkSteps[] = {{1, 1.0f, -1, nullptr, {1}}};
const SSequence kWait = {VRB_SEQ_CATEGORY_NORMAL, 0, 1, kWaitSteps};
const SSequence kWalk = {VRB_SEQ_CATEGORY_NORMAL, 1, 1, kWalkSteps};
const SSequence* const kTable[] = {&kWait, &kWalk};
constexpr float kEdge = 150.0f;

// The model play on a flat fixture ground, the enemies on a 20-wide grid.
struct Play : enemybench::ModelPlay {
  explicit Play(int n) {
    new_CollisionManager();
    division = vrbColliTools::DivisionBuilder(-200, -200, 100, 100, 4, 4)
                   .heightfield(vrbColliTools::kColourGround, -200, -200, 50, 8, 8, std::vector<f32>(81, 0.0f))
                   .build();
    land = std::make_unique<VRBCollisionLandModule>(division, "ground");
    addEnemies(n, kRows, kTable, [](int i) {
      return placedAt(static_cast<float>(i % 20) * 10.0f - 100.0f, static_cast<float>(i / 20) * 10.0f - 100.0f);
    });
  }
  ~Play() override {
    land.reset();
    division->unlink();
    delete_CollisionManager();
  }
  VRBPal::CollisionDivObject* division;
  std::unique_ptr<VRBCollisionLandModule> land;
};

void BM_FrameWithModels(benchmark::State& state) {
  Play play(static_cast<int>(state.range(0)));
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (size_t i = 0; i < play.enemies.size(); ++i) {
      TTestEnemy& e = *play.enemies[i];
      VRBEnemySOModule& so = e.m_Modules.m_SOModule;
      // Walking and waiting in turns: every change blends over 10 frames.
      if ((frame + static_cast<int>(i)) % 40 == 0) so.requestSequence(so.getCurrentSequence() == 0 ? 1 : 0, 1);
      VRBEnemyMoveModule& move = e.m_Modules.m_MoveModule;
      if (move.m_vPos.z > kEdge) move.m_vPos.z = -kEdge;
      e.m_Modules.calc();
    }
    benchmark::DoNotOptimize(play.enemies.front()->m_Modules.m_MoveModule.m_vPos);
  }
  enemybench::perEnemy(state);
}
BENCHMARK(BM_FrameWithModels)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_NormalTransform(benchmark::State& state) {
  Play play(1);
  VRBEnemyMoveModule& move = play.enemies.front()->m_Modules.m_MoveModule;
  for (auto _ : state) {
    move.m_vPos = {0, 0, 0};
    move.m_vMove = {0.5f, 0, 0.5f};
    move.processTransformNormal();
    benchmark::DoNotOptimize(move.m_vPos);
  }
}
BENCHMARK(BM_NormalTransform)->Unit(benchmark::kMicrosecond);

void BM_PlainMatrixPlacement(benchmark::State& state) { enemybench::plainMatrixPlacement(state); }
BENCHMARK(BM_PlainMatrixPlacement)->Arg(1)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
