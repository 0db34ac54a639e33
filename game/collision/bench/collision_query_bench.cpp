// Nearest segment and vertical queries over one block of P polygons: a strip
// of P/2 unit squares along x in 1, 16 or 64 groups (one under the query),
// and a query whose block box is missed. Polygon tests per query come from
// the counter of the benchmark build. The anchor is plain code over the same
// polygons: one plane distance per polygon, the least work a scan without
// boxes would do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "game/collision/CollisionLocal.h"
#include "game/collision/CollisionModule.h"
#include "game/collision/tools/BlockBuilder.h"

namespace {

using vrbColliTools::BlockBuilder;
using V3 = ov::_sSerial::_sVector3d;

std::vector<s32> strip(int polygons, int groups) {
  BlockBuilder b;
  const int squares = polygons / 2;
  const int perGroup = squares / groups;
  for (int i = 0; i < squares; ++i) {
    if (i % perGroup == 0) b.group(0x80006400u);
    const f32 x = static_cast<f32>(i);
    b.triangle({x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1}).triangle({x + 1, 0, 0}, {x + 1, 0, 1}, {x, 0, 1});
  }
  std::vector<s32> block = b.words();
  VRBCollisionModule::setColliMask(block.data());
  return block;
}

enum Shape { kSegment, kVertical };

void report(benchmark::State& state, unsigned long long tests) {
  state.counters["tests/query"] = benchmark::Counter(static_cast<double>(tests) / static_cast<double>(state.iterations()));
  state.counters["P"] = static_cast<double>(state.range(0));
}

template <Shape kShape>
void query(benchmark::State& state, int groups, bool missBlock) {
  const int polygons = static_cast<int>(state.range(0));
  if (polygons / 2 < groups) {
    state.SkipWithError("fewer squares than groups");
    return;
  }
  const std::vector<s32> block = strip(polygons, groups);
  const f32 x = static_cast<f32>(polygons / 4) + 0.25f;
  const f32 z = missBlock ? 5.0f : 0.25f;
  const V3 top{x, 1, z}, bottom{x, -1, z};
  const unsigned long long before = vrbColli::g_polygonTests;
  for (auto _ : state) {
    int hit;
    if constexpr (kShape == kSegment) {
      hit = nlTypeCollisionL(&bottom, &top, block.data(), 0x100);
    } else {
      hit = nlTypeCollisionV(&top, block.data(), 0x100);
    }
    benchmark::DoNotOptimize(hit);
  }
  report(state, vrbColli::g_polygonTests - before);
}

void BM_SegmentOneGroup(benchmark::State& s) { query<kSegment>(s, 1, false); }
void BM_Segment16Groups(benchmark::State& s) { query<kSegment>(s, 16, false); }
void BM_Segment64Groups(benchmark::State& s) { query<kSegment>(s, 64, false); }
void BM_SegmentMissedBlock(benchmark::State& s) { query<kSegment>(s, 1, true); }
void BM_VerticalOneGroup(benchmark::State& s) { query<kVertical>(s, 1, false); }
void BM_Vertical16Groups(benchmark::State& s) { query<kVertical>(s, 16, false); }
void BM_Vertical64Groups(benchmark::State& s) { query<kVertical>(s, 64, false); }
void BM_VerticalMissedBlock(benchmark::State& s) { query<kVertical>(s, 1, true); }

// The anchor: N.E + d of every polygon, kept when it is the smallest.
void BM_AnchorPlaneDistances(benchmark::State& state) {
  const int polygons = static_cast<int>(state.range(0));
  const std::vector<s32> block = strip(polygons, 1);
  const auto* planes = reinterpret_cast<const tagNL_COLLI_PLANE*>(block.data() + 15);
  const V3 e{static_cast<f32>(polygons / 4), -1, 0.25f};
  for (auto _ : state) {
    f32 best = 3.4e38f;
    for (int i = 0; i < polygons; ++i) {
      const tagNL_COLLI_PLANE& p = planes[i];
      const f32 a = p.nrm.x * e.x + p.nrm.y * e.y + p.nrm.z * e.z + p.d;
      best = std::fmin(best, std::fabs(a));
    }
    benchmark::DoNotOptimize(best);
  }
  state.counters["P"] = polygons;
}

#define COLLISION_SIZES RangeMultiplier(4)->Range(64, 16384)
BENCHMARK(BM_AnchorPlaneDistances)->COLLISION_SIZES;
BENCHMARK(BM_SegmentOneGroup)->COLLISION_SIZES;
BENCHMARK(BM_Segment16Groups)->COLLISION_SIZES;
BENCHMARK(BM_Segment64Groups)->COLLISION_SIZES;
BENCHMARK(BM_SegmentMissedBlock)->COLLISION_SIZES;
BENCHMARK(BM_VerticalOneGroup)->COLLISION_SIZES;
BENCHMARK(BM_Vertical16Groups)->COLLISION_SIZES;
BENCHMARK(BM_Vertical64Groups)->COLLISION_SIZES;
BENCHMARK(BM_VerticalMissedBlock)->COLLISION_SIZES;

}  // namespace

BENCHMARK_MAIN();
