// The declaration kit of reflected classes. A class states each reflected
// member once, in the field list of its definition; registration, initial
// values, release, copies, clones and file transfer all follow from that list.
//
// Header:
//
//   class Track : public palvoren::Object {
//     PALVOREN_CLASS(Track, palvoren::Object)
//    public:
//     s32 m_id;
//     float m_speed;
//     palvoren::String m_name;
//     palvoren::Vector<u16> m_keys;
//     Track* m_next;                                   // a link
//     palvoren::ObjectVector<Track, true> m_children;  // strong links
//   };
//
// One source file, inside the class's namespace:
//
//   PALVOREN_DEFINE_CLASS(Track, "game::Track", LibGame,
//     PALVOREN_VALUE(m_id, "s32", 1, 0),
//     PALVOREN_VALUE(m_speed, "float", 0, 1.0f),
//     PALVOREN_VALUE(m_name, "palvoren::String", 0, ""),
//     PALVOREN_ARRAY(m_keys, "u16", 0),
//     PALVOREN_LINK(m_next, palvoren::WEAK, 0),
//     PALVOREN_LINKS(m_children, "Track", 0))
//
// The columns are those of a class's field table: member, type name as the
// declaring code writes it (for arrays the element type, for link arrays the
// element class), requirement flag (1 required in files, 0 optional), and for
// values the initial value (an expression assigned to the member; wrap one
// that contains commas in parentheses). The list order is the field order of
// files and of every walk over the fields. A class with no reflected members
// leaves the list out.
//
// Member types: any value type described by ValueTypeInfo (PrimitiveField.h),
// palvoren::Vector of such a type, a pointer to a reflected class,
// palvoren::ObjectVector of a reflected class. Abstract C++ classes register
// as abstract reflected classes (no objects are made of them).
#pragma once

#include <type_traits>

#include "base/reflection/ClassObject.h"
#include "base/reflection/FieldObject.h"
#include "base/reflection/LibraryBase.h"
#include "base/reflection/ObjectSystem.h"
#include "base/reflection/PrimitiveField.h"
#include "base/reflection/SelfRegister.h"
#include "base/reflection/Vector.h"

namespace palvoren {

enum LinkStrength : bool { WEAK = false, STRONG = true };

// One row of a class's field list. The last row of a list has no name.
struct FieldDesc {
  const char* name = nullptr;       // member name
  const char* typeName = nullptr;   // declared type (element type for arrays)
  s32 requirement = 0;              // getFieldRequirement
  bool strong = false;              // links: holds a reference
  ClassObject* (*kindClass)() = nullptr;       // registers the kind's class
  TypedClassObject::Construct make = nullptr;  // constructs the field object
  void* (*access)(Object*) = nullptr;          // address of the member
  void (*init)(void*) = nullptr;               // stores the initial value
  ClassObject* (*target)() = nullptr;          // registers the linked class
};

// Registers a class object under the class in *superHolder (the library
// first), once; used by registerClassOf.
void registerClassObject(ClassObject** holder, TypedClassObject::Construct construct, const char* name,
                         LibraryBase* (*library)(), const FieldDesc* fields, ClassObject* const* superHolder);

template <typename T>
void registerClassOf(const char* name, LibraryBase* (*library)()) {
  T::Super::registerClass();
  TypedClassObject::Construct construct = nullptr;
  if constexpr (!std::is_abstract_v<T>) construct = &ClassAccess::construct<T>;
  registerClassObject(&T::__pClassObject, construct, name, library, T::__fieldTable, &T::Super::__pClassObject);
}

template <typename K>
ClassObject* kindClassOf() {
  K::registerClass();
  return K::getClassObject();
}

template <typename M>
Object* makeMember(const void* desc) {
  void* block = Platform::raw_malloc(sizeof(M));
  return block != nullptr ? ::new (block) M(static_cast<const FieldDesc*>(desc)) : nullptr;
}

// A member holding one value.
template <typename T>
class ValueMember final : public PrimitiveField<T> {
 public:
  explicit ValueMember(const FieldDesc* desc) : pDesc(desc) {}

  void postCreate() override {
    PrimitiveFieldAbstract::postCreate();
    this->setFieldName(pDesc->name);
    this->setTypeName(pDesc->typeName);
  }
  int getFieldRequirement() const override { return pDesc->requirement; }
  const T* get(const Object* object) const override {
    return static_cast<const T*>(pDesc->access(const_cast<Object*>(object)));
  }
  T* get(Object* object) const override { return static_cast<T*>(pDesc->access(object)); }
  void set(Object* object, const T& value) const override { *get(object) = value; }
  void cultivate(Object* object) const override { pDesc->init(get(object)); }
  void uncultivate(Object*) const override {}
  void shallowCopy(Object* target, const Object* source) const override {
    if (target != source) *get(target) = *get(source);
  }
  void deepCopy(Object* target, const Object* source) const override { shallowCopy(target, source); }

