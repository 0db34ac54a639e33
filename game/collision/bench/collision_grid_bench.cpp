// A frame of relinks in one crowded cell: N movers that share a 400-unit
// cell each leave it and hang in again at its tail, as every grid module
// does every frame. Beside it the anchor does the same to N pointers in a
// plain std::vector (erase the mover, push it back), which keeps the same
// order. Each figure is one whole frame; "relinks" counts them per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/collision/CollisionGrid.h"
#include "game/collision/bench/BenchWorld.h"
#include "game/collision/CollisionManager.h"

namespace {

using collisionbench::startWorld;

constexpr int kCell = 210;  // a cell near the centre of the ground grid

void BM_CellRelinkFrame(benchmark::State& state) {
  startWorld();
  const int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<VRBCollisionLink>> movers;
  for (int i = 0; i < n; ++i) {
    movers.push_back(std::make_unique<VRBCollisionLink>(g_pCollisionManager));
    movers.back()->setLink(kCell);
  }
  for (auto _ : state) {
    for (auto& mover : movers) {
      mover->unlink();
      mover->setLink(kCell);
    }
    benchmark::DoNotOptimize(g_pCollisionManager->getHead(kCell)->m_pNext);
  }
  state.counters["relinks"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_AnchorVectorRelinkFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<int> movers(static_cast<size_t>(n));
  std::vector<const int*> cell;
  for (const int& m : movers) cell.push_back(&m);
  for (auto _ : state) {
    for (const int& m : movers) {
      cell.erase(std::find(cell.begin(), cell.end(), &m));
      cell.push_back(&m);
    }
    benchmark::DoNotOptimize(cell.data());
  }
  state.counters["relinks"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_AnchorVectorRelinkFrame)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_CellRelinkFrame)->Arg(16)->Arg(64)->Arg(256);

}  // namespace
