/*
 * Turns diagnostics into lines on standard error, keeps a stack of debug-region codes and copies
 * memory in 16-byte blocks. A message passes from diagnosis through vdiagnosis to the installed
 * handler, and level EL_FATAL then raises SIGTRAP whether or not a handler was set. The repeat
 * counter has a mutex of its own, while pushes and pops of the region stack hold the process-wide
 * lock. With the counting handler, flushDiagnosisRepeats must run at the end or the last count
 * stays untold.
 */
#include "base/platform/Platform.h"
#include "base/platform/DiagnosisRepeats.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>
#include <mutex>
#include <string>

namespace vud {

DiagnosisHandler Platform::_pDiagnosisHandler = nullptr;

DebugRegionStack g_regStack = {{0}, 0};

namespace {

// One name per level, in the order of ErrorLevel.
constexpr const char* kLevelNames[] = {"FATAL", "ERROR", "WARNING", "INFO"};
constexpr unsigned kLevelCount = sizeof kLevelNames / sizeof kLevelNames[0];
static_assert(kLevelCount == EL_INFO + 1, "every diagnosis level needs its name");

std::mutex g_repeatMutex;
std::string g_lastLine;
unsigned long g_repeats = 0;

// The caller holds g_repeatMutex.
void tellRepeats() {
  if (g_repeats != 0) {
    std::fprintf(stderr, "Platform : INFO : (the line above %lu more time%s)\n", g_repeats, g_repeats == 1 ? "" : "s");
  }
  g_repeats = 0;
}

}  // namespace

// Of three identical lines the first is printed and the other two raise g_repeats to 2, which is
// told before the next different line.
void countingDiagnosisHandler(ErrorLevel level, const char* message) {
  const unsigned index = static_cast<unsigned>(level);
  std::string line = std::string("Platform : ") + (index < kLevelCount ? kLevelNames[index] : "ERROR") + " : " + message;
  std::lock_guard<std::mutex> hold(g_repeatMutex);
  // Only whole lines count: pieces of one line may well be alike.
  if (!line.empty() && line.back() == '\n' && line == g_lastLine) {
    ++g_repeats;
    return;
  }
  tellRepeats();
  std::fputs(line.c_str(), stderr);
  g_lastLine = std::move(line);
}

void flushDiagnosisRepeats() {
  std::lock_guard<std::mutex> hold(g_repeatMutex);
  tellRepeats();
  // Without this, the same line arriving after the flush would be counted instead of printed.
  g_lastLine.clear();
}

void defaultDiagnosisHandler(ErrorLevel level, const char* message) {
  const unsigned index = static_cast<unsigned>(level);
  std::fprintf(stderr, "Platform : %s : %s", index < kLevelCount ? kLevelNames[index] : "ERROR", message);
}

void Platform::vdiagnosis(ErrorLevel level, const char* format, va_list args) {
  DiagnosisHandler handler = _pDiagnosisHandler;
  if (handler != nullptr) {
    char buffer[1024];
    // A message cut to 1023 characters can lose its line end, and the counting handler then prints
    // it however often it repeats.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    handler(level, buffer);
  } else {
    std::vfprintf(stderr, format, args);
  }
  if (level == EL_FATAL) {
    std::fflush(stderr);
    halt();
  }
}

void Platform::diagnosis(ErrorLevel level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vdiagnosis(level, format, args);
  va_end(args);
}

void Platform::setDiagnosisHandler(DiagnosisHandler handler) { _pDiagnosisHandler = handler; }

// The result gives both arms of VUD_ASSERT an int; it is reached only when SIGTRAP does not end
// the program.
int Platform::_assert_fail(const char* expression, const char* file, int line) {
  diagnosis(EL_FATAL, "assert failed : %s, line %d : %s\n", file, line, expression);
  return 0;
}

void Platform::halt() { std::raise(SIGTRAP); }

// The depth moves before the store, so the first push fills slot 1. Past 63 the depth still counts
// but nothing is stored, which keeps later pops paired with their pushes.
void Platform::pushDebugRegion(u16 code) {
  lock();
  g_regStack.slDepth += 1;
  if (static_cast<u32>(g_regStack.slDepth) > 63) {
    diagnosis(EL_ERROR, "stack overflow.");
  } else {
    g_regStack.usCode[g_regStack.slDepth] = code;
  }
  unlock();
}

namespace {
// A depth outside 0..63 reads the nearest slot, so reads never leave the stack.
u16 codeAtClampedDepth(s32 depth) {
  if (depth < 0) depth = 0;
  if (depth > 63) depth = 63;
  return g_regStack.usCode[depth];
}
}  // namespace

// Reads before stepping down: after a single push of code 7, depth 1 yields 7 and then falls to 0.
u16 Platform::popDebugRegion() {
  lock();
  u16 code = codeAtClampedDepth(g_regStack.slDepth);
  g_regStack.slDepth -= 1;
  if (g_regStack.slDepth < 0) diagnosis(EL_ERROR, "stack underflow.");
  unlock();
  return code;
}

u16 Platform::getCurrentDebugRegion() { return codeAtClampedDepth(g_regStack.slDepth); }

// For n = 39, two blocks move 32 bytes, one 4-byte step moves 4 and the byte loop moves the last
// 3.
void* Platform::fastMemCopy(void* destination, const void* source, size_t n) {
  auto* d = static_cast<unsigned char*>(destination);
  const auto* s = static_cast<const unsigned char*>(source);
  size_t blocks = n / 16;
  if (blocks != 0) {
    // _mm_stream_si128 faults on a destination off a 16-byte boundary. The source needs no such
    // test, as it is read with unaligned loads.
    if ((reinterpret_cast<uintptr_t>(d) & 15u) == 0) {
      for (size_t i = 0; i < blocks; ++i) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 16));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i * 16), v);
      }
      // Non-temporal stores are weakly ordered: make them visible before the
      // caller (or another thread it signals) reads the destination.
      _mm_sfence();
    } else {
      for (size_t i = 0; i < blocks; ++i) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 16), v);
      }
    }
    d += blocks * 16;
    s += blocks * 16;
  }
  size_t rest = n & 15u;
  for (; rest >= 4; rest -= 4, d += 4, s += 4) std::memcpy(d, s, 4);
  for (; rest > 0; --rest) *d++ = *s++;
  return destination;
}

void Platform::initialize(const PlatformConfig* /*config*/) { initializeMutex(); }

// Destroys gMutex, so lock() and the region pushes and pops must not be used afterwards.
void Platform::terminate() { terminateMutex(); }

}  // namespace vud
