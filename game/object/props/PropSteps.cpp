/*
 * Applies the per-frame rules of a loose prop (hit push, water, splash, roll, tilt, model
 * placement) and fills in its body and life settings. The functions keep no state of their own:
 * they read and write the body, object, tree or life passed in, so the caller picks the order.
 * Splash and roll compare current with previous values in the body, so they must run while the two
 * still differ.
 */
#include "game/object/props/PropSteps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/frontend/vrb_audio.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionGridModule.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/ObjSound.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace props {

void hitPush(VrbObjModulePhysicsCore& core, const VRBCollisionGridModule& collision) {
  // The velocity is replaced, not added to, so earlier motion is lost: a hit point straight along
  // +x gives (-60, 0, 0).
  core.m_vAccelWorld = _sVector3d::zero;
  const _sVector3d towardHit = getVecNormalize(collision.m_HitResult.pos - objbone::positionOf(core.m_matWorld));
  core.m_vVelocity = towardHit * -kHitPushSpeed;
}

void waterRule(TObjBase& object, VrbObjModulePhysicsCore& core, float lifeMax) {
  if (core.m_bInWater) {
    // The life is only ever lowered: 30 becomes 15, 8 stays 8, and a negative value passes through
    // and sinks at once.
    object.m_fAliveTime = std::min(object.m_fAliveTime, lifeMax);
    if (object.m_fAliveTime < kWaterSinkLife) core.m_fBuoyancy = kWaterSinkBuoyancy;
  }
  if (core.m_fWaterDepth > kWaterEndDepth) object.setTerminate(true);
}

void splash(const VrbObjModulePhysicsCore& core, SplashSound sound) {
  if (core.m_bInWater == core.m_bInWaterPrev || !(core.m_vVelocity.y < kSplashSpeed)) return;
  const _sVector3d at = objbone::positionOf(core.m_matWorld);
  // The depth counts up from the body centre, so a body at y -3 with depth 3 splashes at y 0.
  if (g_pFenwirth != nullptr) g_pFenwirth->beginSpecialEffectP(kSplashSetPiece, {at.x, at.y + core.m_fWaterDepth, at.z});
  if (sound == SplashSound::kAlways || g_iVrbObjSoundMode != -1) {
    vrbAudio_request3d_add_base(static_cast<vud::ULong>(kSplashCue), 0, at, false, false);
  }
}

_sMatrix34 bodyTurn(const VrbObjModulePhysicsCore& core, const _sVector3d& worldAxis, float angle) {
  return getQuaternionMatrix(getVecNormalize(objbone::inverseRotate(core.m_matWorld, worldAxis)), -angle);
}

_sVector3d pivotBelowMove(const VrbObjModulePhysicsCore& core, float radius) {
  // Moving from (0, 5, 0) to (2, 5, 0) with radius 4 gives the pivot (1, 1, 0), and rollStep then
  // turns about 0.49 rad.
  const _sVector3d mid = (objbone::positionOf(core.m_matWorld) + objbone::positionOf(core.m_matWorldPrev)) * 0.5f;
  return {mid.x, mid.y - radius, mid.z};
}

bool rollStep(VrbObjModulePhysicsCore& core, const _sVector3d& pivot) {
  const _sVector3d a = getVecNormalize(objbone::positionOf(core.m_matWorld) - pivot);
  const _sVector3d b = getVecNormalize(objbone::positionOf(core.m_matWorldPrev) - pivot);
  // This axis turns current to previous; the negated angle in bodyTurn makes it the forward roll.
  const _sVector3d axis = ov::_sSerial::cross(a, b);
  // Rounding can push the dot product past 1, where acos gives NaN, which would pass the threshold
  // test below.
  const float c = std::clamp(ov::_sSerial::dot(a, b), -1.0f, 1.0f);
  const float angle = std::acos(c);
  // The axis length is the sine of the angle, so near-opposite directions are rejected too.
  if (getVecLength(axis) < kRollAxisMin || angle < kRollAngleMin) return false;
  core.m_matRot = bodyTurn(core, axis, angle);
  return true;
}

Tilt tiltOf(const VrbObjModulePhysicsCore& core) {
  Tilt tilt{};
  getQuaternionRot(objbone::rotate(core.m_matWorld, _sVector3d::unitPY), core.m_vContactNormal, &tilt.axis,
                   &tilt.angle);
  return tilt;
}

float tiltRadius(float radius, float radiusMin, float radiusMax, float angle) {
  // With radius 3, min 2 and max 6, the result is 2.5 upright and 4.5 at 45 degrees.
  return 0.5f * radius + 0.5f * (radiusMin + std::fabs((radiusMax - radiusMin) * std::sin(2.0f * angle)));
}

_sMatrix34 modelMatrix(const VrbObjModulePhysicsCore& core) {
  _sMatrix34 m = core.m_matWorld;
  objbone::setPosition(&m, objbone::transform(core.m_matWorld, core.m_vModelOffset));
  return m;
}

float radiusOfTree(ov::_sTree& tree, float radius) {
  if (tree.getRoot() == nullptr) return radius;
  const ov::_sNode* node = tree.getNodeByName(kRadiusNode);
  if (node == nullptr) return radius;
  // The identity base stays on the tree, so the caller must set its own base and update again
  // before using the pose.
  tree.mtxBase = _sMatrix34::unit;
  tree.update();
  const _sMatrix34* world = tree.getNodeWorldMatrix(node->ulNodeIndex);
  return world != nullptr ? std::fabs(world->m[1][3]) : radius;
}

void setBodyParams(VrbObjModulePhysicsCore& core, float mass, float damping, float angularDamping, float restitution) {
  core.m_fMass = mass;
  core.m_fDamping = damping;
  core.m_fAngularDamping = angularDamping;
  core.m_fRestitution = restitution;
}

void setLifeParams(VrbObjModuleLife& life, const char* who, const char* effect, int sound, float hitPoints) {
  // Cleared first, so a null or overlong name cannot leave an earlier effect in place.
  life.m_szDeathEffect[0] = '\0';
  if (effect != nullptr) {
    // Strictly less, to leave room for the terminating zero.
    if (std::strlen(effect) < sizeof life.m_szDeathEffect) {
      std::strcpy(life.m_szDeathEffect, effect);
    } else {
      g_dbgConsole.errPrintf("%s::setLife: effect name too long, no effect: %.32s...\n", who, effect);
    }
  }
  life.m_iDeathSound = sound;
  life.setHP(hitPoints);
}

}  // namespace props
