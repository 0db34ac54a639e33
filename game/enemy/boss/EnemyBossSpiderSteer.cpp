// The spider boss's walking: it keeps pace beside the ride at a standoff
// from the camera, turns a little each frame toward the camera or a point
// beside the course, raises the sight request that starts its next attack,
// tilts its body onto the surface under it, and leaves footstep effects
// where its leg tips touch.
#include <cmath>

#include "anim/Animation.h"
#include "game/collision/CollisionData.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemySurfaceAlign.h"
#include "game/enemy/boss/BtflyLocal.h"
#include "game/enemy/boss/EnemyBossSpiderLocal.h"
#include "game/layout/Fenwirth.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/stage/Direction.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// Entry i belongs to m_Legs[i]: initLeg looks up the joint name and calcLeg uses the reach, so the
// table needs at least kLegNum rows in a fixed order.
const SBossSpiderLegData BossSpiderLegData[8] = {
    {"j_leg_a1_L", 8.0f}, {"j_leg_a1_R", 8.0f}, {"j_leg_b1_L", 8.0f}, {"j_leg_b1_R", 8.0f},
    {"j_leg_c1_L", 8.0f}, {"j_leg_c1_R", 8.0f}, {"j_leg_d1_L", 8.0f}, {"j_leg_d1_R", 8.0f},
};

namespace {

constexpr float kSpiderSideSlow = -10.0f;  // walk base offset while no side attack runs
constexpr float kSpiderSideReach = 50.0f;  // the side target counts as reached nearer than this
constexpr float kSpiderAheadOfBehind = 100.0f;
constexpr float kSpiderTargetDropHeight = 100.0f;
constexpr float kSpiderSideStandoff = 80.0f;
constexpr float kSpiderFrontStandoff = 100.0f;
constexpr float kSpiderSideLifeMargin = 200.0f;
constexpr float kSpiderFrameSpeedScale = 10000.0f / 216000.0f;  // the vehicle's speed units to world units a frame
constexpr float kSpiderStandingSpeedSq = 1.0f;
constexpr u32 kSpiderLegCheckClear = 0x2000;
constexpr u32 kSpiderLegCheckSet = 0x200;
constexpr int kSpiderDeadA = 46;  // animation row of dead_a
constexpr int kSpiderDeadD = 49;  // animation row of dead_d
constexpr int kSpiderLegDeathPiece = 11;
constexpr int kSpiderDeadLoops = 3;
const char* const kSpiderArmCamJoints[2] = {"j_leg_a1_L", "j_leg_a1_R"};

// Fixed numbers of the probes; the radius and the blend are the boss's.
constexpr SSurfaceAlignRow kSpiderBossAlign = {10, 4, 3, 13, SSurfaceAlignRow::SUM_AVERAGE, 0.1f, -1, false};

_sVector3d spiderCamPos() {
  const _sVector3d* c = gEnemyManager_getCamPos();
  return c != nullptr ? *c : _sVector3d::zero;
}

_sVector3d spiderBaseDir() {
  const _sVector3d* d = gEnemyManager_getBaseDirection();
  return d != nullptr ? *d : _sVector3d{0, 0, -1};
}

// Depends on the three walks being consecutive in the enum, as does the random pick in
// ebAnimLoopFunc.
bool isSpiderWalk(int sequence) {
  return sequence >= BOSS_SPIDER_SEQ_WALK_FORWARD_A && sequence <= BOSS_SPIDER_SEQ_WALK_FORWARD_C;
}

}  // namespace

void TEnemyBossSpider::turnToward(const Vec3& point) { directToPos(&point, kTurnStep); }

void TEnemyBossSpider::setRequestFrameSpeed(float base, float error) {
  // One-shot: the flag swallows a single request and clears itself, so the next call sets the
  // speed again.
  if (m_bFrameSpeedSkip) {
    m_bFrameSpeedSkip = false;
    return;
  }
  VRBEnemySOModule& body = so();
  const int sequence = body.getCurrentSequence();
  if (sequence < 0) return;
  const int category = body.getCurrentSequenceCategory();
  // Damage other than the normal reaction, and death steps other than dead_d, keep the playback
  // speed they have.
  if (category == VRB_SEQ_CATEGORY_DAMAGE && sequence != BOSS_SPIDER_SEQ_DAMAGE_NORMAL) return;
  if (category == VRB_SEQ_CATEGORY_DEATH && body.getCurrentAnimation() != kSpiderDeadD) return;
  const float v = g_pVehicle != nullptr ? length(g_pVehicle->m_vVelocity) : 0.0f;
  // The rate is a distance correction plus the share needed to match the ride. With base 50, one
  // frame at rate 1 covers 50 * 0.0463 = 2.31 units, so a ride moving 2.31 a frame at zero error
  // gives rate 1. Both terms divide by base, which must not be 0; steerSide passes
  // m_fWalkBaseSpeed minus 10.
  body.requestFrameSpeed(error * m_fDistanceGain / base + v / (base * kSpiderFrameSpeedScale), sequence);
}

