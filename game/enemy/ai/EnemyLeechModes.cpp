// The leech's modes: entry, the waits, the two gathers and the escape
// (crawling along surfaces), then the provoke hop, the leap, the cling to
// the screen, damage and death.
#include <algorithm>
#include <cmath>

#include "anim/Animation.h"
#include "audio/frontend/vrb_audio.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/ai/EnemyDangoSoftBody.h"
#include "game/enemy/ai/EnemyLeech.h"
#include "game/enemy/ai/EnemyLeechMath.h"
#include "game/object/ObjSound.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using Leech = TEnemyLeech;
using V = _sVector3d;

constexpr float kPiLeechModes = 3.14159265358979f;
constexpr int kGroundMaskLeechModes = 0x100;
constexpr float kPressDown = 100.0f;      // body-local push onto a surface
constexpr float kSurfaceTurn = 0.3f;      // back toward the surface normal
constexpr float kCameraGatherTurn = 0.02f;
constexpr float kCameraGatherTime = 2.0f;
// Depths in this code are camera-space z, negative in front of the camera, so a greater value is a
// nearer leech. At -40 the camera gather keeps crawling; at -34 this test passes.
constexpr float kCameraGatherDepth = -35.0f;
constexpr float kEscapeTimeLeechModes = 3.0f;
constexpr float kHoverTime = 0.5f;
// Handed to inViewSphere as the sphere's radius, not compared with a camera-space depth.
constexpr float kHoverDepth = -10.0f;
constexpr float kMissTime = 30.0f;
constexpr float kHomingDepth = -20.0f;
constexpr int kBiteFrame = 20;
constexpr float kLetGoTime = 2.0f;
constexpr float kLetGoPart = 0.8f;
constexpr float kSwellFrom = 0.8f;
constexpr float kClingMass = 10.0f;
constexpr float kClingSqueezeR = 6.0f;
constexpr float kTailPull = -98.0f;

using leech::gameCameraToWorld;
using leech::horizontal;
using leech::length;
using leech::rnd;
using leech::rotate;
using leech::translation;
using leech::uniform;

bool inView(const V& p) { return VRBEnemyBase::isInScreen(&p, 0, 0, -1, 0.0f); }
bool inViewSphere(const V& p, float radius) { return VRBEnemyBase::isInScreen(&p, radius, -1); }

}  // namespace

// Waits by variety class: 0 stick, 1 float (1 and 4), 2 hover, 3 none;
// gathers: the rally gather for 0, 1, 2, 5 and 7, the camera gather else.
const Leech::ModeProc Leech::kModeProcs[][kModeNum] = {
    // 0 1      2 entry             3 wait                  4 gather
    {nullptr, nullptr, &Leech::procAiModeEntry, &Leech::procAiModeWaitStick, &Leech::procAiModeGatherEC,
     // 5 provoke            6 to-attack            7 attack             8 damage
     &Leech::procAiModeProvoke, &Leech::procAiModeTOAttack, &Leech::procAiModeAttack, &Leech::procAiModeDamage,
     // 9 escape             10 death
     &Leech::procAiModeEscape, &Leech::procAiModeDeath},
    {nullptr, nullptr, &Leech::procAiModeEntry, &Leech::procAiModeWaitAdd, &Leech::procAiModeGatherEC,
     &Leech::procAiModeProvoke, &Leech::procAiModeTOAttack, &Leech::procAiModeAttack, &Leech::procAiModeDamage,
     &Leech::procAiModeEscape, &Leech::procAiModeDeath},
    {nullptr, nullptr, &Leech::procAiModeEntry, &Leech::procAiModeWaitFly, &Leech::procAiModeGatherEC,
     &Leech::procAiModeProvoke, &Leech::procAiModeTOAttack, &Leech::procAiModeAttack, &Leech::procAiModeDamage,
     &Leech::procAiModeEscape, &Leech::procAiModeDeath},
    {nullptr, nullptr, &Leech::procAiModeEntry, &Leech::procAiModeWaitNone, &Leech::procAiModeGatherEC,
     &Leech::procAiModeProvoke, &Leech::procAiModeTOAttack, &Leech::procAiModeAttack, &Leech::procAiModeDamage,
     &Leech::procAiModeEscape, &Leech::procAiModeDeath},
    {nullptr, nullptr, &Leech::procAiModeEntry, &Leech::procAiModeWaitNone, &Leech::procAiModeGatherCamera,
     &Leech::procAiModeProvoke, &Leech::procAiModeTOAttack, &Leech::procAiModeAttack, &Leech::procAiModeDamage,
     &Leech::procAiModeEscape, &Leech::procAiModeDeath},
    {nullptr, nullptr, &Leech::procAiModeEntry, &Leech::procAiModeWaitAdd, &Leech::procAiModeGatherCamera,
     &Leech::procAiModeProvoke, &Leech::procAiModeTOAttack, &Leech::procAiModeAttack, &Leech::procAiModeDamage,
     &Leech::procAiModeEscape, &Leech::procAiModeDeath},
};

