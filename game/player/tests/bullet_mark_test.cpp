// Bullet marks over a live collision world: the model by surface material,
// the placement on the surface and on a moving body, the limit of 32, the
// life, the distance and view limits, and marks whose body goes.
#include "game/player/tests/ShotWorld.h"

#include <cmath>
#include <string>

#include "game/collision/CollisionType.h"

namespace shottest {

namespace bullet_mark_test {
namespace {

void expectNear(const M34& got, const M34& want) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-5f) << "row " << r << " column " << c;
  }
}

class BulletMarks : public ShotWorld {
 protected:
  // A mark on the ground at (x, 0, z), reference direction +x.
  static void markGround(f32 x, f32 z, int type = vrbColli::MAT_GRASS | vrbColli::KIND_LAND) {
    ASSERT_NE(shoot({x, 10, z}, {x, -10, z}), 0);
    TBulletMarkManager::addBulletMark({1, 0, 0}, type);
  }
};

TEST_F(BulletMarks, TheModelFollowsTheMaterialAndEveryMarkCounts) {
  using namespace vrbColli;
  struct Row {
    const char* name;
    s32 type;
    const char* model;  // null: none
    bool drawn;         // the model file is in the bank
  };
  const Row rows[] = {
      {"grass", MAT_GRASS | KIND_LAND, "bullet_metal.efo", true},
      {"grass passable", MAT_GRASS | KIND_WALL | SPEC_THROUGH, nullptr, false},
      {"soil", MAT_SOIL | KIND_WALL, "bullet_metal.efo", true},
      {"iron", MAT_IRON | KIND_WALL, "bullet_metal.efo", true},
      {"sand", MAT_SAND | KIND_LAND, "bullet_metal.efo", true},
      {"tree", MAT_TREE | KIND_LAND, "bullet_wood.efo", true},
      {"block: its model file is missing", MAT_BLOCK | KIND_LAND, "bullet_rock.efo", false},
      {"block 2", MAT_BLOCK2 | KIND_WALL, "bullet_rock.efo", false},
      {"leaf", MAT_LEAF | KIND_LAND, nullptr, false},
      {"water", MAT_WATER | KIND_WATER, nullptr, false},
      {"body", MAT_BODY | KIND_ENEMY, nullptr, false},
      {"woodgate", MAT_WOODGATE | KIND_WALL, nullptr, false},
      {"no material", KIND_LAND, nullptr, false},
      {"past the named materials", 15 | KIND_LAND, nullptr, false},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const char* model = TBulletMarkManager::getModelName(r.type);
    EXPECT_EQ(model == nullptr ? std::string("none") : std::string(model),
              r.model == nullptr ? std::string("none") : std::string(r.model));
    markGround(static_cast<f32>(n) - 7.0f, -20.0f, r.type);
    ++n;
    EXPECT_EQ(g_pBulletMarkManager->m_iDataNum, n);
    EXPECT_EQ(g_pBulletMarkManager->m_pFirst->m_bModelValid, r.drawn);
  }
  frame();
  int drawnRows = 0;
  for (const Row& r : rows) drawnRows += r.drawn ? 1 : 0;
  EXPECT_EQ(static_cast<int>(drawn.size()), drawnRows);
  EXPECT_EQ(g_pBulletMarkManager->m_iDataNum, n);
  EXPECT_EQ(g_pBulletMarkManager->m_ulLastDrawFrame, ov::_sSystem::ulCount);
}

TEST_F(BulletMarks, AMarkStandsOnTheSurfaceAndMovesWithItsBody) {
  markGround(3, -10);
  frame();
  ASSERT_EQ(drawn.size(), 1u);
  // x the reference direction, y the normal, z their cross product,
  // lifted 0.1 along the normal.
  const M34 onGround = {{{1, 0, 0, 3}, {0, 1, 0, 0.1f}, {0, 0, 1, -10}}};
  expectNear(marks()[0]->m_mtxWorld, onGround);
  EXPECT_EQ(marks()[0]->m_pOwner, &M34::unit);

  M34 place = at(0, 50, -50);
  Wall wall(wallBlock(vrbColliTools::kColourWall), &place);
  ASSERT_NE(shoot({0, 50, -20}, {0, 50, -80}), 0);
  TBulletMarkManager::addBulletMark({0, 1, 0}, vrbColli::MAT_IRON);
  ASSERT_EQ(marks()[0]->m_pOwner, &place);
  place = at(10, 45, -50);  // the wall moves
  frame();
  ASSERT_EQ(drawn.size(), 2u);
  // x up, y the wall's normal +z, z = up x normal = +x; translation from
  // the moved wall.
  const M34 onWall = {{{0, 0, 1, 10}, {1, 0, 0, 45}, {0, 1, 0, -49.9f}}};
  expectNear(marks()[0]->m_mtxWorld, onWall);
}

