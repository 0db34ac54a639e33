// The frame of the species driven by AI modes (dango, dragonfly, small fish,
// leech, rock ball): a game task that carries an enemy, a physics body that
// places it, one procedure per AI mode, a mode clock, attack slots, an
// instance list with group operations, and one factory shape. The species
// differ only by their traits row (EnemyAiTraits.h) and their procedures.
//
//   class TEnemyFoo : public TEnemyAiMode<TEnemyFoo, VRBEnemyCollisionNoModelModule,
//                                         vrbAiTraits(VRBAiSpecies::Foo)> {
//    public:
//     static constexpr int kModeNum = 4;  // modes 0..3
//     using ModeProc = void (TEnemyFoo::*)();
//     // One row of procedures per variety class (varietyClass()), null: none.
//     static constexpr ModeProc kModeProcs[1][kModeNum] = {{nullptr, &TEnemyFoo::procA, ...}};
//     void ebProcessAIFunc() override { processAIMode(); }
//   };
//
// Layout: the task part, then the enemy part (VRBSpeciesEnemyPart: the
// enemy base initialised first), then the module container, the species'
// collision module and the physics body, then the frame fields. Destruction
// runs the reverse: the species' own release (its destructor), the slot
// given back and the list left (this frame's destructor), the body, the
// collision module, the container (ending a running attack), the enemy
// base (which leaves the enemy manager), the task part.
//
// Mode bookkeeping (processAIMode): a mode asked for in m_iAIMode takes
// effect at the next bookkeeping, however often it was written; the frame
// in which it does has m_bAIModeJustChange set and m_fAIModeTime 0, and the
// clock then grows by 1/60 a frame as a float. A mode asked for equal to
// the mode in force changes nothing.
//
// Attack slots: at most s_iAttackNumMax holders, a new one only once
// s_fAttackWaitTimer has run down to 0; the timer is set to s_fAttackWaitTime
// when a slot is taken and falls by 1/60 s a frame in all while slots are
// held (each holder takes its share). A holder outside its slot modes, or
// destroyed, gives its slot back; when nobody holds one the timer is 0.
//
// Instance list: s_pLast is the newest; m_iListNo counts from the oldest (1)
// and closes a gap within a frame per instance (updateListNo, in the
// species' ebProcessPostFunc).
//
// Main thread only; construct while a game task manager is current. The
// statics are one set per species.
#pragma once

#include <cmath>
#include <cstddef>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyKinds.h"
#include "game/enemy/EnemyModules.h"
#include "game/enemy/EnemySpecies.h"
#include "game/enemy/ai/EnemyAiHelpers.h"
#include "game/enemy/ai/EnemyAiTraits.h"
#include "game/object/ObjModuleMass.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/shell/TaskSystem.h"

// None is also a macro of the X11 headers: a plain name here, whatever was
// included before.
#pragma push_macro("None")
#undef None

template <class T, class Collision, VRBAiModeTraits Traits>
class TEnemyAiMode : public _acpTask<T>, public VRBSpeciesEnemyPart {
 public:
  using Mat34 = ov::_sSerial::_sMatrix34;
  using Vec3 = ov::_sSerial::_sVector3d;
  static constexpr VRBAiModeTraits kTraits = Traits;
  static constexpr float kFrame = 1.0f / 60.0f;

  // The creation options of the species: a type word, and with type 2 a
  // position offset added to the body's position.
  struct SOptionData : VRBEnemyOptionData {
    int m_iType;
  };
  struct SOptionDataNone : SOptionData {
    SOptionDataNone() { this->m_iType = 0; }
  };
  struct SOptionDataPos : SOptionData {
    SOptionDataPos() { this->m_iType = 2; }
    Vec3 m_vOffset = Vec3::zero;
  };

