// The boss factories: butterfly boss (kind 20), frog boss (21), spider boss
// (22, the automatic one) and mantis boss (23). Each takes the placement
// matrix and the option record (may be null) and returns the new boss.
//
// Stand-in: what it leaves out. The bosses: each factory logs its call and
// returns what the installed species maker builds
// (game/enemy/SpeciesStandIn.h).
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

VRBEnemyBase* new_EnemyBossBtfly(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_BossFrog(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_BossSpiderAuto(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyBossMantis(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
