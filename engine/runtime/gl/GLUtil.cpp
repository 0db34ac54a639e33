/*
 * Prints long text to the console one separated piece at a time, without copying it, and gives
 * callers one shared utility object, built on first use.
 */
#include "engine/runtime/gl/GLUtil.h"

#include "engine/core/Debug.h"

namespace ov {

void glh_util::putConsoleSeparate(const char* text, char separator) {
  if (text == nullptr) {
    return;
  }
  while (*text != 0) {
    const char* end = text;
    while (*end != 0 && *end != separator) {
      ++end;
    }
    if (*end == 0 && end == text) {
      break;
    }
    _sDebug::putConsole("  %.*s\n", static_cast<int>(end - text), text);
    text = *end != 0 ? end + 1 : end;
  }
}

glh_util& sGetGLU() {
  static glh_util util;
  return util;
}

}  // namespace ov
