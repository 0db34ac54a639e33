// The small fish's waiting, gathering and ending modes: plain, wait (in the
// view, under the surface, at an arrangement point), gather (the shoal's
// turn-taking, the leaping fish's one leap), damage, escape and death.
#include <algorithm>
#include <cmath>

#include "game/enemy/EnemyManager.h"
#include "game/enemy/ai/EnemyFishMicro.h"
#include "game/presentation/CameraManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using FishMicro = TEnemyFishMicro;
using V = _sVector3d;

constexpr float kPi = 3.14159265358979f;
constexpr float kPlainDepth = 80.0f;
constexpr float kLeapTime = 5.0f;
constexpr float kLeapBackIn = 0.5f;
constexpr float kLeapBackDepth = 0.3f;
constexpr float kMarkedDepth = 3.0f;
constexpr float kEscapeDepth = 15.0f;
constexpr float kEscapeTime = 2.0f;



// A camera-relative direction in the world (the camera's rotation alone).
V turnedByCamera(const V& v) {
  const _sMatrix34 r = vrbAiWorldFromCamera(_sMatrix34::unit);
  return {r.m[0][0] * v.x + r.m[0][1] * v.y + r.m[0][2] * v.z, r.m[1][0] * v.x + r.m[1][1] * v.y + r.m[1][2] * v.z,
          r.m[2][0] * v.x + r.m[2][1] * v.y + r.m[2][2] * v.z};
}

}  // namespace

void TEnemyFishMicro::procGimickSwim(float angle) { vrbAiTurnLocal(m_Core.m_matWorld, 1, angle); }

// m_mtxTarget has two readings: a world pose when the flag is set, otherwise a goal converted anew
// on each call. Code that writes the matrix must set the flag to match.
V TEnemyFishMicro::goalInWorld() const {
  return m_bTargetInWorld ? vrbAiPos(m_mtxTarget) : vrbAiGoalInWorld(m_mtxTarget);
}

void TEnemyFishMicro::procAiModeNormal() {
  if (m_bAIModeJustChange) m_iModelNo = MODEL_NORMAL;
  float n = 0, f = 1;
  if (const acpCamera* camera = gEnemyManager_getCam()) {
    n = camera->fNear;
    f = camera->fFar;
  }
  // The depth is linear between the clip planes: near 10 and far 360 give (80 - 10) / 350 = 0.2.
  // The test keeps equal planes from dividing by zero.
  const V screen = {getDrawSizeX() / 2, getDrawSizeY() / 2 - 1, f > n ? (kPlainDepth - n) / (f - n) : 0.0f};
  V p = V::zero;
  getUnProject(&p, &screen, &_sMatrix34::unit);
  const V d = levelToward(vrbAiPos(m_Core.m_matWorld), p);
  m_Core.m_vAccelWorld.x += 5 * d.x;
  m_Core.m_vAccelWorld.y += 5 * d.y;
  m_Core.m_vAccelWorld.z += 5 * d.z;
  m_Core.setLookAtVelocity(0.2f, -1);
}

void TEnemyFishMicro::procAiModeWaitA() {
  if (m_bAIModeJustChange) {
    m_iModelNo = MODEL_NORMAL;
    // The pose is taken into camera space once, and the last line turns it back to world on each
    // call, so the fish keeps its place in the view while the camera moves.
    m_mtxTarget = vrbAiCameraSpace(m_Core.m_matWorld);
    m_bTargetInWorld = false;
  }
  if (m_fAIModeTime > m_fWaitTime) m_iAIMode = AIMODE_PROVOKE;
  m_Core.m_matWorld = vrbAiWorldFromCamera(m_mtxTarget);
}

void TEnemyFishMicro::procAiModeWaitD() {
  if (m_bAIModeJustChange) m_iModelNo = MODEL_NORMAL;
  // This push is proportional to depth, so it fades as the fish nears the surface.
  if (m_Core.m_bInWater) m_Core.m_vAccelWorld.y += s_fUperUnderWater * m_Core.m_fWaterDepth;
  // The angle is added to the heading on each call. A full swing takes 2 / s_fGimickSwimFrq of
  // mode time, so a frequency of 4 gives 0.5.
  procGimickSwim(s_fGimickSwimAmp * std::sin(kPi * s_fGimickSwimFrq * m_fAIModeTime));
  m_Core.setLookAtVelocity(0.8f, -1);
  if (!m_Core.m_bInWater) m_iAIMode = AIMODE_GATHER;
  if (m_fAIModeTime > kLeapTime) setTerminate(true);
}

void TEnemyFishMicro::procAiModeWaitG() {
  if (m_bAIModeJustChange) m_iModelNo = MODEL_NORMAL;
  if (m_Core.m_bInWater) {
    m_Core.m_vAccelWorld.y += s_fUperUnderWater * m_Core.m_fWaterDepth;
    m_Core.setLookAtVelocity(0.1f, 0);
  } else {
    m_Core.m_vVelocity.x += 5 * std::cos(2 * kPi * random01());
    m_Core.m_vVelocity.z += 5 * std::sin(2 * kPi * random01());
    m_iAIMode = AIMODE_GATHER;
  }
  if (m_fAIModeTime > kLeapTime) setTerminate(true);
}

