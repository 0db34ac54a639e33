// The engine console: where the engine's reports and banners go. In this
// system the console prints nothing; reports that someone must see go
// through the platform's diagnosis (vud::Platform::diagnosis).
#pragma once

namespace ov {

class _sDebug {
 public:
  // Takes a printf-style format and its arguments and discards them.
  static void putConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

}  // namespace ov
