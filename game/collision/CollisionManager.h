// The collision world's two manager tasks: the ground collision manager
// (g_pCollisionManager) and the body collision manager
// (g_pBodyCollisionManager). The attract and game loops create them when
// they start and delete them when they finish, so every play starts with an
// empty collision world.
//
// The ground collision manager owns the grid of CollisionManagerContext
// with its 400 cells and the land cell (index 400); collision modules link
// into it.
//
// Stand-in: what it leaves out. No queries, no centre following, no body
// grid and no push-out: the body manager is an empty task. Both join the
// current task manager of the game task system and die with it.
//
// Main thread only.
#pragma once

#include "game/collision/CollisionGrid.h"
#include "game/shell/TaskSystem.h"

class VRBCollisionManager : public _acpTask<VRBCollisionManager>, public VRBCollisionManagerBase {
 public:
  // The grid of the context with its cells and the land cell.
  explicit VRBCollisionManager(const VRBCollisionContext& context = CollisionManagerContext);
  // Clears g_pCollisionManager when it names this task.
  ~VRBCollisionManager() override;

  // The cell count: the land cell follows the cells.
  int getGridIDLand() const override { return m_iGridNum; }
  VRBCollisionLink* getLandLink() override { return m_pHead[m_iGridNum].m_pNext; }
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
