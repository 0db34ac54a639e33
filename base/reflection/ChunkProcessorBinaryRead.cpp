// Reading binary object files.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "base/reflection/ChunkProcessorBinary.h"
#include "base/reflection/LibraryBase.h"
#include "base/reflection/ObjectSystem.h"
#include "base/reflection/PrimitiveField.h"
#include "base/reflection/PrimitiveOperator.h"

namespace palvoren {

namespace {

// The first four bytes of a little-endian ("PALX") and a big-endian ("XLAP")
// file, read as a native (little-endian) 32-bit value.
constexpr u32 kMagicLittle = 0x584C4150u;
constexpr u32 kMagicBig = 0x50414C58u;

constexpr u32 kReadStep = 1u << 20;
// Asks bringBodyIntoMemory for everything the stream still holds.
constexpr u32 kToTheEnd = 0xFFFFFFFFu;

const char* textOf(const String& s) { return s.c_str() != nullptr ? s.c_str() : ""; }

// The value types whose operators move the value's own bytes in the file's
// byte order: arrays of them are copied whole and swapped in place.
#define PALVOREN_BULK_VALUE_TYPES(X) \
  X(vud::Long) X(vud::ULong) X(s32) X(u32) X(s16) X(u16) X(s8) X(u8) X(float)

template <typename T>
void* contiguousElements(const FieldObject* field, Object* object, s32 count) {
  static_assert(sizeof(T) == ValueTypeInfo<T>::kStorageSize);
  const auto* array = static_cast<const ArrayField<T>*>(field);
  T* first = array->getByIndex(object, 0);
  return array->getByIndex(object, count - 1) == first + (count - 1) ? first : nullptr;
}

// Marks a step of an array field of such a type for the bulk read.
void setBulk(ChunkProcessorBinary::FieldStep& step) {
  const ClassObject* kind = step.field->getClass();
#define PALVOREN_BULK_CASE(T)                                                                   \
  if (const ClassObject* instance = ArrayField<T>::getClassObject();                            \
      instance != nullptr && kind != nullptr && (kind == instance || kind->isSubClassOf(instance))) { \
    step.bulkSize = static_cast<s32>(sizeof(T));                                                \
    step.bulkElements = &contiguousElements<T>;                                                 \
    return;                                                                                     \
  }
  PALVOREN_BULK_VALUE_TYPES(PALVOREN_BULK_CASE)
#undef PALVOREN_BULK_CASE
  // A value type whose stream image is its memory image, scalar by scalar.
  const auto* array = static_cast<const ArrayFieldAbstract*>(step.field);
  if (const PlainImageLayout* image = array->plainImage();
      image != nullptr && image->elementSize == array->getElementStorageSize()) {
    step.bulkSize = image->elementSize;
    step.bulkElements = [](const FieldObject* field, Object* object, s32 count) {
      return static_cast<const ArrayFieldAbstract*>(field)->contiguousElements(object, count);
    };
    step.image = image;
  }
}

}  // namespace

bool ChunkProcessorBinary::isMagicNumber(u32 value) { return value == kMagicLittle || value == kMagicBig; }

void ChunkProcessorBinary::preParsing() {
  unsigned char bytes[4] = {0, 0, 0, 0};
  u32 magic = 0;
  // A file shorter than its magic reads as the magic 0.
  if (_pStream != nullptr && _pStream->read(bytes, 4) == 4) std::memcpy(&magic, bytes, 4);
  delete _pOperator;
  _pOperator = nullptr;
  _bBigEndian = magic == kMagicBig;
  if (magic == kMagicLittle) {
    _pOperator = createPrimitiveOperator(ENDIAN_LITTLE);
  } else if (magic == kMagicBig) {
    _pOperator = createPrimitiveOperator(ENDIAN_BIG);
  } else {
    diagnosis(vud::EL_ERROR, "Invalid magic-number 0x%08x.\nThis stream is not acceptable.", magic);
  }
  if (_pOperator != nullptr) _pOperator->setStream(_pStream);
}

bool ChunkProcessorBinary::doParsing() {
  return _pOperator != nullptr && processHeader() && (_bHeaderOnly || buildObjects());
}

void ChunkProcessorBinary::postParsing() {
  if (_pOperator != nullptr) _pOperator->setStream(nullptr);
  delete _pOperator;
  _pOperator = nullptr;
  delete _pVerifyStream;
  _pVerifyStream = nullptr;
  _pBody = nullptr;
  _vecVerifyBuffer.trunc();
  _bVerifiedCopy = false;
}

bool ChunkProcessorBinary::shortRead() {
  if (!_pOperator->hasShortRead()) return false;
  diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : unexpected end of data.\n");
  return true;
}

// Reads up to `size` more bytes of the file into memory, as far as the
// stream delivers them; growing step by step means a size that the file does
// not hold costs no more memory than the file itself.
bool ChunkProcessorBinary::bringBodyIntoMemory(u32 size) {
  _vecVerifyBuffer.trunc();
  u32 have = 0;
  while (have < size) {
    u32 chunk = size - have < kReadStep ? size - have : kReadStep;
    if (!_vecVerifyBuffer.setSize(have + chunk)) {
      diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : out of memory.\n");
      return false;
    }
    u32 got = _pStream->read(_vecVerifyBuffer.data() + have, chunk);
    have += got;
    if (got < chunk) break;
  }
  _vecVerifyBuffer.setSize(have);
  _pVerifyStream = new (std::nothrow) MemoryStream();
  if (_pVerifyStream == nullptr) return false;
  _pVerifyStream->initializeReadBuffer(_vecVerifyBuffer.data(), have);
  _pOperator->setStream(_pVerifyStream);
  _pBody = _pVerifyStream;
  return true;
}

bool ChunkProcessorBinary::processHeader() {
  if (!_bHeaderParsed) {
    s16 one = 0;
    s16 zero = 0;
    u32 size = 0;
    u32 crc = 0;
    *_pOperator >> one >> zero >> size >> crc;
    if (shortRead()) return false;
    if (_verifyCRC) {
      if (!bringBodyIntoMemory(size)) return false;
      if (_pBody->getReadLength() != size || calc_crc(_vecVerifyBuffer.data(), size) != crc) {
        diagnosis(vud::EL_ERROR, "Broken CRC");
        return false;
      }
      _bVerifiedCopy = true;
    } else {
      _pBody = dynamic_cast<MemoryStream*>(_pStream);
    }
    if (!readMetaAndName()) return false;
    if (_bHeaderOnly) return true;
  }
  // Without CRC verification the size field plays no part: the rest of the
  // file is read to its end, so a file reads alike from disk and from memory.
  if (_pBody == nullptr && !bringBodyIntoMemory(kToTheEnd)) return false;
  if (!readLibraries() || !readClasses() || !readSymbols()) return false;
  s16 count = 0;
  *_pOperator >> count;
  if (shortRead()) return false;
  if (count < 0) {
    diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : object count %d out of range.\n", count);
    return false;
  }
  if (!allocLocalObjectList(count)) {
    diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : out of memory.\n");
    return false;
  }
  return true;
}

bool ChunkProcessorBinary::readMetaAndName() {
  auto* op = static_cast<PrimitiveOperatorBinary*>(_pOperator);
  for (;;) {
    s8 index = 0;
    *op >> index;
    if (shortRead()) return false;
    if (index == 0) break;
    if (index < 1 || index >= ObjectDatabase::METAINFO_COUNT) {
      diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : meta string index %d out of range.\n", index);
      return false;
    }
    String value;
    *op >> value;
    if (shortRead()) return false;
    _pDatabase->_strMetaInfo[index].set(value.c_str());
  }
  String name;
  op->readRawString(name, true);
  if (shortRead()) return false;
  _pDatabase->_strName.set(name.c_str());
  return true;
}

bool ChunkProcessorBinary::readLibraries() {
  auto* op = static_cast<PrimitiveOperatorBinary*>(_pOperator);
  ObjectSystem* system = Object::getObjectSystem();
  for (;;) {
    String name;
    int n = op->readRawString(name, true);
    if (shortRead()) return false;
    if (n == 0) return true;
    s32 version = 0;
    *op >> version;
    if (shortRead()) return false;
    if (!_verifyClass) continue;
    LibraryBase* library = system != nullptr ? system->getLibraryByName(name.c_str()) : nullptr;
    if (library == nullptr) {
      diagnosis(vud::EL_ERROR, "library not found <%s> \n", textOf(name));
      return false;
    }
    if (!library->testVersion(version)) {
      diagnosis(vud::EL_ERROR, "library <%s> rejects version %d \n", textOf(name), version);
      return false;
    }
    _pDatabase->addLibrary(library);
    _pDatabase->setLocalLibraryVersion(library, version);
  }
}

bool ChunkProcessorBinary::readClasses() {
  auto* op = static_cast<PrimitiveOperatorBinary*>(_pOperator);
  ObjectSystem* system = Object::getObjectSystem();
  _vecClassTag.trunc();
  _vecFieldTag.trunc();
  _plans.clear();
  _planned.clear();
  addClassTag(0, nullptr);  // no class
  for (s32 k = 1;; ++k) {
    String name;
    int n = op->readRawString(name, true);
    if (shortRead()) return false;
    if (n == 0) return true;
    const ClassObject* cls = system != nullptr ? system->getClassByName(name.c_str()) : nullptr;
    s8 flags = 0;
    s16 super = 0;
    *op >> flags >> super;
    if (shortRead()) return false;
    if (cls == nullptr && (flags & 1) != 0) {
      diagnosis(vud::EL_ERROR, "missing required class [%s].\n", textOf(name));
      return false;
    }
    addClassTag(k, cls);
    if (super >= k || super < 0) {
      diagnosis(vud::EL_ERROR, "class dependency has a probrem.");
      return false;
    }
    const ClassObject* superClass = _vecClassTag[static_cast<u32>(super)].classObject;
    if (super != 0 && cls != nullptr && superClass != nullptr && !cls->isSubClassOf(superClass)) {
      diagnosis(vud::EL_ERROR, "class hierarchy not match between [%s] and [%s].\n", cls->getClassName(),
                superClass->getClassName());
      return false;
    }
    _vecClassTag[static_cast<u32>(k)].superTag = super;
    if (!readFieldRecords(k, textOf(name))) return false;
  }
}

bool ChunkProcessorBinary::readFieldRecords(s32 tag, const char* className) {
  auto* op = static_cast<PrimitiveOperatorBinary*>(_pOperator);
  const ClassObject* cls = _vecClassTag[static_cast<u32>(tag)].classObject;
  for (;;) {
    String name;
    int n = op->readRawString(name, true);
    if (shortRead()) return false;
    if (n == 0) return true;
    s8 flags = 0;
    s16 storage = 0;
    *op >> flags >> storage;
    if (shortRead()) return false;
    // The fields of a class the program lacks are all treated as absent.
    const FieldObject* field = cls != nullptr ? cls->getFieldByName(name.c_str()) : nullptr;
    if (field == nullptr) {
      if (cls != nullptr && (flags & 1) != 0) {
        diagnosis(vud::EL_ERROR, "in class [%s] : required field [%s] missing.\n", className, textOf(name));
        return false;
      }
      addFieldToClassTag(tag, nullptr, storage);
      continue;
    }
    const ClassTag& ct = _vecClassTag[static_cast<u32>(tag)];
    for (s32 i = ct.firstFieldTag; i < ct.firstFieldTag + ct.numFieldTags; ++i) {
      if (_vecFieldTag[static_cast<u32>(i)].field == field) {
        diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : in class [%s] : field [%s] listed twice.\n", className,
                  textOf(name));
        return false;
      }
    }
    if (field->getStorageSize() != storage) {
      const ClassObject* kind = field->getClass() != nullptr ? field->getClass()->getSuperClass() : nullptr;
      diagnosis(_strictFieldSize ? vud::EL_ERROR : vud::EL_WARNING,
                "in class [%s] : storage size not match.\nfield [%s] : %d != %d.\n", className,
                kind != nullptr ? kind->getClassName() : "", field->getStorageSize(), storage);
      if (_strictFieldSize) return false;
    }
    addFieldToClassTag(tag, field, storage);
  }
}

