// Horsefly flight: where a horsefly wants to be (its aim), the frame of
// reference it moves with, the escape from shots, steering, keeping in line
// behind the member in front, the wall bounce and the dive at the players.
#include <cmath>
#include <iterator>

#include "engine/math/Math2.h"
#include "engine/math/Random.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionData.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyHorsefly.h"
#include "game/player/Player.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/stage/VehicleAlly.h"
#include "platform/arcade/input/Interface.h"

using ov::_sSerial::_sVector3d;
using Fly = TEnemyHorsefly;
using Manager = TEnemyHorseflyGroupManager;

namespace {
// The same small bound serves three kinds of value: a length in beginEscape, a squared length in
// steer and a progress ratio in calcAttackApproach.
constexpr float kEpsilonHorseflyFlight = 1.1920929e-7f;
constexpr float kJitter = 10.0f;
constexpr float kEscapeDistance = 30.0f;
constexpr float kVehicleRise1 = 23.0f, kVehicleRise2 = 15.0f;
constexpr float kVehicleTrail = 30.0f;  // frames of the vehicle's motion behind it, once groups fly
constexpr float kDiveWeight = 0.1f;
constexpr float kDiveFrom = 0.5f;

// Draws separately for x, y and z, so the shift has no fixed direction. A draw of 0.25 gives -10 +
// 20 * 0.25 = -5, and a draw of 0.5 leaves the axis where it was.
void jitter(_sVector3d* p) {
  p->x += -kJitter + 2 * kJitter * ov::_sRandom::getRandMT_F32();
  p->y += -kJitter + 2 * kJitter * ov::_sRandom::getRandMT_F32();
  p->z += -kJitter + 2 * kJitter * ov::_sRandom::getRandMT_F32();
}

_sVector3d screenPoint(float x, float y, float depth) {
  _sVector3d p;
  VRBEnemyBase::getUnProjectXYZ(&p, x, y, depth, -1, nullptr);
  return p;
}

_sVector3d pointerPoint() {
  return screenPoint(static_cast<float>(_sInterface::getMousePosX()), static_cast<float>(_sInterface::getMousePosY()),
                     Fly::s_fPosTgtZ);
}

// Gives zero when there is no vehicle, so callers can add the result without a test of their own.
_sVector3d rideMotion() { return g_pVehicle != nullptr ? g_pVehicle->m_vVelocity : _sVector3d::zero; }

// Shortens a vector that is too long and keeps its direction; a shorter one comes back unchanged.
// (30, 40, 0) has length 50, so a limit of 10 scales it by 0.2 to (6, 8, 0).
_sVector3d clampLength(const _sVector3d& v, float limit) {
  const float l = length(v);
  return l > limit && l > 0 ? v * (limit / l) : v;
}

// The enemy under the handle, or null when the task is gone or no enemy.
VRBEnemyBase* enemyOf(u32 handle) {
  auto* task = static_cast<ov::_sTask*>(ov::_sIdManager::get(handle));
  return task != nullptr ? dynamic_cast<VRBEnemyBase*>(task) : nullptr;
}

// The aims, one row each: the target while the aim is in force, and the
// target a free horsefly takes from it as its base aim while the aim in
// force is AIMPOS_NONE. Null: the target stays as it was.
using AimStep = void (*)(Fly&);

void toPointer(Fly& f) { f.m_vecTgtPos = pointerPoint(); }
void toScreenAtScriptDepth(Fly& f) { f.m_vecTgtPos = screenPoint(f.m_vecAim.x, f.m_vecAim.y, Fly::s_fPosTgtZ); }
void toScreenAtAimDepth(Fly& f) { f.m_vecTgtPos = screenPoint(f.m_vecAim.x, f.m_vecAim.y, f.m_vecAim.z); }
// The motion is added to m_vecAim itself, so it builds up from call to call. calcTarget does the
// same for points still in the queue, and it takes this aim out before that loop, so the point is
// carried once per call both before and after it comes into force.
void toCarriedPoint(Fly& f) {
  _sVector3d base;
  f.getOffsetSpd(f.m_eAimTypeBase, &base);
  f.m_vecAim += base;
  f.m_vecTgtPos = f.m_vecAim;
}
void toOptionPoint(Fly& f) {
  f.m_vecTgtPos = f.m_vecOptionParam;
  jitter(&f.m_vecTgtPos);
}
// Keeps the last two vehicle positions. Their difference is the vehicle's motion between calls,
// which getOffsetSpd and calcTarget read later, so the old position must be saved before the new
// one is fetched.
void toVehicle(Fly& f) {
  f.m_vecAllyPosOld = f.m_vecAllyPos;
  f.m_vecAllyPos = TVehicleAlly::getVecPos();
  _sVector3d t = f.m_vecAllyPos;
  t.y += kVehicleRise1;
  t.y += kVehicleRise2;
  const Manager* manager = Manager::s_pEnemyHorseflyGroupManager;
  // Old minus new points backwards. A vehicle that moved 2 units since the last call puts the
  // target 60 units behind it.
  if (manager != nullptr && !manager->m_listGroup.empty()) t += kVehicleTrail * (f.m_vecAllyPosOld - f.m_vecAllyPos);
  jitter(&t);
  f.m_vecTgtPos = t;
}
void toEnemy(Fly& f) {
  const VRBEnemyBase* enemy = enemyOf(f.m_idTgtEnemy);
  // With the enemy gone the last target stands, so the horsefly goes on to where the enemy was
  // last seen.
  if (enemy == nullptr || enemy->m_pModules == nullptr) return;
  f.m_vecTgtPos = enemy->m_pModules->m_MoveModule.m_vPos + f.m_vecTgtEnemyOffset;
}
void toCamera(Fly& f) {
  const _sVector3d* camera = gEnemyManager_getCamPos();
  if (camera != nullptr) f.m_vecTgtPos = *camera;
}
void toBehind(Fly& f) {
  f.m_vecTgtPos = *gEnemyManager_getAttackPosition(0) + f.m_vecOptionParam;
  jitter(&f.m_vecTgtPos);
}
// Adds to the target instead of setting it, so the target keeps moving off by the frame's motion
// plus m_vecFlyAway.
void toReceding(Fly& f) {
  _sVector3d base;
  f.getOffsetSpd(f.m_eAimTypeBase, &base);
  f.m_vecTgtPos += base + f.m_vecFlyAway;
}

// calcTarget picks a row by using the aim type as the index, so a new aim type needs its row at
// the matching place. A null step is skipped by the caller.
struct AimRow {
  Fly::AIMPOS_TYPE type;
  AimStep inForce;  // AIMPOS_NONE's own row is the group or the base aim
  AimStep asBase;
};
// aim type                  target when in force    target as base aim
constexpr AimRow kAims[] = {
    {Fly::AIMPOS_NONE, nullptr, toPointer},
    {Fly::AIMPOS_2D, toScreenAtScriptDepth, toPointer},
    {Fly::AIMPOS_3D, toCarriedPoint, toOptionPoint},
    {Fly::AIMPOS_3DOFFSET_ABS, nullptr, nullptr},
    {Fly::AIMPOS_3DOFFSET_CAM, nullptr, nullptr},
    {Fly::AIMPOS_MOUSE, toPointer, toPointer},
    {Fly::AIMPOS_VEHICLE, nullptr, toVehicle},
    {Fly::AIMPOS_ENEMY, toEnemy, toEnemy},
    {Fly::AIMPOS_PLAYER, toScreenAtAimDepth, toCamera},
    {Fly::AIMPOS_BACK, nullptr, toBehind},
    {Fly::AIMPOS_FLYAWAY, toReceding, toPointer},
};
static_assert(std::size(kAims) == Fly::AIMPOS_NUM, "one row per aim type");
// Runs while compiling: a row out of place stops the build instead of sending a horsefly to
// another aim's target.
constexpr bool rowsInOrder() {
  for (int i = 0; i < Fly::AIMPOS_NUM; ++i) {
    if (kAims[i].type != i) return false;
  }
  return true;
}
static_assert(rowsInOrder(), "row i is aim type i");

// A script may name any base aim: unknown ones take the pointer point.
const AimRow& baseRow(int type) { return type >= 0 && type < Fly::AIMPOS_NUM ? kAims[type] : kAims[0]; }
}  // namespace

