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
#include <new>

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
// expander reads the bytes from [cursor, end) of its buffer directly, keeping
// the cursor in a local while it works, and commit() moves the stream's read
// position to exactly where reading the bytes one at a time would have left
// it. The expanders are written once as templates over this and
// CodedInputStream.
class CodedInputMemory {
 public:
  static constexpr bool DIRECT = true;
  // Every coded byte is in [cursor, end) from the start.
  static constexpr bool REFILLS = false;
  const unsigned char* refill(const unsigned char* p) { return p; }

  explicit CodedInputMemory(MemoryStream* s)
      : cursor(s->getReadBuffer() + s->getReadPosition()),
        end(s->getReadBuffer() + s->getReadLength()),
        stream(s),
        begin(s->getReadBuffer()) {}

  bool terminated() const { return cursor == end; }
  u32 take(unsigned char* to, u32 n) {
    u32 left = static_cast<u32>(end - cursor);
    u32 got = n < left ? n : left;
    for (u32 i = 0; i < got; ++i) to[i] = cursor[i];
    cursor += got;
    return got;
  }
  // Ends the call: the last `unused` bytes taken are given back.
  void commit(u32 unused) { stream->setReadPosition(static_cast<u32>(cursor - unused - begin)); }

  const unsigned char* cursor;
  const unsigned char* const end;

 private:
  MemoryStream* stream;
  const unsigned char* begin;
};

// Coded input over any other stream: every byte is fetched through read(), so
// nothing is taken from the stream before it is needed.
class CodedInputStream {
 public:
  static constexpr bool DIRECT = false;
  static constexpr bool REFILLS = false;

  explicit CodedInputStream(Stream* s) : stream(s) {}

  bool terminated() const { return stream->isTerminated(); }
  u32 take(unsigned char* to, u32 n) { return stream->read(to, n); }

 private:
  Stream* stream;
};

// Coded bytes of a file read ahead in blocks, kept between an adapter's
// reads: the expanders take a code or a token at a time, and a call into the
// file for each was most of an expansion's time.
struct CodedReadAhead {
  static constexpr u32 SIZE = 64 * 1024;
  // Bytes kept before the cursor when the buffer is refilled: an expander
  // may give back up to this many of the bytes it took last.
  static constexpr u32 KEPT = 8;
  unsigned char* data = nullptr;  // SIZE bytes, or null before the first use
  u32 at = 0;
  u32 end = 0;

  bool holds() const { return at != end; }
};

// Coded input over a FileStream through the read-ahead, read as directly as
// a memory stream's buffer: when fewer bytes than a code or token are left
// in [cursor, end), refill() moves them to the front and reads the file
// again. The file's own position runs ahead of the coded data, so the
// adapter must be the file's only reader (as it is when it owns the file).
class CodedInputFile {
 public:
  static constexpr bool DIRECT = true;
  static constexpr bool REFILLS = true;

  CodedInputFile(Stream* s, CodedReadAhead& a)
      : cursor(a.data + a.at), end(a.data + a.end), stream(s), ahead(a) {}

  // True when neither the read-ahead nor the file has a byte left.
  bool terminated() {
    if (cursor == end) cursor = refill(cursor);
    return cursor == end;
  }
  u32 take(unsigned char* to, u32 n) {
    if (static_cast<u32>(end - cursor) < n) cursor = refill(cursor);
    u32 left = static_cast<u32>(end - cursor);
    u32 got = n < left ? n : left;
    for (u32 i = 0; i < got; ++i) to[i] = cursor[i];
    cursor += got;
    return got;
  }
  // Keeps the KEPT bytes before p and the bytes from p on, at the front of
  // the buffer, and reads the file into the rest. Returns where p's byte
  // now is; end follows.
  const unsigned char* refill(const unsigned char* p) {
    const u32 from = static_cast<u32>(p - ahead.data);
    const u32 keepFrom = from > CodedReadAhead::KEPT ? from - CodedReadAhead::KEPT : 0;
    const u32 kept = static_cast<u32>(end - ahead.data) - keepFrom;
    std::memmove(ahead.data, ahead.data + keepFrom, kept);
    const u32 got = stream->read(ahead.data + kept, CodedReadAhead::SIZE - kept);
    end = ahead.data + kept + got;
    return ahead.data + (from - keepFrom);
  }
  // Ends the call: the last `unused` bytes taken are given back.
  void commit(u32 unused) {
    ahead.at = static_cast<u32>(cursor - unused - ahead.data);
    ahead.end = static_cast<u32>(end - ahead.data);
  }

