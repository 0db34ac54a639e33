/*
 * Ends a swarm with one shared cue and effect in place of the dying member's own; bits already set
 * on the enemy stay, and without g_pFenwirth only the cue plays.
 */
#include "game/enemy/group/EnemySwarm.h"

#include "audio/frontend/vrb_audio.h"
#include "game/enemy/EnemyBase.h"
#include "game/layout/Fenwirth.h"

namespace {
constexpr u32 kSkipDeathSoundsAndEffect = 0x41;
constexpr u32 kAllDeathCue = 0x006F0100;
}  // namespace

void vrbSwarmBeginAllDeath(VRBEnemyBase* enemy, const ov::_sSerial::_sVector3d& pos) {
  enemy->setBeginDeathCtrlBit(enemy->getBeginDeathCtrlBit() | kSkipDeathSoundsAndEffect);
  vrbAudio_request3d_add_base(kAllDeathCue, 0, pos, false, false);
  if (g_pFenwirth != nullptr) g_pFenwirth->beginAllDeathEffect(enemy, pos);
}