  // One set per species.
  static inline T* s_pLast = nullptr;
  static inline int s_eVarietyCreate = 0;
  static inline Vec3 s_vecTargetRadius = {30, 30, 30};
  static inline int s_iAttackNum = 0;
  static inline int s_iAttackNumMax = Traits.attackNumMax;
  static inline float s_fAttackWaitTimer = 0;
  static inline float s_fAttackWaitTime = Traits.attackWaitTime;
  static inline float s_fAliveTime = Traits.aliveTime;
  static inline float s_fCollisionSqueezeR = Traits.squeezeR;
  static inline float s_fDefAeY = Traits.defAeY;

  // The calc and draw procedures of the frame; species write their own.
  void calc() {
    m_Modules.m_MoveModule.m_bSkipOnce = true;
    m_Modules.calc();
  }
  void draw() { m_Modules.draw(); }

  VRBEnemyBase* enemy() { return this; }
  T& self() { return static_cast<T&>(*this); }

  // The enemy of this class whose task handle is `handle`, from the newest
  // on; null when none.
  static T* serchTaskIdMach(int handle) {
    for (T* e = s_pLast; e != nullptr; e = e->m_pOlder) {
      if (static_cast<int>(e->_acpTask<T>::ulHandle) == handle) return e;
    }
    return nullptr;
  }

  // Whether every instance from this one toward the newest that is in the
  // group is in `mode` or dying.
  bool getAIModeGroup(int group, int mode) const {
    for (const TEnemyAiMode* e = this; e != nullptr; e = e->m_pNewer) {
      if (!inGroup(*e, group)) continue;
      if (e->m_iAIMode != mode && e->m_iAIMode != Traits.deathMode) return false;
    }
    return true;
  }
  // Every instance from this one toward the newest that is in the group
  // and not in a protected mode is asked for `mode`.
  void setAIModeGroup(int group, int mode) {
    for (TEnemyAiMode* e = this; e != nullptr; e = e->m_pNewer) {
      if (inGroup(*e, group)) e->askFromGroup(mode);
    }
  }
  // The script entry: every instance, as the species' rule says.
  static void sSetAllAIMODE(int mode)
    requires(Traits.setAll != VRBAiSetAll::Absent)
  {
    if constexpr (Traits.setAll == VRBAiSetAll::Escape) mode = Traits.escapeMode;
    T* oldest = s_pLast;
    if (oldest == nullptr) return;
    while (oldest->m_pOlder != nullptr) oldest = oldest->m_pOlder;
    if (Traits.setAll != VRBAiSetAll::ArgumentLoose || oldest->m_iGroup == -1) oldest->askFromGroup(mode);
    if (oldest->m_pNewer != nullptr) oldest->m_pNewer->setAIModeGroup(-1, mode);
  }

  // In this order: the container is built before the collision module.
  VRBEnemyModules m_Modules;
  Collision m_Collision;
  VrbObjModulePhysicsCore m_Core;
  int m_iAIMode = 0;
  int m_iAIModeNow = 0;
  int m_iAIModePrev = 0;
  bool m_bAIModeJustChange = false;
  float m_fAIModeTime = 0;
  int m_iVariety = 0;
  int m_iOptionType = 0;
  bool m_bAttackSlot = false;
  T* m_pOlder = nullptr;
  T* m_pNewer = nullptr;
  int m_iListNo = 1;
  int m_iGroup = -1;
  bool m_bAIModeSetFromGroup = false;
  // The object the current mode keeps (a looping sound object), ended at
  // every mode change.
  VRBAiCompanion m_ModeCompanion;

 protected:
  // The species' own part is not built yet: the list keeps the address it
  // will have (a fixed offset from this base), which is read only once the
  // species stands. The sanitizer's dynamic-type check of that cast would
  // see the base under construction, so it is off here.
  __attribute__((no_sanitize("vptr"))) TEnemyAiMode() : m_Modules(enemy()), m_Collision(enemy()) {
    m_Modules.init();
    if constexpr (Traits.instanceList) {
      T* me = static_cast<T*>(this);
      if (s_pLast != nullptr) {
        m_pOlder = s_pLast;
        s_pLast->m_pNewer = me;
        m_iListNo = s_pLast->m_iListNo + 1;
      }
      s_pLast = me;
    }
  }
  ~TEnemyAiMode() override {
    if constexpr (Traits.slots) {
      releaseSlot();
      if (s_iAttackNum <= 0) {
        s_iAttackNum = 0;
        s_fAttackWaitTimer = 0;
      }
    }
    if constexpr (Traits.instanceList) {
      if (m_pOlder != nullptr) m_pOlder->m_pNewer = m_pNewer;
      if (m_pNewer != nullptr) {
        m_pNewer->m_pOlder = m_pOlder;
      } else {
        s_pLast = m_pOlder;
      }
    }
  }