// Fish leave the shoal one after another, oldest first. The head waits for its newer fish, then
// asks for provoke in the same call; the next fish sees that mode in its older one, raises its own
// flag and follows. A flagged fish still stays while its older one gathers.
void TEnemyFishMicro::procAiModeGatherA() {
  const V d = levelToward(vrbAiPos(m_Core.m_matWorld), goalInWorld());
  m_Core.m_vAccelWorld.x += d.x;
  m_Core.m_vAccelWorld.y += d.y;
  m_Core.m_vAccelWorld.z += d.z;
  if (m_pOlder == nullptr) {
    // The head of the shoal: ready once every newer fish of its group
    // gathers too (or is dying).
    const bool gathering = m_iAIMode == AIMODE_GATHER || m_iAIMode == AIMODE_DEATH;
    if (gathering && (m_pNewer == nullptr || m_pNewer->getAIModeGroup(m_iGroup, AIMODE_GATHER))) {
      // A dying head keeps its death mode but still passes the gather request down, so the fish
      // behind it are not held back.
      if (m_iAIMode != AIMODE_DEATH) {
        m_iAIMode = AIMODE_GATHER;
        m_bAIModeSetFromGroup = true;
      }
      if (m_pNewer != nullptr) m_pNewer->setAIModeGroup(m_iGroup, AIMODE_GATHER);
    }
  } else if (m_pOlder->m_iAIMode == AIMODE_PROVOKE) {
    m_bAIModeSetFromGroup = true;
  }
  if (m_bAIModeSetFromGroup) {
    if (m_pOlder == nullptr || m_pOlder->m_iAIMode != AIMODE_GATHER) m_iAIMode = AIMODE_PROVOKE;
    // Once flagged, variety 6 does not wait for its older fish if it is less than 3 deep.
    if (m_iVariety == 6 && m_Core.m_fWaterDepth < kMarkedDepth) m_iAIMode = AIMODE_PROVOKE;
  }
  m_Core.setLookAtVelocity(0.2f, -1);
}

void TEnemyFishMicro::procAiModeGatherD() {
  if (m_bAIModeJustChange) {
    m_Core.m_vAccelWorld = V::zero;
    m_Core.m_vVelocity = V::zero;
    const float x = uniform(-10, 10);
    const float y = uniform(0, 10);
    const float z = uniform(-10, 10);
    // The second argument stays 15 above the offset's y: y = 4 gives 19, y = 0 gives 15.
    m_Core.setTrajectoryJump({x, y, z}, y > 0 ? y + 15 : 15);
    m_Core.setLookAtVelocity(1, -1);
  }
  procGimickSwim(s_fGimickSwimAmp * std::sin(kPi * s_fGimickSwimFrq * m_fAIModeTime));
  m_Core.setLookAtVelocity(0.8f, -1);
  // The depth test waits out the first 0.5, since a leap that begins below the surface would
  // otherwise end at once. The limit of 5 ends a leap that does not come back to water.
  if (m_fAIModeTime > kLeapTime || (m_fAIModeTime > kLeapBackIn && m_Core.m_fWaterDepth >= kLeapBackDepth)) {
    setTerminate(true);
  }
}

void TEnemyFishMicro::procAiModeDamage() {
  if (m_bAIModeJustChange) {
    m_iModelNo = MODEL_DAMAGE;
    m_Core.m_vVelocity = turnedByCamera({0, 0, 10});
  }
  // The previous mode is asked for in the same call as the hit, so the knock is a single push and
  // not a phase of its own.
  m_iAIMode = m_iAIModePrev;
}

void TEnemyFishMicro::procAiModeEscape() {
  if (m_bAIModeJustChange) {
    m_iModelNo = MODEL_NORMAL;
    // Strong gravity without buoyancy makes the fish sink. The time limit of 2 ends it where the
    // depth of 15 is not reached.
    m_Core.m_vGravity.y = -98;
    m_Core.m_vVelocity = turnedByCamera({0, 0, -10});
    m_Core.m_fBuoyancy = 0;
  }
  if (m_Core.m_fWaterDepth >= kEscapeDepth || m_fAIModeTime > kEscapeTime) setTerminate(true);
}

void TEnemyFishMicro::procAiModeDeath() {
  if (m_bAIModeJustChange) {
    m_iModelNo = MODEL_DAMAGE;
    // The tumble: the body's per-step turn about its x, then z, then y.
    for (const int axis : {0, 2, 1}) vrbAiTurnLocal(m_Core.m_matRot, axis, (0.2f * random01() - 0.1f) * kPi);
    const float x = uniform(-50, 50);
    const float y = uniform(20, 80);
    m_Core.m_vVelocity = turnedByCamera({x, y, -s_fDamageVeloPow});
    m_Core.m_fBuoyancy = 0;
  }
  const VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
  const float n = static_cast<float>(life.m_iDeadCount);
  // A limit of 0 would divide by zero. With a limit of 30, a count of 12 gives 1 - 12 / 30 = 0.6.
  const float all = static_cast<float>(std::max(life.m_iDeadLimit, 1));
  ov::_sStandardModel& model = m_aModel[m_iModelNo >= 0 && m_iModelNo < kModelNum ? m_iModelNo : MODEL_NORMAL];
  model.enableForcedAlpha(true);
  // Past the last death frame the fade would fall below 0 and wrap the
  // model's alpha byte to nearly opaque.
  model.setTransparency(std::clamp(1.0f - n / all, 0.0f, 1.0f));
}
