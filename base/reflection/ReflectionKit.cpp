/*
 * Turns the rows of a class's static field table into registered class and field objects, and
 * implements the storage operations of link members. registerClassObject makes the class object,
 * publishes it in its holder, has registerFields build a field class and a field object per row,
 * and then registers the class under its super class. The field objects keep a pointer to their
 * row and reach the member through its access function, so a table must outlive them. A strong
 * member holds references to its targets; a weak one stores bare pointers.
 */
#include "base/reflection/ReflectionKit.h"

#include <cstdio>
#include <cstring>

namespace palvoren {

namespace {

// Field classes are named after the declaring class's namespace and the
// member: "game::m_speedField" for game::Track::m_speed.
void nameFieldClass(ClassObject* fieldClass, const ClassObject* owner, const char* member) {
  const char* ownerName = owner->getClassName() != nullptr ? owner->getClassName() : "";
  const char* end = nullptr;
  // Stops at the last separator, so only the final name is cut off: with owner a::b::C and member
  // m_x, end is left on the second :: and the result is a::b::m_xField. An owner without a
  // separator gives m_xField.
  for (const char* p = std::strstr(ownerName, "::"); p != nullptr; p = std::strstr(p + 2, "::")) end = p;
  char buffer[512];
  if (end != nullptr) {
    std::snprintf(buffer, sizeof buffer, "%.*s::%sField", static_cast<int>(end - ownerName), ownerName, member);
  } else {
    std::snprintf(buffer, sizeof buffer, "%sField", member);
  }
  fieldClass->setClassName(buffer);
}

void registerMemberField(ObjectSystem* system, ClassObject* owner, const FieldDesc& desc) {
  ClassObject* kind = desc.kindClass();
  TypedClassObject* fieldClass = TypedClassObject::make(desc.make, &desc, nullptr);
  if (fieldClass == nullptr) return;
  nameFieldClass(fieldClass, owner, desc.name);
  fieldClass->setLibrary(owner->getLibrary());
  system->registerClass(fieldClass, kind);
  fieldClass->registerFields();
  // The field's single reference belongs to its owner class from here on.
  Object* field = fieldClass->_create();
  if (field != nullptr) owner->registerField(static_cast<FieldObject*>(field));
}

}  // namespace

void registerClassObject(ClassObject** holder, TypedClassObject::Construct construct, const char* name,
                         LibraryBase* (*library)(), const FieldDesc* fields, ClassObject* const* superHolder) {
  ObjectSystem* system = Object::getObjectSystem();
  // A non-null holder ends the call, so either the placeholder or the finished class object stops
  // a link cycle, such as Track linking to Track, from registering the class twice.
  if (system == nullptr || *holder != nullptr) return;
  *holder = kClassBeingRegistered;
  TypedClassObject* cls = TypedClassObject::make(construct, nullptr, holder);
  if (cls == nullptr) {
    *holder = nullptr;
    return;
  }
  cls->setClassName(name);
  cls->setLibrary(library());
  cls->setFieldTable(fields);
  // Stored before the fields are made, so a link to the class's own kind
  // finds the finished class object.
  *holder = cls;
  cls->registerFields();
  system->registerClass(cls, usableClass(*superHolder));
}

void TypedClassObject::registerFields() {
  ObjectSystem* system = Object::getObjectSystem();
  if (system == nullptr || pFieldTable == nullptr) return;
  for (const FieldDesc* desc = pFieldTable; desc->name != nullptr; ++desc) registerMemberField(system, this, *desc);
}

void LinkMember::postCreate() {
  ObjectFieldAbstract::postCreate();
  ClassObject* target = pDesc->target();
  setFieldName(pDesc->name);
  setTypeName(pDesc->typeName);
  pTargetClass = target;
}

void LinkMember::set(Object* object, Object* target) const {
  Object** p = slot(object);
  Object* old = *p;
  *p = target;
  if (pDesc->strong) {
    // The new target is linked before the old one is unlinked: when both are the same object with
    // one reference, the count goes 1, 2, 1 and does not reach zero in between.
    if (target != nullptr) target->link();
    if (old != nullptr) old->unlink();
  }
}

void LinkMember::uncultivate(Object* object) const {
  if (!pDesc->strong) return;
  Object** p = slot(object);
  // The slot is cleared before the reference is dropped, so code run by the release finds null
  // here and not a dying object.
  Object* old = *p;
  *p = nullptr;
  if (old != nullptr) old->unlink();
}

void LinkMember::shallowCopy(Object* target, const Object* source) const {
  if (target != source) set(target, get(source));
}

void LinkMember::deepCopy(Object* target, const Object* source) const {
  // On a self-copy, cloning would replace the member's own target with a duplicate.
  if (target == source) return;
  if (!pDesc->strong) {
    *slot(target) = get(source);
    return;
  }
  // The clone's single reference belongs to the member.
  Object* copy = ClassObject::clone(get(source), true);
  Object** p = slot(target);
  Object* old = *p;
  *p = copy;
  if (old != nullptr) old->unlink();
}

void LinksMember::postCreate() {
  ObjectArrayFieldAbstract::postCreate();
  ClassObject* element = pDesc->target();
  setFieldName(pDesc->name);
  setTypeName("palvoren::ObjectVector");
  setArgTypeName(pDesc->typeName);
  pElementClass = element;
}

void LinksMember::shallowCopy(Object* target, const Object* source) const {
  if (target == source) return;
  ObjectVectorBase* to = vec(target);
  const ObjectVectorBase* from = vec(source);
  to->setSize(from->getSize(), pDesc->strong);
  for (s32 i = 0; i < to->getSize(); ++i) to->setAt(i, from->getAt(i), pDesc->strong);
}

void LinksMember::deepCopy(Object* target, const Object* source) const {
  if (target == source) return;
  if (!pDesc->strong) {
    shallowCopy(target, source);
    return;
  }
  ObjectVectorBase* to = vec(target);
  const ObjectVectorBase* from = vec(source);
  to->setSize(from->getSize(), true);
  // Each clone's single reference belongs to the array.
  for (s32 i = 0; i < to->getSize(); ++i) *to->slot(i) = ClassObject::clone(from->getAt(i), true);
}

}  // namespace palvoren
