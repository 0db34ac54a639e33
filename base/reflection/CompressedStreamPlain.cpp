/*
 * Turns whole buffers into LZW or LZSS coded data and back, appending the result to the caller's
 * array. The LZW pair passes codes through BitWriter and BitReader while both sides build the same
 * dictionary, so code widths and restarts must fall on the same codes. The LZSS pair each keep a
 * ring buffer that starts as zeros, and exchange flag bytes followed by up to eight tokens. A
 * change to one coder has to be matched in its partner.
 */
#include "base/reflection/CompressedStreamPlain.h"

#include <new>

#include "base/reflection/LZSSSearchTree.h"

namespace palvoren {

namespace {

constexpr s32 kPlainCodes = 4096;
constexpr s32 kPlainLiterals = 256;
constexpr s32 kPlainFirstWidth = 9;

// Codes of `width` bits, most significant bit first.
class BitWriter {
 public:
  explicit BitWriter(CompressedStreamPlain::Bytes& to) : out(to) {}
  // Writing 97 in 9 bits appends 0x30 and leaves a single 1 bit in `byte`, which pad() turns into
  // 0x80.
  void put(s32 code, s32 width) {
    for (s32 bit = width - 1; bit >= 0; --bit) {
      byte = static_cast<unsigned char>(byte << 1 | ((code >> bit) & 1));
      if (++used == 8) {
        out.append(byte);
        byte = 0;
        used = 0;
      }
    }
  }
  // Adds at most seven zero bits, too few for the reader to take as another code, since codes have
  // at least nine.
  void pad() {
    if (used != 0) out.append(static_cast<unsigned char>(byte << (8 - used)));
    byte = 0;
    used = 0;
  }

 private:
  CompressedStreamPlain::Bytes& out;
  unsigned char byte = 0;
  s32 used = 0;
};

class BitReader {
 public:
  BitReader(const unsigned char* data, u32 size) : in(data), bits(static_cast<u64>(size) * 8) {}
  // False when fewer than `width` bits are left.
  bool get(s32 width, s32& code) {
    if (bits - position < static_cast<u64>(width)) return false;
    code = 0;
    for (s32 i = 0; i < width; ++i, ++position) code = code << 1 | ((in[position / 8] >> (7 - position % 8)) & 1);
    return true;
  }

