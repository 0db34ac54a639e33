// The spider's AI: the mode, whether it may start an action, the walk to a
// point, the eased leg speed, the state machine of a frame and the actions
// and sequences it asks for.
#include <algorithm>
#include <cmath>

#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemySpider.h"
#include "game/player/Vehicle.h"

using ov::_sSerial::_sVector3d;

namespace {
constexpr float kAngleToRadian = 3.14159265f / 32768.0f;
constexpr float kArrival = 10.0f;
constexpr float kArrivalAmenbo = 30.0f;  // the amenbo glides in
constexpr float kNearPush = 30.0f;       // a near target is pushed ahead to this
constexpr int kLongMoveFrames = 300;
constexpr float kLongMoveArrival2 = 10.0f;  // squared, after a long move
constexpr float kApproachPush = 0.3f;       // along the base direction, of the horizontal distance
constexpr float kHeadHeight = 10.0f;        // the sight line to the camera starts this far up
constexpr float kDstDistPlus = 40.0f;
constexpr float kReachMargin = 5.0f;  // the approach point lies this far inside the attack reach
constexpr float kMoveThreshold = 0.01f;
constexpr int kActionWalk = 2, kActionWalkBack = 3, kActionTurnLeft = 4, kActionTurnRight = 5;
constexpr int kPriorityAppear = 0;
constexpr int kPriorityAppearAttack = 5;

_sVector3d spiderHorizontal(const _sVector3d& v) { return {v.x, 0.0f, v.z}; }
}  // namespace

TEnemySpiderBase::AIMODE TEnemySpiderBase::setAIMode(AIMODE mode) {
  const AIMODE old = m_eAIMode;
  if (old == DEATH || mode == old) return old;
  m_eAIMode = mode;
  m_iAIModeCnt = 0;
  return old;
}

bool TEnemySpiderBase::isEnableAction() const {
  const VRBEnemySOModule& so = m_Modules.m_SOModule;
  const bool acting = so.isInAction() && so.getCurrentActionPriority() > 0;
  return !acting && m_Modules.m_MoveModule.m_bOnGround;
}

void TEnemySpiderBase::setMotSpeedTimesOffset(float offset, float) {
  const float v = g_pVehicle != nullptr ? length(g_pVehicle->m_vVelocity) : 0.0f;
  const float target = offset / 26.0f + v / 1.2037038f;
  m_fMotSpeed += 0.05f * (target - m_fMotSpeed);
}

float TEnemySpiderBase::signedDistance(const _sVector3d& point) const {
  const _sVector3d& pos = m_Modules.m_MoveModule.m_vPos;
  const float dx = point.x - pos.x, dz = point.z - pos.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  const _sVector3d dir = d > kTinyLength2 ? _sVector3d{dx / d, 0.0f, dz / d} : _sVector3d{dx, point.y - pos.y, dz};
  const _sVector3d& front = m_Modules.m_SOModule.getVecFront();
  return front.x * dir.x + front.z * dir.z > 0.0f ? d : -d;
}

float TEnemySpiderBase::waitSpeedOffset(float s) {
  const float v = std::clamp(s * 0.1f, -20.0f, 40.0f);
  return v < 0.0f ? v - 120.0f : v;
}

float TEnemySpiderBase::approachSpeedOffset(float s) {
  const float v = std::clamp(s * 0.5f, -20.0f, 40.0f);
  return v < 0.0f ? v - 20.0f : v;
}

