// Land collision over ground divisions generated with a fixed seed: bumpy
// ground of cells 100 units wide, each cell k x k squares (P = 2k^2
// polygons) in one group or in 16 groups of 4 x 4 patches. Each figure
// carries the polygon tests, group box tests and division cells visited per
// query, from the counters of the benchmark build.
//  - scale: 4 x 4 to 64 x 64 cells of 512 polygons (8 Ki to 2 Mi): segment,
//    vertical, sphere and circle queries should stay flat;
//  - density: 8 x 8 cells of 32 to 4608 polygons, one group or 16;
//  - segment length 60 to 1600 along an axis and a diagonal: cells visited;
//  - a game frame: 8 land modules of 100 Ki polygons, 24 shot segments, 9
//    vehicle and 40 enemy probes, 40 circle searches and a body pass of 64
//    bodies, with each kind's share.
// The anchor is plain code: the plane distance of every polygon of the
// cells a query visits, the least work a scan without group boxes does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "game/collision/BodyCollision.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionLocal.h"
#include "game/collision/bench/BenchWorld.h"
#include "game/collision/tools/CollisionWriter.h"

namespace {

using V3 = ov::_sSerial::_sVector3d;
using M34 = ov::_sSerial::_sMatrix34;
using collisionbench::startWorld;

constexpr f32 kCell = 100;

// Sixteen distinct colours of the conversion table, one per patch.
constexpr u32 kPatchColours[16] = {0x8000234Bu, 0x8000284Bu, 0x80003764u, 0x80006400u, 0x80007300u, 0x80008000u,
                                   0x801E5564u, 0x80202020u, 0x8023415Au, 0x80285A64u, 0x80285F6Eu, 0x8032324Bu,
                                   0x803C4664u, 0x803C6464u, 0x80404040u, 0x804B4B4Bu};

// The ground's height at lattice point (i, j): -5 to 5, fixed by a hash.
f32 height(int i, int j) {
  u32 h = static_cast<u32>(i) * 73856093u ^ static_cast<u32>(j) * 19349663u ^ 0x5bd1e995u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<f32>(h % 1001) / 100.0f - 5.0f;
}

// cells x cells of k x k squares each, from (0, 0).
VRBPal::CollisionDivObject* makeGround(int cells, int k, bool patches) {
  vrbColliTools::DivisionBuilder b(0, 0, kCell, kCell, cells, cells);
  const int n = cells * k;
  const f32 step = kCell / static_cast<f32>(k);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const int patch = patches ? (i % k) * 4 / k + 4 * ((j % k) * 4 / k) : 0;
      const u32 colour = kPatchColours[patch];
      const f32 x = step * static_cast<f32>(i), z = step * static_cast<f32>(j);
      const V3 a{x, height(i, j), z}, bx{x + step, height(i + 1, j), z};
      const V3 c{x + step, height(i + 1, j + 1), z + step}, d{x, height(i, j + 1), z + step};
      b.triangle(colour, a, bx, d).triangle(colour, bx, c, d);
    }
  }
  return b.build();
}

// A land module over a generated ground; the last one made is kept for the
// benchmarks that follow with the same shape.
struct Ground {
  Ground(int cells, int k, bool patches) : cells(cells), k(k), patches(patches) {
    startWorld();
    VRBPal::CollisionDivObject* d = makeGround(cells, k, patches);
    land = std::make_unique<VRBCollisionLandModule>(d, "bench");
    d->unlink();
  }
  int cells, k;
  bool patches;
  std::unique_ptr<VRBCollisionLandModule> land;
};

// Kept past the end of main: the object system goes with the program's
// statics, so no division may be released after it.
Ground& ground(int cells, int k, bool patches) {
  static Ground* last = nullptr;
  if (last == nullptr || last->cells != cells || last->k != k || last->patches != patches) {
    delete last;  // one ground at a time keeps the memory bounded
    last = new Ground(cells, k, patches);
  }
  return *last;
}

// Fixed query points over the ground.
std::vector<V3> points(int cells, int count) {
  std::mt19937 random(1234);
  std::uniform_real_distribution<f32> at(5.0f, static_cast<f32>(cells) * kCell - 5.0f);
  std::vector<V3> out;
  for (int i = 0; i < count; ++i) out.push_back({at(random), 20, at(random)});
  return out;
}

struct Counts {
  unsigned long long polygons = vrbColli::g_polygonTests, groups = vrbColli::g_groupTests,
                     cells = vrbColli::g_cellTests;
  void report(benchmark::State& state, double queries) const {
    state.counters["polygons/query"] = static_cast<double>(vrbColli::g_polygonTests - polygons) / queries;
    state.counters["groups/query"] = static_cast<double>(vrbColli::g_groupTests - groups) / queries;
    state.counters["cells/query"] = static_cast<double>(vrbColli::g_cellTests - cells) / queries;
  }
};

