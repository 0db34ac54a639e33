#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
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
//
// The heap grows in steps of 32 MB and each step is advised for transparent
// huge pages as soon as it is taken (where the system offers them on
// request), before most of it is touched: the engine walks thousands of
// small heap objects every frame (scene nodes, curves, their keys), and with
// 4 KB pages a large skeleton's walk waits on address translation as much as
// on memory, and its cost depends on where the system happened to place its
// pages. A fault then also brings in 2 MB at once instead of 4 KB.
constexpr size_t kHeapStep = size_t{32} << 20;
std::atomic<uintptr_t> g_advisedTo{0};  // the heap's top when last advised
// Set on a thread whose blocks come from an allocator arena of its own
// (mapped apart from the heap), which it keeps.
thread_local bool t_elsewhere = false;

const bool g_heapKept = [] {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
  mallopt(M_TOP_PAD, static_cast<int>(kHeapStep));
  g_advisedTo.store(reinterpret_cast<uintptr_t>(sbrk(0)), std::memory_order_relaxed);
  return true;
}();

// A block ending past the top last advised: the heap grew (advise what it
// took, once, by whichever thread sees it first; the block may start below
// the former top), or the block lies above the heap, in an arena mapped
// apart. sbrk(0) reads the break the allocator keeps, with no system call.
[[gnu::noinline]] void adviseHeapGrowth(uintptr_t block) {
  if (!g_heapKept) return;  // an earlier static object's block, before the settings above
  const auto top = reinterpret_cast<uintptr_t>(sbrk(0));
  if (block >= top) {
    t_elsewhere = true;
    return;
  }
  uintptr_t advised = g_advisedTo.load(std::memory_order_relaxed);
  if (top <= advised || !g_advisedTo.compare_exchange_strong(advised, top, std::memory_order_relaxed)) return;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = advised & ~(page - 1);
  madvise(reinterpret_cast<void*>(from), top - from, MADV_HUGEPAGE);
}

inline void noteBlock(const void* block, size_t size) {
  const auto at = reinterpret_cast<uintptr_t>(block);
  if (at + size > g_advisedTo.load(std::memory_order_relaxed) && !t_elsewhere && block != nullptr) {
    adviseHeapGrowth(at);
  }
}

}  // namespace

void* Platform::raw_malloc(size_t size) { return raw_memalign(16, size); }

void* Platform::raw_memalign(size_t alignment, size_t size) {
  void* block = nullptr;
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  if (posix_memalign(&block, alignment, size) != 0) return nullptr;
  noteBlock(block, size);
  return block;
}

void* Platform::raw_realloc(void* block, size_t size) {
  void* moved = std::realloc(block, size);
  noteBlock(moved, size);
  return moved;
}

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
