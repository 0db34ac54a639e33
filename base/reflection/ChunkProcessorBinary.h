// The binary object file reader and writer.
#pragma once

#include "base/reflection/Core.h"

namespace palvoren {

class ChunkProcessorBinary {
 public:
  // Set once at start-up (System::initializeSystem), read by every parse.
  static bool _verifyClass;      // check the file's libraries and versions
  static bool _verifyCRC;        // check the CRC before parsing
  static bool _strictFieldSize;  // a changed storage size fails the read
};

}  // namespace palvoren
