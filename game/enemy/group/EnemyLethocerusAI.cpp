// The giant water bug's behaviour: what each appearance's action type does,
// the jump and glide attacks, the frame events of its sequences (strikes,
// the group's air cue, speeds), damage and death.
#include <cmath>

#include "engine/math/Random.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyGroup.h"
#include "game/enemy/group/EnemyLethocerus.h"
#include "game/player/Player.h"

using ov::_sRandom;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using L = TEnemyLethocerus;

namespace {

constexpr float kNear = 30.0f;         // action 0 dives and action 1 gets ready this close to the camera
constexpr float kGlideNear = 1000.0f;  // action 4 gets ready within this distance
constexpr float kSwimPush = 0.03f;
constexpr float kSwimPushFrames = 10.0f;
constexpr float kStrikeSpeed = 0.75f;
constexpr float kStrikeAngle = 0.5235988f;  // 30 degrees
constexpr int kSeatVibAirType = 4;
constexpr int kSeatVibAirTime = 5;
constexpr int kLastMemberAirID = 2;
constexpr float kDeathThrowLethocerusAI = 0.75f;

int randomModLethocerusAI(u32 n) { return static_cast<int>(_sRandom::getRandMT_U32() % n); }

const _sMatrix34& cameraPoseLethocerusAI() {
  const _sMatrix34* inverse = gEnemyManager_getViewMatrixInv();
  return inverse != nullptr ? *inverse : _sMatrix34::unit;
}

bool somebodyPlays() {
  return (g_pPlayer1 != nullptr && g_pPlayer1->isInPlay()) || (g_pPlayer2 != nullptr && g_pPlayer2->isInPlay());
}

// What a frame of a sequence sets off.
enum class EEvent {
  GroupAir,     // the group's air cue, once per group
  Speed075,     // animation speed 0.75
  SpeedC,       // animation speed attack_motion_speed_C / f
  SpeedReturn,  // animation speed return_motion_speed
  Strike,       // strike of type 2 at 30 degrees, then phase 2
  JumpStrike,   // the jump's strike of type 3 at 0 and its wait
  LastAir,      // the last member's air blast
};

// One row fires when the tracker passes the frame in that sequence. Several rows can fire in one
// call, and they run in the table's order.
struct SFrameEvent {
  int sequence;
  float frame;
  EEvent event;
};

// The frame events of ebProcessSequenceFunc, in the order they are tested.
constexpr SFrameEvent kFrameEvents[] = {
    // sequence     frame  event
    {L::SHOW01, 30, EEvent::GroupAir},
    {L::SHOW02, 30, EEvent::GroupAir},
    {L::ATTACK01_C, 0, EEvent::Speed075},
    {L::ATTACK01_C, 68, EEvent::Strike},
    {L::ATTACK09_B, 0, EEvent::Speed075},
    {L::ATTACK09_B, 68, EEvent::Strike},
    {L::ATTACK02_C, 0, EEvent::Speed075},
    {L::ATTACK02_C, 6, EEvent::JumpStrike},
    {L::ATTACK03_A, 0, EEvent::SpeedC},
    {L::ATTACK03_A, 10, EEvent::GroupAir},
    {L::ATTACK03_B, 0, EEvent::SpeedC},
    {L::ATTACK03_B, 20, EEvent::Strike},
    {L::ATTACK09_A, 0, EEvent::Speed075},
    {L::DEAD01, 50, EEvent::LastAir},
    {L::DEAD02, 50, EEvent::LastAir},
    {L::DEAD03, 50, EEvent::LastAir},
    {L::DEAD04, 50, EEvent::LastAir},
    {L::DEAD05, 50, EEvent::LastAir},
    {L::DEAD06, 50, EEvent::LastAir},
    {L::RETURN01, 0, EEvent::SpeedReturn},
    {L::RETURN02, 0, EEvent::SpeedReturn},
};

}  // namespace

float TEnemyLethocerus::get_hosei(float value, bool multiply, float limit) const {
  float f = 1.0f;
  if (m_iGroupMemberNo >= 0 && group_root != nullptr) {
    // With degree 0.5, two successes give 2.0; three give 2.5, held to a limit of 2, so a speed of
    // 0.7 is divided down to 0.35.
    f = 1.0f + hosei_frame_degree * static_cast<float>(group_root->get_attack_success_count(getGroupID(), kKind));
    // The tiny positive floor keeps the factor above 0 if the tunable degree is set negative, so
    // the division below never meets 0.
    f = f > 0.0f ? std::fmin(f, limit) : 0.0001f;
  }
  return multiply ? value * f : value / f;
}

