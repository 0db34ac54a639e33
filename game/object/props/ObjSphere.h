// TObjSphere: the loose physical prop. A model (a tree of a scene database,
// or one shape of it as a standard model) on a physics body that falls,
// bounces, rolls and floats; a life module that counts hits and breaks it
// with an effect, a sound and the props it drops; one sphere in the
// collision grid (an item, type 0x800) that shots hit.
//
//   auto* s = new TObjSphere("oso_ny_fruit_a.efo", 1.0f, TObjSphere::SHADE_CASTER_RECEIVER);
//   s->setParamAll(1.0f, 0.005f, 0.01f, 0.8f);
//   s->setLife("ny_fruit_a_crash.fnr", 0xFF4802, 1.0f);    // breaks at the first hit
//   s->m_Core.m_matWorld = start; s->m_Core.setCollisionMode(10);
//   s->m_fAliveTime = 30.0f;
//
// A frame: a hit pushes the body 60 away from the hit point (and breaks it
// at 0 HP; with detach on hit a hanging sphere drops, still ending with its
// owner); on contact it rolls over its last move; in tilt mode (m_iTiltMode
// 1) its radius follows its tilt and a body tilted beyond 27 degrees tips
// flat; in water its life is cut to 15 s and it sinks below 10 s, ending
// deeper than 30; entering or leaving water fast splashes; its model is
// placed at the body in every frame, also the one its end is asked in.
//
// The shade type sets the shadow states of the model's scene database (so
// of every model built from it): 1 casts and receives without self-shadow
// on light-scattering ground, 2 and 4 the same on plain ground, others
// leave it. A model the banks do not give leaves a working body that draws
// nothing. Constructors log "TObjSphere(model, radius, shade)" or
// "TObjSphere(model, shape, radius, shade)" for the scripts' tests.
//
// Main thread only; construct only while TObjBase::canCreate holds.
#pragma once

#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionGridModule.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjPhysicsCore.h"

class TObjSphere : public TObjBase, public TObjKindCount<TObjSphere> {
 public:
  enum _eModelShadeType : int {
    SHADE_NONE = 0,
    SHADE_CASTER_RECEIVER = 1,  // casts and receives, light-scattering ground
  };
  static constexpr int kCollisionType = 0x800;  // an item: shots stop at it
  static constexpr float kHitPoints = 100.0f;    // until setLife
  static constexpr float kDropSpeed = 20.0f;     // upward, when a hit lets it drop

  // A tree of the scene database `model`.
  TObjSphere(const char* model, float radius, _eModelShadeType shade);
  // Shape `shape` of the scene database as a standard model.
  TObjSphere(const char* model, int shape, float radius, _eModelShadeType shade);
  ~TObjSphere() override;

  // Body, life (100 HP, no effect or sound) and collision sphere from the
  // radius (the tree's "R" node wins for the body); tilt radii radius and
  // 2 x radius; the name is the task id.
  void init(float radius);
  void initModel(const char* model);
  void initModel(const char* model, int shape);
  void finish() { m_Collision.unlink(); }
  void setForcedAttachOff() { m_Core.setForcedAttachOff(); }

  void setParamAll(float mass, float damping, float angularDamping, float restitution);
  // The crash effect (a name of 64 characters or more: none, said), the
  // crash sound (-1 none) and the hit points (negative: never breaks).
  // Logged as "TObjSphere::setLife(effect, sound, hp)".
  void setLife(const char* effect, int sound, float hitPoints);
  // Thin setters onto the body and the modules, each logged by name and
  // values for the scripts' tests.
  void setSpin(const ov::_sSerial::_sVector3d& angularVelocity);
  void setModelOffset(const ov::_sSerial::_sVector3d& offset);
  void setLifeModuleOn(bool on);
  void setBody(int collisionMode, int collisionType, bool grid, bool slopeSlip, float startLength);
  void setAliveTime(float seconds);

  void calc() override;
  void draw() override;

  _eModelShadeType m_eShadeType;
  bool m_bTreeModel = true;
  ov::_sTree m_Tree;
  ov::_sStandardModel m_Model;
  VrbObjModulePhysicsCore m_Core;
  VrbObjModuleLife m_Life;
  VRBCollisionNoModelModule m_Collision;
  int m_iTiltMode = 0;  // 1: the radius follows the tilt, tips flat beyond 27 degrees
  float m_fTiltRadiusMin = 0.0f;
  float m_fTiltRadiusMax = 0.0f;

 private:
  void applyShade(const char* model) const;
  void placeModel();
  void tiltStep(float radiusBefore);
  ov::_sSerial::_sMatrix34 m_matModel = ov::_sSerial::_sMatrix34::unit;  // the standard model's
  bool m_bModelReady = false;
};

// The debug spawners, which nothing calls: a bag, bucket or water bag
// thrown from the game camera (light, or heavy with the swept test), and
// two slingshot rocks on the stage body. Each says so and builds nothing
// without a game camera (or stage body).
void new_ObjSphere(void*);
void new_ObjSphereV(void*);
void new_ObjSphereROCK(void*);
