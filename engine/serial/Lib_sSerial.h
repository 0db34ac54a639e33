// The library object of the engine's serialized records, "_sSerial".
//
// Every reflected class of the scene database and resource records, and the
// field classes of the engine's value types, matrices and vertex structures,
// name this library as theirs. It registers itself at start-up through its
// registrar, or on first use through getLibrary(); registering it also binds
// the scene-database file extensions ("efo", "efs", "efz") to the serializer.
//
// Thread rules: registration runs on the main thread during start-up.
#pragma once

#include "base/reflection/LibraryBase.h"
#include "base/reflection/SelfRegister.h"

namespace ov {

namespace _sSerial {

class Lib_sSerial : public palvoren::LibraryOf<Lib_sSerial> {
 public:
  // The lowest object-system version accepted; an older one ends the process
  // with "obsolete system!" when the library registers.
  static constexpr int _sysVersion = 0x10000;
  static constexpr int kVersion = 0x20050222;

  const char* getLibraryName() const override { return "_sSerial"; }
  int getVersion() const override { return kVersion; }
  // Only data of this very version can be read.
  bool testVersion(int version) const override { return isVersionWithin(version, kVersion, kVersion); }

  // Binds (false) or unbinds (true) the handlers of the scene-database file
  // extensions. Called by registerLibrary / unregisterLibrary.
  static void registerExtensions(bool remove);
};

using Lib_sSerialRegister = palvoren::LibraryRegister<Lib_sSerial>;
extern Lib_sSerialRegister __gLib_sSerialRegister;

}  // namespace _sSerial

}  // namespace ov
