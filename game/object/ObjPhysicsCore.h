// VrbObjModulePhysicsCore: the physics body that game objects embed (and
// the masses, chain links and tension links begin with): one pose moved in
// a fixed step of 1/60 s under gravity and damping, colliding with the stage
// in one of eleven modes, or following a matrix, a point, the ride vehicle
// or the game camera for an owner whose death lets it go; and
// TVrbObjModulePhysicsCoreTerminal, the registry of bodies that push each
// other apart.
//
// Units: accelerations change the velocity by a x 1/60 per step, while a
// free step moves the body by 2 v x 1/60 and turns it by 2 w x 1/60 (jumps,
// following and every species are stated in these units).
//
// A step (calc): the owner check (an owner id that no longer resolves
// detaches the body and raises m_bAttachLost); the motion (PhysicsBasic: the
// start-up hold, then the first source of matrix, point, vehicle, camera,
// world = source x m_matAttachOffset with the velocity from the
// displacement, or else the free step; a vehicle or camera mark whose
// vehicle or camera does not exist ends the step after the accelerations);
// then, for a free body without a gun-strap mark, the stage collision of
// m_iCollisionMode:
//   0 the plane y = 0        1 none            2 land
//   3 water                  4 water, land     5 swept
//   6 swept, else land       7 water, swept    8 water, swept, else land
//   9 sphere                10 water, sphere   other: none
//
//   VrbObjModulePhysicsCore body;           // falls from the origin in mode 0
//   body.setCollisionMode(2);
//   body.m_fCollisionR = 5.0f;              // rests 5 above the ground
//   body.m_vVelocity.y = 30.0f;             // a hop
//   body.calc();                            // once per frame
//
// Main thread only: the queries share the collision manager's last-result
// record, read straight after each query.
#pragma once

#include <utility>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/collision/CollisionCheckModule.h"
#include "game/shell/TaskSystem.h"

class VrbObjModulePhysicsCore {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;
  using Mat34 = ov::_sSerial::_sMatrix34;

  static constexpr float kStep = 1.0f / 60.0f;
  static constexpr float kEpsilon = 1.1920929e-7f;
  static constexpr int kTypeDefault = 0x6700;  // land, wall, enemy, enemy land, enemy wall
  static constexpr int kTypeWater = 0x1000;
  // The sphere test's hit list holds at most this many hits (as many as the
  // collision manager keeps); the nearest is tracked over every hit.
  static constexpr int kSphereHits = 128;

  // The check module as described: grid and land tested, then init.
  VrbObjModulePhysicsCore();
  virtual ~VrbObjModulePhysicsCore() = default;

  // Every field back to its default; the check module's grid test off.
  void init();
  void finish() {}
  void draw() {}
  // One frame: the owner check, the motion, the collision of a free body.
  void calc();

  void PhysicsBasic();
  void AtoV();
  void VtoP();
  void WtoR();
  void RtoP();
  // The collision of the current mode; the collided flag.
  bool Collision();
  bool CollisionWater();
  bool CollisionLand();
  bool CollisionLandV();
  bool CollisionLandS();
  bool CollisionZero();

  void setCollisionType(int mask) { m_iCollisionType = mask; }
  void setCollisionMode(int mode) { m_iCollisionMode = mode; }
  // A land-only segment query from the position to world x local; on a hit
  // the position and the unit normal ((0, 1, 0) when degenerate), each only
  // when its pointer is not null.
  bool getCollisionV(const Vec3& local, int mask, Vec3* outPos, Vec3* outNormal);
  // The same down from `height` above the position to m_fCollisionR below.
  bool getCollisionY(float height, int mask, Vec3* outPos, Vec3* outNormal);
  // A land-only segment query (mask -1) from the previous position to the
  // position; on a hit the position and the normal as the query gives it.
  void getCollisionTrans(Vec3* outPos, Vec3* outNormal);
  Mat34* getmPosW() { return &m_matWorld; }

