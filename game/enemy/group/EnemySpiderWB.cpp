// Water spider B: its action table, the follow-ups of its attack starts,
// the gait at each walk loop, the steps' pushes and their slide, and its
// factories.
#include "game/enemy/group/EnemySpiderWB.h"

#include <cmath>

#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpiderData.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

float TEnemySpiderWB::s_fNormalStepSpdZ = 3;
float TEnemySpiderWB::s_fSideStepSpdZ = 1.8f;
float TEnemySpiderWB::s_fSideStepSpdX = 5;
float TEnemySpiderWB::s_fRatioJump = 0.02f;
float TEnemySpiderWB::s_fRatioSideStep = 0.5f;
float TEnemySpiderWB::s_fRatioSideStepCont = 0.8f;
float TEnemySpiderWB::s_fFriction = 0.05f;

namespace {
// Sequences of water spider B's data set.
enum : int {
  kWbWait = 0,
  kWbWalk = 1,
  kWbWalkL = 2,
  kWbWalkR = 3,
  kWbJump = 4,
  kWbStart01L = 11,
  kWbStart01R = 12,
  kWbStart02L = 13,
  kWbStart02R = 14,
  kWbStartFront = 15,  // 15 to 17
  kWbStartLast = 17,
  kWbCatchHitAfter = 7,  // the catch-and-hit of a start
  kWbReleaseAfter = 14,  // and its release
  kWbPoseFirst = 32,
  kWbPoseCount = 8,
  kWbDeadFirst = 40,
};
constexpr float kWbStepFrame = 6;

bool isWbWalk(int s) { return s >= kWbWalk && s <= kWbWalkR; }
}  // namespace

TEnemySpiderWB::TEnemySpiderWB(const _sMatrix34& matrix, const VRBEnemyOptionData* option)
    : TEnemySpiderBase(TYPE_WB, SpiderData[TYPE_WB], matrix, option) {
  m_iWalkSeq = kWbWalk;
  if (VRBEnemyCollisionCheckModule* check = m_Modules.m_pCheckModule) check->m_iType |= kWaterSurface;
}

int TEnemySpiderWB::Act2Seq(int action) {
  switch (action) {
    case 2:
      return m_iWalkSeq;
    case 6:
    case 9:
      return kWbJump;
    case 8: {
      const SSide side = sideOf();
      if (side.front) return kWbStartFront + static_cast<int>(ov::_sRandom::getRandMT_U32() % 3u);
      const bool odd = (ov::_sSystem::ulCount & 1u) != 0;
      const int start = side.sign < 0 ? (odd ? kWbStart01R : kWbStart02R) : (odd ? kWbStart01L : kWbStart02L);
      if (ov::_sRandom::getRandMT_F32() < s_fRatioFrontAttackInSide) {
        return kWbStartFront + static_cast<int>(ov::_sRandom::getRandMT_U32() % 3u);
      }
      return start;
    }
    case 11: {
      const int kept = keptDamagePose(kWbPoseFirst, kWbPoseCount);
      return kept >= 0 ? kept : kWbPoseFirst + static_cast<int>(ov::_sRandom::getRandMT_U32() & 7u);
    }
    case 12:
      return kWbPoseFirst + static_cast<int>(ov::_sRandom::getRandMT_U32() & 7u);
    case 22:
      return kWbDeadFirst + static_cast<int>(ov::_sRandom::getRandMT_U32() & 3u);
    default:
      return kWbWait;
  }
}

void TEnemySpiderWB::esbProcessSequenceFunc(int sequence) {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (isWbWalk(sequence)) {
    so.requestFrameSpeed(m_fMotSpeed * m_vecMove.z, sequence);
  } else if (sequence >= kWbStart01L && sequence <= kWbStartLast) {
    so.enqueueSequence(sequence + kWbCatchHitAfter);
    so.enqueueSequence(sequence + kWbReleaseAfter);
  }
}

void TEnemySpiderWB::esbAnimLoopFunc() {
  const int current = m_Modules.m_SOModule.getCurrentSequence();
  if (current < kWbWalk || current > kWbJump) return;
  if (current == kWbJump) {
    m_iWalkSeq = kWbWalk;
    return;
  }
  const float u = ov::_sRandom::getRandMT_F32();
  if (current == kWbWalk) {
    if (u < s_fRatioJump) {
      m_iWalkSeq = kWbJump;
    } else if (u < s_fRatioSideStep) {
      m_iWalkSeq = (ov::_sSystem::ulCount & 1u) == 0 ? kWbWalkL : kWbWalkR;
    }
    return;
  }
  // Side steps zig-zag until the straight walk comes back.
  const int other = current == kWbWalkL ? kWbWalkR : kWbWalkL;
  m_iWalkSeq = u < s_fRatioSideStepCont ? other : kWbWalk;
}

// A step played backwards (the leg speed negative, backing onto a target
// behind) pushes back by the same amount, as it passes its frame going
// back: pushed ahead, a spider backing towards the riders walked away.
// The glide after a push runs no faster than the push itself: legs played
// several times their speed (backing onto a target behind) step again
// long before a glide has died out, and the pushes piled up into a slide
// of ten units a frame that carried the spider far past its target and
// off the ground.
void TEnemySpiderWB::processWalkTranslation() {
  const VRBEnemySOModule& so = m_Modules.m_SOModule;
  const bool backwards = so.getFrameSpeed() < 0.0f;
  if (!(backwards ? so.isCurrentFrameBackwards(kWbStepFrame) : so.isCurrentFrame(kWbStepFrame))) return;
  const float way = backwards ? -1.0f : 1.0f;
  const int current = so.getCurrentSequence();
  _sVector3d push = _sVector3d::zero;
  if (current == kWbWalk || current == kWbJump) {
    push = so.getVecFront() * (s_fNormalStepSpdZ * way);
  } else if (current == kWbWalkL || current == kWbWalkR) {
    const float side = current == kWbWalkL ? 1.0f : -1.0f;
    push = (so.getVecFront() * s_fSideStepSpdZ + so.getVecLeft() * (s_fSideStepSpdX * side)) * way;
  } else {
    return;
  }
  m_vecStepVel += push;
  const float most = length(push), glide = length(m_vecStepVel);
  if (glide > most) m_vecStepVel *= most / glide;
}

void TEnemySpiderWB::esbProcessMotionFunc() {
  m_vecStepVel.y = 0;
  m_Modules.m_MoveModule.m_vMove += m_vecStepVel;
  if (std::sqrt(dot(m_vecStepVel, m_vecStepVel)) > s_fFriction) {
    m_vecStepVel *= 1.0f - s_fFriction;
  } else {
    m_vecStepVel = _sVector3d::zero;
  }
}

VRBEnemyBase* new_SpiderWaterB(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  return new TEnemySpiderWB(matrix, option);
}

VRBEnemyBase* new_SpiderWaterB(const _sVector3d& position, const VRBEnemyOptionData* option) {
  return new_SpiderWaterB(gEnemyManager_getCreateMatrixFromPos(position), option);
}
