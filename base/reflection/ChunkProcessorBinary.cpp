/*
 * Provides the checksum, the choice of byte order and the tag tables of the binary format. The
 * field tags of all classes share one table and a class tag marks where its run begins, so a
 * class's fields must be added right after its tag and before the next class.
 */
#include "base/reflection/ChunkProcessorBinary.h"

#include <array>

#include "base/reflection/PrimitiveOperator.h"

namespace palvoren {

bool ChunkProcessorBinary::_verifyClass = false;
bool ChunkProcessorBinary::_verifyCRC = false;
bool ChunkProcessorBinary::_strictFieldSize = true;

namespace {

constexpr std::array<u32, 256> makeCrcTable() {
  std::array<u32, 256> table{};
  for (u32 i = 0; i < 256; ++i) {
    u32 r = i << 24;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04C11DB7u : r << 1;
    table[i] = r;
  }
  return table;
}

constexpr std::array<u32, 256> kCrcTable = makeCrcTable();

}  // namespace

u32 calc_crc(const void* data, u32 size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  u32 r = 0xFFFFFFFFu;
  // The top byte of r mixed with the next data byte picks the table entry. Zero bytes of input
  // give 0.
  for (u32 i = 0; i < size; ++i) r = (r << 8) ^ kCrcTable[(bytes[i] ^ (r >> 24)) & 0xFFu];
  return ~r;
}

PrimitiveOperator* createPrimitiveOperator(ChunkProcessorBinary::ENDIAN endian) {
  switch (endian) {
    case ChunkProcessorBinary::ENDIAN_DEFAULT:
    case ChunkProcessorBinary::ENDIAN_LITTLE: return new (std::nothrow) PrimitiveOperatorLE();
    case ChunkProcessorBinary::ENDIAN_BIG: return new (std::nothrow) PrimitiveOperatorBE();
  }
  return nullptr;
}

ChunkProcessorBinary::~ChunkProcessorBinary() {
  // A header-only parse that was never completed still owes its postParsing; the base destructor
  // could no longer reach this override.
  if (_bHeaderParsed) postParsing();
  delete _pOperator;
}

void ChunkProcessorBinary::addClassTag(s32 index, const ClassObject* cls) {
  _vecClassTag[static_cast<u32>(index)] =
      ClassTag{cls, static_cast<s32>(_vecFieldTag.getSize()), 0, 0};
}

void ChunkProcessorBinary::addFieldToClassTag(s32 classTag, const FieldObject* field, s32 storageSize) {
  _vecFieldTag.append(FieldTag{field, storageSize});
  _vecClassTag[static_cast<u32>(classTag)].numFieldTags += 1;
}

}  // namespace palvoren