  // Steering, once per frame beside calc. Each turns the pose by the
  // fraction `rate` of the remaining angle (1 aligns in one call); the
  // position does not change.
  // The local axis toward a world direction.
  void setMatDir(Vec3 localAxis, Vec3 direction, float rate);
  // The Z axis toward `forward`, then the Y axis rolled toward `up`.
  void setMatAxel(Vec3 forward, Vec3 up, float rate);
  // The local axis toward a world point, then the side axis (localAxis x
  // localUp) levelled by rollRate (-1: by rate), from upside down too.
  void setLookAt(Vec3 target, Vec3 localAxis, Vec3 localUp, float rate, float rollRate);
  // Z toward position + velocity (at rest: toward world up).
  void setLookAtVelocity(float rate, float rollRate);
  // Z toward the game camera's position (no camera: nothing).
  void setLookAtCamera(float rate, float rollRate);
  // The velocity of a jump to position + offset whose apex lies
  // max(height, offset.y) above the start; returns the flight time. Without
  // gravity, or with no flight time, the velocity stays, a console line
  // says so and 0 is returned.
  float setTrajectoryJump(Vec3 offset, float height);
  // m_matRot rolls the body like a ball of radius m_fCollisionR over its
  // last displacement; a body that hardly moved keeps m_matRot.
  void setSphereRotate();
  // b - a as a signed 16-bit angle.
  static int getAngleDiff(long a, long b);
  // The yaw of a world point seen from the body, in 16-bit units (65536 a
  // turn), 0 straight ahead along Z, positive toward X; 0 for a singular
  // or mirrored pose.
  int getAngleDiff(const Vec3& point) const;
  // Turns the pose about a world axis through the body's position:
  // world = world x Q(unit(R^-1 axis), angle), R^-1 the identity for a
  // singular pose.
  void turnAboutWorldAxis(const Vec3& axis, float angle);

  // Follows the matrix / the point while the owner lives (-1: for ever);
  // the other pointer and the offset are left as they are.
  void setAttach(Mat34* matrix, int ownerId);
  void setAttach(Vec3* point, int ownerId);
  // Lets go now: no pointer, no mark, no owner, attach lost.
  void setForcedAttachOff();
  // Whether the owner lives; detaches when it no longer does.
  bool checkExistAttachTarget();

  float m_fMass;
  float m_fDamping;
  float m_fWaterDrag;
  float m_fAngularDamping;
  float m_fRestitution;
  float m_fFriction;
  float m_fFriction2;
  float m_fBuoyancy;
  Mat34 m_matWorld;
  Mat34 m_matWorldPrev;
  Mat34 m_matRotStep;  // folded into m_matRot by the next free step
  Mat34 m_matRot;      // applied after every free step
  Vec3 m_vAccelWorld;
  Vec3 m_vGravity;
  Vec3 m_vAccelLocal;
  Vec3 m_vVelocity;
  Vec3 m_vVelocityLocal;
  Vec3 m_vAngAccel;
  Vec3 m_vAngAccelConst;
  Vec3 m_vAngAccel2;
  Vec3 m_vAngVelocity;  // about the body's own X, Y, Z
  int m_iAttachOwnerID;  // -1: no owner
  Mat34 m_matAttachOffset;  // world = followed x offset
  bool m_bGunStrap1;
  bool m_bGunStrap2;
  bool m_bFollowVehicle;
  bool m_bVehiclePrev;  // the vehicle's matrix of the previous frame
  bool m_bFollowCamera;
  Mat34* m_pAttachMatrix;
  Vec3* m_pAttachVector;
  int m_iHoldCount;
  int m_iCollisionType;
  int m_iCollisionMode;
  bool m_bLand;
  bool m_bLandPrev;
  bool m_bHitV;
  bool m_bHitVPrev;
  bool m_bHitS;
  bool m_bHitSPrev;
  bool m_bInWater;
  bool m_bInWaterPrev;
  bool m_bCollided;
  bool m_bSlopeSlip;
  float m_fCollisionStartLength;
  float m_fCollisionR;
  float m_fGroundDepth;
  float m_fWaterDepth;
  VRBCollisionCheckModule m_check;
  bool m_bSqueezed;
  float m_fSqueezeR;
  float m_fSqueezePower;
  Vec3 m_vSqueeze;
  Vec3 m_vSqueezePos;
  int m_iSqueezeTaskID;
  Vec3 m_vContactPos;
  Vec3 m_vContactNormal;
  Vec3 m_vImpulse;
  Vec3 m_vModelOffset;
  bool m_bAttachLost;