bool TEnemySpiderBase::AImoveToWorldPos(const _sVector3d& target, bool forwardOnly) {
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  const bool free360 = move.getTransformMode() == VRBEnemyMoveModule::TRANSFORM_360;
  _sVector3d d = target - move.m_vPos;
  if (!free360) d.y = 0.0f;
  const float distance = length(d);
  const float r = m_eType == TYPE_360AMENBO ? kArrivalAmenbo : kArrival;
  bool arrived;
  switch (m_eAIMode) {
    case TO_ATTACK:
    case ATTACK: arrived = distance < r; break;
    case MOVE_TO_TARGET:
      arrived = distance < r;
      if (!arrived && free360 && m_iAIModeCnt > kLongMoveFrames) {
        const _sVector3d& up = m_Modules.m_SOModule.getVecUp();
        const _sVector3d flat = d - up * dot(d, up);
        arrived = dot(flat, flat) < kLongMoveArrival2;
      }
      break;
    default: arrived = move.isDeltaDistance(distance); break;
  }
  if (arrived) {
    if (m_eType == TYPE_360AMENBO) m_vecMove.z = m_vecMoveScale.z * m_fMoveSpeedRate;
    return true;
  }
  _sVector3d steer = target;
  if (forwardOnly) {
    // A target behind along the base direction is not walked to: the
    // spider steers to its line across and, within the push distance of
    // that line, turns its back to the target (still facing ahead), so
    // that the leg speed, negative for a target behind, backs it straight
    // onto it. Steering only across there, a spider facing the riders
    // with its target straight behind zig-zagged across the line for
    // ever, and one facing ahead backed away from the line it leant to.
    const _sVector3d b = *gEnemyManager_getBaseDirection();
    const float along = dot(d, b);
    const _sVector3d left = along < 0.0f ? d - b * along : d;
    const float across = length(left);
    if (along < 0.0f && across < kNearPush) {
      steer = move.m_vPos - d;
    } else {
      steer = move.m_vPos + left;
      if (distance < kNearPush) steer = steer + b * (kNearPush - distance);
    }
  }
  const ov::_sSerial::_sMatrix34* root = m_Modules.m_SOModule.getWorldMatrix(0);
  const int a = root != nullptr ? getAngleDiff(root, &steer) : 0;
  m_vecMove.z = m_vecMoveScale.z * m_fMoveSpeedRate;
  const int limit = m_Modules.m_AttackModule.m_iToAttackFrames * 16 + m_iTurnLimit + m_iAIModeCnt;
  move.m_vRot.y += static_cast<float>(std::clamp(a, -limit, limit)) * kAngleToRadian;
  return false;
}

bool TEnemySpiderBase::AImoveToAttackPos(bool forwardOnly) {
  return AImoveToWorldPos(*gEnemyManager_getAttackPosition(std::max(m_iAttackPos, 0)), forwardOnly);
}

void TEnemySpiderBase::waitAtAttackPos(bool mayApproach) {
  setMotSpeedTimesOffset(10.0f, 0.0f);
  lockAttackPos();
  // Position -1 (none free) walks toward position 0; the manager has no
  // range check, so nothing outside 0 to 19 is asked for.
  if (m_iAttackPos < 0) {
    AImoveToWorldPos(*gEnemyManager_getAttackPosition(0), true);
    return;
  }
  const _sVector3d target = *gEnemyManager_getAttackPosition(m_iAttackPos);
  const bool arrived = mayApproach && AImoveToAttackPos(false);
  setMotSpeedTimesOffset(waitSpeedOffset(signedDistance(target)), 0.0f);
  AImoveToWorldPos(target, true);
  if (mayApproach && arrived && isInScreen(&m_Modules.m_MoveModule.m_vPos, 0, 0, -1, 0.0f) &&
      gEnemyManager_canToAttack(this)) {
    m_Modules.m_AttackModule.beginToAttack();
  }
}

