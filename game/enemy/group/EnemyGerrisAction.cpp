// The water strider's behaviour: the leash, the attack gate at loop ends
// (paced by its group's centre competition and the manager group), the
// attack in approach, strike and withdrawal, its damage and its death.
#include <algorithm>
#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "game/enemy/group/EnemyGerris.h"
#include "game/enemy/group/EnemyGroup.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"

using ov::_sRandom;
using ov::_sSerial::_sVector3d;

namespace {

// The leash band is measured on the horizontal plane from the vehicle. The comparisons are strict,
// so a distance of exactly 50 or 150 still counts as inside.
constexpr float kLeashNear = 50.0f;
constexpr float kLeashFar = 150.0f;
constexpr float kLeashFrame = 15.0f;
constexpr u32 kLeapCue = 0x00FF2400;
constexpr u32 kDeathCue = 0x04142302;
constexpr int kAttackEndFrames = 60;
constexpr float kDeathThrow = 7.0f;

// The approach, strike and withdrawal sequences of an attack, by attack
// type (0 and 1 share their rows; type 1 adds the mirror) and variant.
struct SGerrisAttack {
  int approach, strike, withdraw;
};
// The first index is 1 for type 2 and 0 otherwise, the second is the variant. Both type 2 entries
// are alike, and beginAttackRun takes entry 0 there without drawing a variant.
constexpr SGerrisAttack kAttacks[2][2] = {
    // variant 0                                                    variant 1
    {{TEnemyGerris::ATTACK_1A, TEnemyGerris::ATTACK_1B, TEnemyGerris::ATTACK_1C},
     {TEnemyGerris::ATTACK_2A, TEnemyGerris::ATTACK_2B, TEnemyGerris::ATTACK_2C}},  // types 0 and 1
    {{TEnemyGerris::ATTACK_3A, TEnemyGerris::ATTACK_3B, TEnemyGerris::ATTACK_3C},
     {TEnemyGerris::ATTACK_3A, TEnemyGerris::ATTACK_3B, TEnemyGerris::ATTACK_3C}},  // type 2
};

// A player takes part while entering play or in play.
bool takesPart(const acpPlayer* p) { return p != nullptr && p->isInPlay(); }

}  // namespace

// ebProcessStartFunc must come first: it refreshes m_vecPos and the tracked frame, which the leash
// and the attack steps below read.
void TEnemyGerris::ebProcessAIFunc() {
  ebProcessStartFunc();
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_iState == STATE_SKATE) {
    const _sVector3d vehicle = g_pVehicle != nullptr ? g_pVehicle->m_vPos : _sVector3d::zero;
    const float dx = vehicle.x - m_vecPos.x, dz = vehicle.z - m_vecPos.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // Outside the band it asks for REWAIT, whose step over frame 3 calls beginWander for a new
    // impulse. Waiting until past frame 15 lets that impulse act before the next request. At
    // distance 40, frame 10 does nothing and frame 16 restarts the glide.
    if (m_fFrameNow > kLeashFrame && (d < kLeashNear || d > kLeashFar)) {
      so.requestSequence(m_iMirror + REWAIT, -1);
      so.enqueueSequence(m_iMirror + WAIT);
    }
    return;
  }
  if (!isAttacking()) return;
  switch (m_iAttackStep) {
    case STEP_STARTED:
      // The attack starts easing when the tracked frame passes from below zero to zero or more.
      // The hold set here is released on reaching STEP_AT_POINT, so the queued strike waits for
      // the easing. Both counts are lowered in approachAttackPoint, not here.
      if (m_fFramePrev < 0.0f && m_fFrameNow >= 0.0f) {
        m_iAttackStep = STEP_EASE;
        so.m_bHoldAtEnd = true;
        m_iHokanPos = attack_hokan_pos_time;
        m_iHokanAng = attack_hokan_ang_time;
        vrbAudio_request3d_id_add_base(m_iSound, kLeapCue, 0, m_vecPos, false, false);
      }
      break;
    case STEP_EASE:
      // When the yaw count runs out it is reloaded with what is left of the position count. With
      // counts of 50 and 20, for example, yaw reaches 0 while position has 30 left, and yaw then
      // eases over those 30 as well.
      if (m_iHokanAng == 0) {
        m_iAttackStep = STEP_EASE_POS;
        m_iHokanAng = m_iHokanPos;
      }
      break;
    case STEP_EASE_POS:
      if (m_iHokanPos == 0) {
        m_iAttackStep = STEP_AT_POINT;
        so.m_bHoldAtEnd = false;
      }
      break;
    default:
      break;
  }
}

