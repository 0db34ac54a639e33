// The cross-fade rig shared by the animation benchmark and the cross-fade
// test: a skeleton of bones hanging as a spine of 12 with limbs of 12 from
// bones 3, 5, 7, 9, 3, ..., animations whose node tracks key the translation
// every 6 frames and sample the rotation on every frame, and the plain twin
// of a scene object's per-bone cross-fade over those tables.
//
// The twin (PlainCrossFade) does in plain loops over plain arrays what a
// cross-fade of two compact animations does through the scene object: per
// bone the pose of the base animation and of the entry animation (three
// Hermite channels, two rotation samples slerped between integer frames, made
// w >= 0), the entry's weight applied (translation moved by the weight, the
// rotation slerped on the shorter arc, the unit scale kept), the local matrix
// and the product with the parent's world matrix. It gives the same bits as
// the scene object for the tables of animationTables (keys whose frames rise,
// frames from 0).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "anim/SceneElementProperty.h"
#include "anim/tools/AnimWriter.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/math/Matrix.h"

namespace animrig {

constexpr int kFrames = 60;
constexpr int kKeyStep = 6;

inline std::string boneName(int i) { return "bone" + std::to_string(i); }

// The parent bone of bone i (-1 for the root).
inline int parentOf(int i) {
  if (i == 0) return -1;
  if (i < 12) return i - 1;
  return i % 12 == 0 ? 3 + 2 * ((i / 12 - 1) % 4) : i - 1;
}

// The skeleton "rig" of `bones` bones, each one unit up from its parent.
inline void addRig(ov::sdb::SceneBuilder& builder, int bones) {
  auto* skeleton = builder.addSkeleton("rig");
  for (int i = 0; i < bones; ++i) {
    ov::sdb::BoneOptions options;
    options.translation = {0.0f, 1.0f, 0.0f};
    if (i > 0) options.parent = boneName(parentOf(i));
    builder.addBone(skeleton, boneName(i), options);
  }
}

// An animation of kFrames frames with one node track per bone; `variant`
// shifts the values so that animations of one bone count differ.
inline ixo::writer::Animation animationTables(u8 form, int bones, int variant = 0) {
  ixo::writer::Animation a(
      "bench_" + std::to_string(form) + "_" + std::to_string(bones) + "_" + std::to_string(variant), kFrames, form);
  for (int n = variant; n < bones + variant; ++n) {
    ixo::writer::NodeTrack& node = a.nodes.emplace_back();
    node.name = boneName(n - variant);
    for (int c = 0; c < 3; ++c) {
      for (int k = 0; k < kFrames; k += kKeyStep) {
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
  return a;
}

// One animation's node tracks as plain arrays, bone by bone.
struct PlainTracks {
  struct Bone {
    std::array<std::vector<ixo::AnimSplineKey>, 3> keys;  // translation x, y, z
    std::array<std::vector<s16>, 4> samples;              // rotation x, y, z, w as s16 / 32767
  };
  explicit PlainTracks(const ixo::writer::Animation& tables) {
    for (const ixo::writer::NodeTrack& node : tables.nodes) {
      Bone& b = bones.emplace_back();
      for (size_t c = 0; c < 3; ++c) b.keys[c] = node.translationKeys[c].keys;
      for (size_t c = 0; c < 4; ++c) {
        for (const f32 v : node.rotationKeys[c].samples) b.samples[c].push_back(ixo::KeyValueCodec<s16>::encode(v));
      }
    }
  }
  std::vector<Bone> bones;
};

struct PlainPose {
  float t[3];
  ov::_sSerial::_sQuaternion q;
};

// The pose of one bone at frame x (x >= 0).
inline void plainPose(const PlainTracks::Bone& b, float x, PlainPose& out) {
  for (size_t c = 0; c < 3; ++c) {
    const std::vector<ixo::AnimSplineKey>& keys = b.keys[c];
    const size_t n = keys.size();
    size_t s = n - 1;
    while (s > 0 && static_cast<float>(keys[s]._frame) > x) --s;
    out.t[c] = keys[s].calcValue(x, keys[s + 1 < n ? s + 1 : 0]);
  }
  const size_t count = b.samples[0].size();
  const auto at = [&](size_t i) {
    const size_t k = i < count ? i : 0;
    return ov::_sSerial::_sQuaternion{b.samples[0][k] / 32767.0f, b.samples[1][k] / 32767.0f,
                                      b.samples[2][k] / 32767.0f, b.samples[3][k] / 32767.0f};
  };
  const float whole = static_cast<float>(static_cast<u32>(x));
  const size_t i = static_cast<size_t>(whole);
  ov::_sSerial::_sQuaternion q = whole == x ? at(i) : ixo::slerpShortArc(at(i), at(i + 1), x - whole);
  if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
  out.q = q;
}

// The world matrices of a cross-fade from `base` at frame baseFrame toward
// `entry` at entryFrame, bone n weighted by rates[n]; the root's parent is
// `placement`.
inline void plainCrossFade(const PlainTracks& base, float baseFrame, const PlainTracks& entry, float entryFrame,
                           const float* rates, const ov::_sSerial::_sMatrix34& placement,
                           ov::_sSerial::_sMatrix34* world) {
  const size_t bones = base.bones.size();
  for (size_t n = 0; n < bones; ++n) {
    PlainPose a;
    PlainPose b;
    plainPose(base.bones[n], baseFrame, a);
    plainPose(entry.bones[n], entryFrame, b);
    const float rate = rates[n];
    const float keep = 1.0f - rate;
    float t[3];
    for (size_t c = 0; c < 3; ++c) t[c] = b.t[c] + (a.t[c] - b.t[c]) * keep;
    const ov::_sSerial::_sQuaternion q = ixo::slerpShortArc(a.q, b.q, rate);
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // The unit scale multiplies the rotation's columns by exactly 1.
    const ov::_sSerial::_sMatrix34 local{
        {{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y), t[0]},
         {2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x), t[1]},
         {2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y), t[2]}}};
    const int parent = parentOf(static_cast<int>(n));
    world[n] = (parent < 0 ? placement : world[static_cast<size_t>(parent)]) * local;
  }
}

}  // namespace animrig