 protected:
  // From the task system's next walk on, calc and draw run once a frame.
  void attachProcs() {
    _acpTask<T>& task = *this;
    task.attachProc(_acpTaskManager::LEVEL_CALC, &T::calc);
    task.attachProc(_acpTaskManager::LEVEL_DRAW, &T::draw);
  }

  // The option type of the species' own records (others and null are
  // ignored); type 2 moves the body by its offset.
  void initOptionData(const VRBEnemyOptionData* option) {
    const auto* own = dynamic_cast<const SOptionData*>(option);
    if (own == nullptr) return;
    m_iOptionType = own->m_iType;
    if (own->m_iType != 2) return;
    if (const auto* pos = dynamic_cast<const SOptionDataPos*>(own)) {
      Mat34& w = m_Core.m_matWorld;
      w.m[0][3] += pos->m_vOffset.x;
      w.m[1][3] += pos->m_vOffset.y;
      w.m[2][3] += pos->m_vOffset.z;
    }
  }

  // The mode fields of a new instance.
  void initModeFields(int firstMode) {
    m_iAIMode = firstMode;
    m_iAIModeNow = m_iAIModePrev = 0;
    m_bAIModeJustChange = false;
    m_fAIModeTime = 0;
    m_bAttackSlot = false;
    m_iGroup = -1;
    m_bAIModeSetFromGroup = false;
  }

  // The whole of ebProcessAIFunc: bookkeeping, slot upkeep, the mode's
  // procedure and the alive-time limit, in the species' order. Returns
  // whether the mode changed this frame.
  bool processAIMode() {
    bool changed = false;
    if constexpr (Traits.bookkeeping == VRBAiBookkeeping::BeforeProcedure) {
      changed = updateModeClock();
      upkeepSlot();
      runModeProc();
    } else {
      runModeProc();
      changed = updateModeClock();
    }
    checkAliveTime();
    return changed;
  }

  // Steps 1 and 2 of the bookkeeping: the clock, or the change with its
  // reset. The species' onModeClock(changed) follows (its second clocks).
  bool updateModeClock() {
    const bool changed = m_iAIMode != m_iAIModeNow;
    if (!changed) {
      m_bAIModeJustChange = false;
      m_fAIModeTime += kFrame;
    } else {
      if constexpr (Traits.bookkeeping == VRBAiBookkeeping::BeforeProcedure) m_iAIModePrev = m_iAIModeNow;
      m_iAIModeNow = m_iAIMode;
      m_fAIModeTime = 0;
      m_bAIModeJustChange = true;
      resetOnModeChange();
    }
    self().onModeClock(changed);
    return changed;
  }
  void onModeClock(bool) {}

  // The body and the masses back to their mode-start values; the mode's
  // companion object ended.
  void resetOnModeChange() {
    if constexpr (Traits.reset != VRBAiReset::None) {
      m_Core.m_fMass = 0.1f;
      m_Core.m_fCollisionStartLength = 1.0f;
      m_Core.m_fSqueezeR = s_fCollisionSqueezeR;
      m_Core.m_vGravity.y = s_fDefAeY;
      if (VrbObjModuleMSD* msd = self().softBody()) {
        for (int i = 0; i < msd->m_iMassNum; ++i) {
          VrbObjModulePhysicsCore* mass = msd->m_pMass[i];
          if (mass == nullptr) continue;
          mass->m_fCollisionStartLength = 1.0f;
          if constexpr (Traits.reset == VRBAiReset::Full) mass->m_fSqueezeR = s_fCollisionSqueezeR;
          mass->m_vGravity.y = s_fDefAeY;
        }
      }
      m_ModeCompanion.end();
    }
  }
  // The mass-spring set of a soft-bodied species; null here.
  VrbObjModuleMSD* softBody() { return nullptr; }

