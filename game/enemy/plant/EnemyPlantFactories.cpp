#include "game/enemy/plant/EnemyPlantFactories.h"

#include <cstdio>

#include "game/enemy/SpeciesStandIn.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;

namespace {
VRBEnemyBase* part(const char* factory, int kind, const _sMatrix34& m, const VRBEnemyOptionData* o,
                   const _sMatrix34* parent, int parentTaskID, int slot, const char* scale) {
  char extra[96];
  std::snprintf(extra, sizeof extra, ", %s, %d, %d%s", parent != nullptr ? "parent" : "null", parentTaskID, slot,
                scale);
  return vrbSpeciesStandIn(factory, kind, m, o, extra);
}
}  // namespace

VRBEnemyBase* new_EnemyBossPlant(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return vrbSpeciesStandIn("new_EnemyBossPlant", 24, m, o);
}
VRBEnemyBase* new_EnemyPlantArmA(const _sMatrix34& m, const VRBEnemyOptionData* o, const _sMatrix34* parent,
                                 int parentTaskID, int slot) {
  return part("new_EnemyPlantArmA", 25, m, o, parent, parentTaskID, slot, "");
}
VRBEnemyBase* new_EnemyPlantArmB(const _sMatrix34& m, const VRBEnemyOptionData* o, const _sMatrix34* parent,
                                 int parentTaskID, int slot, float scale) {
  char text[32];
  std::snprintf(text, sizeof text, ", %g", scale);
  return part("new_EnemyPlantArmB", 26, m, o, parent, parentTaskID, slot, text);
}
VRBEnemyBase* new_EnemyPlantFlowerL(const _sMatrix34& m, const VRBEnemyOptionData* o, const _sMatrix34* parent,
                                    int parentTaskID, int slot) {
  return part("new_EnemyPlantFlowerL", 27, m, o, parent, parentTaskID, slot, "");
}
VRBEnemyBase* new_EnemyPlantFlowerS(const _sMatrix34& m, const VRBEnemyOptionData* o, const _sMatrix34* parent,
                                    int parentTaskID, int slot) {
  return part("new_EnemyPlantFlowerS", 28, m, o, parent, parentTaskID, slot, "");
}
void EnemyBossPlantCommand(int* ip, float* fp) {
  g_standInLog.add(nullptr, "EnemyBossPlantCommand(%d, %d, %d, %g, %g, %g, %g)", ip[0], ip[1], ip[2], fp[0], fp[1],
                   fp[2], fp[3]);
}