  const unsigned char* cursor;
  const unsigned char* end;

 private:
  Stream* stream;
  CodedReadAhead& ahead;
};

// Runs an expander over the coded input of an adapter's wrapped stream: a
// CodedInputMemory when the stream is exactly a MemoryStream, a CodedInputFile
// when it is exactly a FileStream (a derived class may read differently), a
// CodedInputStream otherwise. Remembers the answer for the stream it last saw;
// forget() drops it with any bytes read ahead (a new stream is attached).
class CodedInputSelector {
 public:
  CodedInputSelector() = default;
  CodedInputSelector(const CodedInputSelector&) = delete;
  CodedInputSelector& operator=(const CodedInputSelector&) = delete;
  ~CodedInputSelector() { delete[] ahead.data; }

  template <class Expand>
  u32 run(Stream* stream, Expand&& expand) {
    if (stream != seen) {
      forget();
      seen = stream;
      memory = asMemoryStream(stream);
      file = isFileStream(stream);
    }
    if (memory != nullptr) {
      CodedInputMemory in(memory);
      return expand(in);
    }
    if (file && ahead.data == nullptr) ahead.data = new (std::nothrow) unsigned char[CodedReadAhead::SIZE];
    if (file && ahead.data != nullptr) {
      CodedInputFile in(stream, ahead);
      return expand(in);
    }
    CodedInputStream in(stream);
    return expand(in);
  }

  // Coded bytes wait in the read-ahead.
  bool holds() const { return ahead.holds(); }
  void forget() {
    seen = nullptr;
    memory = nullptr;
    file = false;
    ahead.at = ahead.end = 0;
  }

 private:
  static MemoryStream* asMemoryStream(Stream* stream);
  static bool isFileStream(Stream* stream);

  Stream* seen = nullptr;
  MemoryStream* memory = nullptr;
  bool file = false;
  CodedReadAhead ahead;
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

  // Delivers up to len waiting bytes; returns how many.
  u32 take(unsigned char* data, u32 len) {
    u32 n = len < waiting() ? len : waiting();
    const unsigned char* from = out + delivered;
    // The reads of values through an adapter are a few bytes each.
    if (n <= 8) {
      for (u32 i = 0; i < n; ++i) data[i] = from[i];
    } else {
      std::memcpy(data, from, n);
    }
    delivered += n;
    return n;
  }