bool ChunkProcessorBinary::readSymbols() {
  auto* op = static_cast<PrimitiveOperatorBinary*>(_pOperator);
  for (;;) {
    String symbol;
    int n = op->readRawString(symbol, true);
    if (shortRead()) return false;
    if (n == 0) break;
    s16 link = 0;
    *op >> link;
    if (shortRead()) return false;
    appendExportSymbol(symbol.c_str(), link - kLocalLinkBase);
  }
  for (s32 number = 0;; ++number) {
    String symbol;
    int n = op->readRawString(symbol, true);
    if (shortRead()) return false;
    if (n == 0) return true;
    appendImportSymbol(symbol.c_str(), number);
  }
}

bool ChunkProcessorBinary::skip(s32 bytes) {
  if (bytes < 0) {
    diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : value size %d out of range.\n", bytes);
    return false;
  }
  if (static_cast<u32>(bytes) > _pBody->getRemaining()) {
    diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : unexpected end of data.\n");
    return false;
  }
  _pBody->setReadPosition(_pBody->getReadPosition() + static_cast<u32>(bytes));
  return true;
}

// A count from the file must fit the bytes that remain before anything is
// allocated for it.
bool ChunkProcessorBinary::readArrayCount(s32& count, s32 bytesPerElement) {
  count = 0;
  *_pOperator >> count;
  if (shortRead()) return false;
  u32 most = _pBody->getRemaining() / static_cast<u32>(bytesPerElement > 0 ? bytesPerElement : 1);
  if (count < 0 || static_cast<u32>(count) > most) {
    diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : array count %d out of range.\n", count);
    return false;
  }
  return true;
}