 private:
  const unsigned char* in;
  u64 bits;
  u64 position = 0;
};

}  // namespace

void CompressedStreamPlain::compressLZW(const unsigned char* data, u32 size, Bytes& coded) {
  // Each entry's children (its strings one byte longer) in a list in the order
  // they were made.
  struct Entry {
    unsigned char byte;
    s32 child;
    s32 sibling;
  };
  Entry* dictionary = new (std::nothrow) Entry[kPlainCodes];
  if (dictionary == nullptr) return;
  for (s32 i = 0; i < kPlainCodes; ++i) dictionary[i] = {static_cast<unsigned char>(i), -1, -1};
  BitWriter out(coded);
  s32 current = -1;
  s32 width = kPlainFirstWidth;
  s32 next = kPlainLiterals;
  for (u32 i = 0; i < size; ++i) {
    unsigned char c = data[i];
    if (current < 0) {
      current = c;
      continue;
    }
    // `link` ends at the matching child or at the empty slot that closes the list, where the new
    // entry is then hooked in.
    s32* link = &dictionary[current].child;
    while (*link >= 0 && dictionary[*link].byte != c) link = &dictionary[*link].sibling;
    if (*link >= 0) {
      current = *link;
      continue;
    }
    out.put(current, width);
    dictionary[next] = {c, -1, -1};
    *link = next;
    ++next;
    // Once entry 511 is made, next is 512 and codes go out in 10 bits.
    if (next == 1 << width) ++width;
    // Entries 256 to 4095 are used up after 3840 codes. Clearing the links is enough: literals
    // keep their bytes and later entries are rewritten when made.
    if (next == kPlainCodes) {
      for (s32 e = 0; e < kPlainCodes; ++e) dictionary[e].child = dictionary[e].sibling = -1;
      width = kPlainFirstWidth;
      next = kPlainLiterals;
    }
    current = c;
  }
  if (current >= 0) out.put(current, width);
  out.pad();
  delete[] dictionary;
}

void CompressedStreamPlain::expandLZW(const unsigned char* coded, u32 size, Bytes& data, u32 limit) {
  struct Entry {
    unsigned char byte;
    s32 prefix;
  };
  Entry* table = new (std::nothrow) Entry[kPlainCodes];
  if (table == nullptr) return;
  for (s32 i = 0; i < kPlainCodes; ++i) table[i] = {static_cast<unsigned char>(i < kPlainLiterals ? i : 0), -1};
  unsigned char scratch[kPlainCodes];
  // Appends the string of `code`: its bytes are found last to first.
  auto put = [&](s32 code) {
    s32 n = 0;
    // A prefix is always a smaller code than its entry, so the walk ends at a literal and fits in
    // `scratch`.
    for (; code >= kPlainLiterals; code = table[code].prefix) scratch[kPlainCodes - 1 - n++] = table[code].byte;
    data.append(static_cast<unsigned char>(code));
    data.append(scratch + kPlainCodes - n, static_cast<u32>(n));
  };
  auto firstOf = [&](s32 code) {
    while (code >= kPlainLiterals) code = table[code].prefix;
    return static_cast<unsigned char>(code);
  };

  BitReader in(coded, size);
  s32 width = kPlainFirstWidth;
  s32 next = kPlainLiterals;
  s32 code;
  s32 previous = -1;
  unsigned char first = 0;
  while (data.getSize() < limit && in.get(width, code)) {
    // The first code of the data or of a period makes no entry and must be a
    // single byte.
    if (previous < 0) {
      if (code >= kPlainLiterals) break;
      put(code);
      first = static_cast<unsigned char>(code);
      previous = code;
      continue;
    }
    // A code equal to next names the entry about to be made: the previous string plus its own
    // first byte. "aaa" is coded as 97, 256, and 256 arrives while next is still 256.
    if (code > next) break;
    if (code < next) {
      put(code);
    } else {
      put(previous);
      data.append(first);
    }
    first = firstOf(code < next ? code : previous);
    // The expander is one entry behind, because a period's first code makes none. At the 3840th
    // code next is 4094 here, while the compressor has just made entry 4095 and restarted.
    if (next == kPlainCodes - 2) {
      for (s32 e = kPlainLiterals; e < kPlainCodes; ++e) table[e].prefix = -1;
      next = kPlainLiterals;
      width = kPlainFirstWidth;
      previous = -1;
      continue;
    }
    table[next] = {first, previous};
    ++next;
    // The same lag explains the + 1: the width becomes 10 when next is 511.
    if (next + 1 == 1 << width) ++width;
    previous = code;
  }
  delete[] table;
}

void CompressedStreamPlain::compressLZSS(const unsigned char* data, u32 size, Bytes& coded) {
  using namespace lzss;
  auto* tree = new (std::nothrow) SearchTree<ComparePlain>;
  if (tree == nullptr) return;
  tree->clear();
  for (unsigned char& b : tree->ring) b = 0;
  unsigned char group[17] = {0};
  s32 fill = 1;
  unsigned char mask = 1;
  s32 s = 0;
  s32 r = FIRST_POSITION;
  u32 taken = 0;
  s32 len = 0;
  for (; len < LONGEST && taken < size; ++len) tree->ring[r + len] = data[taken++];
  if (len != 0) {
    // The string at r goes in last, so that matchLength and matchPosition describe it when the
    // loop starts.
    for (s32 i = 1; i <= LONGEST; ++i) tree->insert(r - i);
    tree->insert(r);
  }
  while (len > 0) {
    s32 match = tree->matchLength > len ? len : tree->matchLength;
    if (match <= THRESHOLD) {
      match = 1;
      group[0] |= mask;
      group[fill++] = tree->ring[r];
    } else {
      group[fill++] = static_cast<unsigned char>(tree->matchPosition);
      // Position 0x123 with a match of THRESHOLD + 3 gives the bytes 0x23 and 0x12.
      group[fill++] = static_cast<unsigned char>(((tree->matchPosition >> 4) & 0xF0) | (match - (THRESHOLD + 1)));
    }
    mask = static_cast<unsigned char>(mask << 1);
    if (mask == 0) {
      coded.append(group, static_cast<u32>(fill));
      group[0] = 0;
      fill = 1;
      mask = 1;
    }
    s32 i = 0;
    // While input lasts, each coded byte is replaced by a new one and len stays the same; the loop
    // after this one shrinks it.
    for (; i < match && taken < size; ++i) {
      tree->remove(s);
      tree->store(s, data[taken++]);
      s = (s + 1) & RING_MASK;
      r = (r + 1) & RING_MASK;
      tree->insert(r);
    }
    for (; i < match; ++i) {
      tree->remove(s);
      s = (s + 1) & RING_MASK;
      r = (r + 1) & RING_MASK;
      if (--len != 0) tree->insert(r);
    }
  }
  if (fill > 1) coded.append(group, static_cast<u32>(fill));
  delete tree;
}

void CompressedStreamPlain::expandLZSS(const unsigned char* coded, u32 size, Bytes& data, u32 limit) {
  using namespace lzss;
  unsigned char ring[RING] = {0};
  u32 r = FIRST_POSITION;
  u32 flags = 0;
  u32 i = 0;
  auto put = [&](unsigned char c) {
    data.append(c);
    ring[r] = c;
    r = (r + 1) & RING_MASK;
  };
  while (i < size && data.getSize() < limit) {
    flags >>= 1;
    // The ones loaded above the flag byte count its tokens: bit 8 stays set through seven shifts
    // and is clear at the eighth, which loads the next flag byte.
    if ((flags & 0x100u) == 0) {
      flags = 0xFF00u | coded[i++];
      if (i == size) break;
    }
    if ((flags & 1u) != 0) {
      put(coded[i++]);
      continue;
    }
    if (size - i < 2) break;
    u32 position = coded[i] | (coded[i + 1] & 0xF0u) << 4;
    u32 len = (coded[i + 1] & 0x0Fu) + THRESHOLD + 1;
    i += 2;
    // Copies bytewise because a match may reach into bytes that this same loop is writing.
    for (u32 k = 0; k < len; ++k) put(ring[(position + k) & RING_MASK]);
  }
}

}  // namespace palvoren
