// What a species test reads of an enemy in a frame, so that tests read state
// and never parse the console: the base's part that every species has
// (sequence, life and its clocks, position, front, velocity, flags) from
// probeBase, and each species' own mode and clocks from the overload of
// probe its tests add here beside the others. Header only.
//
//   const enemytest::SpeciesState s = enemytest::probe(*gerris);
//   EXPECT_EQ(s.mode, TEnemyGerris::STATE_SKATE);
//   EXPECT_EQ(s.clock("final"), 600);
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyModules.h"
#include "game/enemy/EnemySample.h"
#include "game/enemy/group/EnemyGerris.h"

namespace enemytest {

struct SpeciesState {
  int sequence = -1;  // the sequence playing; -1 none (no model yet)
  int mode = 0;       // the species' mode or state word; the base's state for a species without one
  float life = 0;
  ov::_sSerial::_sVector3d position = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d front = ov::_sSerial::_sVector3d::zero;     // the model's facing, unit length
  ov::_sSerial::_sVector3d velocity = ov::_sSerial::_sVector3d::zero;  // the move module's move of the frame
  bool alive = false, dead = false, model = false, onGround = false, attacking = false;
  // Named frame counters, the base's first ("dead", "second"), then the species'.
  std::vector<std::pair<const char*, int>> clocks;

  // The named clock's value; -1 for a name the species does not keep.
  int clock(const char* name) const {
    for (const auto& [n, v] : clocks) {
      if (std::strcmp(n, name) == 0) return v;
    }
    return -1;
  }
};

// The part every species shares, read through the enemy base and its
// modules; an enemy whose modules are not bound yet gives the defaults.
inline SpeciesState probeBase(const VRBEnemyBase& e) {
  SpeciesState s;
  s.mode = e.m_iState;
  s.model = e.m_bModel;
  s.dead = e.m_bDead;
  s.alive = e.isAlive();
  const VRBEnemyModules* m = e.m_pModules;
  if (m == nullptr) return s;
  s.sequence = e.m_bModel ? m->m_SOModule.getCurrentSequence() : -1;
  s.life = m->m_LifeModule.m_fLife;
  s.position = m->m_MoveModule.m_vPos;
  s.front = m->m_SOModule.getVecFront();
  s.velocity = m->m_MoveModule.m_vMove;
  s.onGround = m->m_MoveModule.m_bOnGround;
  s.attacking = m->m_AttackModule.isAttack();
  s.clocks = {{"dead", m->m_LifeModule.m_iDeadCount}, {"second", m->m_LifeModule.m_iSecondCount}};
  return s;
}

// The reference species keeps no state of its own: it shows the base's.
inline SpeciesState probe(const TEnemySample& e) { return probeBase(e); }

// The water strider: its state word, the sequence it asked for last, its
// own position and velocity (it moves itself, not through the move module),
// and its clocks.
inline SpeciesState probe(const TEnemyGerris& e) {
  SpeciesState s = probeBase(e);
  s.sequence = e.m_iSeqNow;
  s.mode = e.m_iState;
  s.position = e.m_vecPos;
  s.velocity = e.m_vecVelocity;
  s.attacking = e.isAttacking();
  s.clocks.insert(s.clocks.end(), {{"final", e.m_iFinalTimer},
                                   {"attack step", e.m_iAttackStep},
                                   {"attack end", e.m_iAttackEnd},
                                   {"move effect", e.m_iMoveEffectTimer}});
  return s;
}

}  // namespace enemytest
