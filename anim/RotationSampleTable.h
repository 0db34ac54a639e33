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
#include <vector>

#include "anim/AnimCurvePrimitive.h"
#include "anim/SceneElementProperty.h"

namespace ixo {

class RotationSampleTable {
 public:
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
    if (!(frame >= 0.0f && frame < 4294967296.0f)) return false;
    const u32 i = static_cast<u32>(frame);
    const Entry& at = _entries[std::min(i, _last)];
    if (static_cast<float>(i) == frame) {
      out = mirror ? mirrored(at.rotation) : at.rotation;
      return true;
    }
    const float t = frame - static_cast<float>(i);
    if (t == 0.5f && !mirror) {
      out = at.halfway;
      return true;
    }
    // Below 2^24, where a float has a fraction, i + 1 does not overflow.
    const Entry& next = _entries[std::min(i + 1, _last)];
    if (mirror) {
      out = slerpOnShortArc(mirrored(at.rotation), mirrored(next.rotation), at.arc, t);
    } else {
      out = slerpOnShortArc(at.rotation, next.rotation, at.arc, t);
    }
    return true;
  }

  u32 last() const { return _last; }

  // Asks the cache for the entry rotation(frame) reads first; reads nothing.
  void prefetch(float frame) const {
    if (!(frame >= 0.0f && frame < 4294967296.0f)) return;
    __builtin_prefetch(&_entries[std::min(static_cast<u32>(frame), _last)]);
  }

 private:
  struct Entry {
    ov::_sSerial::_sQuaternion rotation;  // the curve's value at the entry's frame
    ShortArc arc;                         // toward the next entry's (the last entry's: toward itself)
    ov::_sSerial::_sQuaternion halfway;   // half way along the arc
  };
  // Each entry's arc and half-way rotation, from the rotations.
  void findArcs();
  static ov::_sSerial::_sQuaternion mirrored(const ov::_sSerial::_sQuaternion& q) { return {q.x, q.y, -q.z, -q.w}; }

  std::vector<Entry> _entries;
  u32 _last = 0;
};

}  // namespace ixo
