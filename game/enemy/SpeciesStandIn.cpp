#include "game/enemy/SpeciesStandIn.h"

#include <string>

#include "game/enemy/EnemyKinds.h"
#include "game/shell/util/StandInLog.h"

namespace {
VRBSpeciesMaker s_maker = nullptr;

std::string describe(const VRBEnemyOptionData* option) {
  if (option == nullptr) return "null";
  std::string text = "type " + std::to_string(option->getSequenceSetType());
  // The parameter is read and printed for this one type alone, so other records show just their
  // type and string.
  if (option->getSequenceSetType() == VRBEnemyOptionData::SEQSET_SEQ) {
    text += " param " + std::to_string(option->getSequenceParam());
  }
  text += " str ";
  text += option->getOptDataStr() != nullptr ? option->getOptDataStr() : "null";
  return text;
}
}  // namespace

void vrbSetSpeciesMaker(VRBSpeciesMaker maker) { s_maker = maker; }
VRBSpeciesMaker vrbGetSpeciesMaker() { return s_maker; }

void vrbLogSpeciesCall(const VRBEnemyBase* made, const char* factory, int kind, const ov::_sSerial::_sMatrix34& matrix,
                       const VRBEnemyOptionData* option, const char* extra) {
  // The temporary string from describe lives until the call ends, so its characters must not be
  // kept beyond it.
  g_standInLog.add(made, "%s(%d, %g, %g, %g, %s%s)", factory, kind, matrix.m[0][3], matrix.m[1][3], matrix.m[2][3],
                   describe(option).c_str(), extra != nullptr ? extra : "");
}

VRBEnemyBase* vrbSpeciesStandIn(const char* factory, int kind, const ov::_sSerial::_sMatrix34& matrix,
                                const VRBEnemyOptionData* option, const char* extra) {
  vrbLogSpeciesCall(nullptr, factory, kind, matrix, option, extra);
  return nullptr;
}