enum Kind { kSegment, kVertical, kSphere, kCircle };

// One query of a kind at a point; searches run to their end.
int ask(VRBCollisionLandModule& land, Kind kind, const V3& p, f32 reach) {
  void* data = land.m_pLink != nullptr ? land.m_pLink->m_pData : nullptr;
  switch (kind) {
    case kSegment: return land.getCollisionL(nullptr, V3{p.x + reach, -20, p.z + reach / 2}, p, data);
    case kVertical: return land.getCollisionV(nullptr, p, data);
    case kSphere:
    case kCircle: {
      const V3 c{p.x, 0, p.z};
      int hits = 0;
      land.getCollisionSearchInit();
      for (bool next = false;; next = true) {
        const int hit = kind == kSphere ? land.getCollisionSSearchNext(nullptr, c, reach, data, next)
                                        : land.getCollisionCCHSearchNext(nullptr, c, reach, data, next);
        if (hit == 0) break;
        ++hits;
      }
      return hits;
    }
  }
  return 0;
}

void queries(benchmark::State& state, Kind kind, int cells, int k, bool patches, f32 reach) {
  Ground& g = ground(cells, k, patches);
  const std::vector<V3> at = points(cells, 1024);
  size_t i = 0;
  const Counts before;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ask(*g.land, kind, at[i], reach));
    i = (i + 1) % at.size();
  }
  before.report(state, static_cast<double>(state.iterations()));
  state.counters["P"] = 2.0 * k * k;
  state.counters["triangles"] = 2.0 * k * k * cells * cells;
}

// The scale: cells per side from the argument, 512 polygons a cell.
void BM_ScaleSegment(benchmark::State& s) { queries(s, kSegment, static_cast<int>(s.range(0)), 16, true, 10); }
void BM_ScaleVertical(benchmark::State& s) { queries(s, kVertical, static_cast<int>(s.range(0)), 16, true, 0); }
void BM_ScaleSphere(benchmark::State& s) { queries(s, kSphere, static_cast<int>(s.range(0)), 16, true, 10); }
void BM_ScaleCircle(benchmark::State& s) { queries(s, kCircle, static_cast<int>(s.range(0)), 16, true, 10); }

// The density: k from the argument, 8 x 8 cells.
void BM_DensitySegmentOneGroup(benchmark::State& s) { queries(s, kSegment, 8, static_cast<int>(s.range(0)), false, 10); }
void BM_DensitySegment16Groups(benchmark::State& s) { queries(s, kSegment, 8, static_cast<int>(s.range(0)), true, 10); }
void BM_DensityVerticalOneGroup(benchmark::State& s) { queries(s, kVertical, 8, static_cast<int>(s.range(0)), false, 0); }
void BM_DensityVertical16Groups(benchmark::State& s) { queries(s, kVertical, 8, static_cast<int>(s.range(0)), true, 0); }

// Segment lengths over 16 x 16 cells of 512: along x, or diagonal in x-z.
void length(benchmark::State& state, bool diagonal) {
  Ground& g = ground(16, 16, true);
  const f32 len = static_cast<f32>(state.range(0));
  const f32 dx = diagonal ? len / std::sqrt(2.0f) : len, dz = diagonal ? dx : 0;
  std::vector<V3> at = points(16, 256);
  for (V3& p : at) {
    p.x = std::fmin(p.x, 1600 - dx - 1);
    p.z = std::fmin(p.z, 1600 - dz - 1);
  }
  void* data = g.land->m_pLink->m_pData;
  size_t i = 0;
  const Counts before;
  for (auto _ : state) {
    const V3& p = at[i];
    benchmark::DoNotOptimize(g.land->getCollisionL(nullptr, V3{p.x + dx, -20, p.z + dz}, V3{p.x, 20, p.z}, data));
    i = (i + 1) % at.size();
  }
  before.report(state, static_cast<double>(state.iterations()));
  state.counters["length"] = len;
}
void BM_SegmentLengthAxis(benchmark::State& s) { length(s, false); }
void BM_SegmentLengthDiagonal(benchmark::State& s) { length(s, true); }

// The anchor: the plane distance of every polygon of `cells` cells of P.
void BM_AnchorCellScan(benchmark::State& state) {
  startWorld();
  const int k = static_cast<int>(state.range(0));
  const int cells = static_cast<int>(state.range(1));
  VRBPal::CollisionDivObject* d = makeGround(1, k, false);
  const s32* block = &d->m_DataTbl[0]->m_Data[0];
  const int polygons = 2 * k * k;
  const auto* planes = reinterpret_cast<const tagNL_COLLI_PLANE*>(block + 15);
  const V3 e{50, -20, 50};
  for (auto _ : state) {
    f32 best = 3.4e38f;
    for (int c = 0; c < cells; ++c) {
      for (int i = 0; i < polygons; ++i) {
        const tagNL_COLLI_PLANE& p = planes[i];
        best = std::fmin(best, std::fabs(p.nrm.x * e.x + p.nrm.y * e.y + p.nrm.z * e.z + p.d));
      }
    }
    benchmark::DoNotOptimize(best);
  }
  d->unlink();
  state.counters["P"] = polygons;
  state.counters["cells"] = cells;
}

