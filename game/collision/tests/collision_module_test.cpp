// The grid modules in a collision world: how their entries link into the
// cells, how they record reported hits and clear them in calc, the sphere's
// tests, the objects they take in, what they tell the bullet marks, and how
// they behave when the grid is missing or goes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/collision/CollisionGridModule.h"
#include "game/collision/CollisionType.h"
#include "game/collision/tests/CollisionWorld.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/player/BulletMark.h"

namespace collision_module_test {

namespace {

using vrbColliTools::BlockBuilder;
using vrtest::M34;
using vrtest::V3;

// A model object whose box is the given one (a flat triangle spanning it).
VRBPal::CollisionObject* boxObject(f32 x0, f32 z0, f32 x1, f32 z1) {
  BlockBuilder b;
  b.group(vrbColliTools::kColourGround).triangle({x0, 0, z0}, {x1, 0, z0}, {x0, 0, z1});
  return vrbColliTools::makeCollisionObject(b.words());
}

// Sphere modules that count their hit hooks.
class Sphere : public VRBCollisionNoModelModule {
 public:
  Sphere(f32 radius, s32 type, const M34* matrix) {
    init({radius, type});
    initMatrixPtr(matrix, 0);
  }
  void getHitFunc() override { ++hooks; }
  int hooks = 0;
};

class CollisionModules : public vrtest::CollisionWorld {
 protected:
  void TearDown() override {
    vrbSetBulletMarkNotice(nullptr);
    CollisionWorld::TearDown();
  }
};

TEST_F(CollisionModules, EntriesLinkTheFirstFourCellsInXMajorOrder) {
  // Centre (500, 0, 0), radius 250: X 250..750 (cells 10, 11), Z -250..250
  // (cells 8, 9, 10).
  const M34 at = placed(1, 500, 0, 0);
  Sphere sphere(250, 0x400, &at);
  sphere.calc();
  EXPECT_EQ(count("over MAX_LINK(4) 6"), 1);
  EXPECT_EQ(linkOrder(sphere), (std::vector<int>{208, 209, 210, 228}));

  VRBPal::CollisionObject* wide = boxObject(250, -250, 750, 250);   // 2 x 3 cells
  VRBPal::CollisionObject* square = boxObject(100, 100, 300, 300);  // 2 x 2 cells
  VRBCollisionModelModule models(2);
  models.initObject(wide, 0);
  models.initObject(square, 1);
  models.calc();
  EXPECT_EQ(count("over MAX_LINK"), 1);  // the model's cut is silent
  EXPECT_EQ(models.m_pData[0].m_iLinkNum, 1);
  EXPECT_EQ(linkOrder(models), (std::vector<int>{208, 189, 190, 209, 210}));
  // Relinking every frame keeps the same cells.
  models.calc();
  EXPECT_EQ(linkOrder(models), (std::vector<int>{208, 189, 190, 209, 210}));
  models.terminate();  // leaves the entries to the destructor
  EXPECT_EQ(models.m_iDataNum, 2);
  models.unlink();
  wide->unlink();
  square->unlink();
}

TEST_F(CollisionModules, ARotatedSphereIsFoundFromBothCellsItStraddles) {
  // Centre on the border of X cells 9 and 10, turned 45 degrees about Y.
  const f32 c = std::sqrt(0.5f);
  const M34 yaw{{{c, 0, c, 200}, {0, 1, 0, 0}, {-c, 0, c, 0}}};
  Sphere sphere(50, 0x400, &yaw);
  sphere.calc();
  EXPECT_EQ(cellsOf(&sphere), (std::vector<int>{189, 209}));
  for (int cell : {189, 209}) {
    const VRBCollisionLink* l = g_pCollisionManager->getHead(cell)->m_pNext;
    ASSERT_NE(l, nullptr);
    const V3 end{static_cast<f32>(cell == 189 ? 170 : 230), -10, 0}, start{end.x, 10, 0};
    EXPECT_EQ(l->m_pModule->getCollisionL(nullptr, end, start, l->m_pData), 0x400) << cell;
  }
  // A body whose place is not finite is in no cell.
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const M34 lost = placed(1, nan, 0, 0);
  sphere.initMatrixPtr(&lost, 0);
  sphere.calc();
  EXPECT_TRUE(cellsOf(&sphere).empty());
}

TEST_F(CollisionModules, ReportHitRecordsWhatTheCheckModuleSays) {
  const M34 at = placed(1, 0, 0, 0);
  const struct {
    const char* name;
    bool check;
    s32 flags;
    bool recorded;
    s32 player;  // after the report, from -1
  } rows[] = {
      {"player 1", true, 3, true, 0},
      {"player 2", true, 5, true, 1},
      {"neither player", true, 1, true, -1},
      {"no report bit", true, 2, false, -1},
      {"no check module", false, 0, false, -1},
  };
  for (const auto& row : rows) {
    Sphere sphere(10, 0x400, &at);
    s_nlColliResult.pos = {1, 2, 3};
    s_nlColliResult.hitFlag = 0x400;
    VRBCollisionCheckModule check;
    check.m_iFlags = row.flags;
    check.m_fPower = 2.5f;
    check.m_iShotID = 77;
    check.m_uUserWord = 0xBEEF;
    sphere.reportHit(row.check ? &check : nullptr, V3{0, 0, -9}, &sphere.m_pData[0]);
    EXPECT_EQ(sphere.m_bHit, row.recorded) << row.name;
    EXPECT_EQ(sphere.m_iPlayer, row.player) << row.name;
    if (!row.recorded) {
      EXPECT_EQ(sphere.m_fPower, 0) << row.name;
      continue;
    }
    EXPECT_EQ(sphere.m_HitResult.pos, (V3{1, 2, 3})) << row.name;
    EXPECT_EQ(sphere.m_vecHitDir, (V3{0, 0, -9})) << row.name;
    EXPECT_EQ(sphere.m_fPower, 2.5f) << row.name;
    EXPECT_EQ(sphere.m_iShotID, 77) << row.name;
    EXPECT_EQ(sphere.m_uUserWord, 0xBEEFu) << row.name;
  }
  // The player stays through a report of neither player; power and user
  // word are the last report's, not a sum.
  VRBCollisionModelModule model(3);
  VRBCollisionCheckModule check;
  check.m_iFlags = 5;
  check.m_fPower = 1;
  model.reportHit(&check, V3{}, &model.m_pData[2]);
  check.m_iFlags = 1;
  check.m_fPower = 4;
  check.m_uUserWord = 9;
  model.reportHit(&check, V3{}, &model.m_pData[1]);
  EXPECT_EQ(model.m_iPlayer, 1);
  EXPECT_EQ(model.m_fPower, 4);
  EXPECT_EQ(model.m_uUserWord, 9u);
  EXPECT_EQ(model.m_iHitID, 1);
  // setHitData without a result only clears the flag.
  model.setHitData(nullptr, V3{5, 5, 5}, 0, &check);
  EXPECT_FALSE(model.m_bHit);
  EXPECT_EQ(model.m_iHitID, 1);
}

TEST_F(CollisionModules, CalcRelinksCallsTheHitHookAndClears) {
  const M34 at = placed(1, 0, 0, 0);
  Sphere sphere(10, 0x400, &at);
  sphere.calc();
  EXPECT_EQ(cellsOf(&sphere), (std::vector<int>{189}));
  EXPECT_EQ(sphere.hooks, 0);

  sphere.m_bLinkEnable = false;
  sphere.calc();
  EXPECT_TRUE(cellsOf(&sphere).empty());
  sphere.m_bLinkEnable = true;

  VRBCollisionCheckModule check;
  check.m_iFlags = 1;
  for (bool autoClear : {true, false}) {
    sphere.m_bAutoHitClear = autoClear;
    sphere.reportHit(&check, V3{}, &sphere.m_pData[0]);
    sphere.m_iHitFlags = 0x12;
    sphere.calc();
    EXPECT_EQ(sphere.m_bHit, !autoClear) << autoClear;
    EXPECT_EQ(sphere.m_iHitFlags, autoClear ? 0 : 0x12) << autoClear;
  }
  EXPECT_EQ(sphere.hooks, 2);
  sphere.calc();  // the hit kept: the hook again
  EXPECT_EQ(sphere.hooks, 3);
}

TEST_F(CollisionModules, SphereTests) {
  // Radius 10 under a scale of 2: 20 around (100, 50, 100).
  const M34 at = placed(2, 100, 50, 100);
  Sphere sphere(10, 0x400, &at);
  void* entry = &sphere.m_pData[0];
  VRBCollisionCheckModule enemies;
  enemies.m_iType = 0x400;
  VRBCollisionCheckModule ground;
  ground.m_iType = 0x100;
  const f32 top = 50 + std::sqrt(400.0f - 36.0f);
  const struct {
    const char* name;
    bool vertical;
    const VRBCollisionCheckModule* check;
    V3 end, start;  // a vertical query's point is `start`
    bool hit;
    V3 pos;
  } rows[] = {
      {"passing 19.9 from the centre", false, &enemies, {119.9f, 50, 0}, {119.9f, 50, 200}, true, {119.9f, 50, 100}},
      {"passing 20 from the centre", false, &enemies, {120, 50, 0}, {120, 50, 200}, false, {}},
      {"ending short of it", false, nullptr, {100, 50, 70}, {100, 50, 0}, false, {}},
      {"of zero length inside", false, nullptr, {105, 52, 99}, {105, 52, 99}, true, {105, 52, 99}},
      {"a mask without its type", false, &ground, {119.9f, 50, 0}, {119.9f, 50, 200}, false, {}},
      {"vertical level with the centre", true, nullptr, {}, {100, 50, 100}, false, {}},
      {"vertical from above", true, &enemies, {}, {106, 500, 100}, true, {106, top, 100}},
      {"vertical from inside", true, nullptr, {}, {106, 60, 100}, true, {106, 60, 100}},
      {"vertical beside it", true, nullptr, {}, {120, 500, 100}, false, {}},
      {"vertical with a mask without its type", true, &ground, {}, {106, 500, 100}, false, {}},
  };
  for (const auto& row : rows) {
    g_vrbColliResult.m_pModule = nullptr;
    const int hit = row.vertical ? sphere.getCollisionV(row.check, row.start, entry)
                                 : sphere.getCollisionL(row.check, row.end, row.start, entry);
    EXPECT_EQ(hit, row.hit ? 0x400 : 0) << row.name;
    if (!row.hit) continue;
    const tagNL_COLLI_RESULT& r = s_nlColliResult;
    EXPECT_NEAR(r.pos.x, row.pos.x, 1e-4) << row.name;
    EXPECT_NEAR(r.pos.y, row.pos.y, 1e-4) << row.name;
    EXPECT_NEAR(r.pos.z, row.pos.z, 1e-4) << row.name;
    EXPECT_EQ(r.hitFlag, 0x400) << row.name;
    EXPECT_EQ(r.hitFlag2, 0x400) << row.name;
    // The normal runs from the centre through the hit; the plane goes
    // through the hit; the length is squared from the start or point.
    const V3 out{r.pos.x - 100, r.pos.y - 50, r.pos.z - 100};
    const f32 len = std::sqrt(out.x * out.x + out.y * out.y + out.z * out.z);
    EXPECT_NEAR(r.nrm.x, out.x / len, 1e-5) << row.name;
    EXPECT_NEAR(r.nrm.y, out.y / len, 1e-5) << row.name;
    EXPECT_NEAR(r.nrm.x * r.pos.x + r.nrm.y * r.pos.y + r.nrm.z * r.pos.z + r.nrmD, 0, 1e-3) << row.name;
    const V3 d{row.start.x - r.pos.x, row.start.y - r.pos.y, row.start.z - r.pos.z};
    EXPECT_NEAR(r.length2, d.x * d.x + d.y * d.y + d.z * d.z, 1e-2) << row.name;
    EXPECT_EQ(g_vrbColliResult.m_pModule, &sphere) << row.name;
    EXPECT_EQ(g_vrbColliResult.m_pMatrix, &M34::unit) << row.name;
  }
}

TEST_F(CollisionModules, ObjectsAreCheckedAndConvertedOnce) {
  // Two groups declared, the second cut off the data.
  BlockBuilder b;
  b.group(0x80123456u).triangle({0, 0, 0}, {4, 0, 0}, {0, 0, 4});  // unlisted material
  b.group(vrbColliTools::kColourGround).triangle({0, 1, 0}, {4, 1, 0}, {0, 1, 4});
  std::vector<s32> words = b.words();
  words.resize(words.size() - 22);
  VRBPal::CollisionObject* object = vrbColliTools::makeCollisionObject(words);
  VRBCollisionModelModule first(1), second(1);
  first.initObject(object, 0);
  EXPECT_EQ(object->m_Data[6], 1);  // the group count, cut
  EXPECT_EQ(count("2 groups declared, 1 fit"), 1);
  EXPECT_EQ(count("illegal collision material"), 1);
  EXPECT_EQ(object->m_Data[14], vrbColli::TYPE_ILLEGAL);
  second.initObject(object, 0);
  EXPECT_EQ(count("illegal collision material"), 1);
  EXPECT_EQ(count("groups declared"), 1);
  EXPECT_EQ(second.getObject(0), object);

  // A block without even a header is not attached; null is.
  VRBPal::CollisionObject* empty = vrbColliTools::makeCollisionObject({1, 2});
  first.initObject(empty, 0);
  EXPECT_EQ(first.getObject(0), nullptr);
  EXPECT_EQ(count("has no block header"), 1);
  second.initObject(nullptr, 0);
  EXPECT_EQ(second.getObject(0), nullptr);
  object->unlink();
  empty->unlink();
}

TEST_F(CollisionModules, EntriesThatGoTellTheBulletMarks) {
  static std::vector<const M34*> told;
  told.clear();
  vrbSetBulletMarkNotice([](const M34* m) { told.push_back(m); });
  const M34 a = placed(1, 0, 0, 0), b = placed(1, 10, 0, 0), c = placed(1, 20, 0, 0);
  {
    VRBCollisionModelModule model(3);
    model.initMatrixPtr(&a, 0);
    model.initMatrixPtr(&b, 2);
    model.calc();
    model.terminate();  // the model's own: nothing
    EXPECT_TRUE(told.empty());
    Sphere sphere(5, 0x400, &c);
    sphere.calc();
    sphere.terminate();  // the grid module's
    EXPECT_EQ(told, (std::vector<const M34*>{&c}));
    EXPECT_EQ(sphere.m_iDataNum, 0);
    EXPECT_TRUE(cellsOf(&sphere).empty());
  }
  EXPECT_EQ(told, (std::vector<const M34*>{&c, &a, nullptr, &b}));
  told.clear();
  {
    Sphere sphere(5, 0x400, &c);
  }
  EXPECT_EQ(told, (std::vector<const M34*>{&c}));

  // The bullet-mark manager takes the notice while it exists.
  new_BulletMarkManager();
  EXPECT_EQ(vrbGetBulletMarkNotice(), &TBulletMarkManager::delBulletMark);
  delete_BulletMarkManager();
  EXPECT_EQ(vrbGetBulletMarkNotice(), nullptr);
}

TEST_F(CollisionModules, ModulesOutlivingTheirGridStayOutOfTheNextOne) {
  const M34 at = placed(1, 0, 0, 0);
  Sphere early(5, 0x400, &at);  // before the manager below
  delete_CollisionManager();
  Sphere orphan(5, 0x400, &at);  // made with no manager: no grid
  new_CollisionManager();
  Sphere linked(5, 0x400, &at);
  linked.calc();
  early.calc();
  orphan.calc();
  orphan.calc();
  EXPECT_EQ(count("its grid was destroyed"), 1);
  EXPECT_EQ(count("it has no grid"), 1);
  EXPECT_EQ(cellsOf(&linked), (std::vector<int>{189}));
  EXPECT_TRUE(cellsOf(&early).empty());
  EXPECT_TRUE(cellsOf(&orphan).empty());

  delete_CollisionManager();  // `linked` is still in a cell
  EXPECT_EQ(count("collision grid destroyed; links still in its cells: 1"), 1);
  EXPECT_EQ(linked.m_pData[0].m_Link[0].m_pManager, nullptr);
  linked.calc();  // no grid: not linked, nothing touched
  new_CollisionManager();
}

}  // namespace

}  // namespace collision_module_test
