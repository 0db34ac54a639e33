#include <malloc.h>
#include <cstdio>
#include <cstdlib>

#include "base/platform/Platform.h"

namespace vud {

pthread_mutex_t gMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

namespace {

// The program keeps the memory it has had. A large block freed (a bank
// file's image, an object's arrays) is taken again by the next load instead
// of going back to the system and being faulted in afresh page by page: on a
// virtual machine a fresh page costs tens of microseconds, so a 16 MB object
// loaded through two fresh buffers spent 0.3-0.6 s in faults against about
// 2 ms of copying. No block gets a mapping of its own, and the heap's top is
// never trimmed. Set before main, so every allocation follows one rule.
const bool g_heapKept = [] {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
  return true;
}();

}  // namespace

void* Platform::raw_malloc(size_t size) { return raw_memalign(16, size); }

void* Platform::raw_memalign(size_t alignment, size_t size) {
  void* block = nullptr;
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  if (posix_memalign(&block, alignment, size) != 0) return nullptr;
  return block;
}

void* Platform::raw_realloc(void* block, size_t size) { return std::realloc(block, size); }

void Platform::raw_free(void* block) { std::free(block); }

void Platform::initializeMutex() {}

void Platform::terminateMutex() { pthread_mutex_destroy(&gMutex); }

void Platform::lock() { pthread_mutex_lock(&gMutex); }

bool Platform::tryLock() { return pthread_mutex_trylock(&gMutex) == 0; }

void Platform::unlock() { pthread_mutex_unlock(&gMutex); }

int Platform::vprintf(const char* format, va_list args) { return std::vprintf(format, args); }

int Platform::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vprintf(format, args);
  va_end(args);
  return n;
}

int Platform::sprintf(char* destination, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vsprintf(destination, format, args);
  va_end(args);
  return n;
}

int Platform::dprintf(s32 /*level*/, const char* /*format*/, ...) { return 0; }

u32 Platform::getFileSize(const char* /*path*/) { return 0; }

}  // namespace vud
