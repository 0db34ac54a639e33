// Private to the collision data code: walking a block in place.
#pragma once

#include <cmath>
#include <cstring>

#include "engine/math/Matrix.h"
#include "game/collision/CollisionData.h"

namespace vrbColli {

#ifdef VR_COLLISION_TEST_COUNTER
// Polygon tests, group box tests and land division cells visited since
// start (benchmark build only).
extern unsigned long long g_polygonTests;
extern unsigned long long g_groupTests;
extern unsigned long long g_cellTests;
inline void countCell() { ++g_cellTests; }
#else
inline void countCell() {}
#endif

inline f32 dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 scale(const Vec3& a, f32 s) { return {a.x * s, a.y * s, a.z * s}; }
inline f32 length2(const Vec3& a) { return dot(a, a); }
inline bool finite(const Vec3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// A point through the whole matrix, a direction through its 3x3 part.
inline Vec3 mulPoint(const ov::_sSerial::_sMatrix34& m, const Vec3& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}
inline Vec3 mulDir(const ov::_sSerial::_sMatrix34& m, const Vec3& d) {
  return {m.m[0][0] * d.x + m.m[0][1] * d.y + m.m[0][2] * d.z, m.m[1][0] * d.x + m.m[1][1] * d.y + m.m[1][2] * d.z,
          m.m[2][0] * d.x + m.m[2][1] * d.y + m.m[2][2] * d.z};
}

// A hit found in the matrix's space brought to world space: position
// through the matrix, normal through its 3x3 part (not renormalised), the
// plane constant following them and the squared length from `from` (the
// segment's start, the point or the centre); the other words stay.
inline void resultToWorld(tagNL_COLLI_RESULT& r, const ov::_sSerial::_sMatrix34& m, const Vec3& from) {
  r.pos = mulPoint(m, r.pos);
  r.nrm = mulDir(m, r.nrm);
  r.nrmD = -dot(r.pos, r.nrm);
  r.length2 = length2(sub(r.pos, from));
}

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
