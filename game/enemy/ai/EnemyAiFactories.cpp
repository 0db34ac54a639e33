#include "game/enemy/ai/EnemyAiFactories.h"

#include <cstdio>

#include "game/enemy/SpeciesStandIn.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

VRBEnemyBase* new_Leech(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  char text[160];
  const float* v = TEnemyLeech::s_vCreateOffset;
  std::snprintf(text, sizeof text, ", variety %d offset (%g, %g, %g, %g)", TEnemyLeech::s_eVarietyCreate, v[0], v[1],
                v[2], v[3]);
  return vrbSpeciesStandIn("new_Leech", 10, m, o, text);
}

void TEnemyLeech::sSetAllAIMODE(int mode) { g_standInLog.add(nullptr, "TEnemyLeech::sSetAllAIMODE(%d)", mode); }
