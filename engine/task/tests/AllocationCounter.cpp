/*
 * Puts a counting step in front of the four allocating calls of the C allocator. Each __wrap_
 * function adds one to a single shared counter and passes its arguments on unchanged, and
 * allocationCount reads the total.
 */
#include "engine/task/tests/AllocationCounter.h"

#include <atomic>
#include <cstddef>

namespace {
// Relaxed order is enough, since the count guards no other data. Frees are not counted.
std::atomic<std::uint64_t> g_allocations{0};
}

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
int __real_posix_memalign(void** block, std::size_t alignment, std::size_t size);

void* __wrap_malloc(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __real_malloc(size);
}
void* __wrap_calloc(std::size_t count, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __real_calloc(count, size);
}
void* __wrap_realloc(void* block, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __real_realloc(block, size);
}
int __wrap_posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return __real_posix_memalign(block, alignment, size);
}
}

namespace vrtest {
std::uint64_t allocationCount() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace vrtest
