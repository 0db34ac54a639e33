// VrbObjModulePhysicsCore: the physics body that game objects embed (a pose,
// its velocities and its stage collision mode), which can follow a matrix
// while the matrix's owner lives; and TVrbObjModulePhysicsCoreTerminal, the
// registry of bodies that push each other apart.
//
// A body following a matrix takes world = followed matrix x
// m_matAttachOffset in each calc. When its owner's handle (m_iAttachOwnerID,
// -1 none) no longer resolves, the body lets go: no matrix, owner -1,
// m_bAttachLost set, which the owning object turns into its life rule.
//
// Stand-in: what it leaves out. Nothing moves by itself: no gravity,
// integration, damping or stage collision (the collision mode is only
// stored), no following of the ride vehicle or the camera (the flags are
// kept for their writers), and the terminal pushes nothing: add records its
// call in the stand-in log ("TVrbObjModulePhysicsCoreTerminal::add(owner)").
// The vector functions are complete.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

class VrbObjModulePhysicsCore {
 public:
  VrbObjModulePhysicsCore() { init(); }
  virtual ~VrbObjModulePhysicsCore() = default;

  // Every field back to its default.
  void init();
  // One frame: the owner check, then the followed matrix.
  void calc();
  // Follows the matrix (null: none) while the owner lives; the offset is
  // the caller's to set.
  void setAttach(ov::_sSerial::_sMatrix34* matrix, int ownerId);
  // Lets go now: no matrix, no owner, the vehicle marks cleared, attach lost.
  void setForcedAttachOff();
  void setCollisionMode(int mode) { m_iCollisionMode = mode; }
  ov::_sSerial::_sMatrix34* getmPosW() { return &m_matWorld; }

  float m_fMass;
  float m_fDamping;
  float m_fAngularDamping;
  float m_fRestitution;
  float m_fFriction;  // share of the horizontal speed kept on ground contact
  float m_fGravity;   // downward acceleration, -98 after init
  ov::_sSerial::_sMatrix34 m_matWorld;
  ov::_sSerial::_sVector3d m_vVelocity;
  ov::_sSerial::_sVector3d m_vAngVelocity;
  int m_iAttachOwnerID;                        // -1: no owner
  ov::_sSerial::_sMatrix34 m_matAttachOffset;  // world = followed x offset
  bool m_bFollowVehicle;                       // follow the ride vehicle
  bool m_bVehiclePrev;                         // ... its matrix of the previous frame
  ov::_sSerial::_sMatrix34* m_pAttachMatrix;   // followed matrix, null none
  int m_iCollisionMode;
  ov::_sSerial::_sVector3d m_vModelOffset;
  bool m_bAttachLost;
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

class TVrbObjModulePhysicsCoreTerminal {
 public:
  // Registers a body under its owner's task handle.
  static void add(VrbObjModulePhysicsCore* core, int ownerId);
};
