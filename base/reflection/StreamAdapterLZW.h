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
// Memory: about 170 KB for expanding, 44 KB for compressing, allocated by
// initializeRead / initializeWrite and kept until terminate or deletion; a
// failed allocation makes reads or writes return 0. One thread at a time.
#pragma once

#include "base/reflection/CompressedStream.h"

namespace palvoren {

class StreamAdapterLZW : public StreamAdapter {
 public:
  StreamAdapterLZW() = default;
  ~StreamAdapterLZW() override;

  // Prepares for the mode of the attached stream (nothing without one). The
  // argument is not used.
  void initialize(STREAM_MODE mode);
  // Sets up the expander from the start of the coded data; allocates its tables
  // on first use.
  void initializeRead();
  // Sets up the compressor for new data; allocates its dictionary on first use.
  void initializeWrite();

  // The base attach, then the header is written or checked.
  void attach(Stream* stream, bool own) override;

  // Reading: false while expanded bytes wait; true after a corrupt code;
  // otherwise the wrapped stream's answer.
  bool isTerminated() const override;
  // Delivers up to len expanded bytes; fewer when the data ends or is corrupt.
  u32 _read(unsigned char* data, u32 len) override;
  // Compresses len bytes. Returns the number of coded bytes the wrapped stream
  // took during the call (not the number of bytes given).
  u32 _write(const unsigned char* data, u32 len) override;
  // Writing: ends the coded data (last code, padding), then flushes the wrapped
  // stream. Reading: nothing.
  void _flush() override;

  // Free the tables (both directions, the reading ones, the dictionary).
  void terminate();
  void terminateRead();
  void terminateWrite();

 private:
  struct Expander;
  struct Compressor;

  Expander* expander = nullptr;
  Compressor* compressor = nullptr;
  CodedInputSelector input;
};

}  // namespace palvoren
