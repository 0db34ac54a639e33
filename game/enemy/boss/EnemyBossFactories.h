// The boss factories: butterfly boss (kind 20), frog boss (21), spider boss
// (22, the automatic one) and mantis boss (23). Each takes the placement
// matrix and the option record (may be null) and returns the new boss.
//
// EnemyBossSpiderCommand is the spider boss's script command: ip points to
// the set-up receiver's words 1-3, fp to words 4-7.
//
// new_BossFrog's second form places the frog by the enemy manager's
// creation matrix for the position.
//
// The mantis boss (EnemyBossMantisLocal.h) is built; its factory returns
// the boss's enemy part. The butterfly boss's factory is in
// EnemyBossBtfly.cpp: it refuses without a ride vehicle (said; null).
//
// Stand-in: what it leaves out. The spider boss: its factory logs the call
// and makes nothing (game/enemy/SpeciesStandIn.h);
// the command logs its call with the seven words.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

VRBEnemyBase* new_EnemyBossBtfly(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_BossFrog(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_BossFrog(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
VRBEnemyBase* new_BossSpiderAuto(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyBossMantis(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
void EnemyBossSpiderCommand(int* ip, float* fp);
