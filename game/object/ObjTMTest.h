// The tension-mass debug spawner and its test flag.
//
// TObjTM_TEST is a model on a physics body (land test, the radius as its
// collision radius) inside a sphere of the same radius in the collision
// grid, which shots hit and stop at (an item). Each frame: the alive check,
// the body's step, a knock of speed 20 (added to the body's velocity) away
// from the point where a shot last hit the sphere, the sphere relinked
// around the body, the model rolled by the body's movement while it lies on
// the ground, the camera target (the shared rule, weight 20) and the model
// placed on the body. It draws its model with two debug circles of its
// radius about the body, in its x-y and x-z planes.
//
// new_ObjTensionalMass(void*) puts such a flag 30 units in front of the game
// camera and hangs a tension-mass decoration from its bones: one link on
// "joint2" and one on each bone below it along first children, each driving
// its own bone, with the values the links are made with, for the flag's
// life. Nothing in the game calls it.
//
//   TObjTensionalMass* tm = new_ObjTensionalMass(nullptr);  // a flag and its links
//   auto* ball = new TObjTM_TEST("si_ball.efo", 2.0f);      // or a test body alone
//   ball->setParamAll(1.0f, 0.0f, 0.01f, 0.55f);
//
// A model the banks do not give leaves an empty tree: the flag then draws
// only its circles, and the spawner hangs no decoration (said).
//
// Main thread only; construct only while TObjBase::canCreate holds.
#pragma once

#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionGridModule.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjPhysicsCore.h"

class TObjTensionalMass;

class TObjTM_TEST : public TObjBase, public TObjKindCount<TObjTM_TEST> {
 public:
  static constexpr float kKnockSpeed = 20.0f;
  static constexpr s32 kSphereType = 0x800;  // an item: shots stop at it
  static constexpr int kCircleSegments = 10;
  static constexpr int kCircleLayer = 8;  // the debug drawings' render layer

  TObjTM_TEST(const char* model, float radius);
  ~TObjTM_TEST() override;

  // The body (land test, collision radius `radius`), the tree of the model
  // on the main view, the sphere of `radius` around the body, the camera
  // target at the body; id and name.
  void init(const char* model, float radius);
  void finish() {}
  // Stored into the body.
  void setParamAll(float mass, float damping, float angularDamping, float restitution);

  void calc() override;
  // The model (while s_bDrawAll and m_bDrawOn are set) and the two circles.
  void draw() override;

  ov::_sTree m_tree;
  VrbObjModulePhysicsCore m_core;
  VRBCollisionNoModelModule m_colli;
  float m_fRadius = 0.0f;
};

// The debug spawner: the test flag and its decoration (see above). Returns
// the decoration; null when the flag's model has no "joint2" (said) or no
// object can be made.
TObjTensionalMass* new_ObjTensionalMass(void*);