bool ChunkProcessorBinary::buildObjects() {
  for (s32 i = 0; i < _nLocalObjects; ++i) {
    s16 classIndex = 0;
    s32 recordSize = 0;
    *_pOperator >> classIndex >> recordSize;
    if (shortRead()) return false;
    if (classIndex < 0 || static_cast<u32>(classIndex) >= _vecClassTag.getSize()) {
      diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : class index %d out of range.\n", classIndex);
      return false;
    }
    if (recordSize < 0 || static_cast<u32>(recordSize) > _pBody->getRemaining()) {
      diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : record of object #%d runs past the end.\n", i);
      return false;
    }
    u32 start = _pBody->getReadPosition();
    auto* cls = const_cast<ClassObject*>(_vecClassTag[static_cast<u32>(classIndex)].classObject);
    Object* object = cls != nullptr ? cls->_create() : nullptr;
    if (object == nullptr) {
      // Records of classes the program cannot make are skipped only in a
      // verified copy of the file; its entry stays empty, and linking the
      // objects up then fails the read rather than shift the later ids.
      if (!_bVerifiedCopy) {
        diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : object #%d has no class of the program.\n", i);
        return false;
      }
      _pBody->setReadPosition(start + static_cast<u32>(recordSize));
      continue;
    }
    dprintf(4, "restoring object [%s]...\n", cls->getClassName());
    if (!setLocalObject(i, object)) {
      object->unlink();
      return false;
    }
    bool listed = _pDatabase->addObjectOne(object);
    // From here the database is the object's only holder.
    object->unlink();
    if (!listed) {
      _pLocalObjects[i].object = nullptr;
      diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : out of memory.\n");
      return false;
    }
    if (!processField(object, classIndex)) return false;
    u32 used = _pBody->getReadPosition() - start;
    if (used > static_cast<u32>(recordSize)) {
      diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : object #%d overruns its record.\n", i);
      return false;
    }
    // Levels the program does not read (classes it lacks) are passed over.
    _pBody->setReadPosition(start + static_cast<u32>(recordSize));
  }
  return resolveLocalObjectChain() && registExportList();
}