  // Delivers up to len bytes: waiting ones first, then what expand(want) adds,
  // until len are delivered or expand adds nothing. expand may add more than
  // wanted; the rest waits for the next call. It is called only with
  // made <= LIMIT.
  template <class Expand>
  u32 deliver(unsigned char* data, u32 len, Expand&& expand) {
    u32 done = 0;
    while (done < len) {
      if (waiting() != 0) {
        done += take(data + done, len - done);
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

// The part of the compressing adapters (StreamAdapterLZW, StreamAdapterLZSS)
// that does not depend on the method: the header, the checks of availability
// and direction, the expander and compressor (each made on first use and kept
// until freed), and the end of the coded data at the flush. The member
// functions are instantiated once, in each adapter's source file.
//   Expander:   reset(), waiting(), take(data, len), read(in, data, len),
//               stopped (expansion ended for good)
//   Compressor: reset(), ended (data ended by a flush),
//               write(stream, data, len, written), end(stream, written);
//               both false when the stream took fewer bytes than offered.
template <class Expander, class Compressor, CompressedStreamHeader::METHOD Method>
class CompressedStreamAdapter : public StreamAdapter {
 public:
  // Flushes itself (ending coded data being written), frees the coders, then
  // lets the wrapped stream go.
  ~CompressedStreamAdapter() override;

  // Sets up the expander from the start of the coded data.
  void initializeRead();
  // Sets up the compressor for new data.
  void initializeWrite();

  // The base attach, then the header is written or checked.
  void attach(Stream* stream, bool own) override;

  // Reading: false while expanded bytes wait, true once expansion stopped at
  // corrupt data, false while coded bytes wait in the read-ahead; otherwise
  // the wrapped stream's answer.
  bool isTerminated() const override;
  // Delivers up to len expanded bytes; fewer when the data ends.
  u32 _read(unsigned char* data, u32 len) override;
  // Compresses len bytes. Returns the number of coded bytes the wrapped stream
  // took during the call (not the number of bytes given).
  u32 _write(const unsigned char* data, u32 len) override;
  // Writing: ends the coded data, then flushes the wrapped stream. Reading:
  // nothing.
  void _flush() override;

 protected:
  CompressedStreamAdapter() = default;

  void freeExpander();
  void freeCompressor();

  Expander* expander = nullptr;
  Compressor* compressor = nullptr;

 private:
  CodedInputSelector input;
};

template <class E, class C, CompressedStreamHeader::METHOD M>
CompressedStreamAdapter<E, C, M>::~CompressedStreamAdapter() {
  flush();
  freeExpander();
  freeCompressor();
}

template <class E, class C, CompressedStreamHeader::METHOD M>
void CompressedStreamAdapter<E, C, M>::initializeRead() {
  if (expander == nullptr) expander = new (std::nothrow) E;
  if (expander != nullptr) expander->reset();
}

template <class E, class C, CompressedStreamHeader::METHOD M>
void CompressedStreamAdapter<E, C, M>::initializeWrite() {
  if (compressor == nullptr) compressor = new (std::nothrow) C;
  if (compressor != nullptr) compressor->reset();
}

template <class E, class C, CompressedStreamHeader::METHOD M>
void CompressedStreamAdapter<E, C, M>::freeExpander() {
  delete expander;
  expander = nullptr;
}

template <class E, class C, CompressedStreamHeader::METHOD M>
void CompressedStreamAdapter<E, C, M>::freeCompressor() {
  delete compressor;
  compressor = nullptr;
}

template <class E, class C, CompressedStreamHeader::METHOD M>
void CompressedStreamAdapter<E, C, M>::attach(Stream* stream, bool ownStream) {
  input.forget();
  StreamAdapter::attach(stream, ownStream);
  if (!CompressedStreamHeader::process(pStream, M)) failed = 1;
}

template <class E, class C, CompressedStreamHeader::METHOD M>
bool CompressedStreamAdapter<E, C, M>::isTerminated() const {
  if (expander != nullptr && getStreamMode() == MODE_READ) {
    if (expander->waiting() != 0) return false;
    if (expander->stopped) return true;
    if (input.holds()) return false;
  }
  return StreamAdapter::isTerminated();
}

template <class E, class C, CompressedStreamHeader::METHOD M>
u32 CompressedStreamAdapter<E, C, M>::_read(unsigned char* data, u32 len) {
  if (expander == nullptr || !isAvailable() || getStreamMode() != MODE_READ) return 0;
  if (expander->waiting() >= len) return expander->take(data, len);
  return input.run(pStream, [&](auto& in) { return expander->read(in, data, len); });
}

template <class E, class C, CompressedStreamHeader::METHOD M>
u32 CompressedStreamAdapter<E, C, M>::_write(const unsigned char* data, u32 len) {
  if (compressor == nullptr || compressor->ended || !isAvailable() || getStreamMode() != MODE_WRITE) return 0;
  u32 written = 0;
  if (!compressor->write(pStream, data, len, written)) failed = 1;
  return written;
}

template <class E, class C, CompressedStreamHeader::METHOD M>
void CompressedStreamAdapter<E, C, M>::_flush() {
  if (getStreamMode() != MODE_WRITE) return;
  u32 written = 0;
  if (compressor != nullptr && !compressor->ended && isAvailable() && !compressor->end(pStream, written)) failed = 1;
  if (pStream != nullptr) pStream->flush();
}

}  // namespace palvoren
