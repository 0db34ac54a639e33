#include "engine/task/IdManager.h"

#include "base/platform/Platform.h"

namespace ov {

namespace {

constexpr std::array<_sIdSlot, kIdSlotCount> emptyTable() {
  std::array<_sIdSlot, kIdSlotCount> table{};
  for (u32 slot = 0; slot < kIdSlotCount; ++slot) table[slot] = {nullptr, slot + kIdGenerationStep};
  return table;
}

}  // namespace

constinit std::array<_sIdSlot, kIdSlotCount> g_idUnique_list = emptyTable();
constinit u32 g_idUnique_index = 0;
constinit u32 g_idUnique_count = 0;

void _sIdManager::initialize() {
  g_idUnique_list = emptyTable();
  g_idUnique_index = 0;
  g_idUnique_count = 0;
}

vud::ULong _sIdManager::create(void* object) {
  if (object == nullptr) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sIdManager] err: no handle for a null object.\n");
    return 0;
  }
  // The search is bounded by the table size, so a full table (or a count that
  // disagrees with the slots) ends in an error instead of an endless search.
  u32 slot = g_idUnique_index;
  for (u32 tried = 0; tried < kIdSlotCount; ++tried) {
    if (g_idUnique_list[slot].pObject == nullptr) {
      g_idUnique_index = slot;
      g_idUnique_list[slot].pObject = object;
      g_idUnique_count += 1;
      return g_idUnique_list[slot].ulHandle;
    }
    slot = slot + 1 == kIdSlotCount ? 0 : slot + 1;
  }
  vud::Platform::diagnosis(vud::EL_ERROR, "[_sIdManager] err: handle table full (%u in use).\n",
                           g_idUnique_count);
  return 0;
}

void _sIdManager::destroy(vud::ULong handle) {
  if (get(handle) == nullptr) {
#ifndef NDEBUG
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sIdManager] err: destroy of a handle not in use (%08x).\n",
                             handle.get());
#endif
    return;
  }
  _sIdSlot& slot = g_idUnique_list[handle & kIdSlotMask];
  g_idUnique_count -= 1;
  u32 next = slot.ulHandle + kIdGenerationStep;
  // After 2^20 releases the generation wraps; generation 0 would make slot 0's
  // handle 0, which callers treat as "no object".
  if ((next & ~kIdSlotMask) == 0) next += kIdGenerationStep;
  slot.ulHandle = next;
  slot.pObject = nullptr;
}

}  // namespace ov
