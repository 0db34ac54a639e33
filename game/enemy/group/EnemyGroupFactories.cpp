/*
 * Creates the spider of kind 30 through vrbSpeciesStandIn, passing along a text with the current
 * index and group statics.
 */
#include "game/enemy/group/EnemyGroupFactories.h"

#include <cstdio>
#include <string>

#include "game/enemy/SpeciesStandIn.h"

using ov::_sSerial::_sMatrix34;

std::string TEnemySpiderWC::creationText() {
  char text[64];
  std::snprintf(text, sizeof text, ", index %d group %d", EnemySpiderWC_Index, EnemySpiderWC_Group);
  return text;
}

VRBEnemyBase* new_EnemySpiderWC(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  // The temporary string lives until the call returns.
  return vrbSpeciesStandIn("new_EnemySpiderWC", 30, m, o, TEnemySpiderWC::creationText().c_str());
}