void TEnemyLethocerus::endAttackUnlessNext5() {
  // If the next action is 5 the attack stays open, so it still counts as running until reinit ends
  // it right before it tries the new strike.
  if (inAttack() && m_iActionNext != 5) m_Modules.m_AttackModule.endAttack();
}

// --- the AI hook ------------------------------------------------------------

void TEnemyLethocerus::ebProcessAIFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  m_Track.update(so);
  if (so.getTreeNum() > 0) {
    const _sMatrix34* world = so.getWorldMatrix(0);
    if (world != nullptr) m_vecPos = {world->m[0][3], world->m[1][3], world->m[2][3]};
  }
  const int seq = m_Track.m_iSeqNow;
  switch (m_iAction) {
    case 0:
      // Reaching phase 1 also stops the swim pushes below; the dive is requested one call later,
      // and state 3 lets ebAnimLoopFunc start the next appearance when RETURN01 loops.
      if (m_iState == 1 && m_iPhase == 0 && getDistToCamera() <= kNear) {
        m_iPhase = 1;
      } else if (m_iState == 1 && m_iPhase == 1) {
        m_iState = 3;
        m_iPhase = 0;
        so.requestSequence(RETURN01, -1);
      }
      break;
    case 1:
      if (m_iState == 1) {
        if (getDistToCamera() <= kNear) {
          m_iState = 2;
          m_iPhase = 0;
          so.requestSequence(WAIT02R, -1);
          so.enqueueSequence(WAIT02B);
        }
      } else if (m_iState == 2) {
        // Phase 1 waits until WAIT02R has given way to WAIT02B. After that the bug idles in the
        // loop for as long as canStartAttack refuses, so attacks take turns.
        if (m_iPhase == 0) {
          if (seq == WAIT02B) m_iPhase = 1;
        } else if (m_iPhase == 1 && canStartAttack()) {
          m_Modules.m_AttackModule.beginAttack();
          m_iState = 4;
          m_iPhase = 0;
          so.clearStack();
          so.requestSequence(ATTACK01_C, -1);
          so.enqueueSequence(ATTACK01_D);
        }
      }
      break;
    case 3:
      if (m_iState == 1) {
        if (seq == WAIT02A) {
          m_iState = 2;
          m_iPhase = 0;
          so.requestSequence(WAIT02R, -1);
          so.enqueueSequence(WAIT02B);
        }
      } else if (m_iState == 2) {
        if (m_iPhase == 0) {
          if (m_Track.m_fFramePrev < 0.0f && seq == WAIT02B) m_iPhase = 1;
        } else if (m_iPhase == 1 && canStartAttack()) {
          set_attack_sequence_AIFunc02_FAR();
        }
      } else if (m_iState == 5) {
        jumpSteps();
      }
      break;
    case 4:
      if (m_iState == 1) {
        if (m_iPhase == 0) {
          // Phase 1 alone does not start the glide: ebAnimLoopFunc answers it by replacing SWIM01
          // with WAIT02A at the end of a loop, which the next test needs.
          if (getDistToCamera() <= kGlideNear) m_iPhase = 1;
        } else if (m_iPhase == 1 && seq == WAIT02A && canStartAttack()) {
          set_attack_sequence_AIFunc02_TEST();
        }
      } else if (m_iState == 7) {
        glideSteps();
      }
      break;
    default: break;
  }
  // Pushes at the start of each loop of the animation; the transform's decay
  // lets the bug glide out between them.
  const bool swimmer = m_iAction == 0 || m_iAction == 1 || m_iAction == 4;
  // At one animation frame a call, ten pushes of 0.03 bring the speed to about 0.27, as the
  // transform takes off 2% a frame. Action 3 gets none and attacks from where it surfaced.
  if (m_iState == 1 && m_iPhase == 0 && swimmer && m_Track.m_fFrameNow >= 0.0f &&
      m_Track.m_fFrameNow < kSwimPushFrames) {
    m_fSwimSpeed += kSwimPush;
  }
  if (m_iState == 8 && check_frame_step_over(m_Track.m_iSeqNow, 40.0f)) set_effect_water(true);
  VRBEnemyCameraModule& camera = m_Modules.m_CameraModule;
  if (inAttack()) {
    camera.setPriority(VRBEnemyCameraModule::kPriorityTop);
    camera.m_iExtra = 0;
  } else {
    camera.setPriority(2);
  }
}

// --- the jump and the glide ---------------------------------------------------