 private:
  const FieldDesc* pDesc;
};

// A member holding a palvoren::Vector of values.
template <typename T>
class ArrayMember final : public ArrayField<T> {
 public:
  explicit ArrayMember(const FieldDesc* desc) : pDesc(desc) {}

  void postCreate() override {
    ArrayFieldAbstract::postCreate();
    this->setFieldName(pDesc->name);
    this->setTypeName("palvoren::Vector");
    this->setArgTypeName(pDesc->typeName);
  }
  int getFieldRequirement() const override { return pDesc->requirement; }
  int getArraySize(const Object* object) const override { return vec(object)->getSize(); }
  void setArraySize(Object* object, int count) const override { vec(object)->setSize(count); }
  void setArraySizeForOverwrite(Object* object, int count) const override {
    vec(object)->setSizeForOverwrite(count);
  }
  const T* getByIndex(const Object* object, int index) const override { return &(*vec(object))[index]; }
  T* getByIndex(Object* object, int index) const override { return &(*vec(object))[index]; }
  void setByIndex(Object* object, int index, const T& value) const override { (*vec(object))[index] = value; }
  // The member's own construction and destruction make and free the array.
  void cultivate(Object*) const override {}
  void uncultivate(Object*) const override {}
  void shallowCopy(Object* target, const Object* source) const override {
    if (target != source) vec(target)->assign(*vec(source));
  }
  void deepCopy(Object* target, const Object* source) const override { shallowCopy(target, source); }

 private:
  Vector<T>* vec(const Object* object) const {
    return static_cast<Vector<T>*>(pDesc->access(const_cast<Object*>(object)));
  }
  const FieldDesc* pDesc;
};

// A member holding a pointer to a reflected object.
class LinkMember final : public ObjectFieldAbstract {
 public:
  explicit LinkMember(const FieldDesc* desc) : pDesc(desc) {}

  void postCreate() override;
  int getFieldRequirement() const override { return pDesc->requirement; }
  bool isStrongLink() const override { return pDesc->strong; }
  Object* get(const Object* object) const override { return *slot(object); }
  void set(Object* object, Object* target) const override;
  Object** getFieldPointer(Object* object) const override { return slot(object); }
  void cultivate(Object* object) const override { *slot(object) = nullptr; }
  void uncultivate(Object* object) const override;
  void shallowCopy(Object* target, const Object* source) const override;
  void deepCopy(Object* target, const Object* source) const override;

 private:
  Object** slot(const Object* object) const {
    return static_cast<Object**>(pDesc->access(const_cast<Object*>(object)));
  }
  const FieldDesc* pDesc;
};

// A member holding a palvoren::ObjectVector.
// Not final: a record may trace the stores into one of its link arrays.
class LinksMember : public ObjectArrayFieldAbstract {
 public:
  explicit LinksMember(const FieldDesc* desc) : pDesc(desc) {}

  void postCreate() override;
  int getFieldRequirement() const override { return pDesc->requirement; }
  bool isStrongLink() const override { return pDesc->strong; }
  Object* getByIndex(Object* object, int index) const override { return vec(object)->getAt(index); }
  const Object* getByIndex(const Object* object, int index) const override { return vec(object)->getAt(index); }
  void setByIndex(Object* object, int index, Object* element) const override {
    vec(object)->setAt(index, element, pDesc->strong);
  }
  int getArraySize(const Object* object) const override { return vec(object)->getSize(); }
  void setArraySize(Object* object, int count) const override { vec(object)->setSize(count, pDesc->strong); }
  Object** getFieldPointerByIndex(Object* object, int index) const override { return vec(object)->slot(index); }
  // The member's own construction and destruction make and release the array.
  void cultivate(Object*) const override {}
  void uncultivate(Object*) const override {}
  void shallowCopy(Object* target, const Object* source) const override;
  void deepCopy(Object* target, const Object* source) const override;

