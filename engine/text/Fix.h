// _sFix: the engine's on-screen debug text overlay (static members only).
// It is on while _sSystem::FLAG_FIX_READY is set. This is its start, stop
// and per-frame step.
#pragma once

#include "base/platform/Types.h"

namespace ov {

class _sFix {
 public:
  // Input encoding of queued text.
  enum FIX_ENCODING_TYPE : s32 { FIX_ENCODING_UTF8, FIX_ENCODING_SJIS, FIX_ENCODING_EUC };

  // Turns the overlay on (FLAG_FIX_READY); does nothing when it is on.
  static void initialize(bool useFile, const char* dir);
  // Turns the overlay off when it is on.
  static void terminate();
  // Draws the queued text once per frame, after all scene managers; nothing
  // while the overlay is off.
  static void execute();

  // The overlay's origin in pixels.
  static void setPosition(vud::Long x, vud::Long y);
  static void getPosition(vud::Long* x, vud::Long* y);
  static void setEncoding(FIX_ENCODING_TYPE encoding);
  static FIX_ENCODING_TYPE getEncoding();
};

}  // namespace ov
