// What the registry's source files share: its lock and slot helpers. ensure
// and releaseMark expect the lock held; inTable and slotOf only read atomics.
#pragma once

#include "anim/AnimDatabase.h"
#include "base/threads/CriticalSection.h"

namespace ixo::registry {

// The one lock of the registry (recursive).
lumet::CriticalSection& lock();

// Builds the registry of 1024 slots when there is none.
void ensure();

// True when id names a slot of the table.
inline bool inTable(u32 id) {
  return id >= 1 && id <= AnimDatabase::_maxNum.load(std::memory_order_acquire) &&
         AnimDatabase::_pAnimDatabaseArray.load(std::memory_order_acquire) != nullptr;
}

// The slot of an id that inTable accepted.
inline std::atomic<AnimDatabase*>& slotOf(u32 id) {
  return AnimDatabase::_pAnimDatabaseArray.load(std::memory_order_acquire)[id - 1];
}

inline bool isFilled(const AnimDatabase* held) { return held != nullptr && held != AnimDatabase::loadingMark(); }

// Empties the slot if it still holds the loading mark.
inline void releaseMark(u32 id) {
  if (!inTable(id)) return;
  AnimDatabase* mark = AnimDatabase::loadingMark();
  slotOf(id).compare_exchange_strong(mark, nullptr, std::memory_order_acq_rel);
}

}  // namespace ixo::registry
