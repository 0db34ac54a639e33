// The rotations of a rotation channel whose four components are sampled (a
// compact rotation curve of type 8, or an editor node's rotation slots), at
// every integer frame, each with the short arc to the next frame's rotation. A rotation channel between two integer
// frames is then one table read and the arc's sines, where the curve alone takes eight sample reads, an arc cosine and
// a sine (rotationAtFrame). Half way between two frames (an animation of 30 frames a second shown at 60) the rotation
// itself is kept.
//
// The table is made from the channel's own values at each integer frame and
// its arcs by shortArcBetween, so reading it gives the bits rotationAtFrame
// gives over the channel. A sampled part holds its first sample
// from its sample count on (and a missing or empty one 0), so from the
// longest part's count on the curve holds one value: the table ends there.
//
// Made when the curve's keys are noted (read, copied, written by the
// project's writer, or noteKeys by hand); const afterwards, so any number of
// threads may read it. A curve whose parts change without noteKeys keeps a
// table of their former samples.
#pragma once

#include <algorithm>
#include <atomic>
#include <vector>

#include "anim/AnimCurvePrimitive.h"
#include "anim/SceneElementProperty.h"

namespace ixo {

class RotationSampleTable {
 public:
  // One integer frame's rotation with what a frame after it needs: the
  // rotation half way to the next entry's, the next entry's rotation (the
  // last entry's: its own) and the arc toward it, so a frame anywhere
  // between two integer frames reads this entry alone. Not aligned to cache
  // lines: tables padded to 4 KiB would put the same frame's entry of every
  // table into the same few cache sets.
  struct Entry {
    ov::_sSerial::_sQuaternion rotation;  // the curve's value at the entry's frame
    ov::_sSerial::_sQuaternion halfway;   // half way along the arc
    ov::_sSerial::_sQuaternion next;      // the next entry's rotation
    ShortArc arc;                         // toward next
  };

  // The table of `curve` (four floats per value) over integer frames
  // 0..last, the curve holding its value at `last` on every later one.
  RotationSampleTable(const AnimCurvePrimitive& curve, u32 last);
  // The same from `at`, the channel's rotation at an integer frame.
  template <typename At>
  RotationSampleTable(u32 last, At&& at) : _last(last) {
    _entries.resize(static_cast<size_t>(last) + 1);
    for (u32 i = 0; i <= last; ++i) _entries[i].rotation = at(static_cast<float>(i));
    findArcs();
  }

  // rotationAtFrame(frame, the channel's value) into out; false, with out
  // as it was, for a frame below 0, from 2^32 on, or not a number. Mirrored:
  // the same over the channel's values with z and w negated (the arcs are
  // the same; the slerp is made from the mirrored ends, since mirroring a
  // slerped rotation could turn a +0 it holds into -0).
  bool rotation(float frame, ov::_sSerial::_sQuaternion& out, bool mirror = false) const {
    return rotation(_entries.data(), _last, frame, out, mirror);
  }
  // The same over a table's entries() and last(), for a reader that keeps
  // them rather than the table.
  static bool rotation(const Entry* entries, u32 last, float frame, ov::_sSerial::_sQuaternion& out,
                       bool mirror = false) {
    if (!(frame >= 0.0f && frame < 4294967296.0f)) return false;
    const u32 i = static_cast<u32>(frame);
    const Entry& at = entries[std::min(i, last)];
    if (static_cast<float>(i) == frame) {
      out = mirror ? mirrored(at.rotation) : at.rotation;
      return true;
    }
    const float t = frame - static_cast<float>(i);
    if (t == 0.5f && !mirror) {
      out = at.halfway;
      return true;
    }
    float w0;
    float w1;
    arcWeights(at, t, w0, w1);
    out = arcRotation(at, w0, w1, mirror);
    return true;
  }

  // rotation(frame) in steps, for a reader that works out the weights of
  // many tables' entries together: whether the frame takes an arc's sines
  // (a frame rotation reads, neither on an integer frame nor, unmirrored,
  // half way), the entry it reads and the fraction past its frame, the
  // arc's weights at that fraction, and the rotation they give.
  static bool readsArc(float frame, bool mirror) {
    if (!(frame >= 0.0f && frame < 4294967296.0f)) return false;
    const float t = frame - static_cast<float>(static_cast<u32>(frame));
    return t != 0.0f && (mirror || t != 0.5f);
  }
  static const Entry& entryAt(const Entry* entries, u32 last, float frame) {
    return entries[std::min(static_cast<u32>(frame), last)];
  }
  static float fractionAt(float frame) { return frame - static_cast<float>(static_cast<u32>(frame)); }
  static void arcWeights(const Entry& at, float t, float& w0, float& w1) {
    slerp_detail::shortArcWeights(at.arc, t, w0, w1);
  }
  static ov::_sSerial::_sQuaternion arcRotation(const Entry& at, float w0, float w1, bool mirror) {
    // The slerp is made from the mirrored ends (see rotation).
    if (mirror) return slerp_detail::weighted(mirrored(at.rotation), w0, mirrored(at.next), w1 * at.arc.sign);
    return slerp_detail::weighted(at.rotation, w0, at.next, w1 * at.arc.sign);
  }

  u32 last() const { return _last; }
  const Entry* entries() const { return _entries.data(); }

  // Asks the cache for the entry rotation(frame) reads; reads nothing.
  void prefetch(float frame) const { prefetch(_entries.data(), _last, frame); }
  static void prefetch(const Entry* entries, u32 last, float frame) {
    if (!(frame >= 0.0f && frame < 4294967296.0f)) return;
    __builtin_prefetch(&entries[std::min(static_cast<u32>(frame), last)]);
  }

  // How many times a compound rotation curve made its table again (or
  // found it has none) so far in the process: a reader that keeps a curve's
  // table sees by it that the curve may hold another one now.
  static u64 generation() { return s_generation.load(std::memory_order_relaxed); }

 private:
  // Each entry's next rotation, arc and half-way rotation, from the rotations.
  void findArcs();
  static ov::_sSerial::_sQuaternion mirrored(const ov::_sSerial::_sQuaternion& q) { return {q.x, q.y, -q.z, -q.w}; }

  std::vector<Entry> _entries;
  u32 _last = 0;
  static inline std::atomic<u64> s_generation{0};
  friend std::shared_ptr<const RotationSampleTable> curve_detail::sampledRotationTable(
      const AnimCurvePrimitive& curve, const std::unique_ptr<AnimCurvePrimitive>* parts);
};

}  // namespace ixo