// The cheap refusals come first, and offset is handed on only in the last test, so after an early
// false it holds whatever the caller put there. beginEscape takes offset as pointing from the
// horsefly toward the shot.
bool Fly::isReadyToEscape(_sVector3d& offset) {
  if (m_bEscape || m_iEscapeItvl < s_iEscapeItvlTimer) return false;
  if (m_pGroup != nullptr && !m_pGroup->isEnableEscape()) return false;
  return acpPlayer::getDistToNearestBullet(m_vecPos, offset) < s_fDistToBulletToEscape;
}

void Fly::beginEscape(const _sVector3d& offset) {
  m_bEscape = true;
  m_iEscapeItvl = 0;
  setParamByState(2, true);
  const float l = length(offset);
  // Exactly on the shot's line there is no side to flee to: the speed stays
  // and no point is queued, so the escape ends at the next advance.
  if (!(l > kEpsilonHorseflyFlight)) return;
  // Flees straight away from the shot at full speed. With an offset of length 5 and m_fSpdMax of
  // 10 the factor is 2, which gives a speed of length 10.
  m_vecSpd = -offset * (m_fSpdMax / l);
  // In a group that is on its attack line no point is queued, so just the speed changes. Otherwise
  // the point goes to the front of the queue; calcTarget takes from the back, so aims already
  // waiting are served before it. An offset of (3, 4, 0) puts the point at (-18, -24, 0) from the
  // horsefly.
  if (m_pGroup == nullptr || m_pGroup->m_eCalcMode == TEnemyHorseflyGroup::CALC_MODE_AROUND) {
    m_aimQueue.insert(m_aimQueue.begin(), {AIMPOS_3D, m_vecPos - offset * (kEscapeDistance / l)});
  }
}

