/*
 * Creates, destroys, compares and copies reflected objects by walking links between class objects
 * and each class's own chain of fields. Creation constructs the object, gives its members their
 * initial values, sets its class and then runs postCreate; destruction runs preDestroy, releases
 * the members and deletes. The class pointer set at creation steers the later steps: destroy,
 * clone and the casts start from it and follow the super class links towards the root.
 */
#include "base/reflection/ClassObject.h"

#include <cstdio>
#include <cstring>

#include "base/reflection/FieldObject.h"
#include "base/reflection/LibraryBase.h"
#include "base/reflection/ObjectSystem.h"
#include "base/reflection/ReflectionKit.h"

namespace palvoren {

// This also runs as the base part of each TypedClassObject, which therefore carries the root's
// name and library until setClassName and setLibrary replace them.
ClassObject::ClassObject() : pszClassName(copyText("palvoren::Object")), pLibrary(Libpalvoren::getLibrary()) {}

ClassObject::~ClassObject() {
  // The comparison is needed because typed class objects pass through this destructor too, and
  // they must leave the root's pointer alone.
  if (Object::__pClassObject == this) Object::__pClassObject = nullptr;
  raw_free(pszClassName);
}

Object* ClassObject::_create() { return _create(nullptr, 0); }

Object* ClassObject::_create(const char* file, int line) {
  Object* object = ClassAccess::construct<Object>(nullptr);
  return object != nullptr ? finishCreate(object, file, line) : nullptr;
}

Object* ClassObject::finishCreate(Object* object, const char* file, int line) const {
  // Both steps come before postCreate, so that hook finds initialised members and a class it can
  // ask for.
  cultivateLevels(object);
  setRTTI(object);
  object->postCreate();
  if (file != nullptr) {
    dprintf(3, "+ %p <%s> created. (%s, line %d)\n", static_cast<void*>(object), getShortName(), file, line);
  } else {
    dprintf(3, "+ %p <%s> created.\n", static_cast<void*>(object), getShortName());
  }
  return object;
}

void ClassObject::destroy(Object* object) {
  if (object == nullptr) return;
  // The object's own class wins over the one the call was made on, so destroying through a super
  // class still releases the derived levels. An object without a class falls back to this one.
  const ClassObject* cls = object->getClass() != nullptr ? object->getClass() : this;
  dprintf(3, "- %p <%s> to delete.\n", static_cast<void*>(object), cls->getShortName());
  // The hook runs while the members still hold their values.
  object->preDestroy();
  cls->uncultivateLevels(object);
  delete object;
}

void ClassObject::cultivate(Object* object) const {
  for (FieldObject* f = pFirstField; f != nullptr; f = f->pNext) f->cultivate(object);
}

void ClassObject::uncultivate(Object* object) const {
  for (FieldObject* f = pFirstField; f != nullptr; f = f->pNext) f->uncultivate(object);
}

// Ancestors first, as the levels of an object are built.
void ClassObject::cultivateLevels(Object* object) const {
  if (pSuperClass != nullptr) pSuperClass->cultivateLevels(object);
  cultivate(object);
}

// The most derived level first, as the levels are torn down.
void ClassObject::uncultivateLevels(Object* object) const {
  for (const ClassObject* cls = this; cls != nullptr; cls = cls->pSuperClass) cls->uncultivate(object);
}

void ClassObject::setClassName(const char* name) {
  raw_free(pszClassName);
  pszClassName = copyText(name);
}

void ClassObject::setTemplateClassName(const char* templateName, const char* argumentName) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%s<%s>", templateName, argumentName);
  // The name is copied, so the stack buffer may go out of scope.
  setClassName(buffer);
}

const char* ClassObject::getShortName() const {
  if (pszClassName == nullptr) return "";
  // "palvoren::Object" has its last ':' at index 9, so the result starts at index 10 and reads
  // "Object". The pointer leads into the stored name and lasts only until that is replaced or
  // freed.
  const char* colon = std::strrchr(pszClassName, ':');
  return colon != nullptr ? colon + 1 : pszClassName;
}

bool ClassObject::isSubClassOf(const ClassObject* other) const {
  // The walk starts at this class, so a class counts as its own sub class. A null other matches
  // nothing.
  for (const ClassObject* cls = this; cls != nullptr; cls = cls->pSuperClass) {
    if (cls == other) return true;
  }
  return false;
}

bool ClassObject::isSuperClassOf(const ClassObject* other) const {
  if (other == nullptr) return false;
  // Starting one level above other is what makes the relation strict: a class is not its own super
  // class.
  for (const ClassObject* cls = other->pSuperClass; cls != nullptr; cls = cls->pSuperClass) {
    if (cls == this) return true;
  }
  return false;
}

FieldObject* ClassObject::getFieldByName(const char* name) const {
  if (name == nullptr) return nullptr;
  for (FieldObject* f = pFirstField; f != nullptr; f = f->pNext) {
    if (f->pszFieldName != nullptr && std::strcmp(f->pszFieldName, name) == 0) return f;
  }
  return nullptr;
}

