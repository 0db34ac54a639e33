/*
 * Answers two factory calls and one group mode request with log lines alone: no enemy is made or
 * changed. The factories add their species' current creation statics to the line, which shows what
 * the stage had set before the call.
 */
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
  // snprintf returns the length the full text would need, so a cut text counts as 159, keeping the
  // caller's append position inside the buffer.
  return n > 0 && n < static_cast<int>(sizeof text) ? n : static_cast<int>(sizeof text) - 1;
}
}  // namespace

VRBEnemyBase* new_Dango(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  char text[160];
  statics(text, TEnemyDango::s_eVarietyCreate, TEnemyDango::s_vCreateOffset);
  return vrbSpeciesStandIn("new_Dango", 1, m, o, text);
}
VRBEnemyBase* new_FishMicro(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  char text[160];
  using F = TEnemyFishMicro;
  const int n = statics(text, F::s_eVarietyCreate, F::s_vCreateCameraOffsetPos);
  // Appends over the terminator; at n = 159 one byte is left, which holds just the new terminator.
  std::snprintf(text + n, sizeof text - n, " wait %g depth %g provoke %d", static_cast<double>(F::s_fWaitTime),
                static_cast<double>(F::s_fApperDepth), F::s_iPrvokeNum);
  return vrbSpeciesStandIn("new_FishMicro", 4, m, o, text);
}

void TEnemyFishMicro::sSetAllAIMODE(int mode) { g_standInLog.add(nullptr, "TEnemyFishMicro::sSetAllAIMODE(%d)", mode); }
