// Reads arbitrary bytes as a binary object file. The first byte picks the
// switches (bit 0 CRC verification, bit 1 class verification, bit 2 a
// header-only parse first); the rest is the file. A file that reads is
// resolved and written back, and every object is released.
#include <cstddef>
#include <cstdint>

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/fuzz/FuzzLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  if (size < 1) return 0;
  using palvoren::ChunkProcessorBinary;
  ChunkProcessorBinary::_verifyCRC = (data[0] & 1) != 0;
  ChunkProcessorBinary::_verifyClass = (data[0] & 2) != 0;
  palvoren::MemoryStream in;
  in.initializeReadBuffer(data + 1, static_cast<u32>(size - 1));
  palvoren::ObjectDatabase* db = nullptr;
  {
    ChunkProcessorBinary reader;
    // A header-only database becomes the complete one, or is released by
    // the failing parse.
    if ((data[0] & 4) != 0) reader.parseHeaderOnly(&in);
    db = reader.parse(&in);
  }
  if (db != nullptr) {
    db->resolve(nullptr, 0);
    palvoren::MemoryStream out;
    out.initializeWriteBuffer(0);
    ChunkProcessorBinary writer(ChunkProcessorBinary::ENDIAN_BIG);
    writer.write(&out, db);
    delete db;
  }
  return 0;
}
