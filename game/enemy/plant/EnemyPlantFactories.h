// The plant boss (kind 24; null while a plant boss exists) and its parts:
// arms A (25) and B (26, with a model scale) and the large and small
// flowers (27, 28). A part takes the placement matrix, the option record,
// the parent's matrix (null: none), the parent's task ID and its slot.
//
// Stand-in: what it leaves out. The plant boss and its parts: each factory
// logs its call, the part's parent arguments after the option, and makes
// nothing (game/enemy/SpeciesStandIn.h).
// The plant boss's script command (it advances the boss's script step; ip
// points to the set-up receiver's words 1-3, fp to words 4-7) logs its
// call with the seven words.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

VRBEnemyBase* new_EnemyBossPlant(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyPlantArmA(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option,
                                 const ov::_sSerial::_sMatrix34* parent, int parentTaskID, int slot);
VRBEnemyBase* new_EnemyPlantArmB(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option,
                                 const ov::_sSerial::_sMatrix34* parent, int parentTaskID, int slot, float scale);
VRBEnemyBase* new_EnemyPlantFlowerL(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option,
                                    const ov::_sSerial::_sMatrix34* parent, int parentTaskID, int slot);
VRBEnemyBase* new_EnemyPlantFlowerS(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option,
                                    const ov::_sSerial::_sMatrix34* parent, int parentTaskID, int slot);
void EnemyBossPlantCommand(int* ip, float* fp);