 private:
  ObjectVectorBase* vec(const Object* object) const {
    return static_cast<ObjectVectorBase*>(pDesc->access(const_cast<Object*>(object)));
  }
  const FieldDesc* pDesc;
};

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<Vector<T>> : std::true_type {
  using Element = T;
};
template <typename T>
struct IsObjectVector : std::false_type {};
template <typename T, bool kStrong>
struct IsObjectVector<ObjectVector<T, kStrong>> : std::true_type {
  using Element = T;
};

template <typename M>
constexpr FieldDesc valueField(const char* name, const char* typeName, s32 requirement, void* (*access)(Object*),
                               void (*init)(void*)) {
  static_assert(!IsVector<M>::value && !IsObjectVector<M>::value && !std::is_pointer_v<M>,
                "arrays and links are declared with PALVOREN_ARRAY, PALVOREN_LINK, PALVOREN_LINKS");
  return FieldDesc{name, typeName, requirement, false, &kindClassOf<PrimitiveField<M>>,
                   &makeMember<ValueMember<M>>, access, init, nullptr};
}

template <typename M>
constexpr FieldDesc arrayField(const char* name, const char* elementName, s32 requirement,
                               void* (*access)(Object*)) {
  static_assert(IsVector<M>::value, "PALVOREN_ARRAY takes a palvoren::Vector member");
  using T = typename IsVector<M>::Element;
  return FieldDesc{name, elementName, requirement, false, &kindClassOf<ArrayField<T>>,
                   &makeMember<ArrayMember<T>>, access, nullptr, nullptr};
}

template <typename M>
constexpr FieldDesc linkField(const char* name, LinkStrength strength, s32 requirement, void* (*access)(Object*)) {
  static_assert(std::is_pointer_v<M> && std::is_base_of_v<Object, std::remove_pointer_t<M>>,
                "PALVOREN_LINK takes a pointer to a reflected class");
  using T = std::remove_pointer_t<M>;
  return FieldDesc{name, "ObjectId", requirement, strength == STRONG, &kindClassOf<ObjectFieldAbstract>,
                   &makeMember<LinkMember>, access, nullptr, &kindClassOf<T>};
}

template <typename M>
constexpr FieldDesc linksField(const char* name, const char* elementName, s32 requirement,
                               void* (*access)(Object*)) {
  static_assert(IsObjectVector<M>::value, "PALVOREN_LINKS takes a palvoren::ObjectVector member");
  using T = typename IsObjectVector<M>::Element;
  static_assert(std::is_base_of_v<Object, T>, "PALVOREN_LINKS takes links to a reflected class");
  return FieldDesc{name, elementName, requirement, M::kIsStrong, &kindClassOf<ObjectArrayFieldAbstract>,
                   &makeMember<LinksMember>, access, nullptr, &kindClassOf<T>};
}

}  // namespace palvoren

#define PALVOREN_MEMBER_ACCESS_(member, Expression) \
  [](::palvoren::Object* object) -> void* { return Expression(&static_cast<Self*>(object)->member); }
#define PALVOREN_AS_IS_(pointer) pointer
#define PALVOREN_AS_LINK_SLOT_(pointer) reinterpret_cast<::palvoren::Object**>(pointer)
#define PALVOREN_AS_LINK_VECTOR_(pointer) static_cast<::palvoren::ObjectVectorBase*>(pointer)

#define PALVOREN_VALUE(member, typeName, required, initial)                                      \
  ::palvoren::valueField<decltype(Self::member)>(#member, typeName, required,                    \
                                                 PALVOREN_MEMBER_ACCESS_(member, PALVOREN_AS_IS_), \
                                                 [](void* p) { *static_cast<decltype(Self::member)*>(p) = initial; })

#define PALVOREN_ARRAY(member, elementTypeName, required)                       \
  ::palvoren::arrayField<decltype(Self::member)>(#member, elementTypeName, required, \
                                                 PALVOREN_MEMBER_ACCESS_(member, PALVOREN_AS_IS_))

#define PALVOREN_LINK(member, strength, required)                          \
  ::palvoren::linkField<decltype(Self::member)>(#member, strength, required, \
                                                PALVOREN_MEMBER_ACCESS_(member, PALVOREN_AS_LINK_SLOT_))

#define PALVOREN_LINKS(member, elementClassName, required)                         \
  ::palvoren::linksField<decltype(Self::member)>(#member, elementClassName, required, \
                                                 PALVOREN_MEMBER_ACCESS_(member, PALVOREN_AS_LINK_VECTOR_))

// Defines the reflection members declared by PALVOREN_CLASS and the class's
// registrar. Use it once, in a source file, inside the class's namespace.
#define PALVOREN_DEFINE_CLASS(Class, NameText, Library, ...)           \
  PALVOREN_DEFINE_CLASS_MEMBERS(Class, NameText, Library, __VA_ARGS__) \
  static ::palvoren::ClassRegister<Class> PALVOREN_CONCAT(__gClassRegister, __COUNTER__);

// The members alone, for families of classes generated from one list, whose
// registrars are declared apart with names and an order of their own.
#define PALVOREN_DEFINE_CLASS_MEMBERS(Class, NameText, Library, ...)                                       \
  ::palvoren::ClassObject* Class::__pClassObject = nullptr;                                                \
  const ::palvoren::FieldDesc Class::__fieldTable[] = {__VA_OPT__(__VA_ARGS__, )::palvoren::FieldDesc{}}; \
  void Class::registerClass() { ::palvoren::registerClassOf<Class>(NameText, &Library::getLibrary); }     \
  ::palvoren::ClassObject* Class::getClassObject() { return ::palvoren::usableClass(__pClassObject); }     \
  Class* Class::dynamicCast(::palvoren::Object* object) {                                                  \
    return static_cast<Class*>(::palvoren::castTo(getClassObject(), object));                              \
  }                                                                                                        \
  const Class* Class::dynamicCast(const ::palvoren::Object* object) {                                      \
    return dynamicCast(const_cast<::palvoren::Object*>(object));                                           \
  }