TEST_F(BulletMarks, TheThirtyThirdMarkFlagsTheOldest) {
  for (int i = 0; i < 32; ++i) markGround(static_cast<f32>(i) - 16.0f, -20.0f);
  frame();
  EXPECT_EQ(drawn.size(), 32u);
  TBulletMarkManager::CData* oldest = marks().back();
  EXPECT_FALSE(oldest->m_bDelete);
  markGround(0, -30);
  EXPECT_TRUE(oldest->m_bDelete);
  EXPECT_EQ(g_pBulletMarkManager->m_iDataNum, 33);
  // Drawn in the frame it was flagged: every mark but the oldest.
  g_pBulletMarkManager->draw();
  EXPECT_EQ(oldest->m_Model.ulFlags & ov::_sModel::FLAG_QUEUED, 0u);
  EXPECT_NE(marks().front()->m_Model.ulFlags & ov::_sModel::FLAG_QUEUED, 0u);
  stack->drawn();
  frame();
  EXPECT_EQ(g_pBulletMarkManager->m_iDataNum, 32);
  EXPECT_EQ(marks().size(), 32u);
  EXPECT_EQ(drawn.size(), 32u);

  // Marks made together may each flag the same oldest: one goes a frame
  // until 32 remain.
  markGround(1, -30);
  markGround(2, -30);
  frame();
  EXPECT_EQ(g_pBulletMarkManager->m_iDataNum, 33);
  frame();
  EXPECT_EQ(g_pBulletMarkManager->m_iDataNum, 32);
}

TEST_F(BulletMarks, AMarkLivesTenTwentyFourFrames) {
  markGround(0, -10);
  for (int i = 0; i < 1024; ++i) frame();
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_EQ(marks()[0]->m_iAge, 1024);
  frame();
  EXPECT_TRUE(marks().empty());
  EXPECT_EQ(g_pBulletMarkManager->m_iDataNum, 0);
}

TEST_F(BulletMarks, MarksFarFromOrBehindTheCameraGo) {
  struct Row {
    const char* name;
    M34 view;  // the mark lies at (0, 0, -10)
    bool kept;
  };
  const Row rows[] = {
      {"near", at(0, 0, 0), true},
      {"exactly 200 ahead", at(0, 0, -190), true},
      {"past 200 ahead", at(0, 0, -190.5f), false},
      {"exactly 200 aside, on the eye plane", at(200, 0, 10), true},
      {"on the eye plane", at(0, 0, 10), true},
      {"behind", at(0, 0, 11), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    look(r.view);
    markGround(0, -10);
    frame();
    EXPECT_EQ(marks().size(), r.kept ? 1u : 0u);
    if (r.kept) {
      EXPECT_EQ(marks()[0]->m_iAge, 1);
    }
    g_pBulletMarkManager->del(&M34::unit);
    frame();
    ASSERT_TRUE(marks().empty());
  }
}

TEST_F(BulletMarks, MarksOfABodyGoWithItAndTheOthersStay) {
  M34 placeA = at(-30, 50, -50), placeB = at(30, 50, -50);
  Wall a(wallBlock(vrbColliTools::kColourWall), &placeA);
  Wall b(wallBlock(vrbColliTools::kColourWall), &placeB);
  auto* doomedPlace = new M34(at(0, 100, -50));
  auto* doomed = new Wall(wallBlock(vrbColliTools::kColourWall), doomedPlace);
  for (f32 x : {-35.0f, -25.0f}) {
    ASSERT_NE(shoot({x, 50, -20}, {x, 50, -80}), 0);
    TBulletMarkManager::addBulletMark({0, 1, 0}, vrbColli::MAT_IRON);
  }
  ASSERT_NE(shoot({30, 50, -20}, {30, 50, -80}), 0);
  TBulletMarkManager::addBulletMark({0, 1, 0}, vrbColli::MAT_IRON);
  ASSERT_NE(shoot({0, 100, -20}, {0, 100, -80}), 0);
  TBulletMarkManager::addBulletMark({0, 1, 0}, vrbColli::MAT_IRON);
  markGround(0, -10);
  frame();
  ASSERT_EQ(drawn.size(), 5u);

  TBulletMarkManager::delBulletMark(&placeA);
  TBulletMarkManager::delBulletMark(nullptr);
  int flagged = 0;
  for (TBulletMarkManager::CData* d : marks()) flagged += d->m_bDelete ? 1 : 0;
  EXPECT_EQ(flagged, 2);
  // A body destroyed with its matrix: its mark is flagged by the body and
  // never read again.
  delete doomed;
  delete doomedPlace;
  frame();
  EXPECT_EQ(marks().size(), 2u);
  for (TBulletMarkManager::CData* d : marks()) EXPECT_TRUE(d->m_pOwner == &placeB || d->m_pOwner == &M34::unit);
  frame();
  EXPECT_EQ(drawn.size(), 2u);
}

TEST_F(BulletMarks, WithoutAManagerNothingIsKept) {
  delete_BulletMarkManager();
  EXPECT_EQ(g_pBulletMarkManager, nullptr);
  ASSERT_NE(shoot({0, 10, -10}, {0, -10, -10}), 0);
  TBulletMarkManager::addBulletMark({1, 0, 0}, vrbColli::MAT_GRASS);
  TBulletMarkManager::delBulletMark(&M34::unit);
  // A manager deleted with marks frees them (the sanitizer's leak check).
  new_BulletMarkManager();
  markGround(0, -10);
  delete_BulletMarkManager();
  EXPECT_EQ(g_pBulletMarkManager, nullptr);
}

}  // namespace

}  // namespace bullet_mark_test
}  // namespace shottest
