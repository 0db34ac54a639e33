// The engine console's verbose level: the engine's detailed listings (the GL
// driver's extension and compressed texture-format lists, its capabilities
// that are missing) reach the console (Debug.h) only at this level, so a
// development run's standard error keeps what a person needs.
// "VRRIDE_CONSOLE=verbose" turns it on (read at the first listing);
// setConsoleVerbose overrides it. Thread rules as putConsole.
#pragma once

namespace ov {

// putConsole at the verbose level only.
void putVerbose(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool isConsoleVerbose();
void setConsoleVerbose(bool on);

}  // namespace ov
