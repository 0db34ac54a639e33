// Static registrars. Each reflected class and library has one static
// registrar. Registrars constructed while no registry exists (the normal case:
// static initialisation before main) are chained; System::initializeSystem
// registers them all. A registrar constructed while a registry runs registers
// at once.
//
// Registration happens on the main thread before other threads exist.
#pragma once

#include "base/reflection/Object.h"

namespace palvoren {

class SelfRegister : public NonCopyable {
 public:
  // Chains the registrar at the head of the list when no registry exists.
  SelfRegister();
  virtual ~SelfRegister() = default;
  virtual void doRegister() = 0;

  // Calls doRegister of every chained registrar, newest first. The list is
  // kept.
  static void registerAll();

  static SelfRegister* _pRoot;

 private:
  SelfRegister* pNext = nullptr;
};

// The registrar of a reflected class T.
template <typename T>
class ClassRegister final : public SelfRegister {
 public:
  ClassRegister() {
    if (Object::getObjectSystem() != nullptr) T::registerClass();
  }
  // At program exit the class object already belongs to the registry (or is
  // gone with it); only the static pointer is let go.
  ~ClassRegister() override {
    if (Object::getObjectSystem() != nullptr && T::__pClassObject != nullptr) T::__pClassObject = nullptr;
  }
  void doRegister() override { T::registerClass(); }
};

// The registrar of a library L.
template <typename L>
class LibraryRegister final : public SelfRegister {
 public:
  LibraryRegister() {
    if (Object::getObjectSystem() != nullptr) L::registerLibrary();
  }
  ~LibraryRegister() override {
    if (Object::getObjectSystem() != nullptr) L::unregisterLibrary();
  }
  void doRegister() override { L::registerLibrary(); }
};

}  // namespace palvoren

#define PALVOREN_CONCAT_(a, b) a##b
#define PALVOREN_CONCAT(a, b) PALVOREN_CONCAT_(a, b)

// The registrar of a library, in one source file.
#define PALVOREN_DEFINE_LIBRARY(Library)                                                 \
  namespace {                                                                            \
  ::palvoren::LibraryRegister<Library> PALVOREN_CONCAT(__gLibraryRegister, __COUNTER__); \
  }