// Picks the row of kModeProcs, which fixes both the wait and the gather. Variety 4, for example,
// gets row 5: the floating wait followed by the camera gather. Varieties without a case, such as 3
// and 6, fall to row 4, which has no wait and also gathers by the camera.
int TEnemyLeech::varietyClass() const {
  // {variety: row}; the rows above.
  switch (m_iVariety) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return 2;
    case 4:
      return 5;
    case 5:
    case 7:
      return 3;
    default:
      return 4;
  }
}

V TEnemyLeech::cameraSpacePos() const { return vrbAiPos(vrbAiCameraSpace(m_Core.m_matWorld)); }

void TEnemyLeech::cancelSoftBodyGravity() { VRBEnemySoftBody::cancelGravity(m_Msd); }

// Keeps the body on whatever surface lies within s_fHightStick below it. With nothing in reach it
// only turns its up axis back, toward the last contact normal while touching something and toward
// world up otherwise. That early return leaves gravity on, so a leech that loses its surface
// falls.
void TEnemyLeech::crawlSurface() {
  V hit = V::zero;
  V normal = V::zero;
  const V probe = {0, -s_fHightStick, 0};
  if (!m_Core.getCollisionV(probe, kGroundMaskLeechModes, &hit, &normal)) {
    const V back = m_Core.m_bCollided ? m_Core.m_vContactNormal : V{0, 1, 0};
    m_Core.setMatDir({0, 1, 0}, back, kSurfaceTurn);
    return;
  }
  m_Core.setMatDir({0, 1, 0}, normal, kSurfaceTurn);
  // The body has just turned, so the surface point is probed afresh before the height is
  // corrected. If this second probe misses, the position stays as it is, but the push below still
  // applies.
  if (m_Core.getCollisionV(probe, kGroundMaskLeechModes, &hit, nullptr)) {
    _sMatrix34& w = m_Core.m_matWorld;
    const float d = length(hit - vrbAiPos(w));
    // Slides along the body's own up axis until the surface is one collision radius away. With a
    // radius of 2 and a distance of 5 the shift is -3, toward the surface; a distance of 1 gives
    // +1, away from it.
    vrbAiSetPos(w, vrbAiPos(w) + rotate(w, {0, m_Core.m_fCollisionR - d, 0}));
  }
  // Gravity is exchanged for a push along the body's own down axis, which holds it to walls and
  // slopes as well as to flat ground.
  vrbAiCancelGravity(m_Core);
  m_Core.m_vAccelLocal.y -= kPressDown;
}

// Both arguments grow with the speed up to a cap. A speed of 6 gives 18 and 0.2; the first stops
// growing at a speed of 10, the second at 30.
void TEnemyLeech::writheBySpeed(float speed) { gimicMoveWrithe(std::min(3.0f * speed, 30.0f), std::min(speed / 30.0f, 1.0f)); }

