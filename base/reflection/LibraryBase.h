// Libraries of reflected classes. A library object names a group of classes
// and carries its version; a file records the libraries of its classes, and a
// reader may ask a library whether it can read data of a recorded version.
//
// A library is declared as a class deriving from LibraryOf<itself> with the
// three virtual answers, and gets a registrar in one source file:
//
//   class LibGame : public palvoren::LibraryOf<LibGame> {
//    public:
//     const char* getLibraryName() const override { return "game"; }
//     int getVersion() const override { return 3; }
//     bool testVersion(int v) const override { return isVersionWithin(v, 3, 3); }
//   };
//   PALVOREN_DEFINE_LIBRARY(LibGame)
//
// A library that owns file formats also declares
// `static void registerExtensions(bool remove)`, which binds its extensions
// to serialize handlers (bindExtensions, ExtensionBinding.h).
#pragma once

#include <cstdlib>
#include <new>

#include "base/reflection/Core.h"

namespace palvoren {

class ObjectSystem;

class LibraryBase : public Core {
 public:
  virtual const char* getLibraryName() const = 0;
  virtual int getVersion() const = 0;
  // True when data written with that version of the library can be read.
  virtual bool testVersion(int version) const = 0;
  virtual ~LibraryBase() = default;

  // The version of the object system.
  static int getSystemVersion() { return 0x10000; }

  // True when `first` <= version <= `last`. A version comes from a file and
  // may be any value: the window is measured in unsigned arithmetic, so no
  // stored version overflows it, and anything below `first` wraps above it.
  // Every library's testVersion states its window through this.
  static constexpr bool isVersionWithin(int version, int first, int last) {
    return static_cast<unsigned>(version) - static_cast<unsigned>(first) <=
           static_cast<unsigned>(last) - static_cast<unsigned>(first);
  }

  // Number of libraries registered before this one.
  s32 getIndex() const { return slIndex; }
  void setIndex(s32 index) { slIndex = index; }

 private:
  s32 slIndex = 0;
};

// Registers / unregisters a library object with the running registry; both
// ignore null and return false when no registry runs.
bool registerLibraryObject(LibraryBase* library);
void unregisterLibraryObject(LibraryBase* library);

// The statics every library has: the one library object, created and
// registered on first use.
template <typename Derived>
class LibraryOf : public LibraryBase {
 public:
  static inline Derived* _pLibrary = nullptr;

  // The library object, registering it first; null while the library is
  // stopped.
  static LibraryBase* getLibrary() {
    if (_pLibrary == nullptr) registerLibrary();
    return _pLibrary;
  }

  static void registerLibrary() {
    if (_pLibrary != nullptr) return;
    if (static_cast<unsigned>(getSystemVersion()) < 0x10000u) {
      printf("obsolete system!\n");
      std::exit(1);
    }
    Derived* library = new (std::nothrow) Derived();
    if (library == nullptr) return;
    if (!registerLibraryObject(library)) {
      delete library;
      return;
    }
    _pLibrary = library;
    Derived::registerExtensions(false);
  }

  static void unregisterLibrary() {
    if (_pLibrary == nullptr) return;
    Derived::registerExtensions(true);
    Derived* library = _pLibrary;
    _pLibrary = nullptr;
    unregisterLibraryObject(library);
  }

  // Binds (false) or unbinds (true) the library's file-extension handlers.
  static void registerExtensions(bool /*remove*/) {}

  // The registry deletes library objects when it stops; a deleted library
  // never stays behind in its static pointer.
  ~LibraryOf() override {
    if (_pLibrary == this) _pLibrary = nullptr;
  }
};

// The library of the reflection classes themselves.
class Libpalvoren : public LibraryOf<Libpalvoren> {
 public:
  const char* getLibraryName() const override { return "palvoren"; }
  int getVersion() const override { return 1005; }
  bool testVersion(int version) const override { return isVersionWithin(version, 1000, 1005); }

  // Binds (false) or unbinds (true) the object file extensions: "pvo" (binary
  // object file), "pvl" and "pvb" (written little- or big-endian) and "pvz"
  // (LZW-compressed).
  static void registerExtensions(bool remove);
};

}  // namespace palvoren
