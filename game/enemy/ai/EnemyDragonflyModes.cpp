// The dragonfly's modes: frame-in, wait and wait-camera, damage, escape and
// death, and the attack run (to-attack through speed bands, the strike
// clinging to the screen).
#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/ai/EnemyDragonfly.h"
#include "game/object/ObjSound.h"
#include "game/player/Vehicle.h"

// None is also a macro of the X11 headers: a plain name here, whatever was
// included before.
#pragma push_macro("None")
#undef None

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using Dragonfly = TEnemyDragonfly;
using V = _sVector3d;

constexpr float kPiDragonflyModes = 3.14159265358979f;
constexpr float kFlySpeed = 128;        // frame-in and escape
constexpr float kGroundClear = -10;     // ground depth above which goals are met level
constexpr float kArriveHorizontal = 5;  // frame-in: the wait begins this close
constexpr float kEscapeArrive = 5;
constexpr float kEscapeTime = 10;
constexpr float kAttackGiveUp = 20;
constexpr float kWaitCameraInView = 0.4f;
constexpr float kBuzzInterval = 1.0f;
constexpr float kLaunchEnd = 59;  // launch and strike animations end here
constexpr float kStrikeHitFrame = 5;
constexpr float kPushOff = 30;

float rndDragonflyModes() { return ov::_sRandom::getRandMT_F32(); }
float uniformDragonflyModes(float a, float b) { return a + (b - a) * rndDragonflyModes(); }
V sub(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V add(const V& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V scale(const V& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float length(const V& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

_sMatrix34 translation(float x, float y, float z) {
  _sMatrix34 m = _sMatrix34::unit;
  vrbAiSetPos(m, {x, y, z});
  return m;
}

// The speed bands of the to-attack mode, nearest first.
enum class Reaction { PushAndRecover, Recover, None };
// Limits and speeds are pointers to the tunables, so a value changed at run time takes effect in
// the next frame.
struct Band {
  float* limit;  // below this distance to the aim point (null: any)
  float* speed;
  Reaction reaction;
  float alongVelocity;  // look along velocity (rate, 0.05) first; 0: not
  float atCamera;       // then look at camera (rate, 0.2)
};
// The search takes the first band that fits, so limits must rise from row to row, and the last one
// must stay null because it ends the search.
const Band kBands[] = {
    // limit                   speed                    off screen               along  at camera
    {&Dragonfly::s_fAttackNeerLength, &Dragonfly::s_fAttackNeerSpeed, Reaction::PushAndRecover, 0.0f, 0.2f},
    {&Dragonfly::s_fAttackMidLength, &Dragonfly::s_fAttackMidSpeed, Reaction::Recover, 0.0f, 0.2f},
    {&Dragonfly::s_fAttackFarLength, &Dragonfly::s_fAttackFarSpeed, Reaction::Recover, 0.15f, 0.1f},
    {nullptr, &Dragonfly::s_fAttackStartSpeed, Reaction::None, 0.15f, 0.05f},
};

bool inView(const V& p) { return VRBEnemyBase::isInScreen(&p, 0, 0, -1, 0.0f); }

}  // namespace

V TEnemyDragonfly::drift() const { return g_pVehicle != nullptr ? scale(g_pVehicle->m_vVelocity, 0.5f) : V::zero; }

// Replaces the velocity instead of adding to it. Half the ride's velocity is included, so the
// speed toward the goal is not lost to a moving ride.
void TEnemyDragonfly::flyAt(const V& goal, float speed) {
  m_Core.m_vVelocity = add(drift(), scale(getVecNormalize(sub(goal, vrbAiPos(m_Core.m_matWorld))), speed));
}

void TEnemyDragonfly::request(int sequence) { m_Modules.m_SOModule.requestSequence(sequence, -1); }
void TEnemyDragonfly::requestPair(int rising, int falling) { request(m_bRising ? rising : falling); }

// Turns the pose saved in camera space back into the world with today's camera; its distance from
// the saved world position is what the camera's movement accounts for. If that is 10 upward and
// the rate is 0.3, the body rises by 3 and tips by 0.02 x 10 = 0.2 radians.
void TEnemyDragonfly::funcCameraAttach(float rate) {
  if (length(vrbAiPos(m_mtxAttachView)) > 1) {
    const V now = vrbAiGoalInWorld(m_mtxAttachView);
    const V d = sub(now, vrbAiPos(m_mtxAttachWorld));
    vrbAiSetPos(m_Core.m_matWorld, add(vrbAiPos(m_Core.m_matWorld), scale(d, rate)));
    vrbAiTurnLocal(m_Core.m_matWorld, 0, 0.02f * d.y);
    vrbAiTurnLocal(m_Core.m_matWorld, 1, 0.02f * d.x);
  }
  // Saved after the body has been moved, so the next call measures only new camera movement.
  m_mtxAttachWorld = m_Core.m_matWorld;
  m_mtxAttachView = vrbAiCameraSpace(m_Core.m_matWorld);
}

void TEnemyDragonfly::procAiModeFrameIn() {
  if (m_bAIModeJustChange) {
    const float x = uniformDragonflyModes(-80, 80);
    const float y = uniformDragonflyModes(-20, 20);
    // With the default depth the goal lies 150 to 400 ahead of the camera; negative z is forward.
    const float z = uniformDragonflyModes(-200, 50) + s_fFrameInDepth;
    m_mtxTarget = translation(x, y, z);
  }
  requestPair(Sequence_FLY01, Sequence_FLY02);
  const V p = vrbAiPos(m_Core.m_matWorld);
  V delta = sub(vrbAiGoalInWorld(m_mtxTarget), p);
  // Near the ground, a goal less than 10 above the body is approached level, which stops a low
  // goal from pulling it into the ground. Higher goals still let it climb.
  if (m_Core.m_fGroundDepth > kGroundClear && delta.y < 10) delta.y = 0;
  m_Core.m_vVelocity = add(drift(), scale(getVecNormalize(delta), kFlySpeed));
  vrbAiCancelGravity(m_Core);
  if (g_pVehicle != nullptr) {
    // Carries the body along by the ride's movement since the last frame, on top of the velocity.
    vrbAiSetPos(m_Core.m_matWorld, add(p, sub(g_pVehicle->m_vPos, m_vecVehiclePosLast)));
  }
  m_Core.setLookAtVelocity(0.2f, -1);
  // Only horizontal distance counts, as the height difference may have been dropped above and
  // might never close.
  if (std::sqrt(delta.x * delta.x + delta.z * delta.z) < kArriveHorizontal) m_iAIMode = AIMODE_WAIT;
}

// Alternates between two phases by the mode clock: below s_fWaitTimeHover it hovers facing the
// camera, after that it flies around the goal. m_iWaitState is -1 on entry, 0 after a hover and 1
// while flying.
void TEnemyDragonfly::waitStep(const V& goal, bool attach) {
  if (m_fAIModeTime < s_fWaitTimeHover) {
    request(Sequence_FLY01);
    m_Core.m_vVelocity = m_Core.m_vAccelWorld = m_Core.m_vAccelLocal = V::zero;
    vrbAiCancelGravity(m_Core);
    if (attach) funcCameraAttach(0.3f);
    m_Core.setLookAtCamera(0.15f, -1);
    m_iWaitState = 0;
    return;
  }
  requestPair(Sequence_FLY01, Sequence_FLY02);
  // Positive camera z is behind the viewer. The rest of the step still runs in this frame.
  if (attach && vrbAiCameraSpace(m_Core.m_matWorld).m[2][3] > 10) beginTerminateFunc();
  const V delta = sub(goal, vrbAiPos(m_Core.m_matWorld));
  // Steers on the first flying frame after a hover and whenever the goal is more than 40 away; in
  // between the last velocity carries on, which makes the path swing past the goal. Height counts
  // for only 0.3, so the flight stays mostly level.
  if (m_iWaitState == 0 || length(delta) > s_fWaitR) {
    m_Core.m_vVelocity = add(drift(), scale(getVecNormalize({delta.x, 0.3f * delta.y, delta.z}), s_fWaitV));
    // Winds the clock back into the hover phase. With a hover time of 0.8, a steering frame later
    // than 1.3 and a random 0.5 set it to 0.4, leaving 0.4 of hovering.
    if (m_fAIModeTime > s_fWaitTimeHover + 0.5f) m_fAIModeTime = s_fWaitTimeHover * rndDragonflyModes();
  }
  vrbAiCancelGravity(m_Core);
  if (attach) funcCameraAttach(0.5f);
  m_Core.setLookAtVelocity(0.15f, -1);
  m_iWaitState = 1;
}

void TEnemyDragonfly::procAiModeWait() {
  if (m_bAIModeJustChange) {
    const _sMatrix34 v = vrbAiCameraSpace(m_Core.m_matWorld);
    // Keeps the sideways place and depth it arrived at and draws only a new height.
    m_mtxTarget = translation(v.m[0][3], uniformDragonflyModes(-10, 10), v.m[2][3]);
    // Adds between -0.2 and 1.8 with the default hover time, so dragonflies arriving together do
    // not move in step, and some start flying at once.
    m_fAIModeTime += uniformDragonflyModes(s_fWaitTimeHover - 1, s_fWaitTimeHover + 1);
    m_iWaitState = -1;
  }
  waitStep(vrbAiGoalInWorld(m_mtxTarget), true);
  if (inView(vrbAiPos(m_Core.m_matWorld)) && canTakeAttackSlot()) {
    // The slot is taken in the same frame as the test, so another dragonfly cannot pass the test
    // on the strength of the same free slot.
    m_iAIMode = AIMODE_TOATTACK;
    takeAttackSlot();
  }
}

void TEnemyDragonfly::procAiModeWaitCamera() {
  if (m_bAIModeJustChange) {
    // The goal is the world pose at entry, so unlike in procAiModeWait it does not move with the
    // camera.
    m_mtxTarget = m_Core.m_matWorld;
    m_fAIModeTime += uniformDragonflyModes(s_fWaitTimeHover - 1, s_fWaitTimeHover + 1);
    m_iWaitState = -1;
  }
  waitStep(vrbAiPos(m_mtxTarget), false);
  if (!inView(vrbAiPos(m_Core.m_matWorld))) {
    // Restarts the clock, so the attack needs more than 0.4 of unbroken time in view.
    m_fAIModeSubTime = 0;
  } else if (m_fAIModeSubTime > kWaitCameraInView && canTakeAttackSlot()) {
    m_iAIMode = AIMODE_TOATTACK;
    takeAttackSlot();
  }
}

void TEnemyDragonfly::procAiModeDamage() {
  if (m_bAIModeJustChange) {
    // Each turn is at most a quarter circle to either side: a random 0 gives -0.5 x pi.
    vrbAiTurnLocal(m_Core.m_matWorld, 2, (rndDragonflyModes() - 0.5f) * kPiDragonflyModes);
    vrbAiTurnLocal(m_Core.m_matWorld, 0, (rndDragonflyModes() - 0.5f) * kPiDragonflyModes);
    m_Core.m_vAccelWorld = V::zero;
    const V p = vrbAiPos(m_Core.m_matWorld);
    const V u = getVecNormalize(sub(m_Collision.m_HitResult.pos, p));
    // Negative, so the push goes away from the hit point, and harder when the hit changed the life
    // stage. With the hit straight along x it gives -60 or -100 on x; the height part is dropped,
    // and 120 away from the camera is added next.
    const float k = m_Modules.m_LifeModule.m_bStageChanged ? -100.0f : -60.0f;
    m_Core.m_vVelocity = {k * u.x, 0, k * u.z};
    m_Core.m_vVelocity = add(m_Core.m_vVelocity, scale(getVecNormalize(sub(vrbAiCameraPos(), p)), -s_fDamageVeloPow));
    request(Sequence_DAM01);
  }
  m_Core.setLookAtVelocity(0.2f, -1);
  if (m_fAIModeTime > s_fDamageTime) m_iAIMode = m_iAIModePrev;
}

// The goal lies 30 to 50 above and 10 to 20 behind the camera, so the dragonfly leaves over the
// viewer's head.
void TEnemyDragonfly::procAiModeEscape() {
  if (m_bAIModeJustChange) {
    const float x = uniformDragonflyModes(-50, 50);
    const float y = uniformDragonflyModes(30, 50);
    const float z = uniformDragonflyModes(10, 20);
    m_mtxTarget = translation(x, y, z);
  }
  const V goal = vrbAiGoalInWorld(m_mtxTarget);
  const float distance = length(sub(goal, vrbAiPos(m_Core.m_matWorld)));
  flyAt(goal, kFlySpeed);
  vrbAiCancelGravity(m_Core);
  m_Core.setLookAtVelocity(0.2f, -1);
  requestPair(Sequence_FLY01, Sequence_FLY02);
  // The goal moves with the camera and may stay out of reach, so the time limit also ends the
  // flight.
  if (distance < kEscapeArrive || m_fAIModeTime > kEscapeTime) beginTerminateFunc();
}

void TEnemyDragonfly::procAiModeDeath() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (m_bAIModeJustChange) {
    // Left-over spin and acceleration would disturb the fall. The velocity is kept and built on:
    // away from the camera, with a small hop before gravity wins.
    m_Core.m_vAccelWorld = m_Core.m_vAngAccel = m_Core.m_vAngVelocity = V::zero;
    m_Core.m_matRotStep = m_Core.m_matRot = _sMatrix34::unit;
    m_Core.m_vGravity = {0, -294, 0};
    const V p = vrbAiPos(m_Core.m_matWorld);
    m_Core.m_vVelocity = add(m_Core.m_vVelocity, scale(getVecNormalize(sub(vrbAiCameraPos(), p)), -s_fDeathVeloPow));
    m_Core.m_vVelocity.y += 30;
    m_Core.m_fCollisionStartLength = 50;
    m_Core.m_fCollisionR = 3;
    so.m_bBlending = true;
    request(Sequence_DAM01);
  } else {
    const bool dying = so.getRequestedSequence() == Sequence_DEAD01 || so.getCurrentSequence() == Sequence_DEAD01;
    // Leaves DEAD01 alone until frame 29 if it is requested or playing; otherwise the falling wing
    // animation takes over from the damage one.
    if (!(dying && so.getCurrentFrame() < 29)) request(Sequence_FLY02);
  }
  if (so.getRequestedSequence() == Sequence_FLY02) m_Core.setLookAtVelocity(0.2f, 0);
  // 18 degrees of roll per frame, a full turn in 20 frames.
  vrbAiTurnLocal(m_Core.m_matWorld, 2, kPiDragonflyModes / 10);
  if (ov::_sTree* tree = so.getTree(0)) {
    const VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
    const float n = static_cast<float>(life.m_iDeadCount);
    // At least 1, so the division below cannot be by zero. At a count of 45 with a limit of 60 the
    // model is left at 0.25.
    const float all = static_cast<float>(std::max(life.m_iDeadLimit, 1));
    tree->enableForcedAlpha(true);
    tree->setTransparency(std::clamp(1.0f - n / all, 0.0f, 1.0f));
  }
}

// Aims at the screen centre taken at the body's own depth, so the push goes across the view rather
// than toward the viewer. It is added to the velocity, not put in its place.
void TEnemyDragonfly::procAiActScreenRecover(float speed) {
  const V p = vrbAiPos(m_Core.m_matWorld);
  const V centre = vrbAiUnProjectAtDepth(VRBEnemyBase::getDrawSizeX() / 2, VRBEnemyBase::getDrawSizeY() / 2, p);
  m_Core.m_vVelocity = add(m_Core.m_vVelocity, scale(getVecNormalize(sub(centre, p)), speed));
}

void TEnemyDragonfly::procAiModeTOAttack() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  const bool entry = m_bAIModeJustChange;
  if (entry) {
    // The goal is 10 ahead of the camera, nearer than the default strike depth of 15, so the
    // strike can begin before the goal is reached.
    m_mtxTarget = translation(uniformDragonflyModes(-3, 3), 0, -10);
    so.m_bBlending = true;
    request(Sequence_ATTACK01);
    m_Core.m_vVelocity.y += 30;
    // Entry need not come from a wait mode, since damage can lead back here, so the slot is
    // claimed on entry as well.
    takeAttackSlot();
  }
  const V p = vrbAiPos(m_Core.m_matWorld);
  V delta = sub(vrbAiGoalInWorld(m_mtxTarget), p);
  const float distance = length(delta);
  // Taken before this frame's attach moves the body; the strike test at the end uses this value.
  const float depth = vrbAiCameraSpace(m_Core.m_matWorld).m[2][3];

  if (!entry) {
    if (so.getRequestedSequence() == Sequence_ATTACK01 || so.getCurrentSequence() == Sequence_ATTACK01) {
      // The launch's root motion is undone: the body alone moves it.
      _sMatrix34 undo;
      undo.setInverse34(so.m_mtxOffsetDelta);
      m_Core.m_matWorld = m_Core.m_matWorld * undo;
      if (so.getCurrentFrame() >= kLaunchEnd) requestPair(Sequence_ATTACK02, Sequence_ATTACK03);
    } else if (distance < s_fAttackMidLength) {
      requestPair(Sequence_FLY03, Sequence_FLY04);
      // onModeClock advances this clock, and resetting it at each buzz spaces the sounds at least
      // 1.0 apart.
      if (m_fAIModeSubTime >= kBuzzInterval) {
        g_NewObjSound(static_cast<int>(_acpTask<Dragonfly>::ulHandle), &m_Core.m_matWorld, kSoundBuzz, 5.0f);
        m_fAIModeSubTime = 0;
      }
    } else {
      requestPair(Sequence_ATTACK02, Sequence_ATTACK03);
    }
  }

  // With the default limits, a distance of 25 fails the first test (20) and stops at the second
  // band (30); exactly 100 goes on to the last one.
  const Band* band = &kBands[0];
  while (band->limit != nullptr && !(distance < *band->limit)) ++band;
  const V here = vrbAiPos(m_Core.m_matWorld);
  // Very close and off screen, it backs away from the camera as well as moving to the centre,
  // since at a greater depth the same offset falls nearer the middle of the view.
  if (band->reaction == Reaction::PushAndRecover && !VRBEnemyBase::isInScreen(&here, -3.0f, -1)) {
    m_Core.m_vVelocity =
        add(m_Core.m_vVelocity, scale(getVecNormalize(sub(vrbAiCameraPos(), here)), -s_fDamageVeloPow));
    procAiActScreenRecover(s_fScreenRecoverSpeed);
  } else if (band->reaction == Reaction::Recover && !inView(here)) {
    procAiActScreenRecover(s_fScreenRecoverSpeed);
  }
  if (band->alongVelocity > 0) m_Core.setLookAtVelocity(band->alongVelocity, 0.05f);
  m_Core.setLookAtCamera(band->atCamera, 0.2f);

  if (m_Core.m_fGroundDepth > kGroundClear && delta.y < 10) delta.y = 0;
  // Nine tenths of the old velocity are kept, so band changes are smoothed. Starting from rest
  // with a band speed of 100 and a still ride, the speed is 10 after one frame and 19 after two.
  m_Core.m_vVelocity = add(scale(m_Core.m_vVelocity, 0.9f), scale(getVecNormalize(delta), 0.1f * *band->speed));
  vrbAiCancelGravity(m_Core);
  m_Core.m_vVelocity = add(m_Core.m_vVelocity, drift());

  // Upright: the body's up axis toward the camera's, by 80 % of what
  // exceeds a radian.
  const auto& w = m_Core.m_matWorld.m;
  const _sMatrix34 camera = vrbAiWorldFromCamera(_sMatrix34::unit);
  V axis;
  float angle = 0;
  getQuaternionRot({w[0][1], w[1][1], w[2][1]}, {camera.m[0][1], camera.m[1][1], camera.m[2][1]}, &axis, &angle);
  // A lean of up to one radian is left alone. At 1.5 the turn is 0.8 x 0.5 = 0.4, leaving 1.1.
  if (angle > 1) m_Core.turnAboutWorldAxis(axis, -0.8f * (angle - 1));

  funcCameraAttach(0.8f);
  if (depth >= s_fAttackHitDepth && inView(vrbAiPos(m_Core.m_matWorld))) m_iAIMode = AIMODE_ATTACK;
  // Tested last, so running out of time wins over a strike that became possible in the same frame.
  if (m_fAIModeTime > kAttackGiveUp) m_iAIMode = AIMODE_ESCAPE;
}

void TEnemyDragonfly::procAiModeAttack() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  VRBEnemyAttackModule& attack = m_Modules.m_AttackModule;
  const V p = vrbAiPos(m_Core.m_matWorld);
  if (!VRBEnemyBase::isInScreen(&p, 1.0f, -1)) {
    m_iAIMode = AIMODE_ESCAPE;
    return;
  }
  const bool entry = m_bAIModeJustChange;
  if (entry) {
    // Asked before beginAttack, so the dragonfly's own strike is not in the count. If another
    // attack is under way it flees instead of striking.
    if (VRBEnemyBase::getInAttackNum() != 0) {
      m_iAIMode = AIMODE_ESCAPE;
      return;
    }
    so.m_bBlending = false;
    so.m_bAdvanceAtEnd = true;
    // Relies on ATTACK04, ATTACK05 and ATTACK05_R being consecutive enum values.
    request(Sequence_ATTACK04 + static_cast<int>(ov::_sRandom::getRandMT_U32() % 3));
    m_Core.m_vVelocity = V::zero;
    m_Core.m_matRot = _sMatrix34::unit;
    m_Core.setLookAt(vrbAiCameraPos(), {0, 0, 1}, {0, 1, 0}, 0.75f, -1);
    // Saved after the turn toward the camera, because this is the screen pose the cling below
    // holds for the whole strike.
    m_mtxTarget = vrbAiCameraSpace(m_Core.m_matWorld);
    attack.beginAttack();
    if (!m_bAttackSlot) {
      // Flag and shared count change together, so that one dragonfly is counted once.
      m_bAttackSlot = true;
      ++s_iAttackNum;
    }
    m_Core.m_fMass = 10;
    m_Core.m_fSqueezeR = 12;
  }
  vrbAiClingToScreen(m_Core, m_mtxTarget);
  // The strike animation was only just requested, so its frame number is not tested until the next
  // frame.
  if (entry) return;
  // Read again because the cling has moved the body since p was taken.
  const V at = vrbAiPos(m_Core.m_matWorld);
  if (attack.m_bAttack && so.getCurrentFrame() > kStrikeHitFrame) {
    attack.hitAttack(VRBEnemyAttackModule::ATTACK_TYPE(1), VRBEnemyAttackModule::POSTYPE_WORLD, at,
                     2 * rndDragonflyModes() - 1);
    attack.endAttack();
  }
  if (so.getCurrentFrame() >= kLaunchEnd) {
    m_Core.m_vVelocity = add(m_Core.m_vVelocity, scale(getVecNormalize(sub(vrbAiCameraPos(), at)), -kPushOff));
    m_iAIMode = AIMODE_ESCAPE;
  }
}

#pragma pop_macro("None")
