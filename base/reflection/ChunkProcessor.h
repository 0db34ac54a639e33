// palvoren::ChunkProcessor: turns an ObjectDatabase into a byte stream and
// back; the file format is a derived class (ChunkProcessorBinary). The base
// drives a parse (header only, or complete) and a write, and sets the links
// between the objects of one file through the local object table, links to
// objects later in the file included.
//
// Link values in files are signed 16-bit: 0 null, 10001 + n local object n,
// a negative v import symbol -v-1.
//
// A processor serves one operation (or one parse split into a header-only
// part and its completion) and is used by one thread at a time.
#pragma once

#include "base/reflection/Extensible.h"
#include "base/reflection/ObjectDatabase.h"
#include "base/reflection/String.h"

namespace palvoren {

class Stream;
class PrimitiveOperator;

class ChunkProcessor : public NonCopyable {
 public:
  static constexpr s32 kLocalLinkBase = 10001;
  // The highest local object number a 16-bit link value can name.
  static constexpr s32 kMaxLinkedObject = 0x7FFF - kLocalLinkBase;

  struct LocalObjectEntry {
    Object* object;
    // First link slot waiting for this object; each waiting slot holds the
    // address of the next one, the last holds null.
    Object** chain;
    // References still to be added: one per waiting strong link.
    s32 linkCount;
  };
  struct SymbolEntry {
    String name;
    s32 localId;
  };

  ChunkProcessor() = default;
  virtual ~ChunkProcessor();

  virtual void preParsing() = 0;
  virtual bool doParsing() = 0;
  virtual void postParsing() = 0;
  virtual void hintStreamSize(unsigned /*size*/) {}
  virtual void preWriting() = 0;
  virtual void postWriting() = 0;
  virtual void writeObjectBegin(int linkValue) = 0;
  virtual void writeObjectEnd() = 0;
  virtual void writeFieldBegin() = 0;
  virtual void writeFieldEnd() = 0;
  virtual void writePrimitiveValue() = 0;
  virtual void writeObjectValue() = 0;
  virtual void writePrimitiveArray() = 0;
  virtual void writeObjectArray() = 0;

  // Parses only the header into a new database and returns it (null on
  // failure); the next parse continues after the header.
  ObjectDatabase* parseHeaderOnly(Stream* stream);
  // Parses the file (or the rest of it after parseHeaderOnly, with the stream
  // and database of that call). The caller owns the database; null on failure,
  // after the partial database was released.
  ObjectDatabase* parse(Stream* stream);
  // Writes the database. False when the stream or database is null, or when
  // the database cannot be written correctly (the reason is reported and
  // nothing reaches the stream).
  bool write(Stream* stream, ObjectDatabase* database);

  // Replaces the local object table by `count` empty entries; false for a
  // negative count or when memory ran out.
  bool allocLocalObjectList(s32 count);
  bool setLocalObject(s32 n, Object* object);
  Object* getLocalObject(s32 n) const;
  void unlinkLocalObjectAll();
  void chainUnresolvedLocalObject(s32 n, Object** slot, bool strong);
  // Set one link from its file value. False when the value names an import
  // symbol the file does not have (the file is broken).
  bool resolveObjectField(Object* object, const ObjectFieldAbstract* field, s16 linkValue);
  bool resolveObjectField(Object* object, const ObjectArrayFieldAbstract* field, s32 index, s16 linkValue);
  // Fills every waiting link; false when an object is missing.
  bool resolveLocalObjectChain();
  // Gives every export symbol to the database; false for one that names no
  // object of the file.
  bool registExportList();
  void appendExportSymbol(const char* symbol, s32 localId);
  void appendImportSymbol(const char* symbol, s32 importNumber);
  s32 getNumImportSymbols() const { return static_cast<s32>(_vecImport.getSize()); }
  // The symbol text, or null for an empty entry or a number out of range.
  const char* getImportSymbol(s32 importNumber) const;
  // 0 for null, else 10001 + the object's id (as a 16-bit value).
  s16 getGlobalId(const Object* object) const;
  Object* getExternalObject(s32 id);

 protected:
  // The link value of a write: an import symbol, a local object, or null.
  // Refuses the write (see refuseWrite) when the value does not fit 16 bits.
  s16 linkValueOf(const Object* target);
  // Marks the write under way as impossible, with the reason.
  void refuseWrite(const char* format, ...) __attribute__((format(printf, 2, 3)));

  Stream* _pStream = nullptr;
  ObjectDatabase* _pDatabase = nullptr;
  PrimitiveOperator* _pOperator = nullptr;
  Object* _pCurrentObject = nullptr;
  FieldObject* _pCurrentField = nullptr;
  bool _bHeaderOnly = false;
  bool _bHeaderParsed = false;
  bool _bWriteRefused = false;
  LocalObjectEntry* _pLocalObjects = nullptr;
  s32 _nLocalObjects = 0;
  Extensible<SymbolEntry, 64u> _vecExport;
  Extensible<String, 64u> _vecImport;

 private:
  template <typename Field>
  bool resolveLink(Object* object, const Field* field, s32 index, s16 linkValue);
  // Empties every waiting slot (a failed parse must not leave chain addresses
  // in objects that are about to be released).
  void clearWaitingChains();
  // Empties every link whose target is not of the field's class and says
  // so; false when there was one. A file may name any object, and consumers
  // trust the member types, so such a file must not load.
  bool checkLinkTypes();
  void failParse();
};

}  // namespace palvoren