// One crawling step, shared by both gathers. The surface comes first, because the forward velocity
// is taken from the rotation that crawlSurface leaves behind. Off the ground the velocity is left
// alone, and the leech only turns toward where it is already moving.
void TEnemyLeech::crawlToward(const V& goal, float turnToGoal) {
  crawlSurface();
  cancelSoftBodyGravity();
  V& v = m_Core.m_vVelocity;
  // Saved before the crawl overwrites the velocity and then added back, so vertical speed already
  // gained is not lost.
  const float vy = v.y;
  if (onGround()) {
    v = rotate(m_Core.m_matWorld, {0, 0, s_fGatherVelocity});
    v.y += vy;
    // This turn comes after the velocity was set, so it steers the next frame's crawl and not this
    // one.
    m_Core.setLookAt(goal, {0, 0, 1}, {0, 1, 0}, turnToGoal, 0);
  }
  // Without a horizontal velocity there is no heading to turn toward.
  if (horizontal(v) > VrbObjModulePhysicsCore::kEpsilon) {
    const V t = vrbAiPos(m_Core.m_matWorld);
    // The point looked at is level with the body, so climbing or falling speed does not tilt this
    // turn.
    m_Core.setLookAt({t.x + v.x, t.y, t.z + v.z}, {0, 0, 1}, {0, 1, 0}, s_fGatherLookAtV, 0);
  }
  writheBySpeed(length(v));
}

// Falls in until it lands.
void TEnemyLeech::procAiModeEntry() {
  m_Core.setLookAtVelocity(0.2f, -1);
  gimicMoveWrithe(10, 1);
  // The frame that enters the mode cannot end it, even if the body already touches the ground.
  if (!m_bAIModeJustChange && onGround()) m_iAIMode = AIMODE_WAIT;
}

namespace {
// The waits' shared start: a random hop, a turn toward the hop, and
// freezing once landed.
void hopAndFreeze(Leech& leech) {
  VrbObjModulePhysicsCore& body = leech.m_Core;
  if (leech.m_bAIModeJustChange) {
    // Each axis is drawn from -10 to 10 with no upward part, so the hop is a sideways push of at
    // most about 14.
    const float x = uniform(-10, 10);
    const float z = uniform(-10, 10);
    body.m_vVelocity = {x, 0, z};
  }
  if (horizontal(body.m_vVelocity) > 0.1f) body.setLookAtVelocity(0.2f, -1);
  if (!leech.m_bAIModeJustChange && leech.onGround()) {
    // Going back to last frame's matrix undoes any movement made since. It is repeated on each
    // landed frame, and together with the cleared velocity and acceleration it pins the leech
    // where it came down.
    body.m_matWorld = body.m_matWorldPrev;
    body.m_vVelocity = V::zero;
    body.m_vAccelWorld = V::zero;
  }
}
}  // namespace

void TEnemyLeech::procAiModeWaitStick() {
  hopAndFreeze(*this);
  if (inView(vrbAiPos(m_Core.m_matWorld))) {
    if (m_fAIModeSubTime > m_fWaitTime) m_iAIMode = AIMODE_GATHER;
  } else {
    // Leaving the view restarts the count, so the leech must stay visible for an unbroken stretch
    // longer than m_fWaitTime before it gathers.
    m_fAIModeSubTime = 0;
  }
}

void TEnemyLeech::procAiModeWaitAdd() {
  hopAndFreeze(*this);
  cancelSoftBodyGravity();
  gimicMoveWrithe(1, 1);
  // Counts the whole time in the mode, seen or not, unlike procAiModeWaitStick.
  if (m_fAIModeTime > m_fWaitTime) m_iAIMode = AIMODE_GATHER;
}

// Hangs at its starting place by restoring the previous matrix from the second frame on. It leaps
// straight from here, skipping gather and provoke. While no attack slot is free it keeps hovering
// and asks again each frame.
void TEnemyLeech::procAiModeWaitFly() {
  if (!m_bAIModeJustChange) {
    m_Core.m_matWorld = m_Core.m_matWorldPrev;
    m_Core.m_vVelocity = V::zero;
    m_Core.m_vAccelWorld = V::zero;
  }
  const V p = vrbAiPos(m_Core.m_matWorld);
  if (m_fAIModeTime > kHoverTime && inViewSphere(p, kHoverDepth) && canTakeAttackSlot()) {
    m_iAIMode = AIMODE_TOATTACK;
    takeAttackSlot();
  }
}

