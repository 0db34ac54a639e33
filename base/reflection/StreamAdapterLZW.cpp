#include "base/reflection/StreamAdapterLZW.h"

#include <bit>
#include <cstring>

namespace palvoren {

namespace {

constexpr u32 kCodes = 4096;
constexpr u32 kLiterals = 256;
constexpr s32 kFirstWidth = 9;
// The expander makes its entries one code later than the compressor, so it
// changes width when next + 1 reaches a power of two and ends the period when
// its next code reaches kCodes - 2: both at the same code of the data.
constexpr u32 kExpanderPeriodEnd = kCodes - 2;
// A string is at most 3,840 bytes long.
constexpr u32 kLongestString = 4096;
// Runs are copied 16 bytes at a time and may write up to 15 bytes past their end.
constexpr u32 kCopyOverrun = 16;
// Expanded bytes kept behind the newest: an entry whose string still lies in
// this window is copied from there, an older one is rebuilt from its prefixes.
constexpr u32 kHistory = 32 * 1024;
// Bytes expanded ahead of delivery at most, in one go.
constexpr u32 kBatch = 96 * 1024;

// Codes are packed most significant bit first.
inline u32 loadBE32(const unsigned char* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  return v;
}

// Copies len bytes from `from` to `to`, where the source run ends at or before
// `to` (an earlier part of the same buffer) or lies in another array; writes
// up to 15 bytes past to + len. A chunk may read bytes the previous chunk
// wrote, but only past the source run's end, where their value does not
// matter.
inline void copyRun(unsigned char* to, const unsigned char* from, u32 len) {
  for (u32 i = 0; i < len; i += 16) {
    unsigned char chunk[16];
    std::memcpy(chunk, from + i, 16);
    std::memcpy(to + i, chunk, 16);
  }
}

// The 256 single bytes in order, and room for a 16-byte copy from the last.
struct SingleBytes {
  unsigned char bytes[kLiterals + 16];
  constexpr SingleBytes() : bytes() {
    for (u32 i = 0; i < kLiterals; ++i) bytes[i] = static_cast<unsigned char>(i);
  }
};
constexpr SingleBytes kSingleBytes;

}  // namespace

// The expander. Its output is one buffer: delivered bytes stay behind as a
// window of history, so that the string of an entry, which the data expanded
// once already, is copied from where it was expanded instead of being walked
// back through its prefixes byte by byte.
struct lzw::Expander : ExpansionBuffer<kHistory, kBatch, kLongestString + kCopyOverrun> {
  // Entry c >= 256: the string of entry[c].prefix followed by suffix[c],
  // entry[c].length bytes, expanded at the absolute output position
  // entry[c].start. Single bytes have length 1.
  struct Entry {
    u32 start;
    u16 length;
    u16 prefix;
  };
  Entry entry[kCodes];
  u8 suffix[kCodes];

  // Coded bits taken from the stream and not used yet: the low `held` bits.
  u64 bits;
  s32 held;
  s32 width;
  u32 next;
  // The code expanded last, and where and how long its string is.
  u32 prev;
  u32 prevStart;
  u32 prevLength;
  // The first byte of the string expanded last.
  u8 firstChar;
  // The next code starts the data or a period.
  bool first;
  // A corrupt code ended the expansion.
  bool stopped;
  // The coded data ran out in the middle of a code.
  bool dry;

  void reset() {
    bits = 0;
    held = 0;
    width = kFirstWidth;
    next = kLiterals;
    prev = 0;
    prevStart = 0;
    prevLength = 0;
    firstChar = 0;
    first = true;
    stopped = false;
    dry = false;
    for (u32 c = 0; c < kLiterals; ++c) {
      entry[c] = {0, 1, 0};
    }
    resetBuffer(0);
  }

  // Writes the `len` bytes of the string of entry `code` at `to` = out + at:
  // copied from where it was expanded while that is still in the buffer,
  // otherwise rebuilt from its prefixes, last byte first.
  void putEntry(u32 code, u32 len, unsigned char* to, u32 at, u32 outBase) {
    u32 offset = entry[code].start - outBase;
    if (offset <= at && len <= at - offset) {
      copyRun(to, out + offset, len);
      return;
    }
    rebuild(code, len, to);
  }

