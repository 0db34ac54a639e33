/*
 * Drives reading and writing of an object database, while a derived class supplies the format
 * through virtual hooks. In a parse, doParsing fills the local object table and hands over link
 * values; a link to an object already present is set at once, one to a later object waits in a
 * chain until resolveLocalObjectChain fills it and checks the types. In a write, each object's
 * fields are walked from its own class upwards and passed to the hooks through _pCurrentObject and
 * _pCurrentField. A failed parse empties the waiting slots, drops the links and deletes the
 * database.
 */
#include "base/reflection/ChunkProcessor.h"

#include <cstdarg>
#include <cstdio>

#include "base/reflection/ClassObject.h"
#include "base/reflection/PrimitiveOperator.h"

namespace palvoren {

namespace {

// The two link kinds, seen through one shape.
void storeLink(Object* object, const ObjectFieldAbstract* field, s32, Object* target) { field->set(object, target); }
void storeLink(Object* object, const ObjectArrayFieldAbstract* field, s32 index, Object* target) {
  field->setByIndex(object, index, target);
}
// Gives the bare slot, so a chain address or a target can be written without going through the
// field's set; whoever does so has to see to the reference count.
Object** slotOf(Object* object, const ObjectFieldAbstract* field, s32) { return field->getFieldPointer(object); }
Object** slotOf(Object* object, const ObjectArrayFieldAbstract* field, s32 index) {
  return field->getFieldPointerByIndex(object, index);
}
void appendUnsolved(ObjectDatabase* db, const char* symbol, Object* object, const ObjectFieldAbstract* field, s32) {
  db->appendUnsolvedSymbol(symbol, object, field);
}
void appendUnsolved(ObjectDatabase* db, const char* symbol, Object* object, const ObjectArrayFieldAbstract* field,
                    s32 index) {
  db->appendUnsolvedSymbol(symbol, object, field, index);
}
Object* loadLink(Object* object, const ObjectFieldAbstract* field, s32) { return field->get(object); }
Object* loadLink(Object* object, const ObjectArrayFieldAbstract* field, s32 index) {
  return field->getByIndex(object, index);
}
const ClassObject* targetOf(const ObjectFieldAbstract* field) { return field->getTargetClass(); }
const ClassObject* targetOf(const ObjectArrayFieldAbstract* field) { return field->getElementClass(); }

// Calls visit(field, index) for every link of the object: each link field of
// its class and super classes (index 0), each element of its link arrays.
template <typename Visit>
void forEachLink(Object* object, Visit&& visit) {
  // visit gets one of two static field types, so callers pass a generic lambda and the overloads
  // above pick the matching access. Primitive fields are passed over.
  for (const ClassObject* cls = object->getClass(); cls != nullptr; cls = cls->getSuperClass()) {
    for (const FieldObject* f = cls->getFirstField(); f != nullptr; f = f->getNext()) {
      if (f->getKind() == FieldObject::KIND_OBJECT) {
        visit(static_cast<const ObjectFieldAbstract*>(f), 0);
      } else if (f->getKind() == FieldObject::KIND_OBJECT_ARRAY) {
        const auto* field = static_cast<const ObjectArrayFieldAbstract*>(f);
        for (s32 i = 0; i < field->getArraySize(object); ++i) visit(field, i);
      }
    }
  }
}

// Stores a value into every slot waiting for the entry and empties its chain.
void fillChain(ChunkProcessor::LocalObjectEntry& entry, Object* value) {
  Object** slot = entry.chain;
  while (slot != nullptr) {
    // The slot itself holds the address of the next waiting slot, so that must be read before the
    // value overwrites it.
    auto** next = reinterpret_cast<Object**>(*slot);
    *slot = value;
    slot = next;
  }
  entry.chain = nullptr;
}

const char* classNameOf(const ClassObject* cls) {
  return cls != nullptr && cls->getClassName() != nullptr ? cls->getClassName() : "";
}

void reportTypeMismatch(const Object* object, const FieldObject* field, const Object* target,
                        const ClassObject* expected) {
  Platform::diagnosis(vud::EL_ERROR, "ChunkProcessor : link [%s].%s to class <%s> refused, expected <%s>.\n",
                      classNameOf(object->getClass()), field->getFieldName(), classNameOf(target->getClass()),
                      classNameOf(expected));
}

}  // namespace

// Frees the table alone; the entries are plain structs and do not own the objects they point to.
ChunkProcessor::~ChunkProcessor() { raw_free(_pLocalObjects); }

// The processor keeps the returned pointer: a following parse returns this same database or
// deletes it on failure, so a caller that goes on to parse must not release it first.
// _bHeaderParsed is set even after a failure; parse then finds a null database, fails too and
// still runs postParsing.
ObjectDatabase* ChunkProcessor::parseHeaderOnly(Stream* stream) {
  _bHeaderOnly = true;
  _bHeaderParsed = false;
  _pStream = stream;
  _pDatabase = new (std::nothrow) ObjectDatabase();
  preParsing();
  if (_pDatabase == nullptr || !doParsing()) failParse();
  _bHeaderParsed = true;
  return _pDatabase;
}

// preParsing and postParsing run once per file, whether it is read in one go or in two parts.
// postParsing also runs after a failure, when _pDatabase is already null, so an implementation
// must not rely on it. The members are cleared only afterwards.
ObjectDatabase* ChunkProcessor::parse(Stream* stream) {
  if (!_bHeaderParsed) {
    _pStream = stream;
    _pDatabase = new (std::nothrow) ObjectDatabase();
    preParsing();
  }
  _bHeaderOnly = false;
  if (_pDatabase == nullptr || !doParsing()) failParse();
  _bHeaderParsed = false;
  postParsing();
  ObjectDatabase* database = _pDatabase;
  _pDatabase = nullptr;
  _pStream = nullptr;
  return database;
}

// The chains go first: a waiting slot holds the address of another slot, and storing null through
// its field would take that address for an object.
void ChunkProcessor::failParse() {
  clearWaitingChains();
  // The file's objects may hold each other in a strong cycle (an object may
  // even link to itself), which releasing the database alone never frees;
  // nobody else holds them yet, so every link between them is dropped first.
  for (s32 n = 0; n < _nLocalObjects; ++n) {
    Object* object = _pLocalObjects[n].object;
    if (object == nullptr) continue;
    forEachLink(object, [object](const auto* field, s32 index) { storeLink(object, field, index, nullptr); });
  }
  delete _pDatabase;
  _pDatabase = nullptr;
}

bool ChunkProcessor::write(Stream* stream, ObjectDatabase* database) {
  if (stream == nullptr || database == nullptr) return false;
  _pStream = stream;
  _pDatabase = database;
  _bWriteRefused = false;
  preWriting();
  for (s32 i = 0; i < database->getNumObjects() && !_bWriteRefused; ++i) {
    Object* object = database->getObject(i);
    _pCurrentObject = object;
    object->preSerialize();
    // An object's number is its place in the database: object 5 is announced as 10006. The
    // parameter is an int, so objects beyond 22766 can still be written as long as no link leads
    // to them.
    writeObjectBegin(kLocalLinkBase + i);
    for (const ClassObject* cls = object->getClass(); cls != nullptr; cls = cls->getSuperClass()) {
      for (FieldObject* field = cls->getFirstField(); field != nullptr; field = field->getNext()) {
        _pCurrentField = field;
        writeFieldBegin();
        switch (field->getKind()) {
          case FieldObject::KIND_PRIMITIVE: writePrimitiveValue(); break;
          case FieldObject::KIND_OBJECT: writeObjectValue(); break;
          case FieldObject::KIND_ARRAY: writePrimitiveArray(); break;
          case FieldObject::KIND_OBJECT_ARRAY: writeObjectArray(); break;
          case FieldObject::KIND_NONE: break;
        }
        writeFieldEnd();
      }
    }
    writeObjectEnd();
  }
  // Also runs after a refusal, so an implementation has to look at _bWriteRefused before it sends
  // anything to the stream.
  postWriting();
  _pCurrentObject = nullptr;
  _pCurrentField = nullptr;
  _pStream = nullptr;
  _pDatabase = nullptr;
  return !_bWriteRefused;
}

void ChunkProcessor::refuseWrite(const char* format, ...) {
  if (_bWriteRefused) return;  // the first reason is the one reported
  _bWriteRefused = true;
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // The finished text goes through "%s", so a percent sign in it is not taken for a format again.
  // Text beyond 511 characters is cut.
  diagnosis(vud::EL_ERROR, "%s", message);
}

// Imports are looked up first, so an imported object is written by symbol. Import 0 gives -1 and
// import 32767 gives -32768, the lowest 16-bit value; local object 22766 gives 32767, the highest.
// After a refusal the returned value means nothing.
s16 ChunkProcessor::linkValueOf(const Object* target) {
  if (target == nullptr) return 0;
  s32 import = _pDatabase->getImportObjectId(target);
  if (import >= 0) {
    if (import > 0x7FFF) refuseWrite("ChunkProcessor : import #%d cannot be linked, link values end at 32767.\n", import);
    return static_cast<s16>(-import - 1);
  }
  s32 id = _pDatabase->getObjectId(target);
  if (id < 0) {
    refuseWrite("ChunkProcessor : a link leads to an object that is not in the database.\n");
    return 0;
  }
  if (id > kMaxLinkedObject) {
    refuseWrite("ChunkProcessor : object #%d cannot be linked, link ids end at %d.\n", id, kMaxLinkedObject);
  }
  return static_cast<s16>(kLocalLinkBase + id);
}

// The old table is dropped before the count is looked at, so a failure leaves an empty table, not
// the previous one. A count of 0 serves as a plain clear.
bool ChunkProcessor::allocLocalObjectList(s32 count) {
  raw_free(_pLocalObjects);
  _pLocalObjects = nullptr;
  _nLocalObjects = 0;
  if (count < 0) return false;
  if (count == 0) return true;
  auto* entries = static_cast<LocalObjectEntry*>(raw_malloc(static_cast<size_t>(count) * sizeof(LocalObjectEntry)));
  if (entries == nullptr) return false;
  for (s32 i = 0; i < count; ++i) entries[i] = LocalObjectEntry{nullptr, nullptr, 0};
  _pLocalObjects = entries;
  _nLocalObjects = count;
  return true;
}

// Each number can be filled once. Slots already waiting for it are left alone here and stay
// chained until resolveLocalObjectChain.
bool ChunkProcessor::setLocalObject(s32 n, Object* object) {
  if (n < 0 || n >= _nLocalObjects) {
    diagnosis(vud::EL_ERROR, "ChunkProcessor : set-id(%d) is out of range.", n);
    return false;
  }
  if (_pLocalObjects[n].object != nullptr) {
    diagnosis(vud::EL_ERROR, "ChunkProcessor : duplicate id(%d)", n);
    return false;
  }
  _pLocalObjects[n].object = object;
  return true;
}

Object* ChunkProcessor::getLocalObject(s32 n) const {
  if (n < 0 || n >= _nLocalObjects) {
    diagnosis(vud::EL_ERROR, "ChunkProcessor : get-id(%d) is out of range.", n);
    return nullptr;
  }
  return _pLocalObjects[n].object;
}

void ChunkProcessor::unlinkLocalObjectAll() { allocLocalObjectList(0); }

// Puts the slot at the head of the entry's chain. If A waits and B follows, the entry points to B,
// B holds the address of A, and A holds null. The caller must have checked n, and the slot must
// not move in memory before the chain is filled.
void ChunkProcessor::chainUnresolvedLocalObject(s32 n, Object** slot, bool strong) {
  LocalObjectEntry& entry = _pLocalObjects[n];
  *slot = reinterpret_cast<Object*>(entry.chain);
  entry.chain = slot;
  if (strong) ++entry.linkCount;
}

// Value 0 stores null. Value -3 means import 2: its symbol is recorded in the database with the
// object and field, and the link is null for now. Value 10004 means local object 3, set at once if
// it exists and chained if not.
template <typename Field>
bool ChunkProcessor::resolveLink(Object* object, const Field* field, s32 index, s16 linkValue) {
  if (linkValue <= 0) {
    if (linkValue < 0) {
      s32 import = -static_cast<s32>(linkValue) - 1;
      if (import >= getNumImportSymbols()) {
        diagnosis(vud::EL_ERROR, "ChunkProcessor : import #%d is out of range.\n", import);
        return false;
      }
      appendUnsolved(_pDatabase, getImportSymbol(import), object, field, index);
    }
    storeLink(object, field, index, nullptr);
    return true;
  }
  s32 n = linkValue - kLocalLinkBase;
  if (n < 0 || n >= _nLocalObjects) {
    diagnosis(vud::EL_ERROR, "ChunkProcessor : get-id(%d) is out of range.", n);
    return true;
  }
  Object* target = _pLocalObjects[n].object;
  if (target == nullptr) {
    // The target's class is not known yet, so the type test is left to checkLinkTypes.
    chainUnresolvedLocalObject(n, slotOf(object, field, index), field->isStrongLink());
  } else if (field->isTypeSafe(target)) {
    storeLink(object, field, index, target);
  } else {
    reportTypeMismatch(object, field, target, targetOf(field));
    return false;
  }
  return true;
}

bool ChunkProcessor::resolveObjectField(Object* object, const ObjectFieldAbstract* field, s16 linkValue) {
  return resolveLink(object, field, 0, linkValue);
}

bool ChunkProcessor::resolveObjectField(Object* object, const ObjectArrayFieldAbstract* field, s32 index,
                                        s16 linkValue) {
  return resolveLink(object, field, index, linkValue);
}

bool ChunkProcessor::resolveLocalObjectChain() {
  // Every object of the file must exist, linked to or not: the file's
  // object numbers are the database's ids, so a record skipped for a class
  // the program lacks would shift every later id and change the root.
  for (s32 n = 0; n < _nLocalObjects; ++n) {
    if (_pLocalObjects[n].object == nullptr) {
      diagnosis(vud::EL_ERROR, "ChunkProcessor : local object #%d missing.\n", n);
      return false;
    }
  }
  for (s32 n = 0; n < _nLocalObjects; ++n) {
    LocalObjectEntry& entry = _pLocalObjects[n];
    fillChain(entry, entry.object);
    // fillChain wrote the slots directly, so the references are added here: three strong and one
    // weak waiting link give three calls. This has to precede checkLinkTypes, which may clear such
    // a link through its field.
    for (; entry.linkCount > 0; --entry.linkCount) entry.object->link();
  }
  return checkLinkTypes();
}

void ChunkProcessor::clearWaitingChains() {
  for (s32 n = 0; n < _nLocalObjects; ++n) {
    fillChain(_pLocalObjects[n], nullptr);
    // The emptied slots hold no object, so the references still owed are dropped, not added.
    _pLocalObjects[n].linkCount = 0;
  }
}

bool ChunkProcessor::checkLinkTypes() {
  bool allFit = true;
  for (s32 n = 0; n < _nLocalObjects; ++n) {
    Object* object = _pLocalObjects[n].object;
    if (object == nullptr) continue;
    // Reads every link back from its object, which covers the chained ones that resolveLink could
    // not test, and goes on after a misfit so that each is reported.
    forEachLink(object, [object, &allFit](const auto* field, s32 index) {
      Object* target = loadLink(object, field, index);
      if (target != nullptr && !field->isTypeSafe(target)) {
        reportTypeMismatch(object, field, target, targetOf(field));
        storeLink(object, field, index, nullptr);
        allFit = false;
      }
    });
  }
  return allFit;
}

bool ChunkProcessor::registExportList() {
  for (u32 i = 0; i < _vecExport.getSize(); ++i) {
    const SymbolEntry& e = _vecExport[i];
    if (e.localId < 0 || e.localId >= _nLocalObjects) {
      diagnosis(vud::EL_ERROR, "ChunkProcessor : export <%s> names object #%d, out of range.\n",
                e.name.c_str() != nullptr ? e.name.c_str() : "", e.localId);
      return false;
    }
    // localId is a plain table index, not a link value, and the objects must be in the table by
    // now. An export without a name is passed on as null.
    _pDatabase->setExportSymbol(_pLocalObjects[e.localId].object, e.name.isEmpty() ? nullptr : e.name.c_str());
  }
  return true;
}

void ChunkProcessor::appendExportSymbol(const char* symbol, s32 localId) {
  _vecExport.append(SymbolEntry{String(symbol), localId});
}

void ChunkProcessor::appendImportSymbol(const char* symbol, s32 importNumber) {
  // Without this test the cast would turn -1 into index 4294967295.
  if (importNumber < 0) return;
  _vecImport[static_cast<u32>(importNumber)].set(symbol);
}

const char* ChunkProcessor::getImportSymbol(s32 importNumber) const {
  if (importNumber < 0 || importNumber >= getNumImportSymbols()) return nullptr;
  const String& s = _vecImport[static_cast<u32>(importNumber)];
  return s.isEmpty() ? nullptr : s.c_str();
}

// Needs a current database that contains the object, with an id of at most kMaxLinkedObject.
// Imports are not considered, unlike in linkValueOf.
s16 ChunkProcessor::getGlobalId(const Object* object) const {
  if (object == nullptr) return 0;
  return static_cast<s16>(kLocalLinkBase + _pDatabase->getObjectId(object));
}

Object* ChunkProcessor::getExternalObject(s32 /*id*/) {
  diagnosis(vud::EL_WARNING, "getExternalObject : not implemented yet.");
  return nullptr;
}

}  // namespace palvoren
