/*
 * Keeps two trees: class names mapped to class objects, and library pointers mapped to version
 * numbers, where -1 marks a library that has been deleted. Removal changes an entry's value and
 * leaves the entry in place, so readers must expect a null class or a negative version. Classes
 * are also linked to each other as super, sub and sibling, and unregisterClass and dump walk those
 * links rather than the name tree.
 */
#include "base/reflection/ObjectSystem.h"

#include <cstring>

#include "base/reflection/FieldObject.h"
#include "base/reflection/LibraryBase.h"
#include "base/reflection/String.h"

namespace palvoren {

bool ObjectSystem::Comp::operator()(const char* a, const char* b) const {
  if (a == nullptr) return b != nullptr;
  if (b == nullptr) return false;
  return std::strcmp(a, b) < 0;
}

ObjectSystem::~ObjectSystem() {
  if (Object::__pClassObject != nullptr) unregisterClass(Object::__pClassObject);
  for (s32 i = 0; i < libraryTree.getSize(); ++i) {
    s32& version = libraryTree.getValue(i);
    if (version < 0) continue;
    // Marked before the delete, so a call to unregisterLibrary for the same library during its
    // destruction returns early instead of deleting it twice.
    version = -1;
    delete const_cast<LibraryBase*>(libraryTree.getKey(i));
  }
  dprintf(1, "ObjectSystem : Finish ObjectSystem\n");
  // The keys are the copies made by registerClass. They go last because unregisterClass still
  // searches the tree by name.
  for (s32 i = 0; i < classTree.getSize(); ++i) raw_free(const_cast<char*>(classTree.getKey(i)));
}

void ObjectSystem::registerClass(ClassObject* cls, ClassObject* super) {
  dprintf(3, "<< registerClass(%p, %p)\n", static_cast<void*>(cls), static_cast<void*>(super));
  // Linking comes before the name check: a class whose name is already taken still joins the
  // hierarchy, and so is dumped and destroyed with it, but getClassByName does not return it.
  if (super != nullptr) ClassObject::associateClass(super, cls);
  const char* name = cls->getClassName();
  if (classTree.find(name) == -1) {
    char* key = copyText(name);
    // A null key is accepted only for a null name. If copying a real name fails, the class stays
    // linked but gets no name entry.
    if (key != nullptr || name == nullptr) {
      // On -1 the tree did not take the key, so the copy is still ours to free.
      if (classTree.insert(key, cls) == -1) raw_free(key);
    }
  }
  dprintf(3, ">> registerClass(%p = [%s], %p)\n", static_cast<void*>(cls), name != nullptr ? name : "",
          static_cast<void*>(super));
}

void ObjectSystem::unregisterClass(ClassObject* cls) {
  if (cls == nullptr) return;
  dprintf(3, "<< unregisterClass(%p = [%s])\n", static_cast<void*>(cls),
          cls->getClassName() != nullptr ? cls->getClassName() : "");
  cls->unregisterFieldsRecursive();
  for (ClassObject* sub = cls->getFirstSubClass(); sub != nullptr;) {
    // Fetched first, because the recursive call unlinks and deletes sub.
    ClassObject* next = sub->getNextSibling();
    unregisterClass(sub);
    sub = next;
  }
  if (cls->getSuperClass() != nullptr) ClassObject::dissociateClass(cls->getSuperClass(), cls);
  // The name stays in the tree (nodes are never removed) but no longer leads
  // to the destroyed class.
  s32 node = classTree.find(cls->getClassName());
  // The entry may belong to another class of the same name. If A and B are both "X" and A came
  // first, destroying B must leave "X" leading to A.
  if (node != -1 && classTree.getValue(node) == cls) classTree.getValue(node) = nullptr;
  dprintf(3, ">> unregisterClass(%p)\n", static_cast<void*>(cls));
  delete cls;
}

ClassObject* ObjectSystem::getClassByName(const char* name) const {
  s32 node = classTree.find(name);
  return node != -1 ? classTree.getValue(node) : nullptr;
}

void ObjectSystem::registerLibrary(LibraryBase* library) {
  if (library == nullptr || libraryTree.find(library) != -1) return;
  // The index is the number of entries before the insert: 0 for the first library, 1 for the
  // second.
  library->setIndex(libraryTree.getSize());
  libraryTree.insert(library, library->getVersion());
}

void ObjectSystem::unregisterLibrary(LibraryBase* library) {
  if (library == nullptr) return;
  s32 node = libraryTree.find(library);
  if (node == -1 || libraryTree.getValue(node) < 0) return;
  libraryTree.getValue(node) = -1;
  delete library;
}

LibraryBase* ObjectSystem::getLibraryByName(const char* name) const {
  if (name == nullptr) return nullptr;
  for (s32 i = 0; i < libraryTree.getSize(); ++i) {
    // The key of a removed entry points to a deleted library, so it must be skipped before
    // getLibraryName is called on it.
    if (libraryTree.getValue(i) < 0) continue;
    auto* library = const_cast<LibraryBase*>(libraryTree.getKey(i));
    if (std::strcmp(library->getLibraryName(), name) == 0) return library;
  }
  return nullptr;
}

namespace {

void recursive_dump(const ClassObject* cls, int depth) {
  for (int i = 0; i < depth; ++i) Platform::printf("  ");
  Platform::printf("+ [ %s ] :", cls->getClassName() != nullptr ? cls->getClassName() : "");
  if (const LibraryBase* library = cls->getLibrary()) {
    Platform::printf(" <%s : ver.%d> :", library->getLibraryName(), library->getVersion());
  } else {
    Platform::printf(" ??? :");
  }
  for (const FieldObject* f = cls->getFirstField(); f != nullptr; f = f->getNext()) {
    Platform::printf(" (%s %s)", f->getFieldName() != nullptr ? f->getFieldName() : "",
                     f->getTypeName() != nullptr ? f->getTypeName() : "");
  }
  Platform::printf("\n");
  for (const ClassObject* sub = cls->getFirstSubClass(); sub != nullptr; sub = sub->getNextSibling()) {
    recursive_dump(sub, depth + 1);
  }
}

}  // namespace

void ObjectSystem::dump() const {
  if (Object::__pClassObject != nullptr) recursive_dump(Object::__pClassObject, 0);
}

}  // namespace palvoren
