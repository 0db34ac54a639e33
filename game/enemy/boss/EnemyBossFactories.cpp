/*
 * Creates the spider boss in a fixed variant or in one chosen at run time, and handles the
 * commands that set its shared flags. Each overload taking a position builds a matrix and passes
 * it to the matrix overload, so a variant is named in one place only. The Auto pair reads s_iType
 * at creation, so command 3 has to run before it.
 */
#include "game/enemy/boss/EnemyBossFactories.h"

#include "game/enemy/EnemyManager.h"
#include "game/enemy/boss/EnemyBossSpiderLocal.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

VRBEnemyBase* new_BossSpider(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return new TEnemyBossSpider(m, o, TEnemyBossSpider::VARIANT_FIRST);
}
VRBEnemyBase* new_BossSpider(const _sVector3d& p, const VRBEnemyOptionData* o) {
  return new_BossSpider(gEnemyManager_getCreateMatrixFromPos(p), o);
}
VRBEnemyBase* new_BossSpiderStage5(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return new TEnemyBossSpider(m, o, TEnemyBossSpider::VARIANT_STAGE5);
}
VRBEnemyBase* new_BossSpiderStage5(const _sVector3d& p, const VRBEnemyOptionData* o) {
  return new_BossSpiderStage5(gEnemyManager_getCreateMatrixFromPos(p), o);
}
VRBEnemyBase* new_BossSpiderStage5Last(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return new TEnemyBossSpider(m, o, TEnemyBossSpider::VARIANT_STAGE5_LAST);
}
VRBEnemyBase* new_BossSpiderStage5Last(const _sVector3d& p, const VRBEnemyOptionData* o) {
  return new_BossSpiderStage5Last(gEnemyManager_getCreateMatrixFromPos(p), o);
}
VRBEnemyBase* new_BossSpiderAuto(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return new TEnemyBossSpider(m, o, TEnemyBossSpider::s_iType);
}
VRBEnemyBase* new_BossSpiderAuto(const _sVector3d& p, const VRBEnemyOptionData* o) {
  return new_BossSpiderAuto(gEnemyManager_getCreateMatrixFromPos(p), o);
}

// ip[0] picks the command and unknown numbers are ignored. ip[1] is read only by command 3, so the
// other commands need just one value. Commands 1 and 2 only switch their flags on; nothing here
// clears them.
void EnemyBossSpiderCommand(int* ip, float*) {
  switch (ip[0]) {
    case 1: TEnemyBossSpider::s_bEnableSightON = true; return;
    case 2: TEnemyBossSpider::s_bSpiderChildrenAppeared = true; return;
    case 3:
      // The next creation picks its variant's row by this value: one
      // outside the four is refused and the previous choice stays.
      if (ip[1] < 0 || ip[1] >= kBossSpiderVariants) {
        g_dbgConsole.errPrintf("EnemyBossSpiderCommand: no spider boss type %d (0 to %d): type %d kept\n", ip[1],
                               kBossSpiderVariants - 1, TEnemyBossSpider::s_iType);
        return;
      }
      TEnemyBossSpider::s_iType = ip[1];
      return;
    default: return;
  }
}
