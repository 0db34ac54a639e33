// TObjAnimalChicken: a chicken the stage script throws into the scene. It
// lands, wanders clucking (cues 16719881 and 16719882, at least 2 s apart)
// with a walk made of bone turns, is knocked 10 away by a shot, and once
// shot dead (120 HP) or with less than 3 s of life left it panics: it runs,
// or flaps with its legs tucked over empty space, for up to 60 s and ends
// as soon as it leaves the screen. The model ("su_chicken.efo", six bones
// turned every frame) stands 3 below the body's centre.
//
//   auto* c = new TObjAnimalChicken;            // mode 1 from its first frame
//   c->m_core.m_matWorld = where;               // the script's placement
//   c->m_core.m_vVelocity = throwVelocity;
//   c->m_fAliveTime = 8.0f;
//
// Modes: 1 normal, 6 death (panic); 2 to 5 and 7 only step the body and
// place the model (nothing sets them). A model the banks do not give, or a
// bone it lacks, leaves the chicken undrawn or that bone unturned, with one
// console line for the chicken. The constructor logs "TObjAnimalChicken()"
// for the scripts' tests.
//
// Main thread only; construct only while TObjBase::canCreate holds.
#pragma once

#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionGridModule.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjPhysicsCore.h"

class TObjAnimalChicken : public TObjBase, public TObjKindCount<TObjAnimalChicken> {
 public:
  enum AiMode : int { AIMODE_NORMAL = 1, AIMODE_DEATH = 6 };
  static constexpr const char* kModel = "su_chicken.efo";
  static constexpr int kCluckA = 16719881;
  static constexpr int kCluckB = 16719882;
  static constexpr int kDeathSound = 16730114;
  static constexpr float kHitPoints = 120.0f;
  static constexpr float kCluckGap = 2.0f;  // seconds
  static constexpr float kHitSpeed = 10.0f;
  static constexpr float kPanicLife = 3.0f;  // below this an unhurt chicken panics
  static constexpr float kDeathLife = 60.0f;
  static constexpr float kDeathAccelEntry = 210.0f;
  static constexpr float kDeathAccel = 10.0f;
  // The turned bones, in the order their handles are kept.
  static constexpr int kBones = 6;
  static constexpr const char* kBoneNames[kBones] = {"j_cleg_3_R", "j_cleg_2_R", "j_cleg_3_L",
                                                      "j_cleg_2_L", "j_chane_R",  "j_chane_L"};

  TObjAnimalChicken();
  ~TObjAnimalChicken() override;

  void init();
  // Unlinks the collision sphere; clears s_bAllESC when no chicken is left.
  void finish();
  void setForcedAttachOff() { m_core.setForcedAttachOff(); }

  void calc() override;
  void draw() override;
  void procAiModeNormal();
  void procAiModeDeath();
  void procAiModeWalk() { procIdle(); }
  void procAiModeFly() { procIdle(); }
  void procAiModeAttack() { procIdle(); }
  void procAiModeESC() { procIdle(); }
  void procAiModeDamage() { procIdle(); }

  // Turns of a rotation part about its own axes; the translation stays.
  static void turnX(ov::_sSerial::_sMatrix34* m, float angle);
  static void turnY(ov::_sSerial::_sMatrix34* m, float angle);
  static void turnZ(ov::_sSerial::_sMatrix34* m, float angle);
  // The identity rotation, keeping the translation.
  static void resetRotation(ov::_sSerial::_sMatrix34* m);

  // The walk cycle at t (radians: pi x the time in the mode) and the
  // flight at u (16 pi x the time in the mode), on the body and the bones.
  void walkCycle(float t);
  void flightCycle(float u);
  // The model at the body, 3 below its centre; the tree updated or not.
  void placeModel(bool update);
  // A bone's local matrix, or null when the model or the bone is absent.
  ov::_sSerial::_sMatrix34* boneMatrix(int bone) const;

  ov::_sTree m_model;
  VrbObjModulePhysicsCore m_core;
  VrbObjModuleLife m_life;
  VRBCollisionNoModelModule m_colli;
  int m_iAiMode = AIMODE_NORMAL;
  int m_iAiModeSeen = 0;
  int m_iAiModeOld = 0;
  bool m_bAiModeJustChanged = false;
  float m_fAiModeTime = 0.0f;  // seconds
  ov::_sSerial::_sMatrix34 m_matModel = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sMatrix34 m_matColli = ov::_sSerial::_sMatrix34::unit;
  float m_fSoundTimer = 0.0f;  // seconds until a cluck may play

  static bool s_bAllESC;

 private:
  void procIdle();
  void cluck(int cue);
  int m_iBoneNode[kBones] = {-1, -1, -1, -1, -1, -1};  // node indices, -1 absent
  bool m_bModelReady = false;
};

// A chicken thrown forward and up from the game camera with 5 s of life;
// null (said) without a task manager to join. The debug spawner calls it.
TObjAnimalChicken* new_ObjAnimalChicken();
void new_ObjAnimalChicken(void*);
