// What the two compressing stream adapters (StreamAdapterLZW, StreamAdapterLZSS)
// share: the four-byte header in front of their coded data, and the way they
// take coded bytes from and hand them to the wrapped stream.
//
// A compressed stream is
//   offset 0  "PS" (0x50 0x53)
//   offset 2  method: 1 LZSS, 2 LZW
//   offset 3  reserved: written as 0, not examined when reading
//   offset 4  the coded data, up to the end of the stream.
// The header holds no length; the reader knows the expanded size by other means.
#pragma once

#include <cstring>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/Stream.h"

namespace palvoren {

struct CompressedStreamHeader {
  enum METHOD : u8 {
    METHOD_LZSS = 1,
    METHOD_LZW = 2,
  };
  static constexpr u32 SIZE = 4;
  static constexpr unsigned char MAGIC[2] = {'P', 'S'};

  // Writes (write mode) or checks (read mode) the header on a stream just
  // attached to an adapter. False when the adapter must fail: no stream, a
  // stream that is not ready, or in read mode fewer than four bytes, another
  // magic or another method; in write mode a stream that did not take all four
  // bytes. In any other mode nothing happens and the result is true.
  static bool process(Stream* stream, METHOD method);
};

// Coded input of an expander during one _read call, over a MemoryStream: the
// bytes are taken from its buffer directly and its read position is moved on
// by commit(), to exactly where reading the bytes one at a time would have left
// it. The expanders are written once as templates over this and CodedInputStream.
class CodedInputMemory {
 public:
  static constexpr bool DIRECT = true;

  explicit CodedInputMemory(MemoryStream* s)
      : stream(s),
        begin(s->getReadBuffer()),
        p(begin + s->getReadPosition()),
        end(begin + s->getReadLength()) {}

  bool terminated() const { return p == end; }
  u32 remaining() const { return static_cast<u32>(end - p); }
  u32 take(unsigned char* to, u32 n) {
    u32 got = n < remaining() ? n : remaining();
    for (u32 i = 0; i < got; ++i) to[i] = p[i];
    p += got;
    return got;
  }
  // Reads 4 bytes most significant first; the caller checked remaining().
  u32 takeBE32() {
    u32 v = static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 | static_cast<u32>(p[2]) << 8 | p[3];
    p += 4;
    return v;
  }
  // Ends the call: the last `unused` bytes taken are given back.
  void commit(u32 unused) { stream->setReadPosition(static_cast<u32>(p - unused - begin)); }

 private:
  MemoryStream* stream;
  const unsigned char* begin;
  const unsigned char* p;
  const unsigned char* end;
};

// Coded input over any other stream: every byte is fetched through read(), so
// nothing is taken from the stream before it is needed.
class CodedInputStream {
 public:
  static constexpr bool DIRECT = false;

  explicit CodedInputStream(Stream* s) : stream(s) {}

  bool terminated() const { return stream->isTerminated(); }
  u32 take(unsigned char* to, u32 n) { return stream->read(to, n); }

 private:
  Stream* stream;
};

// Runs an expander over the coded input of an adapter's wrapped stream: a
// CodedInputMemory when the stream is exactly a MemoryStream (a derived class
// may read differently), a CodedInputStream otherwise. Remembers the answer for
// the stream it last saw.
class CodedInputSelector {
 public:
  template <class Expand>
  u32 run(Stream* stream, Expand&& expand) {
    if (stream != seen) {
      seen = stream;
      memory = asMemoryStream(stream);
    }
    if (memory != nullptr) {
      CodedInputMemory in(memory);
      return expand(in);
    }
    CodedInputStream in(stream);
    return expand(in);
  }

 private:
  static MemoryStream* asMemoryStream(Stream* stream);

  Stream* seen = nullptr;
  MemoryStream* memory = nullptr;
};

// The output side of an expander: one buffer in which expanded bytes wait for
// delivery and then stay behind as the history that later codes copy from.
// Absolute output positions (base + index) stay valid when the buffer moves.
//   HISTORY  bytes kept when the buffer moves back to make room;
//   BATCH    bytes expanded ahead of delivery at most in one go;
//   SLACK    room past that for the longest output of one code and the
//            overrun of chunked copies.
template <u32 HISTORY, u32 BATCH, u32 SLACK>
struct ExpansionBuffer {
  static constexpr u32 LIMIT = HISTORY + BATCH;

  // out[delivered, made) waits for delivery; out[0] is at absolute position base.
  u32 base;
  u32 made;
  u32 delivered;
  unsigned char out[LIMIT + SLACK];

  // Empties the buffer; the first `history` bytes (zeroed) count as delivered.
  void resetBuffer(u32 history) {
    if (history != 0) std::memset(out, 0, history);
    base = 0;
    made = delivered = history;
  }
  u32 waiting() const { return made - delivered; }

  // Delivers up to len bytes: waiting ones first, then what expand(want) adds,
  // until len are delivered or expand adds nothing. expand may add more than
  // wanted; the rest waits for the next call. It is called only with
  // made <= LIMIT.
  template <class Expand>
  u32 deliver(unsigned char* data, u32 len, Expand&& expand) {
    u32 done = 0;
    while (done < len) {
      if (waiting() != 0) {
        u32 n = len - done < waiting() ? len - done : waiting();
        std::memcpy(data + done, out + delivered, n);
        delivered += n;
        done += n;
        continue;
      }
      if (made > LIMIT) {
        u32 shift = made - HISTORY;
        std::memmove(out, out + shift, HISTORY);
        base += shift;
        made = delivered = HISTORY;
      }
      expand(len - done);
      if (waiting() == 0) break;
    }
    return done;
  }
};

// Collects the coded bytes of one _write or _flush call and passes them to the
// wrapped stream in blocks, so the stream sees the same bytes in the same calls'
// totals as if each byte were written as it is made.
class CodedOutput {
 public:
  static constexpr u32 CAPACITY = 4096;
  // Room a coder may use past CAPACITY before it must drain (one LZSS group).
  static constexpr u32 MARGIN = 32;

  bool full() const { return fill >= CAPACITY; }
  void put(unsigned char byte) { block[fill++] = byte; }
  void put(const unsigned char* bytes, u32 n) {
    std::memcpy(block + fill, bytes, n);
    fill += n;
  }
  // Writes the collected bytes and empties the block. Adds what the stream took
  // to `written`; false when it took fewer than offered.
  bool drain(Stream* stream, u32& written);

 private:
  unsigned char block[CAPACITY + MARGIN];
  u32 fill = 0;
};

}  // namespace palvoren
