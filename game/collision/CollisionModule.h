// The collision modules: bodies that answer collision queries in their own
// space. For now the class holds the conversion of a block's material
// colours into type words, shared by everything that takes a block into use.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

class VRBCollisionModule {
 public:
  // Converts every group of the block that is not converted yet
  // (vrbSetColliMaskType through nlSetColliMask); a block converts once,
  // however many modules share it.
  static void setColliMask(s32* block);
};