// Splits the flat offset into a part along the base direction and a part across it. With d (0, 0,
// -1) and offset (30, 0, 40), along is -40; the sideways part (30, 0, 0) is kept and 100 is added
// ahead, giving (30, 0, -100).
void TEnemyBossSpider::moveToPos(const Vec3& target) {
  const _sVector3d d = spiderBaseDir();
  const _sVector3d& at = move().m_vPos;
  _sVector3d t = target - at;
  t.y = 0.0f;
  const float along = dot(d, t);
  // The boss never turns back: a target behind it moves ahead on its side line.
  turnToward(along < 0.0f ? at + (t - d * along) + d * kSpiderAheadOfBehind : target);
}

// Picks a point around the camera from m_iAttackSide, walks there and acts on arrival: sides 0 to
// 2 raise the sight request, while side 3 is a staging place that chooses the next side.
void TEnemyBossSpider::steerSide() {
  const VRBEnemyPhaseModule& ph = m_Modules.m_PhaseModule;
  const _sVector3d d = spiderBaseDir();
  // Horizontal perpendicular of d: for d (0, 0, -1) it is (-1, 0, 0), so side 0 lies toward -x and
  // side 1 toward +x.
  const _sVector3d s = {d.z, 0.0f, -d.x};
  _sVector3d target = spiderCamPos();
  float offset = ph.isInEvent() ? 0.0f : kSpiderSideSlow;
  switch (m_iAttackSide) {
    case 0: target += s * m_fStandoff; break;
    case 1: target -= s * m_fStandoff; break;
    case 2: target -= d * m_fStandoff; break;
    case 3:
      target -= d * m_fStandoff;
      offset = kSpiderSideSlow;
      break;
    default: break;
  }
  const VRBEnemyCollisionCheckModule* check = m_Modules.m_pCheckModule;
  // Probes from 100 above the target and takes the hit point as the place to walk to; on a miss
  // the target keeps the camera's height.
  if (check != nullptr && check->getCollisionV({target.x, target.y + kSpiderTargetDropHeight, target.z}) != 0) {
    target = *vrbGetColliPosRef();
  }
  m_vTarget = target;
  moveToPos(target);
  _sVector3d h = target - move().m_vPos;
  h.y = 0.0f;
  // The sign tells ahead from behind. A target 120 behind gives -120, which lowers the walk speed
  // and also passes the reach < 50 test below, so an overtaken target counts as reached.
  const float reach = dot(h, d) < 0.0f ? -length(h) : length(h);
  setRequestFrameSpeed(m_fWalkBaseSpeed + offset, reach);
  if (!ph.isInEvent() && !spiderAttackOrDamage(so().getCurrentSequenceCategory()) && reach < kSpiderSideReach) {
    if (m_iAttackSide >= 0 && m_iAttackSide <= 2) {
      m_bSightRequest = true;
    } else if (m_iAttackSide == 3) {
      // Two events make one step: counts 0 and 1 give n = 0 (side 0), 2 and 3 give n = 1 (side 1),
      // and from 4 on the boss goes to side 2. Phase 3, or life less than 200 above the floor,
      // also leads to side 2.
      const int n = ph.getEventCount() / 2;
      const VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
      if (phase() != 3 && life.m_fLife >= m_fLifeFloor + kSpiderSideLifeMargin && n < 2) {
        m_iAttackSide = n % 2;
        // Stage event 40 goes out just once, at the first switch to side 1.
        if (m_iAttackSide == 1 && !m_bDirection40Sent) {
          new_DirectionStageEvent(40);
          m_bDirection40Sent = true;
        }
        // Both fields are written because ebSetDefaultSequenceFunc copies the default back over
        // m_fStandoff.
        m_fDefaultStandoff = m_fStandoff = kSpiderSideStandoff;
      } else {
        m_iAttackSide = 2;
        m_fDefaultStandoff = m_fStandoff = kSpiderFrontStandoff;
      }
    }
  } else {
    // Unlike the phases that walk toward the camera, side steering withdraws the request as soon
    // as the boss is in an event, attacking, hurt or too far off.
    m_bSightRequest = false;
  }
  so().requestSequence(m_iWalkSequence, -1);
}