void TEnemySpiderBase::approach() {
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  const _sVector3d camera = *gEnemyManager_getCamPos();
  const _sVector3d b = *gEnemyManager_getBaseDirection();
  const float h = length(spiderHorizontal(camera - move.m_vPos));
  _sVector3d t = camera + m_vecDstOffset + b * (kApproachPush * h);
  if (m_Collision.m_CheckModule.getCollisionV(t) != 0) t = *vrbGetColliPosRef();
  // The push ahead leads a moving ride; for a spider ahead of a ride that
  // stands it carries the point out to about 1.43 times the stand-off,
  // beyond the reach below, where a spider that has arrived would wait for
  // ever. The point is kept inside the reach by the arrival radius and a
  // margin.
  const float reach = kDstDistPlus + m_fDstDistPlus;
  const _sVector3d fromCamera = t - camera;
  const float far = length(fromCamera), inside = reach - kArrival - kReachMargin;
  if (far > inside) t = camera + fromCamera * (inside / far);
  const float s = signedDistance(t);
  setMotSpeedTimesOffset(approachSpeedOffset(s), 0.0f);
  const bool arrived = AImoveToWorldPos(t, true);
  if (!arrived && s > s_fAttackDistance) return;
  if (!move.m_bOnGround || !gEnemyManager_canInAttack(this)) return;
  const _sVector3d toCamera = camera - move.m_vPos;
  if (dot(toCamera, toCamera) >= reach * reach) return;
  VRBEnemyAttackModule& attack = m_Modules.m_AttackModule;
  if (!isInScreen(&move.m_vPos, 0, 0, -1, 0.0f)) {
    if (attack.isToAttack()) attack.endToAttack();
    setAIMode(TO_WAIT);
    return;
  }
  const _sVector3d head = move.m_vPos + _sVector3d{0.0f, kHeadHeight, 0.0f};
  if (m_Collision.m_CheckModule.getCollisionL(camera, head) != 0) return;  // a wall: next frame
  if (attack.isToAttack()) attack.endToAttack();
  attack.beginAttack();
}

void TEnemySpiderBase::ebProcessAIFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  switch (m_eAIMode) {
    case NONE:
    case TO_WAIT:
      if (m_bWalkAway) {
        setAIMode(WALKAWAY);
      } else {
        waitAtAttackPos(true);
      }
      break;
    case TO_ATTACK:
      if (m_bWalkAway) {
        setAIMode(WALKAWAY);
      } else {
        approach();
      }
      break;
    case ATTACK:
      if (!so.isInAction()) {
        endAttack();
        setAIMode(TO_WAIT);
      }
      break;
    case DEATH: endApproachAndAttack(); break;
    case WALKAWAY: waitAtAttackPos(false); break;
    case APPEAR:
      if (m_bCamPrio) m_Modules.m_CameraModule.setPriority(kPriorityAppear);
      if (so.getCurrentSequenceCategory() != VRB_SEQ_CATEGORY_SHOW) setAIMode(TO_WAIT);
      break;
    case APPEARATTACK:
      if (m_bCamPrio) m_Modules.m_CameraModule.setPriority(kPriorityAppearAttack);
      if (so.getCurrentSequenceCategory() != VRB_SEQ_CATEGORY_APPEAR_ATTACK) setAIMode(TO_WAIT);
      break;
    default: break;  // driven by the variants and the missile flight
  }
  ++m_iAIModeCnt;
  ++m_iAICnt;
}

void TEnemySpiderBase::ebProcessActionFunc() {
  if (!isEnableAction()) return;
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_vecMove.z > kMoveThreshold) {
    so.requestAction(kActionWalk, 0, false);
  } else if (m_vecMove.z < -kMoveThreshold) {
    so.requestAction(kActionWalkBack, 0, false);
  } else if (m_vecRot.y > kMoveThreshold) {
    so.requestAction(kActionTurnRight, 0, false);
  } else if (m_vecRot.y < -kMoveThreshold) {
    so.requestAction(kActionTurnLeft, 0, false);
  }
}

void TEnemySpiderBase::ebProcessSequenceFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  const int action = so.getActionForSequence();
  const int priority = so.getActionForSequencePriority();
  const int seq = Act2Seq(action);
  so.requestSequence(seq, -1);
  so.requestSequenceAction(seq, action, priority);
  so.clearActionForSequence();
  esbProcessSequenceFunc(seq);
}
