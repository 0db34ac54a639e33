// The small fish's provoke leaps and its attack run: the two leap styles
// toward alternating quarters of the view, the leaps along the arrangement
// points, the attack run with its bite on the screen and the leap that
// falls short.
#include <algorithm>
#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/ai/EnemyFishMicro.h"
#include "game/object/ObjSound.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using FishMicro = TEnemyFishMicro;
using V = _sVector3d;

constexpr float kPiFishMicroAttack = 3.14159265358979f;
// Added to the velocity on each frame in the water, without scaling by frame time. kPointPull
// works the same way at a tenth of the strength.
constexpr float kSwimPull = 5.0f;
constexpr float kPointPull = 0.5f;
constexpr float kPointReach = 300.0f;
constexpr int kPointChoices = 8;
constexpr float kAttackGiveUpFishMicroAttack = 20.0f;
// A water depth, unlike kFallShortTime, which is compared with the mode clock.
constexpr float kFallShortEnd = 15.0f;
constexpr float kFallShortTime = 8.0f;
constexpr float kFallShortSound = 5.0f;
// The bite: the mouth closes after kBiteClose, the escape is asked for
// after kBiteEnd. Floats, as the mode clock is.
constexpr float kBiteClose = 0.03f;
constexpr float kBiteEnd = 0.1f;

// The provoke-G points by step; any step past the table takes the last.
constexpr const char* kPoints[] = {"rly__fshz01villa01a_a01", "rly__fshz01villa01a_b01", "rly__fshz01villa01a_c01",
                                   "rly__fshz01villa01a_d01"};
// The index of the last entry in kPoints, so it has to change whenever that table grows or
// shrinks.
constexpr int kLastPoint = 3;

