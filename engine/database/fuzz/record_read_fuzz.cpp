// Reads untrusted bytes as engine record data. The first byte picks the
// reader: a user parameter, a variant or a file blob in either byte order, or
// (anything else) a whole object file holding records of the engine's
// library. A variant or blob read whole must write back to the bytes it came
// from; every failure must be reported, never crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/System.h"
#include "engine/database/PrimitiveList.h"
#include "engine/database/tests/TestRecords.h"

using namespace ov::_sSerial;

namespace {

template <typename T>
void readOne(const uint8_t* data, size_t size, bool big, bool mustWriteBack) {
  const auto order = big ? palvoren::ChunkProcessorBinary::ENDIAN_BIG : palvoren::ChunkProcessorBinary::ENDIAN_LITTLE;
  std::unique_ptr<palvoren::PrimitiveOperator> in(palvoren::createPrimitiveOperator(order));
  std::unique_ptr<palvoren::PrimitiveOperator> out(palvoren::createPrimitiveOperator(order));
  palvoren::MemoryStream stream;
  stream.initializeReadBuffer(data, static_cast<u32>(size));
  in->setStream(&stream);
  T value;
  *in >> value;
  if (in->hasShortRead() || !mustWriteBack) return;
  *out << value;
  const u32 consumed = stream.getReadPosition();
  if (out->getBuffer().getSize() != consumed) __builtin_trap();
  if (consumed != 0 && std::memcmp(out->getBuffer().data(), data, consumed) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  palvoren::System::initializeSystem(0, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  switch (mode) {
    case 0: readOne<_sParameter>(data, size, false, false); break;
    case 1: readOne<_sParameter>(data, size, true, false); break;
    case 2: readOne<_sVariant>(data, size, false, true); break;
    case 3: readOne<_sVariant>(data, size, true, true); break;
    case 4: readOne<_sFile>(data, size, false, true); break;
    case 5: readOne<_sFile>(data, size, true, true); break;
    default: {
      palvoren::Serializer reader;
      palvoren::Object* root =
          reader.deserializeFromMemory(data, static_cast<u32>(size), palvoren::Serializer::BUFFER_TYPE_DETECT);
      if (root != nullptr) root->unlink();
      break;
    }
  }
  return 0;
}
