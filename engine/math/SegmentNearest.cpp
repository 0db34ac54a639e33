/*
 * Finds the parameters s and t of the nearest points on two lines and, for finite segments, moves
 * them into range. The public functions pack bare floats into vectors, run one of the local steps
 * and unpack the result through split. The central step is intersect: it deals with directions
 * that are too short, then with parallel lines, and only then solves the general case, handing
 * results outside the segments to adjust. The tolerances arrive as a Tolerances value, and nothing
 * is kept between calls.
 */
#include "engine/math/SegmentNearest.h"

#include <cmath>

namespace ov {

namespace {

using _sSerial::_sVector3d;
using V3 = _sVector3d;

// The limits one family compares against; see the header.
struct Tolerances {
  f32 degenerate;  // squared direction length, top-level test
  f32 parallel;    // |determinant|
  f32 nearest;     // squared direction length inside the nearest-point step
  f32 parallelStep;  // squared direction length inside the parallel case
  f32 adjust;      // eps handed to the adjustment
};

// Only the top-level limit is squared. With eps = 0.01 a segment of length 0.05 (squared 0.0025)
// passes the top-level limit of 0.0001, yet counts as degenerate in the helpers, whose limit is
// 0.01.
Tolerances withEpsilon(f32 eps) { return {eps * eps, eps, eps, eps, eps}; }

// Both exponents are negative: 2^-23 and its square 2^-46. A squared length below the second
// therefore means a length below the first.
constexpr f32 kTwoPow23 = 1.1920928955078125e-7f;
constexpr f32 kTwoPow46 = 1.4210854715202004e-14f;
constexpr Tolerances kFixed = {kTwoPow46, kTwoPow23, kTwoPow46, kTwoPow46, kTwoPow23};

// Both ends count as inside, so a solution exactly on an end point needs no adjustment. NaN counts
// as outside.
bool inUnit(f32 v) { return v >= 0 && v <= 1; }
f32 clampUnit(f32 v) { return v >= 1 ? 1 : (v < 0 ? 0 : v); }

// Parameter of x along base + s*dir, or 0 for a direction without length.
f32 parameterOn(const V3& x, const V3& base, const V3& dir, f32 dirSq) {
  // The guard stops only an exact zero from dividing; callers apply their own limit to short
  // directions.
  return dirSq > 0 ? _sSerial::dot(x - base, dir) / dirSq : 0;
}

// The clamped foot of x on base + s*dir; base when the direction is
// degenerate.
V3 footOn(const V3& x, const V3& base, const V3& dir, f32 limit) {
  const f32 dirSq = _sSerial::lengthSq(dir);
  if (dirSq < limit) return base;
  return base + dir * clampUnit(parameterOn(x, base, dir, dirSq));
}

// Returns false when s was not computed (degenerate direction).
bool nearestOnSegment(const V3& a1, const V3& l, const V3& b, bool infinite, f32 limit, V3* point,
                      f32* s) {
  const f32 lSq = _sSerial::lengthSq(l);
  // Leaves before the division, so with a positive limit a zero-length l never gives 0 / 0.
  if (lSq < limit) {
    *point = a1;
    return false;
  }
  f32 param = _sSerial::dot(b - a1, l) / lSq;
  if (!infinite) param = clampUnit(param);
  *s = param;
  *point = a1 + l * param;
  return true;
}

// Places b1 and b2 on A's parameter scale and picks the points from where they fall. Since both a2
// and a1 + la * s are used, la has to equal a2 - a1. For infinite lines every point of B is
// equally near, so b1 and its foot on A serve as the answer.
void parallelNearest(const V3& a1, const V3& a2, const V3& la, const V3& b1, const V3& b2, const V3& lb,
                     bool infinite, f32 limit, V3* onA, V3* onB) {
  const f32 laSq = _sSerial::lengthSq(la);
  const f32 s1 = parameterOn(b1, a1, la, laSq);
  *onA = laSq < limit ? a1 : a1 + la * s1;
  if (infinite) {
    *onB = b1;
    return;
  }
  const f32 s2 = parameterOn(b2, a1, la, laSq);
  // B lies wholly before A, so a1 pairs with the end of B that has the larger parameter: s1 = -3
  // and s2 = -1 choose b2.
  if (s1 < 0 && s2 < 0) {
    *onA = a1;
    *onB = s1 < s2 ? b2 : b1;
    return;
  }
  // B lies wholly beyond A, so here the smaller parameter is the nearer end: s1 = 4 and s2 = 2
  // choose b2. In the remaining case, s1 = 0.5 and s2 = 2 clamp to 0.5 and 1, and the middle is s
  // = 0.75.
  if (s1 > 1 && s2 > 1) {
    *onA = a2;
    *onB = s1 < s2 ? b1 : b2;
    return;
  }
  // The segments overlap along A: take the middle of the overlap on A and
  // its foot on the line of B.
  const f32 s = (clampUnit(s1) + clampUnit(s2)) / 2;
  *onA = a1 + la * s;
  const f32 lbSq = _sSerial::lengthSq(lb);
  *onB = lbSq < limit ? b1 : b1 + lb * parameterOn(*onA, b1, lb, lbSq);
}

// Expects s and t from the unconstrained solution. With both in range it returns without touching
// onA or onB, so the caller must have filled them already.
void adjust(const V3& a1, const V3& la, const V3& b1, const V3& lb, f32 limit, f32 s, f32 t, V3* onA,
            V3* onB) {
  const bool sIn = inUnit(s), tIn = inUnit(t);
  if (sIn && tIn) return;
  // Only t is outside. B's point moves to an end point, and A's point has to be found again from
  // there, because the old s belonged to the unclamped t.
  if (sIn) {
    *onB = b1 + lb * clampUnit(t);
    *onA = footOn(*onB, a1, la, limit);
    return;
  }
  if (tIn) {
    *onA = a1 + la * clampUnit(s);
    *onB = footOn(*onA, b1, lb, limit);
    return;
  }
  *onA = a1 + la * clampUnit(s);
  const f32 lbSq = _sSerial::lengthSq(lb);
  // Both were outside. A's point is fixed at an end first and B's parameter is worked out afresh
  // from it; a degenerate B keeps t, which is out of range and so goes on to the clamp below.
  const f32 t2 = lbSq < limit ? t : parameterOn(*onA, b1, lb, lbSq);
  *onB = b1 + lb * t2;
  // In range, B's foot is already the nearest point to A's end. Otherwise B is clamped too, and
  // each point is projected once more onto the other segment.
  if (inUnit(t2)) return;
  *onB = b1 + lb * clampUnit(t2);
  *onA = footOn(*onB, a1, la, limit);
  *onB = footOn(*onA, b1, lb, limit);
}

// Minimises the distance between a1 + s * la and b1 + t * lb. The order of the tests matters: the
// short-direction exits keep l11 usable as a divisor, and the parallel exit does the same for det.
void intersect(const V3& a1, const V3& a2, const V3& b1, const V3& b2, bool infinite,
               const Tolerances& tol, V3* onA, V3* onB) {
  const V3 la = a2 - a1, lb = b2 - b1;
  const f32 l11 = _sSerial::lengthSq(la), l22 = _sSerial::lengthSq(lb);
  f32 unused;
  // A is treated as the point a1, so the search runs along B instead; its parameter is of no
  // interest here.
  if (l11 < tol.degenerate) {
    *onA = a1;
    nearestOnSegment(b1, lb, a1, infinite, tol.nearest, onB, &unused);
    return;
  }
  if (l22 < tol.degenerate) {
    *onB = b1;
    nearestOnSegment(a1, la, b1, infinite, tol.nearest, onA, &unused);
    return;
  }
  const f32 l12 = -_sSerial::dot(la, lb);
  // Equals l11 * l22 times the squared sine of the angle between the directions, so it shrinks
  // with short segments as well as with small angles. Rounding can push it slightly below zero,
  // hence the fabs.
  const f32 det = l11 * l22 - l12 * l12;
  if (std::fabs(det) < tol.parallel) {
    parallelNearest(a1, a2, la, b1, b2, lb, infinite, tol.parallelStep, onA, onB);
    return;
  }
  // Solves l11*s + l12*t = ra and l12*s + l22*t = rb. For A from (0,0,0) to (2,0,0) and B from
  // (1,1,0) to (1,3,0): l11 = l22 = 4, l12 = 0, det = 16, ra = 2, rb = -2, so t = -0.5 and s =
  // 0.5. Then adjust clamps t to 0, giving (1,0,0) on A and (1,1,0) on B.
  const V3 w = b1 - a1;
  const f32 ra = _sSerial::dot(la, w), rb = -_sSerial::dot(lb, w);
  const f32 t = (l11 * rb - ra * l12) / det;
  const f32 s = (ra - l12 * t) / l11;
  *onA = a1 + la * s;
  *onB = b1 + lb * t;
  if (!infinite && (s < 0 || s > 1 || t < 0 || t > 1)) adjust(a1, la, b1, lb, tol.adjust, s, t, onA, onB);
}

void split(const V3& v, f32& x, f32& y, f32& z) {
  x = v.x;
  y = v.y;
  z = v.z;
}

}  // namespace

void IntersectLineSegments(f32 A1x, f32 A1y, f32 A1z, f32 A2x, f32 A2y, f32 A2z, f32 B1x, f32 B1y,
                           f32 B1z, f32 B2x, f32 B2y, f32 B2z, bool infinite_lines, f32 epsilon,
                           f32& PointOnSegAx, f32& PointOnSegAy, f32& PointOnSegAz,
                           f32& PointOnSegBx, f32& PointOnSegBy, f32& PointOnSegBz,
                           f32& NearestPointX, f32& NearestPointY, f32& NearestPointZ,
                           f32& NearestVectorX, f32& NearestVectorY, f32& NearestVectorZ,
                           bool& true_intersection) {
  V3 onA, onB;
  intersect({A1x, A1y, A1z}, {A2x, A2y, A2z}, {B1x, B1y, B1z}, {B2x, B2y, B2z}, infinite_lines,
            withEpsilon(epsilon), &onA, &onB);
  const V3 between = onB - onA;
  split(onA, PointOnSegAx, PointOnSegAy, PointOnSegAz);
  split(onB, PointOnSegBx, PointOnSegBy, PointOnSegBz);
  split((onA + onB) * 0.5f, NearestPointX, NearestPointY, NearestPointZ);
  split(between, NearestVectorX, NearestVectorY, NearestVectorZ);
  // The sum of absolute components is never less than the length, so this is stricter than a
  // distance test: a gap of (0.006, 0.006, 0) is about 0.0085 long but sums to 0.012 and fails
  // epsilon = 0.01.
  true_intersection = std::fabs(between.x) + std::fabs(between.y) + std::fabs(between.z) < epsilon;
}

void FindNearestPointOnLineSegment(f32 A1x, f32 A1y, f32 A1z, f32 Lx, f32 Ly, f32 Lz, f32 Bx, f32 By,
                                   f32 Bz, bool infinite_line, f32 epsilon, f32& NearestPointX,
                                   f32& NearestPointY, f32& NearestPointZ, f32& parameter) {
  V3 point;
  // Here epsilon is compared with the squared length as it stands, without being squared first.
  nearestOnSegment({A1x, A1y, A1z}, {Lx, Ly, Lz}, {Bx, By, Bz}, infinite_line, epsilon, &point,
                   &parameter);
  split(point, NearestPointX, NearestPointY, NearestPointZ);
}

void FindNearestPointOfParallelLineSegments(f32 A1x, f32 A1y, f32 A1z, f32 A2x, f32 A2y, f32 A2z,
                                            f32 Lax, f32 Lay, f32 Laz, f32 B1x, f32 B1y, f32 B1z,
                                            f32 B2x, f32 B2y, f32 B2z, f32 Lbx, f32 Lby, f32 Lbz,
                                            bool infinite_lines, f32 epsilon, f32& PointOnSegAx,
                                            f32& PointOnSegAy, f32& PointOnSegAz,
                                            f32& PointOnSegBx, f32& PointOnSegBy,
                                            f32& PointOnSegBz) {
  // Lax to Laz and Lbx to Lbz are used as passed, not recomputed from the end points, so they must
  // match A2 - A1 and B2 - B1.
  V3 onA, onB;
  parallelNearest({A1x, A1y, A1z}, {A2x, A2y, A2z}, {Lax, Lay, Laz}, {B1x, B1y, B1z}, {B2x, B2y, B2z},
                  {Lbx, Lby, Lbz}, infinite_lines, epsilon, &onA, &onB);
  split(onA, PointOnSegAx, PointOnSegAy, PointOnSegAz);
  split(onB, PointOnSegBx, PointOnSegBy, PointOnSegBz);
}

void AdjustNearestPoints(f32 A1x, f32 A1y, f32 A1z, f32 Lax, f32 Lay, f32 Laz, f32 B1x, f32 B1y,
                         f32 B1z, f32 Lbx, f32 Lby, f32 Lbz, f32 epsilon, f32 s, f32 t,
                         f32& PointOnSegAx, f32& PointOnSegAy, f32& PointOnSegAz,
                         f32& PointOnSegBx, f32& PointOnSegBy, f32& PointOnSegBz) {
  // Needed before the call: adjust would leave onA and onB unset in this case, and split would
  // then copy them over the caller's outputs.
  if (inUnit(s) && inUnit(t)) return;
  V3 onA, onB;
  adjust({A1x, A1y, A1z}, {Lax, Lay, Laz}, {B1x, B1y, B1z}, {Lbx, Lby, Lbz}, epsilon, s, t, &onA, &onB);
  split(onA, PointOnSegAx, PointOnSegAy, PointOnSegAz);
  split(onB, PointOnSegBx, PointOnSegBy, PointOnSegBz);
}

void IntersectLineSegments_SV(f32 A1x, f32 A1y, f32 A1z, f32 A2x, f32 A2y, f32 A2z, f32 B1x,
                              f32 B1y, f32 B1z, f32 B2x, f32 B2y, f32 B2z, f32& PointOnSegAx,
                              f32& PointOnSegAy, f32& PointOnSegAz, f32& PointOnSegBx,
                              f32& PointOnSegBy, f32& PointOnSegBz) {
  V3 onA, onB;
  _sSerial::nearestPointsOfSegmentsSV({A1x, A1y, A1z}, {A2x, A2y, A2z}, {B1x, B1y, B1z},
                                      {B2x, B2y, B2z}, &onA, &onB);
  split(onA, PointOnSegAx, PointOnSegAy, PointOnSegAz);
  split(onB, PointOnSegBx, PointOnSegBy, PointOnSegBz);
}

void FindNearestPointOnLineSegment_SV(f32 A1x, f32 A1y, f32 A1z, f32 Lx, f32 Ly, f32 Lz, f32 Bx,
                                      f32 By, f32 Bz, f32& NearestPointX, f32& NearestPointY,
                                      f32& NearestPointZ) {
  V3 point;
  f32 unused;
  nearestOnSegment({A1x, A1y, A1z}, {Lx, Ly, Lz}, {Bx, By, Bz}, false, kFixed.nearest, &point, &unused);
  split(point, NearestPointX, NearestPointY, NearestPointZ);
}

void FindNearestPointOfParallelLineSegments_SV(f32 A1x, f32 A1y, f32 A1z, f32 A2x, f32 A2y,
                                               f32 A2z, f32 Lax, f32 Lay, f32 Laz, f32 B1x,
                                               f32 B1y, f32 B1z, f32 B2x, f32 B2y, f32 B2z,
                                               f32 Lbx, f32 Lby, f32 Lbz, f32& PointOnSegAx,
                                               f32& PointOnSegAy, f32& PointOnSegAz,
                                               f32& PointOnSegBx, f32& PointOnSegBy,
                                               f32& PointOnSegBz) {
  FindNearestPointOfParallelLineSegments(A1x, A1y, A1z, A2x, A2y, A2z, Lax, Lay, Laz, B1x, B1y, B1z,
                                         B2x, B2y, B2z, Lbx, Lby, Lbz, false, kFixed.parallelStep,
                                         PointOnSegAx, PointOnSegAy, PointOnSegAz, PointOnSegBx,
                                         PointOnSegBy, PointOnSegBz);
}

namespace _sSerial {

void nearestPointsOfSegmentsSV(const _sVector3d& a1, const _sVector3d& a2, const _sVector3d& b1,
                               const _sVector3d& b2, _sVector3d* onA, _sVector3d* onB) {
  // The end points are references that are still read after *onA has been written, so the outputs
  // must be separate objects from the inputs.
  intersect(a1, a2, b1, b2, false, kFixed, onA, onB);
}

}  // namespace _sSerial

}  // namespace ov
