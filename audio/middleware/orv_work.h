// Placing the kit's objects in caller-supplied work memory.
#pragma once

#include <cstdint>
#include <new>

#include "base/platform/Types.h"

// Bytes of work memory that hold one T at any start address.
template <typename T>
constexpr s32 orv_WorkSize() {
  return (s32)(sizeof(T) + alignof(T) - 1);
}

// The first suitably aligned address inside the work memory, or null when T
// does not fit in `bytes` from there. Nothing is constructed.
template <typename T>
T* orv_PlaceIn(void* work, s32 bytes) {
  if (work == nullptr || bytes < 0) return nullptr;
  auto addr = reinterpret_cast<std::uintptr_t>(work);
  std::uintptr_t aligned = (addr + alignof(T) - 1) & ~(std::uintptr_t)(alignof(T) - 1);
  if ((aligned - addr) + sizeof(T) > (std::uintptr_t)bytes) return nullptr;
  return reinterpret_cast<T*>(aligned);
}
