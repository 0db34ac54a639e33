// The collision world's two manager tasks: the ground collision manager
// (g_pCollisionManager) and the body collision manager
// (g_pBodyCollisionManager). The attract and game loops create them when
// they start and delete them when they finish, so every play starts with an
// empty collision world.
//
// Stand-in: what it leaves out. Both are empty tasks: no grid, no modules,
// no queries, no push-out. They join the current task manager of the game
// task system and die with it.
//
// Main thread only.
#pragma once

#include "game/shell/TaskSystem.h"

class VRBCollisionManager : public _acpTask<VRBCollisionManager> {
 public:
  VRBCollisionManager() = default;
  // Clears g_pCollisionManager when it names this task.
  ~VRBCollisionManager() override;
};

class VRBBodyCollisionManager : public _acpTask<VRBBodyCollisionManager> {
 public:
  VRBBodyCollisionManager() = default;
  // Clears g_pBodyCollisionManager when it names this task.
  ~VRBBodyCollisionManager() override;
};

extern VRBCollisionManager* g_pCollisionManager;
extern VRBBodyCollisionManager* g_pBodyCollisionManager;

// The ground, then the body collision manager, in the current task manager
// (each only when none exists).
void new_CollisionManager();
// Terminates both and clears their globals; safe when they do not exist.
void delete_CollisionManager();