void TEnemyLeech::procAiModeWaitNone() { m_iAIMode = AIMODE_GATHER; }

// Crawls to a goal chosen once, on the first frame, and kept in world space. If the arrangement
// yields no matrix, the goal is a point 50 in front of the camera and up to 3 to either side,
// which does not follow the camera afterwards.
void TEnemyLeech::procAiModeGatherEC() {
  if (m_bAIModeJustChange) {
    _sMatrix34 point = _sMatrix34::unit;
    if (VRBEnemyArrange_getMatrix(&point, "rly__lee", 8, 300) != 0) {
      m_mtxTarget = point;
    } else {
      m_mtxTarget = vrbAiWorldFromCamera(translation({uniform(-3, 3), 0, -50}));
    }
    m_ModeCompanion.end();
  }
  const V goal = vrbAiPos(m_mtxTarget);
  const V d = goal - vrbAiPos(m_Core.m_matWorld);
  crawlToward(goal, s_fGatherLookAtTrg);
  // Height is ignored in the distance, so a goal above or below still counts as reached. The time
  // limit stops a leech from crawling for ever at a goal it can't reach, but either way it needs a
  // free slot to go on.
  if ((horizontal(d) < s_fGatherLength || m_fAIModeTime > s_fGatherTime) && canTakeAttackSlot()) {
    m_iAIMode = AIMODE_PROVOKE;
    takeAttackSlot();
  }
}

// Unlike procAiModeGatherEC, the goal is stored in camera space, 30 to 35 ahead, and turned into
// world space each frame, so it moves with the camera. Even after the time limit the leech must be
// nearer than kCameraGatherDepth to go on.
void TEnemyLeech::procAiModeGatherCamera() {
  if (m_bAIModeJustChange) {
    const float x = uniform(-2, 2);
    const float z = uniform(-35, -30);
    m_mtxTarget = translation({x, 0, z});
    m_ModeCompanion.end();
  }
  const V goal = vrbAiGoalInWorld(m_mtxTarget);
  const V d = goal - vrbAiPos(m_Core.m_matWorld);
  const V pc = cameraSpacePos();
  crawlToward(goal, kCameraGatherTurn);
  if ((horizontal(d) < s_fGatherLength || m_fAIModeTime > kCameraGatherTime) && pc.z > kCameraGatherDepth &&
      canTakeAttackSlot()) {
    m_iAIMode = AIMODE_PROVOKE;
    takeAttackSlot();
  }
}

void TEnemyLeech::procAiModeEscape() {
  crawlSurface();
  m_Core.setLookAtVelocity(0.3f, 0.1f);
  V& v = m_Core.m_vVelocity;
  const float vy = v.y;
  if (onGround()) {
    // Averages the old velocity with the crawl velocity, so the change is gradual. From rest on
    // flat ground, other forces aside, the horizontal speed is a half, then three quarters of
    // s_fGatherVelocity.
    v = rotate(m_Core.m_matWorld, {0, 0, s_fGatherVelocity}) * 0.5f + v * 0.5f;
    v.y += vy;
  }
  cancelSoftBodyGravity();
  writheBySpeed(length(v));
  // Escape leads to no other mode: the leech is ended once out of view or out of time.
  if (!inViewSphere(vrbAiPos(m_Core.m_matWorld), 3.0f) || m_fAIModeTime > kEscapeTimeLeechModes) setTerminate(true);
}

