// The collision world of the game-object benchmarks: a game task system and
// the collision manager over the fixture grounds made by the collision data
// writer (flat ground under water at 10 for x < 0, a 30-degree slope, a
// 45-degree wall), torn down with the object. Header only.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/shell/TaskSystem.h"

namespace objbench {

namespace tools = vrbColliTools;

struct World {
  World() {
    static const bool classes = (palvoren::System::initializeSystem(0, nullptr), true);  // the writer's objects
    (void)classes;
    ov::_sIdManager::initialize();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    const float t30 = std::tan(3.14159265f / 6.0f);
    add(tools::DivisionBuilder(-1000, -1000, 2000, 2000, 1, 1)
            .plane(tools::kColourGround, 0, -900, -900, 0, 900)
            .plane(tools::kColourWater, 10, -900, -900, 0, 900)
            .heightfield(tools::kColourGround, 0, -900, 450, 1, 1, {0, 450 * t30, 0, 450 * t30})
            .heightfield(tools::kColourWall, 450, -900, 450, 1, 1, {0, 450, 0, 450}));
  }
  ~World() {
    lands.clear();
    for (auto* d : divisions) d->unlink();
    delete_CollisionManager();
    delete tasks;
  }
  void add(const tools::DivisionBuilder& b) {
    divisions.push_back(b.build());
    lands.push_back(std::make_unique<VRBCollisionLandModule>(divisions.back(), "bench"));
  }
  _acpTaskManager* tasks;
  std::vector<VRBPal::CollisionDivObject*> divisions;
  std::vector<std::unique_ptr<VRBCollisionLandModule>> lands;
};

}  // namespace objbench
