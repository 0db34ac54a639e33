// A hash index from addresses to ids: open addressing with linear probing,
// at most half full. Used where a table keyed by address would otherwise be
// searched through a tree that allocation order degrades into a list.
#pragma once

#include "base/reflection/Core.h"

namespace palvoren {

class PointerIndex : public Core {
 public:
  PointerIndex() = default;
  PointerIndex(const PointerIndex&) = delete;
  PointerIndex& operator=(const PointerIndex&) = delete;
  ~PointerIndex() { raw_free(pSlots); }

  // The id stored for key, or -1.
  s32 find(const void* key) const;
  // Stores an id for a key that is not present; false when memory ran out.
  bool insert(const void* key, s32 id);
  // Forgets every key; the storage is kept.
  void clear();

 private:
  struct Slot {
    const void* key;
    s32 id;
  };
  u32 slotOf(const void* key) const;
  bool grow();

  Slot* pSlots = nullptr;
  u32 uCapacity = 0;  // a power of two, or 0
  u32 uCount = 0;
};

}  // namespace palvoren
