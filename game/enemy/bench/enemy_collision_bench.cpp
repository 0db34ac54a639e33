// The enemies' shot collision: one shot segment query through a cell holding
// 100 sphere enemies or 100 enemies of one collision object each (a square
// of two triangles), passing beside all of them, in time per query; beside
// an anchor testing the segment's nearest point against 100 sphere centres
// in a plain loop. And one enemy's relink (its shot-collision module's
// frame step), beside an anchor filing a pointer into a plain vector.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/tests/TestEnemy.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr int kEnemies = 100;

// Enemy i stands in the cell at the origin, on a 10 x 10 lattice of 20.
_sVector3d place(int i) { return {static_cast<float>(i % 10) * 20 - 90, 10, static_cast<float>(i / 10) * 20 - 190}; }

struct World {
  World() {
    static bool reflection = false;
    if (!reflection) {
      palvoren::System::initializeSystem(0, nullptr);
      reflection = true;
    }
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    new_EnemyManager();
  }
  ~World() {
    models.clear();
    delete_EnemyManager();
    delete_CollisionManager();
    if (object != nullptr) object->unlink();
  }
  // 100 enemies with their spheres (radius 5) linked.
  void spheres() {
    for (int i = 0; i < kEnemies; ++i) {
      const _sVector3d p = place(i);
      _sMatrix34 m = _sMatrix34::unit;
      m.m[0][3] = p.x, m.m[1][3] = p.y, m.m[2][3] = p.z;
      auto* e = new enemytest::TTestEnemy(3, m);
      e->m_Collision.calc();
      enemies.push_back(e);
    }
  }
  // 100 enemies, each with one square of 10 across facing +z, linked.
  void squares() {
    vrbColliTools::BlockBuilder b;
    b.group(vrbColliTools::kColourWall);
    b.triangle({-5, -5, 0}, {-5, 5, 0}, {5, 5, 0}).triangle({-5, -5, 0}, {5, 5, 0}, {5, -5, 0});
    object = vrbColliTools::makeCollisionObject(b.words());
    matrices.resize(kEnemies);
    for (int i = 0; i < kEnemies; ++i) {
      const _sVector3d p = place(i);
      matrices[static_cast<size_t>(i)] = _sMatrix34{{{1, 0, 0, p.x}, {0, 1, 0, p.y}, {0, 0, 1, p.z}}};
      auto* e = new enemytest::TTestEnemy(3, matrices[static_cast<size_t>(i)]);
      auto m = std::make_unique<VRBEnemyCollisionModelModule>(e);
      m->VRBCollisionGridModule::init(m.get(), 1);
      m->initObject(object, 0);
      m->initMatrixPtr(&matrices[static_cast<size_t>(i)], 0);
      e->m_Modules.setColliModPtr(m.get());
      m->calc();
      enemies.push_back(e);
      models.push_back(std::move(m));
    }
  }

  _acpTaskManager tasks;
  std::vector<enemytest::TTestEnemy*> enemies;
  std::vector<_sMatrix34> matrices;
  std::vector<std::unique_ptr<VRBEnemyCollisionModelModule>> models;
  VRBPal::CollisionObject* object = nullptr;
};

// A shot down the lattice between two columns, 8 above the ground, from
// z = 0 to z = -200: it passes every enemy.
void shoot(benchmark::State& state) {
  VRBCollisionCheckModule shot;
  shot.m_iType = ~0xE000;
  shot.m_bLand = false;
  const _sVector3d start{-80, 30, 0}, end{-80, 30, -200};
  for (auto _ : state) benchmark::DoNotOptimize(shot.getCollisionL(end, start));
}

void BM_ShotPastSphereEnemies(benchmark::State& state) {
  World world;
  world.spheres();
  shoot(state);
}
BENCHMARK(BM_ShotPastSphereEnemies)->Unit(benchmark::kMicrosecond);

void BM_ShotPastModelEnemies(benchmark::State& state) {
  World world;
  world.squares();
  shoot(state);
}
BENCHMARK(BM_ShotPastModelEnemies)->Unit(benchmark::kMicrosecond);

// Anchor: the segment's nearest point to each of the 100 centres.
void BM_AnchorSegmentAgainstCentres(benchmark::State& state) {
  std::vector<_sVector3d> centres;
  for (int i = 0; i < kEnemies; ++i) centres.push_back(place(i));
  const _sVector3d a{-80, 30, 0}, d{0, 0, -200};
  const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
  for (auto _ : state) {
    int hits = 0;
    for (const _sVector3d& c : centres) {
      float t = ((c.x - a.x) * d.x + (c.y - a.y) * d.y + (c.z - a.z) * d.z) / dd;
      t = t < 0 ? 0 : (t > 1 ? 1 : t);
      const float x = a.x + d.x * t - c.x, y = a.y + d.y * t - c.y, z = a.z + d.z * t - c.z;
      hits += x * x + y * y + z * z < 25 ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_AnchorSegmentAgainstCentres)->Unit(benchmark::kMicrosecond);

void BM_EnemyRelink(benchmark::State& state) {
  World world;
  world.spheres();
  VRBEnemyCollisionModule& module = world.enemies.front()->m_Collision;
  for (auto _ : state) module.calc();
}
BENCHMARK(BM_EnemyRelink)->Unit(benchmark::kNanosecond);

// Anchor: one pointer filed into a cleared vector of a cell.
void BM_AnchorFilePointer(benchmark::State& state) {
  std::vector<const void*> cell;
  cell.reserve(16);
  int item = 0;
  for (auto _ : state) {
    cell.clear();
    cell.push_back(&item);
    benchmark::DoNotOptimize(cell.data());
  }
}
BENCHMARK(BM_AnchorFilePointer)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
