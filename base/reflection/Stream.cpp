/*
 * Adds a one-byte look-ahead on top of the virtual _read, and lets adapters forward state queries
 * to the wrapped stream and release it by flushing before any delete.
 */
#include "base/reflection/Stream.h"

namespace palvoren {

u32 Stream::read(unsigned char* data, u32 len) {
  if (pendingByte >= 0 && len != 0) {
    data[0] = static_cast<unsigned char>(pendingByte);
    pendingByte = -1;
    // After a peek, a read of 4 asks _read for 3 and still returns 1 if the source has ended.
    return 1 + _read(data + 1, len - 1);
  }
  return _read(data, len);
}

void Stream::flush() {
  _flush();
  pendingByte = -1;
}

int Stream::peek() {
  if (pendingByte >= 0) return pendingByte;
  unsigned char byte = 0;
  if (_read(&byte, 1) != 1) return -1;
  // Held as 0 to 255, so a 0xFF byte stays distinct from the empty mark -1.
  pendingByte = byte;
  return pendingByte;
}

StreamAdapter::~StreamAdapter() {
  if (pStream != nullptr) {
    pStream->flush();
    if (own) delete pStream;
    pStream = nullptr;
  }
}

bool StreamAdapter::isAvailable() const {
  if (failed == 1 || pStream == nullptr) return false;
  return pStream->isAvailable();
}

bool StreamAdapter::isTerminated() const {
  if (failed == 1 || pStream == nullptr) return true;
  return pStream->isTerminated();
}

Stream::STREAM_MODE StreamAdapter::getStreamMode() const {
  return pStream != nullptr ? pStream->getStreamMode() : MODE_NONE;
}

Stream::STREAM_STATE StreamAdapter::getStreamState() const {
  return pStream != nullptr ? pStream->getStreamState() : STATE_CLOSED;
}

void StreamAdapter::attach(Stream* stream, bool ownStream) {
  // Must precede the change of own, which decides whether the old stream is deleted.
  detach();
  own = ownStream;
  pStream = stream;
}

void StreamAdapter::detach() {
  if (pStream == nullptr) return;
  pStream->flush();
  if (own) delete pStream;
  pStream = nullptr;
}

}  // namespace palvoren
