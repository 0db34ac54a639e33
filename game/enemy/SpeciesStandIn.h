// The species factories that exist only as stand-ins: each logs its call to
// the stand-in log (game/shell/util/StandInLog.h) as
//   "new_Dragonfly(3, x, y, z, option)"
// with the creation matrix's translation and the option record as "null" or
// "type T param P str S" (S "null" without a string; the parameter is
// printed only with type 1), and returns what the installed maker builds
// for the kind, or null without a maker. Tests install a maker that builds
// their test species, so the enemy manager creates real enemies through
// the factories it will keep.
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
// empty) before the closing parenthesis; then the maker's enemy or null.
VRBEnemyBase* vrbSpeciesStandIn(const char* factory, int kind, const ov::_sSerial::_sMatrix34& matrix,
                                const VRBEnemyOptionData* option, const char* extra = "");
