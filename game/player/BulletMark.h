// TBulletMarkManager: the game task that keeps the bullet holes left on
// surfaces.
//
// Stand-in: what it leaves out. An empty task: no marks are made, kept or
// drawn. It joins the current task manager of the game task system when it
// is created and dies with it (or by delete_BulletMarkManager).
//
// Main thread only.
#pragma once

#include "game/shell/TaskSystem.h"

class TBulletMarkManager : public _acpTask<TBulletMarkManager> {
 public:
  TBulletMarkManager() = default;
  // Clears g_pBulletMarkManager when it names this task.
  ~TBulletMarkManager() override;
};

extern TBulletMarkManager* g_pBulletMarkManager;

// Creates the task (g_pBulletMarkManager) when none exists.
void new_BulletMarkManager();
// Terminates it; safe when none exists.
void delete_BulletMarkManager();
