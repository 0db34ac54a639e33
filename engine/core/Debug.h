// The engine console: where the engine's reports and banners go.
//
// putConsole formats its text and hands it to one sink. The sink at start is
// chosen on the first message: the project's report channel
// (vud::Platform::diagnosis, level EL_INFO, a line end added when the text has
// none), or nothing when the environment variable "VRRIDE_CONSOLE" is "off".
// A development run therefore says on its report channel why a file was
// refused; "VRRIDE_CONSOLE=off" quiets it. The cabinet's start-up discards the
// console with setConsoleSink(nullptr); tests install a capturing sink (see
// tests/ConsoleCapture.h).
//
// Thread rules: putConsole may be called from any thread; the sink is swapped
// atomically and must itself be safe to call from the threads that report.
#pragma once

#include <cstdarg>

namespace ov {

class _sDebug {
 public:
  // Receives one formatted message, as formatted (no line end added).
  using ConsoleSink = void (*)(const char* text);

  // Takes a printf-style format and its arguments and passes the text to the
  // sink. Texts of any length pass whole.
  static void putConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void vputConsole(const char* format, va_list args);

  // Installs the sink (null discards every message) and returns the one it
  // replaces.
  static ConsoleSink setConsoleSink(ConsoleSink sink);
  // The sink that reports on the project's report channel.
  static void reportConsole(const char* text);
  // True when messages reach a sink now: before the first message, what the
  // switch chooses; afterwards, whatever sink is installed.
  static bool isConsoleOn();
};

}  // namespace ov
