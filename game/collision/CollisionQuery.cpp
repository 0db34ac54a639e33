// The L, V, S and CCH tests of one polygon and the three ways of walking a
// block with them. Every comparison is exact (against 0, 1 or r squared);
// no tolerance anywhere. A contact whose position or length is not finite
// (degenerate or damaged polygons) is no contact.
#include <algorithm>
#include <cmath>

#include "game/collision/CollisionLocal.h"

using namespace vrbColli;

namespace {

// Zero makes polygons one-sided for Segment, Vertical and Circle; any other value lets their backs
// be hit too. Sphere does not read it and takes both sides either way.
int s_nlDoubleSide = 0;

// Polygon tests made, counted only in the benchmark build.
#ifdef VR_COLLISION_TEST_COUNTER
inline void countTest() { ++vrbColli::g_polygonTests; }
inline void countGroup() { ++vrbColli::g_groupTests; }
#else
inline void countTest() {}
inline void countGroup() {}
#endif

// The incremental search.
const s32* s_searchData = nullptr;
// Null means that the search has had no hit since nlCollisionSearchInit, so searchNext begins at
// the first group. Otherwise this and the fields below describe the last hit, from which the walk
// resumes.
const GroupHeader* s_lastColliBlock = nullptr;
const tagNL_COLLI_PLANE* s_lastColliPlane = nullptr;
// Records left in the group of the last hit, counting the hit one itself, so it is at least 1 once
// there has been a hit.
u32 s_lastPlaneNum = 0;
// Groups left in the block, counting the group of the last hit.
u32 s_lastMaterialNum = 0;
size_t s_lastPlaneSize = 0;
u32 s_lastVtxColFlag = 0;
u32 s_lastTypeMaskFlag = 0;

// What a shape's test writes for one polygon. The length is a squared distance for Segment, Sphere
// and Circle but a plain height for Vertical, so lengths compare only within one shape. The depth
// is written only by shapes whose kSetsDepth is true.
struct Contact {
  Vec3 pos;
  f32 length;
  f32 depth;
};

// A NaN length must not become the best one in nearest: every later comparison with it would be
// false, and no real contact could replace it. The depth is not looked at, as some shapes leave it
// unset.
bool finite(const Contact& c) {
  return std::isfinite(c.pos.x) && std::isfinite(c.pos.y) && std::isfinite(c.pos.z) && std::isfinite(c.length);
}

// The first edge, (V0,V1), (V1,V2), (V2,V0) as 0, 1, 2, that the point lies
// outside of in the plane that drops the axis coordinate; -1 when inside
// (edges and vertices count as inside); 3 for an axis word that is not 0, 1
// or 2.
int outsideEdge(const tagNL_COLLI_PLANE& p, const Vec3& point, int axis) {
  // The two coordinates that stay, in cyclic order (yz, zx, xy), so that the sign of the edge test
  // means the same for every axis.
  f32 Vec3::*u;
  f32 Vec3::*v;
  f32 n;
  switch (axis) {
    case 0: u = &Vec3::y, v = &Vec3::z, n = p.nrm.x; break;
    case 1: u = &Vec3::z, v = &Vec3::x, n = p.nrm.y; break;
    case 2: u = &Vec3::x, v = &Vec3::y, n = p.nrm.z; break;
    default: return 3;
  }
  for (int i = 0; i < 3; ++i) {
    const Vec3& a = p.vtx[i];
    const Vec3& b = p.vtx[i == 2 ? 0 : i + 1];
    // The 2D cross product of point-to-edge and edge. Multiplying by the normal's dropped
    // component makes the sign independent of the facing; vertices wind clockwise seen from the
    // normal's side. With normal +z and vertices (0,0), (0,1), (1,0), the point (-1,0.5) gives e =
    // 1 on edge 0 and is outside, while (0.25,0.25) gives -0.25 there and is not.
    const f32 e = (a.*u - point.*u) * (b.*v - a.*v) - (a.*v - point.*v) * (b.*u - a.*u);
    if (e * n > 0) return i;
  }
  return -1;
}

// A directed segment: the lengths run from the start, and with one-sided polygons only a crossing
// from front to back counts.
struct Segment {
  Vec3 end, start;
  // Skip when the segment's own box lies strictly beyond the box on an axis.
  bool misses(const Vec3& min, const Vec3& max) const {
    return std::min(end.x, start.x) > max.x || min.x > std::max(end.x, start.x) || std::min(end.y, start.y) > max.y ||
           min.y > std::max(end.y, start.y) || std::min(end.z, start.z) > max.z || min.z > std::max(end.z, start.z);
  }
  bool test(const tagNL_COLLI_PLANE& p, Contact* c) const {
    countTest();
    // The plane is N.P + d = 0, so a and b tell on which side the end and the start lie. The
    // branches below reject segments that stay on one side and turn both values into non-negative
    // distances.
    f32 a = dot(p.nrm, end) + p.d;
    f32 b = dot(p.nrm, start) + p.d;
    if (a > 0) {
      // The end is in front: this is a crossing from the back, taken only when double-sided and
      // when the start is not in front as well.
      if (s_nlDoubleSide == 0 || b > 0) return false;
      b = -b;
    } else {
      if (b < 0) return false;
      a = -a;
    }
    const f32 sum = a + b;
    if (!(sum > 0)) return false;  // lying in the plane: no crossing point
    // Each end is weighted by the other end's distance. For the plane y = 0, a start at y = 3 and
    // an end at y = -1 give a = 1 and b = 3, so y = (3 * 1 - 1 * 3) / 4 = 0.
    c->pos = {(start.x * a + end.x * b) / sum, (start.y * a + end.y * b) / sum, (start.z * a + end.z * b) / sum};
    const int edge = outsideEdge(p, c->pos, p.axis);
    if (edge >= 0 && edge != 3) return false;  // an unknown axis word accepts the point
    c->length = length2(sub(start, c->pos));
    return true;
  }
  // Makes fill leave the record's depth as an earlier query set it.
  static constexpr bool kSetsDepth = false;
};

// A ray straight down from the point, without a lower limit. The nearest scan therefore finds the
// highest surface at or below the point.
struct Vertical {
  Vec3 point;
  bool misses(const Vec3& min, const Vec3& max) const {
    // Only a box wholly above the point is skipped on y; one far below can still be hit.
    return point.x < min.x || point.x > max.x || point.z < min.z || point.z > max.z || min.y > point.y;
  }
  bool test(const tagNL_COLLI_PLANE& p, Contact* c) const {
    countTest();
    const f32 ny = p.nrm.y;
    // Upright polygons (ny of 0) and NaN normals fail both conditions, which keeps the division
    // below defined. Downward-facing ones count only when double-sided.
    if (!(ny > 0) && !(ny < 0 && s_nlDoubleSide != 0)) return false;
    const f32 h = -(p.nrm.x * point.x + p.nrm.z * point.z + p.d) / ny;
    // A surface exactly at the point's height is a hit of length 0.
    if (h > point.y) return false;
    c->pos = {point.x, h, point.z};
    // The contact lies on a vertical line, so the inside test drops y whatever axis the record
    // names; ny is known not to be 0 here.
    if (outsideEdge(p, c->pos, 1) >= 0) return false;
    c->length = point.y - h;
    return true;
  }
  static constexpr bool kSetsDepth = false;
};

// Finds the point of the polygon that the sphere touches: the foot of the centre on the plane, or
// else a point on an edge or a vertex.
struct Sphere {
  Vec3 centre;
  f32 radius;
  bool misses(const Vec3& min, const Vec3& max) const {
    return centre.x - radius > max.x || min.x > centre.x + radius || centre.y - radius > max.y ||
           min.y > centre.y + radius || centre.z - radius > max.z || min.z > centre.z + radius;
  }
  bool test(const tagNL_COLLI_PLANE& p, Contact* c) const {
    countTest();
    const f32 r2 = radius * radius;
    const f32 k = dot(p.nrm, centre) + p.d;
    // Dividing by the normal's squared length makes this a true squared distance for any normal
    // length, comparable with r squared.
    const f32 planeDistance2 = k * k / length2(p.nrm);
    if (planeDistance2 > r2) return false;
    // Signed: negative when the centre is behind the plane.
    c->depth = k;
    // The centre moved onto the plane along the normal; this lands on the plane only if the normal
    // has unit length.
    const Vec3 foot{centre.x - k * p.nrm.x, centre.y - k * p.nrm.y, centre.z - k * p.nrm.z};
    int edge = outsideEdge(p, foot, p.axis);
    if (edge < 0) {
      c->pos = foot;
      c->length = planeDistance2;
      return true;
    }
    // An unknown axis word is measured against the first edge.
    if (edge == 3) edge = 0;
    const Vec3& va = p.vtx[edge];
    const Vec3& vb = p.vtx[edge == 2 ? 0 : edge + 1];
    const Vec3 along = sub(vb, va);
    const f32 along2 = length2(along);
    if (along2 > 0) {
      // t runs backwards, 0 at vb and 1 at va. With va at x = 0, vb at x = 4 and the centre at x =
      // 1, t = (4 - 1) * 4 / 16 = 0.75 and q is at 4 - 0.75 * 4 = 1.
      const f32 t = dot(sub(vb, centre), along) / along2;
      const Vec3 q{vb.x - t * along.x, vb.y - t * along.y, vb.z - t * along.z};
      const f32 q2 = length2(sub(q, centre));
      // q is the nearest point of the endless line through the edge, so if it is out of reach,
      // both end vertices are too.
      if (q2 > r2) return false;
      if (t >= 0 && t <= 1) {
        c->pos = q;
        c->length = q2;
        return true;
      }
      // Past an end of the edge: the vertex there, strictly inside.
      const Vec3& vertex = t < 0 ? vb : va;
      const f32 v2 = length2(sub(vertex, centre));
      if (!(v2 < r2)) return false;
      c->pos = vertex;
      c->length = v2;
      return true;
    }
    // A zero-length edge is a vertex.
    const f32 v2 = length2(sub(vb, centre));
    if (!(v2 < r2)) return false;
    c->pos = vb;
    c->length = v2;
    return true;
  }
  static constexpr bool kSetsDepth = true;
};

// A flat, horizontal circle at the centre's height. The polygon is cut by that height's plane, and
// the cut, a segment in x and z, is measured against the radius.
struct Circle {
  Vec3 centre;
  f32 radius;
  bool misses(const Vec3& min, const Vec3& max) const {
    return centre.x - radius > max.x || min.x > centre.x + radius || centre.z - radius > max.z ||
           min.z > centre.z + radius || centre.y < min.y || centre.y > max.y;
  }
  bool test(const tagNL_COLLI_PLANE& p, Contact* c) const {
    countTest();
    // One-sided polygons need the centre in front of their plane or on it. The negated comparison
    // also rejects NaN.
    if (s_nlDoubleSide == 0 && !(dot(p.nrm, centre) + p.d >= 0)) return false;
    const f32 h[3] = {p.vtx[0].y - centre.y, p.vtx[1].y - centre.y, p.vtx[2].y - centre.y};
    const f32 lo = std::min({h[0], h[1], h[2]});
    const f32 hi = std::max({h[0], h[1], h[2]});
    // Vertices must lie strictly on both sides of the height: a polygon that only touches it, or
    // lies flat in it, is no contact. This also keeps the divisor in cut from being 0.
    if (!(lo < 0 && hi > 0)) return false;
    // The apex is alone on its side of the plane y = centre.y.
    const f32 middle = h[0] + h[1] + h[2] - lo - hi;
    int apex = 0;
    for (int i = 0; i < 3; ++i) {
      // When the middle height is at or below 0 the highest vertex stands alone, otherwise the
      // lowest. Heights -1, 2, 3 have the middle 2, so the apex is the vertex at -1. The exact
      // comparison is sound because lo and hi are copies of entries of h.
      if (h[i] == (middle <= 0 ? hi : lo)) {
        apex = i;
        break;
      }
    }
    // The other two vertex indices in rising order: 1 and 2, 0 and 2, or 0 and 1.
    const int a = apex == 0 ? 1 : 0;
    const int b = apex == 2 ? 1 : 2;
    auto cut = [&](int other) {
      // The fraction of the way from the apex to the other vertex at which the height is 0. From
      // -1 to 2 it is 1 / 3; a vertex exactly at the height gives 1, the vertex itself.
      const f32 f = -h[apex] / (h[other] - h[apex]);
      return Vec3{p.vtx[apex].x + (p.vtx[other].x - p.vtx[apex].x) * f, 0,
                  p.vtx[apex].z + (p.vtx[other].z - p.vtx[apex].z) * f};
    };
    const Vec3 x1 = cut(a), x2 = cut(b);
    const f32 dx = x2.x - x1.x, dz = x2.z - x1.z;
    const f32 span2 = dx * dx + dz * dz;
    f32 t = 0;  // coinciding cut points: the point itself
    // Clamping keeps the nearest point on the cut, at one of its ends when the centre projects
    // beyond it.
    if (span2 > 0) t = std::clamp(-((x1.x - centre.x) * dx + (x1.z - centre.z) * dz) / span2, 0.0f, 1.0f);
    const f32 qx = x1.x + t * dx, qz = x1.z + t * dz;
    const f32 s = (centre.x - qx) * (centre.x - qx) + (centre.z - qz) * (centre.z - qz);
    if (!(s <= radius * radius)) return false;
    c->pos = {qx, centre.y, qz};
    c->length = s;
    // Written so that fill replaces a depth left by an earlier sphere query.
    c->depth = 0;
    return true;
  }
  static constexpr bool kSetsDepth = true;
};

// Untyped queries take every group. A group with the masked bit matches if it shares any bit with
// the query, others only if the words are equal: a query of 6 takes a masked group of type 2 but
// not a plain one. A query of -1 takes every masked group whose type is not 0.
bool matches(const GroupHeader* g, bool typed, int type) {
  if (!typed) return true;
  if ((g->countWord & kMaskedBit) == 0) return g->type == type;
  return (g->type & type) != 0;
}

// Clears only the hit marks. The position, normal and length stay, so callers that want kNoLength
// on a miss store it beforehand.
int miss() {
  s_nlColliResult.hitFlag = 0;
  s_nlColliResult.hitFlag2 = 0;
  s_nlColliResult.lastPointer = nullptr;
  return 0;
}

// Writes a hit to the shared record and returns the group's type word. The second flag is the
// vertex colour at the contact for groups that carry colours, otherwise the type again. The
// hitSurface field is left to segmentResult.
template <class Shape>
int fill(const Shape&, const GroupHeader* g, const tagNL_COLLI_PLANE* p, const Contact& c) {
  tagNL_COLLI_RESULT& r = s_nlColliResult;
  r.hitFlag = g->type;
  r.hitFlag2 = (g->countWord & kVertexColourBit) != 0
                   ? static_cast<s32>(GetPointColor(&c.pos, recordColours(p), p->vtx))
                   : g->type;
  r.pos = c.pos;
  r.nrm = p->nrm;
  r.nrmD = p->d;
  r.length2 = c.length;
  r.lastPointer = p;
  if constexpr (Shape::kSetsDepth) r.depth = c.depth;
  return r.hitFlag;
}

// Gives 1 when the segment runs against the normal, that is, enters from the front. It reads the
// normal from the shared record, so the hit must have been written first.
void setHitSurface(const Segment& s) {
  // The sign of (S - E).N; normalising would not change it.
  s_nlColliResult.hitSurface = dot(sub(s.start, s.end), s_nlColliResult.nrm) > 0 ? 1 : 0;
}

const tagNL_COLLI_PLANE* record(const unsigned char* at) { return reinterpret_cast<const tagNL_COLLI_PLANE*>(at); }

// The cheap tests come first and the box last. An empty group is turned away before its box is
// looked at.
bool usable(const GroupHeader* g, bool typed, int type, const auto& shape) {
  countGroup();
  return groupCount(g) != 0 && matches(g, typed, type) && !shape.misses(g->min, g->max);
}

// Tests every polygon of every usable group and keeps the one with the smallest length; of equal
// lengths the first in block order wins. The block must not be null. The incremental search's
// state is not touched, so this may run between two searchNext calls.
template <class Shape>
int nearest(const Shape& shape, const s32* block, bool typed, int type) {
  s_nlColliResult.length2 = kNoLength;
  const BlockHeader* header = blockHeader(block);
  if (shape.misses(header->min, header->max)) return miss();
  const GroupHeader* bestGroup = nullptr;
  const tagNL_COLLI_PLANE* bestPlane = nullptr;
  Contact best{};
  const unsigned char* at = firstGroup(block);
  for (s32 i = 0; i < header->groupNum; ++i) {
    const auto* g = reinterpret_cast<const GroupHeader*>(at);
    // Stepped before the skip below, so that a group passed over still leads to the next one.
    at = groupEnd(g);
    if (!usable(g, typed, type, shape)) continue;
    const size_t size = recordSize(g);
    // Ends only on an exact match, so the group's end must lie a whole number of records after its
    // first record.
    for (const unsigned char* r = groupRecords(g); r != at; r += size) {
      Contact c;
      if (!shape.test(*record(r), &c) || !finite(c)) continue;
      if (bestPlane == nullptr || c.length < best.length) {
        best = c;
        bestGroup = g;
        bestPlane = record(r);
      }
    }
  }
  if (bestPlane == nullptr) return miss();
  return fill(shape, bestGroup, bestPlane, best);
}

// Stores where the walk stands, for the next searchNext call, and then writes the hit.
template <class Shape>
int hitAndRemember(const Shape& shape, const GroupHeader* g, const tagNL_COLLI_PLANE* p, const Contact& c,
                   u32 planesLeft, u32 groupsLeft) {
  s_lastColliBlock = g;
  s_lastColliPlane = p;
  s_lastPlaneNum = planesLeft;
  s_lastMaterialNum = groupsLeft;
  s_lastPlaneSize = recordSize(g);
  s_lastVtxColFlag = g->countWord & kVertexColourBit;
  s_lastTypeMaskFlag = g->countWord & kMaskedBit;
  return fill(shape, g, p, c);
}

// Returns the first contact in block order, not the nearest, and each further call goes on behind
// the last hit. The shape and type are given anew on each call and may differ from those of the
// call before. A miss leaves the stored place alone, so another call scans the same remainder
// again.
template <class Shape>
int searchNext(const Shape& shape, bool typed, int type) {
  s_nlColliResult.length2 = kNoLength;
  if (s_searchData == nullptr) return miss();
  const unsigned char* at;
  u32 groupsLeft;
  if (s_lastColliBlock == nullptr) {
    const BlockHeader* header = blockHeader(s_searchData);
    // The block's box is tested only until the search has its first hit.
    if (shape.misses(header->min, header->max)) return miss();
    at = firstGroup(s_searchData);
    groupsLeft = header->groupNum > 0 ? static_cast<u32>(header->groupNum) : 0;
  } else {
    // The rest of the group of the last hit, without its box and type tests.
    const auto* r = reinterpret_cast<const unsigned char*>(s_lastColliPlane);
    // The stored count includes the polygon already reported, hence the minus 1. In a group of 5
    // hit at its third record the count is 3, so 2 records are left to test.
    for (u32 left = s_lastPlaneNum - 1; left > 0; --left) {
      r += s_lastPlaneSize;
      Contact c;
      if (shape.test(*record(r), &c) && finite(c)) {
        return hitAndRemember(shape, s_lastColliBlock, record(r), c, left, s_lastMaterialNum);
      }
    }
    at = groupEnd(s_lastColliBlock);
    // The group of the last hit is finished, so it leaves the count too.
    groupsLeft = s_lastMaterialNum - 1;
  }
  for (; groupsLeft > 0; --groupsLeft) {
    const auto* g = reinterpret_cast<const GroupHeader*>(at);
    at = groupEnd(g);
    if (!usable(g, typed, type, shape)) continue;
    const size_t size = recordSize(g);
    u32 left = groupCount(g);
    for (const unsigned char* r = groupRecords(g); r != at; r += size, --left) {
      Contact c;
      if (shape.test(*record(r), &c) && finite(c)) return hitAndRemember(shape, g, record(r), c, left, groupsLeft);
    }
  }
  return miss();
}

// The remembered polygon alone, then the nearest scan when there is a block.
template <class Shape>
int lastPolygon(const Shape& shape, const s32* block, const tagNL_COLLI_PLANE* last, bool typed, int type) {
  Contact c;
  if (last != nullptr && shape.test(*last, &c) && finite(c)) {
    tagNL_COLLI_RESULT& r = s_nlColliResult;
    // The group of a remembered polygon is not known here, so its type is not checked and 1 stands
    // in both flags. It is accepted at once, even if the block holds a nearer polygon.
    r.hitFlag = 1;
    r.hitFlag2 = 1;
    r.pos = c.pos;
    r.nrm = last->nrm;
    r.nrmD = last->d;
    r.length2 = c.length;
    r.lastPointer = last;
    return 1;
  }
  if (block == nullptr) return miss();
  return nearest(shape, block, typed, type);
}

// Exact equality: 0 and -0 are the same, and a NaN coordinate makes the points differ.
bool samePoint(const NLVec* a, const NLVec* b) { return a->x == b->x && a->y == b->y && a->z == b->z; }

// The hit surface is set only for a hit; after a miss it keeps its earlier value.
int segmentResult(const Segment& s, int hit) {
  if (hit != 0) setHitSurface(s);
  return hit;
}

int lineNearest(const NLVec* end, const NLVec* start, const s32* block, bool typed, int type) {
  const Segment s{*end, *start};
  return segmentResult(s, nearest(s, block, typed, type));
}
int lineLast(const NLVec* end, const NLVec* start, const s32* block, const tagNL_COLLI_PLANE* last, bool typed,
             int type) {
  const Segment s{*end, *start};
  return segmentResult(s, lastPolygon(s, block, last, typed, type));
}
int lineNext(const NLVec* end, const NLVec* start, bool typed, int type) {
  const Segment s{*end, *start};
  return segmentResult(s, searchNext(s, typed, type));
}

}  // namespace

