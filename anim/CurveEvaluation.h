// The two evaluation rules of animation curves, shared by every curve class
// that stores keys or samples (the editor curves and the compact ones):
//
//  - findKeySegment: the halving search for the pair of keys around a frame;
//  - calcKeyedRange / calcKeyed: the value of a range of keys or of a whole
//    keyed curve (search, then the key's segment);
//  - calcSampled: a sampled curve's value (one sample per integer frame,
//    linear in between, cyclic at the end).
//
// Curves are cyclic: past the last key the closing segment runs from the
// last key toward the first over one frame; past the last sample the value
// runs toward sample 0.
//
// Both rules read only, allocate nothing and keep no state between calls.
// They never read outside the arrays, whatever the frame or the data.
#pragma once

#include "base/platform/Types.h"

namespace ixo {

struct KeySegment {
  u32 first;   // the key that starts the segment
  u32 second;  // the key it runs to: first + 1, or 0 for the closing segment
};

// The segment of n keys (n >= 2) that holds frame x; frameAt(i) gives key i's
// frame as a float. x must not lie before key 0's frame (calcKeyed sees to
// it): below key 0 the search would stay at index 0. Keys out of order give
// some segment, and the search still ends.
template <typename FrameAt>
KeySegment findKeySegment(u32 n, float x, FrameAt&& frameAt) {
  u32 s = n / 2 < n - 1 ? n / 2 : n - 2;
  u32 d = n / 2;
  for (;;) {
    bool up;
    if (x < frameAt(s)) {
      up = false;
    } else if (s == n - 1) {
      return {n - 1, 0};
    } else {
      const float next = frameAt(s + 1);
      if (next > x) return {s, s + 1};
      if (next == x) return s + 1 == n - 1 ? KeySegment{s, s + 1} : KeySegment{s + 1, s + 2};
      up = true;
    }
    if (d >= 2) d /= 2;
    if (up) {
      s += d;
      if (s >= n) return {n - 1, 0};
    } else {
      s = d > s ? 0 : s - d;
    }
  }
}

// The value at frame x of the keyed curve formed by keys [first, end) of an
// array: the curve runs from the range's first key to its last, and its
// closing segment returns to the range's own first key. A range reaching past
// `count` keys is cut there. No keys give 0.0; one key, or a frame before the
// range's first key (or not a number), gives the first key's value.
template <typename Key>
float calcKeyedRange(const Key* keys, u32 count, u32 first, u32 end, float x) {
  if (end > count) end = count;
  if (keys == nullptr || first >= end) return 0.0f;
  const Key* range = keys + first;
  const u32 n = end - first;
  if (n == 1 || !(x >= static_cast<float>(range[0]._frame))) return range[0].value();
  const KeySegment seg = findKeySegment(n, x, [range](u32 i) { return static_cast<float>(range[i]._frame); });
  return range[seg.first].calcValue(x, range[seg.second]);
}

// The value of a keyed curve at frame x: the range of all its keys. The key
// count is taken as an unsigned 16-bit number, as files count keys.
template <typename Key>
float calcKeyed(const Key* keys, s32 count, float x) {
  const u32 n = static_cast<u16>(count);
  return calcKeyedRange(keys, n, 0, n, x);
}

// The value of a sampled curve at frame x; sample k belongs to frame k and is
// worth sample / divisor. Frames in (-1, count + 1) follow the curve (below 0
// the first interval extends backwards); any other frame, or one that is not
// a number, gives sample 0. No samples give 0.0.
template <typename Sample>
float calcSampled(const Sample* samples, s32 count, float x, float divisor) {
  if (count <= 0 || samples == nullptr) return 0.0f;
  const u32 n = static_cast<u32>(count);
  const auto at = [&](u32 i) { return static_cast<float>(samples[i]) / divisor; };
  if (!(x > -1.0f && x < static_cast<float>(n) + 1.0f)) return at(0);
  const u32 i = static_cast<u32>(x);
  if (i >= n) return at(0);
  if (x == static_cast<float>(i)) return at(i);
  const float f = x - static_cast<float>(i);
  const u32 j = i + 1 == n ? 0 : i + 1;
  return (1.0f - f) * at(i) + f * at(j);
}

}  // namespace ixo
