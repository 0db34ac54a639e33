// palvoren::StreamAdapterLZSS: the LZSS coder between a stream's user and the
// stream it wraps, beside the LZW one (StreamAdapterLZW.h) and used the same
// way; writing compresses, reading expands, one direction per adapter.
//
// Coded data, after the "PS" header with method 1 (CompressedStream.h): groups
// of a flag byte and up to eight tokens, the flag bits taken from the least
// significant up, one per token. A set bit is a literal byte; a clear bit a
// match of two bytes b0 b1: ring position b0 | (b1 & 0xF0) << 4, length
// (b1 & 0x0F) + 3. The ring holds the last 4,096 bytes, starts as zero bytes and
// is first written at position 4,078. Only the last group may be short.
//
// Use: initialize(MODE_NONE), attach(stream, true), then initializeRead() or
// initializeWrite(). Reads may ask for any number of bytes; writes may come in
// pieces of any size and give the same coded bytes. Deleting a writing adapter
// flushes it, which codes out the rest and ends the data; nothing can follow.
//
// Errors: a missing or unready stream, a wrong header or a short write of the
// wrapped stream fail the adapter for good (isAvailable false; reads and writes
// return 0). Coded data that ends inside a token ends the expansion. Nothing is
// printed.
//
// Memory: about 70 KB for expanding, 55 KB for compressing, allocated by
// initializeRead / initializeWrite and kept until terminate or deletion; a
// failed allocation makes reads or writes return 0. Over a FileStream the
// coded bytes are read ahead 64 KB at a time (CompressedStream.h): the
// adapter must then be the file's only reader. One thread at a time.
#pragma once

#include "base/reflection/CompressedStream.h"

namespace palvoren {

namespace lzss {
struct Expander;
struct Compressor;
}  // namespace lzss

using StreamAdapterLZSSBase =
    CompressedStreamAdapter<lzss::Expander, lzss::Compressor, CompressedStreamHeader::METHOD_LZSS>;
extern template class CompressedStreamAdapter<lzss::Expander, lzss::Compressor, CompressedStreamHeader::METHOD_LZSS>;

class StreamAdapterLZSS final : public StreamAdapterLZSSBase {
 public:
  StreamAdapterLZSS();
  ~StreamAdapterLZSS() override;

  // MODE_READ prepares as initializeRead, MODE_WRITE as initializeWrite;
  // MODE_NONE does nothing.
  void initialize(STREAM_MODE mode);
  // Empties the compressor's search trees.
  void _initializeTree();

  // Frees the tables of both directions.
  void terminate();
  // Frees the compressor's tables.
  void terminateWrite();
};

}  // namespace palvoren
