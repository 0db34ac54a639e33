// Curve evaluation, the hot path of every animated node: keyed curves of 2 to
// 512 keys (on a key, inside a segment, in the closing segment) and sampled
// curves. Each keyed run reports the halving search's key probes per call,
// which must grow with the logarithm of the key count; "resumed:1" runs the
// same curve noted rising, whose search starts from the last segment found,
// beside its plain twin "resumed:0". Every run fails when evaluation
// allocated anything.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "anim/CurveEvaluation.h"
#include "anim/bench/BenchKit.h"
#include "anim/tests/AnimTestKit.h"
#include "base/reflection/bench/BenchLibrary.h"

using namespace ixo;

// Every allocation of the process goes through one of these two; counting
// them here shows an evaluation that allocates.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);
namespace {
std::atomic<long> gAllocations{0};
}  // namespace
long animbench::allocations() { return gAllocations.load(); }
extern "C" void* malloc(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
extern "C" int posix_memalign(void** out, size_t alignment, size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  void* block = __libc_memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}

namespace {

// n keys on frames 3i with values i and slopes that make every segment a
// full cubic.
template <typename Curve>
Curve* keyedCurve(s32 n) {
  bench::startLibrary();
  Curve* c = animtest::make<Curve>();
  c->_vecKeys.setSize(n);
  for (s32 i = 0; i < n; ++i) {
    c->_vecKeys[i] = {static_cast<u16>(3 * i), static_cast<float>(i) / static_cast<float>(n), 0.5f - 0.01f * (i % 7),
                      AnimSplineKey::kSPLINE};
  }
  return c;
}

using animbench::frameFor;
using animbench::kClosing;
using animbench::kInside;
using animbench::kOnKey;
using animbench::Where;

template <typename Curve>
void BM_Keyed(benchmark::State& state) {
  const s32 n = static_cast<s32>(state.range(0));
  const Where where = static_cast<Where>(state.range(1));
  Curve* curve = keyedCurve<Curve>(n);
  if (state.range(2) != 0) curve->noteKeys();
  const AnimCurve* evaluated = curve;
  float frame = frameFor(n, where);
  u32 probes = 0;
  findKeySegment(static_cast<u32>(n), frame, [&](u32 i) {
    ++probes;
    return static_cast<float>(curve->_vecKeys[static_cast<s32>(i)]._frame);
  });
  const long before = gAllocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(frame);
    benchmark::DoNotOptimize(evaluated->calcValue(frame));
  }
  if (gAllocations.load() != before) state.SkipWithError("evaluation allocated");
  state.counters["probes"] = probes;
  curve->unlink();
}

template <typename Curve, typename Sample>
void BM_Sampled(benchmark::State& state) {
  const s32 n = static_cast<s32>(state.range(0));
  bench::startLibrary();
  Curve* curve = animtest::make<Curve>();
  curve->_vecVals.setSize(n);
  for (s32 i = 0; i < n; ++i) curve->_vecVals[i] = static_cast<Sample>(i % 100);
  const AnimCurve* evaluated = curve;
  float frame = static_cast<float>(n) * 0.6f + 0.25f;
  const long before = gAllocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(frame);
    benchmark::DoNotOptimize(evaluated->calcValue(frame));
  }
  if (gAllocations.load() != before) state.SkipWithError("evaluation allocated");
  curve->unlink();
}

// The share of a Hermite segment that decoding two slope codes costs: what
// decoding the slopes once at load would save per evaluation.
void BM_SegmentWhole(benchmark::State& state) {
  const AnimSplineKey a(0, 0.0f, 0.7f, AnimSplineKey::kSPLINE);
  const AnimSplineKey b(10, 1.0f, -0.3f, AnimSplineKey::kSPLINE);
  float frame = 3.25f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(frame);
    benchmark::DoNotOptimize(a.calcValue(frame, b));
  }
}

void BM_SegmentTwoTangents(benchmark::State& state) {
  s16 codes[2] = {encodeSlope(0.7f), encodeSlope(-0.3f)};
  for (auto _ : state) {
    benchmark::DoNotOptimize(codes);
    benchmark::DoNotOptimize(decodeSlope(codes[0]) + decodeSlope(codes[1]));
  }
}

void keyedArgs(benchmark::internal::Benchmark* b) {
  for (int n : {2, 8, 64, 512}) {
    for (int where : {kOnKey, kInside, kClosing}) {
      for (int resumed : {0, 1}) b->Args({n, where, resumed});
    }
  }
  b->ArgNames({"keys", "where", "resumed"});
}

BENCHMARK_TEMPLATE(BM_Keyed, AnimCurveFloat)->Name("keyed_float")->Apply(keyedArgs);
BENCHMARK_TEMPLATE(BM_Keyed, AnimCurveShort)->Name("keyed_short")->Apply(keyedArgs);
BENCHMARK_TEMPLATE(BM_Sampled, AnimCurveFloatPlot, f32)->Name("sampled_float")->Arg(64)->Arg(512);
BENCHMARK_TEMPLATE(BM_Sampled, AnimCurveShortPlot, s16)->Name("sampled_short")->Arg(64)->Arg(512);
BENCHMARK(BM_SegmentWhole)->Name("hermite_segment");
BENCHMARK(BM_SegmentTwoTangents)->Name("hermite_segment_two_tangents");

}  // namespace

BENCHMARK_MAIN();