 private:
  bool following() const;
  void slopeAndDrag(const Vec3& normal);
};

class TObjBase;

// One frame of an object's body: its calc, then the object's attach-lost
// flag from the body's.
void stepObjectBody(TObjBase& object, VrbObjModulePhysicsCore& core);

// The unit vector; (0, 1, 0) when the squared length is not above
// 1.1920929e-7. setVecNormalize does the same in place (null: nothing).
ov::_sSerial::_sVector3d getVecNormalize(const ov::_sSerial::_sVector3d& v);
void setVecNormalize(ov::_sSerial::_sVector3d* v);
// The length; 0 when the squared length is not above 1.4210855e-14.
float getVecLength(const ov::_sSerial::_sVector3d& v);

// The rotation by `angle` about a unit axis, through the unit quaternion
// (axis sin(angle/2), cos(angle/2)); no translation.
ov::_sSerial::_sMatrix34 getQuaternionMatrix(const ov::_sSerial::_sVector3d& axis, float angle);
// The angle between a and b, 0 to pi (both made unit as getVecNormalize).
float getRot(ov::_sSerial::_sVector3d a, ov::_sSerial::_sVector3d b);
// With both made unit: *axis = to x from (not normalised; zero when
// parallel), *angle = getRot(from, to). Returns 1.
int getQuaternionRot(ov::_sSerial::_sVector3d from, ov::_sSerial::_sVector3d to, ov::_sSerial::_sVector3d* axis,
                     float* angle);
// A NaN or infinity in any component (reported on the console); false for
// null.
bool checkVec3dValueIsNan(const ov::_sSerial::_sVector3d* v);
// The vector is not zero (squared length above 1.1920929e-7).
bool checkVecZero(const ov::_sSerial::_sVector3d& v);
// The cosine of the angle between a and b; 0 when either is too short.
float getfRotIn(ov::_sSerial::_sVector3d a, ov::_sSerial::_sVector3d b);
// The point of the line origin + t direction nearest to `point`; the origin
// for a zero direction.
ov::_sSerial::_sVector3d getCrossDirToPoint(ov::_sSerial::_sVector3d origin, ov::_sSerial::_sVector3d direction,
                                            ov::_sSerial::_sVector3d point);
// The index of the first occurrence of key in text, -1 when none (or
// either is null); both end at their first NUL or newline.
int serchStrNum(const char* key, const char* text);

namespace ov::_sSerial {
class _sSceneDatabase;
class _sSkeleton;
}  // namespace ov::_sSerial
// The first named skeleton of the database whose name contains key (the
// rule of serchStrNum), or null / its index or -1.
ov::_sSerial::_sSkeleton* getSkeleton(ov::_sSerial::_sSceneDatabase* database, const char* key);
int serchSkeletonNo(ov::_sSerial::_sSceneDatabase* database, const char* key);

