// The world the enemy benchmarks run in: a game task system, an enemy
// manager, a collision manager, a still ride camera at (0, eyeY, 0) looking
// down -z (a quarter turn of field of view, 4:3, near 1, far 1001) and a
// vehicle at the origin. A benchmark adds its lands, divisions the
// collision writer built after the world stands; each is linked as a land
// module under its name until the world ends.
#pragma once

#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/EnemyManager.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

struct EnemyBenchWorld {
  explicit EnemyBenchWorld(float eyeY) {
    // The collision writer's records need the reflection library's classes.
    static const bool classes = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)classes;
    ov::_sIdManager::initialize();
    tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    new_EnemyManager();
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    g_pAcpMain = &main;
    main.m_pCameraManager = &cameras;
    cameras.init();
    acpCamera* c = cameras.getCamera(2);
    c->vPosition = {0, eyeY, 0};
    c->vTarget = {0, eyeY, -50};
    c->setPerspective(3.14159265f / 2, 4.0f / 3.0f, 1, 1001);
    c->setLookAt();
    c->m_iActive = 1;
    cameras.exec();
    g_pVehicle = &vehicle;
  }
  ~EnemyBenchWorld() {
    g_pVehicle = nullptr;
    g_pAcpMain = nullptr;
    for (Land& l : lands) {
      l.module.reset();
      l.division->unlink();
    }
    delete_CollisionManager();
    delete_EnemyManager();
    tasks.execute();
  }
  EnemyBenchWorld(const EnemyBenchWorld&) = delete;
  EnemyBenchWorld& operator=(const EnemyBenchWorld&) = delete;

  void addLand(VRBPal::CollisionDivObject* division, const char* name) {
    lands.push_back({division, std::make_unique<VRBCollisionLandModule>(division, name)});
  }

  _acpTaskManager tasks;
  acpMain main;
  acpCameraManager cameras;
  acpVehicle vehicle;

 private:
  struct Land {
    VRBPal::CollisionDivObject* division;
    std::unique_ptr<VRBCollisionLandModule> module;
  };
  std::vector<Land> lands;
};