void TEnemyBossSpider::ebProcessSequenceFunc() {
  const VRBEnemyPhaseModule& ph = m_Modules.m_PhaseModule;
  VRBEnemySOModule& body = so();
  const _sVector3d cam = spiderCamPos();
  // Positive when the boss is too far away, which speeds the walk up: distance 100 at standoff 80
  // gives 20. Height counts in this distance, unlike in steerSide.
  const float error = length(cam - move().m_vPos) - m_fStandoff;
  switch (phase()) {
    case 1:
    case 6:
    case 11:
    case 12:
      turnToward(cam);
      setRequestFrameSpeed(m_fWalkBaseSpeed, error);
      // The first request needs no waiting, as the event count is still 0; later ones wait until
      // kSightInterval has passed without an event.
      if (!m_bSightRequest && !ph.isInEvent() && !spiderAttackOrDamage(body.getCurrentSequenceCategory()) &&
          (ph.getNoEventTimer() > kSightInterval || ph.getEventCount() == 0)) {
        m_bSightRequest = true;
      }
      body.requestSequence(m_iWalkSequence, -1);
      break;
    case 2:
      turnToward(cam);
      setRequestFrameSpeed(50.0f, error);
      body.requestSequence(BOSS_SPIDER_SEQ_RUN, -1);
      break;
    case 3:
    case 7:
    case 8:
    case 9:
    case 10: steerSide(); break;
    case 4:
      turnToward(cam);
      setRequestFrameSpeed(m_fWalkBaseSpeed, error);
      if (body.getCurrentSequence() == BOSS_SPIDER_SEQ_DEAD && body.getCurrentAnimLoopCount() > kSpiderDeadLoops) {
        // The death's looping step ends with its current loop.
        if (ixo::Animation* anim = body.getAnimation(body.getCurrentAnimation())) {
          anim->_playMode = ixo::Animation::PLAY_ONCE;
        }
      }
      body.requestSequence(m_iWalkSequence, -1);
      break;
    case 5:
      turnToward(cam);
      // In phase 5 the boss keeps turning during attacks and damage, but its speed and walk are
      // requested only in a normal sequence.
      if (body.getCurrentSequenceCategory() == VRB_SEQ_CATEGORY_NORMAL) {
        setRequestFrameSpeed(m_fWalkBaseSpeed, error);
        body.requestSequence(m_iWalkSequence, -1);
      }
      break;
    default: break;  // 0, 13 to 16: no steering
  }
  const int sequence = body.getCurrentSequence();
  if (sequence < 0) return;
  if (sequence == BOSS_SPIDER_SEQ_ATTACK_ARM) {
    for (const char* joint : kSpiderArmCamJoints) {
      if (const _sMatrix34* m = body.getNodeWorldMatrix(joint))
        vrbSetAutoCamTarget(btfly::translation(*m), 10.0f, 0, 3);
    }
  }
  VRBEnemyAttackModule& attack = m_Modules.m_AttackModule;
  // Attack state follows the sequence category. Comparing with isAttack makes beginAttack and
  // endAttack run on the change, not on each frame.
  const bool attacking = spiderAttackOrDamage(body.getCurrentSequenceCategory());
  if (attacking && !attack.isAttack()) attack.beginAttack();
  if (!attacking && attack.isAttack()) attack.endAttack();
}

void TEnemyBossSpider::ebSetSequenceFunc(int& sequence, int&) {
  VRBEnemySOModule& body = so();
  // A change from one walk to another gets a blend of 0; changes into or out of walking keep their
  // usual blend.
  if (isSpiderWalk(body.getCurrentSequence()) && isSpiderWalk(sequence)) {
    body.m_iBlendOverride = 0;
    body.m_bBlendOverride = true;
  }
}

void TEnemyBossSpider::ebAnimLoopFunc() {
  VRBEnemySOModule& body = so();
  const int sequence = body.getCurrentSequence();
  if (isSpiderWalk(sequence)) {
    // Each finished walk loop draws one of the three walks, possibly the same again. The steering
    // code requests it on its next pass.
    m_iWalkSequence = BOSS_SPIDER_SEQ_WALK_FORWARD_A + static_cast<int>(ov::_sRandom::getRandMT_U32() % 3u);
    return;
  }
  const bool body_attack =
      sequence >= BOSS_SPIDER_SEQ_ATTACK_BODY && sequence <= BOSS_SPIDER_SEQ_ATTACK_BODY_STAGE5_RIVERSIDE;
  const int step = body.getCurrentSequenceAnimation();
  if (body_attack && step >= 1 && step <= 3) {
    // Steps 1 to 3 of a body attack are interchangeable loops, so the next is drawn from the same
    // range. The test relies on the body attack sequences being consecutive in the enum.
    body.setSequenceAnimation(1 + static_cast<int>(ov::_sRandom::getRandMT_U32() % 3u));
  }
}

