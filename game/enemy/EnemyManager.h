// The enemy framework's start-up and its manager.
//
// Stand-in: what it leaves out. The enemy manager with its set-up,
// arrangement and arranged-object tasks is not built: new and delete only
// mark whether a manager exists, and the screen-dependent tuning does
// nothing. The number of live enemies is the count tests set. The enemy
// arrangement has no arrangement data: every area change is a full rebuild,
// which it counts and passes on to the arranged objects. Creating an
// enemy at a position makes none: the call (kind, position, option) goes to
// the stand-in log (game/shell/util/StandInLog.h) and null comes back.
//
// Main thread only.
#pragma once

#include "engine/math/Vector.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

// Screen-dependent static tuning of some enemy families, once at start-up.
void VRBEnemyStaticValueInit();
// Creates / destroys the enemy manager and its tasks; delete is safe when
// none exists.
void new_EnemyManager();
void delete_EnemyManager();

// Live enemies: 0 without a manager, else the count set last (0 at first).
int gEnemyManager_getEnemyNumAlive();
// Test seam of the stand-in: the number of live enemies the manager reports.
void gEnemyManager_setEnemyNumAlive(int count);

// The enemy arrangement: the stage being set up, and the ring of areas
// placed anew (a full rebuild: the arranged objects are told with 1).
void VRBEnemyArrange_setStage(int stage);
void VRBEnemyArrange_changeArea();
// Test seam of the stand-in: the stage given last (-1 none) and the full
// rebuilds so far.
int VRBEnemyArrange_getStage();
int VRBEnemyArrange_getRebuildCount();
// No live enemy: the live count is 0 (also without a manager).
bool gEnemyManager_isNoEnemyAlive();

// An enemy of `kind` at a position on the ground, facing the ride vehicle;
// option may be null. Logged as
// "gEnemyManager_createEnemy(kind, x, y, z, option)" with option "null" or
// "option"; returns null.
VRBEnemyBase* gEnemyManager_createEnemy(int kind, const ov::_sSerial::_sVector3d& position,
                                        const VRBEnemyOptionData* option);
