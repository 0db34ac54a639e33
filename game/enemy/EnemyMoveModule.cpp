// The move module: the frame's accumulated movement resolved against walls
// and ground, falling, riding a moving matrix, and the post step.
#include "game/enemy/EnemyMoveModule.h"

#include <cmath>

#include "engine/math/Math2.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionModule.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyModules.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/Rotation.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using ov::_sSerial::dot;
using ov::_sSerial::lengthSq;

namespace {

// Compared with squared lengths: a vector at or below it counts as having no direction and is not
// normalised.
constexpr f32 kEpsilonMoveModule = ov::_sMath::EPSILON;
constexpr f32 kGroundWatchHeight = 100.0f;
// How far the 360 transform looks for ground, measured against the up vector.
constexpr f32 kDownRange = 1000.0f;
constexpr f32 kDifferentHit2 = 0.1f;  // squared distance of a re-found ground hit still taken as the same

_sVector3d toVec(const vrbColli::Vec3& v) { return {v.x, v.y, v.z}; }

_sVector3d transformPoint(const _sMatrix34& m, const _sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

// The model's own turn of the frame: M x RotY x RotX x RotZ.
_sMatrix34 rotationYXZ(const _sVector3d& angles) {
  const f32 cy = std::cos(angles.y), sy = std::sin(angles.y);
  const f32 cx = std::cos(angles.x), sx = std::sin(angles.x);
  const f32 cz = std::cos(angles.z), sz = std::sin(angles.z);
  const _sMatrix34 ry{{{cy, 0, sy, 0}, {0, 1, 0, 0}, {-sy, 0, cy, 0}}};
  const _sMatrix34 rx{{{1, 0, 0, 0}, {0, cx, -sx, 0}, {0, sx, cx, 0}}};
  const _sMatrix34 rz{{{cz, -sz, 0, 0}, {sz, cz, 0, 0}, {0, 0, 1, 0}}};
  return ry * rx * rz;
}

}  // namespace

// --- falling and riding --------------------------------------------------------

void VRBEnemyMoveModule::CFall::setFalling(bool falling) {
  // Asking for the current state keeps the velocity, so a running fall is not slowed. Ending a
  // fall clears it, and the next one starts from rest.
  if (falling == m_bFalling) return;
  if (!falling) m_vVelocity = _sVector3d::zero;
  m_bFalling = falling;
}

void VRBEnemyMoveModule::CDependMatrix::setDependMatrix(const _sMatrix34* matrix) {
  if (matrix == m_pMatrix) return;
  m_pMatrix = matrix;
  // Makes the next transform step take the new matrix as both previous and current, so changing
  // carriers does not throw the enemy by the distance between them.
  m_bJustChanged = true;
  if (matrix == nullptr) m_bValid = false;
}

void VRBEnemyMoveModule::CDependMatrix::setEnableAuto(bool on) {
  m_bAuto = on;
  // Switching auto off leaves both switches as they are.
  if (on) m_bUpdate = m_bCalc = true;
}

// Takes the position into the carrier's space as it was a frame ago and back out with the carrier
// as it is now. A carrier moved from x 10 to x 12 with the enemy at 11 gives a local 1, a new
// place 13 and a delta of 2.
void VRBEnemyMoveModule::CDependMatrix::calc(const _sVector3d& position) {
  _sMatrix34 inverse;
  inverse.setInverse34(m_mtxPrevious);
  const _sVector3d local = transformPoint(inverse, position);
  m_vPosDelta = transformPoint(m_mtxCurrent, local) - position;
  const _sMatrix34 turn = inverse * m_mtxCurrent;
  acpGetRotYXZ(&turn, m_vRotDelta);
}

// --- set-up --------------------------------------------------------------------

void VRBEnemyMoveModule::init() {
  m_vPos = m_vPrevPos = m_vDelta = m_vLastDelta = _sVector3d::zero;
  m_fSpeed = m_fLastSpeed = 0.0f;
  m_vMove = m_vLastMove = m_vRot = m_vLastRot = _sVector3d::zero;
  m_fDeltaDistance = 5.0f;
  m_fStepHeight = 3.0f;
  m_fStickRiseLimit = 1.0f;
  m_iNoGroundFrames = 0;
  m_fDistance = m_fLastDistance = 0.0f;
  m_bOnGround = false;
  // Does nothing when gravity is already on, so an init over a running module then leaves the fall
  // state alone.
  setEnableGravity(true);
  m_bGravityThisFrame = true;
  m_bStickToGround = m_bStickOnce = false;
  m_bSideCollision = m_bGroundCollision = true;
  m_bSkipOnce = m_bIgnorePush = m_bFree = false;
  m_iTransformMode = TRANSFORM_NORMAL;
  m_iSideMode = COLLISION_SEGMENT;
  m_iCollideMoveMode = COLLIDEMOVE_SLIDE;
}

void VRBEnemyMoveModule::setEnableGravity(bool on) {
  if (on == m_bGravity) return;
  m_bGravity = on;
  // The fall state follows the switch: turning gravity off also stops the fall and clears its
  // velocity.
  m_Fall.setFalling(on ? true : false);
}

VRBEnemyCollisionCheckModule* VRBEnemyMoveModule::check() const {
  // Null while the owner, its container or its collision module is not set; the transforms then go
  // on as if nothing was hit.
  return m_pOwner != nullptr && m_pOwner->m_pModules != nullptr ? m_pOwner->m_pModules->m_pCheckModule : nullptr;
}

// --- the transform step ------------------------------------------------------------

void VRBEnemyMoveModule::moveBodyPush() {
  if (m_bIgnorePush || m_pOwner == nullptr || m_pOwner->m_pModules == nullptr) return;
  VRBBodyCollisionModule& body = m_pOwner->m_pModules->m_BodyModule;
  m_vMove += _sVector3d{body.m_vecCorrect.x, body.m_vecCorrect.y, body.m_vecCorrect.z};
  body.m_vecLastCorrect = body.m_vecCorrect;
  // Cleared once taken, so one push moves the enemy one time. With pushes ignored the function
  // returns earlier and the correction stays pending.
  body.m_vecCorrect = {0, 0, 0};
}

void VRBEnemyMoveModule::processTransform() {
  CDependMatrix& depend = m_Depend;
  if (depend.m_bUpdate && depend.m_pMatrix != nullptr) {
    // The carrier's matrix is copied by value each frame, because the delta needs last frame's
    // state beside the present one.
    if (depend.m_bValid) depend.m_mtxPrevious = depend.m_mtxCurrent;
    depend.m_mtxCurrent = *depend.m_pMatrix;
    if (!depend.m_bValid || depend.m_bJustChanged) {
      depend.m_mtxPrevious = depend.m_mtxCurrent;
      depend.m_bValid = true;
      depend.m_bJustChanged = false;
    }
  }
  // The sampling above has already run, so the carrier's movement during a skipped frame is not
  // made up later. The pending push is dropped as well, and the position stays.
  if (m_bSkipOnce) {
    m_bSkipOnce = false;
    m_bOnGround = false;
    if (!m_bIgnorePush && m_pOwner != nullptr && m_pOwner->m_pModules != nullptr) {
      VRBBodyCollisionModule& body = m_pOwner->m_pModules->m_BodyModule;
      body.m_vecLastCorrect = body.m_vecCorrect;
      body.m_vecCorrect = {0, 0, 0};
    }
    return;
  }
  // Riding, the body push and the fall are all added to the move first, so that one pass against
  // walls and ground resolves their sum.
  if (isEnableCalcDependMatrix()) {
    depend.calc(m_vPos);
    m_vMove += depend.m_vPosDelta;
    m_vRot += depend.m_vRotDelta;
  }
  const bool model = m_pOwner != nullptr && m_pOwner->m_bModel && m_pOwner->m_pModules != nullptr;
  ov::_sTree* body = model ? m_pOwner->m_pModules->m_SOModule.getTree(0) : nullptr;
  if (body != nullptr) body->mtxBase = body->mtxBase * rotationYXZ(m_vRot);
  moveBodyPush();
  if (!m_bFree && m_Fall.m_bFalling) {
    // The velocity is used before gravity changes it: from rest with gravity 0.5, the first three
    // frames move by 0, -0.5 and -1.
    m_vMove += m_Fall.m_vVelocity;
    if (m_bGravity && m_bGravityThisFrame) m_Fall.m_vVelocity.y -= m_Fall.m_fGravity;
  }
  if (m_iTransformMode == TRANSFORM_360) {
    processTransform360();
  } else {
    processTransformNormal();
  }
  // The turn went into the matrix before the move; its translation can be written only now that
  // the position is resolved.
  if (body != nullptr) {
    body->mtxBase.m[0][3] = m_vPos.x;
    body->mtxBase.m[1][3] = m_vPos.y;
    body->mtxBase.m[2][3] = m_vPos.z;
  }
  const VRBEnemyCollisionCheckModule* query = check();
  const _sVector3d above{m_vPos.x, m_vPos.y + kGroundWatchHeight, m_vPos.z};
  // Asked from above the enemy, so one slightly sunk into the ground still finds it. A hit sets
  // the count back to 0, so only an unbroken run of frames past the limit terminates; a missing
  // query counts as no ground, and a free enemy's count stands still.
  if (query != nullptr && query->getCollisionV(above) != 0) {
    m_iNoGroundFrames = 0;
  } else if (!m_bFree) {
    if (++m_iNoGroundFrames > kNoGroundLimit && m_pOwner != nullptr) m_pOwner->setTerminate(true);
  }
}

void VRBEnemyMoveModule::land(const tagNL_COLLI_RESULT& hit) {
  m_bOnGround = true;
  m_GroundHit = hit;
  // The matrix comes from the collision system's extended result and not from hit, so no other
  // query should run between finding the hit and this call. Landing again on the same carrier
  // changes nothing, and the ride goes on.
  if (m_Depend.m_bAuto) m_Depend.setDependMatrix(vrbGetColliExResult()->m_pMatrix);
}

void VRBEnemyMoveModule::leaveGround() {
  m_bOnGround = false;
  if (m_Depend.m_bAuto && m_Depend.m_pMatrix != nullptr) m_Depend.setDependMatrix(nullptr);
}

void VRBEnemyMoveModule::updateFalling() {
  // Falling has to be the opposite of standing. When the two are equal the fall is corrected,
  // which clears its velocity on landing and starts a new fall on leaving the ground.
  if (m_bOnGround == m_Fall.m_bFalling) m_Fall.setFalling(!m_bOnGround);
}

void VRBEnemyMoveModule::processTransformNormal() {
  VRBEnemyCollisionCheckModule* query = check();
  const _sVector3d p = m_vPos;
  const _sVector3d d = m_vMove;
  // Queries run this far above the feet. With a step height of 3, a kerb 2 high lies under the
  // side query, and the ground query then puts the enemy on top of it.
  const f32 lift = m_bFree ? 0.0f : m_fStepHeight;
  _sVector3d t = p + d;

  if (m_bSideCollision) {
    const _sVector3d start{p.x, p.y + lift, p.z};
    // Both ends of the side query share one height; the vertical part of the move is left to the
    // ground step.
    t.y = p.y + lift;
    const _sVector3d h{d.x, 0.0f, d.z};
    if (query != nullptr && query->m_bSideMaterial) {
      // The side query alone uses the side material type; the saved one is back before the ground
      // query.
      query->m_iSavedType = query->m_iType;
      query->m_iType = query->m_iSideMaterialType;
    }
    bool hit = false;
    _sVector3d at{};  // the hit, for the circle pulled back toward the target
    _sVector3d normal{};
    const bool circle = m_iSideMode == COLLISION_CIRCLE;
    const f32 radius = circle && m_pOwner != nullptr && vrbIsEnemyKind(m_pOwner->getKind())
                           ? VRBEnemyParamTbl[static_cast<size_t>(m_pOwner->getKind())].fRadius
                           : 0.0f;
    if (query != nullptr && (m_iSideMode == COLLISION_SEGMENT || m_iSideMode == COLLISION_SEGMENT2)) {
      if (query->getCollisionL(t, start) != 0) {
        const tagNL_COLLI_RESULT& r = *nlGetColliResult();
        hit = true;
        at = toVec(r.pos);
        normal = toVec(r.nrm);
      }
    } else if (query != nullptr && circle) {
      // A circle can touch several walls at its target, so the search runs to its end and keeps
      // the contact nearest to the target.
      query->getCollisionSearchInit();
      f32 nearest = 0.0f;
      while (query->getCollisionCCHSearchNext(t, radius) != 0) {
        const tagNL_COLLI_RESULT& r = *nlGetColliResult();
        const f32 d2 = lengthSq(toVec(r.pos) - t);
        if (!hit || d2 < nearest) {
          hit = true;
          nearest = d2;
          at = toVec(r.pos);
          normal = toVec(r.nrm);
        }
      }
    }
    if (hit) {
      const _sVector3d raw = at;
      if (circle) {
        // The circle's edge, not its centre, touched the wall. A hit at the
        // target itself gives no direction and stays as found.
        const _sVector3d away = at - t;
        const f32 l2 = lengthSq(away);
        // Moves the contact back by the radius, giving the place for the centre. With the target
        // at x 0, a wall at x 3 and radius 5, it becomes 3 - 5 = -2, which is 5 away from the
        // wall.
        if (l2 > kEpsilonMoveModule) at = at - away * (radius / std::sqrt(l2));
      }
      // The normal is flattened so that a sloping wall cannot push the slide up or down. One with
      // no horizontal part is replaced by the z axis.
      _sVector3d n{normal.x, 0.0f, normal.z};
      const f32 n2 = lengthSq(n);
      n = n2 > kEpsilonMoveModule ? n / std::sqrt(n2) : _sVector3d{0, 0, 1};
      // The slide keeping its length: what is left of the move after the
      // wall took its part along the normal, stretched to the move's length.
      auto keepLength = [&](const _sVector3d& target) {
        const _sVector3d w = target - at;
        _sVector3d slid = w - n * dot(w, n);
        const f32 s2 = lengthSq(slid);
        // A rest of (3, 0, 4) against normal (1, 0, 0) slides by (0, 0, 4) and is stretched to (0,
        // 0, 5).
        if (s2 > kEpsilonMoveModule) {
          slid = slid * (std::sqrt(lengthSq(w)) / std::sqrt(s2));
        } else if (!circle) {
          // Straight into the wall there is no direction to slide in, and the enemy stays at the
          // hit.
          slid = _sVector3d::zero;
        }
        return at + slid;
      };
      switch (m_iCollideMoveMode) {
        case COLLIDEMOVE_STOP:
          if (!circle) {
            t = at;
          } else {
            // Without a horizontal move there is no direction to stop along.
            const f32 h2 = lengthSq(h);
            t = h2 > kEpsilonMoveModule ? raw + h * (radius / std::sqrt(h2)) : raw;
          }
          break;
        // Mirrors the target at the wall: with the wall at x 5, its normal toward -x and the
        // target at x 8, the result is x 2.
        case COLLIDEMOVE_BOUNCE: t = t - n * (2.0f * dot(t - at, n)); break;
        case COLLIDEMOVE_SLIDE_KEEP: t = keepLength(t); break;
        case COLLIDEMOVE_SLIDE:
        // The target is first laid onto the wall, so the stretch has nothing left to restore: a
        // rest of (3, 0, 4) slides by 4 here and by 5 in the keep mode.
        case COLLIDEMOVE_SLIDE2: t = keepLength(t - n * dot(t - at, n)); break;
        default: break;
      }
    }
    t.y -= lift;
  }
  if (query != nullptr && query->m_bSideMaterial) query->m_iType = query->m_iSavedType;

  if (!m_bGroundCollision) {
    m_vPos = {t.x, p.y + d.y, t.z};
    return;
  }
  const _sVector3d q{t.x, t.y + lift, t.z};
  f32 y = q.y - lift + d.y;
  if (query != nullptr && query->getCollisionV(q) != 0) {
    const tagNL_COLLI_RESULT hit = *nlGetColliResult();
    const f32 ground = hit.pos.y;
    // Holds a walking enemy on slopes and steps. With step height 3 and rise limit 1, ground 2
    // below is followed, ground 4 below is not, and an upward move of 1.5 lets go.
    const bool stick =
        m_bStickToGround || m_bStickOnce || (m_bOnGround && y - ground < lift && d.y <= m_fStickRiseLimit);
    // At or below the ground a free enemy lands too; the stick is for enemies that are not free.
    if (y <= ground || (!m_bFree && stick)) {
      land(hit);
      y = ground;
    } else {
      leaveGround();
    }
  }
  // Nothing below: the enemy goes on by its own move (and its fall) rather
  // than rising by the query's lift every frame until the watch ends it.
  m_vPos = {q.x, y, q.z};
  updateFalling();
}

void VRBEnemyMoveModule::processTransform360() {
  VRBEnemyCollisionCheckModule* query = check();
  const bool model = m_pOwner != nullptr && m_pOwner->m_bModel && m_pOwner->m_pModules != nullptr;
  const _sVector3d up = model ? m_pOwner->m_pModules->m_SOModule.getVecUp() : _sVector3d{0, 1, 0};
  const _sVector3d p = m_vPos;
  const _sVector3d d = m_vMove;
  const _sVector3d lift = up * m_fStepHeight;
  // The part of the move along up, kept out of the side query and added back for the ground test.
  const _sVector3d du = up * dot(d, up);
  _sVector3d t = p + d;

  if (m_bSideCollision) {
    const _sVector3d start = p + lift;
    t = p + d - du + lift;
    // A wall simply ends the move at the hit; the slide, bounce and stop modes are not consulted
    // in this transform.
    if (query != nullptr && query->getCollisionL(t, start) != 0) t = toVec(nlGetColliResult()->pos);
    t = t - lift;
  }
  if (!m_bGroundCollision) {
    m_vPos = t;
    return;
  }
  const _sVector3d q = t + lift;
  const _sVector3d v = q - lift + du;
  if (query == nullptr || query->getCollisionL(q - up * kDownRange, q) == 0) {
    // Nothing below: on by the move along up, as the normal transform.
    m_vPos = v;
    updateFalling();
    return;
  }
  tagNL_COLLI_RESULT hit = *nlGetColliResult();
  const _sVector3d h = toVec(hit.pos);
  const _sVector3d n = toVec(hit.nrm);
  // The sign tells the side of the ground plane: a target 0.5 under it gives -0.5 and lands on the
  // hit.
  if (dot(v - h, n) <= 0.0f) {
    land(hit);
    m_vPos = h;
    updateFalling();
    return;
  }
  tagNL_COLLI_RESULT found = hit;
  if (m_bStickToGround || m_bStickOnce) {
    // Searched again straight down along up, ever further: 30, 30, 30, 40 ...
    // 1010.
    bool first = true;
    bool firstHit = false;
    for (int k = 0; k < 101; ++k) {
      const f32 range = k < 3 ? 30.0f : 40.0f + 10.0f * static_cast<f32>(k - 3);
      const bool got = query->getCollisionL(q - up * range, q) != 0;
      if (got) found = *nlGetColliResult();
      if (first) {
        firstHit = got;
        // A squared distance, so about 0.32 units. This only reports; the newly found hit is used
        // either way.
        if (got && lengthSq(toVec(found.pos) - h) > kDifferentHit2)
          g_dbgConsole.errPrintf("different collision result?\n");
        first = false;
        if (got) break;
      } else if (got) {
        break;
      }
    }
    if (!firstHit) {
      // Decided by the first range alone: with nothing within 30, lasting stick ends even if a
      // longer range met ground.
      m_bStickToGround = false;
      found.pos = {v.x, v.y, v.z};
      leaveGround();
    }
  }
  // Tested before the stick, so a free enemy above the ground is never pulled down to it.
  if (m_bFree) {
    leaveGround();
    m_vPos = v;
  } else if (m_bStickToGround || m_bStickOnce) {
    land(found);
    m_vPos = toVec(found.pos);
  } else if (m_bOnGround && lengthSq(v - h) < m_fStepHeight * m_fStepHeight &&
             lengthSq(du) <= m_fStickRiseLimit * m_fStickRiseLimit) {
    // Unlike the normal transform, the rise limit counts in both directions here: with a limit of
    // 1, a move of 1.5 down along up also leaves the ground.
    land(hit);
    m_vPos = h;
  } else {
    leaveGround();
    m_vPos = v;
  }
  updateFalling();
}

// --- the post step -----------------------------------------------------------

void VRBEnemyMoveModule::processPost() {
  m_vDelta = m_vPos - m_vPrevPos;
  m_fSpeed = ov::_sSerial::length(m_vDelta);
  // Both one-frame switches return to their normal state here, so whoever wants one must set it
  // again before each transform.
  m_bGravityThisFrame = true;
  m_bStickOnce = false;
  // Horizontal way only, while the speed includes height: a step of (3, 7, 4) adds 5 here but
  // gives a speed of about 8.6.
  m_fDistance += std::sqrt(m_vDelta.x * m_vDelta.x + m_vDelta.z * m_vDelta.z);
  m_vPrevPos = m_vPos;
  m_vLastDelta = m_vDelta;
  m_fLastSpeed = m_fSpeed;
  m_vLastMove = m_vMove;
  m_vLastRot = m_vRot;
  // The sums start again from zero for the next frame, after their copies are taken. Without this
  // the same move and turn would be applied again.
  m_vMove = _sVector3d::zero;
  m_vRot = _sVector3d::zero;
  m_fLastDistance = m_fDistance;
}
