// A stream over a standard I/O file, opened for reading or for writing.
#pragma once

#include <cstdio>

#include "base/reflection/Stream.h"

namespace palvoren {

class FileStream : public Stream {
 public:
  FileStream() = default;
  ~FileStream() override;

  // Opens `path` for MODE_READ ("rb") or MODE_WRITE ("wb"). Returns false and
  // leaves state STATE_FAILED when the file can't be opened or the mode is
  // neither; nothing is printed.
  bool open(const char* path, STREAM_MODE mode);
  void close();

  // The end-of-file indicator is only set once a read ran into the end, so a
  // stream whose last byte was just read still answers false.
  bool isTerminated() const override;
  u32 getStreamSize() const override { return size; }
  u32 _read(unsigned char* data, u32 len) override;
  // A write that the file does not take whole, or a flush that fails, leaves
  // the stream failed (STATE_FAILED): a writer learns that the file is
  // incomplete from isAvailable.
  u32 _write(const unsigned char* data, u32 len) override;
  void _flush() override;

 private:
  FILE* file = nullptr;
  u32 size = 0;
};

}  // namespace palvoren
