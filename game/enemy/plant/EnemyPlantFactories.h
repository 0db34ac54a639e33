// The plant boss (kind 24; null while a plant boss exists) and its parts:
// arms A (25) and B (26, with a model scale) and the large and small
// flowers (27, 28).
//
// A part factory takes the creation matrix (not used: the part is placed on
// its boss every frame), the option record, its placement relative to the
// boss (identity when null), the boss's task ID and its slot; it makes the
// part sleeping and active, its task linked right after the boss's task.
// With a parent ID that names no task (the enemy manager's -1) the task
// goes to the tail of group 0 and ends itself on its first calculation.
// Arm B's scale of 0 or less is taken as 1.0, said on the console. The
// position overloads make nothing: they print "Can't Create. Sorry (<name>)"
// and give null.
//
// Stand-in: what it leaves out. The plant boss: its factory logs its call
// and makes nothing (game/enemy/SpeciesStandIn.h); the boss's script
// command (it advances the boss's script step; ip points to the set-up
// receiver's words 1-3, fp to words 4-7) logs its call with the seven
// words.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

VRBEnemyBase* new_EnemyBossPlant(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyPlantArmA(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option,
                                 const ov::_sSerial::_sMatrix34* placement, int parentTaskId, int slot);
VRBEnemyBase* new_EnemyPlantArmB(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option,
                                 const ov::_sSerial::_sMatrix34* placement, int parentTaskId, int slot,
                                 float modelScale);
VRBEnemyBase* new_EnemyPlantFlowerL(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option,
                                    const ov::_sSerial::_sMatrix34* placement, int parentTaskId, int slot);
VRBEnemyBase* new_EnemyPlantFlowerS(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option,
                                    const ov::_sSerial::_sMatrix34* placement, int parentTaskId, int slot);
VRBEnemyBase* new_EnemyPlantArmA(const ov::_sSerial::_sVector3d& pos, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyPlantArmB(const ov::_sSerial::_sVector3d& pos, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyPlantFlowerL(const ov::_sSerial::_sVector3d& pos, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyPlantFlowerS(const ov::_sSerial::_sVector3d& pos, const VRBEnemyOptionData* option);
void EnemyBossPlantCommand(int* ip, float* fp);
