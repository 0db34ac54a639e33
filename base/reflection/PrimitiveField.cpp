/*
 * Creates the class object of a field template instance on the first call, stores it through the
 * caller's holder and links it under its kind; later calls create nothing.
 */
#include "base/reflection/PrimitiveField.h"

#include "base/reflection/ObjectSystem.h"

namespace palvoren {

ClassObject* registerTemplateInstance(ClassObject** holder, ClassObject* kind, const char* templateName,
                                      const char* argumentName, LibraryBase* library) {
  ObjectSystem* system = Object::getObjectSystem();
  if (*holder != nullptr || system == nullptr) return usableClass(*holder);
  TypedClassObject* cls = TypedClassObject::make(nullptr, nullptr, holder);
  if (cls == nullptr) return nullptr;
  // Must precede registerClass, which enters the class under the name it has at that moment.
  cls->setTemplateClassName(templateName, argumentName);
  cls->setLibrary(library);
  *holder = cls;
  system->registerClass(cls, kind);
  return cls;
}

}  // namespace palvoren
