// vud::Platform: the lowest layer of the in-house libraries. Static functions
// for memory, the one process-wide lock, diagnostics and console output. The
// program-wide operator new and delete (new.cpp) route through raw_malloc and
// raw_free, so every object comes from the same 16-byte aligned allocator.
//
// Thread rules: the allocation and output functions may be called from any
// thread. The diagnosis handler is set once at start-up, before any worker
// thread exists. lock()/unlock() guard the debug-region stack and the
// serializer's extension table.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <pthread.h>

#include "base/platform/Types.h"

namespace vud {

// Level of a diagnostic message. Level 0 stops the program after reporting.
enum ErrorLevel {
  EL_FATAL = 0,
  EL_ERROR = 1,
  EL_WARNING = 2,
  EL_INFO = 3,
};

// Start-up record of the platform. Nothing reads its four bytes.
struct PlatformConfig {
  u8 ucValue[4];
  PlatformConfig() : ucValue{1, 253, 254, 252} {}
};

using DiagnosisHandler = void (*)(ErrorLevel level, const char* message);

// Prints "Platform : <LEVEL> : <message>" on standard error (no line end
// added).
void defaultDiagnosisHandler(ErrorLevel level, const char* message);

// The process-wide recursive lock; statically initialised.
extern pthread_mutex_t gMutex;

// Debug-region stack: slot 0 is the bottom and is never popped into.
struct DebugRegionStack {
  u16 usCode[64];
  s32 slDepth;
};
extern DebugRegionStack g_regStack;

class Platform {
 public:
  // Memory. All results are null on exhaustion; nothing is printed.
  // raw_malloc blocks are 16-byte aligned; raw_realloc keeps only the system
  // allocator's ordinary alignment.
  static void* raw_malloc(size_t size);
  static void* raw_memalign(size_t alignment, size_t size);
  static void* raw_realloc(void* block, size_t size);
  static void raw_free(void* block);
  // Copies n bytes (regions must not overlap) and returns destination. Uses
  // cache-bypassing stores when the destination is 16-byte aligned; those are
  // fenced before the function returns.
  static void* fastMemCopy(void* destination, const void* source, size_t n);

  // The process-wide lock (vud::gMutex).
  static void initializeMutex();
  static void terminateMutex();
  static void lock();
  static bool tryLock();
  static void unlock();

  static void initialize(const PlatformConfig* config);
  static void terminate();

  // Reports a message: through the handler when one is set (formatted into a
  // 1024-byte buffer, longer text is cut), otherwise written as is to standard
  // error. Level 0
  // raises SIGTRAP afterwards. No line end is added.
  static void diagnosis(ErrorLevel level, const char* format, ...)
      __attribute__((format(printf, 2, 3)));
  static void vdiagnosis(ErrorLevel level, const char* format, va_list args);
  static void setDiagnosisHandler(DiagnosisHandler handler);
  static int _assert_fail(const char* expression, const char* file, int line);
  static void halt();

  static void pushDebugRegion(u16 code);
  static u16 popDebugRegion();
  static u16 getCurrentDebugRegion();

  // Console output on standard output.
  static int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static int vprintf(const char* format, va_list args);
  // The caller guarantees the destination is large enough.
  static int sprintf(char* destination, const char* format, ...)
      __attribute__((format(printf, 2, 3)));
  // Trace hook: prints nothing and returns 0.
  static int dprintf(s32 level, const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Returns 0 for every path (the file stream records it as its size).
  static u32 getFileSize(const char* path);

  static DiagnosisHandler _pDiagnosisHandler;
};

}  // namespace vud

// Assertion through the platform: a failure is a FATAL diagnosis.
#define VUD_ASSERT(expr) \
  ((expr) ? 0 : ::vud::Platform::_assert_fail(#expr, __FILE__, __LINE__))
