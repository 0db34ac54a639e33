// The enemy groups and swarms: their factories, the flea manager, and the
// family statics the enemy framework resets and tunes.
//
// Factories take the placement matrix and the option record (may be null)
// and return the new enemy: frog (kind 6), water strider (7), horsefly (8),
// giant water bug (9), the spiders (13 to 17; spider5 in its matrix form),
// the water spiders (18, 19) and the spider of kind 30. The flea manager
// (kind 5) is a task of its own; no enemy comes back for it.
//
// Stand-in: what it leaves out. The species and the flea manager: each
// factory logs its call and returns what the installed species maker
// builds (game/enemy/SpeciesStandIn.h); the flea manager only logs. The
// family set-ups and resets only log their calls. The water spider's
// debug switch and attack band are its statics as the species will keep
// them.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

void new_EnemyFleaManager(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);

VRBEnemyBase* new_EnemyFrogNormal(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyGerris(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Horsefly(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemyLethocerus(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider360(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider360p(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider360amenbo(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Spider5(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_SpiderWaterA(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_SpiderWaterB(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemySpiderWC(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);

// Script-set statics of the spider and horsefly families back to their
// start.
void EnemySpider_resetStaticParam();
void EnemyHorsefly_resetStaticParam();

class TEnemySpiderBase {
 public:
  // The spider attack-target rectangle from the view size (start-up).
  static void initStaticValue();
};

class TEnemyHorsefly {
 public:
  // The horsefly attack rectangle by window width (start-up).
  static void initStaticValue();
};

class TEnemySpiderWA {
 public:
  static bool s_bDebug;                  // draw the attack band around the camera
  static float s_fAttackDistanceNear;    // 80
  static float s_fAttackDistanceFar;     // 100
};
