// The species factories that exist only as stand-ins, and the species
// maker that tests install in front of every factory.
//
// A stand-in factory logs its call to the stand-in log
// (game/shell/util/StandInLog.h) as
//   "new_Dragonfly(3, x, y, z, option)"
// with the creation matrix's translation and the option record as "null" or
// "type T param P str S" (S "null" without a string; the parameter is
// printed only with type 1), and makes nothing (null).
//
// The species maker is a test seam of the enemy manager's creation by kind
// (TEnemyManager::createEnemy): when one is installed it is asked first;
// an enemy it makes is logged in the same form under the kind's factory
// name, and the kind's factory is not called. It answers null for the kinds
// it does not take, which then get their factory, real or stand-in, as they
// do with no maker installed. So tests keep their test enemies and log
// lines whichever species are real.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"

class VRBEnemyBase;
class VRBEnemyOptionData;

using VRBSpeciesMaker = VRBEnemyBase* (*)(int kind, const ov::_sSerial::_sMatrix34& matrix,
                                          const VRBEnemyOptionData* option);

// Installs the maker (null: none).
void vrbSetSpeciesMaker(VRBSpeciesMaker maker);
VRBSpeciesMaker vrbGetSpeciesMaker();

// Logs `factory(kind, translation, option)` with the extra text (may be
// empty) before the closing parenthesis, and `made` as the line's object.
void vrbLogSpeciesCall(const VRBEnemyBase* made, const char* factory, int kind, const ov::_sSerial::_sMatrix34& matrix,
                       const VRBEnemyOptionData* option, const char* extra = "");

// A stand-in factory's body: the call logged; null.
VRBEnemyBase* vrbSpeciesStandIn(const char* factory, int kind, const ov::_sSerial::_sMatrix34& matrix,
                                const VRBEnemyOptionData* option, const char* extra = "");
