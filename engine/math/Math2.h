// Shared float constants and the engine's geometric queries.
//
// Conventions of _sMath2: a line or segment is a start point p and a
// direction d; the segment runs from p to p + d and the parameter s in [0, 1]
// names the point p + s*d. A plane is a point q on it and a normal n of any
// length. Triangles and quads are their vertices in order around the edge,
// either winding. Inputs are constant references (constant pointers for the
// crossing queries), outputs pointers. Unless a query says otherwise its
// outputs are left untouched when it answers false.
//
// The queries hold no state and allocate nothing; any thread may use them.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"

namespace ov {

struct _sMath {
  static constexpr f32 EPSILON = 1.1920929e-7f;  // 2^-23, the shared tolerance
  static constexpr f32 PI = 3.1415927f;
  static constexpr f32 PI2 = 6.2831855f;  // 2 pi
  static constexpr f32 IPI = 0.31830987f;  // 1 / pi
};

struct _sPhysics {
  // The six faces of a box as four indices into its eight vertices, in the
  // order detectLineVsBox tries them; the caller's face normals follow it.
  static constexpr vud::ULong ulPlane2VertexList_Box[6][4] = {
      {7, 4, 1, 5}, {6, 3, 0, 2}, {7, 6, 2, 4}, {5, 1, 0, 3}, {7, 5, 3, 6}, {4, 2, 0, 1},
  };
};

class _sMath2 {
 public:
  using V2 = _sSerial::_sVector2d;
  using V3 = _sSerial::_sVector3d;

  // out = a + d*((p - a).d), the foot of p on the line through a; d must be
  // of unit length (it is not normalised).
  static void getPointToLine(const V3& p, const V3& a, const V3& d, V3* out);

  // out = the point of the segment a -> a + d nearest to p. True when the
  // foot of p lies on the segment past its start (0 < s*|d| <= |d|);
  // otherwise false with out at the nearer end. A zero-length d gives a and
  // false.
  static bool getPointToSegment(const V3& p, const V3& a, const V3& d, V3* out);

  // p lies on the line a + s*d: out = a when s <= 0, a + d when s > 1, else
  // p. A zero-length d gives a.
  static void clampLineToSegment(const V3& p, const V3& a, const V3& d, V3* out);

  // 2D: the crossing of the lines a + s*da and b + t*db. False when they are
  // parallel (also when they coincide) or both vertical.
  static bool getCrossLine(const V2* a, const V2* da, const V2* b, const V2* db, V2* out);
  // 2D: true when the crossing lies on both segments, ends included; out
  // holds the crossing of the lines whenever the lines cross.
  static bool getCrossSegment(const V2* a, const V2* da, const V2* b, const V2* db, V2* out);

  // 3D: outA on line a and outB on line b, the mutually nearest points; false
  // when the lines are parallel (|da x db| <= EPSILON). The lines are solved
  // in the first coordinate plane where both projections serve; lines that
  // are not parallel but serve in no plane (a direction too short in every
  // projection) are solved directly instead.
  static bool getCrossLine(const V3* a, const V3* da, const V3* b, const V3* db, V3* outA, V3* outB);
  // 3D segments: nearest points of the two segments; false only when the
  // lines are parallel.
  static bool getCrossSegment(const V3* a, const V3* da, const V3* b, const V3* db, V3* outA, V3* outB);

  // Where the line p + s*d meets the plane (q, n); false when parallel
  // (|n.d| < EPSILON).
  static bool detectLineVsPlane(const V3& p, const V3& d, const V3& q, const V3& n, V3* out);
  // The same for the segment: also false when the meeting point lies outside
  // it (s < 0 or s > 1; the ends meet).
  static bool detectSegmentVsPlane(const V3& p, const V3& d, const V3& q, const V3& n, V3* out);

  // p taken to lie in the polygon's plane; edges and vertices count as
  // inside. The tolerance is EPSILON on the products (squared areas).
  static bool detectPointInTriangle(const V3& p, const V3& k0, const V3& k1, const V3& k2);
  static bool detectPointInQuad(const V3& p, const V3& k0, const V3& k1, const V3& k2, const V3& k3);

  // The segment against the plane through k0 with the caller's normal n,
  // then the point test. out is written when the plane is met on the segment.
  static bool detectSegmentVsTriangle(const V3& p, const V3& d, const V3& k0, const V3& k1,
                                      const V3& k2, const V3& n, V3* out);
  static bool detectSegmentVsQuad(const V3& p, const V3& d, const V3& k0, const V3& k1, const V3& k2,
                                  const V3& k3, const V3& n, V3* out);
  // As above with the normal (k1 - k0) x (k2 - k0). outNormal is always
  // written: of unit length when the plane is met on the segment, otherwise
  // unnormalised.
  static bool detectSegmentVsTriangle(const V3& p, const V3& d, const V3& k0, const V3& k1,
                                      const V3& k2, V3* out, V3* outNormal);
  static bool detectSegmentVsQuad(const V3& p, const V3& d, const V3& k0, const V3& k1, const V3& k2,
                                  const V3& k3, V3* out, V3* outNormal);
  // The line against the quad's plane (through k0, normal n), then the
  // point test; false when the line is parallel to the plane.
  static bool detectLineVsQuad(const V3& p, const V3& d, const V3& k0, const V3& k1, const V3& k2,
                               const V3& k3, const V3& n, V3* out);

  // vertices: 8 points, normals: 6 face normals in the face order of
  // _sPhysics::ulPlane2VertexList_Box. True at the first face, in that order,
  // whose quad holds the line's meeting point with the face's plane; out is
  // that point. On false out holds the meeting point with the last face the
  // line meets, if any. Faces parallel to the line are skipped.
  static bool detectLineVsBox(const V3& p, const V3& d, const V3* vertices, const V3* normals, V3* out);

  // out = the foot of c on the line (d of unit length), always written; true
  // when its squared distance from c is not greater than r2.
  static bool detectLineVsSphere(const V3& p, const V3& d, const V3& c, f32 r2, V3* out);

  // Cylinder of radius r around the axis segment a -> b. True when the line
  // (taken 4000 directions either way of p) passes strictly nearer than r to
  // the axis; out = the midpoint of the two nearest points.
  static bool detectLineVsCylinder(const V3& p, const V3& d, const V3& a, const V3& b, f32 r, V3* out);

  // The segment from p to q (end points, unlike the other segment queries)
  // against the cylinder. On true: outDepth = r - distance, outNormal = the
  // unit vector from the segment's nearest point towards the axis's, and
  // outPoint = midway between the segment's nearest point and the surface
  // along that normal. A segment through the axis (distance 0) has no such
  // direction: outNormal is then a unit vector perpendicular to the axis
  // (+x for an axis without length).
  static bool detectSegmentVsCylinder(const V3& p, const V3& q, const V3& a, const V3& b, f32 r,
                                      V3* outPoint, V3* outNormal, f32* outDepth);

  // The point of the circle (centre c, plane normal n, radius r) reaching
  // furthest in the direction -v; c when v is parallel to n.
  static void getCircleToPlanePosition(const V3& c, const V3& n, f32 r, const V3& v, V3* out);
};

}  // namespace ov
