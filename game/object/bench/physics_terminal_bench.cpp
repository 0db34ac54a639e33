// One frame of the separation terminal's pairing and pushing
// (calcCollisionNearly) for 16, 32, 64, 128 and 256 registered bodies of
// different owners on a grid where neighbours overlap, beside a plain
// nested loop over the same positions that finds each one's nearest later
// neighbour (the same quadratic walk without the list or the pushes).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/shell/TaskSystem.h"

namespace {

using Body = VrbObjModulePhysicsCore;
using Terminal = TVrbObjModulePhysicsCoreTerminal;
using V = ov::_sSerial::_sVector3d;

V gridPoint(int i) { return {static_cast<float>(i % 16) * 0.9f, 0.0f, static_cast<float>(i / 16) * 0.9f}; }

void terminalFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ov::_sIdManager::initialize();
  auto* tasks = new _acpTaskManager;
  tasks->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  std::vector<std::unique_ptr<Body>> bodies;
  for (int i = 0; i < n; ++i) {
    bodies.push_back(std::make_unique<Body>());
    const V p = gridPoint(i);
    bodies.back()->m_matWorld.m[0][3] = p.x;
    bodies.back()->m_matWorld.m[2][3] = p.z;
    Terminal::add(bodies.back().get(), i + 1);
  }
  Terminal* terminal = Terminal::s_pPhysicsCoreTerminal;
  for (auto _ : state) {
    terminal->calcCollisionNearly();
    benchmark::DoNotOptimize(bodies.front()->m_vVelocity);
  }
  state.counters["bodies"] = n;
  delete tasks;  // ends the terminal with its cells
}

void plainNearest(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<V> points;
  for (int i = 0; i < n; ++i) points.push_back(gridPoint(i));
  std::vector<int> nearest(n);
  for (auto _ : state) {
    for (int a = 0; a < n; ++a) {
      float best = 10000000.0f;
      int partner = -1;
      for (int b = a + 1; b < n; ++b) {
        const V d = points[a] - points[b];
        const float squared = ov::_sSerial::dot(d, d);
        if (squared < best) {
          best = squared;
          partner = b;
        }
      }
      nearest[a] = partner;
    }
    benchmark::DoNotOptimize(nearest.data());
  }
  state.counters["bodies"] = n;
}

}  // namespace

BENCHMARK(terminalFrame)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainNearest)->RangeMultiplier(2)->Range(16, 256)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
