// palvoren::ChunkProcessorBinary: the binary object file, beginning with
// "PALX" (little-endian) or "XLAP" (big-endian):
//
//   16-byte header   magic, s16 1, s16 0, u32 size of the rest, u32 CRC of
//                    the rest (CRC-32/BZIP2)
//   meta strings     s8 index (1..7) + long string, ended by s8 0
//   database name    short string
//   libraries        short string name + s32 version, ended by a length 0
//   classes          short string name, s8 flags, s16 super class index,
//                    field records (short string name, s8 flags, s16 storage
//                    size) ended by a length 0; the list ended by a length 0
//   exports          short string symbol + s16 link value, ended by 0
//   imports          short string symbol, ended by 0
//   s16 object count, then per object: s16 class index, s32 record size and
//   the field values class by class (own class first); a field whose storage
//   size is 0 is preceded by its s32 value size
//   zero bytes up to a length that is a multiple of 32
//
// Short strings have a signed 8-bit length, long strings a signed 16-bit one;
// both count the stored terminating zero. Every number is in the file's byte
// order. The reader matches classes and fields by name, so a file stays
// readable when fields were added to or dropped from a class.
//
// Reading never trusts a number of the file: indices and counts are checked
// against their tables and against the bytes that remain, and every failure
// is a level-1 (or, for values, level-2) diagnosis and a null database.
#pragma once

#include <vector>

#include "base/reflection/ChunkProcessor.h"
#include "base/reflection/MemoryStream.h"

namespace palvoren {

class ChunkProcessorBinary : public ChunkProcessor {
 public:
  enum ENDIAN { ENDIAN_DEFAULT = 0, ENDIAN_LITTLE = 1, ENDIAN_BIG = 2 };

  struct ClassTag {
    const ClassObject* classObject;  // null when the program lacks the class
    s32 firstFieldTag;
    s32 numFieldTags;
    s32 superTag;  // 0 for none
  };
  struct FieldTag {
    const FieldObject* field;  // null when the program's class lacks it
    s32 storageSize;           // as recorded in the file
  };

  // One field record of a class's plan: what the file holds there and how
  // it is read into objects of the class.
  // The first of `count` contiguous elements of an array field read in
  // bulk; null when they are not contiguous.
  using BulkElements = void* (*)(const FieldObject* field, Object* object, s32 count);
  struct FieldStep {
    const FieldObject* field;  // null: the bytes are passed over
    s32 storageSize;           // as recorded in the file; 0 when it leads the value
    s32 bulkSize;              // element bytes of an array read in bulk, else 0
    BulkElements bulkElements;
    // The scalars of an element of a value type read in bulk (null: the
    // element is one scalar of bulkSize bytes).
    const PlainImageLayout* image;
  };

  explicit ChunkProcessorBinary(ENDIAN endian = ENDIAN_DEFAULT) : _endian(endian) {}
  ~ChunkProcessorBinary() override;

  // The byte order of files this processor writes; reading takes the order
  // from the file's magic.
  void setEndian(ENDIAN endian) { _endian = endian; }
  ENDIAN getEndian() const { return _endian; }

  // True for the first four bytes of a file of either byte order, read as a
  // native 32-bit value.
  static bool isMagicNumber(u32 value);

  void preParsing() override;
  bool doParsing() override;
  void postParsing() override;
  void preWriting() override;
  void postWriting() override;
  void writeObjectBegin(int linkValue) override;
  void writeObjectEnd() override;
  void writeFieldBegin() override;
  void writeFieldEnd() override;
  void writePrimitiveValue() override;
  void writeObjectValue() override;
  void writePrimitiveArray() override;
  void writeObjectArray() override;

  void addClassTag(s32 index, const ClassObject* cls);
  void addFieldToClassTag(s32 classTag, const FieldObject* field, s32 storageSize);
  bool processHeader();
  bool buildObjects();
  // Reads an object's field records: through the class's plan, made once per
  // class and file, with arrays of plain numbers copied in bulk; or, as its
  // plain twin, walking the class levels and reading value by value.
  bool processField(Object* object, s32 classTag);
  bool processFieldPlain(Object* object, s32 classTag);
  // Selects the plain walk for every record (the same objects either way).
  void setPlainFieldWalk(bool plain) { _bPlainFieldWalk = plain; }

  // Set once at start-up (System::initializeSystem), read by every parse.
  static bool _verifyClass;      // check the file's libraries and versions
  static bool _verifyCRC;        // check the CRC before parsing
  static bool _strictFieldSize;  // a changed storage size fails the read

 private:
  // Reading.
  bool readMetaAndName();
  bool readLibraries();
  bool readClasses();
  bool readFieldRecords(s32 tag, const char* className);
  bool readSymbols();
  bool bringBodyIntoMemory(u32 size);
  bool skip(s32 bytes);
  bool readArrayCount(s32& count, s32 bytesPerElement);
  bool shortRead();
  MemoryStream* body() const { return _pBody; }
  // The plan of a class tag's records, made on its first record.
  const std::vector<FieldStep>& planOf(s32 classTag);
  // Reads one field's value; an array in bulk when the step says so.
  bool readField(Object* object, const FieldObject* field, const FieldStep* bulk);
  // Reads count elements of `size` bytes straight into `to`, swapped to the
  // host's order.
  bool readBulk(void* to, s32 count, s32 size, const PlainImageLayout* image = nullptr);
  bool finishObject(Object* object);

  // Writing.
  // Refuses the write when the text does not fit its count.
  void writeText(const char* text, bool shortCount);
  void writeShortString(const char* text);
  void writeLongString(const char* text);
  void patchSize(s32 position);
  void patchU32(s32 position, u32 value);
  s32 bufferLength() const;

  ENDIAN _endian;
  Extensible<ClassTag, 64u> _vecClassTag;
  Extensible<FieldTag, 64u> _vecFieldTag;
  // The file's remaining bytes in memory: the caller's memory stream, or a
  // copy of the rest of the file (the verified copy when checking the CRC).
  MemoryStream* _pVerifyStream = nullptr;
  Extensible<unsigned char, 64u> _vecVerifyBuffer;
  MemoryStream* _pBody = nullptr;
  bool _bVerifiedCopy = false;
  bool _bBigEndian = false;  // the file's byte order
  bool _bPlainFieldWalk = false;
  std::vector<std::vector<FieldStep>> _plans;  // by class tag
  std::vector<bool> _planned;
  s32 _posHeaderSize = 0;
  s32 _posObjectSize = 0;
  s32 _posFieldSize = 0;
};

// A new operator of that byte order (little-endian for 0 and 1, big-endian
// for 2), or null for any other value. The caller owns it.
PrimitiveOperator* createPrimitiveOperator(ChunkProcessorBinary::ENDIAN endian);

// CRC-32/BZIP2 of the bytes: polynomial 0x04C11DB7 taken most significant bit
// first, start value all ones, result complemented.
u32 calc_crc(const void* data, u32 size);

}  // namespace palvoren
