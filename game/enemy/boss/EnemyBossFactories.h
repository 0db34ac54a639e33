// The boss factories: butterfly boss (kind 20), frog boss (21), spider boss
// (22, the automatic one) and mantis boss (23). Each takes the placement
// matrix and the option record (may be null) and returns the new boss.
//
// The spider boss (EnemyBossSpiderLocal.h): new_BossSpider makes the first
// fight's spider, new_BossSpiderStage5 the mushroom-grown one,
// new_BossSpiderStage5Last that stage's last fight, and new_BossSpiderAuto
// the variant the last script command 3 chose (the first fight's until
// then). Each has a twin taking a position, placed by the enemy manager's
// creation matrix for it.
//
// EnemyBossSpiderCommand is the spider boss's script command: ip points to
// the set-up receiver's words 1-3, fp to words 4-7 (unused). ip[0] 1 allows
// the sights, 2 reports the minion spiders, 3 picks the variant ip[1] (0 to
// 3; another value is refused on the console and the last choice stays);
// other numbers do nothing.
//
// new_BossFrog's second form places the frog by the enemy manager's
// creation matrix for the position.
//
// The mantis boss (EnemyBossMantisLocal.h) is built; its factory returns
// the boss's enemy part. The butterfly boss's factory is in
// EnemyBossBtfly.cpp: it refuses without a ride vehicle (said; null).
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
VRBEnemyBase* new_BossSpider(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_BossSpider(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
VRBEnemyBase* new_BossSpiderStage5(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_BossSpiderStage5(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
VRBEnemyBase* new_BossSpiderStage5Last(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_BossSpiderStage5Last(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
VRBEnemyBase* new_BossSpiderAuto(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_BossSpiderAuto(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyBossMantis(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
void EnemyBossSpiderCommand(int* ip, float* fp);
