// The land module over small divisions made by the collision data writer:
// its cell ranges, the nearest segment hit across cells, vertical queries,
// its own incremental search, what it refuses at load, and its hits sorted
// among the grid's through the collision manager.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionType.h"
#include "game/collision/tests/CollisionWorld.h"
#include "game/collision/tools/CollisionWriter.h"

namespace collision_land_test {

namespace {

using vrbColliTools::BlockBuilder;
using vrbColliTools::DivisionBuilder;
using vrtest::M34;
using vrtest::V3;
namespace tools = vrbColliTools;

// A division built by the writer, released when the test ends.
struct Div {
  explicit Div(const DivisionBuilder& b) : d(b.build()) {}
  ~Div() {
    if (d != nullptr) d->unlink();
  }
  VRBPal::CollisionDivObject* d;
};

// Remembers each hit reported to it.
class LoggingLand : public VRBCollisionLandModule {
 public:
  using VRBCollisionLandModule::VRBCollisionLandModule;
  void reportHit(const VRBCollisionCheckModule*, const V3&, void*) override { ++m_iReports; }
  int m_iReports = 0;
};

class LandModule : public vrtest::CollisionWorld {};

V3 mul(const M34& m, const V3& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

TEST_F(LandModule, DivisionRangesCoverTheCellsUnderTheQuery) {
  // From -1000, ten cells of 200 along X and Z.
  Div div(DivisionBuilder(-1000, -1000, 200, 200, 10, 10));
  const f32 nan = std::nanf("");
  struct Row {
    V3 a, b;  // segment end and start; a point (b unused) for vertical rows
    bool vertical;
    int cells;
    VRBSIndexRange range;
  };
  const Row rows[] = {
      {{-1100, 0, 0}, {-950, 0, 0}, false, 1, {0, 5, 0, 5}},
      {{-950, 0, 0}, {1000, 0, 0}, false, 10, {0, 5, 9, 5}},      // ends exactly on the far edge
      {{-1200, 0, -1200}, {1200, 0, 1200}, false, 100, {0, 0, 9, 9}},
      {{1000.5f, 0, 0}, {1100, 0, 0}, false, 0, {}},               // beyond the far edge
      {{nan, 0, 0}, {0, 0, 0}, false, 0, {}},
      {{1000, 0, 1000}, {}, true, 1, {9, 9, 9, 9}},                 // the far corner takes the last cell
      {{-1000, 0, -1000}, {}, true, 1, {0, 0, 0, 0}},
      {{-999, 0, 399}, {}, true, 1, {0, 6, 0, 6}},
      {{-999, 0, -1e-5f}, {}, true, 1, {0, 4, 0, 4}},               // a hair below a border: not the next cell
      {{-999, 0, -1e-5f}, {-999, 0, -2e-5f}, false, 1, {0, 4, 0, 4}},
      {{1000.5f, 0, 0}, {}, true, 0, {}},
      {{0, 0, nan}, {}, true, 0, {}},
  };
  for (const Row& row : rows) {
    VRBSIndexRange r{-7, -7, -7, -7};
    const int cells = row.vertical ? VRBCollisionManager::getIndexRangeVColDivObj(div.d, row.a, &r)
                                   : VRBCollisionManager::getIndexRangeLColDivObj(div.d, row.a, row.b, &r);
    EXPECT_EQ(cells, row.cells) << row.a.x << " " << row.b.x;
    if (cells == 0) continue;
    EXPECT_EQ(r.m_iMinX, row.range.m_iMinX) << row.a.x;
    EXPECT_EQ(r.m_iMinZ, row.range.m_iMinZ) << row.a.x;
    EXPECT_EQ(r.m_iMaxX, row.range.m_iMaxX) << row.a.x;
    EXPECT_EQ(r.m_iMaxZ, row.range.m_iMaxZ) << row.a.x;
  }
  VRBSIndexRange r;
  EXPECT_EQ(VRBCollisionManager::getIndexRangeSColDivObj(div.d, V3{-1000, 0, -1000}, 250, &r), 4);
  EXPECT_EQ(VRBCollisionManager::getIndexRangeCCHColDivObj(div.d, V3{0, 0, 0}, 50, &r), 4);  // on a corner
}

TEST_F(LandModule, ASegmentGetsTheNearestHitOfAllItsCells) {
  // Cells of 100 from x 0: walls facing -x at x 50 (cell 0) and x 150
  // (cell 1); the second of two coincident floors in cell 2 is water.
  Div div(DivisionBuilder(0, -50, 100, 100, 3, 1)
              .wall(tools::kColourWall, 150, -5, 150, 5, 0, 10)
              .wall(tools::kColourThrough, 50, -5, 50, 5, 0, 10)
              .plane(tools::kColourGround, 0, 210, -10, 290, 10)
              .plane(tools::kColourWater, 0, 210, -10, 290, 10));
  VRBCollisionLandModule land(div.d, "test");
  ASSERT_TRUE(land.isLinked());
  // From x 10 toward x 190: the through wall at 50 (cell 0) is nearer.
  EXPECT_EQ(land.getCollisionL(nullptr, V3{190, 5, 0}, V3{10, 5, 0}, div.d) & vrbColli::SPEC_THROUGH,
            vrbColli::SPEC_THROUGH);
  EXPECT_NEAR(s_nlColliResult.length2, 1600, 1e-2);
  // Masked to walls without THROUGH: the wall of cell 1.
  VRBCollisionCheckModule walls;
  walls.m_iType = vrbColli::MAT_IRON;
  EXPECT_EQ(vrbGetColliTypeStr(land.getCollisionL(&walls, V3{190, 5, 0}, V3{10, 5, 0}, div.d)), std::string("IRON"));
  EXPECT_NEAR(s_nlColliResult.pos.x, 150, 1e-4);
  EXPECT_EQ(g_vrbColliResult.m_pModule, &land);
  EXPECT_EQ(g_vrbColliResult.m_pMatrix, &M34::unit);
  // Equal lengths: the first group found (ground before water).
  EXPECT_EQ(land.getCollisionL(nullptr, V3{250, -5, 0}, V3{250, 5, 0}, div.d) & vrbColli::KIND_MASK,
            vrbColli::KIND_LAND);
  // A miss leaves the extended result alone.
  vrbSetColliExResult(nullptr, nullptr, s_nlColliResult);
  EXPECT_EQ(land.getCollisionL(nullptr, V3{290, 5, 40}, V3{210, 5, 40}, div.d), 0);
  EXPECT_EQ(g_vrbColliResult.m_pModule, nullptr);
  EXPECT_EQ(land.getCollisionV(nullptr, V3{250, 3, 0}, div.d) & vrbColli::KIND_MASK, vrbColli::KIND_LAND);
  EXPECT_NEAR(s_nlColliResult.pos.y, 0, 1e-5);
  EXPECT_EQ(land.getCollisionV(nullptr, V3{150, 3, 0}, div.d), 0);  // no floor under cell 1
}

// A bumpy ground placed by a turned, moved matrix: every segment's answer
// equals the low-level query of the same triangles carried to world space.
TEST_F(LandModule, UnderAPlacementMatrixTheHitEqualsTheWorldBruteForce) {
  const int n = 8;
  std::vector<f32> heights;
  for (int i = 0; i < (n + 1) * (n + 1); ++i) heights.push_back(static_cast<f32>((i * 37) % 11) - 5);
  DivisionBuilder builder(0, 0, 25, 25, 4, 4);
  builder.heightfield(tools::kColourGround, 0, 0, 12.5f, n, n, heights);
  Div div(builder);
  const f32 c = std::cos(0.5f), s = std::sin(0.5f);
  const M34 place{{{c, 0, s, 300}, {0, 1, 0, -20}, {-s, 0, c, 40}}};
  VRBCollisionLandModule land(div.d, "bumps");
  land.setMatrixPtr(&place, 0);
  // The same triangles in world space, one block.
  BlockBuilder world;
  world.group(tools::kColourGround);
  auto at = [&](int x, int z) {
    return mul(place, V3{12.5f * x, heights[static_cast<size_t>(x + z * (n + 1))], 12.5f * z});
  };
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      world.triangle(at(x, z), at(x + 1, z), at(x, z + 1)).triangle(at(x + 1, z), at(x + 1, z + 1), at(x, z + 1));
    }
  }
  std::vector<s32> worldWords = world.words();
  VRBCollisionModule::setColliMask(worldWords.data());
  int hits = 0;
  for (int i = 0; i < 40; ++i) {
    const V3 local{2.5f * static_cast<f32>(i), 30, 97.5f - 2.3f * static_cast<f32>(i)};
    const V3 start = mul(place, local);
    const V3 end = V3{start.x + static_cast<f32>(i % 7) - 3, start.y - 60, start.z + static_cast<f32>(i % 5) - 2};
    const int got = land.getCollisionL(nullptr, end, start, div.d);
    const tagNL_COLLI_RESULT landHit = s_nlColliResult;
    const int want = nlTypeCollisionL(&end, &start, worldWords.data(), -1);
    ASSERT_EQ(got != 0, want != 0) << i;
    if (want == 0) continue;
    ++hits;
    EXPECT_EQ(got, want) << i;
    EXPECT_NEAR(landHit.pos.x, s_nlColliResult.pos.x, 2e-3) << i;
    EXPECT_NEAR(landHit.pos.y, s_nlColliResult.pos.y, 2e-3) << i;
    EXPECT_NEAR(landHit.pos.z, s_nlColliResult.pos.z, 2e-3) << i;
    EXPECT_NEAR(landHit.length2, s_nlColliResult.length2, 0.05f) << i;
    EXPECT_EQ(g_vrbColliResult.m_pMatrix, &place);
  }
  EXPECT_GT(hits, 30);
}

TEST_F(LandModule, ASearchStepsThroughTheCellsThenStartsAgain) {
  // Cells of 10 from x 0; one triangle in cells 0 and 2, two in cell 1.
  Div div(DivisionBuilder(0, 0, 10, 10, 3, 1)
              .triangle(tools::kColourGround, {1, 0, 1}, {4, 0, 1}, {1, 0, 4})
              .plane(tools::kColourGround, 0, 11, 1, 19, 9)
              .triangle(tools::kColourGround, {21, 0, 1}, {24, 0, 1}, {21, 0, 4}));
  LoggingLand land(div.d, "three");
  VRBCollisionCheckModule check;
  check.m_bGrid = false;
  std::vector<int> cells;
  g_pCollisionManager->getCollisionSearchInit();
  for (int i = 0; i < 8; ++i) {
    if (g_pCollisionManager->getCollisionSSearchNext(&check, V3{15, 0.5f, 5}, 20) == 0) break;
    cells.push_back(static_cast<int>(g_vrbColliResult.m_Result.pos.x / 10));
  }
  EXPECT_EQ(cells, (std::vector<int>{0, 1, 1, 2}));
  EXPECT_EQ(land.m_iReports, 0);  // land hits are not reported
  EXPECT_FALSE(land.m_SearchNext.m_bStart);
  // The next step starts a new search, whatever its centre.
  EXPECT_NE(g_pCollisionManager->getCollisionSSearchNext(&check, V3{2, 0.5f, 2}, 1), 0);
  EXPECT_LT(g_vrbColliResult.m_Result.pos.x, 10);
  // An abandoned search does not outlive the manager's reset.
  EXPECT_TRUE(land.m_SearchNext.m_bStart);
  g_pCollisionManager->getCollisionSearchInit();
  EXPECT_FALSE(land.m_SearchNext.m_bStart);
}

TEST_F(LandModule, AShortTableIsReportedAndItsMissingCellsSkipped) {
  // Two cells made, three declared.
  Div div(DivisionBuilder(0, 0, 10, 10, 2, 1).plane(tools::kColourGround, 0, 1, 1, 9, 9));
  div.d->m_iGridNumX = 3;
  VRBCollisionLandModule land(div.d, "short");
  EXPECT_EQ(count("coldivobj(short): data table of 2 cells for a grid of 3 x 1"), 1);
  EXPECT_EQ(land.m_iGridNum, 3);
  EXPECT_EQ(land.m_iUseGridNum, 1);
  vrbGetCollisionSearchInit();
  std::vector<f32> xs;
  while (vrbGetCollisionSSearchNext(V3{15, 0.5f, 5}, 20, -1) != 0) xs.push_back(g_vrbColliResult.m_Result.pos.x);
  EXPECT_EQ(xs.size(), 2u);  // cell 0's two triangles
  EXPECT_EQ(count("illegal idx[2] size:2"), 1);
  EXPECT_EQ(vrbGetCollisionL(V3{25, -1, 5}, V3{25, 1, 5}, -1), 0);
  EXPECT_EQ(vrbGetCollisionV(V3{25, 1, 5}, -1), 0);
  EXPECT_NE(vrbGetCollisionV(V3{5, 1, 5}, -1), 0);
}

TEST_F(LandModule, AGridFarLargerThanItsTableCostsOnlyTheCellsItHolds) {
  // Two cells made, 40000 x 40000 declared: queries over the whole grid
  // visit the two cells and stop at the table's end, not at the grid's.
  Div div(DivisionBuilder(0, 0, 10, 10, 2, 1)
              .plane(tools::kColourGround, 0, 1, 1, 9, 9)
              .plane(tools::kColourGround, 0, 11, 1, 19, 9));
  div.d->m_iGridNumX = div.d->m_iGridNumZ = 40000;
  VRBCollisionLandModule land(div.d, "vast");
  ASSERT_TRUE(land.isLinked());
  vrbGetCollisionSearchInit();
  int found = 0;
  while (vrbGetCollisionSSearchNext(V3{15, 0.5f, 5}, 1e7f, -1) != 0) ++found;
  EXPECT_EQ(found, 4);  // two triangles in each cell
  // Each column stops at its first missing row; the first column missing
  // from its first row ends the search.
  EXPECT_EQ(count("illegal idx[40000] size:2"), 1);
  EXPECT_EQ(count("illegal idx[40001] size:2"), 1);
  EXPECT_EQ(count("illegal idx[2] size:2"), 1);
  // Segments whose boxes cover the grid, crossing the ground near their
  // start: in cell 0, and past the table.
  EXPECT_NE(vrbGetCollisionL(V3{4e5f, -4e5f, 4e5f}, V3{5, 1, 5}, -1), 0);
  EXPECT_EQ(vrbGetCollisionL(V3{4e5f, -4e5f, 4e5f}, V3{30, 1, 30}, -1), 0);
}

TEST_F(LandModule, DivisionsThatCannotBeUsedAreRefused) {
  auto* model = tools::makeCollisionObject(BlockBuilder().group(tools::kColourGround).triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}).words());
  struct Row {
    const char* name;
    f32 sizeX, sizeZ, startX;
    s32 numX, numZ;
  };
  const f32 inf = INFINITY;
  const Row rows[] = {
      {"zero_size", 0, 10, 0, 2, 2}, {"nan_size", std::nanf(""), 10, 0, 2, 2}, {"inf_size", inf, inf, 0, 2, 2},
      {"no_cells", 10, 10, 0, 0, 2}, {"negative", 10, 10, 0, 2, -1},           {"far_start", 10, 10, inf, 2, 2},
      {"huge", 10, 10, 0, 65536, 65536},
  };
  for (const Row& row : rows) {
    Div div(DivisionBuilder(0, 0, 10, 10, 1, 1).plane(tools::kColourGround, 0, 1, 1, 9, 9));
    div.d->m_fGridSizeX = row.sizeX;
    div.d->m_fGridSizeZ = row.sizeZ;
    div.d->m_fGridStartX = row.startX;
    div.d->m_iGridNumX = row.numX;
    div.d->m_iGridNumZ = row.numZ;
    VRBCollisionLandModule land(div.d, row.name);
    EXPECT_EQ(count(std::string("cannot get coldivobj(") + row.name + ")"), 1) << row.name;
    EXPECT_EQ(land.getDivision(), nullptr) << row.name;
    EXPECT_FALSE(land.isLinked()) << row.name;
  }
  {
    VRBCollisionLandModule other(model, "model.pvo");  // an object of another class
    EXPECT_EQ(count("cannot get coldivobj(model.pvo)"), 1);
    VRBCollisionLandModule none(nullptr, "none.pvo");
    EXPECT_EQ(count("cannot get coldivobj(none.pvo)"), 1);
    EXPECT_EQ(g_pCollisionManager->getLandLink(), nullptr);
    EXPECT_EQ(vrbGetCollisionV(V3{0, 1, 0}, -1), 0);
    // No bank manager: the name is not found either.
    VRBCollisionLandModule byName("stage00/test/nothing.pvo");
    EXPECT_EQ(count("cannot get coldivobj(stage00/test/nothing.pvo)"), 1);
    EXPECT_EQ(byName.loadFromFile("stage00/test/nothing.pvo"), 0);
  }
  model->unlink();
  // Rectangular cells are counted by the X size, with a warning.
  Div wide(DivisionBuilder(0, 0, 10, 20, 2, 2).plane(tools::kColourGround, 0, 1, 1, 9, 9));
  VRBCollisionLandModule land(wide.d, "wide");
  EXPECT_EQ(count("coldivobj(wide): cell size z 20 differs from x 10"), 1);
  EXPECT_TRUE(land.isLinked());
}