// In this family the Type forms also filter the groups by type, while the others pass a 0 that is
// not read.
int nlCollisionL(const NLVec* end, const NLVec* start, const s32* block) {
  return lineNearest(end, start, block, false, 0);
}
int nlTypeCollisionL(const NLVec* end, const NLVec* start, const s32* block, int type) {
  return lineNearest(end, start, block, true, type);
}
// A segment of no length crosses no plane, as both ends give the same side, so the L2 forms skip
// the walk. In that case they leave the record's length as it was, where the L form stores
// kNoLength.
int nlCollisionL2(const NLVec* end, const NLVec* start, const s32* block) {
  return samePoint(end, start) ? miss() : lineNearest(end, start, block, false, 0);
}
int nlTypeCollisionL2(const NLVec* end, const NLVec* start, const s32* block, int type) {
  return samePoint(end, start) ? miss() : lineNearest(end, start, block, true, type);
}
// The Last forms try a polygon from an earlier hit first. The pointer may be null, but otherwise
// its record must still exist, and a null block limits the query to that polygon.
int nlLastCollisionL(const NLVec* end, const NLVec* start, const s32* block, const tagNL_COLLI_PLANE* last) {
  return lineLast(end, start, block, last, false, 0);
}
int nlLastTypeCollisionL(const NLVec* end, const NLVec* start, const s32* block, const tagNL_COLLI_PLANE* last,
                         int type) {
  return lineLast(end, start, block, last, true, type);
}
int nlLastCollisionL2(const NLVec* end, const NLVec* start, const s32* block, const tagNL_COLLI_PLANE* last) {
  return samePoint(end, start) ? miss() : lineLast(end, start, block, last, false, 0);
}
int nlLastTypeCollisionL2(const NLVec* end, const NLVec* start, const s32* block, const tagNL_COLLI_PLANE* last,
                          int type) {
  return samePoint(end, start) ? miss() : lineLast(end, start, block, last, true, type);
}
// The SearchNext forms of all shapes share one stored place, so only one search can be under way
// at a time, begun with nlCollisionSearchInit.
int nlCollisionLSearchNext(const NLVec* end, const NLVec* start) { return lineNext(end, start, false, 0); }
int nlTypeCollisionLSearchNext(const NLVec* end, const NLVec* start, int type) {
  return lineNext(end, start, true, type);
}
int nlCollisionL2SearchNext(const NLVec* end, const NLVec* start) {
  return samePoint(end, start) ? miss() : lineNext(end, start, false, 0);
}
int nlTypeCollisionL2SearchNext(const NLVec* end, const NLVec* start, int type) {
  return samePoint(end, start) ? miss() : lineNext(end, start, true, type);
}

