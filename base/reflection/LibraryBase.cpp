/*
 * Passes libraries on to the object system that Object holds. Without a running system,
 * registering fails, which makes LibraryOf delete its new object, and unregistering does nothing.
 */
#include "base/reflection/LibraryBase.h"

#include "base/reflection/Object.h"
#include "base/reflection/ObjectSystem.h"

namespace palvoren {

bool registerLibraryObject(LibraryBase* library) {
  ObjectSystem* system = Object::getObjectSystem();
  if (system == nullptr || library == nullptr) return false;
  system->registerLibrary(library);
  return true;
}

void unregisterLibraryObject(LibraryBase* library) {
  ObjectSystem* system = Object::getObjectSystem();
  if (system != nullptr) system->unregisterLibrary(library);
}

}  // namespace palvoren