// The field records a record of the class holds, in file order, each with
// its field when the program reads it. The levels are read from the object's
// own class upwards; a level is read only when its class is a proper super
// class of the last level read, so no member is read twice and none belongs
// to another class.
const std::vector<ChunkProcessorBinary::FieldStep>& ChunkProcessorBinary::planOf(s32 classTag) {
  const u32 at = static_cast<u32>(classTag);
  if (_plans.size() <= at) {
    _plans.resize(_vecClassTag.getSize());
    _planned.resize(_vecClassTag.getSize(), false);
  }
  std::vector<FieldStep>& plan = _plans[at];
  if (_planned[at]) return plan;
  _planned[at] = true;
  const ClassObject* last = nullptr;
  for (s32 t = classTag; t != 0; t = _vecClassTag[static_cast<u32>(t)].superTag) {
    const ClassTag& tag = _vecClassTag[static_cast<u32>(t)];
    const bool readLevel =
        tag.classObject != nullptr &&
        (last == nullptr ? t == classTag : tag.classObject->isSuperClassOf(last));
    if (readLevel) last = tag.classObject;
    for (s32 f = tag.firstFieldTag; f < tag.firstFieldTag + tag.numFieldTags; ++f) {
      const FieldTag& ft = _vecFieldTag[static_cast<u32>(f)];
      FieldStep step{readLevel ? ft.field : nullptr, ft.storageSize, 0, nullptr, nullptr};
      if (step.field != nullptr && step.field->getKind() == FieldObject::KIND_ARRAY) setBulk(step);
      plan.push_back(step);
    }
  }
  return plan;
}