TEST_F(LandModule, TwoModulesOnOneDivisionConvertItOnce) {
  Div div(DivisionBuilder(0, 0, 10, 10, 1, 1).plane(tools::kColourGround, 0, 1, 1, 9, 9));
  VRBCollisionLandModule a(div.d, "shared");
  VRBCollisionLandModule b(div.d, "shared");
  EXPECT_EQ(count("illegal collision material"), 0);
  const int word = vrbGetCollisionV(V3{5, 1, 5}, -1);
  EXPECT_EQ(word & vrbColli::KIND_MASK, vrbColli::KIND_LAND);
  EXPECT_EQ(g_vrbColliResult.m_pModule, &a);  // linked first, equal drop: the first found
  EXPECT_EQ(a.getCollisionV(nullptr, V3{5, 1, 5}, div.d), word);
  EXPECT_EQ(b.getCollisionV(nullptr, V3{5, 1, 5}, div.d), word);
}

// A sphere module of the grid that remembers each report.
class Target : public VRBCollisionNoModelModule {
 public:
  Target(V3 at, f32 radius, s32 type, std::vector<const VRBCollisionModule*>* log)
      : m_at{{{1, 0, 0, at.x}, {0, 1, 0, at.y}, {0, 0, 1, at.z}}}, m_log(log) {
    init({radius, type});
    initMatrixPtr(&m_at, 0);
    calc();
  }
  void reportHit(const VRBCollisionCheckModule* check, const V3& direction, void* data) override {
    m_log->push_back(this);
    VRBCollisionNoModelModule::reportHit(check, direction, data);
  }
  M34 m_at;
  std::vector<const VRBCollisionModule*>* m_log;
};

