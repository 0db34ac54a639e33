// Loads arbitrary bytes through the serializer, as the loaders of the program
// do with images held in memory. The first byte picks the way (bit 0: an
// LZW-compressed image read through the "pvz" chain, else a plain image
// through deserializeFromMemory; bit 1: a header-only parse first; bit 2: the
// image is stated to be an object file instead of detected; bit 3: CRC
// verification); the rest is the image. A loaded root is saved again and
// every object is released.
#include <cstddef>
#include <cstdint>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/fuzz/FuzzLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  if (size < 1) return 0;
  using palvoren::Serializer;
  const unsigned flags = data[0];
  const unsigned char* image = data + 1;
  const u32 length = static_cast<u32>(size - 1);
  palvoren::ChunkProcessorBinary::_verifyCRC = (flags & 8) != 0;

  Serializer serializer;
  palvoren::Object* root = nullptr;
  if ((flags & 1) != 0) {
    auto* memory = new palvoren::MemoryStream();
    memory->initializeReadBuffer(image, length);
    palvoren::Stream* chain = Serializer::createStreamChain("image.pvz", false, memory);
    if (chain == nullptr) {
      delete memory;
      return 0;
    }
    if ((flags & 2) != 0) serializer.deserializeHeaderOnly("image.pvz", chain);
    root = serializer.deserialize("image.pvz", chain);
    delete chain;
  } else {
    auto type = (flags & 4) != 0 ? Serializer::BUFFER_TYPE_BINARY : Serializer::BUFFER_TYPE_DETECT;
    if ((flags & 2) != 0) serializer.deserializeFromMemoryHeaderOnly(image, length, type);
    root = serializer.deserializeFromMemory(image, length, type);
  }
  if (root != nullptr) {
    palvoren::MemoryStream out;
    out.initializeWriteBuffer(0);
    Serializer().serialize(root, "again.pvo", nullptr, &out);
    root->unlink();
  }
  return 0;
}