void TEnemyLethocerus::set_attack_sequence_AIFunc02_FAR() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  m_Modules.m_AttackModule.beginAttack();
  m_iState = 5;
  m_iPhase = 0;
  so.clearStack();
  so.requestSequence(ATTACK02_A, -1);
  so.enqueueSequence(ATTACK02_B);
  so.enqueueSequence(ATTACK02_C);
  int n = static_cast<int>(std::fmax(getDistToCamera() - 30.0f, 0.0f)) + 1;
  if (n < 32) n = 32;
  if (n > 48) n = 48;
  // At distance 70 n is 41 and the jump takes 61 frames, 1.5 times as many; a group factor of 2
  // makes it 123. With these settings the clamp and the factor keep the total between 48 and 144.
  m_iJumpFrames = m_iFramesLeft = static_cast<int>(attack_time_bias_A * get_hosei(1.0f, true, hosei_frame_limit) *
                                                   static_cast<float>(n));
  m_Modules.m_BodyModule.setEnable(false);
}

void TEnemyLethocerus::jumpSteps() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  switch (m_Track.m_iSeqNow) {
    case ATTACK02_B:
      if (check_frame_step_over(ATTACK02_B, 0.0f)) {
        m_vecAttackPoint = {20.0f * _sRandom::getRandMT_F32() - 10.0f, 0.0f, -30.0f};
        // Holding ATTACK02_B at its end keeps the queued ATTACK02_C, and with it the strike, from
        // starting before the jump's frames have run out.
        so.m_bHoldAtEnd = true;
        m_Modules.m_MoveModule.m_bFree = true;
        set_effect_water(true);
        // The jump's animation spans its frames; a jump always has some left here.
        if (m_iFramesLeft > 0) so.setFrameSpeed(30.0f / static_cast<float>(m_iFramesLeft));
      }
      if (m_iFramesLeft == 0) so.m_bHoldAtEnd = false;
      if (so.m_bHoldAtEnd && m_iFramesLeft > 0) jump_move();
      break;
    case ATTACK02_C:
      if (check_frame_step_over(ATTACK02_C, 0.0f)) {
        m_bGravity = true;
        m_vecVelocity = _sVector3d::zero;
        // The fall is held on this sequence's last frame too; calc ends the appearance from there
        // when the wait set by the strike runs out.
        so.m_bHoldAtEnd = true;
        m_fSwimSpeed = m_fSwimSpeedTarget = 0.0f;
        m_fFallSpeed = -0.5f;
      }
      break;
    case ATTACK02_D:
      if (check_frame_step_over(ATTACK02_D, 0.0f)) {
        set_effect_water(true);
        m_bWait = true;
        m_fWaitCount = 0.0f;
        m_fWaitLimit = 60.0f;
      }
      break;
    default: break;
  }
}

void TEnemyLethocerus::set_attack_sequence_AIFunc02_TEST() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  m_Modules.m_AttackModule.beginAttack();
  m_iState = 7;
  m_iPhase = 0;
  so.requestSequence(ATTACK09_B, -1);
  so.enqueueSequence(ATTACK09_C);
  // 0 stands for no held speed; glideSteps stores the speed here while the strike waits.
  m_fSavedFrameSpeed = 0.0f;
  const float s = get_hosei(attack_motion_speed_B, false, hosei_frame_limit);
  m_vecAttackPoint = {20.0f * _sRandom::getRandMT_F32() - 10.0f, 0.0f, -30.0f};
  // At speed 0.7 the glide gets 85 frames. A group factor of 2 halves the speed to 0.35 and gives
  // 171, so later glides leave more time.
  m_iFramesLeft = static_cast<int>(60.0f / s);
}

void TEnemyLethocerus::glideSteps() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  const int seq = m_Track.m_iSeqNow;
  if (seq != ATTACK09_A && seq != ATTACK09_B) return;
  if (check_frame_step_over(seq, 0.0f)) {
    set_effect_water(true);
    so.setFrameSpeed(attack_motion_speed_B);
    if (seq == ATTACK09_B) set_effect_water(true);
  }
  const float s = get_hosei(attack_motion_speed_B, false, hosei_frame_limit);
  // A glide at speed 0.7 releases the strike once fewer than 34 frames are left (24 / 0.7, cut to
  // a whole number). If frame 24 is passed only after that, the animation is not held at all.
  if (m_iFramesLeft < static_cast<int>(24.0f / s)) {
    if (m_fSavedFrameSpeed > 0.0f) {
      so.setFrameSpeed(get_hosei(m_fSavedFrameSpeed, false, hosei_frame_limit));
      m_fSavedFrameSpeed = 0.0f;
    }
  } else if (check_frame_step_over(ATTACK09_B, 24.0f)) {
    // The strike waits at frame 24 until the glide is nearly over.
    m_fSavedFrameSpeed = so.getFrameSpeed();
    so.setFrameSpeed(0.0f);
  }
  glide_move();
}

