#include "game/enemy/EnemyManager.h"

#include "game/object/ArrangeObject.h"
#include "game/shell/util/StandInLog.h"

namespace {
bool s_bManager = false;
int s_iAlive = 0;
int s_iArrangeStage = -1;
int s_iRebuilds = 0;
}  // namespace

void VRBEnemyStaticValueInit() {}
void new_EnemyManager() { s_bManager = true; }
void delete_EnemyManager() { s_bManager = false; }

int gEnemyManager_getEnemyNumAlive() { return s_bManager ? s_iAlive : 0; }
void gEnemyManager_setEnemyNumAlive(int count) { s_iAlive = count; }

void VRBEnemyArrange_setStage(int stage) { s_iArrangeStage = stage; }
void VRBEnemyArrange_changeArea() {
  ++s_iRebuilds;
  VRBArrangeObjectManager_changeArea(1);
}
int VRBEnemyArrange_getStage() { return s_iArrangeStage; }
int VRBEnemyArrange_getRebuildCount() { return s_iRebuilds; }
bool gEnemyManager_isNoEnemyAlive() { return gEnemyManager_getEnemyNumAlive() == 0; }

VRBEnemyBase* gEnemyManager_createEnemy(int kind, const ov::_sSerial::_sVector3d& position,
                                        const VRBEnemyOptionData* option) {
  g_standInLog.add(nullptr, "gEnemyManager_createEnemy(%d, %g, %g, %g, %s)", kind, position.x, position.y, position.z,
                   option != nullptr ? "option" : "null");
  return nullptr;
}
