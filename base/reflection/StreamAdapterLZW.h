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
// failed allocation makes reads or writes return 0. One thread at a time.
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

}  // namespace palvoren
