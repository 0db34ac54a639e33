// The collision modules: bodies that answer collision queries in their own
// space and record the hits they receive.
//
// VRBCollisionModule is the abstract body that the collision manager puts
// its tests to, with the shared tests that move a query into a matrix's
// space, test a polygon block there and bring the answer back to world
// space. The grid modules (CollisionGridModule.h) hang into the collision
// grid; the land module holds the stage ground.
//
// A test returns the collision type word of its hit, 0 for none; a hit
// leaves its answer, in world space, in the low-level record
// (s_nlColliResult) and names the module and the matrix in
// g_vrbColliResult, whose own copy of the record stays as the test found it
// in the matrix's space.
//
// Main thread only: the records are single statics.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/collision/CollisionCheckModule.h"
#include "game/collision/CollisionGrid.h"

class VRBCollisionModule {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;
  using Mat34 = ov::_sSerial::_sMatrix34;

  VRBCollisionModule() = default;
  virtual ~VRBCollisionModule() = default;
  VRBCollisionModule(const VRBCollisionModule&) = delete;
  VRBCollisionModule& operator=(const VRBCollisionModule&) = delete;

  // The tests of one link's body; `data` is the link's data word (here a
  // polygon block, tested with getMatrixPtr(0)). The check module may be
  // null: mask -1. `next` continues the current search instead of starting
  // one over the body.
  virtual int getCollisionL(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start, void* data);
  virtual int getCollisionV(const VRBCollisionCheckModule* check, const Vec3& point, void* data);
  virtual void setMatrixPtr(const Mat34* matrix, int n) = 0;
  virtual const Mat34* getMatrixPtr(int n) const = 0;
  // No hit here.
  virtual int getCollisionSSearchNext(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius, void* data,
                                      bool next);
  virtual int getCollisionCCHSearchNext(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius,
                                        void* data, bool next);
  // Told of a hit of one of its links (direction: end - start of a segment,
  // the point of a vertical query, the centre of a search). Does nothing here.
  virtual void reportHit(const VRBCollisionCheckModule* check, const Vec3& direction, void* data);

  // The shared tests of a block under a matrix (null: none). A matrix whose
  // 3x3 part has a determinant not above 2^-23 (a mirroring one included) is
  // undone as a pure translation. In world space the position and normal go
  // through the matrix (the normal is not renormalised), the plane constant
  // follows them and the length is the squared distance from the start,
  // point or centre. Null or empty blocks are never hit.
  int getCollisionLBase(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start, const s32* block,
                        const Mat34* matrix);
  int getCollisionVBase(const VRBCollisionCheckModule* check, const Vec3& point, const s32* block, const Mat34* matrix);
  // The tests above taking every block through the inverse of its matrix,
  // as they did before they answered far blocks without it; the same
  // answers, records and search states.
  int getCollisionVBasePlain(const VRBCollisionCheckModule* check, const Vec3& point, const s32* block,
                             const Mat34* matrix);
  int getCollisionSSearchNextBasePlain(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius,
                                       const s32* block, const Mat34* matrix, bool next);
  int getCollisionCCHSearchNextBasePlain(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius,
                                         const s32* block, const Mat34* matrix, bool next);
  // The next hit of an incremental search; the radius is used as given,
  // whatever the matrix's scale. Without a matrix the unit matrix is named.
  int getCollisionSSearchNextBase(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius,
                                  const s32* block, const Mat34* matrix, bool next);
  int getCollisionCCHSearchNextBase(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius,
                                    const s32* block, const Mat34* matrix, bool next);

  // Converts every group of the block that is not converted yet
  // (vrbSetColliMaskType through nlSetColliMask); a block converts once,
  // however many modules share it.
  static void setColliMask(s32* block);

 protected:
  // The inverse of a placement. The last inverses are kept by the
  // placement's address and made again when its value changed: the many
  // queries a placement takes in a frame share one inverse.
  static const Mat34& inverseOf(const Mat34& placed);

 private:
  enum class Shape { kSegment, kVertical, kSphere, kCircle };
  int test(Shape shape, const VRBCollisionCheckModule* check, const Vec3& a, const Vec3& b, f32 radius,
           const s32* block, const Mat34* matrix, bool next, bool plain = false);
};

// The last hit reported (or found by a module test).
extern VRBColliExResult g_vrbColliResult;
VRBColliExResult* vrbGetColliExResult();
void vrbSetColliExResult(VRBCollisionModule* module, const ov::_sSerial::_sMatrix34* matrix,
                         const tagNL_COLLI_RESULT& result);

// The mean length of the matrix's three axis columns: how a sphere's radius
// scales under it.
f32 vrbGetMatrixScaleLength(const ov::_sSerial::_sMatrix34& matrix);