// Does nothing unless an escape is running, so calcTarget can call it whenever the queue is empty.
// A negative state from paramStateOf leaves the escape parameters in place.
void Fly::endEscape() {
  if (!m_bEscape) return;
  m_bEscape = false;
  const int state = paramStateOf(m_pGroup);
  if (state >= 0) setParamByState(state, false);
}

// AIMPOS_NONE counts as reached, so a queued aim replaces the group or base aim at the next call.
// An attack and AIMPOS_FLYAWAY do not give way to the queue.
bool Fly::isTargetNext() const {
  if (isAttacking() || m_eAimType == AIMPOS_FLYAWAY) return false;
  return m_eAimType == AIMPOS_NONE || length(m_vecTgtPos - m_vecPos) < m_fDistToTgtPosNext;
}

// Chosen by the base aim, not by the aim in force: a horsefly on its way to a queued point still
// moves along with the thing it belongs to.
void Fly::getOffsetSpd(AIMPOS_TYPE base, _sVector3d* out) const {
  if (base == AIMPOS_VEHICLE) {
    *out = m_vecAllyPos - m_vecAllyPosOld;
  } else if (base == AIMPOS_BACK) {
    *out = *gEnemyManager_getAttackPositionSpeed(0);
  } else {
    *out = rideMotion();
  }
}

