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
// EnemySpiderWB.h) and the spider of kind 30. The flea manager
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
// Stand-in: what it leaves out. The 360-degree spiders (kinds 14 to 17),
// the spider of kind 30 and the spiders' script commands: each factory
// logs its call with its species' creation statics and its option record's
// own fields after the option, as
//   "new_EnemySpiderWC(30, x, y, z, null, index 2 group 7)"
// and makes nothing (game/enemy/SpeciesStandIn.h). The family
// resets and the commands only log their calls (the spider base, with its
// start-up set-up, is game/enemy/group/EnemySpider.h). The water spider's debug
// switch, attack band and jump, and the 360-degree spiders' jump, are their
// statics as the species will keep them.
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
#include "game/shell/TaskSystem.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

VRBEnemyBase* new_EnemyLethocerus(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
// The ground spider (EnemySpiderGround.h); the position form faces the
// ride vehicle.
VRBEnemyBase* new_Spider(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider360(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider360p(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider360amenbo(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider5(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
// Water spider A (EnemySpiderWA.h); the position form faces the ride
// vehicle.
VRBEnemyBase* new_SpiderWaterA(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_SpiderWaterA(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
// Water spider B (EnemySpiderWB.h).
VRBEnemyBase* new_SpiderWaterB(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_SpiderWaterB(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemySpiderWC(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);

// Script-set statics of the spider and horsefly families back to their
// start.
void EnemySpider_resetStaticParam();
void EnemyHorsefly_resetStaticParam();  // the same as script command 6



class TEnemySpiderWC {
 public:
  static inline int EnemySpiderWC_Index = 0;
  static inline int EnemySpiderWC_Group = 0;
  // ", index I group G": the statics the next creation takes, as its log
  // line shows them.
  static std::string creationText();
};

void EnemyHorseflyCommand(int* ip, float* fp);
void EnemySpiderCommand(int* ip, float* fp);
// True while at least one horsefly group exists.
bool EnemyHorseflyIsGroupExist();

// The 360-degree spiders' attack jump (types 3 to 6), as the variant will
// keep them.
class TEnemySpider360 {
 public:
  static float s_fAttackDstDistance;  // 22
  static float s_fAttackBezier0Y;     // 15
  static float s_fAttackBezier1Y;     // 0
};
