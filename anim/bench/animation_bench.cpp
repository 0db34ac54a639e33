// Animation::update(frame) of one animation bound to a 60-bone model: every
// bone has a node track with a keyed translation and a sampled rotation of 60
// frames, in the compact or the editor form, evaluated at an integer or a
// fractional frame, mirrored or not, with or without a skeleton filter. The
// "per_bone" counter is the time per bound bone per frame. Every run fails
// when evaluation allocated anything.
//
// animation_nodes: the same compact animation on rigs of 100, 1,000 and
// 10,000 bones at an integer frame, then the tree's world matrices;
// "per_node" the time per bone, which should not grow with the bone count.
// Its anchor plain_nodes does the same work in plain code over plain arrays:
// per bone the three Hermite channels (key segment known), the four rotation
// samples, the quaternion's matrix and the multiply by the parent's world
// matrix.
//
// Scene objects on models of 30, 60 and 120 such bones (compact form):
// - scene_object_blend: updateLocalMatrixOnly with one playing animation and
//   a blend layer of 2 or 4 entries rebuilt each frame (the base and per-bone
//   entries at weight 0.5); "per_object" the time of one call, "per_bone_entry"
//   that time over bones times entries;
// - scene_object_frame: 32, 64 or 128 objects of 60 bones each in a
//   cross-fade (the previous animation the base, the next a per-bone entry)
//   at frames half way between whole frames or 0.3 past them,
//   each with updateLocalMatrixOnly, updateAnimationState and the tree update,
//   on one thread; "frame_share" the time over the 16.7 ms frame, "per_bone"
//   the time per cross-faded bone (beside plain_nodes' per_node);
//   scene_object_frame_staggered the same with each object's animations at
//   frames of their own (object j 7 j frames on), as a crowd of one species
//   plays them, so the objects' key searches stand in different segments.
//   Their anchor plain_crossfade does the same cross-fades in plain code over
//   plain arrays (anim/tests/CrossFadeRig.h, whose twin the cross-fade test
//   holds to the scene object's matrices).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "anim/bench/BenchKit.h"
#include "anim/tests/CrossFadeRig.h"
#include "anim/tools/AnimWriter.h"
#include "base/reflection/bench/BenchLibrary.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/scene/Tree.h"

