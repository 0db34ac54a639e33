#include "game/enemy/ai/EnemyAiFactories.h"

#include <cstdio>

#include "game/enemy/SpeciesStandIn.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {
// ", variety V offset (x, y, z)"; returns the length written.
int statics(char (&text)[160], int variety, const _sVector3d& offset) {
  const int n = std::snprintf(text, sizeof text, ", variety %d offset (%g, %g, %g)", variety, offset.x, offset.y,
                              offset.z);
  return n > 0 && n < static_cast<int>(sizeof text) ? n : static_cast<int>(sizeof text) - 1;
}
}  // namespace

VRBEnemyBase* new_FishMicro(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  char text[160];
  using F = TEnemyFishMicro;
  const int n = statics(text, F::s_eVarietyCreate, F::s_vCreateCameraOffsetPos);
  std::snprintf(text + n, sizeof text - n, " wait %g depth %g provoke %d", static_cast<double>(F::s_fWaitTime),
                static_cast<double>(F::s_fApperDepth), F::s_iPrvokeNum);
  return vrbSpeciesStandIn("new_FishMicro", 4, m, o, text);
}
VRBEnemyBase* new_Leech(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  char text[160];
  const float* v = TEnemyLeech::s_vCreateOffset;
  std::snprintf(text, sizeof text, ", variety %d offset (%g, %g, %g, %g)", TEnemyLeech::s_eVarietyCreate, v[0], v[1],
                v[2], v[3]);
  return vrbSpeciesStandIn("new_Leech", 10, m, o, text);
}

void TEnemyFishMicro::sSetAllAIMODE(int mode) { g_standInLog.add(nullptr, "TEnemyFishMicro::sSetAllAIMODE(%d)", mode); }
void TEnemyLeech::sSetAllAIMODE(int mode) { g_standInLog.add(nullptr, "TEnemyLeech::sSetAllAIMODE(%d)", mode); }
