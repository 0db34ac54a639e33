// The bitmap font library "tesmir": its library object, which owns every
// tesmir class object, records the library's version in the font files it
// writes and binds the two font file extensions to the serializer:
//
//   "mfo"  the binary object file (little-endian)
//   "mfz"  the same, LZW-compressed
//
// The library registers itself at start-up through its registrar, or on first
// use through getLibrary(); unregistering unbinds both extensions.
//
// Thread rules: registration runs on the main thread during start-up.
#pragma once

#include "base/reflection/LibraryBase.h"
#include "base/reflection/SelfRegister.h"

namespace tesmir {

class Libtesmir : public palvoren::LibraryOf<Libtesmir> {
 public:
  // The lowest object-system version accepted; an older one ends the process
  // with "obsolete system!" when the library registers.
  static constexpr int _sysVersion = 0x10000;
  // The version written into every font file.
  static constexpr int kVersion = 0x20051031;
  // The oldest font data this library reads.
  static constexpr int kOldestVersion = 0x20050323;

  const char* getLibraryName() const override { return "tesmir"; }
  int getVersion() const override { return kVersion; }
  // True for kOldestVersion <= version <= kVersion; negative versions are
  // refused.
  bool testVersion(int version) const override { return isVersionWithin(version, kOldestVersion, kVersion); }

  // Binds (false) or unbinds (true) the handlers of "mfo" and "mfz". Called
  // by registerLibrary / unregisterLibrary.
  static void registerExtensions(bool remove);
};

using LibtesmirRegister = palvoren::LibraryRegister<Libtesmir>;
extern LibtesmirRegister __gLibtesmirRegister;

}  // namespace tesmir
