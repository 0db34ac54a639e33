// TObjSpore: a spore drifting close to the game camera. A small tinted
// model drawn additively at 0.8 transparency on a physics body that sways,
// rises and sinks, is drawn toward a point 80 in front of the camera and
// kept 20 away from it; it grows into view over its first second and
// shrinks away over its last 0.2 s. A shot pushes it away at 10 (it is
// never killed by hits); off screen it loses 10 s of life.
//
//   for (int i = 0; i < 12; ++i) new_ObjSporeCamera();  // a cloud, renewing
//   TObjSpore::s_bAllDeath = true;                      // dies out in ~5 s
//
// Modes: 1 normal (8 to 15 sway periods of 0.2 to 1 s), 2 rest (0.2 to 1 s),
// alternating. A spore made by new_ObjSporeCamera is replaced by a new one
// in front of the camera when it ends, unless s_bAllDeath or
// TObjBase::s_bTerminateAll is set or s_iRebirthMax spores exist (the dying
// one counted); s_bAllDeath clears when the last spore goes.
//
// A model the banks do not give leaves a spore that works and draws
// nothing (one console line for it). Without a game camera a spore is made
// at the origin and is neither pulled nor kept away.
//
// Main thread only; construct only while TObjBase::canCreate holds.
#pragma once

#include "engine/runtime/scene/Model.h"
#include "game/collision/CollisionGridModule.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjPhysicsCore.h"

class TObjSpore : public TObjBase, public TObjKindCount<TObjSpore> {
 public:
  enum AiMode : int { AIMODE_NORMAL = 1, AIMODE_REST = 2 };
  static constexpr const char* kModel = "mn_houshi_model.efo";
  static constexpr int kCollisionType = 0x10800;  // an item shots pass through after the hit
  static constexpr int kDeathSound = 0xff4802;
  static constexpr float kCollisionR = 5.0f;
  static constexpr float kHitSpeed = 10.0f;
  static constexpr float kKeepAway = 20.0f;       // from the camera
  static constexpr float kKeepAwayAccel = 30.0f;
  static constexpr float kPullDistance = 80.0f;   // in front of the camera
  static constexpr float kPullAccel = 10.0f;
  static constexpr float kFadeOut = 0.2f;         // seconds
  static constexpr float kTransparency = 0.8f;
  static constexpr float kOffScreenLoss = 10.0f;  // seconds

  // Shape 0 of the scene database `model`.
  explicit TObjSpore(const char* model);
  ~TObjSpore() override;

  void init(const char* model);
  // Unlinks the collision sphere; the last spore clears s_bAllDeath.
  void finish();
  int setAttach(ov::_sSerial::_sMatrix34* m, int ownerID, ATTACHMODE mode);
  void setForcedAttachOff() { m_core.setForcedAttachOff(); }
  void setParamAll(float mass, float damping, float angularDamping, float restitution);

  void calc() override;
  void draw() override;
  void procAiModeNormal();
  void procAiModeRest();
  void procAiModeAttach() {}
  void procAiModeDeath() {}

  ov::_sStandardModel m_model;
  VrbObjModulePhysicsCore m_core;
  VrbObjModuleLife m_life;
  VRBCollisionNoModelModule m_colli;
  int m_iAiMode = AIMODE_NORMAL;
  int m_iAiModeOld = 0;
  bool m_bAiModeJustChanged = false;
  float m_fAiModeTime = 0.0f;
  ov::_sSerial::_sMatrix34 m_matDraw = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sMatrix34 m_matColli = ov::_sSerial::_sMatrix34::unit;
  int m_iRebirth = 0;  // 1: replaced when it ends
  float m_fFadeIn = 0.0f;
  float m_fCycles = 0.0f;
  float m_fPeriod = 0.0f;  // seconds
  float m_fSign = 1.0f;
  int m_iColorR = 255;
  int m_iColorG = 255;
  int m_iColorB = 255;
  float m_fScale = 1.0f;
  float m_fPulse = 0.0f;

  static bool s_bAllDeath;
  static int s_iRebirthMax;

 private:
  ov::_sSerial::_sMatrix34 m_matModel = ov::_sSerial::_sMatrix34::unit;  // the model's world matrix
  bool m_bModelReady = false;
};

// One spore with the model "mn_houshi_model.efo" near the game camera,
// replaced when it ends; null (said) without a task manager to join.
// Logged as "new_ObjSporeCamera()".
TObjSpore* new_ObjSporeCamera();
// The debug spawner: the same; nothing calls it.
void new_ObjSpore(void*);
