// The collision modules: a model module's segment test under a rotated and
// scaled matrix beside the same block tested without one (the anchor: the
// block's own query, so the figure is the cost of the transforms); and the
// per-frame relink of N sphere modules spread over the grid or all in one
// cell, beside plain code that files N pointers into per-cell vectors.
// Clustered relinking grows with N squared (every append walks to the tail
// of the one list); spread, it grows with N.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionGridModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/shell/TaskSystem.h"

namespace {

using V3 = ov::_sSerial::_sVector3d;
using M34 = ov::_sSerial::_sMatrix34;

// The reflection library, a game task manager and the collision manager,
// for the whole run.
void startWorld() {
  static bool started = false;
  if (started) return;
  started = true;
  palvoren::System::initializeSystem(0, nullptr);
  ov::_sIdManager::initialize();
  auto* base = new _acpTaskManager;
  base->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  new_CollisionManager();
}

// A ground of 8 x 8 squares (128 polygons) from 0 to 8.
VRBPal::CollisionObject* ground() {
  vrbColliTools::BlockBuilder b;
  b.group(vrbColliTools::kColourGround);
  for (int x = 0; x < 8; ++x) {
    for (int z = 0; z < 8; ++z) {
      const f32 fx = static_cast<f32>(x), fz = static_cast<f32>(z);
      b.triangle({fx, 0, fz}, {fx + 1, 0, fz}, {fx, 0, fz + 1}).triangle({fx + 1, 0, fz}, {fx + 1, 0, fz + 1}, {fx, 0, fz + 1});
    }
  }
  return vrbColliTools::makeCollisionObject(b.words());
}

void segment(benchmark::State& state, bool withMatrix) {
  startWorld();
  VRBPal::CollisionObject* object = ground();
  // A turn of 30 degrees about Y, scale 3, moved by (100, 20, -50).
  const f32 c = 3 * std::cos(0.5235988f), s = 3 * std::sin(0.5235988f);
  const M34 placed{{{c, 0, s, 100}, {0, 3, 0, 20}, {-s, 0, c, -50}}};
  VRBCollisionModelModule model(1);
  model.initObject(object, 0);
  model.initMatrixPtr(withMatrix ? &placed : nullptr, 0);
  // The same local point, (4.25, 0, 4.5), in world space for each case.
  const V3 local{4.25f, 0, 4.5f};
  const V3 at = withMatrix ? V3{c * local.x + s * local.z + 100, 20, -s * local.x + c * local.z - 50} : local;
  const V3 start{at.x, at.y + 5, at.z}, end{at.x, at.y - 5, at.z};
  void* entry = &model.m_pData[0];
  for (auto _ : state) benchmark::DoNotOptimize(model.getCollisionL(nullptr, end, start, entry));
  if (s_nlColliResult.hitFlag == 0) state.SkipWithError("the segment missed");
  object->unlink();
}

void BM_ModelSegmentNoMatrix(benchmark::State& state) { segment(state, false); }
void BM_ModelSegmentRotatedScaled(benchmark::State& state) { segment(state, true); }

// Centre of sphere i: spread over the 20 x 20 cells (inside one cell each),
// or all inside the cell at the centre.
V3 place(int i, bool spread) {
  if (!spread) return {static_cast<f32>(i % 17) * 10 - 80, 0, static_cast<f32>(i % 13) * 10 - 60};
  const int cell = i % 400;
  return {static_cast<f32>(cell / 20 - 9) * 400, 0, static_cast<f32>(cell % 20 - 9) * 400};
}

void relink(benchmark::State& state, bool spread) {
  startWorld();
  const int n = static_cast<int>(state.range(0));
  std::vector<M34> matrices(static_cast<size_t>(n));
  std::vector<std::unique_ptr<VRBCollisionNoModelModule>> spheres;
  for (int i = 0; i < n; ++i) {
    const V3 p = place(i, spread);
    matrices[static_cast<size_t>(i)] = M34{{{1, 0, 0, p.x}, {0, 1, 0, p.y}, {0, 0, 1, p.z}}};
    spheres.push_back(std::make_unique<VRBCollisionNoModelModule>());
    spheres.back()->init({10, 0x400});
    spheres.back()->initMatrixPtr(&matrices[static_cast<size_t>(i)], 0);
  }
  for (auto _ : state) {
    for (auto& sphere : spheres) sphere->calc();
  }
  state.counters["N"] = n;
}

void BM_RelinkSpread(benchmark::State& state) { relink(state, true); }
void BM_RelinkOneCell(benchmark::State& state) { relink(state, false); }

// The anchor: the same N bodies filed by cell into plain vectors each frame.
void BM_AnchorFileIntoVectors(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::vector<const void*>> cells(400);
  std::vector<V3> centres;
  for (int i = 0; i < n; ++i) centres.push_back(place(i, true));
  for (auto _ : state) {
    for (auto& cell : cells) cell.clear();
    for (const V3& c : centres) {
      const int x = static_cast<int>((c.x + 3800) / 400), z = static_cast<int>((c.z + 3800) / 400);
      cells[static_cast<size_t>(x * 20 + z)].push_back(&c);
    }
    benchmark::DoNotOptimize(cells.data());
  }
  state.counters["N"] = n;
}

BENCHMARK(BM_ModelSegmentNoMatrix);
BENCHMARK(BM_ModelSegmentRotatedScaled);
#define RELINK_SIZES RangeMultiplier(2)->Range(100, 3200)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_AnchorFileIntoVectors)->RELINK_SIZES;
BENCHMARK(BM_RelinkSpread)->RELINK_SIZES;
BENCHMARK(BM_RelinkOneCell)->RELINK_SIZES;

}  // namespace
