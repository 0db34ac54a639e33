// Mass-spring sets: soft bodies of up to 32 point masses joined by up to 64
// damped springs, stepped in fixed sub-steps of 1/300 s (five a frame).
// Ropes, gun straps, floating platforms, boats, the car, limp figures and
// soft-bodied creatures are built from them; a line tree
// (ObjModuleLineTree.h) turns a model's bones toward the masses.
//
//   VrbObjModuleMSD set;
//   VrbObjModuleMass* top = set.addMass(p, 1, 0.5f, 0.5f, 0.05f, 0.05f, 1);
//   VrbObjModuleMass* end = set.addMass(p + V{0, -10, 0}, 1, 0.5f, 0.5f, 0.05f, 0.05f, 1);
//   set.addSpring(top, end, 0.5f, 0.1f);
//   top->setAttach(&owner->m_matWorld, owner->m_iID);   // hangs from the owner
//   set.idleSec(1.0f);                                  // settles at once
//   set.calc();                                         // once per frame
//
// A mass is a physics body (ObjPhysicsCore.h) whose world matrix is always
// the identity rotation at m_vPos. A sub-step: a mass whose owner died lets
// go; a followed mass (matrix, point or camera mark) moves exactly onto its
// source, with the velocity of its displacement, and is neither collided
// nor damped; a free mass takes gravity and its pending forces, moves by
// 2 v dt, collides in its collision mode and is damped. Then every spring
// pushes its masses through their velocities (stiffness x stretch minus
// damping x change of stretch, shared inversely to the masses, with no
// factor of dt) and measures its stretch for the next sub-step.
//
// Limits: the 33rd mass and the 65th spring are refused (null, a console
// line). A set without masses steps nothing and has the zero vector as its
// centre; a spring whose masses add up to 1.1920929e-7 or less pushes
// nothing. Springs keep raw pointers to masses of the same set: both go
// together in finish.
//
// Main thread only; nothing allocates while stepping.
#pragma once

#include "game/object/ObjPhysicsCore.h"

class VrbObjModuleMass : public VrbObjModulePhysicsCore {
 public:
  VrbObjModuleMass(Vec3 pos, float mass, float damping, float restitution, float friction, float friction2);
  void init(Vec3 pos, float mass, float damping, float restitution, float friction, float friction2);

  // One sub-step of dt seconds.
  void calc(float dt);
  // Gravity and the pending forces into the velocity over dt; the forces
  // are used up; the speed is limited to 1024.
  void AtoV(float dt);
  void VtoP(float dt);
  void draw() {}

  Vec3 m_vPos;

 private:
  // The followed target: position, velocity of the displacement, one
  // sub-step of forces.
  void moveOnto(const Mat34& target, float dt);
  void placeWorld();
};

class VrbObjModuleSpring {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;

  VrbObjModuleSpring(VrbObjModuleMass* a, VrbObjModuleMass* b, float k, float c) { init(a, b, k, c); }
  // The rest length is the masses' distance now; no stretch.
  void init(VrbObjModuleMass* a, VrbObjModuleMass* b, float k, float c);
  // Measures the stretch (the argument is not used).
  void calc(float dt);
  // Pushes both masses' velocities (the argument is not used).
  void updateGap(float dt);
  void draw() {}

  float m_fK;
  float m_fC;
  float m_fLength;
  Vec3 m_vDelta;               // position of A minus position of B
  Vec3 m_vGap;                 // stretch: m_vDelta minus its direction x m_fLength
  Vec3 m_vGapOld;              // the stretch of the sub-step before
  Vec3 m_vGapDiff;             // m_vGapOld - m_vGap
  VrbObjModuleMass* m_pMassA;  // not owned
  VrbObjModuleMass* m_pMassB;  // not owned
};

class VrbObjModuleMSD {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;
  using Mat34 = ov::_sSerial::_sMatrix34;

  static constexpr int kMaxMass = 32;
  static constexpr int kMaxSpring = 64;

  VrbObjModuleMSD() { init(); }
  ~VrbObjModuleMSD() { finish(); }
  VrbObjModuleMSD(const VrbObjModuleMSD&) = delete;
  VrbObjModuleMSD& operator=(const VrbObjModuleMSD&) = delete;

  // Empty tables (what they held is not deleted), 300 sub-steps a second.
  void init();
  // Deletes the masses and springs; the counts keep their values.
  void finish();

  // A mass as its constructor makes it with collision radius `radius`;
  // null (said on the console) when the table is full.
  VrbObjModuleMass* addMass(Vec3 pos, float mass, float damping, float restitution, float friction, float friction2,
                            float radius);
  // A spring between two masses; null when either is null or the table
  // is full (said on the console).
  VrbObjModuleSpring* addSpring(VrbObjModuleMass* a, VrbObjModuleMass* b, float k, float c);

  // Every mass and spring; friction2 and the radius stay.
  void setPramAll(float mass, float damping, float restitution, float friction, float k, float c);
  void setPramSlopeSlip(bool on);
  void setPramSerchGrid(bool on);
  void setPramCollisionMode(int mode);
  void setPramCollisionR(float radius);
  void setPramCollisionStartLength(float length);
  void setMassVvAll(Vec3 velocity);
  // Every mass that follows nothing to p - (0, 5, 0).
  void setMassPosAll(Vec3 p);
  // Every mass moved by v, its matrices (current and previous) the pure
  // translation to its new place.
  void preTranslateAllMass(Vec3 v);
  // Every position through m; the matrices stay.
  void preTranslateAllMass(Mat34 m);
  // Every position p to c + m(p - c), m's translation included.
  void postRotateAllMass(Mat34 m, Vec3 c);
  void setForcedAttachOff();

  // One frame: the hold of the first mass, the time budget, then the
  // sub-steps (masses, spring pushes, spring measures).
  void calc();
  void idleFrame(int frames);
  // trunc(60 s) frames at once, to let a fresh set settle.
  void idleSec(float seconds);
  // The mean position / mass; zero for an empty set.
  Vec3 getG() const;
  float getW() const;
  void draw() {}

  int m_iMassNum;
  VrbObjModuleMass* m_pMass[kMaxMass];  // owned
  int m_iSpringNum;
  VrbObjModuleSpring* m_pSpring[kMaxSpring];  // owned
  float m_fRate;                              // sub-steps per second
  float m_fStep;                              // seconds per sub-step
  int m_iStepNum;                             // sub-steps of the last frame
  float m_fRest;                              // time carried to the next frame

 private:
  // The first mass's hold: true while the set rests this frame.
  bool held();
};