V subFishMicroAttack(const V& a, const V& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V addFishMicroAttack(const V& a, const V& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V scaleFishMicroAttack(const V& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
// Each axis is drawn separately, so the offset lies in a cube: r = 1 gives -1 to 1 on x, y and z.
V spread(float r) {
  const float x = FishMicro::uniform(-r, r);
  const float y = FishMicro::uniform(-r, r);
  const float z = FishMicro::uniform(-r, r);
  return {x, y, z};
}

bool inViewFishMicroAttack(const V& p) { return VRBEnemyBase::isInScreen(&p, 0, 0, -1, 0.0f); }

// The camera's near and far distances (0 and 1 without a camera).
void nearFar(float* n, float* f) {
  *n = 0;
  *f = 1;
  if (const acpCamera* camera = gEnemyManager_getCam()) {
    *n = camera->fNear;
    *f = camera->fFar;
  }
}

}  // namespace

// The factor 30 turns a movement per frame into a speed: 0.2 a frame adds 6. Height is left out so
// the leap's rise stays as computed. Call it after the velocity has been zeroed and the jump set,
// or the addition is lost.
void TEnemyFishMicro::carryWithVehicle() {
  if (g_pVehicle == nullptr) return;
  m_Core.m_vVelocity.x += 30 * g_pVehicle->m_vVelocity.x;
  m_Core.m_vVelocity.z += 30 * g_pVehicle->m_vVelocity.z;
}

// Repeats one cycle: swim up toward the goal, and on the frame the body leaves the water either
// leap again or, with no leaps left, pass to an attack mode. Between those frames just the
// swimming pull, the wiggle and the turning run.
void TEnemyFishMicro::provoke(bool wide) {
  const V p = vrbAiPos(m_Core.m_matWorld);
  if (m_bAIModeJustChange) {
    V screen = V::zero;
    getProject(&screen, &p, -1, nullptr);
    // The flag records the side the fish is on now, and the leap below aims at the opposite one,
    // so the first leap crosses the view.
    m_bPrvokeRight = screen.x >= 680;
    const float x = uniform(-10, 10);
    // The random part plus 10 gives 0 to 20, and the depth lifts it to the surface, so this first
    // goal lies at or above the water.
    const float y = uniform(-10, 10) + 10 + m_Core.m_fWaterDepth;
    const float z = uniform(-10, 10);
    // Kept in camera space so the goal travels with the view. goalInWorld() turns it back into a
    // world point when the fish steers.
    m_mtxTarget = vrbAiCameraSpace(translation(addFishMicroAttack(p, {x, y, z})));
    m_bTargetInWorld = false;
  }
  if (m_Core.m_bInWater) {
    // The upward push grows with depth, 5 x 4 = 20 at a depth of 4, and drives the fish through
    // the surface. Without it the leap would wait on buoyancy alone.
    m_Core.m_vAccelWorld.y += s_fUperUnderWater * m_Core.m_fWaterDepth;
    m_Core.m_vVelocity =
        addFishMicroAttack(m_Core.m_vVelocity, scaleFishMicroAttack(levelToward(p, goalInWorld()), kSwimPull));
  }
  if (leftWater()) {
    // Clears the swimming push so that it does not bend the arc of the leap.
    m_Core.m_vAccelWorld = V::zero;
    // A random clock gives each fish its own wiggle phase. In this mode the clock therefore does
    // not tell how long the fish has been provoking.
    m_fAIModeTime = random01();
    if (m_iPrvokeRest <= 0) {
      // This just checks for a free slot. The slot is taken when procAiModeTOAttack starts.
      m_iAIMode = s_iAttackNum < s_iAttackNumMax ? AIMODE_TOATTACK : AIMODE_NOATTACK;
    } else {
      // Each leap aims nearer: the appearance depth cut into one share more
      // than there are leaps. A count below 0 would cut it into none.
      const int shares = std::max(s_iPrvokeNum + 1, 1);
      // With the defaults, 60 / 4 = 15 for each share, so the three leaps aim 3 x 15 + 30 = 75,
      // then 60, then 45 in front of the camera.
      const float d = (-s_fApperDepth / static_cast<float>(shares)) * static_cast<float>(m_iPrvokeRest) + s_fAttackDepth;
      const float w = getDrawSizeX();
      const float h = getDrawSizeY();
      // With the band at 0.5 the aim is a quarter or three quarters across: on a width of 1280, x
      // = 320 when the flag is set and 960 when it is not.
      const float sx = m_bPrvokeRight ? w / 2 - (w / 2) * s_fPrvokeWideBand : w / 2 + (w / 2) * s_fPrvokeWideBand;
      float n = 0, f = 1;
      nearFar(&n, &f);
      // The distance is mapped linearly onto the near-to-far range. The test avoids dividing by
      // zero when both are equal.
      const V screen = {sx, h / 2, f > n ? (d - n) / (f - n) : 0.0f};
      V aim = V::zero;
      getUnProject(&aim, &screen, &_sMatrix34::unit);
      m_Core.m_vVelocity = V::zero;
      const V jump = addFishMicroAttack(subFishMicroAttack(aim, p), spread(s_fPrvokeRandom));
      m_Core.setTrajectoryJump(jump, jump.y + s_fPrvokeHight);
      m_Core.m_vVelocity = addFishMicroAttack(m_Core.m_vVelocity, spread(s_fPrvokeRandom));
      if (!wide) {
        carryWithVehicle();
        m_Core.setLookAtVelocity(1, -1);
      } else {
        m_Core.setLookAtVelocity(0.9f, 0.9f);
        m_Core.setLookAtVelocity(0.9f, 0.9f);
      }
      // The next leap goes to the other side, and one fewer remains.
      m_bPrvokeRight = !m_bPrvokeRight;
      --m_iPrvokeRest;
      // Where this leap aimed becomes the goal to swim toward once the fish is back in the water.
      m_mtxTarget = vrbAiCameraSpace(translation(aim));
    }
  }
  procGimickSwim(s_fGimickSwimAmp * std::sin(kPiFishMicroAttack * s_fGimickSwimFrq * m_fAIModeTime));
  if (!wide) {
    m_Core.setLookAtVelocity(0.8f, -1);
  } else {
    m_Core.setLookAtVelocity(0.9f, 0.2f);
  }
}

// The same swim and leap cycle as provoke(), but through fixed world points, so the goal is used
// directly without any camera conversion.
void TEnemyFishMicro::procAiModeProvokeG() {
  if (m_bAIModeJustChange) {
    // The fish's own pose serves as the goal until a point is found, so a failed first lookup
    // still leaves a valid target close by.
    m_mtxTarget = m_Core.m_matWorld;
    m_bTargetInWorld = true;
    m_iPrvokeStep = 0;
    m_bPrvokeRight = false;
    m_Core.setLookAtVelocity(0.9f, 0.9f);
    m_Core.setLookAtVelocity(0.9f, 0.9f);
  }
  const V p = vrbAiPos(m_Core.m_matWorld);
  if (m_Core.m_bInWater) {
    m_Core.m_vAccelWorld.y += s_fUperUnderWater * m_Core.m_fWaterDepth;
    m_Core.m_vVelocity =
        addFishMicroAttack(m_Core.m_vVelocity, scaleFishMicroAttack(levelToward(p, vrbAiPos(m_mtxTarget)), kPointPull));
  }
  if (leftWater()) {
    m_Core.m_vAccelWorld = V::zero;
    m_fAIModeTime = random01();
    const int row = m_iPrvokeStep >= 0 && m_iPrvokeStep < kLastPoint ? m_iPrvokeStep : kLastPoint;
    _sMatrix34 point;
    const bool found = VRBEnemyArrange_getMatrix(&point, kPoints[row], kPointChoices, kPointReach) != 0;
    if (row == kLastPoint) {
      m_iPrvokeStep = -1;
      m_iAIMode = AIMODE_TOATTACK;
    }
    ++m_iPrvokeStep;
    // Variety 6 always makes its attack run: no slot is asked for.
    if (m_iPrvokeStep >= m_iPrvokeRest) m_iAIMode = AIMODE_TOATTACK;
    if (found) {
      m_mtxTarget = point;
    } else {
      // The leap then aims at the goal kept from before.
      g_dbgConsole.errPrintf("NO ENECON  rly__fsh\n");
    }
    const V goal = vrbAiPos(m_mtxTarget);
    // The scatter shrinks as the steps go on: 3, 2 and 1 for the first three leaps, so each lands
    // closer to its point.
    const float a = static_cast<float>(4 - m_iPrvokeStep);
    m_Core.m_vVelocity = V::zero;
    const float jx = goal.x - p.x + uniform(-a, a);
    // The point's own height is ignored. The jump ends near the level where the fish left the
    // water, give or take a.
    const float jy = uniform(-a, a);
    const float jz = goal.z - p.z + uniform(-a, a);
    m_Core.setTrajectoryJump({jx, jy, jz}, jy + s_fPrvokeHight + 10);
    m_Core.m_vVelocity = addFishMicroAttack(m_Core.m_vVelocity, spread(a));
    m_Core.setLookAtVelocity(0.9f, 0.9f);
    m_Core.setLookAtVelocity(0.9f, 0.9f);
  }
  m_Core.setLookAtVelocity(0.3f, 0.1f);
}

// Shared start of both runs. The goal is in camera space, where the view looks along negative z,
// so a depth of 4 becomes z = -4. Gravity is set before the jump is computed and is not put back
// here.
void TEnemyFishMicro::leapAtCamera(float aeY, float depth) {
  m_Core.m_vGravity.y = aeY;
  const float x = uniform(-5, 5);
  const float y = uniform(-3, 3);
  m_mtxTarget = translation({x, y, -depth});
  m_bTargetInWorld = false;
  const V d = subFishMicroAttack(vrbAiGoalInWorld(m_mtxTarget), vrbAiPos(m_Core.m_matWorld));
  m_Core.m_vVelocity = V::zero;
  // A goal below the fish counts as level, so the leap still rises: d.y = -6 gives 0 + 5 = 5,
  // while d.y = 12 gives 17.
  m_Core.setTrajectoryJump(d, std::max(d.y, 0.0f) + s_fAttackOffsetYtop);
  carryWithVehicle();
  m_iModelNo = MODEL_OPEN;
}

void TEnemyFishMicro::procAiModeTOAttack() {
  if (m_bAIModeJustChange) {
    leapAtCamera(m_iVariety == 6 ? -40.0f : s_fAttackAeY, 4);
    takeAttackSlot();
    m_Core.setLookAtVelocity(0.9f, 0.91f);
  }
  const float z = vrbAiCameraSpace(m_Core.m_matWorld).m[2][3];
  m_Core.setLookAtCamera(0.15f, 0.02f);
  // The run is given up when the fish sinks back into the water, takes too long, or reaches the
  // camera's plane, where z is 0.
  if ((m_Core.m_bInWater && m_Core.m_vVelocity.y <= 0) || m_fAIModeTime > kAttackGiveUpFishMicroAttack || z >= 0) {
    m_iAIMode = AIMODE_ESCAPE;
  }
  // Placed after the give-up test so that a hit wins when both hold. With the default -10, a fish
  // at z = -6 and in view bites even if its time has just run out.
  if (z >= s_fAttackHitDepth && inViewFishMicroAttack(vrbAiPos(m_Core.m_matWorld))) m_iAIMode = AIMODE_ATTACK;
}

void TEnemyFishMicro::procAiModeNOAttack() {
  if (m_bAIModeJustChange) {
    // Aimed at 8 in front of the camera instead of 4, so the leap ends short of the screen. No
    // attack slot is taken.
    leapAtCamera(m_iVariety == 6 ? -30.0f : s_fAttackAeY, 8);
    // Without buoyancy the fish keeps sinking after it falls back, which lets it reach the depth
    // that ends it below. The time limit covers a fish that does not get there.
    m_Core.m_fBuoyancy = 0;
    g_NewObjSound(static_cast<int>(_acpTask<FishMicro>::ulHandle), &m_Core.m_matWorld, kSoundFallShort,
                  kFallShortSound);
  }
  m_Core.setLookAtVelocity(0.8f, -1);
  if (m_Core.m_fWaterDepth >= kFallShortEnd || m_fAIModeTime > kFallShortTime) setTerminate(true);
}

void TEnemyFishMicro::procAiModeAttack() {
  const V p = vrbAiPos(m_Core.m_matWorld);
  // Tested before anything else on each frame, so a fish that has left the view escapes without
  // landing its hit, or breaks off a bite already begun.
  if (!inViewFishMicroAttack(p)) {
    m_iAIMode = AIMODE_ESCAPE;
    return;
  }
  if (m_bAIModeJustChange) {
    VRBEnemyAttackModule& attack = m_Modules.m_AttackModule;
    attack.beginAttack();
    const float value = uniform(-1, 1);
    attack.hitAttack(VRBEnemyAttackModule::ATTACK_TYPE(1), VRBEnemyAttackModule::POSTYPE_WORLD, p, value);
    attack.endAttack();
    vrbAudio_request_add_base(kSoundBite, 0, false);
    // The pose at the moment of the bite is stored relative to the camera. The lines below rebuild
    // the world pose from it each frame, which holds the fish still on the screen while the ride
    // moves.
    m_mtxTarget = vrbAiCameraSpace(m_Core.m_matWorld);
    m_bTargetInWorld = false;
    takeAttackSlot();
  }
  // Gravity is cancelled as well, because the body would otherwise keep gaining fall speed while
  // its pose is being held.
  vrbAiCancelGravity(m_Core);
  m_Core.m_matWorld = vrbAiWorldFromCamera(m_mtxTarget);
  if (m_fAIModeTime > kBiteClose) m_iModelNo = MODEL_CLOSE;
  if (m_fAIModeTime > kBiteEnd) m_iAIMode = AIMODE_ESCAPE;
}
