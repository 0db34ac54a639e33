// Polygon collision data and the low-level queries over it.
//
// A collision data block is an array of 32-bit words, stored in the
// collision files and used in place (floats are IEEE single precision):
//
//   block   min x y z, max x y z (floats), group count (int32), the groups
//   group   count word (bits 0-29 polygon records, bit 30 masked, bit 31
//           vertex colours), min x y z, max x y z, type word, the records
//   record  normal (unit, to the front side), plane constant d (N.P + d = 0
//           on the plane), axis word (0/1/2, the largest normal component),
//           V0, V1, V2; in a vertex-colour group three colour words follow
//
// Groups follow each other without gaps. The normal has the direction of
// (V2 - V0) x (V1 - V0): the vertices run clockwise seen from the front.
// The type word is a material colour until nlSetColliMask converts it (and
// sets the masked bit); see CollisionType.h.
//
// Queries test a segment (L: end point first, start second, lengths from the
// start), a downward vertical ray (V), a sphere (S) or a horizontal circle at
// the centre's height (CCH) against one block, in its own space. Modes:
// nearest (the whole block, the nearest contact; of equal lengths the
// earlier), incremental (after nlCollisionSearchInit each call returns the
// next contact in block order, then 0) and last-polygon (one remembered
// record first, then the nearest scan when a block is given). Typed variants
// take only groups whose type word matches the mask. Every query leaves its
// answer in the one result record s_nlColliResult and returns its hit flag
// (the group's type word, 1 for a last-polygon hit, 0 for none).
//
// Queries read the block in place and allocate nothing. They trust the
// counts: a block read from a file goes through nlCheckColliData once before
// any query, which cuts what does not fit in its data.
//
// Main thread only: the result record, the double-sided flag and the
// incremental state are single statics. A nearest or last-polygon query may
// run between the calls of an incremental search (it overwrites the record).
#pragma once

#include <cstddef>

#include "base/platform/Types.h"
#include "engine/math/Vector.h"

namespace vrbColli {

using Vec3 = ov::_sSerial::_sVector3d;

// The block's header; the first group follows.
struct BlockHeader {
  Vec3 min, max;
  s32 groupNum;
};
// A group's header; its records follow.
struct GroupHeader {
  u32 countWord;
  Vec3 min, max;
  s32 type;
};

inline constexpr u32 kCountMask = 0x3FFFFFFFu;
inline constexpr u32 kMaskedBit = 0x40000000u;
inline constexpr u32 kVertexColourBit = 0x80000000u;
inline constexpr size_t kPlaneSize = 56;        // a record of a plain group
inline constexpr size_t kPlaneColourSize = 68;  // a record of a vertex-colour group

static_assert(sizeof(BlockHeader) == 28 && offsetof(BlockHeader, groupNum) == 24);
static_assert(sizeof(GroupHeader) == 32 && offsetof(GroupHeader, min) == 4 && offsetof(GroupHeader, type) == 28);

// The length word before a scan: 3.4e38, bits 0x7F7FC99E.
inline constexpr f32 kNoLength = 3.4e38f;

}  // namespace vrbColli

// One polygon record; a vertex-colour group's record carries col after it.
struct tagNL_COLLI_PLANE {
  vrbColli::Vec3 nrm;
  f32 d;
  s32 axis;
  vrbColli::Vec3 vtx[3];
};
static_assert(sizeof(tagNL_COLLI_PLANE) == vrbColli::kPlaneSize);
static_assert(offsetof(tagNL_COLLI_PLANE, d) == 12 && offsetof(tagNL_COLLI_PLANE, axis) == 16 &&
              offsetof(tagNL_COLLI_PLANE, vtx) == 20);

// The answer of the last query. After a miss hitFlag, hitFlag2 and
// lastPointer are 0 and the rest is not meaningful. The fields are in this
// order for the callers that keep copies (it holds a pointer, so copy it
// whole, never by a count of words).
struct tagNL_COLLI_RESULT {
  s32 hitSurface;  // segment tests: 1 when the segment enters through the front face
  s32 hitFlag;     // the hit group's type word; 1 for a last-polygon hit
  s32 hitFlag2;    // point colour: interpolated in vertex-colour groups, else hitFlag
  vrbColli::Vec3 pos;
  vrbColli::Vec3 nrm;  // the record's normal, never flipped
  f32 nrmD;            // the record's plane constant
  // Segment: squared distance from the start; vertical: the drop (not
  // squared); sphere: squared distance from the centre; circle: squared
  // horizontal distance.
  f32 length2;
  const tagNL_COLLI_PLANE* lastPointer;  // the hit record
  f32 depth;  // sphere: signed N.centre + d; circle: 0; others leave it
};
static_assert(offsetof(tagNL_COLLI_RESULT, hitSurface) == 0 && offsetof(tagNL_COLLI_RESULT, hitFlag) == 4 &&
              offsetof(tagNL_COLLI_RESULT, hitFlag2) == 8 && offsetof(tagNL_COLLI_RESULT, pos) == 12 &&
              offsetof(tagNL_COLLI_RESULT, nrm) == 24 && offsetof(tagNL_COLLI_RESULT, nrmD) == 36 &&
              offsetof(tagNL_COLLI_RESULT, length2) == 40 &&
              offsetof(tagNL_COLLI_RESULT, lastPointer) > offsetof(tagNL_COLLI_RESULT, length2) &&
              offsetof(tagNL_COLLI_RESULT, depth) > offsetof(tagNL_COLLI_RESULT, lastPointer));

