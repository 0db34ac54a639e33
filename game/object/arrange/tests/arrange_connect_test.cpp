// Connected props and static models on the fixture course: props run only
// in frames their object had its budget turn, end with their area (the
// powerboat too), pedestals and the scene, props shot to pieces, alive
// mode 1's drawing, and the static models' drawing around story scenes.
#include "game/object/arrange/tests/ArrangeObjectFixture.h"

#include <vector>

#include "engine/task/IdManager.h"
#include "game/layout/FNScene.h"
#include "game/object/ObjVehicleBoat.h"
#include "game/object/arrange/ArrangeConnectObj.h"

namespace arrangeobjtest {

namespace arrange_connect_test {
namespace {

using ArrangeConnect = ArrangeObjectSuite;

bool alive(int id) { return ov::_sIdManager::get(static_cast<vud::ULong>(id)) != nullptr; }

TAOConnectObj* connectAt(const VRBArrangeObjectManager& m, int slot, int index = 0) {
  VRBArrangeObjectBase* o = m.m_pSlotHead[slot];
  for (int i = 0; i < index && o != nullptr; ++i) o = o->m_pNext;
  return dynamic_cast<TAOConnectObj*>(o);
}

TEST_F(ArrangeConnect, APropRunsOnlyWhenItsObjectHadItsBudgetTurn) {
  VRBArrangeObjectManager* m = start();
  camera(0, 0, 0);
  g_pEnemyArrange->calc();
  TAOConnectObj* c = connectAt(*m, 1);
  ASSERT_NE(c, nullptr);
  TObjBase* p = c->prop();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_iRunMode, 2);
  p->calcBase();
  p->drawBase();
  // No turn: the prop neither calculates nor draws.
  p->calcBase();
  p->drawBase();
  EXPECT_FALSE(p->m_bCalcOnNow);
  EXPECT_FALSE(p->m_bDrawOnNow);
  // A turn within the budgets: it does, once.
  m->calc();
  m->draw();
  p->calcBase();
  p->drawBase();
  EXPECT_TRUE(p->m_bCalcOnNow);
  EXPECT_TRUE(p->m_bDrawOnNow);
  // The budgets spent before its turn: it does not.
  VRBArrangeObjectBase::s_iCalcNumMax = 0;
  VRBArrangeObjectBase::s_iDrawNumMax = 0;
  m->calc();
  m->draw();
  p->calcBase();
  p->drawBase();
  EXPECT_FALSE(p->m_bCalcOnNow);
  EXPECT_FALSE(p->m_bDrawOnNow);
  // The same in whole frames of the task manager.
  frames(2);
  EXPECT_FALSE(p->m_bCalcOnNow);
  EXPECT_TRUE(alive(c->m_iPropID));
  // The object's own switches off: no turn for the prop either.
  VRBArrangeObjectBase::s_iCalcNumMax = 80;
  VRBArrangeObjectBase::s_iDrawNumMax = 48;
  c->m_bCalc = 0;
  c->m_bDraw = 0;
  m->calc();
  m->draw();
  p->calcBase();
  p->drawBase();
  EXPECT_FALSE(p->m_bCalcOnNow);
  EXPECT_FALSE(p->m_bDrawOnNow);
}

TEST_F(ArrangeConnect, DeletingAnAreaEndsItsPropsAndTheBoat) {
  useBones({{"partsT_a__ssp__105", placedAt(0, 0, 10)}, {"partsT_a__ssp__011", placedAt(0, 0, 20)}});
  VRBArrangeObjectManager* m = start();
  TAOConnectObj* prop = connectAt(*m, 1, 0);
  TAOConnectObj* boat = connectAt(*m, 1, 1);
  ASSERT_NE(boat, nullptr);
  ASSERT_NE(dynamic_cast<TObjVehicleBoat*>(boat->prop()), nullptr);
  const int ids[] = {prop->m_iPropID, boat->m_iPropID};
  const int nextBoat = connectAt(*m, 0, 1)->m_iPropID;
  frames(2);
  for (int id : ids) EXPECT_TRUE(alive(id));
  // They end at once, not at their next step.
  m->deleteArrangeObject(1);
  for (int id : ids) EXPECT_FALSE(alive(id));
  frames(1);
  for (int id : ids) EXPECT_FALSE(alive(id));
  EXPECT_TRUE(alive(nextBoat));
  // The boat also ends when a story scene starts.
  vrbFNScene scene;
  g_pFNScene = &scene;
  scene.m_bIdle = false;
  frames(1);
  EXPECT_FALSE(alive(nextBoat));
}

TEST_F(ArrangeConnect, PedestalsEndWhenRunDuringAStorySceneOnly) {
  useBones({{"partsT_a__ssp__502", placedAt(0, 0, 10)}});  // kind 139
  VRBArrangeObjectManager* m = start();
  TAOConnectObj* c = connectAt(*m, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_eAliveMode, TAOConnectObj::ALIVE_SCENE_END);
  TAOConnectObj* other = connectAt(*m, 0);
  vrbFNScene scene;
  g_pFNScene = &scene;
  scene.m_bIdle = false;
  // On the course the manager does not run it during the scene.
  frames(3);
  scene.m_bIdle = true;
  frames(1);
  EXPECT_TRUE(alive(c->m_iPropID));
  EXPECT_TRUE(alive(other->m_iPropID));
  // Run while a scene is requested, it ends its prop.
  scene.m_bIdle = false;
  EXPECT_EQ(c->calcFunc(), 1);
  frames(1);
  EXPECT_FALSE(alive(c->m_iPropID));
  EXPECT_EQ(c->calcFunc(), 0);
}

TEST_F(ArrangeConnect, APropShotToPiecesLeavesItsObjectIdleUntilTheAreaIsBuiltAgain) {
  VRBArrangeObjectManager* m = start();
  TAOConnectObj* c = connectAt(*m, 1);
  const int id = c->m_iPropID;
  c->prop()->setTerminate(true);
  frames(1);
  EXPECT_FALSE(alive(id));
  EXPECT_EQ(c->prop(), nullptr);
  EXPECT_EQ(c->calcFunc(), 0);
  EXPECT_EQ(c->drawFunc(), 0);
  expectCounted(*m);
  VRBArrangeObjectManager_changeArea(0);
  TAOConnectObj* again = connectAt(*m, 1);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->prop(), nullptr);
}

TEST_F(ArrangeConnect, AliveModeOneHidesThePropDuringAStoryScene) {
  useBones({{"partsT_a__ssp__501", placedAt(0, 0, 10)}});  // kind 138
  VRBArrangeObjectManager* m = start();
  TAOConnectObj* c = connectAt(*m, 1);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->m_eAliveMode, TAOConnectObj::ALIVE_SCENE_HIDE);
  TObjBase* p = c->prop();
  ASSERT_NE(p, nullptr);
  vrbFNScene scene;
  g_pFNScene = &scene;
  struct Row {
    bool scene;
    u8 drawEnable;
    u8 returned;
    bool propDraws;
  };
  const Row rows[] = {{false, 1, 1, true}, {false, 0, 1, true}, {true, 1, 0, false}, {true, 0, 0, false}};
  for (const Row& row : rows) {
    scene.m_bIdle = !row.scene;
    c->m_bDraw = row.drawEnable;
    p->m_bDrawOn = false;
    EXPECT_EQ(c->drawFunc(), row.returned) << row.scene << int(row.drawEnable);
    EXPECT_EQ(p->m_bDrawOn, row.propDraws) << row.scene << int(row.drawEnable);
  }
}

