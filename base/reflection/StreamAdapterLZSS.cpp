#include "base/reflection/StreamAdapterLZSS.h"


#include "base/reflection/LZSSSearchTree.h"

namespace palvoren {

using namespace lzss;

namespace {

// Bytes expanded ahead of delivery at most, in one go.
constexpr u32 kLzssBatch = 64 * 1024;
// Past the batch: one match and the overrun of its two 16-byte chunks.
constexpr u32 kSlack = 2 * 16 + LONGEST;

// Copies a match of len (3 to 18) bytes that starts `distance` bytes back;
// the match may overlap the bytes it produces. Writes up to 32 bytes.
inline void copyMatch(unsigned char* to, u32 distance, u32 len) {
  const unsigned char* from = to - distance;
  if (distance < 16) {
    for (u32 i = 0; i < len; ++i) to[i] = from[i];
    return;
  }
  // The first chunk reads only bytes before `to`; the second may read the
  // first chunk's output, which is what an overlapping match repeats.
  unsigned char chunk[16];
  std::memcpy(chunk, from, 16);
  std::memcpy(to, chunk, 16);
  if (len > 16) {
    std::memcpy(chunk, from + 16, 16);
    std::memcpy(to + 16, chunk, 16);
  }
}

}  // namespace

// The expander. The ring is the last RING bytes of its output buffer: ring
// position q, seen from the position r of the next byte, is the byte written
// (r - q) mod RING bytes ago, or RING bytes ago when q is r. The buffer starts
// with RING zero bytes, the untouched ring.
struct lzss::Expander : ExpansionBuffer<RING, kLzssBatch, kSlack> {
  // The current flag byte with 0xFF00 above it, shifted right once per token.
  u32 flags;
  // Ring position of the next byte.
  u32 r;
  // LZSS data has no corrupt tokens.
  static constexpr bool stopped = false;

  void reset() {
    flags = 0;
    r = FIRST_POSITION;
    resetBuffer(RING);
  }

  // Expands tokens until `want` bytes wait, the batch is full or the data ends
  // (inside a token too).
  template <class In>
  void expand(In& in, u32 want) {
    // Locals while the loop runs: stores of expanded bytes could otherwise
    // alias the members.
    u32 f = flags;
    u32 ring = r;
    u32 m = made;
    const u64 target = static_cast<u64>(delivered) + want;
    const u32 stopAt = target > LIMIT ? LIMIT + 1 : static_cast<u32>(target);
    auto match = [&](unsigned char b0, unsigned char b1) {
      u32 position = b0 | (b1 & 0xF0u) << 4;
      u32 len = (b1 & 0x0Fu) + THRESHOLD + 1;
      u32 distance = (ring - position) & RING_MASK;
      copyMatch(out + m, distance != 0 ? distance : RING, len);
      m += len;
      ring = (ring + len) & RING_MASK;
    };
    if constexpr (In::DIRECT) {
      // While a whole token with its flag byte is left, no byte needs a check.
      const unsigned char* p = in.cursor;
      for (;;) {
        if constexpr (In::REFILLS) {
          if (m < stopAt && in.end - p < 3) p = in.refill(p);
        }
        if (!(m < stopAt && in.end - p >= 3)) break;
        f >>= 1;
        if ((f & 0x100u) == 0) f = 0xFF00u | *p++;
        if ((f & 1u) != 0) {
          out[m++] = *p++;
          ring = (ring + 1) & RING_MASK;
        } else {
          match(p[0], p[1]);
          p += 2;
        }
      }
      in.cursor = p;
    }
    while (m < stopAt) {
      if (in.terminated()) break;
      f >>= 1;
      if ((f & 0x100u) == 0) {
        unsigned char flag;
        if (in.take(&flag, 1) != 1) break;
        f = 0xFF00u | flag;
      }
      unsigned char token[2];
      if ((f & 1u) != 0) {
        if (in.take(token, 1) != 1) break;
        out[m++] = token[0];
        ring = (ring + 1) & RING_MASK;
      } else {
        if (in.take(token, 2) != 2) break;
        match(token[0], token[1]);
      }
    }
    flags = f;
    r = ring;
    made = m;
  }