// --- the sequences' frame events ------------------------------------------------

void TEnemyLethocerus::strike(int type, float angle) {
  // With nobody in play the strike does nothing, but the callers still set phase 2, so the
  // appearance can finish.
  if (!somebodyPlays()) return;
  if (!m_Modules.m_AttackModule.hitAttack(static_cast<VRBEnemyAttackModule::ATTACK_TYPE>(type),
                                          VRBEnemyAttackModule::POSTYPE_WORLD, m_vecPos, angle)) {
    return;
  }
  // A strike that lands costs the bug 30% of its own remaining life: 100 becomes 70, then 49. The
  // count raised below slows the group's next attacks through get_hosei.
  m_Modules.m_LifeModule.m_fLife *= 0.7f;
  if (m_iGroupMemberNo >= 0 && group_root != nullptr) group_root->add_attack_success_count(getGroupID(), kKind);
}

void TEnemyLethocerus::groupAir() {
  if (m_iGroupMemberNo < 0 || group_root == nullptr) return;
  const int id = group_root->get_air_id(getGroupID(), kKind);
  // The ID comes from a byte of the set-up's event: only 1 and 2 name a row.
  if (id <= 0 || id >= 3) return;
  const s32* row = DataLethocerus_SeatVib[id];
  if (row[kSeatVibAirType] == 0) return;
  const int timeRow = row[kSeatVibAirTime];
  if (timeRow < 0 || timeRow >= kEnemyAirTimeRows) return;
  SpecialCtrlSetAir(row[kSeatVibAirType], enemy_air_time_data[timeRow][0]);
}

void TEnemyLethocerus::ebProcessSequenceFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  const int seq = m_Track.m_iSeqNow;
  // Phase 2 is set inside the loop below, so this flag keeps the ATTACK02_C test further down from
  // ending the strike in the same call.
  bool jumpStruck = false;
  for (const SFrameEvent& row : kFrameEvents) {
    if (!check_frame_step_over(row.sequence, row.frame)) continue;
    switch (row.event) {
      case EEvent::GroupAir: groupAir(); break;
      case EEvent::Speed075: so.setFrameSpeed(kStrikeSpeed); break;
      case EEvent::SpeedC: so.setFrameSpeed(get_hosei(attack_motion_speed_C, false, hosei_frame_limit)); break;
      case EEvent::SpeedReturn: so.setFrameSpeed(return_motion_speed); break;
      case EEvent::Strike:
        strike(2, kStrikeAngle);
        m_iPhase = 2;
        break;
      case EEvent::JumpStrike:
        strike(3, 0.0f);
        m_iPhase = 2;
        m_Collision.m_CheckModule.m_iType &= ~0x1000;
        m_bWait = true;
        m_fWaitCount = 0.0f;
        // calc counts this many frames, 10 more than the sequence's last frame number, before it
        // starts the next appearance: a last frame of 40 gives 50.
        m_fWaitLimit = so.getLastFrame() + 10.0f;
        set_effect_water(true);
        jumpStruck = true;
        break;
      case EEvent::LastAir:
        if (m_bLastMember) {
          const s32* row2 = DataLethocerus_SeatVib[kLastMemberAirID];
          SpecialCtrlSetAir(row2[kSeatVibAirType], enemy_air_time_data[row2[kSeatVibAirTime]][0]);
        }
        break;
    }
  }
  switch (seq) {
    case ATTACK01_D:
    case ATTACK03_C:
    case ATTACK09_C:
      // The follow-up sequence is playing, so the strike is over. Phase 3 makes this run once, and
      // state 3 lets ebAnimLoopFunc start the next appearance at the loop's end.
      if (m_iPhase == 2) {
        m_iPhase = 3;
        m_iState = 3;
        endAttackUnlessNext5();
      }
      break;
    case ATTACK02_C:
      // The animation holds at its end: once it stops moving the strike is over.
      if (!jumpStruck && m_iPhase == 2 && m_Track.m_fFrameNow == so.getLastFrame()) {
        m_iPhase = 3;
        m_iState = 3;
        endAttackUnlessNext5();
      }
      break;
    case ATTACK02_D:
      if (m_iPhase == 2) {
        m_iPhase = 3;
        m_iState = 3;
        so.m_bHoldAtEnd = false;
        endAttackUnlessNext5();
      }
      break;
    default: break;
  }
}

