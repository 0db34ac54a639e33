// A stream over memory: reads from a caller's buffer (not owned, kept alive by
// the caller while reading), writes into a growable buffer of its own.
#pragma once

#include "base/reflection/Extensible.h"
#include "base/reflection/Stream.h"

namespace palvoren {

class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  ~MemoryStream() override = default;

  // Switches to reading `len` bytes at `data` from the start.
  void initializeReadBuffer(const unsigned char* data, u32 len);
  // Switches to writing from an empty buffer; raises the capacity to exactly
  // `reserve` when it is below it (the capacity never shrinks).
  void initializeWriteBuffer(u32 reserve);

  bool isTerminated() const override;
  u32 _read(unsigned char* data, u32 len) override;
  // Returns len, or 0 when the buffer could not grow: nothing is appended and
  // the stream is failed until initializeWriteBuffer.
  u32 _write(const unsigned char* data, u32 len) override;
  void _flush() override {}

  // The owner may move the read position forward (never past the length).
  u32 getReadPosition() const { return readPosition; }
  u32 getReadLength() const { return readLength; }
  const unsigned char* getReadBuffer() const { return readBuffer; }
  void setReadPosition(u32 position) { readPosition = position < readLength ? position : readLength; }
  u32 getRemaining() const { return readLength - readPosition; }

  // The bytes written so far.
  const Extensible<unsigned char, 64u>& getWriteBuffer() const { return writeBuffer; }
  Extensible<unsigned char, 64u>& getWriteBuffer() { return writeBuffer; }
  const unsigned char* getWriteData() const { return writeBuffer.data(); }
  u32 getWriteSize() const { return writeBuffer.getSize(); }

 private:
  const unsigned char* readBuffer = nullptr;
  u32 readLength = 0;
  u32 readPosition = 0;
  Extensible<unsigned char, 64u> writeBuffer;
};

}  // namespace palvoren
