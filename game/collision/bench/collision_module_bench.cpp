// The collision modules: a model module's segment test under a rotated and
// scaled matrix beside the same block tested without one (the anchor: the
// block's own query, so the figure is the cost of the transforms); and the
// per-frame relink of N sphere modules spread over the grid or all in one
// cell, beside plain code that files N pointers into per-cell vectors.
// Each cell keeps its tail, so relinking grows with N whether the modules
// are spread or clustered in one cell.
//
// The collision manager's segment and vertical queries among N sphere or
// model modules spread over the grid (a query meets about N/400 of them) or
// all in one cell (it meets all N), beside plain code testing N spheres
// against the segment; and the body collision pass over 16 to 256 bodies
// spread over the body grid or crowded into one cell.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/collision/BodyCollision.h"
#include "game/collision/bench/BenchWorld.h"
#include "game/collision/CollisionGridModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/shell/TaskSystem.h"

namespace {

using V3 = ov::_sSerial::_sVector3d;
using M34 = ov::_sSerial::_sMatrix34;

using collisionbench::startWorld;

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

// N modules at place(i, spread), linked; a floor object for the models.
struct World {
  std::vector<M34> matrices;
  std::vector<std::unique_ptr<VRBCollisionGridModule>> modules;
  VRBPal::CollisionObject* object = nullptr;
  World(int n, bool spread, bool models) : matrices(static_cast<size_t>(n)) {
    if (models) object = ground();
    for (int i = 0; i < n; ++i) {
      const V3 p = place(i, spread);
      matrices[static_cast<size_t>(i)] = M34{{{1, 0, 0, p.x - 4}, {0, 1, 0, p.y}, {0, 0, 1, p.z - 4}}};
      if (models) {
        auto m = std::make_unique<VRBCollisionModelModule>(1);
        m->initObject(object, 0);
        modules.push_back(std::move(m));
      } else {
        auto s = std::make_unique<VRBCollisionNoModelModule>();
        s->init({4, 0x400});
        modules.push_back(std::move(s));
      }
      modules.back()->initMatrixPtr(&matrices[static_cast<size_t>(i)], 0);
      modules.back()->calc();
    }
  }
  ~World() {
    modules.clear();
    if (object != nullptr) object->unlink();
  }
};

void query(benchmark::State& state, bool spread, bool models, bool vertical) {
  startWorld();
  const int n = static_cast<int>(state.range(0));
  World world(n, spread, models);
  // Beside the first module, through the cell it shares with the others.
  const V3 at = place(0, spread);
  const V3 top{at.x + 1, 20, at.z + 1}, bottom{at.x + 2, -20, at.z + 2};
  VRBCollisionCheckModule check;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vertical ? g_pCollisionManager->getCollisionV(&check, top)
                                      : g_pCollisionManager->getCollisionL(&check, bottom, top));
  }
  state.counters["N"] = n;
}

void BM_SegmentSpheresSpread(benchmark::State& s) { query(s, true, false, false); }
void BM_SegmentSpheresOneCell(benchmark::State& s) { query(s, false, false, false); }
void BM_SegmentModelsSpread(benchmark::State& s) { query(s, true, true, false); }
void BM_SegmentModelsOneCell(benchmark::State& s) { query(s, false, true, false); }
void BM_VerticalSpheresSpread(benchmark::State& s) { query(s, true, false, true); }
void BM_VerticalSpheresOneCell(benchmark::State& s) { query(s, false, false, true); }
void BM_VerticalModelsSpread(benchmark::State& s) { query(s, true, true, true); }
void BM_VerticalModelsOneCell(benchmark::State& s) { query(s, false, true, true); }

// The anchor: the nearest point of a segment to each of N sphere centres.
void BM_AnchorSegmentAgainstSpheres(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<V3> centres;
  for (int i = 0; i < n; ++i) centres.push_back(place(i, false));
  const V3 a{1, 20, 1}, d{1, -40, 1};
  const f32 dd = d.x * d.x + d.y * d.y + d.z * d.z;
  for (auto _ : state) {
    int hits = 0;
    for (const V3& c : centres) {
      f32 t = ((c.x - a.x) * d.x + (c.y - a.y) * d.y + (c.z - a.z) * d.z) / dd;
      t = t < 0 ? 0 : (t > 1 ? 1 : t);
      const f32 x = a.x + d.x * t - c.x, y = a.y + d.y * t - c.y, z = a.z + d.z * t - c.z;
      hits += x * x + y * y + z * z < 16 ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["N"] = n;
}

// The body pass: every body's calc, then the manager's pairing.
void bodies(benchmark::State& state, bool spread) {
  startWorld();
  const int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<VRBBodyCollisionModule>> list;
  for (int i = 0; i < n; ++i) {
    auto b = std::make_unique<VRBBodyCollisionModule>();
    b->initSphere(4);
    // Spread: one body per 50-unit cell; crowded: all within one cell.
    b->m_vecPos = spread ? V3{static_cast<f32>(i % 20 - 9) * 50, 0, static_cast<f32>(i / 20 % 20 - 9) * 50}
                         : V3{static_cast<f32>(i % 7) * 3 - 9, 0, static_cast<f32>(i % 5) * 3 - 6};
    list.push_back(std::move(b));
  }
  for (auto _ : state) {
    for (auto& b : list) b->calc();
    g_pBodyCollisionManager->calc();
  }
  state.counters["N"] = n;
}

void BM_BodyPassSpread(benchmark::State& s) { bodies(s, true); }
void BM_BodyPassOneCell(benchmark::State& s) { bodies(s, false); }

#define QUERY_SIZES RangeMultiplier(4)->Range(50, 3200)
BENCHMARK(BM_AnchorSegmentAgainstSpheres)->QUERY_SIZES;
BENCHMARK(BM_SegmentSpheresSpread)->QUERY_SIZES;
BENCHMARK(BM_SegmentSpheresOneCell)->QUERY_SIZES;
BENCHMARK(BM_SegmentModelsSpread)->QUERY_SIZES;
BENCHMARK(BM_SegmentModelsOneCell)->QUERY_SIZES;
BENCHMARK(BM_VerticalSpheresSpread)->QUERY_SIZES;
BENCHMARK(BM_VerticalSpheresOneCell)->QUERY_SIZES;
BENCHMARK(BM_VerticalModelsSpread)->QUERY_SIZES;
BENCHMARK(BM_VerticalModelsOneCell)->QUERY_SIZES;
BENCHMARK(BM_BodyPassSpread)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BodyPassOneCell)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ModelSegmentNoMatrix);
BENCHMARK(BM_ModelSegmentRotatedScaled);
#define RELINK_SIZES RangeMultiplier(2)->Range(100, 3200)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_AnchorFileIntoVectors)->RELINK_SIZES;
BENCHMARK(BM_RelinkSpread)->RELINK_SIZES;
BENCHMARK(BM_RelinkOneCell)->RELINK_SIZES;

}  // namespace
