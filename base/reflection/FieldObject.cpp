/*
 * Implements the shared part of field objects: their names, their kind, their tie to the owning
 * class and the class checks for links. Setup runs from base to derived and teardown from derived
 * to base, each postCreate and preDestroy calling its parent's.
 */
#include "base/reflection/FieldObject.h"

#include <cstring>

#include "base/reflection/ReflectionKit.h"

namespace palvoren {

PALVOREN_DEFINE_CLASS(FieldObject, "palvoren::FieldObject", Libpalvoren)
PALVOREN_DEFINE_CLASS(PrimitiveFieldAbstract, "palvoren::PrimitiveFieldAbstract", Libpalvoren)
PALVOREN_DEFINE_CLASS(ArrayFieldAbstract, "palvoren::ArrayFieldAbstract", Libpalvoren)
PALVOREN_DEFINE_CLASS(ObjectFieldAbstract, "palvoren::ObjectFieldAbstract", Libpalvoren)
PALVOREN_DEFINE_CLASS(ObjectArrayFieldAbstract, "palvoren::ObjectArrayFieldAbstract", Libpalvoren)

namespace {

// The part after the last ':' ("palvoren::String" -> "String").
const char* lastComponent(const char* name) {
  // A name without a colon is returned whole, and the result points into `name`, so it has to be
  // copied to be kept.
  if (name == nullptr) return nullptr;
  const char* colon = std::strrchr(name, ':');
  return colon != nullptr ? colon + 1 : name;
}

// The old text is freed before the new one is copied, so `text` must not point into the slot's
// current string.
void replaceText(char*& slot, const char* text) {
  Platform::raw_free(slot);
  slot = copyText(text);
}

}  // namespace

// Leaves eKind alone; each kind sets its own after calling this.
void FieldObject::postCreate() {
  pszFieldName = nullptr;
  pszTypeName = nullptr;
  pOwner = nullptr;
  pNext = nullptr;
}

void FieldObject::preDestroy() {
  // A field that was never registered has no owner and skips this step.
  if (pOwner != nullptr) pOwner->unregisterField(this);
  pOwner = nullptr;
  replaceText(pszFieldName, nullptr);
  replaceText(pszTypeName, nullptr);
}

void FieldObject::setFieldName(const char* name) { replaceText(pszFieldName, name); }

void FieldObject::setTypeName(const char* name) { replaceText(pszTypeName, lastComponent(name)); }

void PrimitiveFieldAbstract::postCreate() {
  FieldObject::postCreate();
  eKind = KIND_PRIMITIVE;
}

void ArrayFieldAbstract::postCreate() {
  FieldObject::postCreate();
  pszArgTypeName = nullptr;
  eKind = KIND_ARRAY;
}

void ArrayFieldAbstract::preDestroy() {
  replaceText(pszArgTypeName, nullptr);
  FieldObject::preDestroy();
}

void ArrayFieldAbstract::setArgTypeName(const char* name) { replaceText(pszArgTypeName, lastComponent(name)); }

// The target class starts out null and has no public setter, so a derived class has to fill it in.
void ObjectFieldAbstract::postCreate() {
  FieldObject::postCreate();
  pTargetClass = nullptr;
  eKind = KIND_OBJECT;
}

bool ObjectFieldAbstract::isTypeSafe(const ClassObject* cls) const {
  return cls != nullptr && cls->isSubClassOf(pTargetClass);
}

// Judges by the object's own class, not by a declared type. A null object gives false, so a caller
// that allows empty links must test for null first.
bool ObjectFieldAbstract::isTypeSafe(const Object* object) const {
  return object != nullptr && isTypeSafe(object->getClass());
}

void ObjectArrayFieldAbstract::postCreate() {
  FieldObject::postCreate();
  pszArgTypeName = nullptr;
  pElementClass = nullptr;
  eKind = KIND_OBJECT_ARRAY;
}

void ObjectArrayFieldAbstract::preDestroy() {
  replaceText(pszArgTypeName, nullptr);
  FieldObject::preDestroy();
}

void ObjectArrayFieldAbstract::setArgTypeName(const char* name) { replaceText(pszArgTypeName, name); }

bool ObjectArrayFieldAbstract::isTypeSafe(const ClassObject* cls) const {
  return cls != nullptr && cls->isSubClassOf(pElementClass);
}

bool ObjectArrayFieldAbstract::isTypeSafe(const Object* object) const {
  return object != nullptr && isTypeSafe(object->getClass());
}

}  // namespace palvoren
