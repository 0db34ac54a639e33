// The rotations of a compact rotation curve (type 8) whose four parts are
// sampled, at every integer frame, each with the short arc to the next
// frame's rotation. A rotation channel between two integer frames is then
// one table read and the arc's sines, where the curve alone takes eight
// sample reads, an arc cosine and a sine (rotationAtFrame). Half way between
// two frames (an animation of 30 frames a second shown at 60) the rotation
// itself is kept.
//
// The table is made from the curve's own values (its calcValue at each
// integer frame) and its arcs by shortArcBetween, so reading it gives the bits
// rotationAtFrame gives over the curve. A sampled part holds its first sample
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

  // rotationAtFrame(frame, the curve's value) into out; false, with out as
  // it was, for a frame below 0, from 2^32 on, or not a number.
  bool rotation(float frame, ov::_sSerial::_sQuaternion& out) const {
    if (!(frame >= 0.0f && frame < 4294967296.0f)) return false;
    const u32 i = static_cast<u32>(frame);
    const Entry& at = _entries[std::min(i, _last)];
    if (static_cast<float>(i) == frame) {
      out = at.rotation;
      return true;
    }
    const float t = frame - static_cast<float>(i);
    if (t == 0.5f) {
      out = at.halfway;
      return true;
    }
    // Below 2^24, where a float has a fraction, i + 1 does not overflow.
    const Entry& next = _entries[std::min(i + 1, _last)];
    out = slerpOnShortArc(at.rotation, next.rotation, at.arc, t);
    return true;
  }

  u32 last() const { return _last; }

 private:
  struct Entry {
    ov::_sSerial::_sQuaternion rotation;  // the curve's value at the entry's frame
    ShortArc arc;                         // toward the next entry's (the last entry's: toward itself)
    ov::_sSerial::_sQuaternion halfway;   // half way along the arc
  };
  std::vector<Entry> _entries;
  u32 _last = 0;
};

}  // namespace ixo