TEST_F(ArrangeConnect, StaticModelsDrawAlwaysOrOnlyOutsideStoryScenes) {
  useBones({{"partsT_a__ssp__102", placedAt(0, 0, 10)}, {"partsT_a__ssp__106", placedAt(0, 0, 20)}});
  VRBArrangeObjectManager* m = start();
  auto* butuzou = dynamic_cast<TAOSimpleModel*>(m->m_pSlotHead[1]);
  ASSERT_NE(butuzou, nullptr);
  auto* diffuser = dynamic_cast<TAOSimpleModel*>(butuzou->m_pNext);
  ASSERT_NE(diffuser, nullptr);
  ASSERT_NE(butuzou->m_tree.getRoot(), nullptr);
  EXPECT_EQ(butuzou->ctrlFunc(), 1);
  EXPECT_EQ(butuzou->calcFunc(), 1);
  EXPECT_EQ(butuzou->m_tree.mtxBase, butuzou->m_matWorld);
  ov::_sSceneManager* layer = butuzou->m_tree.getRoot() != nullptr ? stack->layer(8) : nullptr;
  ASSERT_NE(layer, nullptr);
  vrbFNScene scene;
  g_pFNScene = &scene;
  auto queued = [&](TAOSimpleModel* s) {
    const u32 before = layer->getQueuedPacketNumber();
    EXPECT_EQ(s->drawFunc(), 1);
    return layer->getQueuedPacketNumber() > before;
  };
  EXPECT_TRUE(queued(butuzou));
  EXPECT_TRUE(queued(diffuser));
  scene.m_bIdle = false;
  EXPECT_TRUE(queued(butuzou));
  EXPECT_FALSE(queued(diffuser));
}

}  // namespace
}  // namespace arrange_connect_test

}  // namespace arrangeobjtest
