#include "base/reflection/Object.h"

#include "base/reflection/ClassObject.h"
#include "base/reflection/ObjectSystem.h"

namespace palvoren {

ObjectSystem* Object::__pObjectSystem = nullptr;
ClassObject* Object::__pClassObject = nullptr;

int Object::postDeserialize(int /*version*/) { return 1; }

void Object::userCopy(const Object* /*source*/) {}

void Object::unlink() {
  if (slRefCount == 1) {
    slRefCount = 0;
    destroy();
  } else {
    --slRefCount;
  }
}

void Object::destroy() {
  ClassObject* cls = pClassObject != nullptr ? pClassObject : __pClassObject;
  if (cls != nullptr) {
    cls->destroy(this);
  } else {
    preDestroy();
    delete this;
  }
}

void Object::initializeObjectSystem() {
  if (__pObjectSystem != nullptr) return;
  __pObjectSystem = new (std::nothrow) ObjectSystem();
  dprintf(1, "ObjectSystem : Start ObjectSystem\n");
}

void Object::terminateObjectSystem() {
  if (__pObjectSystem == nullptr) return;
  delete __pObjectSystem;
  __pObjectSystem = nullptr;
}

Object* Object::_create() {
  registerClass();
  return __pClassObject != nullptr ? __pClassObject->_create() : nullptr;
}

Object* Object::_create(const char* file, int line) {
  registerClass();
  return __pClassObject != nullptr ? __pClassObject->_create(file, line) : nullptr;
}

void Object::registerClass() {
  ObjectSystem* system = __pObjectSystem;
  if (__pClassObject != nullptr || system == nullptr) return;
  ClassObject* root = new (std::nothrow) ClassObject();
  if (root == nullptr) return;
  __pClassObject = root;
  system->registerClass(root, nullptr);
}

void Object::unregisterClass() { __pClassObject = nullptr; }

ClassObject* Object::getClassObject() { return __pClassObject; }

}  // namespace palvoren