// Attacks begin here, at the end of an animation loop, so a wander loop is played out before the
// approach is forced in.
void TEnemyGerris::ebAnimLoopFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  // A looping damage animation ends after this loop; the queued WAIT_2
  // follows.
  if (so.getCurrentSequenceCategory() == VRB_SEQ_CATEGORY_DAMAGE) so.m_bAdvanceNow = true;
  if (m_iState != STATE_SKATE && m_iState != STATE_ATTACK_OVER) return;
  if (!m_bFinalNear && getInAttackNum() == 0) {
    bool may = true;
    if (group_root != nullptr) {
      // All three group tests must pass: this member is the chosen centre, and the manager group
      // allows both the attack and the enemy count. Without a registry no test is made and the
      // attack may go ahead.
      may = group_root->get_center(getGroupID(), m_iGroupKind, m_iGroupMemberNo) == m_iGroupMemberNo &&
            group_root->manager_attack_check(kManagerGroup, m_iGroupKind) &&
            group_root->manager_check_enemy_count(kManagerGroup, m_iGroupKind);
    }
    if (may) {
      beginAttackRun();
      return;
    }
  }
  // No new attack was granted after the last one, so it returns to skating. That state matters:
  // the leash and the entry in the centre competition work in STATE_SKATE alone.
  if (m_iState == STATE_ATTACK_OVER) {
    so.setSequenceForce(m_iMirror + WAIT, -1, 0);
    m_iState = STATE_SKATE;
  }
}

void TEnemyGerris::beginAttackRun() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  m_Modules.m_AttackModule.beginAttack();
  so.clearStack();
  if (group_root != nullptr) group_root->manager_attack_count(kManagerGroup, m_iGroupKind);
  VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
  // Gives back a share of the lost life at each attack. With life 40 of 100 and a share of 0.5 it
  // becomes 70.
  life.m_fLife += (life.m_fLifeMax - life.m_fLife) * fraud_recovery;
  m_fSideSpeed = 0;
  // A draw of 0 gives an offset of -10, 0.5 gives 0 and 1 gives 10.
  m_fSideOffset = 20.0f * _sRandom::getRandMT_F32() - 10.0f;
  const SGerrisAttack* run = nullptr;
  if (m_iAttackType == 2) {
    m_iState = STATE_ATTACK_FRONT;
    run = &kAttacks[1][0];
  } else {
    m_iState = STATE_ATTACK_SIDE;
    m_iAttackVariant = static_cast<int>(_sRandom::getRandMT_U32() & 1);
    run = &kAttacks[0][m_iAttackVariant];
    // Variant 1 starts 3 units to one side, and strike later sweeps it toward the other.
    if (m_iAttackVariant == 1) m_fSideOffset += m_iMirror == 1 ? 3.0f : -3.0f;
  }
  // Plain and mirrored sequences are neighbours, so adding m_iMirror picks the twin. The approach
  // is forced in, then strike, withdrawal and WAIT_2 are queued in playing order.
  so.setSequenceForce(m_iMirror + run->approach, -1, 0);
  so.enqueueSequence(m_iMirror + run->strike);
  so.enqueueSequence(m_iMirror + run->withdraw);
  m_iAttackStep = STEP_STARTED;
  so.enqueueSequence(m_iMirror + WAIT_2);
}

