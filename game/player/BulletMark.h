// TBulletMarkManager: the game task that keeps the bullet holes left on
// surfaces.
//
// While it exists it takes the collision modules' marks notice: a module
// whose entries go names their matrices (delBulletMark).
//
// Stand-in: what it leaves out. An empty task: no marks are made, kept or
// drawn. It joins the current task manager of the game task system when it
// is created and dies with it (or by delete_BulletMarkManager).
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "game/shell/TaskSystem.h"

class TBulletMarkManager : public _acpTask<TBulletMarkManager> {
 public:
  // Installs delBulletMark as the collision modules' marks notice.
  TBulletMarkManager();
  // Clears g_pBulletMarkManager when it names this task, and the notice
  // when it is its own.
  ~TBulletMarkManager() override;

  // Flags every mark left on the matrix for deletion; nothing without a
  // manager or a matrix (here: no marks are kept).
  static void delBulletMark(const ov::_sSerial::_sMatrix34* matrix);
};

extern TBulletMarkManager* g_pBulletMarkManager;

// Creates the task (g_pBulletMarkManager) when none exists.
void new_BulletMarkManager();
// Terminates it; safe when none exists.
void delete_BulletMarkManager();
