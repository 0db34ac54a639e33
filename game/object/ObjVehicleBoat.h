// TObjVehicleBoat: a powerboat floating on the stage's water. Its hull is
// five masses (a top point and four corners) joined by ten springs; every
// frame the boat's pose is taken from the masses and handed to its model
// and to its collision entry, so shots stop at the boat.
//
//   int id = new_ObjVehicleBoat(&placement);   // AI mode: bobs, engine swinging
//
// In AI mode (2) the four corners' floating heights oscillate out of phase
// and the "Engine2" node of a tree model swings (a tree without it skips
// the swing). The drive mode (1), a test mode, steers it from the first
// input port: thrust, brake and reverse, rudder, hops, a fruit launcher
// and the switch to AI mode. Any other mode runs neither, but the pose,
// propulsion and rudder still run.
//
// The collision data "col_colli_powerboat01.pvo" must be a collision
// object; when it is missing or of another class the entry stays empty and
// unlinked (one console line).
//
// Main thread only.
#pragma once

#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionGridModule.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleMass.h"
#include "game/object/ObjPhysicsCore.h"

namespace VRBPal {
class CollisionObject;
}

class TObjVehicleBoat : public TObjBase, public TObjKindCount<TObjVehicleBoat> {
 public:
  using Mat34 = ov::_sSerial::_sMatrix34;

  static constexpr const char* kCollision = "col_colli_powerboat01.pvo";

  // Construct only while TObjBase::canCreate holds; the integer is unused.
  TObjVehicleBoat(const char* model, float radius, int);
  ~TObjVehicleBoat() override;

  void init(const char* model, float radius, int);
  void initMSD();
  void calc() override;
  // While m_bDrawOn: the tree, or the single shape into the main view.
  void draw() override;
  // Unlinks the collision entry and deletes the masses and springs.
  void finish();
  void preTranslate(Mat34 m) { m_msd.preTranslateAllMass(m); }
  void setForcedAttachOff() { m_core.setForcedAttachOff(); }
  // Into the physics body only.
  void setParamAll(float mass, float damping, float angularDamping, float restitution);
  void initHuman(int, int) {}
  void initDecoration() {}
  void procPost() {}
  // The mode bookkeeping and dispatch that calc runs; nothing calls it.
  void procAiMode();
  void procAiModeAi();
  void procAiModeControll();
  void procGimmickPreUpdateTree();
  void procGimmickPostUpdateTree();

  bool m_bTree = false;
  ov::_sTree m_tree;
  ov::_sStandardModel m_model;
  Mat34 m_matModel = Mat34::unit;  // m_model's world matrix
  VrbObjModulePhysicsCore m_core;
  VrbObjModuleMSD m_msd;
  VRBPal::CollisionObject* m_pCollision = nullptr;  // the bank's
  VRBCollisionModelModule m_colli{1};
  int m_iAiMode = 1;  // 1 drive mode, 2 AI mode
  int m_iAiModeOld = 0;
  float m_fAiModeTime = 0.0f;  // seconds in the current mode
  float m_fSteer = 0.0f;       // radians, within +-0.3 pi
  float m_fThrottle = 0.0f;    // at most 1; negative in reverse
  float m_fBrake = 0.0f;       // 0 to 1

  static inline float s_fAiFlapRate = 1.0f;
  static inline float s_fAiFlapPow = 1.2f;
  static inline float s_fPowJump = 5.0f;
  static inline float s_fPowAcc = 100.0f;

 private:
  void launchFruit();
};

// A boat of "ny_powerboat_game.efo" at m, endless, in AI mode; its id, or
// 0 (said) without a task manager to join.
int new_ObjVehicleBoat(ov::_sSerial::_sMatrix34* m);
// The debug spawner: "ny_powerboat01.efo" 20 above the ride vehicle,
// thrown upward at random, 120 s, in drive mode. Null (said) without the
// ride vehicle or a task manager to join.
TObjVehicleBoat* new_ObjVehicleBoat(void*);
