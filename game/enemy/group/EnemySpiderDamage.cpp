// The spider's attack hooks, damage, death and sound codes.
#include <cmath>

#include "anim/Animation.h"
#include "game/enemy/group/EnemySpider.h"

using ov::_sSerial::_sVector3d;

namespace {
// Reacts to the attack, damage and death events of a spider by steering its modules. An attack
// start gives up the reserved attack position and may raise the camera priority. A hit turns the
// spider and then either lets a running attack go on or clears the sequence stack and ends
// approach and attack through the same helper that death uses. Death also stores the velocity the
// body is thrown with.
constexpr float kTurnOnHit = 40.0f * 0.017453292f;
// The action numbers index Action_Spider_NameTbl: 8 is ATTACK01, 11 DAMAGE_POSE, 12 DAMAGE_JC01
// and 22 DEATH.
constexpr int kActionAttack = 8;
constexpr int kActionDamage = 11;
constexpr int kActionDamageAir = 12;
constexpr int kActionDeath = 22;
constexpr u32 kDeathClearedCheckBit = 0x1000;
}  // namespace

// For the ground spider, 1 protects the jump from hits and 2 also the early landing. For every
// type, 3 keeps a running attack going and 4 leaves the sequence alone on any hit.
int TEnemySpiderBase::s_iDamageSeqChangeMode = 2;
// For a landing of 40 frames, a hit at frame 27 (0.675) is held off and one at frame 28 (0.7)
// breaks the attack.
float TEnemySpiderBase::s_fDamageSeqChangeRatio = 0.7f;
float TEnemySpiderBase::s_fDamageSeqChangeRatioWA = 0.5f;
float TEnemySpiderBase::s_fDeathSpdLength = 2.0f;
float TEnemySpiderBase::s_fDeathSpdY = 4.0f;

float TEnemySpiderBase::animationProgress() const {
  const VRBEnemySOModule& so = m_Modules.m_SOModule;
  const ixo::Animation* anim = so.getAnimation(so.getCurrentAnimation());
  // An animation of no frames has played to its end.
  if (anim == nullptr || anim->_frameCount == 0) return 1.0f;
  return anim->_currentFrame / static_cast<float>(anim->_frameCount);
}

void TEnemySpiderBase::beginAttackFunc() {
  setAIMode(ATTACK);
  m_Modules.m_SOModule.requestAction(kActionAttack, -1, false);
  unlockAttackPos();
  if (m_eType != TYPE_360AMENBO && m_bCamPrio) {
    m_Modules.m_CameraModule.setPriority(VRBEnemyCameraModule::kPriorityTop);
    m_Modules.m_CameraModule.m_iExtra = 0;
  }
  m_Modules.m_MoveModule.m_bFree = false;
}

void TEnemySpiderBase::endToAttackFunc() { m_Modules.m_CameraModule.resetPriority(); }
void TEnemySpiderBase::endAttackFunc() { m_Modules.m_CameraModule.resetPriority(); }

void TEnemySpiderBase::endAttack() {
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  move.setEnableCalcDependMatrix(false);
  if (m_Modules.m_AttackModule.isAttack()) m_Modules.m_AttackModule.endAttack();
  // Gravity is switched on again unless both flags already hold.
  if (!(move.m_bGravity && move.m_bGravityThisFrame)) move.setEnableGravity(true);
}

void TEnemySpiderBase::endApproachAndAttack() {
  if (m_Modules.m_AttackModule.isToAttack()) m_Modules.m_AttackModule.endToAttack();
  endAttack();
}

