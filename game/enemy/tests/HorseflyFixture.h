// The horsefly swarm's tests' ground: the enemy fixture with the Game camera
// on the species tests' rig (GameCameraRig.h) at the origin looking down -z
// (near 1, far 1001) in a window 2048 x 768,
// the swarm's tunables at their defaults, the console and the sound
// requests collected.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/frontend/tests/RequestLog.h"
#include "engine/runtime/System.h"
#include "engine/task/TaskManager.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemyHorsefly.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace enemytest {

class HorseflyFixture : public EnemyFixture {
 protected:
  using Fly = TEnemyHorsefly;
  using Group = TEnemyHorseflyGroup;
  using Manager = TEnemyHorseflyGroupManager;
  using Vec3 = ov::_sSerial::_sVector3d;

  void SetUp() override {
    EnemyFixture::SetUp();
    rig = std::make_unique<GameCameraRig>();
    rig->pose({0, 0, 0}, {0, 0, -50});
    resetTunables();
  }
  void TearDown() override {
    EnemyFixture::TearDown();  // the tasks go before the camera they read
    resetTunables();
    rig.reset();
  }
  static void resetTunables() {
    EnemyHorsefly_resetStaticParam();
    Group::s_iMemberNum = 15;
    Group::s_iModeFlyAroundTimer = 120;
    Group::s_iModeAttackTimer = 240;
    Group::s_iInAttack = 0;
    Fly::s_fAttackRegionSX = 100;
    Fly::s_fAttackRegionSY = 100;
    Fly::s_fAttackRegionEX = 1260;
    Fly::s_fAttackRegionEY = 668;
    VRBEnemySOModule::s_bEnableCulling = true;
  }

  Fly* fly(float x = 0, float y = 0, float z = -80, const VRBEnemyOptionData* option = nullptr) {
    return static_cast<Fly*>(new_Horsefly(at(x, y, z), option));
  }
  static Manager* swarm() { return Manager::s_pEnemyHorseflyGroupManager; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The tasks whose procedures run at a level, in order.
  std::vector<const ov::_sTask*> order(u32 level) const {
    std::vector<const ov::_sTask*> out;
    const ov::_sTaskManager& engine = *ov::_sTaskManager::pInstanceList[_acpTaskManager::getTaskManagerID(0)];
    for (const ov::_sTaskProcBase* p = engine.ppProcHead[level]; p != nullptr; p = p->pLevelNext) {
      out.push_back(p->pTask);
    }
    return out;
  }
  static bool alive(const ov::_sTask* task, u32 handle) {
    return handle != 0 && ov::_sIdManager::get(handle) == task;
  }

  acpMain& main() { return rig->main(); }
  acpCameraManager& cameras() { return rig->cameras(); }

  std::unique_ptr<GameCameraRig> rig;
  audiotest::RequestLogScope requests;
};

}  // namespace enemytest

#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"

namespace enemytest {

// A collision manager holding one wall across x at z = `z` (from y -200 to
// 200), facing the camera at the origin, of the colour's kind.
class HorseflyWall {
 public:
  HorseflyWall(u32 colour, float z) {
    new_CollisionManager();
    m_division = vrbColliTools::DivisionBuilder(-200, -200, 400, 400, 4, 4).wall(colour, -200, z, 200, z, -200, 200).build();
    m_land = new VRBCollisionLandModule(m_division, "horsefly_wall");
  }
  ~HorseflyWall() {
    m_division->unlink();
    delete m_land;
    delete_CollisionManager();
  }
  HorseflyWall(const HorseflyWall&) = delete;
  HorseflyWall& operator=(const HorseflyWall&) = delete;

 private:
  VRBPal::CollisionDivObject* m_division;
  VRBCollisionLandModule* m_land;
};

}  // namespace enemytest
