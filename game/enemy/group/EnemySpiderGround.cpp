// The ground spider: its action table, the speeds and follow-ups of a
// chosen sequence, the gait at each walk loop, and its factories.
#include "game/enemy/group/EnemySpiderGround.h"

#include <cmath>

#include "engine/math/Random.h"
#include "engine/runtime/System.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/group/EnemySpiderData.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// Chooses and paces the ground spider's sequences. Act2Seq turns an action number into a sequence
// number, and esbProcessSequenceFunc takes a sequence number and sets its frame speed or queues
// what follows it. m_iWalkSeq links the rest: the constructor starts it at forward,
// esbAnimLoopFunc updates it as a loop ends, and action 2 reads it.
float TEnemySpider::s_fBodyColliRadius = 12;

namespace {

// Sequences of the ground spider's data set.
enum : int {
  kWait = 0,
  kWalkForward = 1,
  kPoseP04 = 2,
  kPoseP04R = 3,
  kWalkL = 4,
  kWalkR = 5,
  kWalkBackward = 6,
  kRun = 7,
  kTurnRight = 8,
  kTurnLeft = 9,
  kStartBack = 13,
  kStartL01 = 15,
  kStartL02 = 16,
  kStartR01 = 17,
  kStartR02 = 18,
  kCatch = 19,
  kHit = 23,
  kThrownRelease = 30,
  kPoseFirst = 34,
  kPoseCount = 6,
  kJump = 40,
  kDirectedFirst = 41,
  kDirectedCount = 12,
  kDeadS01 = 64,
};

// Actions with a fixed sequence ({action, sequence}); the others follow a
// rule.
struct ActionRow {
  int action, sequence;
};
// Searched before the switch in Act2Seq, so an action listed here would hide a case of the same
// number there.
constexpr ActionRow kFixed[] = {
    {1, kWait}, {3, kWalkBackward}, {4, kTurnRight}, {5, kTurnLeft}, {6, kRun}, {9, kRun}, {12, kJump},
    {13, 41},   {14, 42},           {15, 43},        {16, 44},       {17, 47},  {18, 48}, {19, 49},  {20, 50},
};

bool isWalk(int s) { return s == kWalkForward || s == kWalkL || s == kWalkR || s == kWalkBackward; }
}  // namespace

TEnemySpider::TEnemySpider(const _sMatrix34& matrix, const VRBEnemyOptionData* option)
    : TEnemySpiderBase(TYPE_SPIDER, SpiderData[TYPE_SPIDER], matrix, option) {
  m_iWalkSeq = kWalkForward;
  m_Modules.m_BodyModule.initSphere(s_fBodyColliRadius);
}

int TEnemySpider::Act2Seq(int action) {
  for (const ActionRow& row : kFixed) {
    if (row.action == action) return row.sequence;
  }
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  switch (action) {
    case 2:
      return m_iWalkSeq;
    case 8: {
      const SSide side = sideOf();
      if (side.front) return kStartBack;
      const bool odd = (ov::_sSystem::ulCount & 1u) != 0;
      const int start = side.sign < 0 ? (odd ? kStartL01 : kStartL02) : (odd ? kStartR01 : kStartR02);
      // Even from the side, a roll below the ratio takes the front start; otherwise the side picks
      // left or right and the system count's lowest bit picks the variant.
      return ov::_sRandom::getRandMT_F32() < s_fRatioFrontAttackInSide ? kStartBack : start;
    }
    case 10:
      return kDirectedFirst + static_cast<int>(ov::_sRandom::getRandMT_U32() % kDirectedCount);
    case 11: {
      // A pose already kept wins over a new draw, which gives 34 to 39, just short of kJump at 40.
      const int kept = keptDamagePose(kPoseFirst, kPoseCount);
      return kept >= 0 ? kept : kPoseFirst + static_cast<int>(ov::_sRandom::getRandMT_U32() % kPoseCount);
    }
    case 22:
      return kDeadS01 + static_cast<int>(ov::_sRandom::getRandMT_U32() & 1u);
    default: {
      const int current = so.getCurrentSequence();
      return isWalk(current) ? current : kWait;
    }
  }
}

void TEnemySpider::esbProcessSequenceFunc(int sequence) {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (isWalk(sequence)) {
    so.requestFrameSpeed(m_vecMove.z * m_fMotSpeed, sequence);
  } else if (sequence == kTurnRight || sequence == kTurnLeft) {
    so.requestFrameSpeed(m_vecRot.y * m_fMotSpeed, sequence);
  } else if (sequence >= kStartBack && sequence <= kStartR02) {
    // The attack runs start, catch, hit and the thrown release.
    const int r = static_cast<int>(ov::_sRandom::getRandMT_U32() % 3u);
    // One draw serves all three so that the parts match: r = 1 queues 20, 24 and 31. Separate
    // draws could pair a catch with another variant's hit, and the hit's attack type and angle
    // depend on its number.
    so.enqueueSequence(kCatch + r);
    so.enqueueSequence(kHit + r);
    so.enqueueSequence(kThrownRelease + r);
  }
}

void TEnemySpider::esbAnimLoopFunc() {
  const int current = m_Modules.m_SOModule.getCurrentSequence();
  if (isWalk(current)) {
    const SSide side = sideOf();
    // This only stores the gait; the playing sequence stays until action 2 asks for it. A backward
    // walk also lands here and leaves a forward or sideways gait.
    m_iWalkSeq = side.front ? kWalkForward : side.sign < 0 ? kWalkL : kWalkR;
  } else if (current == kPoseP04 || current == kPoseP04R) {
    m_iWalkSeq = kWalkForward;
  }
}

VRBEnemyBase* new_Spider(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  return new TEnemySpider(matrix, option);
}

VRBEnemyBase* new_Spider(const _sVector3d& position, const VRBEnemyOptionData* option) {
  return new_Spider(gEnemyManager_getCreateMatrixFromPos(position), option);
}