  // Step 3: the slot kept (the wait timer runs down) or given back.
  void upkeepSlot() {
    if constexpr (Traits.slots) {
      if (m_bAttackSlot) {
        if (vrbAiModeIn(Traits.slotModes, m_iAIMode)) {
          if constexpr (Traits.waitTimer) {
            if (s_iAttackNum > 0) s_fAttackWaitTimer -= kFrame / static_cast<float>(s_iAttackNum);
          }
        } else {
          releaseSlot();
          if constexpr (Traits.attackCoupled) m_Modules.m_AttackModule.endAttack();
        }
      }
      if constexpr (Traits.attackCoupled) {
        if (m_bAttackSlot) {
          m_Modules.m_AttackModule.beginAttack();
        } else {
          m_Modules.m_AttackModule.endAttack();
        }
      }
    }
  }

  // The species' procedure of the mode for its variety class.
  void runModeProc() {
    T& me = self();
    const int row = me.varietyClass();
    if (m_iAIMode < 0 || m_iAIMode >= T::kModeNum) return;
    if (auto proc = T::kModeProcs[row][m_iAIMode]) (me.*proc)();
  }
  int varietyClass() const { return 0; }

  // The alive-time limit of the species.
  void checkAliveTime() {
    if constexpr (Traits.alive == VRBAiAlive::None) return;
    if (!(m_fAIModeTime > s_fAliveTime)) return;
    if constexpr (Traits.alive == VRBAiAlive::EndOutOfView) {
      const Vec3 p = vrbAiPos(m_Core.m_matWorld);
      if (!VRBEnemyBase::isInScreen(&p, s_fCollisionSqueezeR, -1)) setTerminate(true);
    } else if constexpr (Traits.alive == VRBAiAlive::Escape) {
      m_iAIMode = Traits.escapeMode;
    } else {
      setTerminate(true);
    }
  }

  // A slot may be taken now.
  static bool canTakeAttackSlot() {
    return s_iAttackNum < s_iAttackNumMax && (!Traits.waitTimer || s_fAttackWaitTimer <= 0.0f);
  }
  // Takes a slot unless one is held (the limit is the caller's to test).
  void takeAttackSlot() {
    if (m_bAttackSlot) return;
    m_bAttackSlot = true;
    ++s_iAttackNum;
    if constexpr (Traits.waitTimer) s_fAttackWaitTimer = s_fAttackWaitTime;
  }
  void releaseSlot() {
    if (!m_bAttackSlot) return;
    m_bAttackSlot = false;
    --s_iAttackNum;
    if constexpr (Traits.gravityAtRelease) m_Core.m_vGravity.y = s_fDefAeY;
  }

  // The body's position into the move module (movement and speed too).
  void feedMoveModule() {
    VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
    const Vec3 p = vrbAiPos(m_Core.m_matWorld);
    move.m_vMove = {p.x - move.m_vPos.x, p.y - move.m_vPos.y, p.z - move.m_vPos.z};
    move.m_fSpeed = std::sqrt(move.m_vMove.x * move.m_vMove.x + move.m_vMove.y * move.m_vMove.y +
                              move.m_vMove.z * move.m_vMove.z);
    move.m_vPos = p;
  }
  // The list position from the older instance's.
  void updateListNo() { m_iListNo = m_pOlder != nullptr ? m_pOlder->m_iListNo + 1 : 1; }

 private:
  static bool inGroup(const TEnemyAiMode& e, int group) {
    return e.m_iGroup == group || (Traits.groupAllMeansEvery && group == -1);
  }
  void askFromGroup(int mode) {
    if (vrbAiModeIn(Traits.protectedModes | vrbAiModes({Traits.deathMode}), m_iAIMode)) return;
    m_iAIMode = mode;
    m_bAIModeSetFromGroup = true;
  }
};

#pragma pop_macro("None")