// The registry of bodies that crowd together, a game task at the tail of
// group 0 that lives while bodies are registered: the first add makes it,
// and the first frame that leaves no registration ends it. Each frame it
// drops the registrations whose owner is gone, then pairs every body with
// its nearest older neighbour of another owner (the newest body as the
// fallback partner) and, where their spheres of m_fSqueezeR overlap,
// pushes both apart through their velocities, shared by mass (a pair whose
// masses add up to 1.1920929e-7 or less is not pushed); the results are in
// m_bSqueezed, m_vSqueeze (the largest single push), m_vSqueezePos and
// m_iSqueezeTaskID. Pairing is quadratic in the registered bodies.
//
//   TVrbObjModulePhysicsCoreTerminal::add(&body, owner->m_iID);
//   TVrbObjModulePhysicsCoreTerminal::addVPos(50, blast, 10);  // area blast
//
// Owners that delete a body while their task lives call dellByTaskId first:
// cells point at the bodies. Main thread only.
class TVrbObjModulePhysicsCoreTerminal : public _acpTask<TVrbObjModulePhysicsCoreTerminal> {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;

  // One registration; the list runs newest first.
  struct _sCell {
    VrbObjModulePhysicsCore* m_pCore;
    int m_iTaskID;  // the owner; the registration lives while it resolves
    int m_iSerial;  // s_iCountTotal when made: tells two cells apart
    _sCell* m_pNext;  // older
    _sCell* m_pPrev;  // newer; null for the first
  };

  static TVrbObjModulePhysicsCoreTerminal* s_pPhysicsCoreTerminal;
  static int s_iCount;       // cells alive
  static int s_iCountTotal;  // cells ever made: the next serial

  // Joins the current game task system at the tail of group 0 and becomes
  // the terminal.
  TVrbObjModulePhysicsCoreTerminal();
  // Deletes every cell; no terminal when this was it.
  ~TVrbObjModulePhysicsCoreTerminal() override;

  // Registers a body under its owner's id, making the terminal first when
  // there is none. The same body may be registered twice.
  static void add(VrbObjModulePhysicsCore* core, int taskID);
  // Removes every registration of the owner.
  static void dellByTaskId(int taskID);
  // Blasts on the bodies of living owners within `radius` of `centre`: a
  // velocity, a speed away from the centre ((0, 1, 0) at the centre), or
  // the same into the world acceleration. Nothing without a terminal.
  static void addV(Vec3 velocity, Vec3 centre, float radius);
  static void addVPos(float speed, Vec3 centre, float radius);
  static void addA(Vec3 acceleration, Vec3 centre, float radius);
  static void addAPos(float amount, Vec3 centre, float radius);

  // The frame: the dead owners' cells dropped, the pairs pushed, the task
  // ended when no cell is left.
  void calc();
  void draw() {}
  // Pairs each cell with the nearest later cell of another owner (the head
  // when none is within the far limit) and pushes overlapping pairs apart,
  // in list order; linear in the cells through a grid of their reach.
  void calcCollisionNearly();
  // The same by scanning every later cell: the plain twin.
  void calcCollisionNearlyPlain();

  // Kept for completeness; the game does not call them.
  void init() { m_pCellHead = nullptr; }
  void finish();
  void clearbCollisionSqueezeAll(bool squeezed);
  void clearvCollisionSqueezeAll();
  void cleariCollisionTaskIDAll();
  // The partner calcCollisionNearly picks for `cell` / the nearest cell of
  // another owner in the whole list (null when none).
  _sCell* getMostNearlyCellPre(_sCell* cell);
  _sCell* getMostNearlyCellAll(_sCell* cell);
  int getID(VrbObjModulePhysicsCore*, int) { return 0; }
  void dellById(int) {}

  _sCell* m_pCellHead = nullptr;

 private:
  void unlink(_sCell* cell);
  // calcCollisionNearly's lists, kept between frames for their capacity.
  struct Scratch {
    std::vector<_sCell*> cells, partner;
    std::vector<std::pair<u64, size_t>> boxes;
    std::vector<size_t> outside;
    std::vector<ov::_sSerial::_sVector3d> at;
    std::vector<int> owner;
  };
  Scratch m_Scratch;
  template <typename Push>
  static void blast(const Vec3& centre, float radius, Push push);
};
