// palvoren::Object: the base of every reflected object. An object carries a
// reference count and the class object of its most derived class; it is made
// and destroyed only through its class object (ClassObject::_create and
// destroy), which give every reflected member its initial value and release
// what the members hold.
//
// Reference counts are plain, non-atomic integers. Rule of use: one object is
// never linked or unlinked from two threads at once. Background loads build a
// whole graph on one thread and hand it over as a whole.
#pragma once

#include "base/reflection/Core.h"

namespace palvoren {

class ClassObject;
class ObjectSystem;
struct FieldDesc;

class Object : public NonCopyable {
 public:
  // Hooks, in the order of their slots. postCreate runs at the end of
  // creation, preDestroy just before the destructor, postDeserialize after the
  // object was read from a file (0 rejects the object), preSerialize before it
  // is written, userCopy on a copy made by ClassObject::clone.
  virtual void postCreate() {}
  virtual void preDestroy() {}
  virtual int postDeserialize(int version);
  virtual void preSerialize() {}
  virtual void userCopy(const Object* source);
  virtual ~Object() = default;

  // Storage comes from raw_malloc (ClassObject::_create) and goes back here.
  static void operator delete(void* block) { raw_free(block); }

  // Adds one reference; returns the object.
  Object* link() {
    ++slRefCount;
    return this;
  }
  // Drops one reference; the object is destroyed when the count goes from 1 to
  // 0. A count already at 0 or below is only decremented.
  void unlink();
  // Destroys the object at once, whatever its count.
  void destroy();

  s32 getRefCount() const { return slRefCount; }
  // The class object of the most derived class; null until creation ends.
  ClassObject* getClass() const { return pClassObject; }

  // The registry, or null while the library is stopped.
  static ObjectSystem* getObjectSystem() { return __pObjectSystem; }
  static void initializeObjectSystem();
  static void terminateObjectSystem();

  // A bare object made through the root class object.
  static Object* _create();
  static Object* _create(const char* file, int line);

  // The root class "palvoren::Object".
  static void registerClass();
  static void unregisterClass();
  static ClassObject* getClassObject();

  static ObjectSystem* __pObjectSystem;
  static ClassObject* __pClassObject;

 protected:
  Object() = default;

 private:
  friend class ClassObject;
  friend struct ClassAccess;

  s32 slRefCount = 1;
  ClassObject* pClassObject = nullptr;
};

// Construction of reflected classes: class objects make objects through this
// door, so a class may keep its constructor private.
struct ClassAccess {
  template <typename T>
  static Object* construct(const void*);
};

}  // namespace palvoren

// Declares the reflection members of a class, at the top of its body:
//
//   class Node : public palvoren::Object {
//     PALVOREN_CLASS(Node, palvoren::Object)
//    public:
//     Node* m_next;
//   };
//
// and the class is defined once in a source file with PALVOREN_DEFINE_CLASS
// (ReflectionKit.h), which lists its reflected fields. Leaves the access at
// private.
#define PALVOREN_CLASS(Class, Base)                                     \
 public:                                                                \
  using Self = Class;                                                   \
  using Super = Base;                                                   \
  static ::palvoren::ClassObject* __pClassObject;                       \
  static const ::palvoren::FieldDesc __fieldTable[];                    \
  /* Registers the class (its super class and library first) once. */  \
  static void registerClass();                                          \
  /* The class object, or null before registration. */                 \
  static ::palvoren::ClassObject* getClassObject();                     \
  static Class* dynamicCast(::palvoren::Object* object);                \
  static const Class* dynamicCast(const ::palvoren::Object* object);    \
                                                                        \
 private:                                                               \
  friend struct ::palvoren::ClassAccess;