bool ChunkProcessorBinary::processField(Object* object, s32 classTag) {
  // The plan takes the record's class for the object's; an object of
  // another class is read by the walk.
  if (_bPlainFieldWalk || object->getClass() != _vecClassTag[static_cast<u32>(classTag)].classObject) {
    return processFieldPlain(object, classTag);
  }
  for (const FieldStep& step : planOf(classTag)) {
    s32 size = step.storageSize;
    if (size == 0) {
      *_pOperator >> size;
      if (shortRead()) return false;
    }
    if (step.field == nullptr) {
      if (!skip(size)) return false;
    } else if (!readField(object, step.field, &step)) {
      return false;
    }
  }
  return finishObject(object);
}

bool ChunkProcessorBinary::processFieldPlain(Object* object, s32 classTag) {
  const ClassObject* last = nullptr;
  for (s32 t = classTag; t != 0; t = _vecClassTag[static_cast<u32>(t)].superTag) {
    const ClassTag& tag = _vecClassTag[static_cast<u32>(t)];
    bool readLevel = tag.classObject != nullptr &&
                     (last == nullptr ? tag.classObject == object->getClass() : tag.classObject->isSuperClassOf(last));
    if (readLevel) last = tag.classObject;
    for (s32 f = tag.firstFieldTag; f < tag.firstFieldTag + tag.numFieldTags; ++f) {
      const FieldTag& ft = _vecFieldTag[static_cast<u32>(f)];
      s32 size = ft.storageSize;
      if (size == 0) {
        *_pOperator >> size;
        if (shortRead()) return false;
      }
      if (!readLevel || ft.field == nullptr) {
        dprintf(4, "  skip %d bytes as unknown field\n", size);
        if (!skip(size)) return false;
        continue;
      }
      if (!readField(object, ft.field, nullptr)) return false;
    }
  }
  return finishObject(object);
}

bool ChunkProcessorBinary::readBulk(void* to, s32 count, s32 size, const PlainImageLayout* image) {
  const u32 bytes = static_cast<u32>(count) * static_cast<u32>(size);
  auto* at = static_cast<unsigned char*>(to);
  const u32 got = _pBody->read(at, bytes);
  if (got != bytes) {
    // The elements the file lacks read as zero, as fresh elements do.
    std::memset(at + got, 0, bytes - got);
    diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : unexpected end of data.\n");
    return false;
  }
  if (image != nullptr && (_bBigEndian || !image->inOrder)) {
    // Each element's scalars from their file places to their memory places,
    // each turned by itself in a file of the other byte order.
    std::vector<unsigned char> file(static_cast<size_t>(size));
    for (u32 e = 0; e < bytes; e += static_cast<u32>(size)) {
      unsigned char* element = at + e;
      std::memcpy(file.data(), element, file.size());
      const unsigned char* from = file.data();
      for (int k = 0; k < image->scalarCount; ++k) {
        const unsigned n = image->scalarSizes[k];
        unsigned char* to = element + image->scalarOffsets[k];
        std::memcpy(to, from, n);
        if (_bBigEndian) std::reverse(to, to + n);
        from += n;
      }
    }
    return true;
  }
  if (!_bBigEndian || image != nullptr) return true;
  if (size == 2) {
    for (u32 i = 0; i < bytes; i += 2) std::swap(at[i], at[i + 1]);
  } else if (size == 4) {
    for (u32 i = 0; i < bytes; i += 4) {
      u32 word;
      std::memcpy(&word, at + i, 4);
      word = __builtin_bswap32(word);
      std::memcpy(at + i, &word, 4);
    }
  }
  return true;
}