  void rebuild(u32 code, u32 len, unsigned char* to) {
    for (u32 i = len - 1; i > 0; --i) {
      to[i] = suffix[code];
      code = entry[code].prefix;
    }
    *to = static_cast<unsigned char>(code);
  }

  // Expands codes until `want` bytes wait, the batch is full, the data ends
  // (dry) or a corrupt code stops it for good.
  template <class In>
  void expand(In& in, u32 want) {
    if (stopped) return;
    // The state lives in locals while the loop runs: stores of expanded bytes
    // could otherwise alias every member and force it back to memory.
    u64 b = bits;
    s32 h = held;
    s32 w = width;
    u32 n = next;
    u32 pc = prev;
    u32 pcStart = prevStart;
    u32 pcLength = prevLength;
    unsigned char fc = firstChar;
    bool firstCode = first;
    u32 m = made;
    const u32 outBase = base;
    const u64 target = static_cast<u64>(delivered) + want;
    const u32 stopAt = target > LIMIT ? LIMIT + 1 : static_cast<u32>(target);
    const unsigned char* p = nullptr;
    const unsigned char* e = nullptr;
    if constexpr (In::DIRECT) {
      p = in.cursor;
      e = in.end;
    }
    while (m < stopAt) {
      if (h < w) {
        if constexpr (In::DIRECT) {
          if constexpr (In::REFILLS) {
            if (e - p < 4) {
              p = in.refill(p);
              e = in.end;
            }
          }
          if (e - p >= 4) {
            b = b << 32 | loadBE32(p);
            p += 4;
            h += 32;
          } else {
            while (h < w && p != e) {
              b = b << 8 | *p++;
              h += 8;
            }
          }
        } else {
          unsigned char bytes[2];
          u32 need = static_cast<u32>(w - h + 7) / 8;
          u32 got = in.take(bytes, need);
          for (u32 i = 0; i < got; ++i) {
            b = b << 8 | bytes[i];
            h += 8;
          }
        }
        if (h < w) {
          dry = true;
          break;
        }
      }
      h -= w;
      const u32 code = static_cast<u32>(b >> h) & ((1u << w) - 1);
      unsigned char* to = out + m;
      if (firstCode) {
        if (code >= kLiterals) {
          stopped = true;
          break;
        }
        *to = static_cast<unsigned char>(code);
        firstCode = false;
        n = kLiterals;
        fc = *to;
        pc = code;
        pcStart = outBase + m;
        pcLength = 1;
        m += 1;
        continue;
      }
      u32 len;
      if (code < n) {
        // Single bytes and entries alike are copied as runs (no branch to
        // mispredict between them); an entry fallen out of the buffer is
        // rebuilt.
        const Entry known = entry[code];
        len = known.length;
        const u32 offset = known.start - outBase;
        // An entry that starts before the buffer has an offset that wrapped
        // around: no pointer is formed from it.
        const bool inBuffer = offset <= m && len <= m - offset;
        const unsigned char* from = code < kLiterals ? kSingleBytes.bytes + code : out + (inBuffer ? offset : 0);
        if (code < kLiterals || inBuffer) {
          copyRun(to, from, len);
        } else {
          rebuild(code, len, to);
        }
      } else if (code == n) {
        // The string being defined: the previous one and its own first byte.
        len = pcLength + 1;
        if (pc < kLiterals) {
          *to = static_cast<unsigned char>(pc);
        } else {
          putEntry(pc, pcLength, to, m, outBase);
        }
        to[pcLength] = fc;
      } else {
        stopped = true;
        break;
      }
      fc = *to;
      if (n == kExpanderPeriodEnd) {
        w = kFirstWidth;
        firstCode = true;
      } else {
        // The new entry's string was expanded just now: the previous string
        // and the first byte of this one, which follows it in the output.
        entry[n] = {pcStart, static_cast<u16>(pcLength + 1), static_cast<u16>(pc)};
        suffix[n] = fc;
        ++n;
        if (n + 1 == 1u << w) ++w;
      }
      pc = code;
      pcStart = outBase + m;
      pcLength = len;
      m += len;
    }
    bits = b;
    held = h;
    width = w;
    next = n;
    prev = pc;
    prevStart = pcStart;
    prevLength = pcLength;
    firstChar = fc;
    first = firstCode;
    made = m;
    if constexpr (In::DIRECT) in.cursor = p;
  }

