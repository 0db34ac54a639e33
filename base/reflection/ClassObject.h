// palvoren::ClassObject: the run-time description of one reflected class:
// its name, library, place in the class tree and the list of its own fields.
// Class objects belong to the registry (ObjectSystem) from registration until
// the registry is destroyed.
//
// The base class is also the class object of palvoren::Object itself (named
// "palvoren::Object"). Every other class is described by a TypedClassObject,
// which knows how to construct an object of its class.
//
// Thread rules: class objects are built on the main thread during start-up and
// only read afterwards; creating, copying and destroying objects touches only
// the objects involved.
#pragma once

#include <new>

#include "base/reflection/Object.h"

namespace palvoren {

class FieldObject;
class LibraryBase;

class ClassObject : public NonCopyable {
 public:
  // Named "palvoren::Object", in the palvoren library, with no super class,
  // sub classes or fields.
  ClassObject();
  // Frees the name. The root class object also clears Object::__pClassObject.
  virtual ~ClassObject();

  virtual int getClassRequirement() const { return 1; }
  virtual bool isConcrete() const { return true; }
  virtual Object* dynamicCast(Object* object) const { return object; }
  virtual const Object* dynamicCast(const Object* object) const { return object; }
  // A new object with reference count 1 owned by the caller, or null (an
  // abstract class, or memory exhausted).
  virtual Object* _create();
  virtual Object* _create(const char* file, int line);
  // Runs preDestroy, releases what the members hold, then frees the object.
  virtual void destroy(Object* object);
  // Initialises / releases the members of this class's own level.
  virtual void cultivate(Object* object) const;
  virtual void uncultivate(Object* object) const;
  virtual void registerFields() {}

  // Frees the old name and stores a copy (null stores null).
  void setClassName(const char* name);
  // "templateName<argumentName>", at most 255 characters.
  void setTemplateClassName(const char* templateName, const char* argumentName);
  const char* getClassName() const { return pszClassName; }
  // The name after its last ':' (for traces).
  const char* getShortName() const;

  LibraryBase* getLibrary() const { return pLibrary; }
  void setLibrary(LibraryBase* library) { pLibrary = library; }
  ClassObject* getSuperClass() const { return pSuperClass; }
  ClassObject* getFirstSubClass() const { return pFirstSubClass; }
  ClassObject* getNextSibling() const { return pNextSibling; }
  FieldObject* getFirstField() const { return pFirstField; }

  // Makes this class object the object's class.
  void setRTTI(Object* object) const { object->pClassObject = const_cast<ClassObject*>(this); }
  // True when other is this class or one of its ancestors.
  bool isSubClassOf(const ClassObject* other) const;
  // True when this class is a proper ancestor of other; false for null.
  bool isSuperClassOf(const ClassObject* other) const;
  // The first own field of that name; inherited fields are not searched.
  FieldObject* getFieldByName(const char* name) const;

  // Appends the field to the own field list and makes this class its owner.
  void registerField(FieldObject* field);
  // Takes the field out of the list (it must be in it).
  void unregisterField(FieldObject* field);
  // Destroys the own fields and removes their field classes from the registry.
  void unregisterFields();
  // The same for every sub class first, recursively, then for this class.
  void unregisterFieldsRecursive();

  static void associateClass(ClassObject* super, ClassObject* sub);
  static void dissociateClass(ClassObject* super, ClassObject* sub);

  // A new object of the source's class with every member copied: deep copies
  // clone what strong links hold, shallow copies share it. Null for null.
  static Object* clone(const Object* source, bool deep);
  static void deepCopy(Object* target, const Object* source);
  static void shallowCopy(Object* target, const Object* source);

 protected:
  // The end of every creation: members of every level get their initial
  // values (root level first), the class is set, postCreate runs.
  Object* finishCreate(Object* object, const char* file, int line) const;
  void cultivateLevels(Object* object) const;
  void uncultivateLevels(Object* object) const;

 private:
  static void copyMembers(Object* target, const Object* source, bool deep);

  char* pszClassName = nullptr;
  LibraryBase* pLibrary = nullptr;
  ClassObject* pSuperClass = nullptr;
  ClassObject* pFirstSubClass = nullptr;
  ClassObject* pNextSibling = nullptr;
  FieldObject* pFirstField = nullptr;
};

// The class object of every registered class other than the root: concrete
// classes construct their objects through `construct`, abstract ones make
// nothing. The destructor clears the static pointer that names it.
class TypedClassObject : public ClassObject {
 public:
  using Construct = Object* (*)(const void* context);

  // Null when memory is exhausted.
  static TypedClassObject* make(Construct construct, const void* context, ClassObject** holder);

  bool isConcrete() const override { return pConstruct != nullptr; }
  Object* dynamicCast(Object* object) const override;
  const Object* dynamicCast(const Object* object) const override;
  Object* _create() override { return _create(nullptr, 0); }
  Object* _create(const char* file, int line) override;
  void destroy(Object* object) override;
  void registerFields() override;

  // The fields that registerFields creates: a table ending with an entry
  // without a name, or null for none.
  void setFieldTable(const FieldDesc* table) { pFieldTable = table; }
  const void* getContext() const { return pContext; }

  ~TypedClassObject() override;

 private:
  TypedClassObject(Construct construct, const void* context, ClassObject** holder)
      : pConstruct(construct), pContext(context), ppHolder(holder) {}

  Construct pConstruct;
  const void* pContext;
  ClassObject** ppHolder;
  const FieldDesc* pFieldTable = nullptr;
};

// The value a class's static pointer holds while its class object is built.
inline ClassObject* const kClassBeingRegistered = reinterpret_cast<ClassObject*>(~static_cast<uintptr_t>(0));

// The class object behind a static pointer, null while it is being built.
inline ClassObject* usableClass(ClassObject* holder) {
  return holder == kClassBeingRegistered ? nullptr : holder;
}

// The object when its class is `cls` or derives from it; null otherwise.
inline Object* castTo(const ClassObject* cls, Object* object) {
  return object != nullptr && cls != nullptr && object->getClass() != nullptr &&
                 object->getClass()->isSubClassOf(cls)
             ? object
             : nullptr;
}

// Objects are handled as palvoren::Object pointers everywhere (link slots
// included), so the Object part must lie at the start of every reflected
// object.
template <typename T>
Object* ClassAccess::construct(const void*) {
  void* block = Platform::raw_malloc(sizeof(T));
  if (block == nullptr) return nullptr;
  Object* object = ::new (block) T();
  VUD_ASSERT(static_cast<void*>(object) == block);
  return object;
}

}  // namespace palvoren
