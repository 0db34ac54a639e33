// The mantis boss's movement: the keep-distance step, the two ground
// probes, the flight step, the pre-transform hook (facing, ground, root
// motion, footsteps, orientation) and the root-motion capture of "offset".
#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "game/collision/CollisionData.h"
#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/enemy/boss/EnemyBossMantisLocal.h"
#include "game/player/Vehicle.h"

#include "anim/Animation.h"
#include "engine/runtime/scene/Node.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

// Turns the displacement in m_vMove and the angle fields into the frame's move, ground position
// and root orientation. The pre-transform hook is where they meet: it copies m_vMove into the move
// module, settles facing and ground, adds root motion, then rebuilds the world matrix. The motion
// hook feeds it, leaving the change of the "offset" node since the last frame in m_mtxOffsetDelta
// and raising m_bOffsetMotion. The distance and flying steps work on the same angle and sway
// fields.
constexpr float kFrontProbeLift = 100.0f;
constexpr float kBackProbeLift = 50.0f;
constexpr float kBankEase = 0.125f * 0.75f;
constexpr float kSwayDecay = 0.95f;
constexpr float kClimbStep = 0.5f;

_sMatrix34 moveRotY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}
_sMatrix34 moveRotX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
}
_sMatrix34 moveRotZ(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}}};
}

_sVector3d moveApply(const _sMatrix34& m, const _sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

}  // namespace

// Spreads the gap over the frames left, so the pace stays even if m_fDistance shrinks by each
// step: a gap of 12 over 3 frames gives 4, then 8 / 2 = 4, then 4 / 1 = 4. With no frames left the
// whole gap is closed in one call.
void TEnemyBossMantis::calc_move_distance(float sideways) {
  float gap = m_fDistance - m_fDistanceTarget;
  if (m_iDistanceFrames > 0) {
    gap /= static_cast<float>(m_iDistanceFrames);
    --m_iDistanceFrames;
  }
  const float t = m_vAngleToTarget.y;
  m_vMove = moveApply(moveRotY(t), {sideways, 0.0f, gap});
  m_fAngleY = t;
}

// Fits a line through the ground heights under a front and a back point, then takes height and
// pitch from it. With offsets 300 and -100 and heights 40 and 0, the slope is 40 / 400, so the
// origin sits at 40 - 300 * 0.1 = 10.
void TEnemyBossMantis::attach_ground(float yaw) {
  const _sMatrix34 r = moveRotY(yaw);
  _sVector3d front = moveApply(r, {0, 0, fff[2]});
  _sVector3d back = moveApply(r, {0, 0, fff[1]});
  front = {m_vPos.x + front.x, m_vPos.y + front.y + kFrontProbeLift, m_vPos.z + front.z};
  back = {m_vPos.x + back.x, m_vPos.y + back.y + kBackProbeLift, m_vPos.z + back.z};
  for (_sVector3d* probe : {&front, &back}) {
    if (m_Collision.m_CheckModule.getCollisionV(*probe) != 0) {
      // The result belongs to the query just made, so it must be read before the next probe runs.
      probe->y = nlGetColliResult()->pos.y;
    } else {
      // A probe that finds no ground falls back to the current height; if both miss, the height
      // does not change.
      probe->y = m_vPos.y;
    }
  }
  const float dz = fff[2] - fff[1];
  const float dy = front.y - back.y;
  m_vPos.y = dz != 0.0f ? front.y - fff[2] * dy / dz : front.y;
  // The minus sign lifts the nose when the front is higher, because a positive angle in moveRotX
  // tips +z downward.
  m_fAngleX = std::atan2(-dy, dz);
}

void TEnemyBossMantis::calc_move_flying() {
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  const _sVector3d step = moveApply(moveRotY(m_fAngleY), {m_fSwayOffset, 0.0f, m_fSpeed});
  move.m_vMove.x += step.x;
  move.m_vMove.z += step.z;
  m_fSwayOffset *= kSwayDecay;
  // Closes about 9.4% of the remaining bank per call, so the roll trails m_fBank instead of
  // snapping to it.
  m_fBankOut += (m_fBank - m_fBankOut) * kBankEase;
  m_fAngleZ = m_fBankOut;
  if (m_iAction == 16) {
    const float gap = fHeightBaseAttackPhase4 + m_vTarget.y - m_vPos.y;
    move.m_vMove.y += m_iDistanceFrames != 0 ? gap / static_cast<float>(m_iDistanceFrames) : gap;
  } else if (m_iAction == 13 || m_iAction == 14) {
    const float gap = fHeightBaseNeutralPhase4 + m_vTarget.y - m_vPos.y + 400.0f;
    // A gap under one step is left alone; otherwise the fixed 0.5 step would overshoot and jitter
    // around the target height.
    if (std::fabs(gap) >= kClimbStep) move.m_vMove.y += gap > 0.0f ? kClimbStep : -kClimbStep;
  }
}