// Runs the action that belongs to the current sequence's role, then the attack's end count. Death
// returns early, so that count no longer changes the state of a dead strider.
void TEnemyGerris::ebProcessSequenceFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_iState == STATE_DEAD) {
    if (m_iSeqNow != DEAD_1 && m_iSeqNow != DEAD_1R) return;
    // The two death effects, at frames 20 and 56, each cut the velocity by a quarter, leaving 0.75
    // * 0.75 = 0.5625 of it apart from the glide's own damping.
    if (check_frame_step_over(m_iSeqNow, 20.0f)) {
      if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(3, m_vecPos);
      vrbAudio_request3d_add_base(kDeathCue, 0, m_vecPos, false, false);
      m_vecVelocity = m_vecVelocity * 0.75f;
    }
    if (check_frame_step_over(m_iSeqNow, 56.0f)) {
      if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(4, m_vecPos);
      m_vecVelocity = m_vecVelocity * 0.75f;
    }
    return;
  }
  switch (sequenceRole(m_iSeqNow)) {
    case ROLE_WANDER:
      if (check_frame_step_over(m_iSeqNow, 3.0f)) beginWander();
      break;
    case ROLE_TURNED:
      if (check_frame_step_over(m_iSeqNow, 3.0f)) beginTurnedWander();
      break;
    case ROLE_APPROACH:
      if (check_frame_step_over(m_iSeqNow, 0.0f)) so.setFrameSpeed(get_attack_speed());
      // Still called at STEP_AT_POINT, so it keeps following the moving camera until the strike
      // sequence takes over.
      if (m_iAttackStep >= STEP_EASE && m_iAttackStep <= STEP_AT_POINT) approachAttackPoint();
      break;
    case ROLE_STRIKE:
      strike();
      break;
    case ROLE_WITHDRAW:
      // Moving on to STEP_WITHDRAW makes this run once; otherwise the end count would be reloaded
      // every frame and never reach 0.
      if (m_iAttackStep == STEP_STRUCK) {
        m_iAttackEnd = kAttackEndFrames;
        so.m_bHoldAtEnd = true;
        m_fDamp = m_fDampTarget = kGlideDamp;
        m_iAttackStep = STEP_WITHDRAW;
      }
      break;
    case ROLE_NONE:
      break;
  }
  // A count of 60 set just above is lowered to 59 in the same call, so the attack is over on the
  // 60th call, counting that one. beginDamageFunc can start this count too.
  if (m_iAttackEnd != 0 && --m_iAttackEnd == 0) {
    so.m_bHoldAtEnd = false;
    if (m_Modules.m_AttackModule.isAttack()) m_Modules.m_AttackModule.endAttack();
    m_iState = STATE_ATTACK_OVER;
  }
}

void TEnemyGerris::strike() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  const bool first = check_frame_step_over(m_iSeqNow, 0.0f);
  if (first) so.setFrameSpeed(get_attack_speed());
  // The sideways speed opposes the 3 unit shift from beginAttackRun. Shrinking by 0.9 each frame,
  // it adds 1 + 0.9 + 0.81 and so on, at most 10 units in all.
  if (first && m_iAttackType < 2 && m_iAttackVariant == 1) m_fSideSpeed = m_iMirror == 1 ? -1.0f : 1.0f;
  if (m_iAttackStep == STEP_AT_POINT) holdAtAttackPoint();
  if (check_frame_step_over(m_iSeqNow, 10.0f) && (takesPart(g_pPlayer1) || takesPart(g_pPlayer2))) {
    // The angle is 25 to 40 degrees in radians, negated for the mirrored side; a draw of 0.5 gives
    // 32.5 degrees.
    float a = (25.0f + 15.0f * _sRandom::getRandMT_F32()) * kPi / 180.0f;
    if (m_iMirror == 1) a = -a;
    const bool hit = m_Modules.m_AttackModule.hitAttack(VRBEnemyAttackModule::ATTACK_TYPE(2),
                                                        VRBEnemyAttackModule::POSTYPE_WORLD, m_vecPos, a);
    if (hit && m_iGroupMemberNo >= 0 && group_root != nullptr) {
      group_root->add_attack_success_count(getGroupID(), m_iGroupKind);
    }
    // Leaving STEP_AT_POINT stops holdAtAttackPoint, and the damping goes from 1 to kGlideDamp, so
    // the last velocity fades out as a glide.
    m_iAttackStep = STEP_STRUCK;
    m_fDamp = m_fDampTarget = kGlideDamp;
  }
  if (m_fSideSpeed != 0.0f) {
    m_fSideOffset += m_fSideSpeed;
    m_fSideSpeed *= 0.9f;
  }
}

