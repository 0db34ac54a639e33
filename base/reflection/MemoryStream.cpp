/*
 * Reads by copying from the caller's memory at a moving position and writes by appending to the
 * stream's own buffer; each initialize call selects the direction and makes the stream ready
 * again.
 */
#include "base/reflection/MemoryStream.h"

namespace palvoren {

void MemoryStream::initializeReadBuffer(const unsigned char* data, u32 len) {
  flush();
  mode = MODE_READ;
  state = STATE_READY;
  readBuffer = data;
  readLength = data != nullptr ? len : 0;
  readPosition = 0;
}

void MemoryStream::initializeWriteBuffer(u32 reserve) {
  flush();
  mode = MODE_WRITE;
  state = STATE_READY;
  writeBuffer.trunc();
  writeBuffer.setReserve(reserve);
}

bool MemoryStream::isTerminated() const {
  if (!isAvailable()) return true;
  return readBuffer != nullptr && readPosition == readLength;
}

u32 MemoryStream::_read(unsigned char* data, u32 len) {
  u32 available = readLength - readPosition;
  // With 10 bytes and position 8, asking for 4 finds 2 available and returns 2.
  u32 n = len < available ? len : available;
  if (n != 0) {
    fastMemCopy(data, readBuffer + readPosition, n);
    readPosition += n;
  }
  return n;
}

u32 MemoryStream::_write(const unsigned char* data, u32 len) {
  if (writeBuffer.append(data, len)) return len;
  state = STATE_FAILED;
  return 0;
}

}  // namespace palvoren