class LoggedLand : public VRBCollisionLandModule {
 public:
  LoggedLand(palvoren::Object* d, const char* name, std::vector<const VRBCollisionModule*>* log)
      : VRBCollisionLandModule(d, name), m_log(log) {}
  void reportHit(const VRBCollisionCheckModule*, const V3&, void*) override { m_log->push_back(this); }
  std::vector<const VRBCollisionModule*>* m_log;
};

TEST_F(LandModule, TheManagerSortsLandHitsAmongTheGrids) {
  std::vector<const VRBCollisionModule*> log;
  Div near(DivisionBuilder(-100, -100, 100, 100, 2, 2).wall(tools::kColourThrough, 4, -5, 4, 5, 0, 10));
  Div far(DivisionBuilder(-100, -100, 100, 100, 2, 2)
              .wall(tools::kColourThrough, 8, -5, 8, 5, 0, 10)
              .wall(tools::kColourWall, 12, -5, 12, 5, 0, 10));
  LoggedLand a(near.d, "near", &log), b(far.d, "far", &log);
  Target t1({6, 5, 0}, 0.5f, 0x10400, &log), t2({2, 5, 0}, 0.5f, 0x10400, &log);
  // t2 at 1.5, a's wall at 4, t1 at 5.5, b's walls at 8 and 12: a land
  // module answers with its nearest hit only, so b's passable wall hides
  // its iron one and every hit reported is passable.
  EXPECT_EQ(vrbGetCollisionL(V3{20, 5, 0}, V3{0, 5, 0}, -1), 0);
  EXPECT_EQ(log, (std::vector<const VRBCollisionModule*>{&t2, &a, &t1, &b}));
  EXPECT_NEAR(s_nlColliResult.pos.x, 8, 1e-4);
  log.clear();
  EXPECT_EQ(vrbGetColliTypeStr(vrbGetCollisionL(V3{20, 5, 0}, V3{10, 5, 0}, -1)), std::string("IRON"));
  EXPECT_EQ(log, (std::vector<const VRBCollisionModule*>{&b}));
}

}  // namespace

}  // namespace collision_land_test
