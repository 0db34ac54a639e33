// palvoren::ObjectSystem: the registry of every class and library, one
// instance owned through Object::__pObjectSystem. Filled on the main thread at
// start-up; afterwards only read (lookups by loaders on any thread) until the
// library stops. It takes no lock.
#pragma once

#include "base/reflection/ClassObject.h"
#include "base/reflection/Tree.h"

namespace palvoren {

class LibraryBase;

class ObjectSystem : public NonCopyable {
 public:
  // Class-name order: a null name sorts first, two nulls are equal, otherwise
  // strcmp.
  struct Comp {
    bool operator()(const char* a, const char* b) const;
  };

  ObjectSystem() = default;
  // Removes every class (sub classes before their super class, the root
  // last), then deletes every registered library, in registration order.
  ~ObjectSystem();

  // Links cls under super (when given) and enters its name; the first class
  // registered under a name keeps it.
  void registerClass(ClassObject* cls, ClassObject* super);
  // Destroys a class with all its fields and sub classes.
  void unregisterClass(ClassObject* cls);
  // The class registered under that name, or null.
  ClassObject* getClassByName(const char* name) const;

  // Null is ignored; a library is registered once.
  void registerLibrary(LibraryBase* library);
  // Deletes the library object and marks its entry removed.
  void unregisterLibrary(LibraryBase* library);
  // The first registered (not removed) library of that name, or null.
  LibraryBase* getLibraryByName(const char* name) const;
  s32 getNumLibraries() const { return libraryTree.getSize(); }

  // Prints the class tree from "palvoren::Object" to standard output.
  void dump() const;

 private:
  // Names are keyed by a copy of their own, so a lookup never reads the name
  // of a class that was destroyed.
  Tree<const char*, ClassObject*, Comp> classTree;
  Tree<const LibraryBase*, s32> libraryTree;
};

}  // namespace palvoren
