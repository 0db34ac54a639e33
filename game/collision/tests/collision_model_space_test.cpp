// A model module tests its block in its matrix's space: over random
// rotations, translations and uniform scales its segment and vertical hits
// must be those of a brute-force test of the transformed triangles in world
// space (seeded, so every run sees the same cases). Then the cases the
// transform decides by itself: a mirroring matrix and the extended result.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "game/collision/CollisionGridModule.h"
#include "game/collision/tests/CollisionWorld.h"
#include "game/collision/tools/CollisionWriter.h"

namespace collision_model_space_test {

namespace {

using vrbColliTools::BlockBuilder;
using vrtest::M34;
using vrtest::V3;

struct D3 {
  double x, y, z;
};
D3 d3(const V3& v) { return {v.x, v.y, v.z}; }
D3 operator-(const D3& a, const D3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator+(const D3& a, const D3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator*(const D3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 cross(const D3& a, const D3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
D3 unit(const D3& a) { return a * (1 / std::sqrt(dot(a, a))); }
D3 apply(const M34& m, const D3& p, double w) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3] * w,
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3] * w,
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3] * w};
}

using Triangle = std::array<D3, 3>;

struct Hit {
  D3 pos, normal;
  double t;
};

// The nearest front-side crossing of the ray p + t d (t from 0 to tMax) with
// the triangles, whose normal is (V2 - V0) x (V1 - V0). Empty when nothing
// is hit, or when the answer is too close to call (an edge, a plane at an
// end, two crossings at one distance): the caller then draws another case.
std::optional<std::optional<Hit>> bruteForce(const std::vector<Triangle>& world, const D3& p, const D3& d,
                                             double tMax) {
  std::optional<Hit> best;
  std::vector<double> ts;
  for (const Triangle& tri : world) {
    const D3 n = unit(cross(tri[2] - tri[0], tri[1] - tri[0]));
    const double facing = dot(n, d);
    if (facing > -1e-6) continue;
    const double t = dot(n, tri[0] - p) / facing;
    if (t < -1e-6 || t > tMax + 1e-6) continue;
    const D3 at = p + d * t;
    double margin = 1e30;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
      const D3& a = tri[i];
      const D3& b = tri[(i + 1) % 3];
      const double side = dot(cross(b - a, at - a), n) / std::sqrt(dot(b - a, b - a));
      margin = std::min(margin, std::fabs(side));
      inside = inside && side <= 0;
    }
    if (margin < 1e-3) return std::nullopt;
    if (!inside) continue;
    if (t < 1e-4 || t > tMax - 1e-4) return std::nullopt;
    ts.push_back(t);
    if (!best || t < best->t) best = Hit{at, n, t};
  }
  for (double t : ts) {
    if (best && t != best->t && std::fabs(t - best->t) < 1e-4) return std::nullopt;
  }
  return best;
}

