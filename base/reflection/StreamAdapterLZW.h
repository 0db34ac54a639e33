// palvoren::StreamAdapterLZW: the LZW coder between a stream's user and the
// stream it wraps. Writing compresses, reading expands; one adapter does one of
// the two for its whole life, given by the mode of the stream attached to it.
//
// Coded data, after the "PS" header with method 2 (CompressedStream.h): codes
// packed most significant bit first, 9 bits wide at first and growing to 12;
// 4,096 codes, 0 to 255 standing for the single bytes, 256 the first made from
// the data; no clear code and no end code. After 3,840 codes the dictionary
// starts over at 9 bits (a period: 256 codes of 9 bits, 512 of 10, 1,024 of 11,
// 2,048 of 12). The last byte is padded with zero bits.
//
// Use: initialize(MODE_NONE), then attach(stream, true) and initializeRead() or
// initializeWrite(); or initializeRead() before attach. Read and write through
// the Stream calls; reads may ask for any number of bytes. Deleting a writing
// adapter flushes it, which ends the coded data; nothing can follow that end.
//
// Errors: a missing or unready stream, a wrong header or a short write of the
// wrapped stream fail the adapter for good (isAvailable false; reads and writes
// return 0). Expansion stops for good at a corrupt code (above the next code, or
// a first code of 256 or more at the start or after a reset): reads deliver what
// came before it, then 0, and isTerminated answers true. Nothing is printed.
//
// Memory: about 170 KB for expanding, 55 KB for compressing, allocated by
// initializeRead / initializeWrite and kept until terminate or deletion; a
// failed allocation makes reads or writes return 0. Over a FileStream the
// coded bytes are read ahead 64 KB at a time (CompressedStream.h): the
// adapter must then be the file's only reader. One thread at a time.
#pragma once

#include "base/reflection/CompressedStream.h"

namespace palvoren {

namespace lzw {
struct Expander;
struct Compressor;
}  // namespace lzw

using StreamAdapterLZWBase = CompressedStreamAdapter<lzw::Expander, lzw::Compressor, CompressedStreamHeader::METHOD_LZW>;
extern template class CompressedStreamAdapter<lzw::Expander, lzw::Compressor, CompressedStreamHeader::METHOD_LZW>;

class StreamAdapterLZW final : public StreamAdapterLZWBase {
 public:
  StreamAdapterLZW();
  ~StreamAdapterLZW() override;

  // Prepares for the mode of the attached stream (nothing without one). The
  // argument is not used.
  void initialize(STREAM_MODE mode);

  // Free the tables: of both directions, the reading ones, the dictionary.
  void terminate();
  void terminateRead();
  void terminateWrite();
};

// Expands LZW coded data (without the header) straight into one destination
// that receives the whole output: every earlier string still lies there, so
// each code's string is copied from where it was expanded, with no window, no
// batch buffer and no second copy to the caller. Gives exactly the bytes the
// adapter's reads would give: up to the end of the whole codes or a corrupt
// code, cut at the destination's size.
//
// Use: start(), then expand() with a growing `upTo` (a slice at a time, or the
// whole size at once). The coded data and the destination must stay in place
// until the last expand(). About 28 KB; one thread at a time.
class LZWDirectExpander {
 public:
  void start(const unsigned char* coded, u32 size, unsigned char* destination, u32 destinationSize);
  // Expands until at least min(upTo, capacity) bytes are made, the coded data
  // ends or a corrupt code stops it for good. Returns the bytes made so far; it
  // may pass upTo by the rest of a string, never the capacity.
  u32 expand(u32 upTo);
  // No more bytes will come: the data ended, a code was corrupt or the
  // destination is full.
  bool finished() const { return stopped || made == capacity; }

 private:
  // The string of code c >= 256 is dest[start[c], start[c] + length[c]).
  u32 start_[4096];
  u16 length_[4096];
  const unsigned char* cursor = nullptr;
  const unsigned char* end = nullptr;
  unsigned char* dest = nullptr;
  u32 capacity = 0;
  u32 made = 0;
  u64 bits = 0;
  s32 held = 0;
  s32 width = 9;
  u32 next = 256;
  u32 prevStart = 0;
  u32 prevLength = 0;
  bool first = true;
  bool stopped = false;
};

}  // namespace palvoren