bool ChunkProcessorBinary::readField(Object* object, const FieldObject* field, const FieldStep* bulk) {
  switch (field->getKind()) {
    case FieldObject::KIND_PRIMITIVE:
      dprintf(4, "  restoring primitive field [%s]\n", field->getFieldName());
      if (!static_cast<const PrimitiveFieldAbstract*>(field)->restore(object, *_pOperator)) {
        diagnosis(vud::EL_WARNING, "failed restoring from binary");
        return false;
      }
      return true;
    case FieldObject::KIND_OBJECT: {
      dprintf(4, "  restoring object field [%s]\n", field->getFieldName());
      s16 link = 0;
      *_pOperator >> link;
      if (shortRead()) return false;
      return resolveObjectField(object, static_cast<const ObjectFieldAbstract*>(field), link);
    }
    case FieldObject::KIND_ARRAY: {
      dprintf(4, "  restoring primitive array field [%s]\n", field->getFieldName());
      const auto* array = static_cast<const ArrayFieldAbstract*>(field);
      s32 count = 0;
      if (!readArrayCount(count, array->getElementStorageSize())) return false;
      // A bulk read writes every element (or zeroes what the file lacks), so
      // its array is not set to zero first.
      const bool inBulk = bulk != nullptr && bulk->bulkSize > 0 && count > 0;
      if (inBulk) {
        array->setArraySizeForOverwrite(object, count);
      } else {
        array->setArraySize(object, count);
      }
      if (array->getArraySize(object) != count) {
        diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : out of memory.\n");
        return false;
      }
      if (inBulk) {
        if (void* to = bulk->bulkElements(field, object, count)) return readBulk(to, count, bulk->bulkSize, bulk->image);
        // Not contiguous: fresh elements for the walk below.
        array->setArraySize(object, count);
        if (array->getArraySize(object) != count) {
          diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : out of memory.\n");
          return false;
        }
      }
      for (s32 i = 0; i < count; ++i) {
        if (!array->restoreByIndex(object, i, *_pOperator)) {
          diagnosis(vud::EL_WARNING, "failed restoring from text");
          return false;
        }
      }
      return true;
    }
    case FieldObject::KIND_OBJECT_ARRAY: {
      dprintf(4, "  restoring object array field [%s]\n", field->getFieldName());
      const auto* array = static_cast<const ObjectArrayFieldAbstract*>(field);
      s32 count = 0;
      if (!readArrayCount(count, 2)) return false;
      array->setArraySize(object, count);
      if (array->getArraySize(object) != count) {
        diagnosis(vud::EL_ERROR, "ChunkProcessorBinary : out of memory.\n");
        return false;
      }
      for (s32 i = 0; i < count; ++i) {
        s16 link = 0;
        *_pOperator >> link;
        if (shortRead()) return false;
        if (!resolveObjectField(object, array, i, link)) return false;
      }
      return true;
    }
    case FieldObject::KIND_NONE: return true;
  }
  return true;
}

bool ChunkProcessorBinary::finishObject(Object* object) {
  const ClassObject* cls = object->getClass();
  // The file's version of the library is known only when it was checked;
  // listing the object put the program's own version in the table.
  s32 version = _verifyClass ? _pDatabase->getLocalLibraryVersion(cls->getLibrary()) : 0;
  if (object->postDeserialize(version) == 0) {
    diagnosis(vud::EL_ERROR, "postDeserialize rejected by %s.\n", cls->getClassName());
    return false;
  }
  return true;
}

}  // namespace palvoren
