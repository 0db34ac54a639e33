// Ropes: a model whose bone chain hangs as a string of point masses joined
// by springs (ObjModuleMass.h), the bones turned toward the masses by a
// line tree (ObjModuleLineTree.h). TObjMsdRope is a hanging prop (garlic,
// sausages); TObjMsdRopePlayer is the strap on a player's gun.
//
//   int strap = new_ObjRopePlayer_ArmsGunDecoration01(gunBoneWorld);   // player 1's gun
//   ...
//   static_cast<TObjBase*>(ov::_sIdManager::get(strap))->setTerminate(true);
//
// Set-up (both): the model is placed 10 above the origin; the root bone and
// then each first child down the chain get a mass at their world position,
// a spring to the mass before it (the stored stiffness and damping) and a
// line-tree segment aiming at it. A model that does not load, or a root
// name that names no bone or several, leaves an inert rope: no masses, one
// console line, nothing stepped or drawn (the alive check still runs). A
// chain longer than the set's 32 masses stops at 32.
//
// A frame of a rope: the alive check; the set's step; while the first
// mass's hold count is below 0, a jump of its anchor by more than 10 units
// in the frame is settled at once (a second simulated, repeated until the
// first mass stands within 10 of where it stood) and the model is placed
// at the first mass; at a hold count of exactly 0 (not a strap, no vehicle
// or camera follower, a ride vehicle present) the free masses are put 5
// below the vehicle and the model stays.
//
// A frame of a strap: its masses hang in the gun's frame without its
// translation (the strap frame), so moving the gun does not fling them and
// turning it does; a turn that moves the anchor more than 3 units is
// settled at once. The model is placed at gun x the first mass's attach
// offset. While the strap's player did not put the gun this frame (or there
// is no such player) the strap neither steps, ages nor draws, and comes
// back with three frames of settling that leave the model where it was.
//
// A rope without a player mark on its first mass ignores the guns.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLineTree.h"
#include "game/object/ObjModuleMass.h"

// The body both rope kinds share: the model, the set, the line tree, the
// parameters and the steps of set-up, attach and drawing.
class TObjMsdRopeCore : public TObjBase {
 public:
  using Mat34 = ov::_sSerial::_sMatrix34;

  ~TObjMsdRopeCore() override { finish(); }

  // Stores the six values and applies them to every mass and spring.
  void setPramAll(float mass, float damping, float restitution, float friction, float stiffness, float springDamping);
  // The first mass follows m while the owner lives (-1: for ever);
  // returns m_iID.
  int setAttach(Mat34* m, int ownerId, ATTACHMODE mode);
  void setForcedAttachOff() { m_msd.setForcedAttachOff(); }
  void finish();

  // Whether the rope has masses (false: inert).
  bool hasRope() const { return m_msd.m_iMassNum > 0 && m_msd.m_pMass[0] != nullptr; }
  // The anchor; null for an inert rope.
  VrbObjModuleMass* firstMass() const { return hasRope() ? m_msd.m_pMass[0] : nullptr; }
  // Whether the first mass carries a player mark whose player did not put
  // the gun this frame (a missing player counts as not put).
  bool gunHidden() const;

  ov::_sTree m_tree;
  VrbObjModuleMSD m_msd;
  VrbObjModuleLineTree m_lineTree;
  float m_fMass = 0.1f;
  float m_fDamping = 0.1f;
  float m_fRestitution = 0.5f;
  float m_fFriction = 0.8f;
  float m_fStiffness = 4.0f;
  float m_fSpringDamping = 10.0f;

 protected:
  TObjMsdRopeCore() = default;
  // The model (casting shadows without receiving them when asked), the
  // masses, springs and segments of the chain from rootNode.
  void initRope(const char* model, const char* rootNode, bool castShadow, const char* who);
  // Repeats a settling second while the first mass follows a matrix and
  // stands more than `limit` from where it stood a frame ago.
  void settle(float limit);
  // The model placed at base and its bones turned toward the masses.
  void placeModel(const Mat34& base);
};

class TObjMsdRope : public TObjMsdRopeCore, public TObjKindCount<TObjMsdRope> {
 public:
  static constexpr float kSettleJump = 10.0f;

  // Construct only while TObjBase::canCreate holds.
  TObjMsdRope(const char* model, const char* rootNode) { init(model, rootNode); }
  void init(const char* model, const char* rootNode);
  void calc() override;
  void draw() override;
};

class TObjMsdRopePlayer : public TObjMsdRopeCore, public TObjKindCount<TObjMsdRopePlayer> {
 public:
  static constexpr float kSettleJump = 3.0f;
  static constexpr int kSettleFrames = 3;

  // Construct only while TObjBase::canCreate holds.
  TObjMsdRopePlayer(const char* model, const char* rootNode) { init(model, rootNode); }
  void init(const char* model, const char* rootNode);
  void calc() override;
  void draw() override;
  // Moves every mass by the game camera's change since the last call and
  // remembers the camera; nothing calls it.
  void funcCameraAttach(float);

  Mat34 m_matStrap = Mat34::unit;  // the gun matrix without its translation
  Mat34* m_pGunMatrix = nullptr;   // the gun bone's world matrix, not owned
  Mat34 m_matCameraPrev = Mat34::unit;
};

// The gun straps of player 1 / player 2 on the gun bone's world matrix
// (which must outlive the strap): the object id, -1 (said) when there is
// no game task manager to join. Each call adds
// "new_ObjRopePlayer_ArmsGunDecoration01()" / "...02()" to the stand-in log
// with the strap.
int new_ObjRopePlayer_ArmsGunDecoration01(ov::_sSerial::_sMatrix34* gun);
int new_ObjRopePlayer_ArmsGunDecoration02(ov::_sSerial::_sMatrix34* gun);
// The strap of player 1 or 2; the same.
int newGunStrap(ov::_sSerial::_sMatrix34* gun, int player);

// The settings the prop factory gives its hanging ropes: joint mode 3,
// twist mode 1, the rope parameters and the masses' collision (radius 2.5,
// grid search, mode 10, slope slip, start length 50).
void setHangingRopeSettings(TObjMsdRope* rope);

// The debug spawner: the garlic and the two sausage strings at random
// places about 40 in front of the game camera, 180 s each; null (said)
// without a task manager to join, else the last rope made.
TObjMsdRope* new_ObjMSD_ROPE(void*);