void TEnemyBossSpider::ebSetDefaultSequenceFunc() { m_fStandoff = m_fDefaultStandoff; }

void TEnemyBossSpider::ebProcessMotionFunc() {
  if (!m_bSurfaceAlign || !move().m_bOnGround || m_Modules.m_pCheckModule == nullptr) return;
  ov::_sTree* root = so().getTree(0);
  if (root == nullptr) return;
  const _sMatrix34& w = root->mtxBase;
  _sVector3d front = btfly::rotate(w, {0, 0, -10});
  const float len = length(front);
  // Written as a negation so that a NaN length is rejected along with 0 before the division.
  if (!(len > 0.0f)) return;
  front = front / len;
  const _sVector3d up = {w.m[0][1], w.m[1][1], w.m[2][1]};
  SSurfaceAlignRow row = kSpiderBossAlign;
  row.probeRadius = m_fProbeDistance;
  // Blend 0 is passed while m_bBlendToNormal is off; the probes still run with the boss's radius.
  row.blend = m_bBlendToNormal ? m_fBlendFactor : 0.0f;
  vrbAlignToSurface(row, {move().m_vPos, front, up, move().m_GroundHit.nrm}, *m_Modules.m_pCheckModule, &root->mtxBase);
}

void TEnemyBossSpider::initLeg() {
  m_iLegNum = kLegNum;
  m_iLastLeg = kLegNum - 1;
  for (int i = 0; i < kLegNum; ++i) {
    m_Legs[i] = {};
    // Keeps a pointer to the joint's matrix, not a copy, so calcLeg reads the current pose. The
    // pointer must stay valid as long as calcLeg runs.
    m_Legs[i].joint = so().getNodeWorldMatrix(BossSpiderLegData[i].joint);
  }
}

void TEnemyBossSpider::calcLeg() {
  VRBEnemyCollisionCheckModule* check = m_Modules.m_pCheckModule;
  if (m_iVariant == VARIANT_WAIT || check == nullptr) return;
  const float speed = move().m_fSpeed;
  // Compared squared, so walking backward counts too. Below speed 1 no leg is tested and the
  // stored tips stay as they are.
  if (speed * speed < kSpiderStandingSpeedSq) return;
  const s32 saved = check->m_iFlags;
  // The check module is shared, so its flags are changed only for the leg rays and put back after
  // the loop. An early return added in between would have to restore them as well.
  check->m_iFlags = static_cast<s32>((static_cast<u32>(saved) & ~kSpiderLegCheckClear) | kSpiderLegCheckSet);
  const bool dying = so().getCurrentAnimation() == kSpiderDeadA;
  for (int i = 0; i < m_iLegNum; ++i) {
    SLeg& leg = m_Legs[i];
    // A joint the model lacks leaves its leg out of the fight.
    if (leg.joint == nullptr) continue;
    const _sVector3d tip = btfly::apply(*leg.joint, {BossSpiderLegData[i].reach, 0, 0});
    if (!leg.ready) {
      // The first tip only starts the trail: a ray from nowhere would hit
      // whatever lies between the origin and the foot.
      leg.ready = true;
      leg.tip = tip;
      continue;
    }
    // The ray runs from the previous tip to the current one, so it finds a surface the foot
    // crossed between two calls.
    if (check->getCollisionL(leg.tip, tip) != 0) {
      s32 flags = nlGetColliResult()->hitFlag2;
      // Outside phase 3, bits 2 and 8 are replaced by 1 and 4: flags 0x1A become 0x10 | 5 = 0x15.
      // The mask also drops everything above the low byte.
      if (phase() != 3 && (flags & 0xA) != 0) flags = (flags & 0xF5) | 5;
      const _sVector3d at = *vrbGetColliPosRef();
      if (g_pFenwirth != nullptr) {
        // While dead_a plays, a hit starts the death piece whatever its flags; otherwise a hit
        // with flags 0 leaves no effect.
        if (dying) {
          g_pFenwirth->beginSpecialEffectP(kSpiderLegDeathPiece, at);
        } else if (flags != 0) {
          g_pFenwirth->beginMoveEffectP(this, flags, at);
        }
      }
    }
    leg.tip = tip;
  }
  check->m_iFlags = saved;
}
