// The key ranges of a curve of several components (the compact key-range
// curves), worked out once when their keys are noted into the form a frame's
// value is read from: the segments' blocks (SegmentBlock), one after the
// other, so that a value reads the blocks alone, its search their first
// frames, with no key decoded, no slope looked up and no frame converted.
//
//   KeyRangeTable<3> table;
//   table.note(keys, count, head, bounds, searches);   // after the keys change
//   if (table.covers(keys, count, head) && table.holds(i)) v = table.valueAt(i, x, hint);
//
// Two forms:
//  - ranges: each range whose frames rise, of two keys or more, gets its n
//    blocks (block k the segment from key k to key k + 1, block n - 1 the
//    closing one); the others get none and are read from the keys;
//  - lanes: when every range rises over the same frames (as a channel keyed
//    on all its components at once), one block per segment holds all ranges
//    side by side, so one search serves them all and their values are worked
//    out four lanes at a time (lanesAt).
// Either way each value is the bits calcKeyedRange gives over the keys: the
// search finds the same segment, and every lane takes segmentValue's steps in
// its order (no rounding changes). A search resumes from a hint and keeps it,
// as calcKeyedRange's do; in the lanes form range 0's hint serves every
// range.
//
// The table remembers the key array, its size and the head word (the fields
// that place the ranges) it was made for: keys reallocated or ranges moved
// without a note are read from the keys (covers). Keys changed in place keep
// their former values until the next note. Evaluation is const and reads
// only the table; note allocates.
#pragma once

#include <array>
#include <atomic>
#include <vector>

#include "anim/AnimSplineKey.h"
#include "anim/CurveEvaluation.h"

namespace ixo {

namespace key_range_detail {

// Four lanes of floats, and the masks comparing them gives.
typedef f32 Lanes __attribute__((vector_size(16)));
typedef s32 LaneMask __attribute__((vector_size(16)));

// One segment of every range of the lanes form: SegmentBlock's fields, the
// frames shared, the rest one lane per range (unused lanes hold the segment
// of a constant 0). The value of the key a segment runs to is the next
// block's start (block 0's for the closing segment).
struct alignas(32) LaneBlock {
  f32 from;
  f32 to;
  f32 unused[2];
  Lanes span;
  Lanes start;
  Lanes drop;
  Lanes m0;
  Lanes m1;
};
static_assert(sizeof(LaneBlock) == 96, "three blocks to two cache lines");

// A table of the lanes form as a reader may keep it (KeyRangeTable::laneView):
// its blocks and their count, and the key array, key count and head word it
// was made for. While a curve's keys, count and head word are still those,
// the blocks give its values (the table's covers); a note makes them again.
struct LaneView {
  const LaneBlock* blocks = nullptr;  // null: not of the lanes form
  const void* keys = nullptr;
  u32 count = 0;
  u32 head = 0;
  u32 blockCount = 0;
};

// How many times any table was noted so far in the process.
inline std::atomic<u64> s_notes{0};

}  // namespace key_range_detail

template <u32 kRanges>
class KeyRangeTable {
  static_assert(kRanges >= 1 && kRanges <= 4, "up to four lanes");

 public:
  using Bounds = std::array<u32, kRanges + 1>;

  // Blocks for ranges [bounds[i], bounds[i + 1]) of keys[0..count) (a range
  // reaching past count cut there, as calcKeyedRange cuts it) that
  // searches[i] noted rising.
  template <typename Key>
  void note(const Key* keys, u32 count, u32 head, const Bounds& bounds, const KeySearch* searches) {
    _keys = keys;
    _count = count;
    _head = head;
    _blocks.clear();
    _lanes.clear();
    _laneCount = 0;
    key_range_detail::s_notes.fetch_add(1, std::memory_order_relaxed);
    const float* slopes = slopeTable();
    std::array<u32, kRanges> first{};
    for (u32 i = 0; i < kRanges; ++i) {
      first[i] = bounds[i];
      const u32 end = bounds[i + 1] < count ? bounds[i + 1] : count;
      _ranges[i] = {0, 0};
      if (keys == nullptr || first[i] >= end || end - first[i] < 2 || !searches[i].rising(first[i], end)) continue;
      _ranges[i].count = end - first[i];
    }
    if (sharesFrames(keys, first)) {
      makeLanes(keys, first, slopes);
      return;
    }
    _blocks.reserve(count);
    for (u32 i = 0; i < kRanges; ++i) {
      const u32 n = _ranges[i].count;
      _ranges[i].begin = static_cast<u32>(_blocks.size());
      if (n == 0) continue;
      const Key* range = keys + first[i];
      for (u32 k = 0; k < n; ++k) _blocks.push_back(range[k].segmentBlock(range[k + 1 < n ? k + 1 : 0], slopes));
    }
  }

