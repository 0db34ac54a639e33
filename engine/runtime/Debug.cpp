/*
 * Implements the console as an empty body that reads no argument.
 */
#include "engine/runtime/Debug.h"

namespace ov {

void _sDebug::putConsole(const char*, ...) {}

}  // namespace ov
