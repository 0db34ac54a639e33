#include "game/enemy/ai/EnemyAiFactories.h"

#include "game/enemy/SpeciesStandIn.h"

using ov::_sSerial::_sMatrix34;

VRBEnemyBase* new_Dango(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return vrbSpeciesStandIn("new_Dango", 1, m, o);
}
VRBEnemyBase* new_Dragonfly(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return vrbSpeciesStandIn("new_Dragonfly", 3, m, o);
}
VRBEnemyBase* new_FishMicro(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return vrbSpeciesStandIn("new_FishMicro", 4, m, o);
}
VRBEnemyBase* new_Leech(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return vrbSpeciesStandIn("new_Leech", 10, m, o);
}
VRBEnemyBase* new_Sphere(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return vrbSpeciesStandIn("new_Sphere", 12, m, o);
}
