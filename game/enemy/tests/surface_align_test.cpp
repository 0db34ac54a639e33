// The body's alignment to the surface over the arena's world: level ground,
// the 30-degree slope, the hole (no probe hits), a scaled body, a wall
// straight ahead, and the row of a boss that averages, blends and faces
// back.
#include <gtest/gtest.h>

#include <cmath>

#include "game/collision/CollisionCheckModule.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemySurfaceAlign.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GroundFixture.h"

namespace enemytest {

namespace surface_align_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

constexpr SSurfaceAlignRow kSpider = {5, 4, 3, 13, SSurfaceAlignRow::SUM_NORMALISE, 0, 1, true};
constexpr SSurfaceAlignRow kBoss = {10, 4, 3, 13, SSurfaceAlignRow::SUM_AVERAGE, 0.1f, -1, false};
const float kSin30 = 0.5f, kCos30 = 0.8660254f;

_sVector3d column(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

_sMatrix34 scaled(float sx, float sy, float sz) {
  _sMatrix34 m = _sMatrix34::unit;
  m.m[0][0] = sx;
  m.m[1][1] = sy;
  m.m[2][2] = sz;
  return m;
}

void expectNear(const _sVector3d& a, const _sVector3d& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

class SurfaceAlign : public EnemyFixture {
 protected:
  void SetUp() override {
    EnemyFixture::SetUp();
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    world = std::make_unique<ArenaGround>();
    check.m_iType = 0x6300;  // land, wall, enemy land, enemy wall
  }
  void TearDown() override {
    world.reset();
    delete_CollisionManager();
    EnemyFixture::TearDown();
  }
  std::unique_ptr<ArenaGround> world;
  VRBCollisionCheckModule check;
};

TEST_F(SurfaceAlign, TheBodyFollowsTheSurfaceKeepingItsHeadingAndScale) {
  const _sVector3d slopeUp = {-kSin30, kCos30, 0};
  struct Case {
    const char* what;
    SSurfaceAlignRow row;
    _sVector3d position, front, normal;
    _sMatrix34 root;
    int hits;
    _sVector3d x, y, z;  // the new axes, unit
    _sVector3d origin;
  };
  const float s = ArenaGround::kSlope;
  // clang-format off
  const Case cases[] = {
      {"level ground: level, heading kept", kSpider, {-50, 0, -50}, {0, 0, 1}, {0, 1, 0}, _sMatrix34::unit, 4,
       {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-50, 0, -49}},
      {"level ground, turned", kSpider, {-50, 0, -50}, {1, 0, 0}, {0, 1, 0}, _sMatrix34::unit, 4,
       {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {-49, 0, -50}},
      {"the slope: its normal is up", kSpider, {50, 50 * s, -50}, {0, 0, 1}, slopeUp, _sMatrix34::unit, 4,
       {kCos30, kSin30, 0}, slopeUp, {0, 0, 1}, {50, 50 * s, -49}},
      {"the slope, heading uphill", kSpider, {50, 50 * s, -50}, {1, 0, 0}, slopeUp, _sMatrix34::unit, 4,
       {0, 0, -1}, slopeUp, {kCos30, kSin30, 0}, {50 + kCos30, 50 * s + kSin30, -50}},
      {"the hole: the stored normal, unnormalised", kSpider, {-50, 0, 50}, {0, 0, 1}, {0, 2, 0},
       _sMatrix34::unit, 0, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-50, 0, 51}},
      {"a scaled body keeps its column lengths", kSpider, {-50, 0, -50}, {0, 0, 1}, {0, 1, 0}, scaled(2, 3, 4), 4,
       {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-50, 0, -49}},
      {"the boss's row: faces back, origin kept", kBoss, {-50, 0, -50}, {0, 0, 1}, {0, 1, 0}, _sMatrix34::unit, 4,
       {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {-50, 0, -50}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    _sMatrix34 root = c.root;
    const float sx = length(column(c.root, 0)), sy = length(column(c.root, 1)), sz = length(column(c.root, 2));
    int hits = -1;
    ASSERT_TRUE(vrbAlignToSurface(c.row, {c.position, c.front, {0, 1, 0}, c.normal}, check, &root, &hits));
    EXPECT_EQ(hits, c.hits);
    expectNear(column(root, 0), c.x * sx, "x");
    expectNear(column(root, 1), c.y * sy, "y");
    expectNear(column(root, 2), c.z * sz, "z");
    expectNear(column(root, 3), c.origin, "origin");
  }
}

TEST_F(SurfaceAlign, TheHoleLeavesTheStoredNormalAsItIs) {
  // A tilted stored normal over the hole tilts the body by its direction,
  // however long it is.
  for (float lengthOf : {0.5f, 1.0f, 3.0f}) {
    _sMatrix34 root = _sMatrix34::unit;
    const _sVector3d n = _sVector3d{0.6f, 0.8f, 0} * lengthOf;
    ASSERT_TRUE(vrbAlignToSurface(kSpider, {{-50, 0, 50}, {0, 0, 1}, {0, 1, 0}, n}, check, &root));
    expectNear(column(root, 1), {0.6f, 0.8f, 0}, "up");
  }
}

TEST_F(SurfaceAlign, ASumAlongTheFrontKeepsThePreviousMatrix) {
  // Over the hole, facing the stored normal: the side axis would be a zero
  // vector and the matrix NaN.
  _sMatrix34 root = scaled(2, 2, 2);
  root.m[0][3] = 7;
  const _sMatrix34 before = root;
  EXPECT_FALSE(vrbAlignToSurface(kSpider, {{-50, 0, 50}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}}, check, &root));
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(root.m[r][c], before.m[r][c]) << r << ", " << c;
  }
  // A zero sum: the same.
  EXPECT_FALSE(vrbAlignToSurface(kSpider, {{-50, 0, 50}, {0, 0, 1}, {0, 1, 0}, {0, 0, 0}}, check, &root));
  EXPECT_EQ(root.m[0][3], 7.0f);
  EXPECT_FALSE(vrbAlignToSurface(kSpider, {{-50, 0, 50}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}}, check, nullptr));
}

}  // namespace
}  // namespace surface_align_test

}  // namespace enemytest
