/*
 * Keeps the tables of one object graph and the links that lead out of it. addObjectRecursive walks
 * the links from a root, and each object it lists brings in its class, the super classes and their
 * libraries. appendUnsolvedSymbol queues links known only by name and clears _bSolved; resolve
 * looks the names up in other databases' exports, fills the fields and records the targets as
 * imports. An object is either listed or imported: addObjectOne and setImportSymbol each refuse
 * one that the other table holds.
 */
#include "base/reflection/ObjectDatabase.h"

#include <cstring>

#include "base/reflection/ClassObject.h"
#include "base/reflection/LibraryBase.h"

namespace palvoren {

// Indexed by METAINFO, so the order must match the enum. Entry 0 is empty, and setMetaInfo starts
// its search behind it.
const char* const ObjectDatabase::_metaStringTable[METAINFO_COUNT] = {
    "", "copyright", "date", "author", "tool", "comment", "depend", "rootclass"};

namespace {

// Splits "database/name" at its first slash; a text without one is all name
// with the database part "*". Both parts are bounded to 255 characters.
struct SymbolParts {
  String database;
  String name;
};

SymbolParts splitSymbol(const char* text) {
  SymbolParts parts;
  if (text == nullptr) text = "";
  // "game/tree/oak" splits into "game" and "tree/oak"; a plain "oak" becomes "*" and "oak".
  const char* slash = std::strchr(text, '/');
  if (slash == nullptr) {
    parts.database.set("*");
    parts.name.format("%.255s", text);
  } else {
    // The precision argument has to be an int; the length is capped at 255 before the cast, so a
    // huge distance cannot be cut to a wrong value.
    parts.database.format("%.*s", static_cast<int>(slash - text > 255 ? 255 : slash - text), text);
    parts.name.format("%.255s", slash + 1);
  }
  return parts;
}

// Composes "database/name" ("*/name" without a database). The whole text is
// bounded, never its parts: a cut text would name no export, and the link
// would be lost when the file is read again. False, reported, when it is too
// long.
bool composeSymbol(String& text, const char* database, const char* name) {
  if (database == nullptr) database = "*";
  // The 1 counts the slash: a database of 100 characters leaves room for a name of 154, since 100
  // + 1 + 154 = 255.
  if (std::strlen(database) + 1 + std::strlen(name) > ObjectDatabase::kMaxSymbolLength) {
    Platform::diagnosis(vud::EL_ERROR, "ObjectDatabase : import symbol <%s/%s> is longer than %d characters.\n",
                        database, name, static_cast<int>(ObjectDatabase::kMaxSymbolLength));
    return false;
  }
  text.format("%s/%s", database, name);
  return true;
}

}  // namespace

ObjectDatabase::~ObjectDatabase() { clear(); }

void ObjectDatabase::clear() {
  // Empty the tables before giving references back: a destruction started
  // here must not find the database half cleared.
  Extensible<Object*, 64u> objects;
  // The local lists take over the references the tables held; no count changes until the unlink
  // loops below.
  objects.copy(_vecObject.data(), _vecObject.getSize());
  Extensible<Object*, 64u> imports;
  for (s32 i = 0; i < _treeImport.getSize(); ++i) imports.append(_treeImport.getKey(i));
  _vecObject.trunc();
  _indexObject.clear();
  _treeClass.clear();
  _treeExport.clear();
  _treeImport.clear();
  for (u32 i = 0; i < objects.getSize(); ++i) {
    if (objects[i] != nullptr) objects[i]->unlink();
  }
  for (u32 i = 0; i < imports.getSize(); ++i) imports[i]->unlink();
}

Object* ObjectDatabase::getRootObject() const {
  // addObjectRecursive lists its start object before anything it links to, so a graph added to an
  // empty database has its root at position 0.
  return _bSolved && _vecObject.getSize() != 0 ? _vecObject[0] : nullptr;
}

s32 ObjectDatabase::getObjectId(const Object* object) const { return _indexObject.find(object); }

s32 ObjectDatabase::getLocalLibraryVersion(const LibraryBase* library) const {
  s32 node = _treeLibrary.find(library);
  return node != -1 ? _treeLibrary.getValue(node) : 0;
}

void ObjectDatabase::setLocalLibraryVersion(const LibraryBase* library, s32 version) {
  // An unlisted library is left out silently; addLibrary has to run first.
  s32 node = _treeLibrary.find(library);
  if (node != -1) _treeLibrary.getValue(node) = version;
}

bool ObjectDatabase::setExportSymbol(Object* object, const char* name) {
  if (name == nullptr) return true;
  // Export entries hold no reference, so only an object that the object table keeps alive may be
  // named.
  if (getObjectId(object) == -1) return false;
  String key(name);
  s32 node = _treeExport.find(key);
  if (node != -1) {
    // A name already in use moves to the new object. One object may carry several names.
    _treeExport.getValue(node) = object;
  } else if (_treeExport.insert(key, object) == -1) {
    return false;
  }
  return true;
}

Object* ObjectDatabase::getExportObject(const char* name) const {
  if (name == nullptr) return nullptr;
  s32 node = _treeExport.find(String(name));
  return node != -1 ? _treeExport.getValue(node) : nullptr;
}

bool ObjectDatabase::setImportSymbol(Object* object, const char* name, const char* database) {
  if (name == nullptr) return true;
  if (object == nullptr || getObjectId(object) != -1) return false;
  String text;
  if (!composeSymbol(text, database, name)) return false;
  s32 node = _treeImport.find(object);
  if (node != -1) {
    // Only the text changes here. A second link() would never be given back, because clear()
    // unlinks each import once.
    _treeImport.getValue(node) = text;
    return true;
  }
  if (_treeImport.insert(object, text) == -1) return false;
  object->link();
  return true;
}

s32 ObjectDatabase::getImportObjectId(const Object* object) const {
  return _treeImport.find(const_cast<Object*>(object));
}

void ObjectDatabase::appendUnsolvedSymbol(const char* symbol, Object* object, const ObjectFieldAbstract* field) {
  // The null arrayField marks a single link; the array overload leaves field null instead. The
  // other methods choose between the two by testing field.
  _vecUnsolved.append(UnsolvedEntry{String(symbol), object, field, nullptr, 0});
  _bSolved = false;
}

void ObjectDatabase::appendUnsolvedSymbol(const char* symbol, Object* object, const ObjectArrayFieldAbstract* field,
                                          s32 index) {
  _vecUnsolved.append(UnsolvedEntry{String(symbol), object, nullptr, field, index});
  _bSolved = false;
}

ObjectDatabase::UnsolvedSymbol ObjectDatabase::getUnsolvedSymbol(s32 index) const {
  // Uses just the symbol and the field, so it also works for an entry whose object resolve has set
  // to null.
  const UnsolvedEntry& e = _vecUnsolved[static_cast<u32>(index)];
  const ClassObject* required = e.field != nullptr ? e.field->getTargetClass() : e.arrayField->getElementClass();
  return UnsolvedSymbol{e.symbol, required};
}

void ObjectDatabase::reportUnsolved(const UnsolvedEntry& e) const {
  // Reads e.object unchecked; resolve calls this only while the entry still has one.
  const char* cls = e.object->getClass() != nullptr ? e.object->getClass()->getClassName() : "";
  if (e.field != nullptr) {
    dprintf(3, "ObjectDatabase : field unsolved <%p>[%s].%s : %s\n", static_cast<void*>(e.object), cls,
            e.field->getFieldName(), e.symbol.c_str());
  } else {
    dprintf(3, "ObjectDatabase : field unsolved <%p>[%s].%s[%d] : %s\n", static_cast<void*>(e.object), cls,
            e.arrayField->getFieldName(), e.index, e.symbol.c_str());
  }
}

bool ObjectDatabase::resolve(const ObjectDatabase** references, s32 count) {
  bool solved = true;
  for (u32 i = 0; i < _vecUnsolved.getSize(); ++i) {
    UnsolvedEntry& e = _vecUnsolved[i];
    SymbolParts parts = splitSymbol(e.symbol.c_str());
    Object* target = nullptr;
    // The first reference that exports the name wins, so the order of the references matters.
    for (s32 r = 0; r < count && target == nullptr; ++r) {
      const ObjectDatabase* ref = references[r];
      if (ref == nullptr) continue;
      if (parts.database.c_str()[0] != '*' && std::strcmp(parts.database.c_str(), ref->_strName.c_str()) != 0) {
        continue;
      }
      target = ref->getExportObject(parts.name.c_str());
    }
    if (target == nullptr) {
      if (e.object != nullptr) reportUnsolved(e);
      solved = false;
      // Goes on with the next entry, so one missing target does not keep the others from being
      // filled or reported.
      continue;
    }
    // A target whose symbol cannot be recorded stays unlinked: the link could
    // not be written again.
    String text;
    if (!composeSymbol(text, parts.database.c_str(), parts.name.c_str())) {
      solved = false;
      continue;
    }
    if (e.object != nullptr) {
      const ClassObject* required = e.field != nullptr ? e.field->getTargetClass() : e.arrayField->getElementClass();
      // The field is written through a plain Object pointer, so the class is checked first; an
      // object without a class counts as a mismatch.
      if (target->getClass() != nullptr && target->getClass()->isSubClassOf(required)) {
        if (e.field != nullptr) {
          e.field->set(e.object, target);
        } else {
          e.arrayField->setByIndex(e.object, e.index, target);
        }
      } else {
        diagnosis(vud::EL_ERROR, "ObjectDatabase : type mismatch %s = class <%s>, expected <%s>\n", e.symbol.c_str(),
                  target->getClass() != nullptr ? target->getClass()->getClassName() : "",
                  required != nullptr ? required->getClassName() : "");
      }
    }
    setImportSymbol(target, parts.name.c_str(), parts.database.c_str());
    // The entry stays in the list. The null object makes a later call skip both the field write
    // and the report for it.
    e.object = nullptr;
  }
  // Lets getRootObject return object 0 again. Nothing is cleared on failure, as
  // appendUnsolvedSymbol already did that.
  if (solved) _bSolved = true;
  return solved;
}

bool ObjectDatabase::addObjectOne(Object* object) {
  if (object == nullptr || getImportObjectId(object) != -1 || getObjectId(object) != -1) return false;
  s32 id = static_cast<s32>(_vecObject.getSize());
  if (!_vecObject.append(object)) return false;
  if (!_indexObject.insert(object, id)) {
    // Takes the append back, so that the list and the index keep the same objects and the next id
    // is still the list's size.
    _vecObject.setSize(static_cast<u32>(id));
    return false;
  }
  object->link();
  if (object->getClass() != nullptr) addClassRecursive(object->getClass());
  return true;
}

void ObjectDatabase::addObjectRecursive(Object* root) {
  // Depth first, each object before the objects it links to, with a stack of
  // our own: a long chain of links must not exhaust the call stack. Links are
  // pushed in reverse so that they come off in field order.
  Extensible<Object*, 64u> stack;
  stack.append(root);
  Extensible<Object*, 64u> links;
  while (stack.getSize() != 0) {
    Object* object = stack[stack.getSize() - 1];
    stack.setSize(stack.getSize() - 1);
    // Also refuses objects already listed, which ends cycles: with A linking to B and B to A, the
    // second A is dropped and its links are not pushed again.
    if (!addObjectOne(object)) continue;
    links.trunc();
    // Collects links from the most derived class up to the root class, so inherited links follow
    // the class's own.
    for (const ClassObject* cls = object->getClass(); cls != nullptr; cls = cls->getSuperClass()) {
      for (const FieldObject* f = cls->getFirstField(); f != nullptr; f = f->getNext()) {
        if (f->getKind() == FieldObject::KIND_OBJECT) {
          links.append(static_cast<const ObjectFieldAbstract*>(f)->get(object));
        } else if (f->getKind() == FieldObject::KIND_OBJECT_ARRAY) {
          const auto* array = static_cast<const ObjectArrayFieldAbstract*>(f);
          for (int i = 0; i < array->getArraySize(object); ++i) links.append(array->getByIndex(object, i));
        }
      }
    }
    // Testing before the decrement lets the unsigned index run from size - 1 down to 0 and skips
    // an empty list. Links B, C are pushed as C, B, and B comes off first.
    for (u32 i = links.getSize(); i-- > 0;) {
      if (links[i] != nullptr) stack.append(links[i]);
    }
  }
}

void ObjectDatabase::addClassRecursive(const ClassObject* cls) {
  if (cls == nullptr) return;
  // The super class goes in first and gets the lower number: in an empty table the root class gets
  // 0 and a class derived from it 1.
  if (cls->getSuperClass() != nullptr) addClassRecursive(cls->getSuperClass());
  if (_treeClass.find(cls) != -1) return;
  _treeClass.insert(cls, _treeClass.getSize());
  if (cls->getLibrary() != nullptr) addLibrary(cls->getLibrary());
}

void ObjectDatabase::addLibrary(const LibraryBase* library) {
  // A listed library keeps its entry, so a version stored by setLocalLibraryVersion is not
  // overwritten.
  if (library == nullptr || _treeLibrary.find(library) != -1) return;
  _treeLibrary.insert(library, library->getVersion());
}

String ObjectDatabase::generateDependMetaString() const {
  String result;
  Tree<String, s32> seen;
  for (s32 i = 0; i < _treeImport.getSize(); ++i) {
    SymbolParts parts = splitSymbol(_treeImport.getValue(i).c_str());
    if (seen.insert(parts.database, i) == -1) continue;
    // The current part is already counted, so a size of 1 means it is the first and needs no
    // separator.
    if (seen.getSize() > 1) result += String(";");
    result += parts.database;
  }
  return result;
}

void ObjectDatabase::setMetaInfo(const char* name, const char* value) {
  if (name == nullptr) return;
  // A name that matches no kind changes nothing.
  for (int kind = METAINFO_COPYRIGHT; kind < METAINFO_COUNT; ++kind) {
    if (std::strcmp(name, _metaStringTable[kind]) == 0) {
      _strMetaInfo[kind].set(value);
      return;
    }
  }
}

const char* ObjectDatabase::getMetaInfoName(METAINFO kind) {
  // As unsigned, a negative kind becomes a large number, so one comparison covers both ends of the
  // range.
  return static_cast<unsigned>(kind) < METAINFO_COUNT ? _metaStringTable[kind] : "";
}

}  // namespace palvoren
