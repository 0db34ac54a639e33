// The enemy's collision objects on the joints of its model, and its body
// following the model: rows fetched from the banks, joints found in the
// models in order, offset records following their joints, the link limit
// and shots through the shared polygon test; the body's centre, radius and
// segment under the model's matrix; the species fixture's collision rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/CollisionType.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/tests/SpeciesCollisionFixture.h"
#include "game/enemy/tests/SpyEnemy.h"

namespace enemytest {

namespace enemy_collision_model_test {
namespace {

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using Row = VRBEnemyCollisionModelModule::SDataTable;

// Two trees that both carry "j_arm": the first one's is taken.
const FixtureModel kTwin = {"em_twin.efo",
                            {{{"offset"}, {"j_arm", "offset", {1, 0, 0}}},
                             {{"w_root"}, {"j_arm", "w_root", {0, 0, 2}}, {"w_tip", "w_root", {0, 3, 0}}}}};

// A level square of `half` each way at y = 0 in its own space.
std::vector<s32> floorSquare(float half) {
  vrbColliTools::BlockBuilder b;
  b.group(vrbColliTools::kColourGround);
  // Two triangles split the square along one diagonal, both wound so that their cross products
  // point to +y. A half of 500 gives a square 1000 wide, used to exceed the link limit.
  b.triangle({-half, 0, -half}, {-half, 0, half}, {half, 0, half});
  b.triangle({-half, 0, -half}, {half, 0, half}, {half, 0, -half});
  return b.words();
}

class EnemyCollisionModel : public SpeciesCollisionFixture {
 protected:
  void SetUp() override {
    SpeciesCollisionFixture::SetUp();
    bank.add("system/model/" + kTwin.file, fixtureModelBytes(kTwin));
    bank.add("collision/enemy/test/col_box.pvo",
             savedCollision(vrbColliTools::makeCollisionObject(wallSquare(20)), dir.file("box.pvo")));
    bank.add("collision/enemy/test/col_huge.pvo",
             savedCollision(vrbColliTools::makeCollisionObject(floorSquare(500)), dir.file("huge.pvo")));
    bank.add("collision/enemy/test/col_div.pvo",
             savedCollision(vrbColliTools::DivisionBuilder(-10, -10, 10, 10, 2, 2)
                                .plane(vrbColliTools::kColourGround, 0, -10, -10, 10, 10)
                                .build(),
                            dir.file("div.pvo")));
    // The bank is opened once its files are added, and the enemy comes after it, because
    // initSceneObject() reads the model from there.
    ASSERT_TRUE(bank.open());
    enemy = new TSpyEnemy(3, at(0, 0, 0));
    so().initSceneObject(kTwin.file.c_str(), 0, nullptr);
    ASSERT_TRUE(enemy->m_bModel);
    place(_sMatrix34{{{1, 0, 0, 0}, {0, 1, 0, 10}, {0, 0, 1, -50}}});
    // From here the enemy's collision is the fixture's model, not its own m_Collision; TearDown
    // undoes this.
    enemy->m_Modules.setColliModPtr(&model);
    console.clear();
  }
  void TearDown() override {
    // The enemy gets its own module back before model, a fixture member, is shut down, so the base
    // teardown does not meet a finished one. The qualified call then runs the grid base's
    // terminate() directly.
    enemy->m_Modules.setColliModPtr(&enemy->m_Collision);
    model.terminate();
    model.VRBCollisionGridModule::terminate();
    SpeciesCollisionFixture::TearDown();
  }
  VRBEnemySOModule& so() { return enemy->m_Modules.m_SOModule; }
  ov::_sTree& tree(int n) { return *so().getTree(n); }
  // Returns the address of the node's world matrix, so the checks compare identity and not equal
  // values. The name must exist in that tree, as the lookup is used unchecked.
  const _sMatrix34* world(int t, const char* name) {
    return &static_cast<ov::_sSceneNode*>(tree(t).getNodeByName(name))->mtxW;
  }
  // Tree 0 placed by the matrix, its world matrices updated.
  void place(const _sMatrix34& m) {
    tree(0).mtxBase = m;
    tree(0).update();
  }
  // Walks each cell's list, starting behind its head. A cell is listed once per link, so two
  // entries in one cell would give its index twice.
  static std::vector<int> cellsOf(const VRBCollisionModule* module) {
    std::vector<int> cells;
    for (int i = 0; i < g_pCollisionManager->getHeadNum(); ++i) {
      for (const VRBCollisionLink* l = g_pCollisionManager->getHead(i)->m_pNext; l != nullptr; l = l->m_pNext) {
        if (l->m_pModule == module) cells.push_back(i);
      }
    }
    return cells;
  }

