/*
 * Pins the geometry helpers of _sMath2 and the free closest-point functions to answers worked out
 * by hand. The tests mostly walk a table of named cases: the output starts at a sentinel, the
 * function runs, and the returned flag and the output are both compared. Where the sentinel is
 * itself the expected output, the case requires that nothing was written; where a real point is
 * expected beside a false flag, the output must be filled in even on a miss. The case name is
 * streamed into the checks because a failure inside a loop would not otherwise tell which row it
 * came from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

#include "engine/math/Math2.h"
#include "engine/math/SegmentNearest.h"

namespace ov::_sSerial {
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to live in the
// namespace of the vector types. Moved elsewhere they would still compile, but a failed EXPECT_EQ
// would lose the readable coordinates.
void PrintTo(const _sVector3d& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
void PrintTo(const _sVector2d& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
}  // namespace ov::_sSerial

namespace math2_test {

using namespace ov;

using V2 = _sSerial::_sVector2d;
using V3 = _sSerial::_sVector3d;

namespace {

// The plane cases below are built from this value so that the denominator d·n lands exactly on the
// limit or at half of it.
constexpr f32 kEps = _sMath::EPSILON;
// Sentinel for outputs. No case has (-77, -77, -77) as a real answer, so finding it afterwards
// means the function left the output alone. A new case must not produce this point.
const V3 kUntouched(-77, -77, -77);
const V2 kUntouched2(-77, -77);

// Checks one component at a time, so a failure names the axis as well as the case. The tolerance
// is absolute: 1e-5 is roughly ten float steps at coordinates near 10, and cases with much larger
// coordinates would need a wider one.
void expectNear(const V3& a, const V3& b, const char* what, f32 tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(Math2, Constants) {
  // ldexp builds 2^-23 exactly, the gap between 1.0f and the next float, so the comparison needs
  // no tolerance.
  EXPECT_EQ(_sMath::EPSILON, std::ldexp(1.0f, -23));
  EXPECT_EQ(_sMath::PI, std::numbers::pi_v<f32>);
  EXPECT_EQ(_sMath::PI2, static_cast<f32>(2 * std::numbers::pi));
  EXPECT_EQ(_sMath::IPI, std::numbers::inv_pi_v<f32>);
}

// The segment is a start a plus a direction d, not two end points. The foot of p sits at s = (p -
// a)·d / |d|^2; for "offset segment" that is 18 / 36 = 0.5, giving (1, 1, 4). The range is half
// open: s = 1 returns true, while s = 0 returns false.
TEST(Math2, PointToSegment) {
  struct Case {
    const char* name;
    V3 p, a, d;
    bool result;
    V3 out;
  };
  const V3 o(0, 0, 0), d(2, 0, 0);
  const Case cases[] = {
      {"middle", {1, 3, 0}, o, d, true, {1, 0, 0}},
      {"foot exactly at the end", {2, 5, 0}, o, d, true, {2, 0, 0}},
      {"beyond the end", {3, 1, 0}, o, d, false, {2, 0, 0}},
      {"foot exactly at the start", {0, 1, 0}, o, d, false, {0, 0, 0}},
      {"before the start", {-1, 1, 0}, o, d, false, {0, 0, 0}},
      {"offset segment", {4, 4, 4}, {1, 1, 1}, {0, 0, 6}, true, {1, 1, 4}},
      {"zero-length direction", {3, 3, 3}, {1, 2, 3}, {0, 0, 0}, false, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    V3 out = kUntouched;
    EXPECT_EQ(_sMath2::getPointToSegment(c.p, c.a, c.d, &out), c.result) << c.name;
    // The output is compared on false as well: a foot outside the segment must still deliver the
    // nearer end, and a zero-length direction the start a.
    EXPECT_EQ(out, c.out) << c.name;
  }
}

TEST(Math2, PointToLineAndClamp) {
  V3 out;
  // p - a is (2, 4, 5) and its dot product with d is 4, so the foot is a + 4d = (1, 4, 0). No
  // clamping applies, although 4 lies far past the end of d.
  _sMath2::getPointToLine({3, 4, 5}, {1, 0, 0}, {0, 1, 0}, &out);
  EXPECT_EQ(out, V3(1, 4, 0));

  struct Case {
    const char* name;
    V3 p, a, d, out;
  };
  const Case cases[] = {
      {"s exactly 1 keeps p", {2, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}},
      {"s exactly 0 gives a", {0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0, 0, 0}},
      {"inside keeps p", {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}},
      {"past the end gives a + d", {3, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}},
      {"before the start gives a", {-1, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0, 0, 0}},
      {"zero-length direction gives a", {5, 5, 5}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    // out is not reset between cases, yet a skipped write would still show: neighbouring rows
    // expect different points, and the first row differs from the (1, 4, 0) left by the call
    // above.
    _sMath2::clampLineToSegment(c.p, c.a, c.d, &out);
    EXPECT_EQ(out, c.out) << c.name;
  }
}

// Vertical lines have no finite slope, hence rows with a vertical, b vertical and both. Coincident
// lines count as not crossing, the same as parallel ones.
TEST(Math2, CrossingsIn2D) {
  struct Case {
    const char* name;
    V2 a, da, b, db;
    bool lines;
    bool segments;
    V2 out;  // the crossing when the lines cross, else untouched
  };
  const Case cases[] = {
      {"crossing inside both", {0, 0}, {2, 2}, {0, 2}, {2, -2}, true, true, {1, 1}},
      {"touching at end points", {0, 0}, {1, 1}, {1, 1}, {1, -1}, true, true, {1, 1}},
      {"crossing outside a", {0, 0}, {1, 1}, {3, 0}, {0, 5}, true, false, {3, 3}},
      {"crossing outside b", {0, 0}, {4, 4}, {3, 0}, {0, 1}, true, false, {3, 3}},
      {"equal slopes", {0, 0}, {1, 2}, {0, 1}, {2, 4}, false, false, kUntouched2},
      {"coincident lines", {0, 0}, {1, 1}, {2, 2}, {1, 1}, false, false, kUntouched2},
      {"both vertical", {0, 0}, {0, 1}, {1, 0}, {0, 3}, false, false, kUntouched2},
      {"a vertical, b sloped", {2, -5}, {0, 10}, {0, 0}, {4, 4}, true, true, {2, 2}},
      {"a sloped, b vertical", {0, 0}, {4, 4}, {3, -1}, {0, 5}, true, true, {3, 3}},
  };
  for (const Case& c : cases) {
    V2 out = kUntouched2;
    // The line query ignores the extent of da and db. For "crossing outside a" the lines meet at x
    // = 3, which is s = 3 on a and t = 0.6 on b, so the lines cross and the segments do not.
    EXPECT_EQ(_sMath2::getCrossLine(&c.a, &c.da, &c.b, &c.db, &out), c.lines) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
    // Reset because the line query has just written the crossing; without this the segment query
    // could leave out alone and still pass.
    out = kUntouched2;
    EXPECT_EQ(_sMath2::getCrossSegment(&c.a, &c.da, &c.b, &c.db, &out), c.segments) << c.name;
    // The same point is expected here even when the segments miss each other, so a false result
    // does not imply an untouched output. Only lines without a single crossing leave the sentinel.
    EXPECT_EQ(out, c.out) << c.name;
  }
}

// True means that the lines are not parallel, not that they touch. In the skew case B is (0, 1 +
// t, 5), nearest to the x axis at t = -1, which gives (0, 0, 0) and (0, 0, 5).
TEST(Math2, NearestPointsOfLinesIn3D) {
  struct Case {
    const char* name;
    V3 a, da, b, db;
    bool result;
    V3 outA, outB;
  };
  // In the (y, z) case neither direction has an x part, so projections that keep x lose one of the
  // two directions or make them dependent; only the (y, z) parts can be solved. The short
  // direction of length 1e-4 must still give an answer and not be taken for parallel.
  const Case cases[] = {
      {"skew: x axis and the line through (0, 1, 5) along y", {0, 0, 0}, {1, 0, 0}, {0, 1, 5}, {0, 1, 0}, true,
       {0, 0, 0}, {0, 0, 5}},
      {"crossing in the plane z = 2", {0, 0, 2}, {1, 1, 0}, {4, 0, 2}, {-1, 1, 0}, true, {2, 2, 2}, {2, 2, 2}},
      {"solved in the (y, z) plane", {1, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 1, 0}, true, {1, 0, 2}, {0, 0, 2}},
      {"short direction: no plane serves", {0, 0, 0}, {0, 0, 1e-4f}, {2, 3, 5}, {1, 0, 0}, true, {0, 0, 5},
       {0, 3, 5}},
      {"parallel", {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 0}, false, kUntouched, kUntouched},
      {"zero-length direction", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, false, kUntouched, kUntouched},
  };
  for (const Case& c : cases) {
    V3 outA = kUntouched, outB = kUntouched;
    EXPECT_EQ(_sMath2::getCrossLine(&c.a, &c.da, &c.b, &c.db, &outA, &outB), c.result) << c.name;
    expectNear(outA, c.outA, c.name, 1e-4f);
    expectNear(outB, c.outB, c.name, 1e-4f);
  }
}

// As with lines, true says only that the directions are not parallel; the points may be clamped
// and far apart. In the first case the lines come nearest at s = 3 and t = -1, and these clamp to
// 1 and 0, giving (1, 0, 0) and (3, 1, 0).
TEST(Math2, NearestPointsOfSegmentsIn3D) {
  struct Case {
    const char* name;
    V3 a, da, b, db;
    bool result;
    V3 outA, outB;
  };
  const Case cases[] = {
      {"lines cross outside both: clamped ends", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {0, 1, 0}, true, {1, 0, 0},
       {3, 1, 0}},
      {"nearest inside both", {-1, 0, 0}, {2, 0, 0}, {0, -1, 3}, {0, 2, 0}, true, {0, 0, 0}, {0, 0, 3}},
      {"b's nearest point before its start", {0, 0, 0}, {0, 0, 4}, {1, 1, 2}, {1, 1, 0}, true, {0, 0, 2}, {1, 1, 2}},
      {"parallel segments", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 0, 0}, false, kUntouched, kUntouched},
  };
  for (const Case& c : cases) {
    V3 outA = kUntouched, outB = kUntouched;
    EXPECT_EQ(_sMath2::getCrossSegment(&c.a, &c.da, &c.b, &c.db, &outA, &outB), c.result) << c.name;
    expectNear(outA, c.outA, c.name);
    expectNear(outB, c.outB, c.name);
  }
}

// The line meets the plane at t = (q - p)·n / (d·n), and the segment query accepts t from 0 to 1
// with both ends included. The length of n cancels out: with n = (0, 0, -7) the quotient is -14 /
// -28 = 0.5, so the point is (0, 0, 2). "Segment falling short" has t = 2 / 1.5, which only the
// line query accepts.
TEST(Math2, LinesAndSegmentsAgainstPlanes) {
  struct Case {
    const char* name;
    V3 p, d, q, n;
    bool line, segment;
    V3 out;  // for the segment query; the line query meets at the same point
  };
  const V3 up(0, 0, 1);
  const Case cases[] = {
      {"segment ending exactly on the plane", {0, 0, 0}, {0, 0, 2}, {5, 5, 2}, up, true, true, {0, 0, 2}},
      {"segment starting on the plane", {1, 1, 2}, {0, 0, 3}, {5, 5, 2}, up, true, true, {1, 1, 2}},
      {"segment falling short", {0, 0, 0}, {0, 0, 1.5f}, {5, 5, 2}, up, true, false, kUntouched},
      {"segment behind its start", {0, 0, 3}, {0, 0, 1}, {5, 5, 2}, up, true, false, kUntouched},
      {"parallel", {0, 0, 0}, {1, 1, 0}, {5, 5, 2}, up, false, false, kUntouched},
      {"normal of any length", {0, 0, 0}, {0, 0, 4}, {0, 0, 2}, {0, 0, -7}, true, true, {0, 0, 2}},
      {"denominator exactly EPSILON still meets", {0, 0, 0}, {0, 0, kEps}, {0, 0, kEps}, up, true, true,
       {0, 0, kEps}},
      {"denominator below EPSILON is parallel", {0, 0, 0}, {0, 0, kEps / 2}, {0, 0, kEps}, up, false, false,
       kUntouched},
  };
  for (const Case& c : cases) {
    V3 out = kUntouched;
    EXPECT_EQ(_sMath2::detectSegmentVsPlane(c.p, c.d, c.q, c.n, &out), c.segment) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
    out = kUntouched;
    EXPECT_EQ(_sMath2::detectLineVsPlane(c.p, c.d, c.q, c.n, &out), c.line) << c.name;
    // When the line meets the plane but the segment does not, the table holds the sentinel for the
    // segment query and gives no point for the line, so the line's output is compared only if both
    // succeed.
    if (c.segment) {
      EXPECT_EQ(out, c.out) << c.name;
    }
    if (!c.line) {
      EXPECT_EQ(out, kUntouched) << c.name;
    }
  }
}

// The corners form a 2 by 2 square in the plane z = 0, and the triangle is its half below the
// diagonal from k0 to k2. Points on an edge or a corner count as inside.
TEST(Math2, PointInTriangleAndQuad) {
  const V3 k0(0, 0, 0), k1(2, 0, 0), k2(2, 2, 0), k3(0, 2, 0);
  struct Case {
    const char* name;
    V3 p;
    bool triangle;  // k0, k1, k2
    bool quad;      // k0, k1, k2, k3
  };
  const Case cases[] = {
      {"inside both", {1.5f, 0.5f, 0}, true, true},
      {"inside the quad only", {0.5f, 1.5f, 0}, false, true},
      {"on an edge", {1, 0, 0}, true, true},
      {"on the diagonal edge", {1, 1, 0}, true, true},
      {"on a vertex", {2, 0, 0}, true, true},
      {"outside", {3, 1, 0}, false, false},
      {"outside below", {1, -0.5f, 0}, false, false},
      // The reference normal comes from the last and first corners and vanishes
      // on the line through them: beyond that edge still counts.
      {"on the line through the last and first corners", {0, 5, 0}, false, true},
      {"on the line through the triangle's last and first corners", {5, 5, 0}, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_sMath2::detectPointInTriangle(c.p, k0, k1, k2), c.triangle) << c.name;
    // Reversing the corners keeps the last and first ones on the same edge, so both windings share
    // one table. Starting the list at another corner would move that edge, and the last two rows
    // depend on it.
    EXPECT_EQ(_sMath2::detectPointInTriangle(c.p, k2, k1, k0), c.triangle) << c.name << " (other winding)";
    EXPECT_EQ(_sMath2::detectPointInQuad(c.p, k0, k1, k2, k3), c.quad) << c.name;
    EXPECT_EQ(_sMath2::detectPointInQuad(c.p, k3, k2, k1, k0), c.quad) << c.name << " (other winding)";
  }
}

// The segment is first taken to the plane, then the point found is tested against the polygon. A
// point on the plane but outside the polygon therefore gives false with out written, while a
// segment that never reaches the plane leaves out alone.
TEST(Math2, SegmentsAgainstTrianglesAndQuads) {
  const V3 k0(0, 0, 0), k1(2, 0, 0), k2(2, 2, 0), k3(0, 2, 0), n(0, 0, 1);
  struct Case {
    const char* name;
    V3 p, d;
    bool triangle, quad;
    V3 out;
  };
  const Case cases[] = {
      {"through the inside", {1.5f, 0.5f, 1}, {0, 0, -2}, true, true, {1.5f, 0.5f, 0}},
      {"plane met outside the triangle", {0.5f, 1.5f, 1}, {0, 0, -2}, false, true, {0.5f, 1.5f, 0}},
      {"plane met outside both", {5, 3, 1}, {0, 0, -2}, false, false, {5, 3, 0}},
      {"segment short of the plane", {1, 1, 3}, {0, 0, -2}, false, false, kUntouched},
      {"parallel", {1, 1, 1}, {1, 0, 0}, false, false, kUntouched},
  };
  for (const Case& c : cases) {
    V3 out = kUntouched;
    EXPECT_EQ(_sMath2::detectSegmentVsTriangle(c.p, c.d, k0, k1, k2, n, &out), c.triangle) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
    out = kUntouched;
    EXPECT_EQ(_sMath2::detectSegmentVsQuad(c.p, c.d, k0, k1, k2, k3, n, &out), c.quad) << c.name;
    EXPECT_EQ(out, c.out) << c.name;

    // With the normal computed from the vertices: unit when the plane is met
    // on the segment, left unnormalised otherwise.
    const bool met = !(c.out == kUntouched);
    // Two perpendicular edges of length 2 have the cross product (0, 0, 4), which is the value
    // before normalising. What matters is the plane, not the polygon: "plane met outside both"
    // returns false and still expects the unit normal.
    const V3 expectedNormal = met ? V3(0, 0, 1) : V3(0, 0, 4);
    V3 normal = kUntouched;
    out = kUntouched;
    EXPECT_EQ(_sMath2::detectSegmentVsTriangle(c.p, c.d, k0, k1, k2, &out, &normal), c.triangle) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
    EXPECT_EQ(normal, expectedNormal) << c.name;
    normal = kUntouched;
    out = kUntouched;
    EXPECT_EQ(_sMath2::detectSegmentVsQuad(c.p, c.d, k0, k1, k2, k3, &out, &normal), c.quad) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
    EXPECT_EQ(normal, expectedNormal) << c.name;
  }

  V3 out = kUntouched;
  // The plane lies at t = -50, behind the start point, which a line query accepts.
  EXPECT_TRUE(_sMath2::detectLineVsQuad({1, 1, 50}, {0, 0, 1}, k0, k1, k2, k3, n, &out)) << "a line has no ends";
  EXPECT_EQ(out, V3(1, 1, 0));
  out = kUntouched;
  EXPECT_FALSE(_sMath2::detectLineVsQuad({1, 1, 0}, {1, 0, 0}, k0, k1, k2, k3, n, &out)) << "parallel";
  EXPECT_EQ(out, kUntouched);
}

// The box spans -1 to 1 on each axis. The line is tested face by face, and the first face whose
// quad contains the meeting point ends the search.
TEST(Math2, LineAgainstBox) {
  // Vertex numbering that matches the face table: +x face {7, 4, 1, 5}, ...
  const V3 vertices[8] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1},
                          {1, 1, -1},   {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
  // Normals run +x, -x, +y, -y, +z, -z, and the expected points depend on that order. In the miss
  // case the z faces are met at (5, 5, 1) and then (5, 5, -1), and the later one stays in out.
  // From -x, the hit reported is on +x, though -x is nearer.
  const V3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  struct Case {
    const char* name;
    V3 p, d;
    bool result;
    V3 out;
  };
  const Case cases[] = {
      {"from +x", {5, 0.5f, 0}, {-1, 0, 0}, true, {1, 0.5f, 0}},
      {"from -x: the first face in table order wins, not the nearest", {-5, 0.5f, 0}, {1, 0, 0}, true,
       {1, 0.5f, 0}},
      {"along y: the x faces are parallel and skipped", {0.5f, -5, 0.2f}, {0, 1, 0}, true, {0.5f, 1, 0.2f}},
      {"miss: out is the last face met", {5, 5, 0}, {0, 0, 1}, false, {5, 5, -1}},
  };
  for (const Case& c : cases) {
    V3 out = kUntouched;
    EXPECT_EQ(_sMath2::detectLineVsBox(c.p, c.d, vertices, normals, &out), c.result) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
  }
}

// The sphere is given by its squared radius, and a distance equal to the radius counts as a touch:
// 2^2 = 4 passes, 2.001^2 = 4.004 does not. out is the point of the line nearest the centre, not
// where the line enters the surface, so a line through the centre gives the centre itself.
TEST(Math2, LineAgainstSphere) {
  struct Case {
    const char* name;
    V3 p, d, c;
    f32 r2;
    bool result;
    V3 out;
  };
  const Case cases[] = {
      {"passing at distance 2 with r2 = 4 touches", {-5, 2, 0}, {1, 0, 0}, {0, 0, 0}, 4, true, {0, 2, 0}},
      {"passing just outside", {-5, 2.001f, 0}, {1, 0, 0}, {0, 0, 0}, 4, false, {0, 2.001f, 0}},
      {"through the centre", {3, 3, 3}, {0, 0, 1}, {3, 3, -9}, 1, true, {3, 3, -9}},
  };
  for (const Case& c : cases) {
    V3 out = kUntouched;
    EXPECT_EQ(_sMath2::detectLineVsSphere(c.p, c.d, c.c, c.r2, &out), c.result) << c.name;
    EXPECT_EQ(out, c.out) << c.name << ": always written";
  }
}

// The axis runs from (0, 0, 0) to (0, 10, 0) with radius 1. Unlike the sphere, a distance equal to
// the radius is a miss, and so is a line that passes beyond an end of the axis.
TEST(Math2, Cylinders) {
  const V3 a(0, 0, 0), b(0, 10, 0);
  V3 out = kUntouched;
  EXPECT_TRUE(_sMath2::detectLineVsCylinder({-5, 5, 0.5f}, {1, 0, 0}, a, b, 1, &out));
  expectNear(out, {0, 5, 0.25f}, "midpoint of the nearest points", 1e-3f);
  out = kUntouched;
  EXPECT_FALSE(_sMath2::detectLineVsCylinder({-5, 5, 1}, {1, 0, 0}, a, b, 1, &out)) << "exactly at the radius";
  EXPECT_FALSE(_sMath2::detectLineVsCylinder({-5, 12, 0}, {1, 0, 0}, a, b, 1, &out)) << "past the axis end";

  // Here p and q are both end points, unlike the start and direction used for lines. The contact
  // point lies halfway between the segment's nearest point and the surface, the normal points from
  // there towards the axis, and the depth is radius minus distance. For "ending inside" the
  // distance is 0.25, so the point is at x = (0.25 + 1) / 2 = 0.625 and the depth is 0.75.
  struct Case {
    const char* name;
    V3 p, q;
    bool result;
    V3 point, normal;
    f32 depth;
  };
  const Case cases[] = {
      {"crossing off the axis", {-2, 5, 0.5f}, {2, 5, 0.5f}, true, {0, 5, 0.75f}, {0, 0, -1}, 0.5f},
      {"ending inside", {3, 4, 0}, {0.25f, 4, 0}, true, {0.625f, 4, 0}, {-1, 0, 0}, 0.75f},
      {"exactly at the radius", {-2, 5, 1}, {2, 5, 1}, false, kUntouched, kUntouched, -1},
      {"outside", {-2, 5, 3}, {2, 5, 3}, false, kUntouched, kUntouched, -1},
      // Through the axis the direction is undefined: a unit vector
      // perpendicular to the axis stands in, and the depth is the radius.
      {"through the axis", {-2, 5, 0}, {2, 5, 0}, true, {0, 5, 0.5f}, {0, 0, -1}, 1},
  };
  for (const Case& c : cases) {
    V3 point = kUntouched, normal = kUntouched;
    // A real depth here lies between 0 and the radius 1, so -1 can only mean that nothing was
    // written.
    f32 depth = -1;
    EXPECT_EQ(_sMath2::detectSegmentVsCylinder(c.p, c.q, a, b, 1, &point, &normal, &depth), c.result) << c.name;
    expectNear(point, c.point, c.name);
    expectNear(normal, c.normal, c.name);
    EXPECT_NEAR(depth, c.depth, 1e-5f) << c.name;
  }
}

// The expected point is the centre minus the radius times the unit vector of v's part in the
// plane. For v = (0, 5, -3) the part along the normal drops out, leaving (0, 0, -3), and -2 times
// its unit vector is (0, 0, 2). If v has no part in the plane there is no direction to normalise,
// and the centre is expected.
TEST(Math2, CircleToPlanePosition) {
  struct Case {
    const char* name;
    V3 n, v;
    V3 out;
  };
  const Case cases[] = {
      {"v in the plane", {0, 1, 0}, {1, 0, 0}, {-2, 0, 0}},
      {"v with a part along the normal", {0, 1, 0}, {0, 5, -3}, {0, 0, 2}},
      {"v parallel to the normal", {0, 1, 0}, {0, -3, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    V3 out = kUntouched;
    _sMath2::getCircleToPlanePosition({0, 0, 0}, c.n, 2, c.v, &out);
    expectNear(out, c.out, c.name);
  }
}

// Both segments are given by their end points, and onA and onB are the nearest points expected.
// The table serves both function families, so a row has to hold for each of them.
struct SegmentPair {
  const char* name;
  V3 a1, a2, b1, b2;
  V3 onA, onB;
};

// Parallel segments that overlap have many equally near pairs; the row fixes the choice at the
// middle of the overlap, x = 1.5 for the shared range 1 to 2. The last two rows are one
// configuration with A and B swapped, so each side gets clamped once.
const SegmentPair kFiniteSegments[] = {
    {"crossing", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}},
    {"skew inside both", {-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}, {0, 0, 0}, {0, 0, 2}},
    {"parallel overlapping", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}, {1.5f, 0, 0}, {1.5f, 1, 0}},
    {"parallel, B before A", {0, 0, 0}, {2, 0, 0}, {-3, 1, 0}, {-2, 1, 0}, {0, 0, 0}, {-2, 1, 0}},
    {"parallel, B past A", {0, 0, 0}, {2, 0, 0}, {4, 1, 0}, {3, 1, 0}, {2, 0, 0}, {3, 1, 0}},
    {"A is a point", {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 0}},
    {"B is a point", {0, 0, 0}, {2, 0, 0}, {5, 1, 0}, {5, 1, 0}, {2, 0, 0}, {5, 1, 0}},
    {"both clamped", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {3, 2, 0}, {1, 0, 0}, {3, 1, 0}},
    {"t outside only", {0, 0, 0}, {4, 0, 0}, {2, 1, 1}, {2, 3, 1}, {2, 0, 0}, {2, 1, 1}},
    {"s outside only", {2, 1, 1}, {2, 3, 1}, {0, 0, 0}, {4, 0, 0}, {2, 1, 1}, {2, 0, 0}},
};

TEST(Math2, ClosestPointsOfSegmentsBothFamilies) {
  for (const SegmentPair& c : kFiniteSegments) {
    V3 onA, onB, mid, vec;
    bool hit;
    IntersectLineSegments(c.a1.x, c.a1.y, c.a1.z, c.a2.x, c.a2.y, c.a2.z, c.b1.x, c.b1.y, c.b1.z, c.b2.x, c.b2.y,
                          c.b2.z, false, 1e-6f, onA.x, onA.y, onA.z, onB.x, onB.y, onB.z, mid.x, mid.y, mid.z, vec.x,
                          vec.y, vec.z, hit);
    expectNear(onA, c.onA, c.name);
    expectNear(onB, c.onB, c.name);
    expectNear(mid, (c.onA + c.onB) * 0.5f, c.name);
    expectNear(vec, c.onB - c.onA, c.name);
    // Of these rows only "crossing" has coinciding points. The flag therefore has to stay false
    // for pairs that are nearest but apart.
    EXPECT_EQ(hit, c.onA == c.onB) << c.name;

    IntersectLineSegments_SV(c.a1.x, c.a1.y, c.a1.z, c.a2.x, c.a2.y, c.a2.z, c.b1.x, c.b1.y, c.b1.z, c.b2.x, c.b2.y,
                             c.b2.z, onA.x, onA.y, onA.z, onB.x, onB.y, onB.z);
    expectNear(onA, c.onA, c.name);
    expectNear(onB, c.onB, c.name);
  }
}

// With the infinite flag set, the parameters 3 on A and -1 on B are kept. Clamped as segments, the
// same input would give (1, 0, 0) and (3, 1, 1).
TEST(Math2, ClosestPointsOfInfiniteLines) {
  V3 onA, onB, mid, vec;
  bool hit;
  IntersectLineSegments(0, 0, 0, 1, 0, 0, 3, 1, 1, 3, 2, 1, true, 1e-6f, onA.x, onA.y, onA.z, onB.x, onB.y, onB.z,
                        mid.x, mid.y, mid.z, vec.x, vec.y, vec.z, hit);
  expectNear(onA, {3, 0, 0}, "infinite");
  expectNear(onB, {3, 0, 1}, "infinite");
  EXPECT_FALSE(hit);
}

TEST(Math2, IntersectionFlagAtTheEpsilonBoundary) {
  const f32 eps = 1e-3f;
  struct Case {
    const char* name;
    f32 gap;
    bool hit;
  };
  const Case cases[] = {{"crossing", 0, true}, {"shifted apart by twice epsilon", 2 * eps, false}};
  // The gap of 2e-3 is above epsilon, but its square, 4e-6, is below it. The second row thus tells
  // a distance compared with epsilon from a squared distance compared with a bare epsilon.
  for (const Case& c : cases) {
    V3 onA, onB, mid, vec;
    // Starts as the opposite of the expected flag, so a call that fails to write it cannot pass.
    bool hit = !c.hit;
    IntersectLineSegments(-1, 0, 0, 1, 0, 0, 0, -1, c.gap, 0, 1, c.gap, false, eps, onA.x, onA.y, onA.z, onB.x, onB.y,
                          onB.z, mid.x, mid.y, mid.z, vec.x, vec.y, vec.z, hit);
    EXPECT_EQ(hit, c.hit) << c.name;
  }
}

TEST(Math2, ClosestPointHelpers) {
  f32 x = -1, y = -1, z = -1, s = -5;
  // |L|^2 below epsilon itself (not squared): the start, s not written.
  FindNearestPointOnLineSegment(1, 2, 3, 0.001f, 0, 0, 9, 9, 9, false, 1e-5f, x, y, z, s);
  // The length squared is 1e-6, under the 1e-5 passed in. Against epsilon squared, 1e-10, this
  // direction would count as long enough and s would be written.
  EXPECT_EQ(V3(x, y, z), V3(1, 2, 3));
  EXPECT_EQ(s, -5);
  FindNearestPointOnLineSegment(0, 0, 0, 2, 0, 0, 6, 1, 0, true, 1e-5f, x, y, z, s);
  // s = 12 / 4 = 3 lands at x = 6. The next call uses the same input as a finite segment and
  // clamps s to 1.
  EXPECT_EQ(V3(x, y, z), V3(6, 0, 0));
  EXPECT_EQ(s, 3) << "infinite: not clamped";
  FindNearestPointOnLineSegment(0, 0, 0, 2, 0, 0, 6, 1, 0, false, 1e-5f, x, y, z, s);
  EXPECT_EQ(s, 1);
  FindNearestPointOnLineSegment_SV(0, 0, 0, 2, 0, 0, -6, 1, 0, x, y, z);
  EXPECT_EQ(V3(x, y, z), V3(0, 0, 0));

  // Parallel lines: the point on B is B1 itself.
  V3 onA, onB;
  FindNearestPointOfParallelLineSegments(0, 0, 0, 2, 0, 0, 2, 0, 0, 5, 1, 0, 6, 1, 0, 1, 0, 0, true, 1e-6f, onA.x,
                                         onA.y, onA.z, onB.x, onB.y, onB.z);
  EXPECT_EQ(onA, V3(5, 0, 0));
  EXPECT_EQ(onB, V3(5, 1, 0));
  FindNearestPointOfParallelLineSegments_SV(0, 0, 0, 2, 0, 0, 2, 0, 0, 5, 1, 0, 6, 1, 0, 1, 0, 0, onA.x, onA.y, onA.z,
                                            onB.x, onB.y, onB.z);
  // The _SV form takes no infinite flag and treats both as segments, so A stops at its end x = 2,
  // where the infinite form above reached x = 5.
  EXPECT_EQ(onA, V3(2, 0, 0));
  EXPECT_EQ(onB, V3(5, 1, 0));

  // Both parameters inside: nothing is written.
  onA = onB = kUntouched;
  // t = 1 counts as inside, so the end of the range needs no adjustment. The caller must already
  // hold valid points in that case.
  AdjustNearestPoints(0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1e-6f, 0.5f, 1, onA.x, onA.y, onA.z, onB.x, onB.y, onB.z);
  EXPECT_EQ(onA, kUntouched);
  EXPECT_EQ(onB, kUntouched);
  // s = 2 clamps to 1, and B's point is then found again from the new point on A: the nearest
  // point of (0, t, 1) to (1, 0, 0) has t = 0, so the 0.5 passed in does not survive.
  AdjustNearestPoints(0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1e-6f, 2, 0.5f, onA.x, onA.y, onA.z, onB.x, onB.y, onB.z);
  EXPECT_EQ(onA, V3(1, 0, 0));
  EXPECT_EQ(onB, V3(0, 0, 1));
}

}  // namespace

}  // namespace math2_test
