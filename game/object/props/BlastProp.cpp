/*
 * Moves a rolling prop by one frame and supplies the steps its explosion, sight and ending need.
 * blastMove goes first in a frame and leaves the new radius, position and turn in the physics
 * core; blastSightShown and blastSettle then read them. Two things carry over between frames: the
 * core's collision radius, which is blended from its last value, and the loop sound in BlastState,
 * held as a pointer together with the task id that proves it still lives.
 */
#include "game/object/props/BlastProp.h"

#include <algorithm>
#include <cmath>

#include "audio/frontend/vrb_audio.h"
#include "engine/task/IdManager.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjSound.h"
#include "game/object/props/PropSteps.h"
#include "game/presentation/CameraManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace props {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kGatherFar = 50.0f;
constexpr float kGatherNear = 25.0f;
constexpr float kGatherStill = 400.0f;  // squared: closer than 20 the pull rests
constexpr float kGatherKeep = 0.95f;
constexpr float kWaterRollScale = 0.05f;
constexpr float kSnapHeight = 100.0f;
constexpr int kSnapMask = 0x100;

bool landed(const VrbObjModulePhysicsCore& core) { return core.m_bLand || core.m_bHitV || core.m_bHitS; }

void gatherPull(VrbObjModulePhysicsCore& core, const BlastKind& kind, const _sVector3d& gatherPoint) {
  _sVector3d at = objbone::positionOf(core.m_matWorld);
  if (const acpCamera* camera = TObjBase::getCamera(acpCameraManager::CAMERA_GAME)) {
    const _sVector3d c = camera->vPosition;
    const float lx = gatherPoint.x - c.x;
    const float lz = gatherPoint.z - c.z;
    const float vx = at.x - c.x;
    const float vz = at.z - c.z;
    const float excess = vx * vx + vz * vz - (lx * lx + lz * lz);
    if (excess > kEpsilon) {
      // Back onto the camera's circle through the gather point.
      const float len = std::sqrt(vx * vx + vz * vz);
      const float move = std::sqrt(excess);
      at.x -= vx / len * move;
      at.z -= vz / len * move;
      objbone::setPosition(&core.m_matWorld, at);
    }
  }
  const _sVector3d d = gatherPoint - at;
  const float dd = ov::_sSerial::dot(d, d);
  // Written as a negation so that a distance that is not a number also leaves the velocity alone.
  if (!(dd > kGatherStill)) return;
  const float dist = std::sqrt(dd);
  // With speed 10 and slope 0.4 the two branches meet at 50, where 25 * 0.4 = 10. At 40 the pull
  // is 6, and at 22 it is -1.2, a push away from the point.
  const float k = dist >= kGatherFar ? kind.gatherSpeed : (dist - kGatherNear) * kind.gatherSlope;
  const _sVector3d u = getVecNormalize(_sVector3d{d.x, 0.0f, d.z});
  // Five hundredths of the wanted speed enter each frame, so the prop is steered gradually. The y
  // part is left to the body's own step.
  core.m_vVelocity.x = kGatherKeep * core.m_vVelocity.x + (1.0f - kGatherKeep) * k * u.x;
  core.m_vVelocity.z = kGatherKeep * core.m_vVelocity.z + (1.0f - kGatherKeep) * k * u.z;
}

void roll(VrbObjModulePhysicsCore& core) {
  // Both directions start from the present contact point, so the angle between them is how far the
  // centre swung over it in this step.
  const _sVector3d p = getVecNormalize(objbone::positionOf(core.m_matWorld) - core.m_vContactPos);
  const _sVector3d q = getVecNormalize(objbone::positionOf(core.m_matWorldPrev) - core.m_vContactPos);
  _sVector3d axis{};
  float angle = 0.0f;
  getQuaternionRot(q, p, &axis, &angle);
  // Nearly equal directions give no usable axis. m_matRot then stays as it was.
  if (getVecLength(axis) < kRollAxisMin || angle < kRollAngleMin) return;
  if (core.m_bInWater) angle *= kWaterRollScale;
  core.m_matRot = bodyTurn(core, axis, angle);
}

void contactLoop(TObjBase& object, VrbObjModulePhysicsCore& core, BlastState& state, int cue) {
  if (landed(core) || core.m_bInWater) {
    // The sound can end by itself, so the pointer is followed only after its id is found alive.
    if (taskLives(state.contactSoundId) && state.contactSound != nullptr) {
      // The loop is kept going by renewing its short life. Once contact ends nobody renews it and
      // it runs out within a quarter of a second.
      state.contactSound->m_fAliveTime = kContactLoopLife;
    } else {
      TObjSound* sound = g_NewObjSound(object.m_iID, &core.m_matWorld, cue, kContactLoopLife);
      state.contactSound = sound;
      state.contactSoundId = sound != nullptr ? sound->m_iID : -1;
    }
  } else if (!taskLives(state.contactSoundId)) {
    // A sound still alive is kept here on purpose: a prop that bounces and lands again in time
    // renews it instead of starting a second one.
    state.contactSound = nullptr;
    state.contactSoundId = -1;
  }
}

}  // namespace

