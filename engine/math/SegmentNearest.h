// Closest points of two 3D segments (or infinite lines), given as bare float
// components. Segment A runs from A1 to A2, B from B1 to B2; La = A2 - A1,
// Lb = B2 - B1. Outputs are references; each function says which it writes.
//
// Two families share one body and differ only in their tolerances:
//  - IntersectLineSegments and its helpers take a tolerance eps: a direction
//    is degenerate when its squared length is below eps^2 in the top-level
//    test and below eps inside the helpers; the lines are parallel when the
//    determinant of the normal equations is below eps.
//  - The _SV functions handle finite segments with fixed tolerances: squared
//    lengths against 2^-46 everywhere, the parallel test against 2^-23, and
//    the final adjustment with eps = 2^-23.
//
// No state, no allocation; any thread may use them.
#pragma once

#include "engine/math/Vector.h"

namespace ov {

// Point on A, point on B, their midpoint, the vector from the point on A to
// the point on B, and whether that vector's absolute components sum to less
// than epsilon.
void IntersectLineSegments(f32 A1x, f32 A1y, f32 A1z, f32 A2x, f32 A2y, f32 A2z, f32 B1x, f32 B1y,
                           f32 B1z, f32 B2x, f32 B2y, f32 B2z, bool infinite_lines, f32 epsilon,
                           f32& PointOnSegAx, f32& PointOnSegAy, f32& PointOnSegAz,
                           f32& PointOnSegBx, f32& PointOnSegBy, f32& PointOnSegBz,
                           f32& NearestPointX, f32& NearestPointY, f32& NearestPointZ,
                           f32& NearestVectorX, f32& NearestVectorY, f32& NearestVectorZ,
                           bool& true_intersection);

// The point of A1 + s*L nearest to B, and s (clamped to [0, 1] unless
// infinite_line). When |L|^2 < epsilon the point is A1 and s is not written.
void FindNearestPointOnLineSegment(f32 A1x, f32 A1y, f32 A1z, f32 Lx, f32 Ly, f32 Lz, f32 Bx, f32 By,
                                   f32 Bz, bool infinite_line, f32 epsilon, f32& NearestPointX,
                                   f32& NearestPointY, f32& NearestPointZ, f32& parameter);

// Nearest points of two parallel segments (or lines).
void FindNearestPointOfParallelLineSegments(f32 A1x, f32 A1y, f32 A1z, f32 A2x, f32 A2y, f32 A2z,
                                            f32 Lax, f32 Lay, f32 Laz, f32 B1x, f32 B1y, f32 B1z,
                                            f32 B2x, f32 B2y, f32 B2z, f32 Lbx, f32 Lby, f32 Lbz,
                                            bool infinite_lines, f32 epsilon, f32& PointOnSegAx,
                                            f32& PointOnSegAy, f32& PointOnSegAz,
                                            f32& PointOnSegBx, f32& PointOnSegBy,
                                            f32& PointOnSegBz);

// Moves the unconstrained solution (s, t) of two segments into both
// segments. When s and t both lie in [0, 1] the outputs are not written.
void AdjustNearestPoints(f32 A1x, f32 A1y, f32 A1z, f32 Lax, f32 Lay, f32 Laz, f32 B1x, f32 B1y,
                         f32 B1z, f32 Lbx, f32 Lby, f32 Lbz, f32 epsilon, f32 s, f32 t,
                         f32& PointOnSegAx, f32& PointOnSegAy, f32& PointOnSegAz,
                         f32& PointOnSegBx, f32& PointOnSegBy, f32& PointOnSegBz);

void IntersectLineSegments_SV(f32 A1x, f32 A1y, f32 A1z, f32 A2x, f32 A2y, f32 A2z, f32 B1x,
                              f32 B1y, f32 B1z, f32 B2x, f32 B2y, f32 B2z, f32& PointOnSegAx,
                              f32& PointOnSegAy, f32& PointOnSegAz, f32& PointOnSegBx,
                              f32& PointOnSegBy, f32& PointOnSegBz);

void FindNearestPointOnLineSegment_SV(f32 A1x, f32 A1y, f32 A1z, f32 Lx, f32 Ly, f32 Lz, f32 Bx,
                                      f32 By, f32 Bz, f32& NearestPointX, f32& NearestPointY,
                                      f32& NearestPointZ);

void FindNearestPointOfParallelLineSegments_SV(f32 A1x, f32 A1y, f32 A1z, f32 A2x, f32 A2y,
                                               f32 A2z, f32 Lax, f32 Lay, f32 Laz, f32 B1x,
                                               f32 B1y, f32 B1z, f32 B2x, f32 B2y, f32 B2z,
                                               f32 Lbx, f32 Lby, f32 Lbz, f32& PointOnSegAx,
                                               f32& PointOnSegAy, f32& PointOnSegAz,
                                               f32& PointOnSegBx, f32& PointOnSegBy,
                                               f32& PointOnSegBz);

namespace _sSerial {

// IntersectLineSegments_SV on vectors: the nearest points of the finite
// segments a1 -> a2 and b1 -> b2.
void nearestPointsOfSegmentsSV(const _sVector3d& a1, const _sVector3d& a2, const _sVector3d& b1,
                               const _sVector3d& b2, _sVector3d* onA, _sVector3d* onB);

}  // namespace _sSerial

}  // namespace ov