void TEnemyBossMantis::ebProcessTransformPreFunc() {
  VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  move.m_vMove = m_vMove;
  // Without a vehicle the boss keeps its facing rather than turning toward
  // nothing.
  const bool vehicle = g_pVehicle != nullptr;
  const float toVehicle =
      vehicle ? std::atan2(g_pVehicle->m_vPos.x - m_vPos.x, g_pVehicle->m_vPos.z - m_vPos.z) : m_fAngleY;
  if (!m_bFlying) {
    // While root motion runs, the yaw accumulates from the animation, and turning to the vehicle
    // here would wipe it out.
    if (!m_bOffsetMotion) m_fAngleY = toVehicle;
    if (m_bAttachGround) {
      attach_ground(toVehicle);
      move.m_vPos = m_vPos;
    }
  }
  if (m_bOffsetMotion) {
    // The delta is multiplied on the right, so it acts in the boss's own axes, and the translation
    // column of the product is already turned to the current facing and can be added straight to
    // the move.
    _sMatrix34 t = moveRotY(m_fAngleY) * moveRotX(m_fAngleX) * moveRotZ(m_fAngleZ) * m_mtxOffsetDelta;
    _sVector3d angles;
    calc_max2ang(t, angles);
    m_fAngleX = angles.x;
    m_fAngleY = angles.y;
    m_fAngleZ = angles.z;
    move.m_vMove.x += t.m[0][3];
    move.m_vMove.y += t.m[1][3];
    move.m_vMove.z += t.m[2][3];
  }
  if (!m_bFlying) {
    const bool firstJump = m_iSeqId >= SEQ_JUMP01A && m_iSeqId <= SEQ_JUMP01B_;
    // The first jump's sequences report no ground distance to the footstep sound, although the
    // boss may still be moving.
    const float d = firstJump ? 0.0f : std::sqrt(move.m_vMove.x * move.m_vMove.x + move.m_vMove.z * move.m_vMove.z);
    if (m_hStepSound != 0) vrbAudio_update3d_foot_add_base(m_hStepSound, m_vPos, d);
  }
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  const _sMatrix34* world = so.getWorldMatrix(0);
  if (world == nullptr) return;
  // Only last frame's orientation is replaced: whatever else the model's
  // root carries stays.
  _sMatrix34 rest;
  // Taking last frame's rotation off the left leaves the remainder. With yaw alone, a world yaw of
  // 0.25 under an old yaw of 0.2 leaves 0.05, and a new yaw of 0.3 gives 0.35. m_mtxRot must
  // therefore hold the rotation last applied, which is why it is not updated on the early return
  // above.
  rest.setInverse34(m_mtxRot);
  rest.setMul(rest, *world);
  m_mtxRot = moveRotY(m_fAngleY) * moveRotX(m_fAngleX) * moveRotZ(m_fAngleZ);
  const _sMatrix34 placed = m_mtxRot * rest;
  so.setWorldMatrix(&placed);
}

void TEnemyBossMantis::ebProcessMotion_postUpdateLocalMatrixFunc() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_iSeqId >= SEQ_ATTACK6A_RIK && m_iSeqId <= SEQ_ATTACK9A_) {
    m_bOffsetMotion = true;
    // Inverts the previous pose before it is overwritten; multiplied by the new pose below, that
    // gives the change between frames. Without the node the previous pose is kept and the delta
    // comes out as identity.
    m_mtxOffsetDelta.setInverse34(m_mtxOffsetPrev);
    ov::_sNode* node = so.getSceneNode("offset");
    if (node != nullptr && node->hasType(ov::_sNode::TYPE_SCENE_NODE)) {
      m_mtxOffsetPrev = static_cast<ov::_sSceneNode*>(node)->mtxL;
      const ixo::Animation* anim = so.getAnimation(so.getCurrentAnimation());
      if (anim != nullptr && anim->_bSwapLR) {
        m_mtxOffsetPrev.m[0][3] = -m_mtxOffsetPrev.m[0][3];
        m_mtxOffsetPrev.m[2][3] = -m_mtxOffsetPrev.m[2][3];
      }
    }
    m_mtxOffsetDelta.setMul(m_mtxOffsetDelta, m_mtxOffsetPrev);
    return;
  }
  m_bOffsetMotion = false;
  // Resetting to identity makes the next root-motion sequence measure its first delta from the
  // origin, not from an old pose.
  m_mtxOffsetDelta = m_mtxOffsetPrev = _sMatrix34::unit;
  // Refreshed only outside the root-motion range, so during it m_mtxWorld keeps the last placement
  // before the range began; sequencePhase4 anchors the carried character with it.
  if (const _sMatrix34* world = so.getWorldMatrix(0)) m_mtxWorld = *world;
}
