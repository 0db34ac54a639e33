// Writing binary object files. The whole file is built in the operator's
// buffer, sizes and the CRC are filled in there, and it reaches the stream in
// one write. A database that cannot be written correctly (names or strings
// too long for their counts, too many objects, link values that do not fit
// 16 bits) is refused before anything reaches the stream.
#include <cstring>

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/LibraryBase.h"
#include "base/reflection/PrimitiveOperator.h"

namespace palvoren {

namespace {

constexpr u32 kMagic = 0x584C4150u;  // "PALX" written little-endian
constexpr size_t kMaxShortText = 126;
constexpr size_t kMaxLongText = 32766;
// The object count goes out as a signed 16-bit value and the reader rejects a negative one, so
// 0x7FFF is the largest count that survives the trip.
constexpr s32 kMaxObjects = 0x7FFF;

}  // namespace

// The length doubles as the position of the next byte to be written; the saved positions for sizes
// are taken from it just before a placeholder goes out.
s32 ChunkProcessorBinary::bufferLength() const { return static_cast<s32>(_pOperator->getBuffer().getSize()); }

// A null text skips the length check and is written as a zero count, which the reader takes as the
// end of a list.
void ChunkProcessorBinary::writeText(const char* text, bool shortCount) {
  size_t most = shortCount ? kMaxShortText : kMaxLongText;
  if (text != nullptr && std::strlen(text) > most) {
    refuseWrite("ChunkProcessorBinary : text <%.40s...> is longer than %d characters.\n", text, static_cast<int>(most));
    return;
  }
  static_cast<PrimitiveOperatorBinary*>(_pOperator)->writeRawString(text, shortCount);
}

void ChunkProcessorBinary::writeShortString(const char* text) { writeText(text, true); }

void ChunkProcessorBinary::writeLongString(const char* text) { writeText(text, false); }

// Stores a u32 at a position of the buffer, in the file's byte order.
void ChunkProcessorBinary::patchU32(s32 position, u32 value) {
  PrimitiveOperator* scratch = createPrimitiveOperator(_endian);
  if (scratch == nullptr) return;
  *scratch << value;
  // Overwrites four bytes that an earlier placeholder put there, so the buffer keeps its length
  // and later positions stay valid.
  std::memcpy(_pOperator->getBuffer().data() + position, scratch->getBuffer().data(), 4);
  delete scratch;
}

void ChunkProcessorBinary::patchSize(s32 position) {
  // The size leaves out its own four bytes: with the field at position 100 and the buffer at 120
  // bytes, 16 is stored. The reader likewise measures from just behind the size.
  patchU32(position, static_cast<u32>(bufferLength() - position - 4));
}

// Writes everything ahead of the object records, in the order processHeader reads it back.
void ChunkProcessorBinary::preWriting() {
  delete _pOperator;
  _pOperator = createPrimitiveOperator(_endian);
  if (_pOperator == nullptr) {
    refuseWrite("ChunkProcessorBinary : byte order %d is unknown.\n", static_cast<int>(_endian));
    return;
  }
  PrimitiveOperator& op = *_pOperator;
  const ObjectDatabase& db = *_pDatabase;
  op << kMagic << static_cast<s16>(1) << static_cast<s16>(0);
  // The magic takes 4 bytes and the two 16-bit values 4 more, so the size lies at 8, the CRC at 12
  // and the body starts at 16. Both stay zero until postWriting.
  _posHeaderSize = bufferLength();
  op << 0u << 0u;

  // Index 0 ends this list in the file, so no string may be written under it.
  for (int kind = ObjectDatabase::METAINFO_COPYRIGHT; kind < ObjectDatabase::METAINFO_COUNT; ++kind) {
    if (db._strMetaInfo[kind].isEmpty()) continue;
    op << static_cast<s8>(kind);
    writeLongString(db._strMetaInfo[kind].c_str());
  }
  op << static_cast<s8>(0);
  writeShortString(db._strName.isEmpty() ? nullptr : db._strName.c_str());

  for (s32 i = 0; i < db.getNumLibraries(); ++i) {
    writeShortString(db.getLibrary(i)->getLibraryName());
    op << static_cast<s32>(db.getLibrary(i)->getVersion());
  }
  writeShortString(nullptr);

  for (s32 i = 0; i < db.getNumClasses(); ++i) {
    const ClassObject* cls = db.getClassObject(i);
    writeShortString(cls->getClassName());
    // Class numbers in the file start at 1, with 0 for no super class: a super class with id 0 is
    // stored as 1. The reader accepts only a number lower than the class's own, so super classes
    // must come earlier in the database's list.
    s32 super = cls->getSuperClass() != nullptr ? db.getClassId(cls->getSuperClass()) + 1 : 0;
    op << static_cast<s8>(1) << static_cast<s16>(super);
    for (const FieldObject* f = cls->getFirstField(); f != nullptr; f = f->getNext()) {
      writeShortString(f->getFieldName());
      // A storage size of 0 tells the reader that each value of this field is preceded by its own
      // 32-bit size.
      op << static_cast<s8>(f->getFieldRequirement() != 0 ? 1 : 0) << static_cast<s16>(f->getStorageSize());
    }
    writeShortString(nullptr);
  }
  writeShortString(nullptr);

  for (s32 i = 0; i < db.getNumExportSymbols(); ++i) {
    writeShortString(db.getExportSymbol(i));
    op << linkValueOf(db.getExportObject(i));
  }
  writeShortString(nullptr);
  // Import symbols carry no number; the reader counts them from 0 in file order, so this order
  // must be kept.
  for (s32 i = 0; i < db.getNumImportSymbols(); ++i) writeShortString(db.getImportSymbol(i));
  writeShortString(nullptr);

  if (db.getNumObjects() > kMaxObjects) {
    refuseWrite("ChunkProcessorBinary : %d objects, a file holds at most %d.\n", db.getNumObjects(), kMaxObjects);
  }
  op << static_cast<s16>(db.getNumObjects());
}

void ChunkProcessorBinary::writeObjectBegin(int /*linkValue*/) {
  if (_pOperator == nullptr) return;
  *_pOperator << static_cast<s16>(_pDatabase->getClassId(_pCurrentObject->getClass()) + 1);
  _posObjectSize = bufferLength();
  *_pOperator << 0;
}

void ChunkProcessorBinary::writeObjectEnd() {
  if (_pOperator != nullptr) patchSize(_posObjectSize);
}

void ChunkProcessorBinary::writeFieldBegin() {
  // Only fields listed with storage size 0 get a size placeholder; writeFieldEnd must test the
  // same condition, or it would patch a stale position.
  if (_pOperator == nullptr || _pCurrentField->getStorageSize() != 0) return;
  _posFieldSize = bufferLength();
  *_pOperator << 0;
}

void ChunkProcessorBinary::writeFieldEnd() {
  if (_pOperator != nullptr && _pCurrentField->getStorageSize() == 0) patchSize(_posFieldSize);
}

void ChunkProcessorBinary::writePrimitiveValue() {
  if (_pOperator == nullptr) return;
  if (!static_cast<const PrimitiveFieldAbstract*>(_pCurrentField)->dump(_pCurrentObject, *_pOperator)) {
    refuseWrite("ChunkProcessorBinary : field [%s] cannot be written.\n", _pCurrentField->getFieldName());
  }
}

void ChunkProcessorBinary::writeObjectValue() {
  if (_pOperator == nullptr) return;
  *_pOperator << linkValueOf(static_cast<const ObjectFieldAbstract*>(_pCurrentField)->get(_pCurrentObject));
}

void ChunkProcessorBinary::writePrimitiveArray() {
  if (_pOperator == nullptr) return;
  const auto* array = static_cast<const ArrayFieldAbstract*>(_pCurrentField);
  s32 n = array->getArraySize(_pCurrentObject);
  *_pOperator << (n > 0 ? n : 0);
  for (s32 i = 0; i < n; ++i) {
    if (!array->dumpByIndex(_pCurrentObject, i, *_pOperator)) {
      refuseWrite("ChunkProcessorBinary : field [%s] cannot be written.\n", _pCurrentField->getFieldName());
      return;
    }
  }
}

void ChunkProcessorBinary::writeObjectArray() {
  if (_pOperator == nullptr) return;
  const auto* array = static_cast<const ObjectArrayFieldAbstract*>(_pCurrentField);
  s32 n = array->getArraySize(_pCurrentObject);
  *_pOperator << (n > 0 ? n : 0);
  for (s32 i = 0; i < n; ++i) *_pOperator << linkValueOf(array->getByIndex(_pCurrentObject, i));
}

void ChunkProcessorBinary::postWriting() {
  if (_pOperator == nullptr) return;
  while (bufferLength() % 32 != 0) *_pOperator << static_cast<s8>(0);
  // Fetched after the padding, since appending may move the buffer; the patches below work in
  // place.
  const unsigned char* data = _pOperator->getBuffer().data();
  u32 length = static_cast<u32>(bufferLength());
  // The size and CRC cover the padding but not the 16 header bytes: 70 bytes are padded to 96 and
  // the size becomes 80.
  patchU32(_posHeaderSize, length - 16);
  patchU32(_posHeaderSize + 4, calc_crc(data + 16, length - 16));
  if (_pOperator->getError() != 0) refuseWrite("ChunkProcessorBinary : a value cannot be written.\n");
  if (!_bWriteRefused) _pStream->write(data, length);
  delete _pOperator;
  _pOperator = nullptr;
}

}  // namespace palvoren