void TEnemySpiderBase::beginDamageFunc() {
  if (m_eAIMode == MISSILE_WAIT || m_eAIMode == MISSILE) return;
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  const bool left = dot(m_Collision.m_vecHitDir, so.getVecLeft()) > 0.0f;
  move.m_vRot.y += left ? kTurnOnHit : -kTurnOnHit;
  // Stored before hold can zero the move, so the direction survives a hit that is held off.
  m_vecDamageDir = {move.m_vMove.x, 0.0f, move.m_vMove.z};
  if (s_iDamageSeqChangeMode == 4) return;
  if (m_Modules.m_AttackModule.isAttack()) {
    if (s_iDamageSeqChangeMode == 3) return;
    const int seq = so.getCurrentSequence();
    // Stops the spider and also cancels the turn just added above.
    const auto hold = [&](bool skipDamage) {
      move.m_vMove = _sVector3d::zero;
      move.m_vRot = _sVector3d::zero;
      if (skipDamage) setBeginDamageCtrlBit(1);
    };
    if (m_eType == TYPE_SPIDER) {
      // The jump is never broken; the landing only late in its animation.
      if (s_iDamageSeqChangeMode == 2 && seq >= 19 && seq <= 22 && animationProgress() < s_fDamageSeqChangeRatio) {
        hold(true);
        return;
      }
      if ((s_iDamageSeqChangeMode == 1 || s_iDamageSeqChangeMode == 2) && seq >= 13 && seq <= 18) {
        hold(true);
        return;
      }
    } else if (m_eType == TYPE_WA) {
      // Unlike hold, this return keeps the move and the turn while the sequence plays on.
      if (seq >= 22 && seq <= 29) return;
      if (seq >= 34 && seq <= 37 && animationProgress() < s_fDamageSeqChangeRatioWA) {
        hold(false);
        return;
      }
    }
  }
  // Reached with no attack running or with one that may be broken.
  so.clearStack();
  const int action = move.m_bOnGround ? kActionDamage : kActionDamageAir;
  switch (m_eType) {
    case TYPE_SPIDER:
      m_iWalkSeq = left ? 3 : 2;
      so.requestAction(action, -1, false);
      break;
    case TYPE_WA:
      m_iWalkSeq = left ? 7 : 6;
      so.requestAction(action, -1, false);
      break;
    case TYPE_WB: so.requestAction(action, -1, false); break;
    // No action is requested here, only the sequence number: in the 360 table 7 is DAMAGE_P04_R
    // and 6 DAMAGE_P04_L.
    case TYPE_360:
    case TYPE_360P:
    case TYPE_SPIDER5: m_iWalkSeq = left ? 7 : 6; break;
    default: break;
  }
  endApproachAndAttack();
}

void TEnemySpiderBase::beginDeathFunc() { beginDeathWith(s_fDeathSpdLength, s_fDeathSpdY); }

void TEnemySpiderBase::beginDeathWith(float speedLength, float speedY) {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  endApproachAndAttack();
  if (m_sight.sights != nullptr) m_sight.del();
  so.clearSequenceRequest();
  so.clearStack();
  // Requested after the two clears, which would otherwise drop it.
  so.requestAction(kActionDeath, -1, false);
  const AIMODE before = m_eAIMode;
  setAIMode(DEATH);
  if (before == DEATH) m_iAIModeCnt = 0;
  unlockAttackPos();
  if (m_bCamPrio) m_Modules.m_CameraModule.setPriority(m_eType == TYPE_SPIDER ? 1 : 0);
  m_Collision.m_CheckModule.m_iFlags &= ~static_cast<s32>(kDeathClearedCheckBit);
  const _sVector3d dir = m_Modules.m_LifeModule.m_vDamageDir;
  const float len2 = dot(dir, dir);
  if (len2 > kTinyLength2) {
    // Scales the direction to the wanted speed: (3, 0, 4) has length 5, so a speed of 2 gives
    // (1.2, 0, 1.6). The branch keeps a near-zero length out of the division.
    m_vecDeathVel = dir * (speedLength / std::sqrt(len2));
    move.m_vMove += m_vecDeathVel;
  } else {
    m_vecDeathVel = _sVector3d::zero;
  }
  // Added after m_vMove took its share, so the upward part is in m_vecDeathVel alone.
  m_vecDeathVel.y += speedY;
  move.m_bFree = false;
  m_vecDeathRot = _sVector3d::zero;
}

int TEnemySpiderBase::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) { return getSoundCodeFor(item); }

// An item without a code here gives -1.
int TEnemySpiderBase::getSoundCodeFor(VRBEnemySoundModule::ITEM_SE item) {
  switch (item) {
    case VRBEnemySoundModule::SE_FIRST: return 0xff4403;
    case VRBEnemySoundModule::SE_ATTACK: return 0x12b4406;
    case VRBEnemySoundModule::SE_ATTACK_HIT: return 0x4131800;
    case VRBEnemySoundModule::SE_HIT: return 0xff4811;
    case VRBEnemySoundModule::SE_HIT_STAGE1:
    case VRBEnemySoundModule::SE_HIT_STAGE2: return 0xff4407;
    case VRBEnemySoundModule::SE_DEATH: return 0xff440e;
    default: return -1;
  }
}
