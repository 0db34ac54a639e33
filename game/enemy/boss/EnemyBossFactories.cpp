#include "game/enemy/boss/EnemyBossFactories.h"

#include "game/enemy/SpeciesStandIn.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;

VRBEnemyBase* new_BossSpiderAuto(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return vrbSpeciesStandIn("new_BossSpiderAuto", 22, m, o);
}
void EnemyBossSpiderCommand(int* ip, float* fp) {
  g_standInLog.add(nullptr, "EnemyBossSpiderCommand(%d, %d, %d, %g, %g, %g, %g)", ip[0], ip[1], ip[2], fp[0], fp[1],
                   fp[2], fp[3]);
}
