/*
 * Holds a file's bytes as a value that owns its heap block, with deep copies, and streams them as
 * one raw data block. Pointer and size change together, so a value without bytes has size 0.
 */
#include "engine/text/tesmir/TextureResource.h"

#include "base/platform/Platform.h"

namespace tesmir {

FilePrimitive& FilePrimitive::operator=(const FilePrimitive& source) {
  // Without this test, destroy would free the bytes that copy is about to read.
  if (this == &source) return *this;
  destroy();
  copy(source);
  return *this;
}

void FilePrimitive::initialize() {
  size = 0u;
  fileName.set("");
  data = nullptr;
}

void FilePrimitive::copy(const FilePrimitive& source) {
  if (source.size == 0u) return;
  auto* bytes = static_cast<u8*>(vud::Platform::raw_malloc(source.size));
  // During an assignment the old bytes are already freed, so this return leaves the value empty
  // under its old name.
  if (bytes == nullptr) return;
  vud::Platform::fastMemCopy(bytes, source.data, source.size);
  size = source.size;
  fileName = source.fileName;
  data = bytes;
}

void FilePrimitive::destroy() {
  vud::Platform::raw_free(data);
  data = nullptr;
  size = 0u;
}

void FilePrimitive::attach(u8* buffer, vud::ULong bytes) {
  destroy();
  data = buffer;
  size = bytes;
}

int FilePrimitive::readFile(const char*) { return 0; }

palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const FilePrimitive& value) {
  op.writeRawData(value.data, value.size);
  return op;
}

palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, FilePrimitive& value) {
  unsigned bytes = 0;
  void* block = op.readRawData(bytes);
  if (op.hasShortRead()) {
    // No value has taken the block yet, so it is released here.
    vud::Platform::raw_free(block);
    return op;
  }
  // From here the value owns the block and frees it.
  value.attach(static_cast<u8*>(block), bytes);
  return op;
}

PALVOREN_DEFINE_CLASS_MEMBERS(TextureResource, "tesmir::TextureResource", Libtesmir,
                              PALVOREN_VALUE(file, "FilePrimitive", 1, FilePrimitive()))

TextureResourceRegister __gTextureResourceRegister;

}  // namespace tesmir