// The order matters: advance the queue, let fly-away override the result, carry the waiting
// points, work out the target, cut it at walls, choose the frame's motion and then steer with all
// of it.
void Fly::calcTarget() {
  m_vecTgtPosOld = m_vecTgtPos;
  if (isTargetNext()) {
    if (m_aimQueue.empty()) {
      m_eAimType = AIMPOS_NONE;
      endEscape();
    } else {
      m_eAimType = m_aimQueue.back().first;
      m_vecAim = m_aimQueue.back().second;
      m_aimQueue.pop_back();
    }
  }
  const Manager* manager = Manager::s_pEnemyHorseflyGroupManager;
  // Overrides even an aim just taken from the queue. The test on m_eAimType makes the switch
  // happen once, so the direction is copied and the sound ended a single time.
  if (m_eAimType != AIMPOS_FLYAWAY && manager != nullptr && Manager::s_bFlyAway) {
    m_eAimType = AIMPOS_FLYAWAY;
    m_vecFlyAway = Manager::s_vecFlyAway;
    endSound();
  }
  if (!m_aimQueue.empty()) {
    _sVector3d base;
    getOffsetSpd(m_eAimTypeBase, &base);
    for (auto& aim : m_aimQueue) {
      // Only AIMPOS_3D entries are world points that must move with the frame; AIMPOS_2D entries,
      // for instance, hold screen coordinates.
      if (aim.first == AIMPOS_3D) aim.second += base;
    }
  }

  if (m_eAimType == AIMPOS_NONE && m_pGroup != nullptr) {
    m_pGroup->getTgtPos(m_vecTgtPos, m_pGroup->getMyRank(this));
  } else if (m_eAimType == AIMPOS_NONE) {
    if (AimStep step = baseRow(m_eAimTypeBase).asBase) step(*this);
  } else if (m_eAimType > AIMPOS_NONE && m_eAimType < AIMPOS_NUM) {
    if (AimStep step = kAims[m_eAimType].inForce) step(*this);
  }

  VRBCollisionCheckModule& check = m_Collision.m_CheckModule;
  // A target behind a wall is pulled back to the point where the line from the horsefly meets it.
  if (check.getCollisionL(m_vecTgtPos, m_vecPos) != 0) m_vecTgtPos = *vrbGetColliPosRef();

  const bool grouped = m_pGroup != nullptr;
  if (m_eAimTypeBase == AIMPOS_BACK && manager != nullptr) {
    _sVector3d spd = _sVector3d::zero;
    // Searches just one step either side of the age found last time, so the horsefly follows the
    // camera's trail without jumping to another stretch of it. A negative age means nothing was
    // found and keeps the old index.
    const int age = manager->getNearestTraceSpd(&spd, &m_vecPos, m_iTraceIdx, 1);
    if (age >= 0) m_iTraceIdx = age;
    // Members further back on the trail get a larger share of its speed and so catch up: age 0
    // gives a factor of 1, age 60 gives 2.
    m_vecOffsetSpd = grouped ? spd * (1.0f + 2.0f * static_cast<float>(age) / 120.0f) : spd;
  } else if (!grouped && m_eAimTypeBase == AIMPOS_VEHICLE) {
    m_vecOffsetSpd = m_vecAllyPos - m_vecAllyPosOld;
  } else if (grouped && m_pGroup->m_eCalcMode == TEnemyHorseflyGroup::CALC_MODE_ATTACK &&
             m_pGroup->m_iModeCount > 1) {
    // Follows the target's own motion along the attack line. The count must be past 1, because
    // right after the switch the old target still lies on the loop and the difference would be a
    // jump.
    m_vecOffsetSpd = m_vecTgtPos - m_vecTgtPosOld;
  } else {
    m_vecOffsetSpd = rideMotion();
  }
  steer();
}

