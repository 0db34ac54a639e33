// Animation::update(frame) of one animation bound to a 60-bone model: every
// bone has a node track with a keyed translation and a sampled rotation of 60
// frames, in the compact or the editor form, evaluated at an integer or a
// fractional frame, mirrored or not, with or without a skeleton filter. The
// "per_bone" counter is the time per bound bone per frame. Every run fails
// when evaluation allocated anything.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "anim/bench/BenchKit.h"
#include "anim/tools/AnimWriter.h"
#include "base/reflection/bench/BenchLibrary.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/scene/Tree.h"

namespace {

constexpr int kBones = 60;
constexpr int kFrames = 60;

std::string boneName(int i) { return "bone" + std::to_string(i); }

// A spine of 12 bones with four limbs of 12 hanging from bones 3, 5, 7 and 9.
ov::sdb::SceneBuilder* rig() {
  static ov::sdb::SceneBuilder* builder = [] {
    auto* b = new ov::sdb::SceneBuilder("bench_rig");
    auto* skeleton = b->addSkeleton("rig");
    for (int i = 0; i < kBones; ++i) {
      ov::sdb::BoneOptions options;
      options.translation = {0.0f, 1.0f, 0.0f};
      if (i > 0) options.parent = boneName(i < 12 ? i - 1 : (i % 12 == 0 ? 3 + 2 * (i / 12 - 1) : i - 1));
      b->addBone(skeleton, boneName(i), options);
    }
    return b;
  }();
  return builder;
}

ixo::AnimDatabase* database(u8 form) {
  ixo::writer::Animation a("bench_" + std::to_string(form), kFrames, form);
  for (int n = 0; n < kBones; ++n) {
    ixo::writer::NodeTrack& node = a.nodes.emplace_back();
    node.name = boneName(n);
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < kFrames; k += 6) {
        node.translationKeys[static_cast<size_t>(c)].keys.push_back(
            {static_cast<u16>(k), static_cast<float>((k + n + c) % 7) * 0.1f, 0.3f, ixo::AnimSplineKey::kSPLINE});
      }
    }
    for (int c = 0; c < 4; ++c) {
      for (int f = 0; f < kFrames; ++f) {
        node.rotationKeys[static_cast<size_t>(c)].samples.push_back(
            c == 3 ? 0.9f : static_cast<float>((f + n * c) % 11) * 0.05f - 0.25f);
      }
    }
  }
  // Unique names: the editor tracks need no numbering by the registry.
  return ixo::writer::build(a);
}

// Arguments: form (1 editor, 2 compact), fractional frame, mirror, filter.
void BM_AnimationUpdate(benchmark::State& state) {
  bench::startLibrary();
  const u8 form = static_cast<u8>(state.range(0));
  const float frame = state.range(1) != 0 ? 23.5f : 23.0f;
  const bool mirror = state.range(2) != 0;
  static ixo::AnimDatabase* databases[3] = {nullptr, database(ixo::writer::kEditor),
                                            database(ixo::writer::kCompact)};
  ixo::SceneObject object(nullptr, rig()->database(), false, ~0u, 1, 1, 1);
  std::vector<ov::_sSerial::_sVector3d> offsets(kBones, ov::_sSerial::_sVector3d{0.01f, 0.02f, 0.03f});
  const ixo::SkeletonFilter filter{offsets.data(), kBones};
  if (state.range(3) != 0) object._pSkeletonFilter = &filter;
  ixo::Animation animation(&object, databases[form], 1, true, mirror);
  if (animation._animatorNumber != kBones) {
    state.SkipWithError("not every bone bound");
    return;
  }
  animation.start(ixo::Animation::PLAY_LOOP, 0.0f);

  const long before = animbench::allocations();
  for (auto _ : state) {
    animation.update(frame);
    benchmark::ClobberMemory();
  }
  if (animbench::allocations() != before) state.SkipWithError("evaluation allocated");
  // Seconds per bone, printed with its prefix ("85ns").
  state.counters["per_bone"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBones,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  object.destroy();
}

void updateArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"editor1_compact2", "fractional", "mirror", "filter"});
  for (const int form : {2, 1}) {
    for (const int fractional : {0, 1}) {
      b->Args({form, fractional, 0, 0});
      b->Args({form, fractional, 1, 1});
    }
    b->Args({form, 1, 1, 0});
    b->Args({form, 1, 0, 1});
  }
}

}  // namespace

BENCHMARK(BM_AnimationUpdate)->Name("animation_update")->Apply(updateArgs);
