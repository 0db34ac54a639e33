// The LZSS compressor's ring and match finder, shared by StreamAdapterLZSS
// and its plain twin. Private to the reflection library.
//
// Every ring position holding a string of LONGEST bytes is a node of a binary
// search tree; there are 256 trees, one per first byte, rooted at the right
// child of entry RING + 1 + byte. Children and parents are ring positions,
// NIL meaning none. Inserting a position finds its longest match among the
// nodes on its search path (the first one found on equal lengths); a node equal
// over all LONGEST bytes is replaced by the new position.
#pragma once

#include <bit>
#include <cstring>

#include "base/platform/Types.h"

namespace palvoren {

namespace lzss {

constexpr s32 RING = 4096;
constexpr s32 LONGEST = 18;
// Matches this long or shorter are sent as literals.
constexpr s32 THRESHOLD = 2;
// The position of the first byte of the data.
constexpr s32 FIRST_POSITION = RING - LONGEST;
constexpr s32 NIL = RING;
constexpr u32 RING_MASK = RING - 1;

// The number of equal bytes at a and b, up to LONGEST - 1, one byte at a time.
struct ComparePlain {
  static s32 equal(const unsigned char* a, const unsigned char* b) {
    s32 i = 0;
    while (i < LONGEST - 1 && a[i] == b[i]) ++i;
    return i;
  }
};

// The same, eight bytes at a time.
struct CompareWide {
  static s32 firstDifference(u64 x, u64 y) {
    if constexpr (std::endian::native == std::endian::little) {
      return std::countr_zero(x ^ y) / 8;
    } else {
      return std::countl_zero(x ^ y) / 8;
    }
  }
  static s32 equal(const unsigned char* a, const unsigned char* b) {
    static_assert(LONGEST - 1 == 17, "two words and one byte");
    u64 x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return firstDifference(x, y);
    std::memcpy(&x, a + 8, 8);
    std::memcpy(&y, b + 8, 8);
    if (x != y) return 8 + firstDifference(x, y);
    return a[16] == b[16] ? 17 : 16;
  }
};

template <class Compare>
struct SearchTree {
  // The ring, with its first LONGEST - 1 bytes mirrored at its end so that a
  // string can be compared without wrapping.
  unsigned char ring[RING + LONGEST - 1];
  s32 parent[RING + 1];
  s32 left[RING + 1];
  // Entries RING + 1 to RING + 256 are the roots.
  s32 right[RING + 1 + 256];
  // The longest match found by the last insert.
  s32 matchPosition;
  s32 matchLength;

  void clear() {
    for (s32 i = RING + 1; i <= RING + 256; ++i) right[i] = NIL;
    for (s32 i = 0; i < RING; ++i) parent[i] = NIL;
  }

  // Stores a byte at ring position s (and in the mirror).
  void store(s32 s, unsigned char byte) {
    ring[s] = byte;
    if (s < LONGEST - 1) ring[s + RING] = byte;
  }

  void insert(s32 r) {
    const unsigned char* key = ring + r;
    s32 p = RING + 1 + key[0];
    s32 cmp = 1;
    right[r] = left[r] = NIL;
    // Locals during the walk: the stores into the tree arrays could alias the
    // members.
    s32 length = 0;
    s32 position = matchPosition;
    for (;;) {
      s32* child = cmp >= 0 ? &right[p] : &left[p];
      if (*child == NIL) {
        *child = r;
        parent[r] = p;
        matchLength = length;
        matchPosition = position;
        return;
      }
      p = *child;
      s32 i = 1 + Compare::equal(key + 1, ring + p + 1);
      if (i < LONGEST) cmp = key[i] - ring[p + i];
      if (i > length) {
        position = p;
        length = i;
        if (i >= LONGEST) break;
      }
    }
    matchLength = length;
    matchPosition = position;
    // p holds the same LONGEST bytes: r takes its place.
    parent[r] = parent[p];
    left[r] = left[p];
    right[r] = right[p];
    parent[left[p]] = r;
    parent[right[p]] = r;
    relink(p, r);
  }

  void remove(s32 p) {
    if (parent[p] == NIL) return;
    s32 q;
    if (right[p] == NIL) {
      q = left[p];
    } else if (left[p] == NIL) {
      q = right[p];
    } else {
      q = left[p];
      if (right[q] != NIL) {
        do q = right[q];
        while (right[q] != NIL);
        right[parent[q]] = left[q];
        parent[left[q]] = parent[q];
        left[q] = left[p];
        parent[left[p]] = q;
      }
      right[q] = right[p];
      parent[right[p]] = q;
    }
    parent[q] = parent[p];
    relink(p, q);
  }

 private:
  // Points p's parent at q instead and takes p out. A root's child is always
  // its right one.
  void relink(s32 p, s32 q) {
    s32 up = parent[p];
    if (right[up] == p) {
      right[up] = q;
    } else {
      left[up] = q;
    }
    parent[p] = NIL;
  }
};

}  // namespace lzss

}  // namespace palvoren
