// Compact curves and node tracks: calcValue of every compact type with 2 to
// 1023 keys (or samples) per range, on a key, inside a segment and in the
// closing segment; and one bone's translation, rotation and scale per frame
// from a compact node track beside the same from an editor node. Every run
// fails when evaluation allocated anything.
#include <benchmark/benchmark.h>

#include <memory>

#include "anim/PropertyPrimitive.h"
#include "anim/SceneElementProperty.h"
#include "anim/bench/BenchKit.h"
#include "anim/tests/AnimTestKit.h"
#include "base/reflection/bench/BenchLibrary.h"

using namespace ixo;
using animbench::frameFor;
using animbench::Where;
using ov::_sSerial::_sQuaternion;
using ov::_sSerial::_sVector3d;

namespace {

// Key i of a range: on frame 3i, values that make every segment a full cubic.
template <typename Key>
Key rangeKey(s32 i, s32 n) {
  return Key(static_cast<u16>(3 * i), static_cast<float>(i) / static_cast<float>(n) - 0.5f,
             0.5f - 0.01f * static_cast<float>(i % 7), AnimSplineKey::kSPLINE);
}

template <typename Series>
Series* series(s32 n) {
  auto* c = new Series();
  c->_data.setSize(n);
  for (s32 i = 0; i < n; ++i) {
    if constexpr (curve_detail::kIsKey<std::remove_reference_t<decltype(c->_data[0])>>) {
      c->_data[i] = rangeKey<std::remove_reference_t<decltype(c->_data[0])>>(i, n);
    } else {
      c->_data[i] = static_cast<std::remove_reference_t<decltype(c->_data[0])>>(i % 100);
    }
  }
  return c;
}

// `components` ranges of n keys each, one after the other.
template <typename Ranged>
Ranged* ranged(s32 n, s32 components) {
  auto* c = new Ranged();
  c->_data.setSize(n * components);
  for (s32 r = 0; r < components; ++r) {
    for (s32 i = 0; i < n; ++i) c->_data[r * n + i] = rangeKey<std::remove_reference_t<decltype(c->_data[0])>>(i, n);
  }
  return c;
}

template <typename Compound, typename Keyed>
Compound* compound(s32 n) {
  auto* c = new Compound();
  for (auto& component : c->_components) component.reset(series<Keyed>(n));
  return c;
}

// A curve of type `id` with n keys (or samples) per range.
AnimCurvePrimitive* curveOfType(int id, s32 n) {
  switch (id) {
    case 1: return series<AnimCurveFloatPrimitive>(n);
    case 2: return series<AnimCurveFloatPlotPrimitive>(n);
    case 3: return series<AnimCurveShortPrimitive>(n);
    case 4: return series<AnimCurveShortPlotPrimitive>(n);
    case 5: {
      auto* c = ranged<AnimCurveVec3Primitive>(n, 3);
      c->_yStart = static_cast<u16>(n);
      c->_zStart = static_cast<u16>(2 * n);
      return c;
    }
    case 6: return compound<AnimCurveVec3Compound, AnimCurveFloatPrimitive>(n);
    case 7: {
      auto* c = ranged<AnimCurveQuaternionPrimitive>(n, 4);
      c->_packedCounts = static_cast<u32>(n) | static_cast<u32>(n) << 10 | static_cast<u32>(n) << 20;
      return c;
    }
    case 8: return compound<AnimCurveQuaternionCompound, AnimCurveShortPrimitive>(n);
    default: return nullptr;
  }
}

// Samples sit one per frame: the same three places for a sampled curve.
float sampledFrame(s32 n, Where where) {
  switch (where) {
    case animbench::kOnKey: return static_cast<float>(n * 5 / 7);
    case animbench::kInside: return static_cast<float>(n * 5 / 7) + 0.25f;
    case animbench::kClosing: break;
  }
  return static_cast<float>(n - 1) + 0.5f;
}

void BM_Compact(benchmark::State& state) {
  const int id = static_cast<int>(state.range(0));
  const s32 n = static_cast<s32>(state.range(1));
  const Where where = static_cast<Where>(state.range(2));
  const std::unique_ptr<AnimCurvePrimitive> curve(curveOfType(id, n));
  float frame = id == 2 || id == 4 ? sampledFrame(n, where) : frameFor(n, where);
  float out[4];
  const long before = animbench::allocations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(frame);
    curve->calcValue(frame, out);
    benchmark::DoNotOptimize(out);
  }
  if (animbench::allocations() != before) state.SkipWithError("evaluation allocated");
}

