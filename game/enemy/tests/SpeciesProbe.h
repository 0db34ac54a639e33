// What a species test reads of an enemy in a frame, so that tests read state
// and never parse the console: the base's part that every species has
// (sequence, life and its clocks, position, front, velocity, flags) from
// probeBase, and each species' own mode and clocks from the overload of
// probe its tests add here beside the others (one for the AI-mode species
// together). Header only.
//
//   const enemytest::SpeciesState s = enemytest::probe(*gerris);
//   EXPECT_EQ(s.mode, TEnemyGerris::STATE_SKATE);
//   EXPECT_EQ(s.clock("final"), 600);
//   EXPECT_FLOAT_EQ(enemytest::probe(*leech).time("mode"), 0.5f);
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyModules.h"
#include "game/enemy/EnemySample.h"
#include "game/enemy/group/EnemyFlea.h"
#include "game/enemy/group/EnemyFrog.h"
#include "game/enemy/group/EnemyGerris.h"
#include "game/enemy/group/EnemyHorsefly.h"
#include "game/enemy/group/EnemyLethocerus.h"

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
  // Named times in seconds, of the species that count time rather than frames.
  std::vector<std::pair<const char*, float>> times;

  // The named clock's value; -1 for a name the species does not keep.
  int clock(const char* name) const { return find(clocks, name, -1); }
  // The named time's value; -1 for a name the species does not keep.
  float time(const char* name) const { return find(times, name, -1.0f); }

 private:
  template <class V>
  static V find(const std::vector<std::pair<const char*, V>>& list, const char* name, V missing) {
    for (const auto& [n, v] : list) {
      if (std::strcmp(n, name) == 0) return v;
    }
    return missing;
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

// A species' own mode word and clocks over the part probed so far.
inline SpeciesState withMode(SpeciesState s, int mode, std::initializer_list<std::pair<const char*, int>> clocks) {
  s.mode = mode;
  s.clocks.insert(s.clocks.end(), clocks);
  return s;
}
// A species that moves itself rather than through the move module: its own
// position and velocity over the part probed so far.
inline SpeciesState moving(SpeciesState s, const ov::_sSerial::_sVector3d& position,
                           const ov::_sSerial::_sVector3d& velocity) {
  s.position = position;
  s.velocity = velocity;
  return s;
}

// The water strider: its state word, the sequence it asked for last, its
// own position and velocity, and its clocks.
inline SpeciesState probe(const TEnemyGerris& e) {
  SpeciesState s = withMode(moving(probeBase(e), e.m_vecPos, e.m_vecVelocity), e.m_iState,
                            {{"final", e.m_iFinalTimer}, {"attack step", e.m_iAttackStep},
                             {"attack end", e.m_iAttackEnd}, {"move effect", e.m_iMoveEffectTimer}});
  s.sequence = e.m_iSeqNow;
  s.attacking = e.isAttacking();
  return s;
}

// The AI-mode species (the leech, the dango, the dragonfly, the micro fish):
// the AI mode in force (one asked for takes effect at the next
// bookkeeping), the physics body's position and velocity, the time in the
// mode, and the clocks and times of those named below that the species
// keeps. Found by what the class holds, so that this header needs none of
// the AI species' headers, which must come before the GL headers.
template <class E>
  requires requires(const E& e) {
    e.m_iAIModeNow;
    e.m_fAIModeTime;
    e.m_Core.m_matWorld;
  }
SpeciesState probe(const E& e) {
  SpeciesState s = probeBase(e);
  s.mode = e.m_iAIModeNow;
  const ov::_sSerial::_sMatrix34& world = e.m_Core.m_matWorld;
  s.position = {world.m[0][3], world.m[1][3], world.m[2][3]};
  s.velocity = e.m_Core.m_vVelocity;
  s.times = {{"mode", e.m_fAIModeTime}};
  if constexpr (requires { e.m_fAIModeSubTime; }) s.times.push_back({"mode sub", e.m_fAIModeSubTime});
  if constexpr (requires { e.m_fWaitTime; }) s.times.push_back({"wait", e.m_fWaitTime});
  if constexpr (requires { e.m_iNoContactFrames; }) s.clocks.push_back({"no contact", e.m_iNoContactFrames});
  if constexpr (requires { e.m_iEffectWait; }) s.clocks.push_back({"effect wait", e.m_iEffectWait});
  if constexpr (requires { e.m_iWaitState; }) s.clocks.push_back({"wait state", e.m_iWaitState});
  if constexpr (requires { e.m_iPrvokeRest; }) {
    s.clocks.insert(s.clocks.end(), {{"provoke rest", e.m_iPrvokeRest}, {"provoke step", e.m_iPrvokeStep}});
  }
  return s;
}

// The flea: its mode, its own position and the move of its last frame, the
// attack order as the attack flag, and its clocks.
inline SpeciesState probe(const TEnemyFlea& e) {
  SpeciesState s = withMode(moving(probeBase(e), e.m_vPos, e.m_vPos - e.m_vPrevPos), e.m_iMode,
                            {{"mode", e.m_iModeCount}, {"hop frame", e.m_iHopFrame}, {"hops done", e.m_iHopDone},
                             {"wait", e.m_iWait}, {"runs", e.m_iRunCount}});
  s.attacking = e.m_bAttack;
  return s;
}

// The frog: its state and its clocks; it moves through the move module.
inline SpeciesState probe(const TEnemyFrog& e) {
  return withMode(probeBase(e), e.m_iState,
                  {{"state", e.m_iStateTime}, {"frame", e.m_iFrame}, {"hop delay", e.m_iHopDelay},
                   {"leap", e.m_iLeapTime}, {"splash wait", e.m_iSplashWait}, {"attack wait", e.m_iAttackWait}});
}

// The giant water bug: its state word, the sequence it asked for last, its
// own position and velocity, and its clocks.
inline SpeciesState probe(const TEnemyLethocerus& e) {
  SpeciesState s = withMode(moving(probeBase(e), e.m_vecPos, e.m_vecVelocity), e.m_iState,
                            {{"phase", e.m_iPhase}, {"action", e.m_iAction}, {"frames left", e.m_iFramesLeft},
                             {"jump", e.m_iJumpFrames}, {"off screen", e.m_iOffScreen},
                             {"move effect", e.m_iMoveEffectTimer}});
  s.sequence = e.m_Track.m_iSeqNow;
  return s;
}

// The horsefly: its aim in force as its mode, its own position and speed
// (it flies itself), and its clocks.
inline SpeciesState probe(const TEnemyHorsefly& e) {
  SpeciesState s = withMode(moving(probeBase(e), e.m_vecPos, e.m_vecSpd), e.m_eAimType,
                            {{"frame", e.m_iFrame}, {"escape", e.m_iEscapeItvl}, {"attack", e.m_iAttackFrame}});
  s.attacking = e.isAttacking();
  return s;
}

}  // namespace enemytest
