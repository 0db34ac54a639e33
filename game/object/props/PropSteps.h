// The frame steps the loose props share (sphere, crate, and the props
// built on them): each a small function over the prop's body and object,
// taking the differences between the kinds as arguments, called by each
// kind in its own order.
//
//   if (life.isDamage()) props::hitPush(core, collision);   // 60 away from the hit
//   props::waterRule(*this, core);                           // before or after the body's step
//   props::splash(core, props::SplashSound::kGated);
//   tree.mtxBase = props::modelMatrix(core); tree.update();
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

namespace ov {
class _sTree;
}
class TObjBase;
class VrbObjModulePhysicsCore;
class VRBCollisionGridModule;
class VrbObjModuleLife;

namespace props {

inline constexpr float kHitPushSpeed = 60.0f;   // away from the hit point
inline constexpr float kWaterLifeMax = 15.0f;   // seconds left once in water
inline constexpr float kWaterSinkLife = 10.0f;  // below this a prop sinks
inline constexpr float kWaterSinkBuoyancy = 50.0f;
inline constexpr float kWaterEndDepth = 30.0f;  // deeper than this ends the prop
inline constexpr float kSplashSpeed = -5.0f;    // vertical speed of a splash
inline constexpr int kSplashSetPiece = 2;
inline constexpr int kSplashCue = 0xFF230C;
inline constexpr float kRollAxisMin = 0.01f;   // a smaller roll keeps the last step
inline constexpr float kRollAngleMin = 0.001f;
inline constexpr const char* kRadiusNode = "R";  // its height gives the body radius

// The recorded hit pushes the body: the force cleared and the velocity
// 60 from the hit position through the body centre (straight down for a
// hit at the centre).
void hitPush(VrbObjModulePhysicsCore& core, const VRBCollisionGridModule& collision);

// In water the life is cut to at most `lifeMax` seconds and below 10 s
// (endless included) the body sinks; deeper than 30 the prop ends.
void waterRule(TObjBase& object, VrbObjModulePhysicsCore& core, float lifeMax = kWaterLifeMax);

// Entering or leaving water faster than 5 downward starts set piece 2 at
// the water surface and the splash cue; kGated: silent while the object
// sound mode is -1.
enum class SplashSound { kGated, kAlways };
void splash(const VrbObjModulePhysicsCore& core, SplashSound sound);

// The rotation by -angle about a world axis taken into the body's axes
// (the inverse of a singular rotation is the identity) and made unit.
ov::_sSerial::_sMatrix34 bodyTurn(const VrbObjModulePhysicsCore& core, const ov::_sSerial::_sVector3d& worldAxis,
                                  float angle);

// The roll of the last move about `pivot`: the step every free frame
// applies (m_matRot) becomes the turn carrying the previous position to
// the current one, when the turn is large enough (|axis| >= 0.01 and angle
// >= 0.001); otherwise the last step is kept. Returns whether it changed.
bool rollStep(VrbObjModulePhysicsCore& core, const ov::_sSerial::_sVector3d& pivot);
// The pivot below the middle of the last move, one radius down.
ov::_sSerial::_sVector3d pivotBelowMove(const VrbObjModulePhysicsCore& core, float radius);

// The tilt of the body's y axis from the contact normal: the world axis and
// the angle (0 to pi).
struct Tilt {
  ov::_sSerial::_sVector3d axis;
  float angle;
};
Tilt tiltOf(const VrbObjModulePhysicsCore& core);
// Half of the way from `radius` toward min + |(max - min) sin 2a|: the
// minimum upright or flat, the maximum at 45 degrees.
float tiltRadius(float radius, float radiusMin, float radiusMax, float angle);

// The model's placement: the body's world matrix with its translation
// moved by the body rotation times the model offset.
ov::_sSerial::_sMatrix34 modelMatrix(const VrbObjModulePhysicsCore& core);

// The body radius a tree gives: |y| of the world translation of its node
// "R" with the tree at the origin, else `radius`.
float radiusOfTree(ov::_sTree& tree, float radius);

// The props' setParamAll: mass, damping, angular damping, restitution.
void setBodyParams(VrbObjModulePhysicsCore& core, float mass, float damping, float angularDamping, float restitution);
// The props' setLife: crash effect (null: none), crash sound and HP (the
// maximum too). A name too long for the life module gives no effect and a
// console line naming `who`.
void setLifeParams(VrbObjModuleLife& life, const char* who, const char* effect, int sound, float hitPoints);

}  // namespace props