void ClassObject::registerField(FieldObject* field) {
  field->pOwner = this;
  field->pNext = nullptr;
  // Following the address of each link lets an empty list and a filled one be handled alike.
  // Appending keeps registration order, which cultivate and the copying follow.
  FieldObject** tail = &pFirstField;
  while (*tail != nullptr) tail = &(*tail)->pNext;
  *tail = field;
}

void ClassObject::unregisterField(FieldObject* field) {
  // A field that is not in the list leaves everything unchanged.
  for (FieldObject** link = &pFirstField; *link != nullptr; link = &(*link)->pNext) {
    if (*link == field) {
      *link = field->pNext;
      field->pNext = nullptr;
      return;
    }
  }
}

void ClassObject::unregisterFields() {
  ObjectSystem* system = Object::getObjectSystem();
  while (pFirstField != nullptr) {
    FieldObject* field = pFirstField;
    // Read before unlink, which may end the field's life; afterwards the field's address is only
    // compared with the list head.
    ClassObject* fieldClass = field->getClass();
    field->unlink();
    // A field someone else still holds leaves the list all the same.
    if (pFirstField == field) unregisterField(field);
    if (system != nullptr && fieldClass != nullptr) system->unregisterClass(fieldClass);
  }
}

void ClassObject::unregisterFieldsRecursive() {
  for (ClassObject* sub = pFirstSubClass; sub != nullptr; sub = sub->pNextSibling) sub->unregisterFieldsRecursive();
  unregisterFields();
}

void ClassObject::associateClass(ClassObject* super, ClassObject* sub) {
  sub->pSuperClass = super;
  // New sub classes go to the front: associating A and then B lists B, A. The sibling link is
  // overwritten, so sub must not be in another class's list at this point.
  sub->pNextSibling = super->pFirstSubClass;
  super->pFirstSubClass = sub;
}

void ClassObject::dissociateClass(ClassObject* super, ClassObject* sub) {
  for (ClassObject** link = &super->pFirstSubClass; *link != nullptr; link = &(*link)->pNextSibling) {
    if (*link == sub) {
      *link = sub->pNextSibling;
      break;
    }
  }
  sub->pSuperClass = nullptr;
  sub->pNextSibling = nullptr;
}

void ClassObject::copyMembers(Object* target, const Object* source, bool deep) {
  // The target must be of the source's class or one derived from it, so that it has each member
  // about to be copied. A Derived target accepts a Base source; the reverse returns with nothing
  // changed.
  if (target == nullptr || source == nullptr || source->getClass() == nullptr || target->getClass() == nullptr ||
      !target->getClass()->isSubClassOf(source->getClass())) {
    return;
  }
  // Starting at the source's class leaves alone the members that a more derived target adds.
  for (const ClassObject* cls = source->getClass(); cls != nullptr; cls = cls->pSuperClass) {
    for (FieldObject* f = cls->pFirstField; f != nullptr; f = f->pNext) {
      if (deep) {
        f->deepCopy(target, source);
      } else {
        f->shallowCopy(target, source);
      }
    }
  }
  // Runs last, so it sees the reflected members already copied.
  target->userCopy(source);
}

Object* ClassObject::clone(const Object* source, bool deep) {
  if (source == nullptr || source->getClass() == nullptr) return nullptr;
  // The virtual call yields an object of the source's actual class, or null if that is abstract.
  // Its postCreate has already run when the members are overwritten.
  Object* copy = source->getClass()->_create();
  if (copy != nullptr) copyMembers(copy, source, deep);
  return copy;
}

void ClassObject::deepCopy(Object* target, const Object* source) { copyMembers(target, source, true); }

void ClassObject::shallowCopy(Object* target, const Object* source) { copyMembers(target, source, false); }

TypedClassObject* TypedClassObject::make(Construct construct, const void* context, ClassObject** holder) {
  return new (std::nothrow) TypedClassObject(construct, context, holder);
}

TypedClassObject::~TypedClassObject() {
  // The holder is cleared only while it still names this object; another class object or the
  // registration marker stored there is kept.
  if (ppHolder != nullptr && *ppHolder == this) *ppHolder = nullptr;
}

Object* TypedClassObject::dynamicCast(Object* object) const { return castTo(this, object); }

const Object* TypedClassObject::dynamicCast(const Object* object) const {
  // Casting const away is harmless here: castTo only reads the object, and the result is const
  // again.
  return castTo(this, const_cast<Object*>(object));
}

Object* TypedClassObject::_create(const char* file, int line) {
  // No construct function means an abstract class.
  if (pConstruct == nullptr) return nullptr;
  Object* object = pConstruct(pContext);
  return object != nullptr ? finishCreate(object, file, line) : nullptr;
}

void TypedClassObject::destroy(Object* object) {
  // The test is on this class object, not on the class of the object passed in.
  if (isConcrete()) ClassObject::destroy(object);
}

}  // namespace palvoren
