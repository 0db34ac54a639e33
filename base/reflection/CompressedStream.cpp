/*
 * Handles the header when an adapter is attached, recognises the wrapped streams that can be read
 * directly, and passes collected coded bytes on in blocks.
 */
#include "base/reflection/CompressedStream.h"

#include <typeinfo>

#include "base/reflection/FileStream.h"

namespace palvoren {

bool CompressedStreamHeader::process(Stream* stream, METHOD method) {
  if (stream == nullptr || stream->getStreamState() != Stream::STATE_READY) return false;
  switch (stream->getStreamMode()) {
    case Stream::MODE_WRITE: {
      const unsigned char header[SIZE] = {MAGIC[0], MAGIC[1], method, 0};
      return stream->write(header, SIZE) == SIZE;
    }
    case Stream::MODE_READ: {
      unsigned char header[SIZE];
      // The bytes are compared only after a full read, so a short stream never exposes unset ones.
      return stream->read(header, SIZE) == SIZE && header[0] == MAGIC[0] && header[1] == MAGIC[1] &&
             header[2] == method;
    }
    default:
      return true;
  }
}

MemoryStream* CodedInputSelector::asMemoryStream(Stream* stream) {
  if (stream == nullptr || typeid(*stream) != typeid(MemoryStream)) return nullptr;
  return static_cast<MemoryStream*>(stream);
}

bool CodedInputSelector::isFileStream(Stream* stream) {
  return stream != nullptr && typeid(*stream) == typeid(FileStream);
}

bool CodedOutput::drain(Stream* stream, u32& written) {
  if (fill == 0) return true;
  u32 offered = fill;
  u32 took = stream->write(block, offered);
  // The block is emptied even after a short write: bytes not taken are dropped, and the false
  // result reports it.
  fill = 0;
  written += took;
  return took == offered;
}

}  // namespace palvoren