  template <class In>
  u32 read(In& in, unsigned char* data, u32 len) {
    u32 done = deliver(data, len, [&](u32 want) { expand(in, want); });
    // Whole bytes taken ahead of need go back to the stream, unless it ran dry:
    // then reading codes one at a time would have taken every byte.
    if constexpr (In::DIRECT) {
      u32 unused = dry ? 0 : static_cast<u32>(held) / 8;
      in.commit(unused);
      // The bytes given back are the last ones taken: the lowest held bits.
      bits >>= 8 * unused;
      held -= static_cast<s32>(8 * unused);
    }
    return done;
  }
};

// The compressor. The dictionary is a hash table from (string code, next byte)
// to the code of the longer string; a period's entries carry its generation
// number, so starting a period leaves the old ones behind without clearing.
struct lzw::Compressor {
  static constexpr u32 SLOTS = 2 * kCodes;
  static constexpr u32 SLOT_BITS = 13;
  static_assert(SLOTS == 1u << SLOT_BITS);
  // A slot key: generation << 20 | string code << 8 | byte; 0 is never a key.
  static constexpr u32 GENERATION_SHIFT = 20;
  static constexpr u32 GENERATIONS = 1u << (32 - GENERATION_SHIFT);

  u32 key[SLOTS];
  u16 code[SLOTS];
  u32 generation;
  // The code of the longest string matching the input so far; -1 before the
  // first byte.
  s32 current;
  u32 next;
  s32 width;
  u64 bits;
  s32 held;
  // The data was ended by a flush; nothing more can be coded.
  bool ended;
  CodedOutput output;

  void reset() {
    std::memset(key, 0, sizeof key);
    generation = 1;
    current = -1;
    next = kLiterals;
    width = kFirstWidth;
    bits = 0;
    held = 0;
    ended = false;
  }

  void put(u32 c) {
    bits = bits << width | c;
    held += width;
    while (held >= 8) {
      held -= 8;
      output.put(static_cast<unsigned char>(bits >> held));
    }
  }

  void startPeriod() {
    if (++generation == GENERATIONS) {
      std::memset(key, 0, sizeof key);
      generation = 1;
    }
    width = kFirstWidth;
    next = kLiterals;
  }

  // False when the stream took fewer bytes than offered.
  bool write(Stream* stream, const unsigned char* data, u32 len, u32& written) {
    for (u32 i = 0; i < len; ++i) {
      u32 c = data[i];
      if (current < 0) {
        current = static_cast<s32>(c);
        continue;
      }
      u32 k = static_cast<u32>(current) << 8 | c;
      u32 tag = generation << GENERATION_SHIFT | k;
      u32 h = (k * 0x9E3779B1u) >> (32 - SLOT_BITS);
      for (;;) {
        u32 t = key[h];
        if (t == tag) break;
        if (t >> GENERATION_SHIFT != generation) break;
        h = (h + 1) & (SLOTS - 1);
      }
      if (key[h] == tag) {
        current = code[h];
        continue;
      }
      put(static_cast<u32>(current));
      key[h] = tag;
      code[h] = static_cast<u16>(next);
      ++next;
      if (next == 1u << width) ++width;
      if (next == kCodes) startPeriod();
      current = static_cast<s32>(c);
      if (output.full() && !output.drain(stream, written)) return false;
    }
    return output.drain(stream, written);
  }