extern tagNL_COLLI_RESULT s_nlColliResult;

using NLVec = ov::_sSerial::_sVector3d;

// Checks a block against the words of the data that carries it: the header
// and every group with all its records must lie inside `wordCount` words and
// every box must be finite. A group that does not fit ends the block: the
// group count is cut in place to the groups before it, with one console
// error. Returns false (with the error) when not even the header fits or the
// block's own box is not finite: nothing of it may then be queried.
bool nlCheckColliData(s32* block, size_t wordCount);

// Segment queries: end, start, block [, last polygon] [, type].
int nlCollisionL(const NLVec* end, const NLVec* start, const s32* block);
int nlTypeCollisionL(const NLVec* end, const NLVec* start, const s32* block, int type);
int nlCollisionL2(const NLVec* end, const NLVec* start, const s32* block);
int nlTypeCollisionL2(const NLVec* end, const NLVec* start, const s32* block, int type);
int nlLastCollisionL(const NLVec* end, const NLVec* start, const s32* block, const tagNL_COLLI_PLANE* last);
int nlLastTypeCollisionL(const NLVec* end, const NLVec* start, const s32* block, const tagNL_COLLI_PLANE* last,
                         int type);
int nlLastCollisionL2(const NLVec* end, const NLVec* start, const s32* block, const tagNL_COLLI_PLANE* last);
int nlLastTypeCollisionL2(const NLVec* end, const NLVec* start, const s32* block, const tagNL_COLLI_PLANE* last,
                          int type);
int nlCollisionLSearchNext(const NLVec* end, const NLVec* start);
int nlTypeCollisionLSearchNext(const NLVec* end, const NLVec* start, int type);
int nlCollisionL2SearchNext(const NLVec* end, const NLVec* start);
int nlTypeCollisionL2SearchNext(const NLVec* end, const NLVec* start, int type);

// Vertical queries: a ray from the point straight down.
int nlCollisionV(const NLVec* point, const s32* block);
int nlTypeCollisionV(const NLVec* point, const s32* block, int type);
int nlLastCollisionV(const NLVec* point, const s32* block, const tagNL_COLLI_PLANE* last);
int nlLastTypeCollisionV(const NLVec* point, const s32* block, const tagNL_COLLI_PLANE* last, int type);
int nlCollisionVSearchNext(const NLVec* point);
int nlTypeCollisionVSearchNext(const NLVec* point, int type);
// Leaves the record as a nearest query that found nothing leaves it, and
// answers 0.
int nlCollisionMiss();

// Sphere (two-sided always) and horizontal circle queries.
int nlCollisionS(const NLVec* centre, f32 radius, const s32* block);
int nlTypeCollisionS(const NLVec* centre, f32 radius, const s32* block, int type);
int nlCollisionSSearchNext(const NLVec* centre, f32 radius);
int nlTypeCollisionSSearchNext(const NLVec* centre, f32 radius, int type);
int nlCollisionCCHSearchNext(const NLVec* centre, f32 radius);
int nlTypeCollisionCCHSearchNext(const NLVec* centre, f32 radius, int type);

// Starts an incremental search over the block (abandoning any other).
void nlCollisionSearchInit(const s32* block);

// While 0 (the default) the L, V and CCH tests see only the front side.
void nlSetDoubleSide(int on);
int nlGetDoubleSide();

// Calls convert on the type word of every group whose masked bit is clear
// and sets the bit when it returns non-zero. A converted block is left alone.
void nlSetColliMask(s32* block, int (*convert)(s32* type));

// The colour at `point` interpolated from three vertex colours (four 8-bit
// channels each) by the areas of the sub-triangles facing each vertex.
u32 GetPointColor(const NLVec* point, const u32* colours, const NLVec* vertices);

int nlGetHitSurface();
u32 nlGetColliHitFlag();
int nlGetColliHitFlag2();
NLVec nlGetColliPos();
NLVec nlGetColliNrm();
f32 nlGetColliNrmD();
f32 nlGetColliLength2();
const tagNL_COLLI_PLANE* nlGetColliLastPointer();
f32 nlGetColliDepth();
tagNL_COLLI_RESULT* nlGetColliResult();
