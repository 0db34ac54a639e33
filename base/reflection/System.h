// Start and stop of the reflection library. Both are counted: only the first
// initializeSystem and the matching last terminateSystem do work. The program
// starts the library once, as its first action, and stops it once at the end;
// starting again after the final stop is not supported.
#pragma once

#include "base/reflection/Core.h"

namespace palvoren {

class System {
 public:
  // Flag bits (bit n + 16 of the argument cancels bit n).
  static constexpr unsigned kVerifyClass = 2;  // check file libraries and versions
  static constexpr unsigned kVerifyCRC = 4;    // check the CRC of binary object files

  // Installs the diagnosis handler, starts the platform, the serializer's
  // extension table, the registry and the registrars. Stopping ends them in
  // reverse order.
  static void initializeSystem(unsigned int flags, PlatformConfig* config);
  static void terminateSystem();

  static s32 _nInstance;
};

}  // namespace palvoren