void TEnemyLeech::procAiModeProvoke() {
  if (!inView(vrbAiPos(m_Core.m_matWorld))) {
    // Out of view, variety 5 is spared as long as it touches something; the frame is then skipped
    // entirely.
    if (m_iVariety == 5 && m_Core.m_bCollided) return;
    setTerminate(true);
    return;
  }
  V& v = m_Core.m_vVelocity;
  if (m_bAIModeJustChange) {
    m_Core.m_vAccelWorld = V::zero;
    v = V::zero;
    // Whatever sideways speed this jump sets is cleared below on each frame, so the leech hops
    // straight up and comes down on the spot.
    m_Core.setTrajectoryJump({0, 0, 1}, s_fPrvokeHight);
    // The gathers have already taken a slot, but procAiModeDamage can come back to this mode
    // without asking for one.
    takeAttackSlot();
  }
  v.x = v.z = 0;
  gimicMoveWrithe(0, 0);
  if (onGround() && !m_bAIModeJustChange) m_iAIMode = AIMODE_TOATTACK;
  // Only while rising does the body swing its underside, local -y, toward the camera.
  if (v.y > 0) m_Core.setLookAt(vrbAiPos(gameCameraToWorld()), {0, -1, 0}, {0, 0, 1}, 0.2f, -1);
}

// Throws the leech at a point fixed in camera space, then bends its flight toward that point as it
// nears. It ends in the cling if it reaches s_fAttackHitDepth in view, or in a miss if it lands or
// runs out of time. Variety 2 gives up at once when it leaves the view.
void TEnemyLeech::procAiModeTOAttack() {
  const V t0 = vrbAiPos(m_Core.m_matWorld);
  if (m_iVariety == 2 && !inViewSphere(t0, -3.0f)) {
    m_iAIMode = AIMODE_ESCAPE;
    return;
  }
  V& v = m_Core.m_vVelocity;
  if (m_bAIModeJustChange) {
    m_Core.m_vAccelWorld = V::zero;
    v = V::zero;
    int cue = kCueLeap;
    if (m_iVariety == 2) {
      const float x = uniform(-2, 2);
      const float y = uniform(-2.5f, -1.5f);
      m_mtxTarget = translation({x, y, 0});
      const V d = vrbAiGoalInWorld(m_mtxTarget) - t0;
      m_Core.m_vGravity.y = s_fAttackAeYc;
      // The peak is never set below the starting height: a goal 4 lower gives a peak of 0, not -4.
      m_Core.setTrajectoryJump(d, std::max(d.y, 0.0f));
      cue = kCueLeapHover;
    } else {
      const float x = uniform(-2, 2);
      const float y = uniform(-1, 0);
      m_mtxTarget = translation({x, y, s_fAttackOffsetDepth});
      V d = vrbAiGoalInWorld(m_mtxTarget) - t0;
      const float jx = uniform(-1, 1);
      const float jy = uniform(-1, 1);
      const float jz = uniform(-1, 1);
      // The scatter of up to 1 per axis spoils only the launch. The homing below works out its
      // direction again from m_mtxTarget without it.
      d = d + V{jx, jy, jz};
      m_Core.m_vGravity.y = s_fAttackAeYa;
      m_Core.setTrajectoryJump(d, std::max(d.y, 0.0f) + s_fAttackOffsetYtop);
    }
    for (int i = 0; i < m_Msd.m_iMassNum; ++i) m_Msd.m_pMass[i]->m_vGravity.y = s_fAttackAeYa;
    vrbAudio_request3d_add_base(static_cast<vud::ULong>(cue), 0, t0, false, false);
    takeAttackSlot();
  }
  const V d = vrbAiGoalInWorld(m_mtxTarget) - t0;
  const V pc = cameraSpacePos();
  if (pc.z >= kHomingDepth) {
    // The share of homing grows as the leech nears: 0 at depth -20, 0.05 at -10 and 0.1 at the
    // camera plane.
    const float k = (1.0f + pc.z / -kHomingDepth) * 0.1f;
    const float s = length(v);
    v = v * (1.0f - k) + getVecNormalize(d) * (k * s);
    // The blend of two directions is shorter than either: back to the speed.
    const float blended = length(v);
    if (blended > VrbObjModulePhysicsCore::kEpsilon) v = v * (s / blended);
  }
  m_Core.setLookAtVelocity(0.2f, -1);
  writheBySpeed(horizontal(v));
  // The null test keeps the approach sound from being started again on each frame within range.
  if (m_ModeCompanion.get() == nullptr && length(pc) < s_fAttackSoundDist) {
    m_ModeCompanion.keep(
        g_NewObjSound(static_cast<int>(_acpTask<Leech>::ulHandle), &m_Core.m_matWorld, kCueApproach, 10.0f));
  }
  if (pc.z >= s_fAttackHitDepth && inViewSphere(t0, 3.0f)) {
    m_iAIMode = AIMODE_ATTACK;
    v = V::zero;
  }
  // Comes after the hit test and so has the last word when both hold on one frame. Variety 2 is
  // ended on a miss; the others crawl away.
  if (!m_bAIModeJustChange && (m_fAIModeTime > kMissTime || onGround())) {
    if (m_iVariety == 2) {
      setTerminate(true);
    } else {
      m_iAIMode = AIMODE_ESCAPE;
    }
  }
}