  template <class In>
  u32 read(In& in, unsigned char* data, u32 len) {
    u32 done = deliver(data, len, [&](u32 want) { expand(in, want); });
    if constexpr (In::DIRECT) in.commit(0);
    return done;
  }
};

// The compressor: the classic LZSS coder in a streaming form, so input may
// arrive in pieces of any size and give the same coded bytes.
struct lzss::Compressor : SearchTree<CompareWide> {
  enum PHASE {
    // Taking the first LONGEST bytes into the look-ahead.
    FILLING,
    // Taking the bytes that replace the token just emitted.
    REFILLING,
  };

  PHASE phase;
  // Bytes in the look-ahead.
  s32 count;
  // Ring position of the look-ahead's start, and of the oldest byte.
  s32 r;
  s32 s;
  s32 lastMatchLength;
  // Bytes taken in the current phase.
  s32 step;
  // A flag byte and up to eight tokens.
  unsigned char group[1 + 8 * 2];
  s32 groupFill;
  u8 flagMask;
  // The data was ended by a flush; nothing more can be coded.
  bool ended;
  CodedOutput output;

  void reset() {
    clear();
    std::memset(ring, 0, sizeof ring);
    group[0] = 0;
    groupFill = 1;
    flagMask = 1;
    s = 0;
    r = FIRST_POSITION;
    count = LONGEST;
    step = 0;
    lastMatchLength = 0;
    phase = FILLING;
    ended = false;
  }

  // The look-ahead is full (or the data ended): the strings of the zero window
  // before it, then its own.
  void insertFirst() {
    for (s32 i = 1; i <= LONGEST; ++i) insert(r - i);
    insert(r);
  }

  void emit() {
    if (matchLength > count) matchLength = count;
    if (matchLength <= THRESHOLD) {
      matchLength = 1;
      group[0] |= flagMask;
      group[groupFill++] = ring[r];
    } else {
      group[groupFill++] = static_cast<unsigned char>(matchPosition);
      group[groupFill++] =
          static_cast<unsigned char>(((matchPosition >> 4) & 0xF0) | (matchLength - (THRESHOLD + 1)));
    }
    flagMask = static_cast<u8>(flagMask << 1);
    if (flagMask == 0) {
      output.put(group, static_cast<u32>(groupFill));
      group[0] = 0;
      groupFill = 1;
      flagMask = 1;
    }
    lastMatchLength = matchLength;
    phase = REFILLING;
    step = 0;
  }

  // Moves the window past one byte of the look-ahead, storing `byte` as the
  // new last one, or shortening the look-ahead when the data has ended.
  void advance(const unsigned char* byte) {
    remove(s);
    if (byte != nullptr) store(s, *byte);
    s = (s + 1) & RING_MASK;
    r = (r + 1) & RING_MASK;
    if (byte != nullptr || --count > 0) insert(r);
  }

  bool write(Stream* stream, const unsigned char* data, u32 len, u32& written) {
    for (u32 i = 0; i < len; ++i) {
      if (phase == FILLING) {
        ring[r + step] = data[i];
        if (++step < LONGEST) continue;
        insertFirst();
      } else {
        advance(data + i);
        if (++step < lastMatchLength) continue;
      }
      emit();
      if (output.full() && !output.drain(stream, written)) return false;
    }
    return output.drain(stream, written);
  }

  bool end(Stream* stream, u32& written) {
    if (phase == FILLING) {
      if (step == 0) return output.drain(stream, written);
      count = step;
      insertFirst();
      emit();
    }
    for (;;) {
      for (; step < lastMatchLength; ++step) advance(nullptr);
      if (count <= 0) break;
      emit();
      if (output.full() && !output.drain(stream, written)) return false;
    }
    if (groupFill > 1) output.put(group, static_cast<u32>(groupFill));
    groupFill = 1;
    ended = true;
    return output.drain(stream, written);
  }
};

template class CompressedStreamAdapter<lzss::Expander, lzss::Compressor, CompressedStreamHeader::METHOD_LZSS>;

StreamAdapterLZSS::StreamAdapterLZSS() = default;

// The base destructor flushes and frees.
StreamAdapterLZSS::~StreamAdapterLZSS() = default;

void StreamAdapterLZSS::initialize(STREAM_MODE mode) {
  if (mode == MODE_READ) initializeRead();
  if (mode == MODE_WRITE) initializeWrite();
}

void StreamAdapterLZSS::_initializeTree() {
  if (compressor != nullptr) compressor->clear();
}

void StreamAdapterLZSS::terminate() {
  freeExpander();
  terminateWrite();
}

void StreamAdapterLZSS::terminateWrite() { freeCompressor(); }

}  // namespace palvoren
