// What the mass-spring vehicles share (the boat, the car and the moving
// stage body): the pose taken from a top mass and four corner masses, the
// test drive mode read from the first input port, and the propulsion and
// rudder on the masses that touch water or land.
//
//   vehicle::poseFromMasses(m_core, m_msd);                       // every frame
//   vehicle::procDrive(m_msd, kBoatWheels, s_fPowJump, m_fSteer, m_fThrottle, m_fBrake);
//   vehicle::procPropulsion(m_core.m_matWorld, m_msd, kBoatWheels, s_fPowAcc, m_fSteer, m_fThrottle, m_fBrake);
//
// Main thread only.
#pragma once

#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjModuleMass.h"

namespace vehicle {

using Vec3 = ov::_sSerial::_sVector3d;
using Mat34 = ov::_sSerial::_sMatrix34;

// The masses a vehicle steers and hops with: each pair the +x one first.
struct Wheels {
  int front[2];
  int rear[2];
};

// Switch bits of the first input port.
enum DriveBit : unsigned long {
  kBitSteerUp = 0x4,      // rudder up by 0.3 pi / 60 a frame
  kBitSteerDown = 0x8,     // rudder down, when kBitSteerUp is not held
  kBitThrottle = 0x1,       // thrust up by 1/75 a frame
  kBitBrake = 0x2,          // brake, then reverse
  kBitHopAll = 0x100000,    // front by the hop, rear by 0.8 of it
  kBitHopFront = 0x40000,   // front by the hop
  kBitHopSide = 0x80000,    // the side away from the rudder
  kBitFruit = 0x200000,     // the boat's fruit launcher
  kBitAiMode = 0x400000,    // the boat's switch to its AI mode
};

inline constexpr float kSteerStep = 0.3f * 3.14159265f / 60.0f;
inline constexpr float kSteerMax = 0.3f * 3.14159265f;
inline constexpr float kThrottleStep = 1.0f / 75.0f;

// The body's world matrix: the identity rotation at the mean Q of the
// positions of masses 1 to 4, then its z axis turned along (mass 1 + mass 2) / 2 - Q and its y
// axis along mass 0 - Q (setMatAxel at rate 1). A set of fewer than five
// masses leaves the pose as it is.
void poseFromMasses(VrbObjModulePhysicsCore& core, const VrbObjModuleMSD& msd);

// One frame of the drive mode's hops, rudder, throttle and brake from the
// first input port; `hop` is the vertical speed of a hop. The rudder angle
// is in radians within +-0.3 pi, the thrust factor at most 1 (negative in
// reverse), the brake 0 to 1.
void procDrive(VrbObjModuleMSD& msd, const Wheels& wheels, float hop, float& steer, float& throttle, float& brake);

// Propulsion and rudder with R the rotation of `world`, each mass acting
// only while it touches land or water: the rear masses (in order) gain
// R (0, 0, power x throttle) of acceleration and lose the brake's share of
// their velocity; the front masses' forward velocity (times their friction)
// is turned by the rudder angle.
void procPropulsion(const Mat34& world, VrbObjModuleMSD& msd, const Wheels& wheels, float power, float steer,
                    float throttle, float brake);

// The model of a vehicle: a tree when its scene database has more than one
// shape header, else its shape 0 (drawn with the matrix `world` that it
// registers); either way a shadow caster and receiver. A tree with a node
// "R" sets *radius to that node's height. Returns whether it is a tree; a
// model that does not load is said on the console and leaves both empty.
bool loadModel(const char* model, ov::_sTree& tree, ov::_sStandardModel& shape, Mat34* world, float* radius,
               const char* who);
// The tree's base matrix (and update), or the shape's world matrix.
void placeModel(bool isTree, ov::_sTree& tree, ov::_sStandardModel& shape, const Mat34& world);
// The tree into its own scene manager, or the shape into the main view.
void drawModel(bool isTree, const ov::_sTree& tree, ov::_sStandardModel& shape);
// The debug spawners' throw: x and z in -30..30, y in 30..100.
Vec3 randomThrow();

// The rotation of m, no translation.
Mat34 rotationOf(const Mat34& m);
// The rotation by `angle` about the vertical axis.
Mat34 yaw(float angle);

}  // namespace vehicle
