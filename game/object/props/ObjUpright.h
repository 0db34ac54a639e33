// TObjUpright: a standing prop (a crate of bottles) that lands, bounces and
// turns itself back upright on the ground, and breaks (by default into an
// explosion; the factories add the bottles) when shot enough. It shares the
// sphere prop's frame steps (hit push, water rule, splash, camera target,
// model placement); what differs: the model is always a tree, its radius
// always follows its tilt (the minimum upright or flat, the maximum at 45
// degrees), on the ground it turns a tenth of its angle to the contact
// normal per frame instead of rolling, it never drops from a hanger, its
// push radius is 1.25 times its radius, its splash always sounds, and it
// draws whatever its draw-active flag says.
//
//   auto* crate = new TObjUpright("ny_bottlecase_a.efo", 1.5f);
//   crate->m_fTiltRadiusMax = 3.0f;
//   crate->setLife("ny_bottlecase_crash01.fnr", 0xFF4802, 5.0f);
//
// Logged as "TObjUpright(model, radius)" for the scripts' tests. A model
// the banks do not give leaves a working body that draws nothing.
//
// Main thread only; construct only while TObjBase::canCreate holds.
#pragma once

#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionGridModule.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjPhysicsCore.h"

class TObjUpright : public TObjBase, public TObjKindCount<TObjUpright> {
 public:
  static constexpr int kCollisionType = 0x800;
  static constexpr float kPushScale = 1.25f;       // push radius over radius
  static constexpr float kTiltRadiusMax = 10.0f;   // until its maker sets it
  static constexpr float kRightingRate = 0.1f;     // of the angle, per frame
  static constexpr const char* kCrashEffect = "ny_explode_L.fnr";

  TObjUpright(const char* model, float radius);
  ~TObjUpright() override;

  void init(const char* model, float radius);
  void finish() { m_Collision.unlink(); }
  void setForcedAttachOff() { m_Core.setForcedAttachOff(); }
  void setParamAll(float mass, float damping, float angularDamping, float restitution);
  // As the sphere's (no log line).
  void setLife(const char* effect, int sound, float hitPoints);

  void calc() override;
  void draw() override;

  ov::_sTree m_Tree;
  VrbObjModulePhysicsCore m_Core;
  VrbObjModuleLife m_Life;
  VRBCollisionNoModelModule m_Collision;
  float m_fTiltRadiusMin = 0.0f;
  float m_fTiltRadiusMax = kTiltRadiusMax;
};

// The debug spawner, which nothing calls: one of the frog boss's crates,
// without an owner.
void new_ObjUpright(void*);
