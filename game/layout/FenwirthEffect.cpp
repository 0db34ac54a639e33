#include "game/layout/Fenwirth.h"
#include "game/shell/util/StandInLog.h"

void vrbFenwirth::loadHitEffectData() {
  for (auto& column : m_iHitEffectData) {
    for (s32& data : column) data = -1;
  }
  m_iHitEffectData[0][kHitMachineGun] = getDataNo("ny_machinegun01.fnr", 0);
  m_iHitEffectData[0][kHitMetal] = getDataNo("ny_hit_metal01.fnr", 0);
}

void vrbFenwirth::beginSpecialEffectPV(int n, const ov::_sSerial::_sVector3d& pos,
                                       const ov::_sSerial::_sVector3d& dir) {
  g_standInLog.add(nullptr, "vrbFenwirth::beginSpecialEffectPV(%d, %g, %g, %g, %g, %g, %g)", n, pos.x, pos.y, pos.z,
                   dir.x, dir.y, dir.z);
}

void vrbFenwirth::beginWeaponHitEffectP(int weapon, int material, const ov::_sSerial::_sVector3d& pos) {
  g_standInLog.add(nullptr, "vrbFenwirth::beginWeaponHitEffectP(%d, %d, %g, %g, %g)", weapon, material, pos.x, pos.y,
                   pos.z);
}

void vrbFenwirth::setPlayerDamageEffect(ATTACK_TYPE type, VRBEnemyBase* enemy, const ov::_sSerial::_sVector3d& pos,
                                        float value) {
  g_standInLog.add(enemy, "vrbFenwirth::setPlayerDamageEffect(%d, %g, %g, %g, %g)", static_cast<int>(type), pos.x,
                   pos.y, pos.z, value);
}

void vrbFenwirth::beginHitEffect(int kind, VRBEnemyBase* enemy, const ov::_sSerial::_sVector3d& direction) {
  g_standInLog.add(enemy, "vrbFenwirth::beginHitEffect(%d, %g, %g, %g)", kind, direction.x, direction.y, direction.z);
}

void vrbFenwirth::beginDeathEffect(VRBEnemyBase* enemy) { g_standInLog.add(enemy, "vrbFenwirth::beginDeathEffect()"); }
