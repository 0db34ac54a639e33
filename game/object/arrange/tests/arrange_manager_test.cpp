// The arranged-object manager on the fixture course: the three-area window
// rebuilt, advanced and refreshed with the real stage ring and enemy
// arrangement, empty and unloaded areas, a change before the manager
// exists, and the per-frame walk under its budgets and the story scene.
#include "game/object/arrange/tests/ArrangeObjectFixture.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/layout/FNScene.h"
#include "game/object/arrange/ArrangeConnectObj.h"

namespace arrangeobjtest {

namespace arrange_manager_test {
namespace {

using ArrangeManager = ArrangeObjectSuite;

M worldOf(const VRBArrangeObjectBase& o, const VRBStageManager::AreaSlot& area) {
  M m;
  m.setMul(area.mtxOffset, o.m_pElem->entry->bone->mtxLocal);
  return m;
}

// Every object of the slot stands where its area puts its bone, on an
// element of that area.
void expectPlaced(const VRBArrangeObjectManager& m, int slot) {
  for (const VRBArrangeObjectBase* o = m.m_pSlotHead[slot]; o != nullptr; o = o->m_pNext) {
    ASSERT_NE(m.m_pSlotArea[slot], nullptr);
    EXPECT_EQ(o->m_pElem->areaID, m.m_pSlotArea[slot]->uAreaID) << slot;
    EXPECT_EQ(o->m_pElem->user, o);
    EXPECT_EQ(o->m_matWorld, worldOf(*o, *m.m_pSlotArea[slot])) << slot;
  }
}

TEST_F(ArrangeManager, ARebuildBuildsThePreviousNextAndCurrentAreas) {
  VRBArrangeObjectManager* m = start();
  ASSERT_NE(m, nullptr);
  expectCounted(*m);
  ASSERT_EQ(m->m_iCount, 6);
  const int ids[] = {static_cast<int>(at(1).uAreaID), static_cast<int>(at(0).uAreaID),
                     static_cast<int>(at(-1).uAreaID)};
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(m->m_iSlotAreaID[s], ids[s]);
    EXPECT_EQ(m->slotLength(s), 2);
    expectPlaced(*m, s);
    // Bone order within the area: kind 15, then kind 22.
    EXPECT_EQ(m->m_pSlotHead[s]->m_iKind, 15);
    EXPECT_EQ(m->m_pSlotHead[s]->m_pNext->m_iKind, 22);
  }
  // Built in the order previous, next, current.
  auto serial = [&](int slot) { return serialOf(dynamic_cast<TAOConnectObj*>(m->m_pSlotHead[slot])->prop()); };
  EXPECT_LT(serial(2), serial(0));
  EXPECT_LT(serial(0), serial(1));
  EXPECT_EQ(m->m_iLastAreaIndex, stage->slotAt(0));
}

TEST_F(ArrangeManager, AnAdvanceMovesTwoAreasAndBuildsOnlyTheNewNext) {
  VRBArrangeObjectManager* m = start();
  const std::vector<VRBArrangeObjectBase*> oldNext = slotObjects(*m, 0), oldNow = slotObjects(*m, 1);
  const std::vector<M> oldPlaces = {oldNext[0]->m_matWorld, oldNow[0]->m_matWorld};
  // The next area's placement changes (as a moving platform writes it):
  // the moved objects' matrices follow it.
  at(1).mtxOffset.m[1][3] += 7.0f;
  g_standInLog.clear();
  stage->nextArea();  // the arrangement moves on and calls the change with 1
  expectCounted(*m);
  EXPECT_EQ(builtProps(), 2);
  EXPECT_EQ(slotObjects(*m, 2), oldNow);
  EXPECT_EQ(slotObjects(*m, 1), oldNext);
  EXPECT_EQ(m->m_iSlotAreaID[0], static_cast<int>(at(1).uAreaID));
  EXPECT_EQ(m->m_iSlotAreaID[1], static_cast<int>(at(0).uAreaID));
  EXPECT_EQ(m->m_iSlotAreaID[2], static_cast<int>(at(-1).uAreaID));
  for (int s = 0; s < 3; ++s) expectPlaced(*m, s);
  EXPECT_EQ(oldNext[0]->m_matWorld.m[1][3], oldPlaces[0].m[1][3] + 7.0f);
  EXPECT_EQ(oldNow[0]->m_matWorld, oldPlaces[1]);
  EXPECT_EQ(m->m_iLastAreaIndex, stage->slotAt(0));

  // A refresh at the same index keeps every slot whose area id stands.
  g_standInLog.clear();
  const std::vector<VRBArrangeObjectBase*> now = slotObjects(*m, 1);
  VRBArrangeObjectManager_changeArea(1);
  EXPECT_EQ(builtProps(), 0);
  EXPECT_EQ(slotObjects(*m, 1), now);
  // Only a slot whose area id changed is rebuilt.
  at(1).uAreaID += 100;
  VRBArrangeObjectManager_changeArea(1);
  EXPECT_EQ(builtProps(), 2);
  EXPECT_EQ(slotObjects(*m, 1), now);
  EXPECT_EQ(m->m_iSlotAreaID[0], static_cast<int>(at(1).uAreaID));
  expectCounted(*m);
  // Modes other than 0 to 2 do nothing.
  g_standInLog.clear();
  for (int mode : {-1, 3, 7}) m->createArrangeObject(mode);
  EXPECT_EQ(builtProps(), 0);
  expectCounted(*m);
}

TEST_F(ArrangeManager, DeletedSlotsEndTheirObjectsAndTheirElementsForgetThem) {
  VRBArrangeObjectManager* m = start();
  const std::vector<VRBArrangeObjectBase*> next = slotObjects(*m, 0);
  std::vector<int> propIds;
  for (VRBArrangeObjectBase* o : next) propIds.push_back(dynamic_cast<TAOConnectObj*>(o)->m_iPropID);
  std::vector<VRBArrangeArrayElem*> elements;
  for (VRBArrangeObjectBase* o : next) elements.push_back(o->m_pElem);
  // The slot's area unloaded first: the objects still end.
  const _sm_stage_data_tbl* area = at(1).pArea;
  at(1).pArea = nullptr;
  m->deleteArrangeObject(0);
  EXPECT_EQ(m->m_pSlotHead[0], nullptr);
  EXPECT_EQ(m->m_pSlotArea[0], nullptr);
  EXPECT_EQ(m->m_iSlotAreaID[0], 99);
  for (VRBArrangeArrayElem* e : elements) EXPECT_EQ(e->user, nullptr);
  expectCounted(*m);
  // An unloaded area leaves its slot empty; the refresh tries again once
  // it is loaded.
  VRBArrangeObjectManager_changeArea(1);
  EXPECT_EQ(m->m_iSlotAreaID[0], 99);
  EXPECT_EQ(m->m_pSlotArea[0], nullptr);
  at(1).pArea = area;
  VRBArrangeObjectManager_changeArea(1);
  EXPECT_EQ(m->slotLength(0), 2);
  expectPlaced(*m, 0);
  expectCounted(*m);
  // The old props end with their objects' tasks.
  frames(1);
  for (int id : propIds) EXPECT_EQ(ov::_sIdManager::get(static_cast<vud::ULong>(id)), nullptr);

  // Deleting the manager ends every object and the manager's task.
  const vud::ULong managerId = m->ulHandle;
  delete_VRBArrangeObjectManager();
  EXPECT_EQ(g_pArrangeObjectManager, nullptr);
  EXPECT_EQ(VRBArrangeObjectBase::s_iTotalNum, 0);
  frames(1);
  EXPECT_EQ(ov::_sIdManager::get(managerId), nullptr);
}

// Links hanging in the cells of the collision and body grids.
int linkedInGrids() {
  int n = 0;
  for (VRBCollisionManagerBase* grid : {static_cast<VRBCollisionManagerBase*>(g_pCollisionManager),
                                        static_cast<VRBCollisionManagerBase*>(g_pBodyCollisionManager)}) {
    for (int c = 0; grid != nullptr && c < grid->getHeadNum(); ++c) {
      for (const VRBCollisionLink* l = grid->getHead(c)->m_pNext; l != nullptr; l = l->m_pNext) ++n;
    }
  }
  return n;
}

// The play's end deletes the manager and then the collision grids with no
// frame between: the props must have left the grids by then.
TEST_F(ArrangeManager, TheScenerysBodiesLeaveTheGridsWithTheManager) {
  const int before = linkedInGrids();
  VRBArrangeObjectManager* m = start();
  camera(0, 0, 0);
  frames(2);
  ASSERT_NE(m, nullptr);
  EXPECT_GT(linkedInGrids(), before);
  delete_VRBArrangeObjectManager();
  EXPECT_EQ(linkedInGrids(), before);
  console.clear();
  delete_CollisionManager();
  EXPECT_EQ(count("links still in its cells"), 0);
}

TEST_F(ArrangeManager, AreasWhoseBonesAllFailStayEmptyAndAreRetried) {
  useBones({{"partsT_a__ssp__097", placedAt(0, 0, 1)}, {"partsT_a__ssp__010", placedAt(0, 0, 2)}});
  VRBArrangeObjectManager* m = start();
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(m->m_pSlotArea[s], nullptr);
    EXPECT_EQ(m->m_iSlotAreaID[s], 99);
  }
  expectCounted(*m);
  // Each refresh tries every empty slot again (and builds nothing).
  VRBArrangeObjectManager_changeArea(1);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(m->m_iSlotAreaID[s], 99);
}

TEST_F(ArrangeManager, AChangeBeforeTheManagerRebuildsAtItsConstruction) {
  stage->init(3, 0);
  new_VRBEnemyArrange();  // its changes find no manager
  EXPECT_TRUE(VRBArrangeObjectManager::s_bChangeInit);
  new_VRBArrangeObjectManager();
  EXPECT_FALSE(VRBArrangeObjectManager::s_bChangeInit);
  ASSERT_NE(g_pArrangeObjectManager, nullptr);
  EXPECT_EQ(g_pArrangeObjectManager->m_iCount, 6);
  expectCounted(*g_pArrangeObjectManager);
  // A pending rebuild turns a mode-1 change into a rebuild too.
  VRBArrangeObjectManager::s_bChangeInit = true;
  g_standInLog.clear();
  VRBArrangeObjectManager_changeArea(1);
  EXPECT_EQ(builtProps(), 6);
  expectCounted(*g_pArrangeObjectManager);
}

// An arranged object that counts its hooks.
class CountingObject : public VRBArrangeObjectBase {
 public:
  explicit CountingObject(VRBArrangeArrayElem& e) : VRBArrangeObjectBase(1, e) {}
  u8 ctrlFunc() override {
    ++ctrls;
    return 0;
  }
  u8 calcFunc() override {
    ++calcs;
    return 1;
  }
  u8 drawFunc() override {
    ++draws;
    return 1;
  }
  int ctrls = 0, calcs = 0, draws = 0;
};

TEST_F(ArrangeManager, BudgetsLetTheNearestObjectsWorkAndCtrlReachesAll) {
  std::vector<vrbStageTools::ControlBone> bones;
  for (int i = 0; i < 34; ++i) bones.push_back({"partsT_a__ssp__x" + std::to_string(i), placedAt(0, 0, float(i))});
  useBones(bones);
  VRBArrangeObjectManager* m = start();
  EXPECT_EQ(m->m_iCount, 0);
  camera(0, 0, 0);
  g_pEnemyArrange->calc();
  std::vector<std::unique_ptr<CountingObject>> objects;
  for (VRBArrangeArrayElem& e : g_pEnemyArrange->activeList()) {
    if (objects.size() < 100) objects.push_back(std::make_unique<CountingObject>(e));
  }
  ASSERT_EQ(objects.size(), 100u);
  auto counts = [&](int CountingObject::*field) {
    std::vector<int> out;
    for (const auto& o : objects) out.push_back(o.get()->*field);
    return out;
  };
  auto firstOnes = [](int n, int value) {
    std::vector<int> v(100, 0);
    std::fill(v.begin(), v.begin() + n, value);
    return v;
  };
  m->ctrl();
  m->calc();
  m->draw();
  EXPECT_EQ(counts(&CountingObject::ctrls), firstOnes(100, 1));
  EXPECT_EQ(counts(&CountingObject::calcs), firstOnes(80, 1));
  EXPECT_EQ(counts(&CountingObject::draws), firstOnes(48, 1));
  EXPECT_EQ(VRBArrangeObjectBase::s_iCalcNum, 0);
  EXPECT_EQ(VRBArrangeObjectBase::s_iDrawNum, 0);

  // The score pause stops the counted calc only.
  for (auto& o : objects) o->ctrls = o->calcs = o->draws = 0;
  g_bStageScorePause = true;
  m->calc();
  m->draw();
  EXPECT_EQ(counts(&CountingObject::ctrls), firstOnes(100, 1));
  EXPECT_EQ(counts(&CountingObject::calcs), firstOnes(0, 1));
  EXPECT_EQ(counts(&CountingObject::draws), firstOnes(48, 1));
  g_bStageScorePause = false;

  // During a story scene nothing runs and the counters are left alone.
  for (auto& o : objects) o->ctrls = o->calcs = o->draws = 0;
  vrbFNScene scene;
  g_pFNScene = &scene;
  scene.m_bIdle = false;
  VRBArrangeObjectBase::s_iCalcNum = 7;
  VRBArrangeObjectBase::s_iDrawNum = 5;
  m->calc();
  m->draw();
  EXPECT_EQ(counts(&CountingObject::ctrls), firstOnes(0, 1));
  EXPECT_EQ(counts(&CountingObject::draws), firstOnes(0, 1));
  EXPECT_EQ(VRBArrangeObjectBase::s_iCalcNum, 7);
  EXPECT_EQ(VRBArrangeObjectBase::s_iDrawNum, 5);
  g_pFNScene = nullptr;
  VRBArrangeObjectBase::s_iCalcNum = VRBArrangeObjectBase::s_iDrawNum = 0;

  // Objects that switch themselves off are skipped, and the budget passes
  // on to the next.
  for (auto& o : objects) o->ctrls = o->calcs = o->draws = 0;
  objects[0]->m_bCalc = 0;
  objects[1]->m_bDraw = 0;
  m->calc();
  m->draw();
  EXPECT_EQ(objects[0]->calcs, 0);
  EXPECT_EQ(objects[80]->calcs, 1);
  EXPECT_EQ(objects[1]->draws, 0);
  EXPECT_EQ(objects[48]->draws, 1);

  for (VRBArrangeArrayElem& e : g_pEnemyArrange->activeList()) e.user = nullptr;
  VRBArrangeObjectBase::s_iTotalNum -= 100;
}

}  // namespace
}  // namespace arrange_manager_test

}  // namespace arrangeobjtest
