// The decorations and props the stage scripts create: sphere props,
// butterflies, spores, the chicken and the moving stage body; the 3D sound
// objects are real (game/object/ObjSound.h, included here for the scripts).
//
//   new_ObjStage();                      // TObjStage::s_pTObjStage from now on
//   TObjStage::s_addForceWorld(p, f);    // a push at a world point, logged
//   del_ObjStage();                      // ends it at its next frame
//
// Each factory and constructor records its call and the object it made in
// the stand-in log (game/shell/util/StandInLog.h); a factory called with no
// game task manager to join makes nothing, says so and returns null (0 for
// the butterfly count).
//
// Stand-in: what it leaves out. Nothing sounds or draws, and the kinds have
// no behaviour of their own beyond their physics body (which falls, follows
// and collides by its own rules): the sphere, chicken and stage body keep
// the fields their users write; no butterfly or spore behaviour (a spore
// made by new_ObjSporeCamera is endless and ends only when
// TObjSpore::s_bAllDeath is set; a butterfly lives its life); the stage
// body needs no stage manager and places nothing; a push on it is only
// logged (the body neither tilts nor rocks). The upright prop is a still
// body that never rights itself.
//
// Main thread only.
#pragma once

#include "game/object/ObjBase.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/ObjSound.h"

class TObjSphere : public TObjBase, public TObjKindCount<TObjSphere> {
 public:
  enum _eModelShadeType : int {
    SHADE_NONE = 0,
    SHADE_CASTER_RECEIVER = 1,  // casts and receives shadows
  };
  // Logged as "TObjSphere(model, radius, shade)". Construct only while
  // TObjBase::canCreate holds.
  TObjSphere(const char* model, float radius, _eModelShadeType shade);
  // One part of a parts model: logged as "TObjSphere(model, index, radius,
  // shade)".
  TObjSphere(const char* model, int modelIndex, float radius, _eModelShadeType shade);
  ~TObjSphere() override;
  void calc() override;
  void setParamAll(float mass, float damping, float angularDamping, float restitution);
  // What a shot does to it: the crash effect, the crash sound (-1 none) and
  // its hit points. Logged as "TObjSphere::setLife(effect, sound, hp)".
  void setLife(const char* effect, int sound, int hitPoints);
  // Each kept in the body or the object and logged by name and value.
  void setSpin(const ov::_sSerial::_sVector3d& angularVelocity);
  void setModelOffset(const ov::_sSerial::_sVector3d& offset);
  void setLifeModuleOn(bool on);
  void setBody(int collisionMode, int collisionType, bool grid, bool slopeSlip, float startLength);
  void setAliveTime(float seconds);

  _eModelShadeType m_eShadeType;
  VrbObjModulePhysicsCore m_Core;
  int m_iModelIndex = 0;
  int m_iHitPoints = 0;
  bool m_bLifeModuleOn = false;

};

class TObjUpright : public TObjBase, public TObjKindCount<TObjUpright> {
 public:
  // Logged as "TObjUpright(model, radius)". Construct only while
  // TObjBase::canCreate holds.
  TObjUpright(const char* model, float radius);
  ~TObjUpright() override;
  void calc() override;

  VrbObjModulePhysicsCore m_Core;
};

class TObjAnimalChicken : public TObjBase, public TObjKindCount<TObjAnimalChicken> {
 public:
  // Logged as "TObjAnimalChicken()". Construct only while
  // TObjBase::canCreate holds.
  TObjAnimalChicken();
  ~TObjAnimalChicken() override;
  void calc() override;

  VrbObjModulePhysicsCore m_core;  // world matrix and velocity are the script's

};

class TObjSpore : public TObjBase, public TObjKindCount<TObjSpore> {
 public:
  TObjSpore();
  ~TObjSpore() override;
  void calc() override;

  // When set, every spore dies; cleared once the last one is gone.
  static bool s_bAllDeath;
};

// One spore in front of the game camera; logged as "new_ObjSporeCamera()".
TObjSpore* new_ObjSporeCamera();

class TObjInsectButterfly : public TObjBase, public TObjKindCount<TObjInsectButterfly> {
 public:
  TObjInsectButterfly();
  ~TObjInsectButterfly() override;
  void calc() override;

};

// One butterfly near the ride vehicle with the given life, while fewer than
// `count` live; returns the number alive before the call. Logged as
// "new_ObjInsectButterfly(count, life, distance)".
int new_ObjInsectButterfly(int count, float life, float distance);

class TObjStage : public TObjBase, public TObjKindCount<TObjStage> {
 public:
  TObjStage();
  ~TObjStage() override;
  void calc() override;

  VrbObjModulePhysicsCore m_core;

  // A push with a world-space force at a world point. Logged as
  // "TObjStage::s_addForceWorld(px, py, pz, fx, fy, fz)" with the body
  // (null when there is none, when the push does nothing).
  static void s_addForceWorld(ov::_sSerial::_sVector3d pos, ov::_sSerial::_sVector3d force);

  // The single moving stage body, or null.
  static TObjStage* s_pTObjStage;
};

// Creates the moving stage body; when one exists, requests its end instead.
// Logged as "new_ObjStage()".
void new_ObjStage();
// Requests the end of the stage body, if any. Logged as "del_ObjStage()".
void del_ObjStage();
