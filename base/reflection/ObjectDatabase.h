// palvoren::ObjectDatabase: the tables of one object file while it is written
// or after it was read: objects with their ids, the classes and libraries they
// need, export symbols (names under which other files find objects), import
// symbols (outside objects this file links to), links still waiting for an
// outside object, the file's name and its meta strings.
//
// Ownership: the database holds one reference on every listed object and on
// every imported object, given back by clear() and the destructor. It takes
// none on classes and libraries, nor through export and unsolved entries.
//
// Ids are table positions in insertion order and stay stable until clear().
// Indices passed to the getters must lie in range; they are not checked.
// A database is used by one thread at a time.
#pragma once

#include "base/reflection/Extensible.h"
#include "base/reflection/FieldObject.h"
#include "base/reflection/PointerIndex.h"
#include "base/reflection/String.h"
#include "base/reflection/Tree.h"

namespace palvoren {

class LibraryBase;

class ObjectDatabase : public Core {
 public:
  enum METAINFO {
    METAINFO_NONE = 0,
    METAINFO_COPYRIGHT = 1,
    METAINFO_DATE = 2,
    METAINFO_AUTHOR = 3,
    METAINFO_TOOL = 4,
    METAINFO_COMMENT = 5,
    METAINFO_DEPEND = 6,
    METAINFO_ROOTCLASS = 7,
    METAINFO_COUNT = 8,
  };

  // A link whose target is named by an import symbol not resolved yet.
  // Exactly one of field and arrayField is set; object is null once resolved.
  struct UnsolvedEntry {
    String symbol;
    Object* object;
    const ObjectFieldAbstract* field;
    const ObjectArrayFieldAbstract* arrayField;
    s32 index;
  };
  struct UnsolvedSymbol {
    String symbol;
    const ClassObject* requiredClass;
  };

  ObjectDatabase() = default;
  ObjectDatabase(const ObjectDatabase&) = delete;
  ObjectDatabase& operator=(const ObjectDatabase&) = delete;
  ~ObjectDatabase();

  // Gives back every object reference and empties the object, class, export
  // and import tables; libraries, unsolved entries, name and meta strings stay.
  void clear();

  s32 getNumObjects() const { return static_cast<s32>(_vecObject.getSize()); }
  s32 getNumClasses() const { return _treeClass.getSize(); }
  s32 getNumLibraries() const { return _treeLibrary.getSize(); }
  s32 getNumExportSymbols() const { return _treeExport.getSize(); }
  s32 getNumImportSymbols() const { return _treeImport.getSize(); }
  s32 getNumUnsolvedSymbols() const { return static_cast<s32>(_vecUnsolved.getSize()); }

  Object* getObject(s32 id) const { return _vecObject[static_cast<u32>(id)]; }
  // Object 0 while no link waits for resolution; null otherwise.
  Object* getRootObject() const;
  // -1 when not listed (also for null).
  s32 getObjectId(const Object* object) const;

  const ClassObject* getClassObject(s32 id) const { return _treeClass.getKey(id); }
  s32 getClassId(const ClassObject* cls) const { return _treeClass.find(cls); }
  const LibraryBase* getLibrary(s32 index) const { return _treeLibrary.getKey(index); }
  // The version recorded from a file (or the library's own when filled for
  // writing); 0 for a library that is not listed.
  s32 getLocalLibraryVersion(const LibraryBase* library) const;
  void setLocalLibraryVersion(const LibraryBase* library, s32 version);

  // False for an object that is not listed; a null name changes nothing.
  bool setExportSymbol(Object* object, const char* name);
  Object* getExportObject(const char* name) const;
  Object* getExportObject(s32 index) const { return _treeExport.getValue(index); }
  const char* getExportSymbol(s32 index) const { return _treeExport.getKey(index).c_str(); }

  // The longest import symbol text, "database/name" as a whole.
  static constexpr size_t kMaxSymbolLength = 255;

  // Records an outside object as "database/name" ("*/name" without a
  // database). False for a listed object, and (reported) for a text longer
  // than kMaxSymbolLength; a null name changes nothing.
  bool setImportSymbol(Object* object, const char* name, const char* database);
  const char* getImportSymbol(s32 index) const { return _treeImport.getValue(index).c_str(); }
  s32 getImportObjectId(const Object* object) const;

  void appendUnsolvedSymbol(const char* symbol, Object* object, const ObjectFieldAbstract* field);
  void appendUnsolvedSymbol(const char* symbol, Object* object, const ObjectArrayFieldAbstract* field, s32 index);
  UnsolvedSymbol getUnsolvedSymbol(s32 index) const;
  // Fills every waiting link from the references' exports; true (and solved)
  // when every entry found a target.
  bool resolve(const ObjectDatabase** references, s32 count);

  // Lists one object; false for null, imported or already listed objects.
  bool addObjectOne(Object* object);
  // Lists an object and, depth first, every object reachable through its
  // links (imported objects and their links excepted).
  void addObjectRecursive(Object* object);
  void addClassRecursive(const ClassObject* cls);
  void addLibrary(const LibraryBase* library);

  // The database parts of the import symbols, first appearance first,
  // joined by ";".
  String generateDependMetaString() const;
  // Sets the meta string of that kind name ("copyright" .. "rootclass").
  void setMetaInfo(const char* name, const char* value);
  static const char* getMetaInfoName(METAINFO kind);

  String _strName;
  bool _bSolved = true;
  String _strMetaInfo[METAINFO_COUNT];

 private:
  void reportUnsolved(const UnsolvedEntry& entry) const;

  Extensible<UnsolvedEntry, 64u> _vecUnsolved;
  // Object table: ids are insertion positions. Objects arrive in allocation
  // order, which a search tree keyed by address would turn into a list, so
  // lookups go through a hash index instead.
  Extensible<Object*, 64u> _vecObject;
  PointerIndex _indexObject;
  Tree<const ClassObject*, s32> _treeClass;
  Tree<const LibraryBase*, s32> _treeLibrary;
  Tree<String, Object*> _treeExport;
  Tree<Object*, String> _treeImport;

  static const char* const _metaStringTable[METAINFO_COUNT];
};

}  // namespace palvoren