  // Whether the table was made for these keys and ranges.
  [[gnu::always_inline]] bool covers(const void* keys, u32 count, u32 head) const {
    return keys == _keys && count == _count && head == _head;
  }
  // Whether it is of the lanes form (covers given).
  [[gnu::always_inline]] bool lanes() const { return _laneCount != 0; }
  // Whether range i has blocks of its own (covers given).
  [[gnu::always_inline]] bool holds(u32 i) const { return _ranges[i].count != 0; }

  // Range i's value at frame x (holds(i) given), its search resumed from
  // the hint, which it keeps (keyed_detail::SharedHint or ReaderHint).
  template <typename Hint>
  [[gnu::always_inline]] float valueAt(u32 i, float x, Hint hint) const {
    const SegmentBlock* blocks = _blocks.data() + _ranges[i].begin;
    const u32 at = find(blocks, _ranges[i].count, x, hint);
    return at != kBefore ? segmentValue(blocks[at], x) : blocks[0].start;
  }

  // Every range's value at frame x into o[0..kRanges) (lanes() given), the
  // search resumed from range 0's hint, which it keeps.
  template <typename Hint>
  [[gnu::always_inline]] void lanesAt(float x, Hint hint, float* o) const {
    lanesAt(_lanes.data(), _laneCount, x, hint, o);
  }
  // The same over a table's blocks and their count (a LaneView's).
  template <typename Hint>
  [[gnu::always_inline]] static void lanesAt(const key_range_detail::LaneBlock* blocks, u32 n, float x, Hint hint,
                                             float* o) {
    using key_range_detail::Lanes;
    using key_range_detail::LaneMask;
    const u32 at = find(blocks, n, x, hint);
    Lanes v;
    if (at == kBefore) {
      v = blocks[0].start;
    } else {
      // segmentValue, lane by lane.
      const key_range_detail::LaneBlock& b = blocks[at];
      if (x == b.from) {
        v = b.start;
      } else if (x == b.to) {
        v = blocks[at + 1 < n ? at + 1 : 0].start;
      } else {
        const float u = x - b.from;
        const Lanes t = u / b.span;
        v = b.start + t * t * (2.0f * t - 3.0f) * b.drop + (t - 1.0f) * u * (b.m1 * t + b.m0 * (t - 1.0f));
        // A lane of span 0 holds its start (its quotient above is not used).
        const LaneMask holdsStart = b.span == 0.0f;
        v = reinterpret_cast<Lanes>((reinterpret_cast<LaneMask>(b.start) & holdsStart) |
                                    (reinterpret_cast<LaneMask>(v) & ~holdsStart));
      }
    }
    for (u32 i = 0; i < kRanges; ++i) o[i] = v[i];
  }

  // The lanes form as a reader keeps it, to read values from its blocks
  // without the table (a curve's keepsLanes) and to ask the cache for a
  // search's block (prefetchLanes); empty in the ranges form. A note makes
  // the blocks again: a reader keeping them takes them again once
  // generation() has moved.
  key_range_detail::LaneView laneView() const {
    if (_laneCount == 0) return {};
    return {_lanes.data(), _keys, _count, _head, _laneCount};
  }
  // How many times any table was noted so far in the process.
  static u64 generation() { return key_range_detail::s_notes.load(std::memory_order_relaxed); }

