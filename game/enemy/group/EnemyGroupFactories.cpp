#include "game/enemy/group/EnemyGroupFactories.h"

#include <cstdio>
#include <string>

#include "game/enemy/SpeciesStandIn.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;

namespace {
// The option record's own fields, for the option types of these species.
void optionFields(const VRBEnemyOptionData* o, char (&text)[160]) {
  text[0] = 0;
  if (const auto* flea = dynamic_cast<const FleaManager::SOptionData*>(o)) {
    std::snprintf(text, sizeof text, ", flea type %d", flea->iType);
  } else if (const auto* frog = dynamic_cast<const TEnemyFrog::SOptionData*>(o)) {
    std::snprintf(text, sizeof text, ", frog row %d", frog->iGroupParam);
  }
}

VRBEnemyBase* logged(const char* factory, int kind, const _sMatrix34& m, const VRBEnemyOptionData* o) {
  char text[160];
  optionFields(o, text);
  return vrbSpeciesStandIn(factory, kind, m, o, text);
}

void command(const char* name, const int* ip, const float* fp) {
  g_standInLog.add(nullptr, "%s(%d, %d, %d, %g, %g, %g, %g)", name, ip[0], ip[1], ip[2], fp[0], fp[1], fp[2], fp[3]);
}
}  // namespace

float TEnemySpider360::s_fAttackDstDistance = 22;
float TEnemySpider360::s_fAttackBezier0Y = 15;
float TEnemySpider360::s_fAttackBezier1Y = 0;

#define VRB_GROUP_FACTORY(name, kind)                                    \
  VRBEnemyBase* name(const _sMatrix34& m, const VRBEnemyOptionData* o) { \
    return logged(#name, kind, m, o);                                    \
  }
VRB_GROUP_FACTORY(new_Spider360, 14)
VRB_GROUP_FACTORY(new_Spider360p, 15)
VRB_GROUP_FACTORY(new_Spider360amenbo, 16)
VRB_GROUP_FACTORY(new_Spider5, 17)
#undef VRB_GROUP_FACTORY

std::string TEnemySpiderWC::creationText() {
  char text[64];
  std::snprintf(text, sizeof text, ", index %d group %d", EnemySpiderWC_Index, EnemySpiderWC_Group);
  return text;
}

VRBEnemyBase* new_EnemySpiderWC(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  return vrbSpeciesStandIn("new_EnemySpiderWC", 30, m, o, TEnemySpiderWC::creationText().c_str());
}

void EnemySpiderCommand(int* ip, float* fp) { command("EnemySpiderCommand", ip, fp); }

void EnemySpider_resetStaticParam() { g_standInLog.add(nullptr, "EnemySpider_resetStaticParam()"); }
