// The geometry the shadow-map fits work with: boxes of eight corners and
// their list, axis-aligned bounding boxes with a ray test, and the view
// frustum of a projection matrix (its six planes and eight corners).
//
// Matrices act on column points (p' = M p); a 4 x 4 matrix is stored by rows.
//
// Main thread only: the fits share one scratch buffer of points.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

// Eight corner points.
struct vrbBox {
  ov::_sSerial::_sVector3d vPoint[8];
};

// The boxes a fit bounds, in the order they were added.
class vrbBoxList {
 public:
  // At most this many boxes fit the fits' scratch buffer.
  static constexpr s32 kMaxBoxes = 1024;

  // An empty list of `capacity` boxes, every point zero.
  explicit vrbBoxList(s32 capacity);
  ~vrbBoxList();
  vrbBoxList(const vrbBoxList&) = delete;
  vrbBoxList& operator=(const vrbBoxList&) = delete;

  // Copies the box into the next slot. A full list (its capacity, or the
  // 1024 boxes the scratch buffer holds) drops the box with a console line;
  // false then.
  bool set(const vrbBox& box);
  // Zeroes every used box; the count becomes 0.
  void clean();

  s32 m_iCount = 0;
  s32 m_iCapacity = 0;
  vrbBox* m_pBox = nullptr;  // owned, capacity boxes
};

// The smallest axis-aligned box containing some points.
class vrbBoundingBox {
 public:
  // The box of no points: minimum 1e33, maximum -1e33 in each axis.
  vrbBoundingBox();
  vrbBoundingBox(const ov::_sSerial::_sVector3d* points, s32 count);

  // Grows the box to contain the point.
  void merge(const ov::_sSerial::_sVector3d& point);

  // The ray from `origin` along `direction` against the box's six sides
  // (-x, +x, -y, +y, -z, +z, in this order): true when the origin lies on a
  // side (t 0, or what an earlier side left) or the ray meets a side at
  // t >= 0 inside the other sides (a tolerance of 0.00015); `t` holds the
  // last distance computed. Sides the ray runs parallel to are passed over.
  bool Intersect(f32* t, const ov::_sSerial::_sVector3d& origin, const ov::_sSerial::_sVector3d& direction) const;

  ov::_sSerial::_sVector3d vMin;
  ov::_sSerial::_sVector3d vMax;
};

// The bounds of the source's eight corners transformed by the first three
// rows of the matrix, w ignored (no division). Result and source may be one
// box.
void XFormBoundingBox(vrbBoundingBox* result, const vrbBoundingBox* source, const ov::_sSerial::_sMatrix44* matrix);

// The view volume of a projection matrix M (rows r0 to r3): the planes r3 -
// r0, r3 + r0, r3 - r1, r3 + r1, r3 - r2, r3 + r2, each divided by the length
// of its normal (for a perspective: right, left, top, bottom, far, near);
// per plane a code of the negative normal components (bit 0 x, 1 y, 2 z);
// the corners where three planes meet: plane 4 (far) when bit 0 of the
// corner's index is set, else 5 (near); 3 (bottom) when bit 1, else 2 (top);
// 0 (right) when bit 2, else 1 (left).
class vrbFrustum {
 public:
  enum : int { kRight, kLeft, kTop, kBottom, kFar, kNear };

  // Corners start at zero, so that a corner of nearly parallel planes in a
  // new frustum reads a defined value.
  vrbFrustum();
  // A corner whose planes are nearly parallel (determinant below 2^-69, or
  // not finite, which the NaN check reports) keeps its previous value.
  void set(const ov::_sSerial::_sMatrix44& projection);

  ov::_sSerial::_sVector4d vPlane[6];  // a, b, c, d
  s32 iNearCode[6];
  ov::_sSerial::_sVector3d vCorner[8];
};

// Scratch space of the fits: the corners of 1024 boxes.
extern ov::_sSerial::_sVector3d shadowCasterRecieverBuf[vrbBoxList::kMaxBoxes * 8];