M34 randomPlacement(std::mt19937& rng) {
  std::normal_distribution<double> g;
  double q[4];
  double n = 0;
  for (double& c : q) {
    c = g(rng);
    n += c * c;
  }
  n = std::sqrt(n);
  const double x = q[0] / n, y = q[1] / n, z = q[2] / n, w = q[3] / n;
  const double s = std::uniform_real_distribution<double>(0.5, 3)(rng);
  std::uniform_real_distribution<double> t(-500, 500);
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                          {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                          {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  M34 m;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m.m[i][j] = static_cast<f32>(r[i][j] * s);
    m.m[i][3] = static_cast<f32>(t(rng));
  }
  return m;
}

class CollisionModelSpace : public vrtest::CollisionWorld {};

TEST_F(CollisionModelSpace, HitsUnderAMatrixAreTheTransformedTrianglesHits) {
  std::mt19937 rng(20261213);
  std::uniform_real_distribution<f32> coord(-10, 10);
  std::uniform_real_distribution<double> bary(0.15, 1), along(1, 30);
  std::normal_distribution<double> g;
  int checkedL = 0, checkedV = 0;
  for (int placement = 0; placement < 40; ++placement) {
    BlockBuilder b;
    b.group(vrbColliTools::kColourGround);
    std::vector<std::array<V3, 3>> local;
    while (local.size() < 6) {
      const std::array<V3, 3> tri{V3{coord(rng), coord(rng), coord(rng)}, V3{coord(rng), coord(rng), coord(rng)},
                                  V3{coord(rng), coord(rng), coord(rng)}};
      const D3 c = cross(d3(tri[2]) - d3(tri[0]), d3(tri[1]) - d3(tri[0]));
      if (dot(c, c) < 4) continue;  // too thin
      // Every other triangle faces up, so that vertical queries find some.
      if ((local.size() % 2 == 0) != (c.y > 0)) continue;
      local.push_back(tri);
      b.triangle(tri[0], tri[1], tri[2]);
    }
    VRBPal::CollisionObject* object = vrbColliTools::makeCollisionObject(b.words());
    const M34 m = randomPlacement(rng);
    VRBCollisionModelModule model(1);
    model.initObject(object, 0);
    model.initMatrixPtr(&m, 0);
    void* entry = &model.m_pData[0];
    std::vector<Triangle> world;
    for (const auto& tri : local) world.push_back({apply(m, d3(tri[0]), 1), apply(m, d3(tri[1]), 1), apply(m, d3(tri[2]), 1)});
    const D3 down = unit(apply(m, {0, -1, 0}, 0));

    for (int query = 0; query < 30; ++query) {
      const Triangle& target = world[static_cast<size_t>(query) % world.size()];
      double w[3] = {bary(rng), bary(rng), bary(rng)};
      const double sum = w[0] + w[1] + w[2];
      const D3 aim = target[0] * (w[0] / sum) + target[1] * (w[1] / sum) + target[2] * (w[2] / sum);
      const bool vertical = query % 2 == 1;
      D3 start, dir;
      double tMax = 1;
      if (vertical) {
        dir = down;
        start = aim - down * along(rng);
        tMax = 1e9;
      } else {
        const D3 n = unit(cross(target[2] - target[0], target[1] - target[0]));
        D3 u = unit(D3{g(rng), g(rng), g(rng)});
        if (dot(u, n) < 0.2) u = unit(u + n * (0.2 - dot(u, n) + 0.5));
        start = aim + u * along(rng);
        const D3 end = aim - u * along(rng);
        dir = end - start;
      }
      const auto expected = bruteForce(world, start, dir, tMax);
      if (!expected) continue;
      const V3 fs{static_cast<f32>(start.x), static_cast<f32>(start.y), static_cast<f32>(start.z)};
      const D3 endD = start + dir;
      const V3 fe{static_cast<f32>(endD.x), static_cast<f32>(endD.y), static_cast<f32>(endD.z)};
      // The rounding of the float inputs may move a case across an edge:
      // only cases well inside every triangle are compared (bruteForce).
      const int hit = vertical ? model.getCollisionV(nullptr, fs, entry) : model.getCollisionL(nullptr, fe, fs, entry);
      ASSERT_EQ(hit != 0, expected->has_value()) << placement << "/" << query;
      if (hit == 0) continue;
      (vertical ? checkedV : checkedL) += 1;
      const Hit& want = **expected;
      const tagNL_COLLI_RESULT& r = s_nlColliResult;
      const double tol = 2e-3 * (1 + std::sqrt(dot(want.pos, want.pos)) / 10);
      EXPECT_NEAR(r.pos.x, want.pos.x, tol) << placement << "/" << query;
      EXPECT_NEAR(r.pos.y, want.pos.y, tol) << placement << "/" << query;
      EXPECT_NEAR(r.pos.z, want.pos.z, tol) << placement << "/" << query;
      EXPECT_GT(dot(unit(d3(r.nrm)), want.normal), 0.9999) << placement << "/" << query;
      const double length2 = dot(want.pos - start, want.pos - start);
      EXPECT_NEAR(r.length2, length2, 1e-3 * length2 + 1e-2) << placement << "/" << query;
      EXPECT_EQ(g_vrbColliResult.m_pModule, &model);
      EXPECT_EQ(g_vrbColliResult.m_pMatrix, &m);
    }
    object->unlink();
  }
  // Enough cases were decided to mean something.
  EXPECT_GT(checkedL, 200);
  EXPECT_GT(checkedV, 100);
}

TEST_F(CollisionModelSpace, AMirroringMatrixIsUndoneAsATranslationOnly) {
  BlockBuilder b;
  b.group(vrbColliTools::kColourGround).triangle({0, 0, 0}, {4, 0, 0}, {0, 0, 4});
  VRBPal::CollisionObject* object = vrbColliTools::makeCollisionObject(b.words());
  const M34 mirror{{{-1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  VRBCollisionModelModule model(1);
  model.initObject(object, 0);
  model.initMatrixPtr(&mirror, 0);
  // World x 11 is local x 1 (a true inverse would give -1 and miss); the
  // answer goes back through the mirror: x 9.
  ASSERT_EQ(model.getCollisionL(nullptr, V3{11, -1, 1}, V3{11, 1, 1}, &model.m_pData[0]), 0x101);
  EXPECT_EQ(s_nlColliResult.pos, (V3{9, 0, 1}));
  EXPECT_EQ(g_vrbColliResult.m_Result.pos, (V3{1, 0, 1}));  // as found, in the matrix's space
  EXPECT_EQ(model.getCollisionL(nullptr, V3{9, -1, 1}, V3{9, 1, 1}, &model.m_pData[0]), 0);
  object->unlink();
}

// A module's placement is read through its pointer at every query: a
// matrix changed in place between queries (a body that moved) is followed
// at once, whatever the module kept of the last one.
TEST_F(CollisionModelSpace, AMatrixChangedInPlaceIsFollowedByTheNextQuery) {
  BlockBuilder b;
  b.group(vrbColliTools::kColourGround).triangle({0, 0, 0}, {4, 0, 0}, {0, 0, 4});
  VRBPal::CollisionObject* object = vrbColliTools::makeCollisionObject(b.words());
  M34 m = placed(1, 0, 0, 0);
  VRBCollisionModelModule model(1);
  model.initObject(object, 0);
  model.initMatrixPtr(&m, 0);
  void* entry = &model.m_pData[0];
  const struct {
    const char* name;
    M34 placement;
    V3 from;
    V3 pos;
  } rows[] = {
      {"in place", placed(1, 0, 0, 0), {1, 5, 1}, {1, 0, 1}},
      {"raised", placed(1, 0, 7, 0), {1, 10, 1}, {1, 7, 1}},
      {"raised the same again", placed(1, 0, 7, 0), {2, 10, 1}, {2, 7, 1}},
      {"scaled and moved", placed(2, 10, 0, 0), {12, 5, 2}, {12, 0, 2}},
      {"mirrored: a translation", {{{-1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}}}, {11, 1, 1}, {9, 0, 1}},
  };
  for (const auto& row : rows) {
    m = row.placement;
    const bool mirrored = row.placement.m[0][0] < 0;
    const int hit = mirrored ? model.getCollisionL(nullptr, row.from - V3{0, 2, 0}, row.from, entry)
                             : model.getCollisionV(nullptr, row.from, entry);
    ASSERT_EQ(hit, 0x101) << row.name;
    EXPECT_NEAR(s_nlColliResult.pos.x, row.pos.x, 1e-4) << row.name;
    EXPECT_NEAR(s_nlColliResult.pos.y, row.pos.y, 1e-4) << row.name;
    EXPECT_NEAR(s_nlColliResult.pos.z, row.pos.z, 1e-4) << row.name;
  }
  object->unlink();
}

// The records bit for bit (a NaN is the same NaN).
bool sameBits(f32 a, f32 b) { return std::bit_cast<u32>(a) == std::bit_cast<u32>(b); }
bool sameBits(const V3& a, const V3& b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z); }
bool sameBits(const tagNL_COLLI_RESULT& a, const tagNL_COLLI_RESULT& b) {
  return a.hitSurface == b.hitSurface && a.hitFlag == b.hitFlag && a.hitFlag2 == b.hitFlag2 && sameBits(a.pos, b.pos) &&
         sameBits(a.nrm, b.nrm) && sameBits(a.nrmD, b.nrmD) && sameBits(a.length2, b.length2) &&
         a.lastPointer == b.lastPointer && sameBits(a.depth, b.depth);
}

// Vertical queries and searches answer far blocks without inverting their
// placements: over a crowd of placements (turned and scaled, stretched,
// sheared, mirrored, flattened, tiny, far off, not finite) and of points
// around, on the edges of and far from their boxes, every answer and the
// records are those of the plain way through the inverse, and a search's
// every step too.
TEST_F(CollisionModelSpace, QueriesAnswerAsThePlainWayOnCrowds) {
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<f32> coord(-6, 6), spread(-3, 3), unit01(0, 1);
  const f32 inf = std::numeric_limits<f32>::infinity(), nan = std::numeric_limits<f32>::quiet_NaN();
  std::vector<M34> placements;
  for (int i = 0; i < 60; ++i) placements.push_back(randomPlacement(rng));
  for (int i = 0; i < 20; ++i) {
    // Stretched along one axis, or sheared.
    M34 m = randomPlacement(rng);
    const int axis = i % 3;
    for (int r = 0; r < 3; ++r) m.m[r][axis] *= (i % 2 == 0) ? 0.3f : 2.5f;
    if (i % 4 == 1) m.m[0][1] += 1.5f;
    placements.push_back(m);
  }
  const M34 edge[] = {
      {{{-1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}}},              // mirrored
      {{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}}},                // flattened
      {{{0, 0, 0, 3}, {0, 0, 0, 4}, {0, 0, 0, 5}}},                // nothing but a place
      {{{1e-3f, 0, 0, 1}, {0, 1e-3f, 0, 0}, {0, 0, 1e-3f, 2}}},  // tiny
      {{{1, 0, 0, 1e6f}, {0, 1, 0, -3e5f}, {0, 0, 1, 2e6f}}},      // far off
      {{{1, 0, 0, 0}, {0, 1, 0, nan}, {0, 0, 1, 0}}},
      {{{inf, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
      {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, inf}}},
  };
  placements.insert(placements.end(), std::begin(edge), std::end(edge));

  BlockBuilder b;
  b.group(vrbColliTools::kColourGround);
  std::vector<std::array<V3, 3>> triangles;
  for (int i = 0; i < 6; ++i) {
    const V3 c{coord(rng), coord(rng), coord(rng)};
    // Upward faces, so that the queries hit.
    triangles.push_back({c, c + V3{spread(rng), 0.5f, 2 + unit01(rng)}, c + V3{2 + unit01(rng), -0.5f, spread(rng)}});
    b.triangle(triangles.back()[0], triangles.back()[1], triangles.back()[2]);
  }
  VRBPal::CollisionObject* object = vrbColliTools::makeCollisionObject(b.words());
  VRBCollisionModelModule body(1);
  body.initObject(object, 0);  // converts the block's types
  const s32* block = &object->m_Data[0];
  const auto& header = *reinterpret_cast<const vrbColli::BlockHeader*>(block);
  const V3 lo = header.min, hi = header.max;

  int hits = 0;
  for (size_t n = 0; n < placements.size(); ++n) {
    const M34& m = placements[n];
    auto world = [&m](const V3& p) {
      return V3{m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
                m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
                m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
    };
    std::vector<V3> points;
    for (int i = 0; i < 120; ++i) {
      // Local points over three times the box, above it, on its edges, or far.
      const auto mix = [&](f32 a, f32 z) { return a + (z - a) * (unit01(rng) * 3 - 1); };
      V3 local{mix(lo.x, hi.x), hi.y + 1 + unit01(rng) * 5, mix(lo.z, hi.z)};
      if (i % 4 == 1) local.x = i % 8 == 1 ? lo.x : hi.x;
      if (i % 4 == 2) local.z = i % 8 == 2 ? lo.z : hi.z;
      if (i % 10 == 3) local = local * 40.0f;
      if (i % 3 == 0) {
        // Over a triangle, to be hit.
        const auto& tri = triangles[static_cast<size_t>(i / 3) % triangles.size()];
        const f32 u = unit01(rng) * 0.5f, v = unit01(rng) * 0.5f;
        local = tri[0] + (tri[1] - tri[0]) * u + (tri[2] - tri[0]) * v + V3{0, 8, 0};
      }
      points.push_back(world(local));
    }
    points.push_back({nan, 0, 0});
    points.push_back({0, inf, 0});
    points.push_back({-inf, 0, inf});
    points.push_back({3e7f, 1, -3e7f});
    for (const V3& p : points) {
      const tagNL_COLLI_RESULT before{7, 7, 7, {7, 7, 7}, {7, 7, 7}, 7, 7, nullptr, 7};
      s_nlColliResult = before;
      g_vrbColliResult = {nullptr, nullptr, before};
      const int plain = body.getCollisionVBasePlain(nullptr, p, block, &m);
      const tagNL_COLLI_RESULT plainRecord = s_nlColliResult;
      const VRBColliExResult plainEx = g_vrbColliResult;
      s_nlColliResult = before;
      g_vrbColliResult = {nullptr, nullptr, before};
      const int hit = body.getCollisionVBase(nullptr, p, block, &m);
      ASSERT_EQ(hit, plain) << "placement " << n << " at " << p.x << " " << p.y << " " << p.z;
      ASSERT_TRUE(sameBits(s_nlColliResult, plainRecord)) << "placement " << n;
      ASSERT_EQ(g_vrbColliResult.m_pModule, plainEx.m_pModule);
      ASSERT_EQ(g_vrbColliResult.m_pMatrix, plainEx.m_pMatrix);
      ASSERT_TRUE(sameBits(g_vrbColliResult.m_Result, plainEx.m_Result)) << "placement " << n;
      hits += plain != 0;
      // Sphere and circle searches, each to its end (or a bounded run).
      for (const f32 radius : {2.0f, 0.0f, -1.0f, 30.0f, nan}) {
        for (const bool sphere : {true, false}) {
          std::vector<tagNL_COLLI_RESULT> steps[2];
          for (const bool plainWay : {true, false}) {
            s_nlColliResult = before;
            for (int step = 0; step < 8; ++step) {
              const bool next = step > 0;
              const int found =
                  sphere ? (plainWay ? body.getCollisionSSearchNextBasePlain(nullptr, p, radius, block, &m, next)
                                     : body.getCollisionSSearchNextBase(nullptr, p, radius, block, &m, next))
                         : (plainWay ? body.getCollisionCCHSearchNextBasePlain(nullptr, p, radius, block, &m, next)
                                     : body.getCollisionCCHSearchNextBase(nullptr, p, radius, block, &m, next));
              steps[plainWay ? 0 : 1].push_back(s_nlColliResult);
              if (found == 0) break;
              hits += plainWay;
            }
          }
          ASSERT_EQ(steps[0].size(), steps[1].size()) << "placement " << n << " radius " << radius;
          for (size_t k = 0; k < steps[0].size(); ++k) {
            ASSERT_TRUE(sameBits(steps[0][k], steps[1][k])) << "placement " << n << " radius " << radius;
          }
        }
      }
    }
  }
  EXPECT_GT(hits, 400);  // the crowd's hits were compared, not only its misses
  object->unlink();
}

TEST_F(CollisionModelSpace, TheExtendedResultNamesTheModuleAndTheMatrix) {
  BlockBuilder b;
  b.group(vrbColliTools::kColourGround).triangle({0, 0, 0}, {4, 0, 0}, {0, 0, 4});
  VRBPal::CollisionObject* object = vrbColliTools::makeCollisionObject(b.words());
  const M34 up = placed(2, 0, 5, 0);
  VRBCollisionModelModule model(2);
  model.initObject(object, 0);
  model.initObject(object, 1);
  model.initMatrixPtr(&up, 1);
  VRBCollisionCheckModule walls;
  walls.m_iType = 0x200;
  const struct {
    const char* name;
    int entry;
    const VRBCollisionCheckModule* check;
    bool vertical;
    int hit;
    const M34* matrix;
    V3 pos;
    f32 length2;
  } rows[] = {
      {"segment, no matrix", 0, nullptr, false, 0x101, &M34::unit, {1, 0, 1}, 100},
      {"segment, scaled and raised", 1, nullptr, false, 0x101, &up, {1, 5, 1}, 25},
      {"vertical, no matrix: the drop", 0, nullptr, true, 0x101, &M34::unit, {1, 0, 1}, 10},
      {"vertical, scaled and raised: squared", 1, nullptr, true, 0x101, &up, {1, 5, 1}, 25},
      {"a mask of walls", 1, &walls, false, 0, nullptr, {}, 0},
  };
  for (const auto& row : rows) {
    g_vrbColliResult.m_pModule = nullptr;
    void* entry = &model.m_pData[row.entry];
    const int hit = row.vertical ? model.getCollisionV(row.check, V3{1, 10, 1}, entry)
                                 : model.getCollisionL(row.check, V3{1, -10, 1}, V3{1, 10, 1}, entry);
    EXPECT_EQ(hit, row.hit) << row.name;
    if (hit == 0) {
      EXPECT_EQ(g_vrbColliResult.m_pModule, nullptr) << row.name;
      continue;
    }
    EXPECT_EQ(g_vrbColliResult.m_pModule, &model) << row.name;
    EXPECT_EQ(g_vrbColliResult.m_pMatrix, row.matrix) << row.name;
    EXPECT_EQ(s_nlColliResult.pos, row.pos) << row.name;
    EXPECT_EQ(s_nlColliResult.length2, row.length2) << row.name;
  }
  // The searches name the unit matrix without one and measure from the
  // centre.
  ASSERT_EQ(model.getCollisionSSearchNext(nullptr, V3{1, 1, 1}, 2, &model.m_pData[0], false), 0x101);
  EXPECT_EQ(g_vrbColliResult.m_pMatrix, &M34::unit);
  EXPECT_EQ(s_nlColliResult.length2, 1);
  EXPECT_EQ(model.getCollisionSSearchNext(nullptr, V3{1, 1, 1}, 2, &model.m_pData[0], true), 0);
  // Under a matrix the radius is not scaled: 2 reaches the plane 0.5 below
  // in the matrix's space.
  ASSERT_EQ(model.getCollisionSSearchNext(nullptr, V3{1, 6, 1}, 2, &model.m_pData[1], false), 0x101);
  EXPECT_EQ(g_vrbColliResult.m_pMatrix, &up);
  EXPECT_EQ(s_nlColliResult.pos, (V3{1, 5, 1}));
  EXPECT_EQ(s_nlColliResult.length2, 1);
  EXPECT_EQ(model.getCollisionSSearchNext(nullptr, V3{1, 6, 1}, 0.4f, &model.m_pData[1], false), 0);
  object->unlink();
}

}  // namespace

}  // namespace collision_model_space_test
