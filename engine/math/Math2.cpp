#include "engine/math/Math2.h"

#include <cmath>

#include "engine/math/SegmentNearest.h"

namespace ov {

using _sSerial::cross;
using _sSerial::dot;
using _sSerial::length;
using _sSerial::lengthSq;
using V2 = _sMath2::V2;
using V3 = _sMath2::V3;

namespace {

constexpr f32 kEps = _sMath::EPSILON;

// Component i (0 x, 1 y, 2 z) of a vector, for the per-plane projections.
f32& axis(V3& v, int i) { return v.*_sSerial::VectorAxes<V3>::list[i]; }
f32 axis(const V3& v, int i) { return v.*_sSerial::VectorAxes<V3>::list[i]; }

// Where the line (or, with `segment`, the segment) p + s*d meets the plane
// (q, n). Parallel when |n.d| < EPSILON, so a denominator of exactly EPSILON
// still meets. `at` is written only on true.
bool meetPlane(const V3& p, const V3& d, const V3& q, const V3& n, bool segment, V3* at) {
  const f32 den = dot(n, d);
  if (std::fabs(den) < kEps) return false;
  const f32 s = dot(q - p, n) / den;
  if (segment && (s < 0 || s > 1)) return false;
  *at = p + d * s;
  return true;
}

// The plane through k0 with the normal (k1 - k0) x (k2 - k0), written first
// unnormalised and scaled to unit length only when the segment meets it.
template <typename InPolygon>
bool segmentVsOwnPlane(const V3& p, const V3& d, const V3& k0, const V3& k1, const V3& k2, V3* out,
                       V3* outNormal, InPolygon inPolygon) {
  *outNormal = cross(k1 - k0, k2 - k0);
  if (!meetPlane(p, d, k0, *outNormal, true, out)) return false;
  *outNormal /= length(*outNormal);
  return inPolygon(*out);
}

// A unit vector perpendicular to u: u crossed with the coordinate axis it is
// least aligned with; +x when u has no length.
V3 perpendicular(const V3& u) {
  if (!(lengthSq(u) > 0)) return V3::unitPX;
  int least = 0;
  for (int i = 1; i < 3; ++i) {
    if (std::fabs(axis(u, i)) < std::fabs(axis(u, least))) least = i;
  }
  V3 e = V3::zero;
  axis(e, least) = 1;
  const V3 n = cross(u, e);
  return n / length(n);
}

}  // namespace

void _sMath2::getPointToLine(const V3& p, const V3& a, const V3& d, V3* out) {
  *out = a + d * dot(p - a, d);
}

bool _sMath2::getPointToSegment(const V3& p, const V3& a, const V3& d, V3* out) {
  const f32 len = length(d);
  if (!(len > 0)) {
    // No direction: both ends are a, and no foot lies past the start.
    *out = a;
    return false;
  }
  const V3 u = d / len;
  const f32 s = dot(p - a, u);
  if (s <= 0) {
    *out = a;
    return false;
  }
  if (s > len) {
    *out = a + d;
    return false;
  }
  *out = a + u * s;
  return true;
}

void _sMath2::clampLineToSegment(const V3& p, const V3& a, const V3& d, V3* out) {
  const f32 dSq = lengthSq(d);
  const f32 s = dSq > 0 ? dot(p - a, d) / dSq : 0;
  if (s <= 0) {
    *out = a;
  } else if (s > 1) {
    *out = a + d;
  } else {
    *out = p;
  }
}

bool _sMath2::getCrossLine(const V2* a, const V2* da, const V2* b, const V2* db, V2* out) {
  if (da->x == 0) {
    if (db->x == 0) return false;
    *out = {a->x, (a->x - b->x) * (db->y / db->x) + b->y};
    return true;
  }
  const f32 ka = da->y / da->x;
  f32 x;
  if (db->x == 0) {
    x = b->x;
  } else {
    const f32 kb = db->y / db->x;
    if (kb == ka) return false;
    x = ((b->y - a->y) + a->x * ka - b->x * kb) / (ka - kb);
  }
  *out = {x, a->y + (x - a->x) * ka};
  return true;
}

bool _sMath2::getCrossSegment(const V2* a, const V2* da, const V2* b, const V2* db, V2* out) {
  if (!getCrossLine(a, da, b, db, out)) return false;
  const auto along = [out](const V2* start, const V2* dir) {
    return dir->x != 0 ? (out->x - start->x) / dir->x : (out->y - start->y) / dir->y;
  };
  const f32 s = along(a, da);
  if (s < 0 || s > 1) return false;
  const f32 t = along(b, db);
  return !(t < 0 || t > 1);
}

bool _sMath2::getCrossLine(const V3* a, const V3* da, const V3* b, const V3* db, V3* outA, V3* outB) {
  const V3 n = cross(*da, *db);
  const f32 nSq = lengthSq(n);
  if (!(std::sqrt(nSq) > kEps)) return false;
  // The common perpendicular from line a to line b; moving b back along it
  // puts both lines in one plane, where they cross.
  const V3 offset = n * (dot(*b - *a, n) / nSq);
  const V3 b2 = *b - offset;
  // Coordinate planes in the order tried: (first, second, third) axes.
  static constexpr int kPlanes[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
  for (const auto& plane : kPlanes) {
    const int f = plane[0], s = plane[1], t = plane[2];
    const V2 pa{axis(*a, f), axis(*a, s)}, pda{axis(*da, f), axis(*da, s)};
    const V2 pb{axis(b2, f), axis(b2, s)}, pdb{axis(*db, f), axis(*db, s)};
    V2 crossing;
    if (!(lengthSq(pda) > kEps && lengthSq(pdb) > kEps && getCrossLine(&pa, &pda, &pb, &pdb, &crossing))) {
      continue;
    }
    const f32 param = pda.x != 0 ? (crossing.x - pa.x) / pda.x : (crossing.y - pa.y) / pda.y;
    V3 at;
    axis(at, f) = crossing.x;
    axis(at, s) = crossing.y;
    axis(at, t) = axis(*a, t) + param * axis(*da, t);
    *outA = at;
    *outB = at + offset;
    return true;
  }
  // Not parallel, yet no projection served (a direction too short in every
  // plane): solve the normal equations of the two lines directly.
  const V3 w = *b - *a;
  const f32 aa = dot(*da, *da), ab = dot(*da, *db), bb = dot(*db, *db);
  const f32 param = (dot(*da, w) * bb - ab * dot(*db, w)) / (aa * bb - ab * ab);
  *outA = *a + *da * param;
  *outB = *outA + offset;
  return true;
}

bool _sMath2::getCrossSegment(const V3* a, const V3* da, const V3* b, const V3* db, V3* outA, V3* outB) {
  V3 onA, onB;
  if (!getCrossLine(a, da, b, db, &onA, &onB)) return false;
  f32 t;
  if (db->x != 0) {
    t = (onB.x - b->x) / db->x;
  } else if (db->y != 0) {
    t = (onB.y - b->y) / db->y;
  } else {
    t = (onB.z - b->z) / db->z;
  }
  if (t <= 0) {
    onB = *b;
  } else if (t > 1) {
    onB = *b + *db;
  }
  getPointToSegment(onB, *a, *da, &onA);
  getPointToSegment(onA, *b, *db, &onB);
  *outA = onA;
  *outB = onB;
  return true;
}

bool _sMath2::detectLineVsPlane(const V3& p, const V3& d, const V3& q, const V3& n, V3* out) {
  return meetPlane(p, d, q, n, false, out);
}

bool _sMath2::detectSegmentVsPlane(const V3& p, const V3& d, const V3& q, const V3& n, V3* out) {
  return meetPlane(p, d, q, n, true, out);
}

bool _sMath2::detectPointInTriangle(const V3& p, const V3& k0, const V3& k1, const V3& k2) {
  const V3 r0 = p - k0, r1 = p - k1, r2 = p - k2;
  const V3 n = cross(r2, r0);
  if (dot(n, cross(r0, r1)) < -kEps) return false;
  return !(dot(n, cross(r1, r2)) < -kEps);
}

bool _sMath2::detectPointInQuad(const V3& p, const V3& k0, const V3& k1, const V3& k2, const V3& k3) {
  const V3 r0 = p - k0, r1 = p - k1, r2 = p - k2, r3 = p - k3;
  // The reference normal comes from the last and first corners; on the line
  // through them it vanishes and every test passes.
  const V3 n = cross(r3, r0);
  return !(dot(n, cross(r0, r1)) < -kEps || dot(n, cross(r1, r2)) < -kEps ||
           dot(n, cross(r2, r3)) < -kEps);
}

bool _sMath2::detectSegmentVsTriangle(const V3& p, const V3& d, const V3& k0, const V3& k1, const V3& k2,
                                      const V3& n, V3* out) {
  return meetPlane(p, d, k0, n, true, out) && detectPointInTriangle(*out, k0, k1, k2);
}

bool _sMath2::detectSegmentVsQuad(const V3& p, const V3& d, const V3& k0, const V3& k1, const V3& k2,
                                  const V3& k3, const V3& n, V3* out) {
  return meetPlane(p, d, k0, n, true, out) && detectPointInQuad(*out, k0, k1, k2, k3);
}

bool _sMath2::detectSegmentVsTriangle(const V3& p, const V3& d, const V3& k0, const V3& k1, const V3& k2,
                                      V3* out, V3* outNormal) {
  return segmentVsOwnPlane(p, d, k0, k1, k2, out, outNormal,
                           [&](const V3& at) { return detectPointInTriangle(at, k0, k1, k2); });
}

bool _sMath2::detectSegmentVsQuad(const V3& p, const V3& d, const V3& k0, const V3& k1, const V3& k2,
                                  const V3& k3, V3* out, V3* outNormal) {
  return segmentVsOwnPlane(p, d, k0, k1, k2, out, outNormal,
                           [&](const V3& at) { return detectPointInQuad(at, k0, k1, k2, k3); });
}

bool _sMath2::detectLineVsQuad(const V3& p, const V3& d, const V3& k0, const V3& k1, const V3& k2,
                               const V3& k3, const V3& n, V3* out) {
  return meetPlane(p, d, k0, n, false, out) && detectPointInQuad(*out, k0, k1, k2, k3);
}

bool _sMath2::detectLineVsBox(const V3& p, const V3& d, const V3* vertices, const V3* normals, V3* out) {
  for (int f = 0; f < 6; ++f) {
    const auto& face = _sPhysics::ulPlane2VertexList_Box[f];
    const V3& k0 = vertices[face[0]];
    if (!meetPlane(p, d, k0, normals[f], false, out)) continue;
    if (detectPointInQuad(*out, k0, vertices[face[1]], vertices[face[2]], vertices[face[3]])) return true;
  }
  return false;
}

bool _sMath2::detectLineVsSphere(const V3& p, const V3& d, const V3& c, f32 r2, V3* out) {
  getPointToLine(c, p, d, out);
  return lengthSq(*out - c) <= r2;
}

bool _sMath2::detectLineVsCylinder(const V3& p, const V3& d, const V3& a, const V3& b, f32 r, V3* out) {
  V3 onLine, onAxis;
  _sSerial::nearestPointsOfSegmentsSV(p - d * 4000.0f, p + d * 4000.0f, a, b, &onLine, &onAxis);
  const V3 v = onLine - onAxis;
  if (!(lengthSq(v) < r * r)) return false;
  *out = onAxis + v * 0.5f;
  return true;
}

bool _sMath2::detectSegmentVsCylinder(const V3& p, const V3& q, const V3& a, const V3& b, f32 r,
                                      V3* outPoint, V3* outNormal, f32* outDepth) {
  V3 onAxis, onSegment;
  _sSerial::nearestPointsOfSegmentsSV(a, b, p, q, &onAxis, &onSegment);
  const V3 v = onAxis - onSegment;
  const f32 distSq = lengthSq(v);
  if (!(distSq < r * r)) return false;
  const f32 dist = std::sqrt(distSq);
  const V3 normal = dist > 0 ? v / dist : perpendicular(b - a);
  *outDepth = r - dist;
  *outNormal = normal;
  *outPoint = onAxis + normal * (0.5f * *outDepth - r);
  return true;
}

void _sMath2::getCircleToPlanePosition(const V3& c, const V3& n, f32 r, const V3& v, V3* out) {
  const V3 m = cross(n, cross(n, v));
  const f32 mSq = lengthSq(m);
  if (!(mSq > kEps)) {
    *out = c;
    return;
  }
  *out = c + m * (r / std::sqrt(mSq));
}

}  // namespace ov
