// The collision benchmarks' world: the reflection library, a game task
// manager and the collision managers, made once for the whole run.
#pragma once

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionManager.h"
#include "game/shell/TaskSystem.h"

namespace collisionbench {

inline void startWorld() {
  static bool started = false;
  if (started) return;
  started = true;
  palvoren::System::initializeSystem(0, nullptr);
  ov::_sIdManager::initialize();
  auto* base = new _acpTaskManager;
  base->initialize(0);
  _acpTaskManager::setCurrentSystem(0);
  new_CollisionManager();
}

}  // namespace collisionbench
