/*
 * Formats console messages and hands the finished text to a replaceable sink kept in an atomic
 * pointer. A null sink means the console is off, and messages are then dropped before formatting.
 * The environment switch is read on first use unless a call has already set the sink or the level.
 * Verbose messages pass one more check and then take the same path.
 */
#include "engine/core/Debug.h"
#include "engine/core/ConsoleLevel.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/platform/Platform.h"

namespace ov {

namespace {

void chooseConsoleSink(const char* text);

// Until the first message the sink is the chooser, which reads the switch once
// and hands over to the chosen sink, unless one was installed meanwhile.
std::atomic<_sDebug::ConsoleSink> g_sink{&chooseConsoleSink};

_sDebug::ConsoleSink sinkOfEnvironment() {
  const char* value = std::getenv("VRRIDE_CONSOLE");
  // Only the exact word "off" silences the console; an unset switch or another value such as
  // "verbose" keeps the default sink.
  if (value != nullptr && std::strcmp(value, "off") == 0) return nullptr;
  return &_sDebug::reportConsole;
}

void chooseConsoleSink(const char* text) {
  _sDebug::ConsoleSink expected = &chooseConsoleSink;
  _sDebug::ConsoleSink chosen = sinkOfEnvironment();
  // On failure the exchange puts the sink installed meanwhile into expected, so this message goes
  // there, or nowhere if that sink is null.
  if (!g_sink.compare_exchange_strong(expected, chosen)) chosen = expected;
  if (chosen != nullptr) chosen(text);
}

// -1 until the switch is read.
std::atomic<int> g_verbose{-1};

}  // namespace

bool isConsoleVerbose() {
  int verbose = g_verbose.load();
  if (verbose < 0) {
    const char* value = std::getenv("VRRIDE_CONSOLE");
    verbose = value != nullptr && std::strcmp(value, "verbose") == 0 ? 1 : 0;
    g_verbose.store(verbose);
  }
  return verbose != 0;
}

void setConsoleVerbose(bool on) { g_verbose.store(on ? 1 : 0); }

void putVerbose(const char* format, ...) {
  if (!isConsoleVerbose()) return;
  va_list args;
  va_start(args, format);
  _sDebug::vputConsole(format, args);
  va_end(args);
}

void _sDebug::vputConsole(const char* format, va_list args) {
  ConsoleSink sink = g_sink.load();
  if (sink == nullptr) return;
  char text[1024];
  va_list again;
  // The first formatting pass uses up args, so a second pass needs its own copy, ended on every
  // path.
  va_copy(again, args);
  int length = std::vsnprintf(text, sizeof text, format, args);
  if (length < 0) {
    va_end(again);
    return;
  }
  // The length excludes the terminator: 1023 characters fit the buffer, while 1024 need a heap
  // buffer of 1025.
  if (static_cast<size_t>(length) < sizeof text) {
    va_end(again);
    sink(text);
    return;
  }
  std::vector<char> longText(static_cast<size_t>(length) + 1);
  std::vsnprintf(longText.data(), longText.size(), format, again);
  va_end(again);
  sink(longText.data());
}

void _sDebug::putConsole(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vputConsole(format, args);
  va_end(args);
}

_sDebug::ConsoleSink _sDebug::setConsoleSink(ConsoleSink sink) {
  ConsoleSink previous = g_sink.exchange(sink);
  // Before the first message the chooser stands for the sink of the switch.
  return previous == &chooseConsoleSink ? sinkOfEnvironment() : previous;
}

bool _sDebug::isConsoleOn() {
  ConsoleSink sink = g_sink.load();
  // Answers from the environment without installing a sink, so the chooser stays in place for the
  // first message.
  if (sink == &chooseConsoleSink) return sinkOfEnvironment() != nullptr;
  return sink != nullptr;
}

void _sDebug::reportConsole(const char* text) {
  size_t length = std::strlen(text);
  bool ended = length != 0 && text[length - 1] == '\n';
  // The text is passed as an argument, so percent signs in it are not read as formats. Empty text
  // also gets a newline.
  vud::Platform::diagnosis(vud::EL_INFO, ended ? "%s" : "%s\n", text);
}

}  // namespace ov