void compactArgs(benchmark::internal::Benchmark* b) {
  for (int id = 1; id <= 8; ++id) {
    for (int n : {2, 8, 64, 512, 1023}) {
      for (int where : {animbench::kOnKey, animbench::kInside, animbench::kClosing}) b->Args({id, n, where});
    }
  }
  b->ArgNames({"type", "keys", "where"});
}

constexpr s32 kBoneKeys = 8;

// A node track with all three channels keyed: ranged translation and
// rotation, a compound scale.
SceneNodePropertyPrimitive* compactBone() {
  auto* t = new SceneNodePropertyPrimitive();
  t->_flags = 7;
  t->_delegaterVector.setSize(3);
  t->_delegaterVector[0]._pCurve = curveOfType(5, kBoneKeys);
  t->_delegaterVector[1]._pCurve = curveOfType(7, kBoneKeys);
  t->_delegaterVector[2]._pCurve = curveOfType(6, kBoneKeys);
  return t;
}

// The same channels as an editor node: ten curves of float or short keys.
SceneNodeProperty* editorBone() {
  bench::startLibrary();
  auto* node = animtest::make<SceneNodeProperty>();
  node->_bHasAnim = true;
  animtest::setSlotCount(node, 10);
  for (s32 slot = 0; slot < 10; ++slot) {
    AnimCurve* c = nullptr;
    if (slot >= 3 && slot < 7) {
      auto* s = animtest::make<AnimCurveShort>();
      s->_vecKeys.setSize(kBoneKeys);
      for (s32 i = 0; i < kBoneKeys; ++i) s->_vecKeys[i] = rangeKey<AnimSplineKeyShort>(i, kBoneKeys);
      c = s;
    } else {
      auto* f = animtest::make<AnimCurveFloat>();
      f->_vecKeys.setSize(kBoneKeys);
      for (s32 i = 0; i < kBoneKeys; ++i) f->_vecKeys[i] = rangeKey<AnimSplineKey>(i, kBoneKeys);
      c = f;
    }
    animtest::putCurve(node, slot, c);
  }
  return node;
}

template <typename Bone>
void evaluateBone(benchmark::State& state, const Bone& bone) {
  float frame = state.range(0) != 0 ? 7.4f : 7.0f;
  const bool mirror = state.range(1) != 0;
  _sVector3d t, s;
  _sQuaternion q;
  const long before = animbench::allocations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(frame);
    bone.calcTranslation(t, frame, mirror);
    bone.calcQuaternion(q, frame, mirror);
    bone.calcScale(s, frame);
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(q);
    benchmark::DoNotOptimize(s);
  }
  if (animbench::allocations() != before) state.SkipWithError("evaluation allocated");
}

void BM_CompactBone(benchmark::State& state) {
  const std::unique_ptr<SceneNodePropertyPrimitive> bone(compactBone());
  evaluateBone(state, *bone);
}

void BM_EditorBone(benchmark::State& state) {
  SceneNodeProperty* bone = editorBone();
  evaluateBone(state, *bone);
  bone->unlink();
}

void boneArgs(benchmark::internal::Benchmark* b) {
  for (int fractional : {0, 1}) {
    for (int mirror : {0, 1}) b->Args({fractional, mirror});
  }
  b->ArgNames({"fractional", "mirror"});
}

BENCHMARK(BM_Compact)->Name("compact_curve")->Apply(compactArgs);
BENCHMARK(BM_CompactBone)->Name("bone_compact")->Apply(boneArgs);
BENCHMARK(BM_EditorBone)->Name("bone_editor")->Apply(boneArgs);

}  // namespace
