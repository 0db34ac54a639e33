// The vehicle's debug hooks: the attack positions' formation and the riding
// debug camera.
#include <gtest/gtest.h>

#include "engine/task/IdManager.h"
#include "game/enemy/EnemyAttackPoint.h"
#include "game/enemy/EnemyManager.h"
#include "game/player/Vehicle.h"
#include "game/shell/TaskSystem.h"
#include "game/shell/debug/DebugContext.h"

namespace vehicle_debug_test {

namespace {

class VehicleDebugHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    ov::_sIdManager::initialize();
    m_tasks = new _acpTaskManager;
    m_tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    new_EnemyManager();
  }
  // The enemy manager goes before the task manager it was created under. The debug context is a
  // global that the camera test writes to, so it is reset here to keep those values out of later
  // tests.
  void TearDown() override {
    delete_EnemyManager();
    delete m_tasks;
    g_ctxDebug.init();
  }
  // Reads the global manager on each call, so it must not be used once delete_EnemyManager() has
  // run.
  CAttackPointModule& points() { return g_pEnemyManager->m_AttackPoint; }

  _acpTaskManager* m_tasks = nullptr;
};

TEST_F(VehicleDebugHooks, EachFormationHookKeepsTheDistances) {
  struct Row {
    void (*hook)(void*);
    int formation;
  };
  const Row rows[] = {{set_VehicleTestFRONT, 0},
                      {set_VehicleTestBACK, 1},
                      {set_VehicleTestSIDEL, 2},
                      {set_VehicleTestSIDER, 3}};
  // The first, fourth and fifth arguments come back as distances 1, 2 and 3.
  points().setParam(111.0f, 50.0f, 50.0f, 222.0f, 333.0f);
  // 7 is no row's formation, so even the first row, which expects 0, needs its hook to write.
  points().m_iFormation = 7;
  for (const Row& r : rows) {
    r.hook(nullptr);
    EXPECT_EQ(points().m_iFormation, r.formation);
    EXPECT_EQ(points().m_fDistance1, 111.0f) << r.formation;
    EXPECT_EQ(points().m_fDistance2, 222.0f) << r.formation;
    EXPECT_EQ(points().m_fDistance3, 333.0f) << r.formation;
  }
}

TEST_F(VehicleDebugHooks, FormationHooksWithoutAnEnemyManagerDoNothing) {
  // TearDown deletes again, with the pointer already null.
  delete_EnemyManager();
  set_VehicleTestFRONT(nullptr);
  set_VehicleTestSIDER(nullptr);
  EXPECT_EQ(g_pEnemyManager, nullptr);
}

TEST_F(VehicleDebugHooks, ZeroPutsTheRidingCameraUnderTheVehicle) {
  // Every field starts nonzero, so each value checked below must come from the hook: y, for
  // instance, goes from 6 to -21.
  g_ctxDebug.m_vCameraOffset = {5.0f, 6.0f, 7.0f};
  g_ctxDebug.m_fCameraAngleA = 30.0f;
  g_ctxDebug.m_fCameraAngleB = -45.0f;
  set_VehicleTestZero(nullptr);
  EXPECT_EQ(g_ctxDebug.m_vCameraOffset.x, 0.0f);
  EXPECT_EQ(g_ctxDebug.m_vCameraOffset.y, -21.0f);
  EXPECT_EQ(g_ctxDebug.m_vCameraOffset.z, 0.0f);
  EXPECT_EQ(g_ctxDebug.m_fCameraAngleA, 0.0f);
  EXPECT_EQ(g_ctxDebug.m_fCameraAngleB, 0.0f);
}

}  // namespace

}  // namespace vehicle_debug_test
