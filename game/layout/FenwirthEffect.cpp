#include "game/layout/Fenwirth.h"

#include "anim/SceneObject.h"
#include "engine/runtime/scene/Tree.h"
#include "game/shell/BankManager.h"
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

void vrbFenwirth::beginAllDeathEffect(VRBEnemyBase* enemy, const ov::_sSerial::_sVector3d& pos) {
  g_standInLog.add(enemy, "vrbFenwirth::beginAllDeathEffect(%g, %g, %g)", pos.x, pos.y, pos.z);
}

int vrbFenwirth::SetCoordinateObject(ixo::SceneObject* object, COORDINATE_OBJ /*kind*/) {
  if (g_pBankManager != nullptr) {
    g_pBankManager->load("qv_mantis_blur01.fnd", false);
    g_pBankManager->load("qv_mantis_blur01.fnr", false);
  }
  const int data = getDataNo("qv_mantis_blur01.fnr", 0);
  if (object == nullptr || data < 0) return 0;
  for (u32 node : {14u, 17u}) {
    for (u32 t = 0; t < object->_treeNumber; ++t) {
      const ov::_sTree* tree = object->_pTreeArray[t];
      ov::_sSerial::_sMatrix34* world = tree != nullptr ? tree->getNodeWorldMatrix(node) : nullptr;
      if (world == nullptr) continue;
      set(data, world, true);
      break;
    }
  }
  return 0;
}
