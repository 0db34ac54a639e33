// The creation family of the file library's handles and volumes: create,
// createArray, destroy and destroyArray as static operations of the class
// that derives from CreationFamily<T>.
//
// Objects come from vud::Platform::raw_malloc and are deleted through their
// virtual destructor (the program-wide operator delete returns the block to
// the same allocator). An array block holds its element count in a 16-byte
// prefix, so the objects behind it keep the allocator's 16-byte alignment.
#pragma once

#include <new>

#include "base/platform/Platform.h"

namespace brevo {

template <typename T>
class CreationFamily {
 public:
  // One object; null when memory is exhausted.
  static T* create() {
    void* block = vud::Platform::raw_malloc(sizeof(T));
    return block != nullptr ? new (block) T() : nullptr;
  }

  // n objects constructed in order; null for n == 0, for a size that does
  // not fit in memory, or when memory is exhausted.
  static T* createArray(unsigned n) {
    if (n == 0) return nullptr;
    const u64 bytes = kPrefix + static_cast<u64>(n) * sizeof(T);
    if (bytes > static_cast<u64>(SIZE_MAX) / 2) return nullptr;
    u8* block = static_cast<u8*>(vud::Platform::raw_malloc(static_cast<size_t>(bytes)));
    if (block == nullptr) return nullptr;
    *reinterpret_cast<u32*>(block) = n;
    T* first = reinterpret_cast<T*>(block + kPrefix);
    for (unsigned i = 0; i < n; ++i) new (first + i) T();
    return first;
  }

  static void destroy(T* p) { delete p; }

  // Destroys the objects from the last to the first, then frees the block.
  static void destroyArray(T* first) {
    if (first == nullptr) return;
    u8* block = reinterpret_cast<u8*>(first) - kPrefix;
    const u32 n = *reinterpret_cast<u32*>(block);
    for (u32 i = n; i > 0; --i) first[i - 1].~T();
    vud::Platform::raw_free(block);
  }

 private:
  static constexpr u64 kPrefix = 16;
};

}  // namespace brevo