namespace {

constexpr int kBones = 60;
constexpr int kFrames = animrig::kFrames;

// The rig of a bone count, kept for the process.
ov::sdb::SceneBuilder* rig(int bones = kBones) {
  static std::map<int, ov::sdb::SceneBuilder*> builders;
  ov::sdb::SceneBuilder*& builder = builders[bones];
  if (builder != nullptr) return builder;
  builder = new ov::sdb::SceneBuilder("bench_rig_" + std::to_string(bones));
  animrig::addRig(*builder, bones);
  return builder;
}

ixo::AnimDatabase* database(u8 form, int bones = kBones, int variant = 0) {
  // Unique names: the editor tracks need no numbering by the registry.
  return ixo::writer::build(animrig::animationTables(form, bones, variant));
}

// Arguments: form (1 editor, 2 compact), fractional frame, mirror, filter.
void BM_AnimationUpdate(benchmark::State& state) {
  bench::startLibrary();
  const u8 form = static_cast<u8>(state.range(0));
  const float frame = state.range(1) != 0 ? 23.5f : 23.0f;
  const bool mirror = state.range(2) != 0;
  static ixo::AnimDatabase* databases[3] = {nullptr, database(ixo::writer::kEditor), database(ixo::writer::kCompact)};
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

// Argument: bones.
void BM_AnimationNodes(benchmark::State& state) {
  bench::startLibrary();
  const int bones = static_cast<int>(state.range(0));
  static std::map<int, ixo::AnimDatabase*> databases;
  ixo::AnimDatabase*& db = databases[bones];
  if (db == nullptr) db = database(ixo::writer::kCompact, bones);
  ixo::SceneObject object(nullptr, rig(bones)->database(), false, ~0u, 1, 1, 1);
  ixo::Animation animation(&object, db, 1, true, false);
  if (animation._animatorNumber != bones) {
    state.SkipWithError("not every bone bound");
    return;
  }
  animation.start(ixo::Animation::PLAY_LOOP, 0.0f);
  const long before = animbench::allocations();
  for (auto _ : state) {
    animation.update(23.0f);
    object.toWorldMatrix();
    benchmark::ClobberMemory();
  }
  if (animbench::allocations() != before) state.SkipWithError("evaluation allocated");
  state.counters["per_node"] = benchmark::Counter(static_cast<double>(state.iterations()) * bones,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  object.destroy();
}

// The anchor: the bones of the same rig and curves as plain arrays.
void BM_PlainNodes(benchmark::State& state) {
  using ov::_sSerial::_sMatrix34;
  const int bones = static_cast<int>(state.range(0));
  struct Bone {
    int parent;
    ixo::AnimSplineKey keys[3][kFrames / 6];
    float samples[4][kFrames];
  };
  std::vector<Bone> rigBones(static_cast<size_t>(bones));
  for (int n = 0; n < bones; ++n) {
    Bone& b = rigBones[static_cast<size_t>(n)];
    b.parent = animrig::parentOf(n);
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < kFrames; k += 6) {
        b.keys[c][k / 6] = {static_cast<u16>(k), static_cast<float>((k + n + c) % 7) * 0.1f, 0.3f,
                            ixo::AnimSplineKey::kSPLINE};
      }
    }
    for (int c = 0; c < 4; ++c) {
      for (int f = 0; f < kFrames; ++f)
        b.samples[c][f] = c == 3 ? 0.9f : static_cast<float>((f + n * c) % 11) * 0.05f - 0.25f;
    }
  }
  std::vector<_sMatrix34> world(static_cast<size_t>(bones));
  const float frame = 23.0f;
  const int frameIndex = 23;
  const int segment = frameIndex / 6;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rigBones.data());
    for (size_t n = 0; n < rigBones.size(); ++n) {
      const Bone& b = rigBones[n];
      float t[3];
      for (int c = 0; c < 3; ++c) t[c] = b.keys[c][segment].calcValue(frame, b.keys[c][segment + 1]);
      const float x = b.samples[0][frameIndex], y = b.samples[1][frameIndex], z = b.samples[2][frameIndex],
                  w = b.samples[3][frameIndex];
      const _sMatrix34 local{{{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y), t[0]},
                              {2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x), t[1]},
                              {2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y), t[2]}}};
      world[n] = b.parent < 0 ? local : world[static_cast<size_t>(b.parent)] * local;
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(world.data());
  state.counters["per_node"] = benchmark::Counter(static_cast<double>(state.iterations()) * bones,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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

// The compact animation `variant` of a bone count, kept for the process.
ixo::AnimDatabase* compact(int bones, int variant) {
  static std::map<std::pair<int, int>, ixo::AnimDatabase*> made;
  ixo::AnimDatabase*& database = made[{bones, variant}];
  if (database == nullptr) database = ::database(ixo::writer::kCompact, bones, variant);
  return database;
}

// A per-bone scene object of one tree with `animations` compact animations
// (ids 1 up), each at its own frame: 7 frames apart, `fraction` past a whole
// frame.
std::unique_ptr<ixo::SceneObject> blendObject(int bones, int animations, f32 fraction = 0.5f, int shift = 0) {
  auto object = std::make_unique<ixo::SceneObject>(nullptr, rig(bones)->database(), true, ~0u, animations, 1, 8);
  for (int i = 0; i < animations; ++i) {
    object->addResource(compact(bones, i), 0, true, false);
    object->_pAnimationArray[i]->_currentFrame = static_cast<f32>((7 * i + shift) % kFrames) + fraction;
  }
  return object;
}

// Arguments: bones, entries of the layer.
void BM_SceneObjectBlend(benchmark::State& state) {
  bench::startLibrary();
  const int bones = static_cast<int>(state.range(0));
  const int entries = static_cast<int>(state.range(1));
  std::unique_ptr<ixo::SceneObject> object = blendObject(bones, entries + 1);
  ixo::Animation** slots = object->_pAnimationArray;
  slots[0]->start(ixo::Animation::PLAY_LOOP, 3.5f);  // plays beside the layer
  for (auto _ : state) {
    object->addAnimBlend(slots[1], 1.0f);
    for (int k = 2; k <= entries; ++k) {
      object->startAnimBlendSettingPerBone(slots[k], slots[k]->_currentFrame, 0);
      object->setBlendRateAllBone(0.5f, 0);
      object->endAnimBlendSettingPerBone();
    }
    object->updateLocalMatrixOnly();
    benchmark::ClobberMemory();
  }
  state.counters["per_object"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["per_bone_entry"] = benchmark::Counter(static_cast<double>(state.iterations()) * bones * entries,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The frames' fraction past a whole frame, from an argument in hundredths.
f32 fractionOf(int64_t hundredths) { return static_cast<f32>(hundredths) / 100.0f; }

// Arguments: objects, the frames' fraction in hundredths; staggered: each
// object's animations 7 frames on from the object before.
void sceneObjectFrame(benchmark::State& state, bool staggered) {
  bench::startLibrary();
  const int count = static_cast<int>(state.range(0));
  const f32 fraction = fractionOf(state.range(1));
  std::vector<std::unique_ptr<ixo::SceneObject>> objects;
  for (int i = 0; i < count; ++i) objects.push_back(blendObject(kBones, 2, fraction, staggered ? 7 * i : 0));
  int frame = 0;
  for (auto _ : state) {
    const f32 t = static_cast<f32>(frame++ % 30) / 30.0f;
    for (const std::unique_ptr<ixo::SceneObject>& object : objects) {
      ixo::Animation* previous = object->_pAnimationArray[0];
      ixo::Animation* next = object->_pAnimationArray[1];
      object->addAnimBlend(previous, 1.0f);
      object->startAnimBlendSettingPerBone(next, next->_currentFrame, 0);
      object->setBlendRateAllBone(t, 0);
      object->setBlendRatePerBone(5, 1.0f, 0);
      object->endAnimBlendSettingPerBone();
      object->updateLocalMatrixOnly();
      object->updateAnimationState();
      object->toWorldMatrix();
    }
    benchmark::ClobberMemory();
  }
  // Seconds per frame over the 16.7 ms of a 60 Hz frame.
  state.counters["frame_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * (1.0 / 60.0),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["per_bone"] = benchmark::Counter(static_cast<double>(state.iterations()) * count * kBones,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_SceneObjectFrame(benchmark::State& state) { sceneObjectFrame(state, false); }
void BM_SceneObjectFrameStaggered(benchmark::State& state) { sceneObjectFrame(state, true); }

// The anchor of scene_object_frame: the same cross-fades of the same tables
// in plain code over plain arrays (animrig::plainCrossFade), one world matrix
// array per object. Arguments: objects, the frames' fraction in hundredths.
void BM_PlainCrossFade(benchmark::State& state) {
  using ov::_sSerial::_sMatrix34;
  const int count = static_cast<int>(state.range(0));
  const f32 fraction = fractionOf(state.range(1));
  const animrig::PlainTracks previous(animrig::animationTables(ixo::writer::kCompact, kBones, 0));
  const animrig::PlainTracks next(animrig::animationTables(ixo::writer::kCompact, kBones, 1));
  std::vector<std::vector<_sMatrix34>> world(static_cast<size_t>(count), std::vector<_sMatrix34>(kBones));
  std::vector<float> rates(kBones);
  int frame = 0;
  for (auto _ : state) {
    const f32 t = static_cast<f32>(frame % 30) / 30.0f;
    std::fill(rates.begin(), rates.end(), t);
    rates[5] = 1.0f;
    // The animations start at 0 and 7 plus the fraction and step a frame
    // each frame.
    const f32 from = static_cast<f32>(frame % kFrames) + fraction;
    const f32 to = static_cast<f32>((frame + 7) % kFrames) + fraction;
    ++frame;
    for (std::vector<_sMatrix34>& matrices : world) {
      animrig::plainCrossFade(previous, from, next, to, rates.data(), _sMatrix34::unit, matrices.data());
    }
    benchmark::ClobberMemory();
  }
  state.counters["frame_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * (1.0 / 60.0),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["per_bone"] = benchmark::Counter(static_cast<double>(state.iterations()) * count * kBones,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_SceneObjectBlend)
    ->Name("scene_object_blend")
    ->ArgNames({"bones", "entries"})
    ->ArgsProduct({{30, 60, 120}, {2, 4}})
    ->Unit(benchmark::kMicrosecond);
// Frames half way between whole frames (an animation of 30 frames a second
// shown at 60) and at another fraction.
BENCHMARK(BM_SceneObjectFrame)
    ->Name("scene_object_frame")
    ->ArgNames({"objects", "fraction_x100"})
    ->ArgsProduct({{32, 64, 128}, {50, 30}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneObjectFrameStaggered)
    ->Name("scene_object_frame_staggered")
    ->ArgNames({"objects", "fraction_x100"})
    ->ArgsProduct({{128}, {50, 30}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCrossFade)
    ->Name("plain_crossfade")
    ->ArgNames({"objects", "fraction_x100"})
    ->ArgsProduct({{32, 128}, {50, 30}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationUpdate)->Name("animation_update")->Apply(updateArgs);
BENCHMARK(BM_AnimationNodes)->Name("animation_nodes")->ArgName("bones")->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlainNodes)->Name("plain_nodes")->ArgName("bones")->Arg(100)->Arg(1000)->Arg(10000);
