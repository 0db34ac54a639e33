// The bosses' root and module container.
//
// VRBEnemyBossBase is an enemy base with ten more hooks, all empty, through
// which the boss parts call the species: the weak-point sights
// (EnemySightModule.h), the phase machine (EnemyPhaseModule.h) and the life
// gauge (EnemyLifeMeter.h). A boss skips the death's score report and air
// blast (death skip bits 0x90): species make their own reports.
//
// VRBEnemyBossModules is a boss's module container: the standard container
// with the sight, phase and life-meter modules added, run after the
// standard modules each frame in that order. A boss species derives from
// the boss base, embeds one boss container (which registers itself in the
// boss, m_pBossModules) and reaches the parts through it:
//
//   class TEnemyBossFoo : public VRBEnemyBossBase, public _acpTask<TEnemyBossFoo> {
//     TEnemyBossFoo() : m_Collision(this), m_Modules(this) {
//       m_Modules.setColliModPtr(&m_Collision);
//       m_Modules.initCharacter(kind);      // kinds 21 and 22 start the boss music
//     }
//     void initPhaseFunc(int phase) override;
//     VRBEnemyCollisionModelModule m_Collision;
//     VRBEnemyBossModules m_Modules;
//   };
//
// Main thread only.
#pragma once

#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyModules.h"
#include "game/enemy/boss/EnemyLifeMeter.h"
#include "game/enemy/boss/EnemyPhaseModule.h"
#include "game/enemy/boss/EnemySightModule.h"

class VRBEnemyBossModules;

class VRBEnemyBossBase : public VRBEnemyBase {
 public:
  // The death steps a boss skips: the score report and the air blast.
  static constexpr u32 kDeathSkip = DEATH_SKIP_SCORE | DEATH_SKIP_AIR;

  // VRBEnemyBase::init, no container, the death skip bits.
  VRBEnemyBossBase();
  ~VRBEnemyBossBase() override = default;

  // The hooks, in the order of the virtual table after the enemy's.
  // The sights' time ran out while sights remain (once).
  virtual void beginSightTimeUpFunc() {}
  // A sight took damage (its life, effects and hit kind bits are set).
  virtual void hitSightFunc() {}
  // Every frame, after the sights followed their joints.
  virtual void calcSightFunc() {}
  // Every frame, before a requested phase is applied.
  virtual void calcPhaseFunc() {}
  virtual void initPhaseFunc(int /*phase*/) {}
  virtual void initSubPhaseFunc(int /*subPhase*/) {}
  virtual void terminatePhaseFunc(int /*phase*/) {}
  virtual void terminateSubPhaseFunc(int /*subPhase*/) {}
  virtual void beginEventFunc() {}
  virtual void endEventFunc() {}

  // Empty: the registration is the enemy base's, which the container's
  // initCharacter runs.
  void initCharacter() {}
  // Empty: the enemy base's destructor leaves the registry.
  void terminate() {}
  // VRBEnemyBase::init, then the death skip bits.
  void init();

  VRBEnemyBossModules* m_pBossModules = nullptr;  // set by the container; not owned
};

class VRBEnemyBossModules : public VRBEnemyModules {
 public:
  // The standard container bound to the boss, then the sights (none), the
  // phase module (phase hooks with -2 and -1) and the life meter; the
  // boss's container pointer is this container afterwards.
  explicit VRBEnemyBossModules(VRBEnemyBossBase* boss);
  // The life meter's slots go first, then remaining sights, then the
  // standard modules.
  ~VRBEnemyBossModules() override;

  // The standard initCharacter, then the boss music of kinds 21 and 22.
  void initCharacter(int kind);
  // The standard modules, then the sights, the phase step and the meter.
  void calcModules() override;

  // Phase module shortcuts for the species.
  void setPhaseRequest(int phase) { m_PhaseModule.setPhaseRequest(phase); }
  void setSubPhase(int subPhase) { m_PhaseModule.setSubPhase(subPhase); }
  void beginEvent(int id) { m_PhaseModule.beginEvent(id); }
  void endEvent() { m_PhaseModule.endEvent(); }
  void setEventResult(bool result) { m_PhaseModule.setEventResult(result); }
  void setDispSwitch(bool on) { m_LifeMeterModule.setDispSwitch(on); }

  VRBEnemyBossBase* m_pBoss;
  VRBEnemySightModule m_SightModule;
  VRBEnemyPhaseModule m_PhaseModule;
  VRBEnemyLifeMeterModule m_LifeMeterModule;

 private:
  // VRBEnemyModules::init before the boss parts are built.
  VRBEnemyBossBase* bind(VRBEnemyBossBase* boss);
};