  vrtest::TempDir dir{"enemy_colli"};
  banktest::MountedBank bank{"enemy_colli"};
  TSpyEnemy* enemy = nullptr;
  VRBEnemyCollisionModelModule model{nullptr};
};

TEST_F(EnemyCollisionModel, RowsComeFromTheBanksAndJointsFromTheFirstModelHavingThem) {
  model.m_pOwner = enemy;
  // The rows cover a joint carried by both trees, one found in the second tree alone, a file of
  // the wrong kind, a missing file and a missing joint.
  const Row rows[] = {
      {"col_box.pvo", "j_arm"},  {"col_box.pvo", "w_tip"},  {"col_div.pvo", "j_arm"},
      {"col_none.pvo", "j_arm"}, {"col_box.pvo", "j_none"},
  };
  model.init(5, rows, true);
  EXPECT_EQ(model.m_uDataNum, 5u);
  EXPECT_EQ(model.m_iDataNum, 5);
  // The table is kept by pointer, so it has to outlive the calls that read it.
  EXPECT_EQ(model.m_pTable, rows);
  palvoren::Object* box = g_pBankManager->getPalvorenObject("col_box.pvo", 0);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(model.getObject(0), static_cast<void*>(box));
  EXPECT_EQ(model.getObject(1), static_cast<void*>(box)) << "one file serves two joints";
  EXPECT_EQ(model.getObject(2), nullptr) << "a ground division is no collision object";
  EXPECT_EQ(model.getObject(3), nullptr);
  EXPECT_EQ(said("cannot find [ col_none.pvo ]"), 1);
  // A row without its joint loses its object too, although col_box.pvo itself was found for rows 0
  // and 1.
  EXPECT_EQ(model.getObject(4), nullptr);
  EXPECT_EQ(model.getMatrixPtr(4), nullptr);
  EXPECT_EQ(said("cannot find joint[j_none] in"), 1);

  EXPECT_EQ(model.getOffset(0)->m_pJoint, world(0, "j_arm"));
  EXPECT_EQ(model.getOffset(1)->m_pJoint, world(1, "w_tip"));
  EXPECT_EQ(model.getOffset(0)->m_mtxOffset, _sMatrix34::unit);
  EXPECT_EQ(model.getMatrixPtr(0), &model.getOffset(0)->m_mtxResult);

  // Materials are converted: a shot through the square reports the wall's type.
  s32 wall = static_cast<s32>(vrbColliTools::kColourWall);
  // Turns the raw colour word into the type word in place, the form in which getCollisionL()
  // answers.
  vrbSetColliMaskType(&wall);
  model.getOffset(0)->m_mtxOffset.m[2][3] = 1;
  model.calc();
  EXPECT_EQ(model.getOffset(0)->m_mtxResult, *world(0, "j_arm") * model.getOffset(0)->m_mtxOffset);
  EXPECT_FALSE(cellsOf(&model).empty());
  VRBCollisionCheckModule shot;
  shot.m_iFlags = 1 | 2;
  shot.m_fPower = 40;
  // The end comes first, then the start: the shot flies from z = -20 to -100. The square stands at
  // the tree's -50 plus the offset of 1, hence the hit at z = -49.
  EXPECT_EQ(shot.getCollisionL({0, 10, -100}, {0, 10, -20}), wall);
  EXPECT_TRUE(model.m_bHit);
  EXPECT_EQ(model.m_iHitID, 0);
  EXPECT_EQ(model.m_fPower, 40);
  EXPECT_NEAR(model.m_HitResult.pos.z, -49.0f, 1e-4f);
  EXPECT_EQ(spyCount("setHitFunc"), 1);

  // The records follow their joints every frame.
  place(_sMatrix34{{{0, 0, 1, 30}, {0, 1, 0, 10}, {-1, 0, 0, -50}}});
  model.calc();
  // With translations alone either order of the product gave the same matrix. Under this quarter
  // turn joint * offset moves the offset's z of 1 along world x, which offset * joint would not.
  EXPECT_EQ(model.getOffset(0)->m_mtxResult, *world(0, "j_arm") * model.getOffset(0)->m_mtxOffset);
}

TEST_F(EnemyCollisionModel, WithoutOffsetsEntriesStandOnTheJoints) {
  model.m_pOwner = enemy;
  const Row rows[] = {{"col_box.pvo", "w_tip"}};
  model.init(1, rows, false);
  EXPECT_EQ(model.getOffset(0), nullptr);
  // No record is made, so the entry's matrix is the joint's own world matrix and follows it
  // directly.
  EXPECT_EQ(model.getMatrixPtr(0), world(1, "w_tip"));
  model.calc();
  EXPECT_FALSE(cellsOf(&model).empty());
}

TEST_F(EnemyCollisionModel, AnEntryOverFourCellsStaysUnlinked) {
  model.m_pOwner = enemy;
  const Row rows[] = {{"col_huge.pvo", "j_arm"}, {"col_box.pvo", "j_arm"}};
  model.init(2, rows, true);
  model.calc();
  // The square 1000 wide reaches 9 cells against a limit of 4. Its entry is left out whole, not
  // linked to the first four, and the other entry still gets its cell.
  EXPECT_EQ(said("is over MAX_LINK(4)"), 1);
  EXPECT_EQ(said("region(9)"), 1);
  const std::vector<int> cells = cellsOf(&model);
  EXPECT_EQ(cells.size(), 1u) << "only the small entry";
}

TEST_F(EnemyCollisionModel, BodyFollowsTheModelsFirstTree) {
  VRBEnemyBodyCollisionModule& body = enemy->m_Modules.m_BodyModule;
  body.initSphere(2);
  body.m_vecPos = {0, 1, 0};
  body.m_vecSeg = {0, 0, 1};
  // Turned a quarter about y, scaled 1.6, at (3, 4, 5).
  place(_sMatrix34{{{0, 0, 1.6f, 3}, {0, 1.6f, 0, 4}, {-1.6f, 0, 0, 5}}});
  // The radius is 2 * 1.6 = 3.2. The centre (0, 1, 0) is scaled, turned and moved to (3, 4 + 1.6,
  // 5), while the segment (0, 0, 1) is a direction: scaled and turned to (1.6, 0, 0) but not
  // moved.
  EXPECT_FLOAT_EQ(body.getRadius(), 3.2f);
  EXPECT_EQ(body.getPos(), (_sVector3d{3, 5.6f, 5}));
  EXPECT_EQ(body.getDirSeg(), (_sVector3d{1.6f, 0, 0}));
  enemy->m_Modules.m_MoveModule.m_vPos = {100, 100, 100};
  EXPECT_EQ(body.getPos(), (_sVector3d{3, 5.6f, 5})) << "the model, not the position";
}

// An enemy built from the species fixture: its model and its collision rows
// from the same bank.
class SpeciesCollision : public SpeciesCollisionFixture {
 protected:
  void SetUp() override {
    SpeciesCollisionFixture::SetUp();
    ASSERT_TRUE(bank.open());
    enemy = new TSpyEnemy(3, at(0, 0, 0));
    enemy->m_Modules.m_SOModule.initSceneObject("em_test.efo", 0, nullptr);
    ASSERT_TRUE(enemy->m_bModel);
    model.m_pOwner = enemy;
    enemy->m_Modules.setColliModPtr(&model);
  }
  void TearDown() override {
    // SetUp can stop at its first ASSERT before the enemy exists, and TearDown still runs then.
    if (enemy != nullptr) enemy->m_Modules.setColliModPtr(&enemy->m_Collision);
    model.terminate();
    model.VRBCollisionGridModule::terminate();
    SpeciesCollisionFixture::TearDown();
  }