void TEnemyLeech::procAiModeAttack() {
  if (!inViewSphere(vrbAiPos(m_Core.m_matWorld), 3.0f)) {
    setTerminate(true);
    return;
  }
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  VRBEnemyAttackModule& attack = m_Modules.m_AttackModule;
  const auto bite = [&] {
    // Bites at the head joint, or at the body's origin when the model has no such node.
    const _sMatrix34* head = so.getNodeWorldMatrix("j_head_1");
    const V at = head != nullptr ? vrbAiPos(*head) : vrbAiPos(m_Core.m_matWorld);
    attack.hitAttack(static_cast<VRBEnemyAttackModule::ATTACK_TYPE>(1), VRBEnemyAttackModule::POSTYPE_WORLD, at,
                     2.0f * rnd() - 1.0f);
  };
  if (m_bAIModeJustChange) {
    vrbAudio_request_add_base(static_cast<vud::ULong>(kCueCling), 0, false);
    _sMatrix34& w = m_Core.m_matWorld;
    const V pc = cameraSpacePos();
    // Shifts the body along its own z axis by the gap between the hit depth and its present depth.
    // If those were -5 and -3, the shift would be -2.
    vrbAiSetPos(w, vrbAiPos(w) + rotate(w, {0, 0, s_fAttackHitDepth - pc.z}));
    m_Core.setLookAt(vrbAiPos(gameCameraToWorld() * translation({0, 0, 10})), {0, -1, 0.2f}, {0, 0, 1}, 1.0f, 0);
    // Taken after the shift and the turn, because this camera-space pose is what
    // vrbAiClingToScreen holds on later frames. A random turn of up to 18 degrees either way keeps
    // leeches from all clinging alike.
    m_mtxTarget = vrbAiCameraSpace(w);
    vrbAiTurnLocal(m_mtxTarget, 1, (0.2f * rnd() - 0.1f) * kPiLeechModes);
    m_Msd.setMassVvAll(V::zero);
    m_Core.m_vVelocity = V::zero;
    bite();
    vrbAudio_request3d_add_base(static_cast<vud::ULong>(kCueBite), 0, vrbAiPos(w), false, false);
    m_bAttackHit = false;
    takeAttackSlot();
    m_Core.m_fMass = kClingMass;
    m_Core.m_fSqueezeR = kClingSqueezeR;
  }
  // No gravity on the body; carried with the camera, stuck to the screen.
  vrbAiClingToScreen(m_Core, m_mtxTarget);
  const float f = so.getCurrentFrame();
  // Up to frame 20 the bite is armed again; past it one bite is made and the flag blocks more. If
  // the animation loops, each pass therefore bites once, in addition to the bite on arrival.
  if (f <= kBiteFrame) {
    m_bAttackHit = false;
  } else if (!m_bAttackHit && !m_bAIModeJustChange) {
    bite();
    attack.endAttack();
    attack.beginAttack();
    m_bAttackHit = true;
  }
  cancelSoftBodyGravity();
  const V tail = rotate(m_Core.m_matWorld, {0, 0, kTailPull}) * static_cast<float>(m_Msd.m_iStepNum);
  // Added to each mass once its gravity is cancelled, so the soft body trails along the leech's
  // own -z instead of hanging down in the world.
  for (int i = 0; i < m_Msd.m_iMassNum; ++i) m_Msd.m_pMass[i]->m_vAccelWorld = m_Msd.m_pMass[i]->m_vAccelWorld + tail;
  gimicMoveWrithe(10, 1);
  const ixo::Animation* anim = so.getAnimation(so.getCurrentAnimation());
  const float end = anim != nullptr ? anim->_endFrame : 0.0f;
  // Both conditions must hold. For an animation ending at frame 50 the leech lets go past frame
  // 40, but a short one keeps playing until kLetGoTime has passed. Without an animation the end is
  // 0, so the time decides as soon as the frame is above 0.
  if (f > kLetGoPart * end && m_fAIModeTime > kLetGoTime) m_iAIMode = AIMODE_ESCAPE;
}

