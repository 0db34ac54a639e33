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
// Every species of them is real: the dango (EnemyDango.h), the dragonfly
// (EnemyDragonfly.h), the small fish (EnemyFishMicro.h), the leech
// (EnemyLeech.h) and the rolling sphere (EnemySphere.h).
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/ai/EnemyDango.h"
#include "game/enemy/ai/EnemyDragonfly.h"
#include "game/enemy/ai/EnemyFishMicro.h"
#include "game/enemy/ai/EnemyLeech.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

VRBEnemyBase* new_Dango(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Dragonfly(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_FishMicro(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Sphere(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