  bool end(Stream* stream, u32& written) {
    if (current >= 0) {
      put(static_cast<u32>(current));
      ended = true;
    }
    if (held > 0) output.put(static_cast<unsigned char>(bits << (8 - held)));
    held = 0;
    current = -1;
    return output.drain(stream, written);
  }
};

void LZWDirectExpander::start(const unsigned char* coded, u32 size, unsigned char* destination, u32 destinationSize) {
  cursor = coded;
  end = coded + size;
  dest = destination;
  capacity = destinationSize;
  made = 0;
  bits = 0;
  held = 0;
  width = kFirstWidth;
  next = kLiterals;
  prevStart = 0;
  prevLength = 0;
  first = true;
  stopped = false;
}

u32 LZWDirectExpander::expand(u32 upTo) {
  // The same code walk as the adapter's expander, with its state in locals
  // for the same reason; only where a string comes from differs.
  u64 b = bits;
  s32 h = held;
  s32 w = width;
  u32 n = next;
  u32 pcStart = prevStart;
  u32 pcLength = prevLength;
  bool firstCode = first;
  u32 m = made;
  const unsigned char* p = cursor;
  const unsigned char* const e = end;
  unsigned char* const out = dest;
  const u32 stopAt = upTo < capacity ? upTo : capacity;
  while (!stopped && m < stopAt) {
    if (h < w) {
      if (e - p >= 4) {
        b = b << 32 | loadBE32(p);
        p += 4;
        h += 32;
      } else {
        while (h < w && p != e) {
          b = b << 8 | *p++;
          h += 8;
        }
        if (h < w) {
          stopped = true;
          break;
        }
      }
    }
    h -= w;
    const u32 code = static_cast<u32>(b >> h) & ((1u << w) - 1);
    unsigned char* to = out + m;
    if (firstCode) {
      if (code >= kLiterals) {
        stopped = true;
        break;
      }
      *to = static_cast<unsigned char>(code);
      firstCode = false;
      n = kLiterals;
      pcStart = m;
      pcLength = 1;
      m += 1;
      continue;
    }
    // The new string's bytes: an earlier string, or for the code being
    // defined the previous string followed by its own first byte.
    u32 len;
    const unsigned char* from;
    if (code < kLiterals) {
      len = 1;
      from = kSingleBytes.bytes + code;
    } else if (code < n) {
      len = length_[code];
      from = out + start_[code];
    } else if (code == n) {
      len = pcLength + 1;
      from = out + pcStart;
    } else {
      stopped = true;
      break;
    }
    const u32 room = capacity - m;
    if (len + kCopyOverrun <= room) {
      copyRun(to, from, len);
      if (code == n) to[len - 1] = *from;
    } else {
      // Near the end of the destination: byte by byte, cut at its end.
      const u32 cut = len < room ? len : room;
      for (u32 i = 0; i < cut; ++i) to[i] = i < len - 1 || code != n ? from[i] : *from;
      m += cut;
      if (cut < len) break;
      m -= cut;
    }
    if (n == kExpanderPeriodEnd) {
      w = kFirstWidth;
      firstCode = true;
    } else {
      // The previous string and the first byte of this one, which follows it.
      start_[n] = pcStart;
      length_[n] = static_cast<u16>(pcLength + 1);
      ++n;
      if (n + 1 == 1u << w) ++w;
    }
    pcStart = m;
    pcLength = len;
    m += len;
  }
  bits = b;
  held = h;
  width = w;
  next = n;
  prevStart = pcStart;
  prevLength = pcLength;
  first = firstCode;
  made = m;
  cursor = p;
  return m;
}

template class CompressedStreamAdapter<lzw::Expander, lzw::Compressor, CompressedStreamHeader::METHOD_LZW>;

StreamAdapterLZW::StreamAdapterLZW() = default;

// The base destructor flushes and frees.
StreamAdapterLZW::~StreamAdapterLZW() = default;

void StreamAdapterLZW::initialize(STREAM_MODE) {
  switch (getStreamMode()) {
    case MODE_READ:
      initializeRead();
      break;
    case MODE_WRITE:
      initializeWrite();
      break;
    default:
      break;
  }
}

void StreamAdapterLZW::terminate() {
  terminateRead();
  terminateWrite();
}

void StreamAdapterLZW::terminateRead() { freeExpander(); }

void StreamAdapterLZW::terminateWrite() { freeCompressor(); }

}  // namespace palvoren