int nlCollisionV(const NLVec* point, const s32* block) { return nearest(Vertical{*point}, block, false, 0); }
int nlTypeCollisionV(const NLVec* point, const s32* block, int type) {
  return nearest(Vertical{*point}, block, true, type);
}
int nlLastCollisionV(const NLVec* point, const s32* block, const tagNL_COLLI_PLANE* last) {
  return lastPolygon(Vertical{*point}, block, last, false, 0);
}
int nlLastTypeCollisionV(const NLVec* point, const s32* block, const tagNL_COLLI_PLANE* last, int type) {
  return lastPolygon(Vertical{*point}, block, last, true, type);
}
int nlCollisionVSearchNext(const NLVec* point) { return searchNext(Vertical{*point}, false, 0); }
int nlTypeCollisionVSearchNext(const NLVec* point, int type) { return searchNext(Vertical{*point}, true, type); }
// Leaves the record as a scan that found nothing does, without needing a block. The search state
// stays as it is, so a caller standing in for a search must start that itself.
int nlCollisionMiss() {
  s_nlColliResult.length2 = kNoLength;
  return miss();
}

int nlCollisionS(const NLVec* centre, f32 radius, const s32* block) {
  return nearest(Sphere{*centre, radius}, block, false, 0);
}
int nlTypeCollisionS(const NLVec* centre, f32 radius, const s32* block, int type) {
  return nearest(Sphere{*centre, radius}, block, true, type);
}
int nlCollisionSSearchNext(const NLVec* centre, f32 radius) { return searchNext(Sphere{*centre, radius}, false, 0); }
int nlTypeCollisionSSearchNext(const NLVec* centre, f32 radius, int type) {
  return searchNext(Sphere{*centre, radius}, true, type);
}
int nlCollisionCCHSearchNext(const NLVec* centre, f32 radius) {
  return searchNext(Circle{*centre, radius}, false, 0);
}
int nlTypeCollisionCCHSearchNext(const NLVec* centre, f32 radius, int type) {
  return searchNext(Circle{*centre, radius}, true, type);
}

// Keeps only the pointer, so the block must stay in place while the search goes on. A null block
// makes every following search call a miss. Clearing s_lastColliBlock is what sends the next call
// back to the first group.
void nlCollisionSearchInit(const s32* block) {
  s_searchData = block;
  s_lastPlaneSize = 0;
  s_lastPlaneNum = 0;
  s_lastMaterialNum = 0;
  s_lastColliPlane = nullptr;
  s_lastColliBlock = nullptr;
  s_lastVtxColFlag = 0;
  s_lastTypeMaskFlag = 0;
}

// Stays in force for all later queries until set again, so a caller that changes it for one query
// has to put the old value back.
void nlSetDoubleSide(int on) { s_nlDoubleSide = on; }
int nlGetDoubleSide() { return s_nlDoubleSide; }