// 0 and negative ids mean no task, and are refused before the cast would turn them into large
// unsigned ones.
bool taskLives(int id) { return id > 0 && ov::_sIdManager::get(static_cast<u32>(id)) != nullptr; }

bool blastMove(TObjBase& object, VrbObjModulePhysicsCore& core, BlastState& state, const BlastKind& kind, bool gather,
               const _sVector3d& gatherPoint) {
  if (!object.alivetimer()) return false;
  object.m_bAttachLost = core.m_bAttachLost;
  waterRule(object, core, kBlastWaterLifeMax);
  splash(core, SplashSound::kGated);
  if (gather) gatherPull(core, kind, gatherPoint);
  // The radius: on an end, at 45 degrees the construction radius, lying
  // twice that less the end's; half way toward it each frame.
  _sVector3d tiltAxis{};
  float tilt = 0.0f;
  // The angle between the body's own Y axis and the contact normal the core holds before this
  // frame's step.
  getQuaternionRot(objbone::rotate(core.m_matWorld, _sVector3d::unitPY), core.m_vContactNormal, &tiltAxis, &tilt);
  const float radiusBefore = core.m_fCollisionR;
  // With 8 at 45 degrees and 10 on end, the cosine gives 10 at tilt 0, 8 at 45 degrees and 6
  // lying. A body that falls flat from 10 gets 8 in the first frame. This precedes core.calc so
  // that the step collides with the new radius.
  core.m_fCollisionR =
      0.5f * radiusBefore + 0.5f * (state.radiusAt45 + (state.radiusOnEnd - state.radiusAt45) * std::cos(2.0f * tilt));
  core.m_fSqueezeR = kBlastPushScale * core.m_fCollisionR;
  core.calc();
  const bool land = landed(core);
  if (land) {
    objbone::setPosition(&core.m_matWorld, objbone::positionOf(core.m_matWorld) +
                                               core.m_vContactNormal * (radiusBefore - core.m_fCollisionR));
  }
  if (land || core.m_bInWater) roll(core);
  if (land && tilt > kBlastTipFrom * kPi && tilt < (1.0f - kBlastTipFrom) * kPi) {
    // Toward lying on its side.
    const _sMatrix34 turn = bodyTurn(core, tiltAxis, -kBlastTipRate * (kPi / 2.0f - tilt));
    const _sVector3d at = objbone::positionOf(core.m_matWorld);
    core.m_matWorld = core.m_matWorld * turn;
    // The position is put back after the product, so the body tips in place.
    objbone::setPosition(&core.m_matWorld, at);
    // The step's rotation gets the same turn and stays in line with the world matrix.
    core.m_matRotStep = core.m_matRotStep * turn;
  }
  contactLoop(object, core, state, kind.contactCue);
  return true;
}

bool blastSightShown(const VrbObjModulePhysicsCore& core, const VrbObjModuleLife& life, bool sightOn,
                     const _sVector3d& gatherPoint) {
  // The distance is compared squared and strictly: a prop exactly on the radius, or a radius of
  // zero, shows no sight.
  if (!sightOn) return false;
  const _sVector3d d = objbone::positionOf(core.m_matWorld) - gatherPoint;
  return ov::_sSerial::dot(d, d) < life.m_fEnemyPowRadius * life.m_fEnemyPowRadius;
}

void blastCues(const VrbObjModulePhysicsCore& core) {
  const _sVector3d at = objbone::positionOf(core.m_matWorld);
  vrbAudio_request3d_add_base(static_cast<vud::ULong>(kBlastCue1), 0, at, false, false);
  vrbAudio_request3d_add_base(static_cast<vud::ULong>(kBlastCue2), 0, at, false, false);
}

void blastSettle(TObjBase& object, VrbObjModulePhysicsCore& core) {
  _sVector3d hit{};
  _sVector3d normal{};
  // With no ground found the height stays as it is; the camera target is updated either way.
  if (core.getCollisionY(kSnapHeight, kSnapMask, &hit, &normal)) {
    _sVector3d at = objbone::positionOf(core.m_matWorld);
    at.y = hit.y + core.m_fCollisionR;
    objbone::setPosition(&core.m_matWorld, at);
  }
  object.procAutoCamTarget(TObjBase::kAutoCamWeightActive);
}

// Clearing both fields makes a second call do nothing.
void blastStopLoop(BlastState& state) {
  if (taskLives(state.contactSoundId) && state.contactSound != nullptr) state.contactSound->setTerminate(true);
  state.contactSound = nullptr;
  state.contactSoundId = -1;
}

}  // namespace props