  SpeciesBank bank;
  TSpyEnemy* enemy = nullptr;
  VRBEnemyCollisionModelModule model{nullptr};
};

TEST_F(SpeciesCollision, TheFixtureEnemyCarriesItsCollisionObjectOnItsJoint) {
  const std::vector<Row>& table = fixtureCollisionTable();
  // An empty table would let the loop below succeed without one check. Row i of the table and of
  // fixtureCollisions() describe the same entry.
  ASSERT_FALSE(table.empty());
  ov::_sTree& body = *enemy->m_Modules.m_SOModule.getTree(0);
  body.mtxBase = _sMatrix34{{{1, 0, 0, 0}, {0, 1, 0, 10}, {0, 0, 1, -50}}};
  body.update();
  model.init(static_cast<u32>(table.size()), table.data(), true);
  for (size_t i = 0; i < table.size(); ++i) {
    const FixtureCollision& row = fixtureCollisions()[i];
    const int n = static_cast<int>(i);
    EXPECT_NE(model.getObject(n), nullptr) << row.file;
    EXPECT_EQ(model.getObject(n), static_cast<void*>(g_pBankManager->getPalvorenObject(row.file.c_str(), 0)));
    // Fatal, because the next check follows this pointer.
    ASSERT_NE(model.getOffset(n), nullptr);
    EXPECT_EQ(model.getOffset(n)->m_pJoint,
              &static_cast<ov::_sSceneNode*>(body.getNodeByName(row.joint.c_str()))->mtxW)
        << row.joint;
  }
  // The chest square stands on the chest (offset 1.5 up, placed at 10 up
  // and 50 away) and takes a shot through it.
  model.calc();
  VRBCollisionCheckModule shot;
  shot.m_iFlags = 1 | 2;
  shot.m_fPower = 10;
  // y = 10 + 1.5 meets the chest square at its centre; the later shot at 13 passes 1.5 above it.
  EXPECT_NE(shot.getCollisionL({0, 11.5f, -100}, {0, 11.5f, -20}), 0);
  EXPECT_TRUE(model.m_bHit);
  EXPECT_NEAR(model.m_HitResult.pos.z, -50.0f, 1e-4f);
  EXPECT_EQ(shot.getCollisionL({0, 13, -100}, {0, 13, -20}), 0) << "above the half size";
}

}  // namespace

}  // namespace enemy_collision_model_test
}  // namespace enemytest
