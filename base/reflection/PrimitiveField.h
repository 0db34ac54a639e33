// The value field templates: PrimitiveField<T> (one value of type T) and
// ArrayField<T> (a palvoren::Vector of T). Each instance is a registered,
// abstract class named "palvoren::PrimitiveField<name>" / "palvoren::
// ArrayField<name>", registered when the first member of its type registers.
// Its class object is kept in PrimitiveField_<T>::__pClassObject /
// ArrayField_<T>::__pClassObject.
//
// A value type takes part by describing itself with ValueTypeInfo: the name of
// its instances, the bytes its stream operators write (0 when that varies) and
// the library that registers its instances. The library's eleven built-in
// types are described here; other libraries use PALVOREN_VALUE_TYPE next to
// their `operator<<` / `operator>>` on palvoren::PrimitiveOperator.
#pragma once

#include "base/reflection/FieldObject.h"
#include "base/reflection/LibraryBase.h"
#include "base/reflection/PrimitiveOperator.h"
#include "base/reflection/String.h"
#include "base/reflection/Vector.h"

namespace palvoren {

template <typename T>
struct ValueTypeInfo;  // described per value type

// Specialised by a library for value types whose file image is their
// scalars' bytes (see PlainImageLayout): layout() answers the element's
// layout, or null when the type does not hold it after all.
template <typename T>
struct PlainImage {
  static const PlainImageLayout* layout() { return nullptr; }
};

#define PALVOREN_VALUE_TYPE(Type, NameText, StorageSize, Library)          \
  template <>                                                            \
  struct palvoren::ValueTypeInfo<Type> {                                 \
    static constexpr const char* kName = NameText;                       \
    static constexpr int kStorageSize = StorageSize;                     \
    static ::palvoren::LibraryBase* library() { return Library::getLibrary(); } \
  };

// The built-in value types: one row per type (name, storage size).
#define PALVOREN_BUILTIN_VALUE_TYPES(X) \
  X(vud::Long, "signed long", 4)        \
  X(vud::ULong, "unsigned long", 4)     \
  X(s32, "s32", 4)                      \
  X(u32, "u32", 4)                      \
  X(s16, "s16", 2)                      \
  X(u16, "u16", 2)                      \
  X(s8, "s8", 1)                        \
  X(u8, "u8", 1)                        \
  X(float, "float", 4)                  \
  X(bool, "bool", 1)                    \
  X(String, "palvoren::String", 0)

#define PALVOREN_DESCRIBE_BUILTIN(Type, NameText, StorageSize) \
  template <>                                                  \
  struct ValueTypeInfo<Type> {                                 \
    static constexpr const char* kName = NameText;             \
    static constexpr int kStorageSize = StorageSize;           \
    static LibraryBase* library() { return Libpalvoren::getLibrary(); } \
  };
PALVOREN_BUILTIN_VALUE_TYPES(PALVOREN_DESCRIBE_BUILTIN)
#undef PALVOREN_DESCRIBE_BUILTIN

// Registers a template instance under its abstract kind (once) and returns its
// class object; null while the library is stopped.
ClassObject* registerTemplateInstance(ClassObject** holder, ClassObject* kind, const char* templateName,
                                      const char* argumentName, LibraryBase* library);

// Holders of the instances' class objects.
template <typename T>
struct PrimitiveField_ {
  static inline ClassObject* __pClassObject = nullptr;
};
template <typename T>
struct ArrayField_ {
  static inline ClassObject* __pClassObject = nullptr;
};

// The statics every field template instance has: registration under its
// abstract kind, its class object, and the casts.
template <typename Self, typename Kind, typename Holder, typename T>
class FieldTemplate : public Kind {
 public:
  static void registerClass() {
    Kind::registerClass();
    registerTemplateInstance(&Holder::__pClassObject, Kind::getClassObject(), Self::kTemplateName,
                             ValueTypeInfo<T>::kName, ValueTypeInfo<T>::library());
  }
  // Null before the instance is registered.
  static ClassObject* getClassObject() { return Holder::__pClassObject; }
  static void unregisterClass() { Holder::__pClassObject = nullptr; }
  static Self* dynamicCast(Object* object) { return static_cast<Self*>(castTo(getClassObject(), object)); }
  static const Self* dynamicCast(const Object* object) { return dynamicCast(const_cast<Object*>(object)); }
};

template <typename T>
class PrimitiveField : public FieldTemplate<PrimitiveField<T>, PrimitiveFieldAbstract, PrimitiveField_<T>, T> {
 public:
  static constexpr const char* kTemplateName = "palvoren::PrimitiveField";

  virtual const T* get(const Object* object) const = 0;
  virtual T* get(Object* object) const = 0;
  virtual void set(Object* object, const T& value) const = 0;

  int getStorageSize() const override { return ValueTypeInfo<T>::kStorageSize; }
  bool dump(const Object* object, PrimitiveOperator& op) const override {
    op << *get(object);
    return op.getError() == 0;
  }
  bool restore(Object* object, PrimitiveOperator& op) const override {
    op >> *get(object);
    return op.getError() == 0 && !op.hasShortRead();
  }
};

template <typename T>
class ArrayField : public FieldTemplate<ArrayField<T>, ArrayFieldAbstract, ArrayField_<T>, T> {
 public:
  static constexpr const char* kTemplateName = "palvoren::ArrayField";

  virtual const T* getByIndex(const Object* object, int index) const = 0;
  virtual T* getByIndex(Object* object, int index) const = 0;
  virtual void setByIndex(Object* object, int index, const T& value) const = 0;

  int getPrimitiveSize() const override { return static_cast<int>(sizeof(T)); }
  int getElementStorageSize() const override { return ValueTypeInfo<T>::kStorageSize; }
  bool dumpByIndex(const Object* object, int index, PrimitiveOperator& op) const override {
    op << *getByIndex(object, index);
    return op.getError() == 0;
  }
  bool restoreByIndex(Object* object, int index, PrimitiveOperator& op) const override {
    op >> *getByIndex(object, index);
    return op.getError() == 0 && !op.hasShortRead();
  }
  const PlainImageLayout* plainImage() const override { return PlainImage<T>::layout(); }
  void* contiguousElements(Object* object, int count) const override {
    T* first = getByIndex(object, 0);
    return count > 0 && getByIndex(object, count - 1) == first + (count - 1) ? first : nullptr;
  }
};

}  // namespace palvoren