void Fly::steer() {
  m_vecAccel = clampLength(m_vecTgtPos - m_vecPos, m_fAccelLimit);
  if (m_pGroup != nullptr && !isAttacking()) {
    if (const Fly* prev = m_pGroup->getPrev(this)) {
      // A faster member asks to change places with the one in front. The braking below still
      // measures against the member that was in front before the swap.
      if (m_fSpdMax > prev->m_fSpdMax) m_pGroup->swapPrev(this);
      const _sVector3d d = prev->m_vecPos - m_vecPos;
      const float d2 = lengthSq(d);
      // Inside the distance the push has the same strength however near the other is, since d is
      // divided by its length. The lower bound keeps that division away from zero when both are at
      // one point.
      if (d2 < s_fDistToGroupPrev * s_fDistToGroupPrev && d2 > kEpsilonHorseflyFlight) {
        m_vecAccel -= d * (s_fBrakeToGroupPrev / std::sqrt(d2));
      }
    }
  }
  // The limit applies to the horsefly's own speed. The frame's motion is added afterwards, so a
  // fast vehicle does not use up the speed needed for steering.
  m_vecSpd = clampLength(m_vecSpd + m_vecAccel, m_fSpdMax);
  _sVector3d move = m_vecSpd + m_vecOffsetSpd;

  if (m_pGroup != nullptr && m_pGroup->m_eCalcMode == TEnemyHorseflyGroup::CALC_MODE_ATTACK &&
      m_pGroup->m_iModeTimer > 0) {
    const float w = static_cast<float>(m_pGroup->m_iModeCount - m_pGroup->getMyRank(this)) /
                    static_cast<float>(m_pGroup->m_iModeTimer);
    // The pull starts after half of the mode time and grows with the square: w = 0.5 gives 0, w =
    // 0.8 gives 0.1 * 0.64 = 0.064. Subtracting the rank makes members further down the line start
    // later.
    const float weight = w > kDiveFrom ? kDiveWeight * w * w : 0.0f;
    move += ((m_vecTgtPos - m_vecPos) - move) * weight;
  }

  _sVector3d q = m_vecPos + move;
  VRBCollisionCheckModule& check = m_Collision.m_CheckModule;
  if (check.getCollisionL(q, m_vecPos) != 0) {
    const _sVector3d h = *vrbGetColliPosRef();
    const auto& nn = vrbGetColliNrmRef()->nrm;
    const _sVector3d n = {nn.x, nn.y, nn.z};
    const _sVector3d rest = q - h;
    // Mirrors the part of the move that went past the wall. With the normal (0, 1, 0), a rest of
    // (3, -4, 0) becomes (3, 4, 0); doubled and clamped, it is both the new speed and the step
    // away from the hit point.
    const _sVector3d mirrored = rest - 2.0f * dot(rest, n) * n;
    m_vecSpd = clampLength(2.0f * mirrored, m_fSpdMax);
    q = h + m_vecSpd;
  }
  placeAt(q);
  // Must follow placeAt, because the approach sets the position again and its value has to win
  // over the steered one.
  if (isAttacking()) calcAttackApproach();
}

void Fly::placeAt(const _sVector3d& q) {
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  move.m_vPos = q;
  move.m_bSkipOnce = true;
  move.m_Fall.m_vVelocity = _sVector3d::zero;
}

// Moves an attacker by the share of m_iAttackFrame that has passed, so that count must not be
// zero. At frame 0 the start is stored in screen coordinates; at 15 frames of 60 the horsefly is a
// quarter of the way from there to its target.
void Fly::calcAttackApproach() {
  const float ratio =
      static_cast<float>(m_Modules.m_AttackModule.m_iAttackFrames) / static_cast<float>(m_iAttackFrame);
  _sVector3d now;
  getProjectXYZ(&now, &m_vecPos, -1, nullptr);
  if (ratio < kEpsilonHorseflyFlight) m_vecAttackStart = now;

  const acpCamera* camera = gEnemyManager_getCam();
  const float nearPlane = camera != nullptr ? camera->m_fNear : 0.0f;
  // Close enough to the near plane the dive ends in either case, but a hit is dealt only when the
  // horsefly is on the screen.
  if (now.z - nearPlane < s_fAttackZ) {
    if (isInScreen(&m_vecPos, 0, 0, -1, 0.0f)) {
      m_Modules.m_AttackModule.hitAttack(static_cast<VRBEnemyAttackModule::ATTACK_TYPE>(1),
                                         VRBEnemyAttackModule::POSTYPE_WORLD, m_vecPos, 0.0f);
    }
    setTerminate(true);
  }
  // The start keeps its place on the screen while the camera moves.
  const _sVector3d start = screenPoint(m_vecAttackStart.x, m_vecAttackStart.y, m_vecAttackStart.z);
  placeAt(start + (m_vecTgtPos - start) * ratio);
}
