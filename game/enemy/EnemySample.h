// The reference species (kind 29, "sample"): its factories.
//
// Stand-in: what it leaves out. The species itself: the matrix form logs
// its call and returns what the installed species maker builds
// (game/enemy/SpeciesStandIn.h); the position form builds the matrix that
// faces the ride vehicle (gEnemyManager_getCreateMatrixFromPos) first.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

VRBEnemyBase* new_EnemySample(const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option);
VRBEnemyBase* new_EnemySample(const ov::_sSerial::_sVector3d& position, const VRBEnemyOptionData* option);
