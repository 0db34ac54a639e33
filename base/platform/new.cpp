// The program-wide allocation operators. Every form routes to the platform
// allocator, so blocks are 16-byte aligned and an exhausted heap gives null
// instead of an exception (the project builds with -fcheck-new so callers'
// null checks survive optimisation).
#include <new>

#include "base/platform/Platform.h"

using vud::Platform;

namespace {
// A request for 0 bytes becomes 1, because operator new must give a distinct non-null pointer for
// it while memory lasts.
void* allocate(std::size_t size) { return Platform::raw_malloc(size != 0 ? size : 1); }
void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  std::size_t a = static_cast<std::size_t>(alignment);
  // Alignments below 16 are raised, so 8 gives 16 while 64 stays 64. This keeps the aligned forms
  // from returning blocks less aligned than the plain ones.
  return Platform::raw_memalign(a < 16 ? 16 : a, size != 0 ? size : 1);
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// Being noexcept, the nothrow forms have their result tested for null by the language itself
// before a constructor runs.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
// The compiler picks the align_val_t forms for types aligned more strictly than plain operator new
// promises.
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocateAligned(size, a);
}

// Each delete form can ignore its size and alignment, since both allocation routes end in
// posix_memalign, whose blocks free() releases. Routing a new form to another allocator would
// break this.
void operator delete(void* p) noexcept { Platform::raw_free(p); }
void operator delete[](void* p) noexcept { Platform::raw_free(p); }
void operator delete(void* p, std::size_t) noexcept { Platform::raw_free(p); }
void operator delete[](void* p, std::size_t) noexcept { Platform::raw_free(p); }
// A nothrow delete is called by the language only when a constructor throws inside a matching
// nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept { Platform::raw_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Platform::raw_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Platform::raw_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Platform::raw_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Platform::raw_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Platform::raw_free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  Platform::raw_free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  Platform::raw_free(p);
}
