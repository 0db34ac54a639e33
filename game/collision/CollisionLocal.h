// Private to the collision data code: walking a block in place.
#pragma once

#include <cstring>

#include "game/collision/CollisionData.h"

namespace vrbColli {

#ifdef VR_COLLISION_TEST_COUNTER
// Polygon tests made since start (benchmark build only).
extern unsigned long long g_polygonTests;
#endif

inline const BlockHeader* blockHeader(const s32* block) { return reinterpret_cast<const BlockHeader*>(block); }
inline const unsigned char* firstGroup(const s32* block) {
  return reinterpret_cast<const unsigned char*>(block) + sizeof(BlockHeader);
}
inline u32 groupCount(const GroupHeader* g) { return g->countWord & kCountMask; }
inline size_t recordSize(const GroupHeader* g) {
  return (g->countWord & kVertexColourBit) != 0 ? kPlaneColourSize : kPlaneSize;
}
inline const unsigned char* groupRecords(const GroupHeader* g) {
  return reinterpret_cast<const unsigned char*>(g) + sizeof(GroupHeader);
}
inline const unsigned char* groupEnd(const GroupHeader* g) {
  return groupRecords(g) + static_cast<size_t>(groupCount(g)) * recordSize(g);
}
inline const u32* recordColours(const tagNL_COLLI_PLANE* p) {
  return reinterpret_cast<const u32*>(reinterpret_cast<const unsigned char*>(p) + kPlaneSize);
}

}  // namespace vrbColli