// Replaces the velocity with one pointing away from the camera. On the ground the push is scaled
// by s_fPowYbound, while the lift is added afterwards unscaled.
void TEnemyLeech::knockBack(float power, float up) {
  V u = getVecNormalize(vrbAiCameraPos() - vrbAiPos(m_Core.m_matWorld));
  const float g = onGround() ? s_fPowYbound : 1.0f;
  m_Core.m_vVelocity = u * (-power * g);
  m_Core.m_vVelocity.y += up;
}

void TEnemyLeech::procAiModeDamage() {
  if (m_bAIModeJustChange) {
    m_Core.m_fCollisionStartLength = 10.0f;
    m_Msd.setPramCollisionStartLength(10.0f);
    knockBack(s_fDamageVeloPow, s_fDamageVeloPowY);
    // The second mass gets its own push, without lift or ground scaling. The test keeps index 1
    // within the array.
    if (m_Msd.m_iMassNum > 1) {
      const V u = getVecNormalize(vrbAiCameraPos() - vrbAiPos(m_Core.m_matWorld));
      m_Msd.m_pMass[1]->m_vVelocity = u * -s_fDamageVeloPow;
    }
  }
  m_Core.setLookAtVelocity(0.2f, -1);
  if (!m_bAIModeJustChange && m_fAIModeTime > s_fDamageTime && onGround()) {
    // A leech hit while clinging can't resume its cling, so it escapes, as variety 2 does after
    // any hit. Others return to the mode they were hit in.
    m_iAIMode = m_iAIModePrev == AIMODE_ATTACK || m_iVariety == 2 ? AIMODE_ESCAPE : m_iAIModePrev;
  }
}

void TEnemyLeech::procAiModeDeath() {
  if (m_bAIModeJustChange) {
    // Without friction the body and its masses slide on freely after the knock.
    m_Core.m_fFriction = m_Core.m_fFriction2 = 0;
    m_Core.m_fCollisionR = 4.0f;
    m_Core.m_fCollisionStartLength = 1.0f;
    for (int i = 0; i < m_Msd.m_iMassNum; ++i) {
      VrbObjModuleMass& mass = *m_Msd.m_pMass[i];
      mass.m_fFriction = mass.m_fFriction2 = 0;
      mass.m_fCollisionR = 2.0f;
      mass.m_fCollisionStartLength = 1.0f;
    }
    knockBack(s_fDeathVeloPow, s_fDeathVeloPowY);
  }
  m_Core.setLookAtVelocity(0.2f, 0);
  const VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
  const float n = static_cast<float>(life.m_iDeadCount);
  const float limit = static_cast<float>(life.m_iDeadLimit);
  // Swelling fills the last fifth of the death count. With a limit of 60 it starts after 48,
  // reaches 2.5 times s_fScale at 54 and 4 times at 60. The limit test also prevents a division by
  // zero.
  if (n > kSwellFrom * limit && limit > 0) {
    const float s = ((n - kSwellFrom * limit) / (limit - kSwellFrom * limit) * 3.0f + 1.0f) * s_fScale;
    m_Modules.m_SOModule.setScaleVector({s, s, s});
  }
}
