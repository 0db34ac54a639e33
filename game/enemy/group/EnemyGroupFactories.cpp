#include "game/enemy/group/EnemyGroupFactories.h"

#include "game/enemy/SpeciesStandIn.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;

bool TEnemySpiderWA::s_bDebug = false;
float TEnemySpiderWA::s_fAttackDistanceNear = 80;
float TEnemySpiderWA::s_fAttackDistanceFar = 100;

void new_EnemyFleaManager(const _sMatrix34& m, const VRBEnemyOptionData* o) {
  // The flea manager is no enemy: whatever a maker builds is not asked for.
  const VRBSpeciesMaker maker = vrbGetSpeciesMaker();
  vrbSetSpeciesMaker(nullptr);
  vrbSpeciesStandIn("new_EnemyFleaManager", 5, m, o);
  vrbSetSpeciesMaker(maker);
}

#define VRB_GROUP_FACTORY(name, kind)                               \
  VRBEnemyBase* name(const _sMatrix34& m, const VRBEnemyOptionData* o) { \
    return vrbSpeciesStandIn(#name, kind, m, o);                    \
  }
VRB_GROUP_FACTORY(new_EnemyFrogNormal, 6)
VRB_GROUP_FACTORY(new_EnemyGerris, 7)
VRB_GROUP_FACTORY(new_Horsefly, 8)
VRB_GROUP_FACTORY(new_EnemyLethocerus, 9)
VRB_GROUP_FACTORY(new_Spider, 13)
VRB_GROUP_FACTORY(new_Spider360, 14)
VRB_GROUP_FACTORY(new_Spider360p, 15)
VRB_GROUP_FACTORY(new_Spider360amenbo, 16)
VRB_GROUP_FACTORY(new_Spider5, 17)
VRB_GROUP_FACTORY(new_SpiderWaterA, 18)
VRB_GROUP_FACTORY(new_SpiderWaterB, 19)
VRB_GROUP_FACTORY(new_EnemySpiderWC, 30)
#undef VRB_GROUP_FACTORY

void EnemySpider_resetStaticParam() { g_standInLog.add(nullptr, "EnemySpider_resetStaticParam()"); }
void EnemyHorsefly_resetStaticParam() { g_standInLog.add(nullptr, "EnemyHorsefly_resetStaticParam()"); }
void TEnemySpiderBase::initStaticValue() { g_standInLog.add(nullptr, "TEnemySpiderBase::initStaticValue()"); }
void TEnemyHorsefly::initStaticValue() { g_standInLog.add(nullptr, "TEnemyHorsefly::initStaticValue()"); }
