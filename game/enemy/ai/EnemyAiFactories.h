// The factories of the enemies driven by AI modes: dango (kinds 1 and 2;
// the dango's variety decides which), dragonfly (3), micro fish (4), leech
// (10) and rolling sphere (12). Each takes the placement matrix and the
// option record (may be null) and returns the new enemy, null when it
// finds no place.
//
// Stand-in: what it leaves out. The species themselves: each factory logs
// its call and returns what the installed species maker builds
// (game/enemy/SpeciesStandIn.h); the dango logs kind 1.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

VRBEnemyBase* new_Dango(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Dragonfly(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_FishMicro(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Leech(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_Sphere(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
