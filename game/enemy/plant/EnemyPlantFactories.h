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
// parts' position overloads make nothing: they print "Can't Create. Sorry
// (<name>)" and give null; the boss's builds the manager's creation matrix
// of the position (the boss stands at its own spot whatever the matrix).
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

VRBEnemyBase* new_EnemyBossPlant(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyBossPlant(const ov::_sSerial::_sVector3d& pos, const VRBEnemyOptionData* option);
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
// The stage script's command to the plant boss: its command count rises,
// true; false without a plant boss. The words are not read.
bool EnemyBossPlantCommand(int* ip, float* fp);