  // Asks the cache for the lane block a search from this hint tries first;
  // reads nothing (blocks kept from before a note only cost a useless ask).
  static void prefetchLanes(const key_range_detail::LaneBlock* blocks, u32 count, OwnHint hint) {
    if (hint >= count) return;
    const char* at = reinterpret_cast<const char*>(blocks + hint);
    __builtin_prefetch(at);
    __builtin_prefetch(at + sizeof(key_range_detail::LaneBlock) - 1);
  }

  // Asks the cache for the blocks the searches from these hints try first
  // (in the ranges form the hinted segment's and the next, in the lanes form
  // the hinted one); reads nothing.
  void prefetch(const OwnHint* hints) const {
    if (lanes()) {
      prefetchLanes(_lanes.data(), _laneCount, hints[0]);
      return;
    }
    for (u32 i = 0; i < kRanges; ++i) {
      if (hints[i] >= _ranges[i].count) continue;
      // Two blocks to a line, the pair of them on one line or two.
      const SegmentBlock* at = _blocks.data() + _ranges[i].begin + hints[i];
      __builtin_prefetch(at);
      __builtin_prefetch(at + 1);
    }
  }

 private:
  static constexpr u32 kBefore = ~0u;

  // The block of n (n >= 2) holding frame x, or kBefore for a frame before
  // the first (or not a number): calcKeyedRange's two tries from the hint,
  // then findRisingKeySegment, on the blocks' frames.
  template <typename Block, typename Hint>
  [[gnu::always_inline]] static u32 find(const Block* blocks, u32 n, float x, Hint hint) {
    const u32 s = hint.get();
    if (s < n - 1 && blocks[s].from <= x && x < blocks[s].to) return s;
    if (s + 2 < n && blocks[s + 1].from <= x && x < blocks[s + 1].to) {
      hint.set(s + 1);
      return s + 1;
    }
    if (!(x >= blocks[0].from)) return kBefore;
    return search(blocks, n, x, hint);
  }
  template <typename Block, typename Hint>
  [[gnu::noinline]] static u32 search(const Block* blocks, u32 n, float x, Hint hint) {
    const KeySegment seg = findRisingKeySegment(n, x, hint.get(), [blocks](u32 k) { return blocks[k].from; });
    hint.set(seg.first);
    return seg.first;
  }

  // Whether every range has blocks, all over the same frames.
  template <typename Key>
  bool sharesFrames(const Key* keys, const std::array<u32, kRanges>& first) const {
    const u32 n = _ranges[0].count;
    for (u32 i = 0; i < kRanges; ++i) {
      if (_ranges[i].count == 0 || _ranges[i].count != n) return false;
      for (u32 k = 0; k < n; ++k) {
        if (keys[first[i] + k]._frame != keys[first[0] + k]._frame) return false;
      }
    }
    return true;
  }
  template <typename Key>
  void makeLanes(const Key* keys, const std::array<u32, kRanges>& first, const float* slopes) {
    const u32 n = _ranges[0].count;
    _lanes.resize(n);
    for (u32 k = 0; k < n; ++k) {
      key_range_detail::LaneBlock& lane = _lanes[k];
      lane = key_range_detail::LaneBlock();
      for (u32 i = 0; i < kRanges; ++i) {
        const Key* range = keys + first[i];
        const SegmentBlock b = range[k].segmentBlock(range[k + 1 < n ? k + 1 : 0], slopes);
        lane.from = b.from;
        lane.to = b.to;
        lane.span[i] = b.span;
        lane.start[i] = b.start;
        lane.drop[i] = b.drop;
        lane.m0[i] = b.m0;
        lane.m1[i] = b.m1;
      }
    }
    for (Range& range : _ranges) range = {0, 0};
    _laneCount = n;
  }

  struct Range {
    u32 begin;  // its first block
    u32 count;  // its keys; 0: no blocks of its own
  };
  // In the order a value reads them.
  const void* _keys = nullptr;
  u32 _count = 0;
  u32 _head = 0;
  u32 _laneCount = 0;  // the lanes form's blocks; 0: the ranges form
  std::vector<key_range_detail::LaneBlock> _lanes;
  std::vector<SegmentBlock> _blocks;
  std::array<Range, kRanges> _ranges{};
};

}  // namespace ixo