void TEnemyLethocerus::ebAnimLoopFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  const int seq = so.getCurrentSequence();
  // Damage sequences are marked as looping in the table; the flag asks to move on to the queued
  // return after the first loop.
  if (so.getSequenceCategory(seq) == VRB_SEQ_CATEGORY_DAMAGE) so.m_bAdvanceNow = true;
  if (m_iState == 1) {
    if (seq == SWIM01 && m_iPhase == 1) so.setSequenceForce(WAIT02A, -1, 0);
  } else if (m_iState == 3) {
    switch (seq) {
      case RETURN01:
      case RETURN02:
      case ATTACK01_D:
      case ATTACK02_D:
      case ATTACK03_C:
      case ATTACK09_C: reinit(m_iActionNext, -1); break;
      case DAMAGE01:
      case DAMAGE02:
      case DAMAGE03: break;
      default: setTerminate(true); break;
    }
  }
}

// --- damage and death ---------------------------------------------------------

void TEnemyLethocerus::beginDamageFunc() {
  // States 3 to 7 are the way out and the attacks: a hit there does not interrupt them.
  if (m_iState >= 3 && m_iState <= 7) return;
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  so.clearStack();
  switch (m_iAction) {
    case 0:
    case 1:
      // Picks one of three, so DAMAGE01 to DAMAGE03 must stay next to each other in the sequence
      // table.
      so.requestSequence(DAMAGE01 + randomModLethocerusAI(3), -1);
      so.enqueueSequence(RETURN02);
      break;
    case 2:
      so.requestSequence(DAMAGE01 + randomModLethocerusAI(3), -1);
      so.enqueueSequence(RETURN01);
      break;
    case 3:
    case 4:
      if (canStartAttack()) {
        // Shot at while it may attack: it attacks at once instead.
        if (m_iAction == 3) {
          set_attack_sequence_AIFunc02_FAR();
        } else {
          set_attack_sequence_AIFunc02_TEST();
        }
        // Returning here skips the no-damage mode and the endAttack call below, which would cancel
        // the attack just begun.
        return;
      }
      so.requestSequence(RETURN02, -1);
      so.setFrameSpeed(return_motion_speed);
      break;
    default: break;
  }
  // No more damage until reinit turns the mode off for the next appearance.
  setNoDamageMode(true);
  if (inAttack()) m_Modules.m_AttackModule.endAttack();
  m_iState = 3;
  m_iPhase = 0;
}

void TEnemyLethocerus::decLifeFunc(float& damage) {
  // Outside the attacks damage is halved but is at least 1: 10 becomes 5, 1 stays 1.
  if (m_iState < 4 || m_iState > 7) damage = std::fmax(0.5f * damage, 1.0f);
}

void TEnemyLethocerus::beginDeathFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  // A wait still running could make calc call reinit on a dying bug.
  m_bWait = false;
  m_iState = 8;
  so.clearStack();
  const _sMatrix34& view = cameraPoseLethocerusAI();
  // The camera looks along its negative z axis, so minus the third column throws the bug away from
  // the viewer; with an identity camera that is 0.75 a frame towards -z. State 8 keeps the
  // transform from replacing it.
  m_vecVelocity = {-kDeathThrowLethocerusAI * view.m[0][2], -kDeathThrowLethocerusAI * view.m[1][2],
                   -kDeathThrowLethocerusAI * view.m[2][2]};
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  // A bug killed during its jump attack takes DEAD04 to DEAD06, so m_bFree must be read before it
  // is cleared below.
  so.requestSequence((move.m_bFree ? DEAD04 : DEAD01) + randomModLethocerusAI(3), -1);
  if (inAttack()) m_Modules.m_AttackModule.endAttack();
  so.m_bHoldAtEnd = false;
  move.m_bFree = false;
  m_Modules.m_LifeModule.m_iSecondLimit = 0;
  if (m_iGroupMemberNo >= 0) {
    // Leaving comes before the count, so 0 means no other member remains. A bug without a group
    // keeps false and fires no last blast.
    vrbGroupLeave(getGroupID(), m_iGroupKind, m_iGroupMemberNo);
    m_bLastMember = group_root == nullptr || group_root->get_group_member_num(getGroupID(), kKind) == 0;
  }
}
