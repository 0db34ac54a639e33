// The collision manager over small worlds of sphere and model modules and a
// small land module: the order hits are reported in, where a query stops,
// who is skipped, the vertical query's cell, the incremental searches, a
// full hit buffer, nested queries, and the two manager tasks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/collision/CollisionManager.h"
#include "game/collision/CollisionType.h"
#include "game/collision/tests/CollisionWorld.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/player/Vehicle.h"

namespace collision_manager_test {

namespace {

using vrbColliTools::BlockBuilder;
using vrtest::M34;
using vrtest::V3;

constexpr s32 kEnemy = 0x400;
constexpr s32 kEnemyThrough = 0x10400;

struct Report {
  const VRBCollisionModule* module;
  f32 length2;
  V3 direction;
  void* data;
  V3 pos;
};
std::vector<Report> g_reports;

// A sphere module that logs every report it gets (and still records it).
class Ball : public VRBCollisionNoModelModule {
 public:
  Ball(V3 at, f32 radius, s32 type) : m_at{{{1, 0, 0, at.x}, {0, 1, 0, at.y}, {0, 0, 1, at.z}}} {
    init({radius, type});
    initMatrixPtr(&m_at, 0);
    calc();
  }
  void reportHit(const VRBCollisionCheckModule* check, const V3& direction, void* data) override {
    g_reports.push_back({this, s_nlColliResult.length2, direction, data, s_nlColliResult.pos});
    VRBCollisionNoModelModule::reportHit(check, direction, data);
  }
  M34 m_at;
};

// Polygon models, one object per entry, logging their reports.
class Models : public VRBCollisionModelModule {
 public:
  explicit Models(const std::vector<std::vector<s32>>& blocks) : VRBCollisionModelModule(static_cast<int>(blocks.size())) {
    for (size_t i = 0; i < blocks.size(); ++i) {
      m_objects.push_back(vrbColliTools::makeCollisionObject(blocks[i]));
      initObject(m_objects.back(), static_cast<int>(i));
    }
    calc();
  }
  ~Models() override {
    terminate();
    VRBCollisionGridModule::terminate();
    for (VRBPal::CollisionObject* o : m_objects) o->unlink();
  }
  void reportHit(const VRBCollisionCheckModule* check, const V3& direction, void* data) override {
    g_reports.push_back({this, s_nlColliResult.length2, direction, data, s_nlColliResult.pos});
    VRBCollisionModelModule::reportHit(check, direction, data);
  }
  std::vector<VRBPal::CollisionObject*> m_objects;
};

// A level square (x0..x1, y, z0..z1) facing up, of one material colour.
std::vector<s32> floorBlock(u32 colour, f32 x0, f32 z0, f32 x1, f32 z1, f32 y) {
  BlockBuilder b;
  b.group(colour).triangle({x0, y, z0}, {x1, y, z0}, {x0, y, z1}).triangle({x1, y, z0}, {x1, y, z1}, {x0, y, z1});
  std::vector<s32> words = b.words();
  VRBCollisionModule::setColliMask(words.data());
  return words;
}

// The stage ground's stand-in: one block in the land cell, tested in place.
class Land : public VRBCollisionModule {
 public:
  explicit Land(std::vector<s32> block) : m_block(std::move(block)) {
    m_link.m_pModule = this;
    m_link.m_pData = m_block.data();
    m_link.setLink();
  }
  void setMatrixPtr(const Mat34*, int) override {}
  const Mat34* getMatrixPtr(int) const override { return nullptr; }
  int getCollisionSSearchNext(const VRBCollisionCheckModule* check, const V3& centre, f32 radius, void* data,
                              bool next) override {
    return getCollisionSSearchNextBase(check, centre, radius, static_cast<const s32*>(data), nullptr, next);
  }
  void reportHit(const VRBCollisionCheckModule*, const V3& direction, void* data) override {
    g_reports.push_back({this, s_nlColliResult.length2, direction, data, s_nlColliResult.pos});
  }
  std::vector<s32> m_block;
  VRBCollisionLink m_link;
};

class CollisionManagerQueries : public vrtest::CollisionWorld {
 protected:
  void SetUp() override {
    CollisionWorld::SetUp();
    g_reports.clear();
  }
  std::vector<const VRBCollisionModule*> reportedModules() const {
    std::vector<const VRBCollisionModule*> out;
    for (const Report& r : g_reports) out.push_back(r.module);
    return out;
  }
};

TEST_F(CollisionManagerQueries, HitsAreReportedNearestFirstInTheOrderFound) {
  // Linked in the order 25, 9, 16 (squared lengths along the segment), and
  // a second body at 9 found after the first.
  Ball far({5, 0, 0}, 0.5f, kEnemyThrough), near({3, 0, 0}, 0.5f, kEnemyThrough), mid({4, 0, 0}, 0.5f, kEnemyThrough);
  Ball twin({3, 0.1f, 0}, 0.5f, kEnemyThrough);
  VRBCollisionCheckModule shot;
  shot.m_iFlags = 3;
  EXPECT_EQ(g_pCollisionManager->getCollisionL(&shot, V3{100, 0, 0}, V3{0, 0, 0}), 0);  // all passable
  ASSERT_EQ(g_reports.size(), 4u);
  EXPECT_EQ(reportedModules(), (std::vector<const VRBCollisionModule*>{&near, &twin, &mid, &far}));
  const f32 lengths[] = {9, 9, 16, 25};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(g_reports[i].length2, lengths[i], 0.02f) << i;
    EXPECT_EQ(g_reports[i].direction, (V3{100, 0, 0})) << i;
    EXPECT_EQ(g_reports[i].data, &static_cast<const Ball*>(g_reports[i].module)->m_pData[0]) << i;
  }
  // Each body recorded its own hit; the globals hold the last one.
  EXPECT_TRUE(far.m_bHit);
  EXPECT_EQ(far.m_iPlayer, 0);
  EXPECT_NEAR(far.m_HitResult.pos.x, 5, 1e-5);
  EXPECT_EQ(g_vrbColliResult.m_pModule, &far);
  EXPECT_NEAR(s_nlColliResult.pos.x, 5, 1e-5);
}

TEST_F(CollisionManagerQueries, AQueryStopsAtTheFirstHitThatIsNotPassable) {
  // A passable wall kind at y 5 above ground at y 0, as two entries.
  Models models({floorBlock(vrbColliTools::kColourThrough, -10, -10, 10, 10, 5),
                 floorBlock(vrbColliTools::kColourGround, -10, -10, 10, 10, 0)});
  const V3 top{1, 10, 1}, bottom{1, -10, 1};
  VRBCollisionCheckModule check;
  const struct {
    const char* name;
    bool firstOnly;
    s32 mask;
    int answer;
    size_t reports;
  } rows[] = {
      {"through the wall to the ground", false, -1, 0x101, 2},
      {"first only", true, -1, 0x10201, 1},
      {"only passable surfaces", false, 0x200, 0, 1},
  };
  for (const auto& row : rows) {
    g_reports.clear();
    check.m_bFirstOnly = row.firstOnly;
    check.m_iType = row.mask;
    EXPECT_EQ(g_pCollisionManager->getCollisionL(&check, bottom, top), row.answer) << row.name;
    EXPECT_EQ(g_reports.size(), row.reports) << row.name;
    EXPECT_NEAR(g_reports[0].length2, 25, 1e-4) << row.name;
  }
}

TEST_F(CollisionManagerQueries, WhoIsSkippedAndWhoRecords) {
  Ball own({3, 0, 0}, 1, kEnemy), other({6, 0, 0}, 1, kEnemy);
  VRBCollisionCheckModule check;
  check.m_iFlags = 1;
  check.m_pModule = &own;
  EXPECT_EQ(check.getCollisionL(V3{100, 0, 0}, V3{0, 0, 0}), kEnemy);
  EXPECT_EQ(reportedModules(), (std::vector<const VRBCollisionModule*>{&other}));
  EXPECT_FALSE(own.m_bHit);
  EXPECT_TRUE(other.m_bHit);
  g_reports.clear();
  EXPECT_EQ(check.getCollisionV(V3{3, 50, 0}), 0);
  EXPECT_TRUE(g_reports.empty());

  // The free functions' flags are 0: the hook runs, nothing is recorded.
  other.m_bHit = false;
  EXPECT_EQ(vrbGetCollisionL(V3{100, 0, 0}, V3{0, 0, 0}, -1), kEnemy);
  EXPECT_EQ(reportedModules(), (std::vector<const VRBCollisionModule*>{&own}));
  EXPECT_FALSE(own.m_bHit);
  EXPECT_EQ(vrbGetCollisionL(V3{100, 0, 0}, V3{0, 0, 0}, 0x100), 0);
}

TEST_F(CollisionManagerQueries, AnEntryInTwoCellsIsStoredTwice) {
  // A square across the border of X cells 9 and 10 (x = 200).
  for (u32 colour : {vrbColliTools::kColourThrough, vrbColliTools::kColourGround}) {
    g_reports.clear();
    Models models({floorBlock(colour, 150, 0, 250, 10, 0)});
    ASSERT_EQ(cellsOf(&models), (std::vector<int>{189, 209}));
    const int answer = g_pCollisionManager->getCollisionL(nullptr, V3{240, -10, 2}, V3{160, 10, 2});
    EXPECT_EQ(g_reports.size(), colour == vrbColliTools::kColourThrough ? 2u : 1u);
    EXPECT_EQ(answer, colour == vrbColliTools::kColourThrough ? 0 : 0x101);
  }
}

TEST_F(CollisionManagerQueries, VerticalQueriesUseTheCellUnderThePoint) {
  Ball edge({4190, 0, 0}, 20, kEnemy);
  Land land(floorBlock(vrbColliTools::kColourGround, 4000, -500, 5000, 500, -50));
  // The land's vertical length is a plain drop (150), the sphere's a
  // squared one (about 6800): sorted by the squared drop, the sphere is the
  // nearer and stops the query.
  EXPECT_EQ(g_pCollisionManager->getCollisionV(nullptr, V3{4200, 100, 0}), kEnemy);
  EXPECT_EQ(reportedModules(), (std::vector<const VRBCollisionModule*>{&edge}));
  EXPECT_EQ(g_reports[0].direction, (V3{4200, 100, 0}));  // the point itself
  g_reports.clear();
  EXPECT_EQ(g_pCollisionManager->getCollisionV(nullptr, V3{4200.5f, 100, 0}), 0x101);  // outside: the land only
  EXPECT_EQ(reportedModules(), (std::vector<const VRBCollisionModule*>{&land}));
}

TEST_F(CollisionManagerQueries, SearchesStepThroughTheModulesThenTheLand) {
  // Two models in the search box, each of two polygons, and the land.
  BlockBuilder two;
  two.group(vrbColliTools::kColourGround).triangle({0, 0, 0}, {4, 0, 0}, {0, 0, 4}).triangle({4, 0, 0}, {4, 0, 4}, {0, 0, 4});
  std::vector<s32> twoWords = two.words();
  Models a({twoWords}), b({floorBlock(vrbColliTools::kColourGround, 0, 0, 4, 4, 1)});
  Land land(floorBlock(vrbColliTools::kColourGround, 0, 0, 4, 4, -1));
  VRBCollisionCheckModule check;
  check.m_iFlags = 1;
  check.m_pModule = &a;  // searches do not skip
  check.getCollisionSearchInit();
  std::vector<const VRBCollisionModule*> found;
  for (int i = 0; i < 10; ++i) {
    if (g_pCollisionManager->getCollisionSSearchNext(&check, V3{2, 0.5f, 2}, 2) == 0) break;
    found.push_back(g_vrbColliResult.m_pModule);
  }
  EXPECT_EQ(found, (std::vector<const VRBCollisionModule*>{&a, &a, &b, &b, &land, &land}));
  EXPECT_TRUE(a.m_bHit);  // grid hits are reported
  EXPECT_EQ(a.m_vecHitDir, (V3{2, 0.5f, 2}));
  EXPECT_EQ(reportedModules(), (std::vector<const VRBCollisionModule*>{&a, &a, &b, &b}));  // the land's are not
  // Without a reset the land phase starts again; a later centre changes the
  // module tests only.
  EXPECT_EQ(g_pCollisionManager->getCollisionSSearchNext(&check, V3{2, 0.5f, 2}, 2), 0x101);
  EXPECT_EQ(g_vrbColliResult.m_pModule, &land);

  vrbGetCollisionSearchInit();
  EXPECT_EQ(vrbGetCollisionSSearchNext(V3{2, 0.5f, 2}, 2, 0x200), 0);  // a mask of walls
  vrbGetCollisionSearchInit();
  check.m_bLand = false;
  found.clear();
  while (g_pCollisionManager->getCollisionSSearchNext(&check, V3{2, 0.5f, 2}, 2) != 0) found.push_back(g_vrbColliResult.m_pModule);
  EXPECT_EQ(found, (std::vector<const VRBCollisionModule*>{&a, &a, &b, &b}));
}

// A wall facing -x at x = 5 (y 0 to 10, z -5 to 5) standing on a floor at
// y 0: the circle at the centre's height meets the wall only, and only from
// its front; the sphere reaches the floor as well.
TEST_F(CollisionManagerQueries, ACircleSearchMeetsAWallAtItsOwnHeight) {
  BlockBuilder wall;
  wall.group(vrbColliTools::kColourWall)
      .triangle({5, 0, -5}, {5, 10, -5}, {5, 0, 5})
      .triangle({5, 10, -5}, {5, 10, 5}, {5, 0, 5});
  std::vector<s32> wallWords = wall.words();
  Models models({wallWords, floorBlock(vrbColliTools::kColourGround, -10, -10, 10, 10, 0)});
  struct Row {
    V3 centre;
    f32 radius;
    int kind;  // 0 sphere, 1 circle
    int hits;
    f32 firstLength2;
  };
  const Row rows[] = {
      {{3, 1, 0}, 3, 1, 1, 4},    // the wall's triangle nearest the centre, 2 away
      {{3, 1, 0}, 1.5f, 1, 0, 0}, // short of the wall
      {{7, 1, 0}, 3, 1, 0, 0},    // behind it: the back is not seen
      {{3, 1, 0}, 3, 0, 3, 0},    // the sphere: that triangle and both floor triangles
  };
  for (const Row& row : rows) {
    vrbGetCollisionSearchInit();
    std::vector<int> words;
    std::vector<f32> lengths;
    for (int i = 0; i < 8; ++i) {
      const int hit = row.kind == 0 ? vrbGetCollisionSSearchNext(row.centre, row.radius, -1)
                                    : vrbGetCollisionCCHSearchNext(row.centre, row.radius, -1);
      if (hit == 0) break;
      words.push_back(hit);
      lengths.push_back(s_nlColliResult.length2);
    }
    EXPECT_EQ(static_cast<int>(words.size()), row.hits) << row.centre.x << " " << row.radius << " " << row.kind;
    if (static_cast<int>(words.size()) != row.hits) continue;
    if (row.kind == 1 && row.hits > 0) {
      for (int w : words) EXPECT_STREQ(vrbGetColliKindStr(w), "WALL");
      EXPECT_NEAR(lengths[0], row.firstLength2, 1e-4);
      EXPECT_NEAR(s_nlColliResult.pos.x, 5, 1e-5);
      EXPECT_NEAR(s_nlColliResult.pos.y, 1, 1e-5);  // at the centre's height
    }
  }
}

TEST_F(CollisionManagerQueries, AFullHitBufferKeepsTheNearestHitsOnce) {
  std::vector<std::unique_ptr<Ball>> balls;
  // Linked far to near, so that the nearest arrive last.
  for (int i = 200; i >= 1; --i) balls.push_back(std::make_unique<Ball>(V3{static_cast<f32>(i), 0, 0}, 0.4f, kEnemyThrough));
  EXPECT_EQ(g_pCollisionManager->getCollisionL(nullptr, V3{300, 0, 0}, V3{0, 0, 0}), 0);
  ASSERT_EQ(g_reports.size(), 128u);
  for (size_t i = 0; i < g_reports.size(); ++i) EXPECT_NEAR(g_reports[i].pos.x, static_cast<f32>(i + 1), 1e-4) << i;
  EXPECT_EQ(count("vrbCollision::over RESBUFFER"), 1);
}

// A body whose hit hook asks another question.
class Nosy : public Ball {
 public:
  using Ball::Ball;
  void reportHit(const VRBCollisionCheckModule* check, const V3& direction, void* data) override {
    nested = vrbGetCollisionV(V3{0, 10, 0}, -1);
    Ball::reportHit(check, direction, data);
  }
  int nested = -1;
};

TEST_F(CollisionManagerQueries, AQueryFromAHitHookIsRefused) {
  Nosy nosy({3, 0, 0}, 1, kEnemy);
  EXPECT_EQ(vrbGetCollisionL(V3{100, 0, 0}, V3{0, 0, 0}, -1), kEnemy);
  EXPECT_EQ(nosy.nested, 0);
  EXPECT_EQ(count("collision query refused"), 1);
  EXPECT_EQ(g_vrbColliResult.m_pModule, &nosy);  // the outer query's records stand
  // Afterwards queries run again.
  EXPECT_EQ(vrbGetCollisionL(V3{100, 0, 0}, V3{0, 0, 0}, -1), kEnemy);
}

TEST_F(CollisionManagerQueries, TheFreeFunctionsAnswerNothingWithoutAManager) {
  delete_CollisionManager();
  EXPECT_EQ(vrbGetCollisionL(V3{1, 0, 0}, V3{0, 0, 0}, -1), 0);
  EXPECT_EQ(vrbGetCollisionV(V3{0, 0, 0}, -1), 0);
  EXPECT_EQ(vrbGetCollisionSSearchNext(V3{0, 0, 0}, 1, -1), 0);
  EXPECT_EQ(vrbGetCollisionCCHSearchNext(V3{0, 0, 0}, 1, -1), 0);
  vrbGetCollisionSearchInit();
  const VRBCollisionCheckModule check;
  EXPECT_EQ(check.getCollisionL(V3{1, 0, 0}, V3{0, 0, 0}), 0);
  EXPECT_EQ(check.getCollisionV(V3{0, 0, 0}), 0);
  EXPECT_EQ(check.getCollisionSSearchNext(V3{0, 0, 0}, 1), 0);
  EXPECT_EQ(check.getCollisionCCHSearchNext(V3{0, 0, 0}, 1), 0);
  check.getCollisionSearchInit();
  EXPECT_EQ(delete_CollisionManager(), 0);
  EXPECT_EQ(vrbGetColliPosRef(), &s_nlColliResult.pos);
  EXPECT_EQ(&vrbGetColliNrmRef()->nrm, &s_nlColliResult.nrm);
  EXPECT_EQ(&vrbGetColliNrmRef()->d, &s_nlColliResult.nrmD);
}

TEST_F(CollisionManagerQueries, RangesAndPolygonCounts) {
  VRBSIndexRange r;
  EXPECT_EQ(g_pCollisionManager->getIndexRangeL(V3{300, 0, 300}, V3{100, 0, 100}, &r), 4);
  EXPECT_EQ(g_pCollisionManager->getIndexRangeV(V3{4200, 0, -3800}, &r), 1);
  EXPECT_EQ(r.m_iMinX, 19);
  EXPECT_EQ(r.m_iMinZ, 0);
  EXPECT_EQ(g_pCollisionManager->getIndexRangeV(V3{4200.5f, 0, 0}, &r), 0);
  EXPECT_EQ(g_pCollisionManager->getIndexRangeCCH(V3{0, 0, 0}, 250, &r), 9);
  VRBPal::CollisionObject* wide = vrbColliTools::makeCollisionObject(floorBlock(vrbColliTools::kColourGround, 250, -250, 750, 250, 0));
  EXPECT_EQ(g_pCollisionManager->getIndexRangeLColObj(wide, nullptr, &r), 4);
  EXPECT_EQ(r.m_iMaxX, r.m_iMinX);
  EXPECT_EQ(VRBCollisionManager::getColPolNum(wide), 2);
  EXPECT_EQ(VRBCollisionManager::getColPolNum(nullptr), 0);
  wide->unlink();
}

class CollisionManagerTasks : public vrtest::CollisionWorld {};

TEST_F(CollisionManagerTasks, BothManagersAreTasksAndTheCentreFollowsTheEye) {
  ASSERT_NE(g_pCollisionManager, nullptr);
  ASSERT_NE(g_pBodyCollisionManager, nullptr);
  // Both at the head of group 0: the body manager, made last, first.
  EXPECT_EQ(m_base->getCount(0), 2);
  EXPECT_EQ(m_base->get(0, 0), static_cast<ov::_sTask*>(g_pBodyCollisionManager));
  EXPECT_EQ(m_base->get(0, 1), static_cast<ov::_sTask*>(g_pCollisionManager));
  new_CollisionManager();  // both exist: nothing more
  EXPECT_EQ(m_base->getCount(0), 2);

  m_base->execute();  // no vehicle: the centre stays
  EXPECT_EQ(VRBCollisionManagerBase::s_vecCenter, (V3{0, 0, 0}));
  {
    acpVehicle vehicle;
    for (f32 x : {100.0f, 250.0f}) {
      vehicle.m_vEyePos = {x, 7, -x};
      m_base->execute();
      EXPECT_EQ(VRBCollisionManagerBase::s_vecCenter, (V3{x, 7, -x}));
    }
  }
  m_base->execute();
  EXPECT_EQ(VRBCollisionManagerBase::s_vecCenter, (V3{250, 7, -250}));

  EXPECT_EQ(delete_CollisionManager(), 1);
  EXPECT_EQ(g_pCollisionManager, nullptr);
  EXPECT_EQ(g_pBodyCollisionManager, nullptr);
  EXPECT_EQ(m_base->getCount(0), 0);
}

// The manager's own calc deletes and recreates the managers: its
// destruction waits for the end of the walk, and must not clear the new
// manager's global then.
class SelfReplacing : public VRBCollisionManager {
 public:
  SelfReplacing() {
    detachProc(_acpTaskManager::LEVEL_CALC);
    attachProc(_acpTaskManager::LEVEL_CALC, static_cast<Member>(&SelfReplacing::replace));
  }
  void replace() {
    EXPECT_EQ(delete_CollisionManager(), 1);
    new_CollisionManager();
  }
};

TEST_F(CollisionManagerTasks, ADeferredDestructionKeepsTheNewManagers) {
  delete_CollisionManager();
  auto* old = new SelfReplacing;
  new_CollisionManager();  // the body manager only
  m_base->execute();
  ASSERT_NE(g_pCollisionManager, nullptr);
  EXPECT_NE(g_pCollisionManager, static_cast<VRBCollisionManager*>(old));
  EXPECT_NE(g_pBodyCollisionManager, nullptr);
  EXPECT_EQ(m_base->getCount(0), 2);  // the old one is gone
  Ball ball({3, 0, 0}, 1, kEnemy);
  EXPECT_EQ(vrbGetCollisionL(V3{10, 0, 0}, V3{0, 0, 0}, -1), kEnemy);
}

}  // namespace

}  // namespace collision_manager_test
