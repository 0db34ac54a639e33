// _sIdManager: the process-wide table of object handles.
//
// A handle names an object that may die while someone still holds the handle:
// game code keeps handles instead of pointers and resolves them with get() each
// time, which gives null once the object has been released. Every engine task
// takes a handle when it is constructed.
//
// A handle is slot + 4096 x generation: the slot in its low 12 bits, the
// slot's generation count above. A slot's generation starts at 1 and goes up
// each time the slot is released, skipping 0, so 0 and every value below 4096
// are never live handles; no live handle has 4095 in its low 12 bits either.
//
// The table is fixed in size and never allocates. Main thread only; no lock.
#pragma once

#include <array>

#include "base/platform/Types.h"

namespace ov {

// One slot: the object (null while the slot is free) and the slot's current
// handle, which already carries the generation the next holder will get.
struct _sIdSlot {
  void* pObject;
  u32 ulHandle;
};

inline constexpr u32 kIdSlotCount = 4095;  // not 4096: slot 4095 would collide with handle -1
inline constexpr u32 kIdSlotMask = 0xFFF;
inline constexpr u32 kIdGenerationStep = 0x1000;

// The table itself. Before initialize() it already holds the emptied state, so
// a handle taken before start-up is never 0.
extern std::array<_sIdSlot, kIdSlotCount> g_idUnique_list;
extern u32 g_idUnique_index;  // where the next search for a free slot starts
extern u32 g_idUnique_count;  // slots in use

class _sIdManager {
 public:
  // Empties the table: every slot free with generation 1. Handles given out
  // before are no longer valid afterwards.
  static void initialize();

  // Takes a free slot for object and returns its handle. Slots are handed out
  // round-robin, so a released slot is reused as late as possible. Returns 0
  // and reports when the table is full or object is null.
  static vud::ULong create(void* object);

  // The object stored under handle, or null when the handle is stale (its slot
  // was released since) or was never given out (0 and -1 included).
  static void* get(vud::ULong handle) {
    u32 h = handle;
    u32 slot = h & kIdSlotMask;
    if (slot >= kIdSlotCount || g_idUnique_list[slot].ulHandle != h) return nullptr;
    return g_idUnique_list[slot].pObject;
  }

  // Releases the handle's slot; the next holder of the slot gets the next
  // generation. A handle that is not live (stale, 0, out of range) is ignored,
  // so it can never release another object that now lives in the same slot;
  // debug builds report it.
  static void destroy(vud::ULong handle);

  static vud::ULong getUseCount() { return g_idUnique_count; }
  static vud::ULong getMaxCount() { return kIdSlotCount; }
};

}  // namespace ov
