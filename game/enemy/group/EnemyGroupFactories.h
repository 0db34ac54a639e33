// The enemy groups and swarms: their factories, the flea manager, and the
// family statics the enemy framework resets and tunes.
//
// Factories take the placement matrix and the option record (may be null)
// and return the new enemy: frog (kind 6, its own species in
// EnemyFrog.h), water strider (7, its own
// species in EnemyGerris.h), horsefly (8, EnemyHorsefly.h),
// giant water bug (9), the spiders (13, its own species in
// EnemySpiderGround.h; 14 to 17, spider5 in its matrix form), the water
// spiders (18 and 19, their own species in EnemySpiderWA.h and
// EnemySpiderWB.h) and the spider of kind 30 (its own species in
// EnemySpiderWC.h). The flea manager
// (kind 5) is a task of its own; no enemy comes back for it.
//
// The creation statics (the water strider's attack type, the giant water
// bug's set, the index and group of the next spider of kind 30) and the
// option records of the flea, the frog and the horsefly are what the
// stage's enemy set-up hands to the next creation. The group registry
// (group_root, game/enemy/group/EnemyGroup.h) keeps the swarms' shared
// state; the script commands take the set-up receiver's words 1-3 (ip) and
// 4-7 (fp).
//
// The flea manager (kind 5) lives in game/enemy/group/EnemyFlea.h.
//
// The 360-degree spiders (kinds 14 to 17, EnemySpider360.h) each have a
// matrix and a position form; the position form faces the ride vehicle.
//
// EnemySpiderCommand is the spiders' script command (ip[0] the command,
// then its words; fp its floats): it steers the spiders present, by kind
// and group, and sets the statics later spiders take;
// EnemySpider_resetStaticParam puts those statics back. The sound-test
// water spider (kind 30) is game/enemy/group/EnemySpiderWC.h.
//
// Main thread only.
#pragma once

#include <string>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyKinds.h"
#include "game/enemy/group/EnemyFlea.h"
#include "game/enemy/group/EnemyFrog.h"
#include "game/enemy/group/EnemyGerris.h"
#include "game/enemy/group/EnemyGroup.h"
#include "game/enemy/group/EnemyHorsefly.h"
#include "game/enemy/group/EnemyLethocerus.h"
#include "game/enemy/group/EnemySpider.h"
#include "game/enemy/group/EnemySpider360.h"
#include "game/enemy/group/EnemySpiderWC.h"
#include "game/shell/TaskSystem.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

VRBEnemyBase* new_EnemyLethocerus(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
// The ground spider (EnemySpiderGround.h); the position form faces the
// ride vehicle.
VRBEnemyBase* new_Spider(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider360(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider360(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider360p(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider360p(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider360amenbo(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider360amenbo(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider5(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider5(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
// Water spider A (EnemySpiderWA.h); the position form faces the ride
// vehicle.
VRBEnemyBase* new_SpiderWaterA(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_SpiderWaterA(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
// Water spider B (EnemySpiderWB.h).
VRBEnemyBase* new_SpiderWaterB(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_SpiderWaterB(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);

// Script-set statics of the spider and horsefly families back to their
// start.
void EnemySpider_resetStaticParam();
void EnemyHorsefly_resetStaticParam();  // the same as script command 6



void EnemyHorseflyCommand(int* ip, float* fp);
void EnemySpiderCommand(int* ip, float* fp);
// Commands 2 to 4 as queue entries of type 1 to 3 for the living spiders
// of kinds 14 to 17 of group ip[0]; ip and fp start at the command's
// words (ip[1] the arrangement entry, fp[0] its kind, fp[1] the range).
void EnemySpider_setSpiderCommand(int type, int* ip, float* fp);
// Commands 5, 9 and 10 with their word in ip[0] or fp[0].
void EnemySpider_setInitAtOnce(int* ip);
void EnemySpider_setAttackCenter(int* ip);
void EnemySpider_setDispScale(int* ip, float* fp);
// True while at least one horsefly group exists.
bool EnemyHorseflyIsGroupExist();
