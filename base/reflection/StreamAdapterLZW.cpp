#include "base/reflection/StreamAdapterLZW.h"

#include <cstring>
#include <new>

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

// Copies len bytes from `from` to `to`, where from + len <= to (an earlier
// part of the same buffer); writes up to 15 bytes past to + len. A chunk
// may read bytes the previous chunk wrote, but only past the source run's end,
// where their value does not matter.
inline void copyRun(unsigned char* to, const unsigned char* from, u32 len) {
  for (u32 i = 0; i < len; i += 16) {
    unsigned char chunk[16];
    std::memcpy(chunk, from + i, 16);
    std::memcpy(to + i, chunk, 16);
  }
}

}  // namespace

// The expander. Its output is one buffer: delivered bytes stay behind as a
// window of history, so that the string of an entry, which the data expanded
// once already, is copied from where it was expanded instead of being walked
// back through its prefixes byte by byte.
struct StreamAdapterLZW::Expander : ExpansionBuffer<kHistory, kBatch, kLongestString + kCopyOverrun> {
  // Entry c >= 256: the string of prefix[c] followed by suffix[c], length[c]
  // bytes, expanded at the absolute output position start[c].
  u16 prefix[kCodes];
  u8 suffix[kCodes];
  u16 length[kCodes];
  u32 start[kCodes];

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
    resetBuffer(0);
  }

  // Takes the next code from `in`; false when the data ends first.
  template <class In>
  bool fetch(In& in, u32& code) {
    if constexpr (In::DIRECT) {
      if (held < width && in.remaining() >= 4) {
        bits = bits << 32 | in.takeBE32();
        held += 32;
      }
    }
    while (held < width) {
      unsigned char bytes[2];
      u32 need = static_cast<u32>(width - held + 7) / 8;
      u32 got = in.take(bytes, need);
      for (u32 i = 0; i < got; ++i) bits = bits << 8 | bytes[i];
      held += static_cast<s32>(8 * got);
      if (got < need) return false;
    }
    held -= width;
    code = static_cast<u32>(bits >> held) & ((1u << width) - 1);
    return true;
  }

  // Writes the `len` bytes of the string of `code` at `to`.
  void putString(u32 code, u32 len, unsigned char* to) {
    if (code < kLiterals) {
      *to = static_cast<unsigned char>(code);
      return;
    }
    u32 offset = start[code] - base;
    if (offset <= made && len <= made - offset) {
      copyRun(to, out + offset, len);
      return;
    }
    for (u32 i = len - 1; i > 0; --i) {
      to[i] = suffix[code];
      code = prefix[code];
    }
    *to = static_cast<unsigned char>(code);
  }

  // Expands codes until `want` bytes wait, the batch is full, the data ends
  // (dry) or a corrupt code stops it for good.
  template <class In>
  void expand(In& in, u32 want) {
    while (!stopped && waiting() < want && made <= LIMIT) {
      u32 code;
      if (!fetch(in, code)) {
        dry = true;
        return;
      }
      unsigned char* to = out + made;
      if (first) {
        if (code >= kLiterals) {
          stopped = true;
          return;
        }
        *to = static_cast<unsigned char>(code);
        first = false;
        next = kLiterals;
        firstChar = *to;
        prev = code;
        prevStart = base + made;
        prevLength = 1;
        made += 1;
        continue;
      }
      u32 len;
      if (code < next) {
        len = code < kLiterals ? 1 : length[code];
        putString(code, len, to);
      } else if (code == next) {
        // The string being defined: the previous one and its own first byte.
        len = prevLength + 1;
        putString(prev, prevLength, to);
        to[prevLength] = firstChar;
      } else {
        stopped = true;
        return;
      }
      if (next == kExpanderPeriodEnd) {
        width = kFirstWidth;
        first = true;
      } else {
        // The new entry's string was expanded just now: the previous string
        // and the first byte of this one, which follows it in the output.
        prefix[next] = static_cast<u16>(prev);
        suffix[next] = *to;
        length[next] = static_cast<u16>(prevLength + 1);
        start[next] = prevStart;
        ++next;
        if (next + 1 == 1u << width) ++width;
      }
      firstChar = *to;
      prev = code;
      prevStart = base + made;
      prevLength = len;
      made += len;
    }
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
struct StreamAdapterLZW::Compressor {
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

StreamAdapterLZW::~StreamAdapterLZW() {
  flush();
  terminate();
}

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

void StreamAdapterLZW::initializeRead() {
  if (expander == nullptr) expander = new (std::nothrow) Expander;
  if (expander != nullptr) expander->reset();
}

void StreamAdapterLZW::initializeWrite() {
  if (compressor == nullptr) compressor = new (std::nothrow) Compressor;
  if (compressor != nullptr) compressor->reset();
}

void StreamAdapterLZW::attach(Stream* stream, bool ownStream) {
  StreamAdapter::attach(stream, ownStream);
  if (!CompressedStreamHeader::process(pStream, CompressedStreamHeader::METHOD_LZW)) failed = 1;
}

bool StreamAdapterLZW::isTerminated() const {
  if (expander != nullptr && getStreamMode() == MODE_READ) {
    if (expander->waiting() != 0) return false;
    if (expander->stopped) return true;
  }
  return StreamAdapter::isTerminated();
}

u32 StreamAdapterLZW::_read(unsigned char* data, u32 len) {
  if (expander == nullptr || !isAvailable() || getStreamMode() != MODE_READ) return 0;
  return input.run(pStream, [&](auto& in) { return expander->read(in, data, len); });
}

u32 StreamAdapterLZW::_write(const unsigned char* data, u32 len) {
  if (compressor == nullptr || compressor->ended || !isAvailable() || getStreamMode() != MODE_WRITE) return 0;
  u32 written = 0;
  if (!compressor->write(pStream, data, len, written)) failed = 1;
  return written;
}

void StreamAdapterLZW::_flush() {
  if (getStreamMode() != MODE_WRITE) return;
  if (compressor != nullptr && isAvailable()) {
    u32 written = 0;
    if (!compressor->end(pStream, written)) failed = 1;
  }
  if (pStream != nullptr) pStream->flush();
}

void StreamAdapterLZW::terminate() {
  terminateRead();
  terminateWrite();
}

void StreamAdapterLZW::terminateRead() {
  delete expander;
  expander = nullptr;
}

void StreamAdapterLZW::terminateWrite() {
  delete compressor;
  compressor = nullptr;
}

}  // namespace palvoren