// One game frame of collision work.
void BM_GameFrame(benchmark::State& state) {
  startWorld();
  // 8 areas of 14 x 14 cells of 512 (100 352 polygons), side by side.
  // Made once and kept past the end of main, as the grounds above.
  static M34 places[8];
  static bool made = false;
  if (!made) {
    made = true;
    for (int a = 0; a < 8; ++a) {
      places[a] = M34{{{1, 0, 0, static_cast<f32>(a) * 1400 - 5600}, {0, 1, 0, 0}, {0, 0, 1, -700}}};
      VRBPal::CollisionDivObject* d = makeGround(14, 16, true);
      auto* area = new VRBCollisionLandModule(d, "area");
      area->setMatrixPtr(&places[a], 0);
      d->unlink();
    }
  }
  std::vector<std::unique_ptr<VRBBodyCollisionModule>> bodies;
  for (int i = 0; i < 64; ++i) {
    auto b = std::make_unique<VRBBodyCollisionModule>();
    b->initSphere(4);
    b->m_vecPos = V3{static_cast<f32>(i % 8) * 20 - 80, 0, static_cast<f32>(i / 8) * 20 - 80};
    bodies.push_back(std::move(b));
  }
  std::mt19937 random(99);
  std::uniform_real_distribution<f32> near(-600, 600);
  auto at = [&] { return V3{near(random), 20, near(random)}; };
  std::vector<V3> shots, vehicle, enemies, circles;
  for (int i = 0; i < 24; ++i) shots.push_back(at());
  for (int i = 0; i < 9; ++i) vehicle.push_back(at());
  for (int i = 0; i < 40; ++i) enemies.push_back(at());
  for (int i = 0; i < 40; ++i) circles.push_back(at());
  using Clock = std::chrono::steady_clock;
  double spent[5] = {};
  const Counts before;
  for (auto _ : state) {
    Clock::time_point t = Clock::now();
    auto lap = [&](int kind) {
      const Clock::time_point now = Clock::now();
      spent[kind] += std::chrono::duration<double>(now - t).count();
      t = now;
    };
    for (const V3& p : shots) benchmark::DoNotOptimize(vrbGetCollisionL(V3{p.x + 60, p.y - 10, p.z}, p, -1));
    lap(0);
    for (const V3& p : vehicle) benchmark::DoNotOptimize(vrbGetCollisionV(p, -1));
    lap(1);
    for (const V3& p : enemies) benchmark::DoNotOptimize(vrbGetCollisionV(p, -1));
    lap(2);
    for (const V3& p : circles) {
      vrbGetCollisionSearchInit();
      while (vrbGetCollisionCCHSearchNext(V3{p.x, 0, p.z}, 10, -1) != 0) {
      }
    }
    lap(3);
    for (auto& b : bodies) b->calc();
    g_pBodyCollisionManager->calc();
    lap(4);
  }
  double total = 0;
  for (double s : spent) total += s;
  const char* names[5] = {"shots%", "vehicle%", "enemies%", "circles%", "bodies%"};
  for (int k = 0; k < 5; ++k) state.counters[names[k]] = total > 0 ? 100 * spent[k] / total : 0;
  before.report(state, static_cast<double>(state.iterations()) * (24 + 9 + 40 + 40));
}

BENCHMARK(BM_AnchorCellScan)->Args({16, 1})->Args({16, 4})->Args({4, 1})->Args({8, 1})->Args({32, 1})->Args({48, 1});
BENCHMARK(BM_ScaleSegment)->RangeMultiplier(2)->Range(4, 64);
BENCHMARK(BM_ScaleVertical)->RangeMultiplier(2)->Range(4, 64);
BENCHMARK(BM_ScaleSphere)->RangeMultiplier(2)->Range(4, 64);
BENCHMARK(BM_ScaleCircle)->RangeMultiplier(2)->Range(4, 64);
BENCHMARK(BM_DensitySegmentOneGroup)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Arg(48);
BENCHMARK(BM_DensitySegment16Groups)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Arg(48);
BENCHMARK(BM_DensityVerticalOneGroup)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Arg(48);
BENCHMARK(BM_DensityVertical16Groups)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Arg(48);
BENCHMARK(BM_SegmentLengthAxis)->Arg(60)->Arg(180)->Arg(400)->Arg(1600);
BENCHMARK(BM_SegmentLengthDiagonal)->Arg(60)->Arg(180)->Arg(400)->Arg(1600);
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond);

}  // namespace

