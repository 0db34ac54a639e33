// The factories of the enemies driven by AI modes: dango (kinds 1 and 2;
// the dango's variety decides which), dragonfly (3), micro fish (4), leech
// (10) and rolling sphere (12). Each takes the placement matrix and the
// option record (may be null) and returns the new enemy, null when it
// finds no place.
//
// The creation statics are read by the next enemy of their species that is
// created: the stage's enemy set-up writes them just before it creates.
// sSetAllAIMODE puts every live enemy of the species into an AI mode.
//
// The dragonfly (EnemyDragonfly.h), the leech (EnemyLeech.h) and the
// rolling sphere (EnemySphere.h) are real.
//
// Stand-in: what it leaves out. The other species: each factory logs
// its call with its species' creation statics after the option, as
//   "new_FishMicro(4, x, y, z, null, variety 4 offset (x, y, z) wait 1 depth z provoke 2)"
// and returns what the installed species maker builds
// (game/enemy/SpeciesStandIn.h); the dango logs kind 1. sSetAllAIMODE only
// logs its call.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/ai/EnemyDragonfly.h"
#include "game/enemy/ai/EnemyLeech.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

VRBEnemyBase* new_Dango(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Dragonfly(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_FishMicro(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Sphere(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);

class TEnemyDango {
 public:
  static inline int s_eVarietyCreate = 0;
  static inline ov::_sSerial::_sVector3d s_vCreateOffset = ov::_sSerial::_sVector3d::zero;
};


class TEnemyFishMicro {
 public:
  static void sSetAllAIMODE(int mode);
  static inline int s_eVarietyCreate = 0;
  static inline ov::_sSerial::_sVector3d s_vCreateCameraOffsetPos = ov::_sSerial::_sVector3d::zero;
  static inline float s_fWaitTime = 0;
  static inline float s_fApperDepth = 0;
  static inline int s_iPrvokeNum = 0;
};
