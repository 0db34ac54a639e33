/*
 * Stores address and id pairs in one slot array where a null key marks a free slot. insert grows
 * the array before it would pass half full, so a probe in find, insert or grow always meets a free
 * slot and ends.
 */
#include "base/reflection/PointerIndex.h"

#include <cstdint>

namespace palvoren {

u32 PointerIndex::slotOf(const void* key) const {
  // Fibonacci hashing of the address without its alignment bits.
  u64 h = (static_cast<u64>(reinterpret_cast<uintptr_t>(key)) >> 4) * 0x9E3779B97F4A7C15ull;
  // The mask is a modulo only because the capacity is a power of two.
  return static_cast<u32>(h >> 32) & (uCapacity - 1);
}

s32 PointerIndex::find(const void* key) const {
  // Also covers the table before its first allocation, when there are no slots to probe.
  if (uCount == 0 || key == nullptr) return -1;
  for (u32 i = slotOf(key);; i = (i + 1) & (uCapacity - 1)) {
    if (pSlots[i].key == key) return pSlots[i].id;
    if (pSlots[i].key == nullptr) return -1;
  }
}

bool PointerIndex::grow() {
  u32 capacity = uCapacity == 0 ? 64 : uCapacity * 2;
  // Doubling 0x80000000 wraps to 0 in 32 bits; the old table is then kept untouched.
  if (capacity == 0) return false;
  auto* slots = static_cast<Slot*>(raw_malloc(static_cast<size_t>(capacity) * sizeof(Slot)));
  if (slots == nullptr) return false;
  for (u32 i = 0; i < capacity; ++i) slots[i] = Slot{nullptr, -1};
  Slot* old = pSlots;
  u32 oldCapacity = uCapacity;
  pSlots = slots;
  uCapacity = capacity;
  for (u32 i = 0; i < oldCapacity; ++i) {
    if (old[i].key == nullptr) continue;
    u32 j = slotOf(old[i].key);
    while (pSlots[j].key != nullptr) j = (j + 1) & (uCapacity - 1);
    pSlots[j] = old[i];
  }
  raw_free(old);
  return true;
}

bool PointerIndex::insert(const void* key, s32 id) {
  if (key == nullptr) return false;
  // With 64 slots the 32nd key still fits (64 > 64 is false); the 33rd gives 66 and doubles the
  // table first.
  if ((uCount + 1) * 2 > uCapacity && !grow()) return false;
  u32 i = slotOf(key);
  while (pSlots[i].key != nullptr) i = (i + 1) & (uCapacity - 1);
  pSlots[i] = Slot{key, id};
  ++uCount;
  return true;
}

void PointerIndex::clear() {
  for (u32 i = 0; i < uCapacity; ++i) pSlots[i] = Slot{nullptr, -1};
  uCount = 0;
}

}  // namespace palvoren
