// The two evaluation rules of animation curves, shared by every curve class
// that stores keys or samples (the editor curves and the compact ones):
//
//  - findKeySegment: the halving search for the pair of keys around a frame;
//  - findRisingKeySegment: the same answer for keys whose frames rise
//    strictly, found from the segment a curve found last (KeySearch);
//  - calcKeyedRange / calcKeyed: the value of a range of keys or of a whole
//    keyed curve (search, then the key's segment);
//  - calcSampled: a sampled curve's value (one sample per integer frame,
//    linear in between, cyclic at the end).
//
// Curves are cyclic: past the last key the closing segment runs from the
// last key toward the first over one frame; past the last sample the value
// runs toward sample 0.
//
// The rules read only the keys and allocate nothing; a curve's KeySearch
// remembers the last segment found, as a relaxed atomic, so evaluation stays
// safe from any number of threads (a hint another thread overwrote only costs
// a longer search). A reader may keep its own hint instead (OwnHint): the
// curve then only says whether its keys rise. They never read outside the
// arrays, whatever the frame, the data or the hint.
#pragma once

#include <atomic>

#include "anim/AnimSplineKey.h"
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

// The segment of n keys (n >= 2) that holds frame x, for keys whose frames
// rise strictly, where exactly one segment holds each frame: findKeySegment's
// answer (a frame on key i < n - 1 starts segment i, a frame on the last key
// ends segment n - 2, a frame past it is in the closing segment), found from
// segment `hint` (any value is safe). The hinted segment or the next one cost
// two or three probes, as a playing animation moves; other frames a halving
// search over the keys on the proper side of the hint. x must not lie before
// key 0's frame.
template <typename FrameAt>
[[gnu::always_inline]] inline KeySegment findRisingKeySegment(u32 n, float x, u32 hint, FrameAt&& frameAt) {
  const float lastFrame = frameAt(n - 1);
  if (!(x < lastFrame)) return x == lastFrame ? KeySegment{n - 2, n - 1} : KeySegment{n - 1, 0};
  // From here on frameAt(lo) <= x < frameAt(hi).
  u32 lo = 0;
  u32 hi = n - 1;
  const u32 s = hint < n - 1 ? hint : n - 2;
  if (frameAt(s) <= x) {
    if (x < frameAt(s + 1)) return {s, s + 1};
    lo = s + 1;
    if (s + 2 < n) {
      if (x < frameAt(s + 2)) return {s + 1, s + 2};
      lo = s + 2;
    }
  } else {
    hi = s;
  }
  while (hi - lo > 1) {
    const u32 mid = lo + (hi - lo) / 2;
    if (frameAt(mid) <= x) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return {lo, lo + 1};
}

// What a keyed curve keeps for its searches, per key range: whether the
// range's frames rise strictly (established by note, for the range it names)
// and the first key of the segment found last. Until note is called, or when
// the keys do not rise, evaluation takes the halving search. Whoever changes
// a curve's keys calls the curve's noteKeys afterwards (the readers and the
// copies do). A copy takes the flag and starts its hint afresh.
class KeySearch {
 public:
  KeySearch() = default;
  KeySearch(const KeySearch& other) : _first(other._first), _end(other._end), _rising(other._rising) {}
  KeySearch& operator=(const KeySearch& other) {
    _first = other._first;
    _end = other._end;
    _rising = other._rising;
    return *this;
  }

  // Looks at keys [first, end) of an array.
  template <typename Key>
  void note(const Key* keys, u32 first, u32 end) {
    _first = first;
    _end = end;
    _rising = keys != nullptr || first >= end;
    for (u32 i = first + 1; _rising && i < end; ++i) _rising = keys[i - 1]._frame < keys[i]._frame;
    _last.store(0, std::memory_order_relaxed);
  }
  // Whether keys [first, end) were noted rising.
  bool rising(u32 first, u32 end) const { return _rising && first == _first && end == _end; }
  u32 hint() const { return _last.load(std::memory_order_relaxed); }
  [[gnu::always_inline]] void remember(u32 segment) const {
    if (hint() != segment) _last.store(segment, std::memory_order_relaxed);
  }

 private:
  u32 _first = 0;
  u32 _end = 0;
  bool _rising = false;
  mutable std::atomic<u32> _last{0};
};

// A search hint kept by one reader of a curve rather than by the curve:
// an animation playing the curve at its own frame keeps one per key range,
// so objects playing one animation at different frames each resume their
// own search and write no line they share. Any value is safe (as for the
// curve's own hint); a segment past 65535 is kept as 65535.
using OwnHint = u16;

namespace keyed_detail {
// Where a search's hint is read and kept: the curve's KeySearch, or a
// reader's own hint beside it (the search then only says whether the keys
// rise).
struct SharedHint {
  const KeySearch* search;
  u32 get() const { return search->hint(); }
  void set(u32 segment) const { search->remember(segment); }
};
struct ReaderHint {
  OwnHint* hint;
  u32 get() const { return *hint; }
  void set(u32 segment) const {
    const OwnHint kept = segment < 0xFFFFu ? static_cast<OwnHint>(segment) : OwnHint{0xFFFFu};
    if (*hint != kept) *hint = kept;
  }
};

// The segment of keys range[0..n) (n >= 2) holding x, from key 0's frame
// on: findRisingKeySegment from the hint, which it then keeps, or with no
// search findKeySegment. Out of line: calcKeyedRange's inlined body only
// tries the segment found last.
template <typename Key, typename Hint>
[[gnu::noinline]] KeySegment searchSegment(const Key* range, u32 n, float x, const KeySearch* search, Hint hint) {
  const auto frameAt = [range](u32 i) { return static_cast<float>(range[i]._frame); };
  if (search == nullptr) return findKeySegment(n, x, frameAt);
  const KeySegment seg = findRisingKeySegment(n, x, hint.get(), frameAt);
  hint.set(seg.first);
  return seg;
}

// calcKeyedRange (below) with the hint read and kept through `hint`.
template <typename Key, typename Hint>
[[gnu::always_inline]] inline float calcKeyedRangeWith(const float* slopes, const Key* keys, u32 count, u32 first,
                                                       u32 end, float x, const KeySearch* search, Hint hint) {
  if (end > count) end = count;
  if (keys == nullptr || first >= end) return 0.0f;
  const Key* range = keys + first;
  const u32 n = end - first;
  const bool rising = search != nullptr && search->rising(first, end);
  const u32 s = rising ? hint.get() : 0;
  KeySegment seg;
  // A playing animation mostly stays in the segment it found last, or steps
  // into the next. Keys that rise put a frame between that segment's two
  // keys after key 0 and before the last key, where findRisingKeySegment
  // would answer the same segment (and leave the hint as it is); a frame past
  // them but before the key after, the next segment (which it would keep as
  // the hint). A frame that is not a number fails these tests. One call of
  // calcValue below serves every way, so it stays inline.
  if (rising && s < n - 1 && static_cast<float>(range[s]._frame) <= x &&
      x < static_cast<float>(range[s + 1]._frame)) {
    seg = {s, s + 1};
  } else if (rising && s < n - 1 && s + 2 < n && static_cast<float>(range[s + 1]._frame) <= x &&
             x < static_cast<float>(range[s + 2]._frame)) {
    seg = {s + 1, s + 2};
    hint.set(s + 1);
  } else {
    if (n == 1 || !(x >= static_cast<float>(range[0]._frame))) return range[0].value();
    seg = searchSegment(range, n, x, rising ? search : nullptr, hint);
  }
  return range[seg.first].calcValue(x, range[seg.second], slopes);
}
}  // namespace keyed_detail

// The value at frame x of the keyed curve formed by keys [first, end) of an
// array: the curve runs from the range's first key to its last, and its
// closing segment returns to the range's own first key. A range reaching past
// `count` keys is cut there. No keys give 0.0; one key, or a frame before the
// range's first key (or not a number), gives the first key's value.
// With a KeySearch that noted the range rising, the search starts from the
// segment found last; the value is the same either way.
//
// The form taking `slopes` (slopeTable()) is the same rule, inlined where a
// loop evaluates many ranges and takes the slope table once.
template <typename Key>
[[gnu::always_inline]] inline float calcKeyedRange(const float* slopes, const Key* keys, u32 count, u32 first, u32 end,
                                                   float x, const KeySearch* search) {
  return keyed_detail::calcKeyedRangeWith(slopes, keys, count, first, end, x, search,
                                          keyed_detail::SharedHint{search});
}
// The same with the reader's own hint: `search` (the curve's) only says
// whether the range rises.
template <typename Key>
[[gnu::always_inline]] inline float calcKeyedRange(const float* slopes, const Key* keys, u32 count, u32 first, u32 end,
                                                   float x, const KeySearch* search, OwnHint& hint) {
  return keyed_detail::calcKeyedRangeWith(slopes, keys, count, first, end, x, search, keyed_detail::ReaderHint{&hint});
}
template <typename Key>
float calcKeyedRange(const Key* keys, u32 count, u32 first, u32 end, float x, const KeySearch* search = nullptr) {
  return calcKeyedRange(slopeTable(), keys, count, first, end, x, search);
}

// The value of a keyed curve at frame x: the range of all its keys. The key
// count is taken as an unsigned 16-bit number, as files count keys.
template <typename Key>
[[gnu::always_inline]] inline float calcKeyed(const float* slopes, const Key* keys, s32 count, float x,
                                              const KeySearch* search) {
  const u32 n = static_cast<u16>(count);
  return calcKeyedRange(slopes, keys, n, 0, n, x, search);
}
template <typename Key>
[[gnu::always_inline]] inline float calcKeyed(const float* slopes, const Key* keys, s32 count, float x,
                                              const KeySearch* search, OwnHint& hint) {
  const u32 n = static_cast<u16>(count);
  return calcKeyedRange(slopes, keys, n, 0, n, x, search, hint);
}
template <typename Key>
float calcKeyed(const Key* keys, s32 count, float x, const KeySearch* search = nullptr) {
  return calcKeyed(slopeTable(), keys, count, x, search);
}

// Notes keys [0, count) of a keyed curve as calcKeyed takes them.
template <typename Key>
void noteKeyed(KeySearch& search, const Key* keys, s32 count) {
  search.note(keys, 0, static_cast<u16>(count));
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