// Turns a wanted length in frames into an animation speed, 40 / frames. With 80 frames, 2 group
// successes and 0.1 per success, the factor is 1.2, giving 96 frames and a speed of about 0.42.
// The factor is capped at hosei_frame_limit and replaced by 0.0001 if not positive; a length that
// is not positive gives speed 1.
float TEnemyGerris::get_attack_speed() {
  const bool both = takesPart(g_pPlayer1) && takesPart(g_pPlayer2);
  float frames = both ? attack_frame_2p : attack_frame_1p;
  if (m_iGroupMemberNo >= 0 && group_root != nullptr) {
    const int n = group_root->get_attack_success_count(getGroupID(), m_iGroupKind);
    float f = 1.0f + static_cast<float>(n) * hosei_frame_degree;
    f = f > 0.0f ? std::min(f, hosei_frame_limit) : 0.0001f;
    frames *= f;
  }
  return frames > 0.0f ? 40.0f / frames : 1.0f;
}

// Enters the competition that get_center decides in ebAnimLoopFunc. The position is read afresh
// from the world matrix, since m_vecPos dates from ebProcessAIFunc.
void TEnemyGerris::ebProcessPostFunc() {
  if (m_iGroupMemberNo < 0 || group_root == nullptr || m_iState != STATE_SKATE) return;
  const ov::_sSerial::_sMatrix34* world = m_Modules.m_SOModule.getWorldMatrix(0);
  if (world == nullptr) return;
  const _sVector3d p{world->m[0][3], world->m[1][3], world->m[2][3]};
  group_root->entry_center(getGroupID(), m_iGroupKind, m_iGroupMemberNo, p, m_iAttackType);
}

void TEnemyGerris::beginDamageFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (so.getCurrentSequenceCategory() == VRB_SEQ_CATEGORY_DAMAGE || isAttacking()) return;
  so.clearStack();
  // Steps of two keep the mirror side: a draw of 3 with mirror 1 gives DAMAGE_1 + 7, which is
  // DAMAGE_4R.
  so.requestSequence(m_iMirror + DAMAGE_1 + 2 * static_cast<int>(_sRandom::getRandMT_U32() & 3), -1);
  so.enqueueSequence(m_iMirror + WAIT_2);
  if (m_Modules.m_AttackModule.isAttack()) {
    m_Modules.m_AttackModule.endAttack();
    m_iAttackEnd = kAttackEndFrames;
    m_fDamp = m_fDampTarget = kGlideDamp;
  }
}

void TEnemyGerris::decLifeFunc(float& damage) {
  // Outside an attack damage is halved but never below 1: 10 becomes 5, 1.5 becomes 1, and 0.5 is
  // raised to 1. During an attack it counts in full.
  if (!isAttacking()) damage = std::max(0.5f * damage, 1.0f);
}

void TEnemyGerris::beginDeathFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  so.clearStack();
  so.requestSequence(m_iMirror + DEAD_1, -1);
  if (m_Modules.m_AttackModule.isAttack()) m_Modules.m_AttackModule.endAttack();
  // Must be tested before m_iState becomes STATE_DEAD, or the throw would never happen.
  if (isAttacking()) {
    // Thrown away from the camera along its view.
    if (const acpCamera* camera = getCamera(kGameCamera)) {
      const _sVector3d view{-camera->m_mtxViewInv.m[0][2], -camera->m_mtxViewInv.m[1][2],
                            -camera->m_mtxViewInv.m[2][2]};
      m_vecVelocity = m_vecVelocity + view * kDeathThrow;
    }
  }
  m_iState = STATE_DEAD;
  m_fDamp = m_fDampTarget = kGlideDamp;
  vrbGroupLeave(getGroupID(), m_iGroupKind, m_iGroupMemberNo);
  // Hands its attack type to the next strider created, which so takes over the place this one
  // leaves.
  type_attack = m_iAttackType;
  m_Modules.m_LifeModule.m_iSecondLimit = 0;
}
