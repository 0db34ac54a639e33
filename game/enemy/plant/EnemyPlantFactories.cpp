/*
 * Makes the plant boss's parts on the heap and hands them out as VRBEnemyBase. The overloads with
 * a placement pass it on with the parent task ID and slot to the part's constructor, which does
 * all the linking and set-up. The position overloads have no parent or slot to pass, so they end
 * in cannotCreate with the name from the kind's traits, and their callers must expect null.
 */
#include "game/enemy/plant/EnemyPlantFactories.h"

#include "game/enemy/plant/EnemyPlantParts.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace plant_factories {
// Returning null lets an overload report and give up in one return statement.
VRBEnemyBase* cannotCreate(const char* name) {
  g_dbgConsole.errPrintf("Can't Create. Sorry (%s)\n", name);
  return nullptr;
}
}  // namespace plant_factories

VRBEnemyBase* new_EnemyPlantArmA(const _sMatrix34&, const VRBEnemyOptionData* o, const _sMatrix34* placement,
                                 int parentTaskId, int slot) {
  return new TEnemyPlantArmA(placement, parentTaskId, slot, o);
}
VRBEnemyBase* new_EnemyPlantArmB(const _sMatrix34&, const VRBEnemyOptionData* o, const _sMatrix34* placement,
                                 int parentTaskId, int slot, float modelScale) {
  // The scale divides the sight's collision scale: none of 0 or less.
  if (!(modelScale > 0.0f)) {
    // The negated test also catches a NaN, which a test for 0 or less would let through. A scale
    // of -2 is printed as -2 and the arm is built with 1.0.
    g_dbgConsole.errPrintf("new_EnemyPlantArmB: model scale %g: 1.0 taken\n", static_cast<double>(modelScale));
    modelScale = 1.0f;
  }
  return new TEnemyPlantArmB(placement, parentTaskId, slot, modelScale, o);
}
VRBEnemyBase* new_EnemyPlantFlowerL(const _sMatrix34&, const VRBEnemyOptionData* o, const _sMatrix34* placement,
                                    int parentTaskId, int slot) {
  return new TEnemyPlantFlowerL(placement, parentTaskId, slot, o);
}
VRBEnemyBase* new_EnemyPlantFlowerS(const _sMatrix34&, const VRBEnemyOptionData* o, const _sMatrix34* placement,
                                    int parentTaskId, int slot) {
  return new TEnemyPlantFlowerS(placement, parentTaskId, slot, o);
}
VRBEnemyBase* new_EnemyPlantArmA(const _sVector3d&, const VRBEnemyOptionData*) {
  return plant_factories::cannotCreate(TEnemyPlantArmA::kTraits.name);
}
VRBEnemyBase* new_EnemyPlantArmB(const _sVector3d&, const VRBEnemyOptionData*) {
  return plant_factories::cannotCreate(TEnemyPlantArmB::kTraits.name);
}
VRBEnemyBase* new_EnemyPlantFlowerL(const _sVector3d&, const VRBEnemyOptionData*) {
  return plant_factories::cannotCreate(TEnemyPlantFlowerL::kTraits.name);
}
VRBEnemyBase* new_EnemyPlantFlowerS(const _sVector3d&, const VRBEnemyOptionData*) {
  return plant_factories::cannotCreate(TEnemyPlantFlowerS::kTraits.name);
}
