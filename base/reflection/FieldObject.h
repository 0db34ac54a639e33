// Field objects: one per reflected member of a class. A field object names the
// member and initialises, releases, copies, writes and reads it in any object
// of its class. The four kinds are abstract classes of their own:
//
//   PrimitiveFieldAbstract    one value, written through a primitive operator
//   ArrayFieldAbstract        a palvoren::Vector of values
//   ObjectFieldAbstract       a link (pointer) to one reflected object
//   ObjectArrayFieldAbstract  a palvoren::ObjectVector of links
//
// Field objects are made while their class registers and are read-only
// afterwards, so any number of threads may use them on different objects that
// share no linked objects.
#pragma once

#include "base/reflection/ClassObject.h"

namespace palvoren {

class PrimitiveOperator;

// One element of an array of a value type whose file image is its scalars'
// bytes: the scalars in file order, each with its size (1, 2 or 4 bytes) and
// its offset in the element in memory, together covering the element's
// memory without a gap. A file's array can then be read whole and each
// scalar put in place (swapped by itself when the file's byte order is the
// other one); `inOrder` when the file order is the memory order, so that
// the bytes need no moving.
struct PlainImageLayout {
  int elementSize;
  int scalarCount;
  const unsigned char* scalarSizes;
  const unsigned short* scalarOffsets;
  bool inOrder;
};

class FieldObject : public Object {
  PALVOREN_CLASS(FieldObject, Object)

 public:
  enum Kind { KIND_NONE, KIND_PRIMITIVE, KIND_OBJECT, KIND_ARRAY, KIND_OBJECT_ARRAY };

  // 1 when the member is required in a file, 0 when optional.
  virtual int getFieldRequirement() const = 0;
  // Bytes of the member's value in a binary object file; 0 when it varies.
  virtual int getStorageSize() const = 0;
  virtual void cultivate(Object* object) const = 0;
  virtual void uncultivate(Object* object) const = 0;
  // Both do nothing when target and source are the same object.
  virtual void shallowCopy(Object* target, const Object* source) const = 0;
  virtual void deepCopy(Object* target, const Object* source) const = 0;

  void postCreate() override;
  // Takes the field out of its owner's list, then frees both names.
  void preDestroy() override;

  // Stores a copy of the name.
  void setFieldName(const char* name);
  // Stores a copy of the part after the last ':' ("palvoren::String" is kept
  // as "String").
  void setTypeName(const char* name);
  const char* getFieldName() const { return pszFieldName; }
  const char* getTypeName() const { return pszTypeName; }
  ClassObject* getOwner() const { return pOwner; }
  FieldObject* getNext() const { return pNext; }
  // The kind, fixed by the kind's postCreate.
  Kind getKind() const { return eKind; }

 protected:
  Kind eKind = KIND_NONE;

 private:
  friend class ClassObject;

  char* pszFieldName = nullptr;
  char* pszTypeName = nullptr;
  ClassObject* pOwner = nullptr;
  FieldObject* pNext = nullptr;
};

class PrimitiveFieldAbstract : public FieldObject {
  PALVOREN_CLASS(PrimitiveFieldAbstract, FieldObject)

 public:
  void postCreate() override;
  // Write / read the member's value; false when the operator's error state
  // (or, for reading, its short-read mark) is set afterwards.
  virtual bool dump(const Object* object, PrimitiveOperator& op) const = 0;
  virtual bool restore(Object* object, PrimitiveOperator& op) const = 0;
};

class ArrayFieldAbstract : public FieldObject {
  PALVOREN_CLASS(ArrayFieldAbstract, FieldObject)

 public:
  void postCreate() override;
  void preDestroy() override;
  int getStorageSize() const override { return 0; }

  // Size of one element in memory.
  virtual int getPrimitiveSize() const = 0;
  // Bytes of one element in a file; 0 when that varies.
  virtual int getElementStorageSize() const { return 0; }
  virtual int getArraySize(const Object* object) const = 0;
  // Replaces the array by `count` fresh elements (none for count <= 0). When
  // memory runs out the array is left empty.
  virtual void setArraySize(Object* object, int count) const = 0;
  // As setArraySize for a caller that then writes all `count` elements: an
  // array of plain values may leave them unset until then.
  virtual void setArraySizeForOverwrite(Object* object, int count) const { setArraySize(object, count); }
  virtual bool dumpByIndex(const Object* object, int index, PrimitiveOperator& op) const = 0;
  virtual bool restoreByIndex(Object* object, int index, PrimitiveOperator& op) const = 0;
  // The element's layout when its file image is its scalars' bytes (the
  // binary reader reads such arrays whole), else null.
  virtual const PlainImageLayout* plainImage() const { return nullptr; }
  // The first of the first `count` elements when they lie one after another
  // in memory, else null.
  virtual void* contiguousElements(Object*, int) const { return nullptr; }

  // Stores the element type name reduced like setTypeName.
  void setArgTypeName(const char* name);
  const char* getArgTypeName() const { return pszArgTypeName; }

 private:
  char* pszArgTypeName = nullptr;
};

class ObjectFieldAbstract : public FieldObject {
  PALVOREN_CLASS(ObjectFieldAbstract, FieldObject)

 public:
  void postCreate() override;
  // A link is a 16-bit object number in a file.
  int getStorageSize() const override { return 2; }

  // True when the member holds a reference on its target.
  virtual bool isStrongLink() const = 0;
  virtual Object* get(const Object* object) const = 0;
  // Replaces the link (a strong link links the new target, unlinks the old).
  virtual void set(Object* object, Object* target) const = 0;
  // Address of the member's pointer: the file reader's fix-up slot.
  virtual Object** getFieldPointer(Object* object) const = 0;

  // True when the class is the target class or derives from it.
  bool isTypeSafe(const ClassObject* cls) const;
  bool isTypeSafe(const Object* object) const;
  ClassObject* getTargetClass() const { return pTargetClass; }

 protected:
  ClassObject* pTargetClass = nullptr;
};

class ObjectArrayFieldAbstract : public FieldObject {
  PALVOREN_CLASS(ObjectArrayFieldAbstract, FieldObject)

 public:
  void postCreate() override;
  void preDestroy() override;
  int getStorageSize() const override { return 0; }

  virtual bool isStrongLink() const = 0;
  virtual Object* getByIndex(Object* object, int index) const = 0;
  virtual const Object* getByIndex(const Object* object, int index) const = 0;
  virtual void setByIndex(Object* object, int index, Object* element) const = 0;
  virtual int getArraySize(const Object* object) const = 0;
  // Replaces the array by `count` null links (a strong array unlinks the old
  // elements). When memory runs out the array is left empty.
  virtual void setArraySize(Object* object, int count) const = 0;
  virtual Object** getFieldPointerByIndex(Object* object, int index) const = 0;

  // Stores the element class name whole.
  void setArgTypeName(const char* name);
  const char* getArgTypeName() const { return pszArgTypeName; }
  bool isTypeSafe(const ClassObject* cls) const;
  bool isTypeSafe(const Object* object) const;
  ClassObject* getElementClass() const { return pElementClass; }

 protected:
  ClassObject* pElementClass = nullptr;

 private:
  char* pszArgTypeName = nullptr;
};

}  // namespace palvoren
