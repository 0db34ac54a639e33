#include "base/reflection/Object.h"

#include "base/reflection/ClassObject.h"
#include "base/reflection/Extensible.h"
#include "base/reflection/ObjectSystem.h"

namespace palvoren {

ObjectSystem* Object::__pObjectSystem = nullptr;
ClassObject* Object::__pClassObject = nullptr;

int Object::postDeserialize(int /*version*/) { return 1; }

void Object::userCopy(const Object* /*source*/) {}

namespace {

// Destroying an object releases what its strong links hold, which may destroy
// further objects. Those are queued and destroyed one after the other by the
// outermost destruction of the thread, so a long chain of strong links cannot
// exhaust the call stack. Every object is still gone when the outermost
// unlink or destroy returns.
struct DestroyQueue {
  Extensible<Object*, 64u> pending;
  bool running = false;
};
thread_local DestroyQueue tDestroyQueue;

void destroyNow(Object* object) {
  ClassObject* cls = object->getClass() != nullptr ? object->getClass() : Object::__pClassObject;
  if (cls != nullptr) {
    cls->destroy(object);
  } else {
    object->preDestroy();
    delete object;
  }
}

}  // namespace

void Object::unlink() {
  if (slRefCount == 1) {
    slRefCount = 0;
    destroy();
  } else {
    --slRefCount;
  }
}

void Object::destroy() {
  DestroyQueue& queue = tDestroyQueue;
  if (queue.running && queue.pending.append(this)) return;
  if (queue.running) {
    destroyNow(this);  // no room to queue it: destroy it here
    return;
  }
  queue.running = true;
  destroyNow(this);
  while (queue.pending.getSize() != 0) {
    Object* next = queue.pending[queue.pending.getSize() - 1];
    queue.pending.setSize(queue.pending.getSize() - 1);
    destroyNow(next);
  }
  queue.running = false;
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
