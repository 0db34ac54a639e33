/*
 * Builds the base part shared by the bosses and ties it to its module container. The container
 * registers itself in the boss when constructed and withdraws when destroyed. Each frame it runs
 * the standard modules first, so the boss modules work on what those have just produced.
 */
#include "game/enemy/boss/EnemyBossBase.h"

#include "audio/frontend/vrb_sound.h"

namespace {

// The boss music by kind: the frog boss and the spider boss start theirs
// when they are set up.
struct BossMusic {
  int kind;
  const char* name;
};
constexpr BossMusic kBossMusic[] = {
    // kind  music
    {21, "s02_bgmboss_m.osq"},
    {22, "s01_bgmboss_m.osq"},
};

}  // namespace

VRBEnemyBossBase::VRBEnemyBossBase() { init(); }

void VRBEnemyBossBase::init() {
  m_pModules = nullptr;
  VRBEnemyBase::init();
  setBeginDeathCtrlBit(kDeathSkip);
}

VRBEnemyBossModules::VRBEnemyBossModules(VRBEnemyBossBase* boss)
    : VRBEnemyModules(boss), m_pBoss(bind(boss)), m_SightModule(boss), m_PhaseModule(boss), m_LifeMeterModule(boss) {
  boss->m_pBossModules = this;
}

VRBEnemyBossBase* VRBEnemyBossModules::bind(VRBEnemyBossBase* boss) {
  // m_pBoss is declared ahead of the three boss modules, so this init() finishes before they are
  // constructed. Reordering the members would break that.
  init();
  return boss;
}

VRBEnemyBossModules::~VRBEnemyBossModules() {
  // The comparison leaves the pointer alone if another container has registered since.
  if (m_pBoss->m_pBossModules == this) m_pBoss->m_pBossModules = nullptr;
}

void VRBEnemyBossModules::initCharacter(int kind) {
  VRBEnemyModules::initCharacter(kind);
  for (const BossMusic& m : kBossMusic) {
    if (m.kind == kind) test_request_bgm(m.name, -1, -1, 1);
  }
}

void VRBEnemyBossModules::calcModules() {
  VRBEnemyModules::calcModules();
  m_SightModule.calc();
  m_PhaseModule.calc();
  m_LifeMeterModule.calc();
}
