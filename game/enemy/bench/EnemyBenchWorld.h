// The world the enemy benchmarks run in: a game task system, an enemy
// manager, a collision manager, a still ride camera at (0, eyeY, 0) looking
// down -z (a quarter turn of field of view, 4:3, near 1, far 1001) and a
// vehicle at the origin. A benchmark adds its lands, divisions the
// collision writer built after the world stands; each is linked as a land
// module under its name until the world ends.
//
// Beside it, what the enemy benchmarks measure with whatever world they
// stand on: the placements of a grid of enemies, the per-enemy figure and
// the plain-matrix anchor.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

struct EnemyBenchWorld {
  explicit EnemyBenchWorld(float eyeY) {
    // The collision writer's records need the reflection library's classes.
    static const bool classes = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)classes;
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    new_EnemyManager();
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    g_pAcpMain = &main;
    main.m_pCameraManager = &cameras;
    cameras.init();
    acpCamera* c = cameras.getCamera(2);
    c->vPosition = {0, eyeY, 0};
    c->vTarget = {0, eyeY, -50};
    c->setPerspective(3.14159265f / 2, 4.0f / 3.0f, 1, 1001);
    c->setLookAt();
    c->m_iActive = 1;
    cameras.exec();
    g_pVehicle = &vehicle;
  }
  ~EnemyBenchWorld() {
    g_pVehicle = nullptr;
    g_pAcpMain = nullptr;
    for (Land& l : lands) {
      l.module.reset();
      l.division->unlink();
    }
    delete_CollisionManager();
    delete_EnemyManager();
    tasks.execute();
  }
  EnemyBenchWorld(const EnemyBenchWorld&) = delete;
  EnemyBenchWorld& operator=(const EnemyBenchWorld&) = delete;

  void addLand(VRBPal::CollisionDivObject* division, const char* name) {
    lands.push_back({division, std::make_unique<VRBCollisionLandModule>(division, name)});
  }

  _acpTaskManager tasks;
  acpMain main;
  acpCameraManager cameras;
  acpVehicle vehicle;

 private:
  struct Land {
    VRBPal::CollisionDivObject* division;
    std::unique_ptr<VRBCollisionLandModule> module;
  };
  std::vector<Land> lands;
};

namespace enemybench {

// Unturned, at (x, 0, z).
inline ov::_sSerial::_sMatrix34 placedAt(float x, float z) {
  ov::_sSerial::_sMatrix34 m = ov::_sSerial::_sMatrix34::unit;
  m.m[0][3] = x;
  m.m[2][3] = z;
  return m;
}

// The counter "per_enemy": time per enemy and iteration, for state.range(0)
// enemies.
inline void perEnemy(benchmark::State& state) {
  state.counters["per_enemy"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The anchor: state.range(0) matrices turned and placed by plain 3 x 4
// products, per enemy.
inline void plainMatrixPlacement(benchmark::State& state) {
  std::vector<ov::_sSerial::_sMatrix34> matrices(static_cast<size_t>(state.range(0)), ov::_sSerial::_sMatrix34::unit);
  const ov::_sSerial::_sMatrix34 turn{{{0.99f, 0, 0.14f, 0.5f}, {0, 1, 0, 0}, {-0.14f, 0, 0.99f, 0.5f}}};
  for (auto _ : state) {
    for (ov::_sSerial::_sMatrix34& m : matrices) m = m * turn;
    benchmark::DoNotOptimize(matrices.data());
  }
  perEnemy(state);
}

}  // namespace enemybench
