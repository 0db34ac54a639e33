// TObjOsoGasbombe: the frog boss's gas bottle. Thrown in from beside the
// player's view, it lands, rolls and is drawn toward the gather point in
// front of the boss (the blast-prop frame, BlastProp.h). While the boss
// opens the chance and it lies within its blast radius of that point it
// shows a timed sight; shots then dent it (model 1 below three quarters of
// its HP with two hissing gas jets, model 2 below half with four). Shot
// dead it calls its death callback (the boss records the breaker), pays
// 100 points and explodes: the life module's blast hurts every enemy
// within s_fDamageRadius by m_Life.m_fEnemyPow.
//
//   TObjOsoGasbombe* gas = new_ObjOsoGasbombe_BossFrog(frog->getTaskID());
//   if (gas == nullptr) ...                    // no camera: no throw
//   gas->setDeathCallbackFunction(onBroken);   // called once, with gas
//   gas->setSightTimer(t, t);                  // lives t / 60 + 5 s
//
// Main thread only; construct only while TObjBase::canCreate holds.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/scene/Model.h"
#include "game/collision/CollisionGridModule.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/props/BlastProp.h"
#include "game/player/SightBase.h"

class TObjOsoGasbombe : public TObjBase, public TObjKindCount<TObjOsoGasbombe> {
 public:
  using DeathCallback = void (*)(void*);

  static constexpr props::BlastKind kBlast = {10.0f, 0.4f, 0x1F531C10};
  static constexpr int kModels = 3;  // intact, dented, broken
  static constexpr int kJetSlots = 6;
  static constexpr const char* kJetEffect = "ny_gas01.fnr";
  static constexpr const char* kCollisionData = "col_colli_gasbottle.pvo";

  // Logged as "TObjOsoGasbombe(model, radius)". HP 100; blast power
  // s_fDamagePow within s_fDamageRadius.
  TObjOsoGasbombe(const char* model, float radius);
  ~TObjOsoGasbombe() override;

  void init(const char* model, float radius);
  void finish();
  void calc() override;
  void draw() override;

  // Called once, with the bottle, when it is shot dead (null: none).
  void setDeathCallbackFunction(DeathCallback fn) { m_pfnDeath = fn; }
  // The sight's time-up and warning counts (frames; its running count is
  // kept, so a time-up below it times out at once); the bottle then lives
  // timeUp / 60 + 5 seconds. A negative count is refused on the console.
  void setSightTimer(int timeUp, int warn);
  // Clears s_bGather and pushes every registered body within `radius` of
  // s_vGather: `out` away from the point and `up` upward.
  static void setGatherPosImpact(float out, float up, float radius);
  void setParamAll(float mass, float damping, float angularDamping, float restitution);
  void setLife(const char* effect, int sound, float hitPoints);
  void setForcedAttachOff() { m_Core.setForcedAttachOff(); }
  // The last shot of player 0 or 1 at once, whatever the sight shows:
  // the blast, the callback, the points and the end. Once only.
  void shotDead(int player);

  // The blast-prop hooks.
  VRBSightTimeModule* blastSight() { return &m_Sight; }
  void onTimeUp() {}
  void beforePoints();
  void afterSounds() {}
  void afterHit();
  void afterCollision();
  void lastStep();

  int m_iModel = 0;
  ov::_sStandardModel m_aModel[kModels];
  int m_iModelsMade = 0;  // shapes 0 .. this - 1 were bound; a missing one shows the highest made
  VrbObjModulePhysicsCore m_Core;
  VRBCollisionModelModule m_Collision;
  VrbObjModuleLife m_Life;  // m_fEnemyPow: the blast's power
  VRBSightTimeModule m_Sight;
  ov::_sSerial::_sVector3d m_vSightOffset = {0, 6, 0};
  ov::_sSerial::_sMatrix34 m_mtxGas = ov::_sSerial::_sMatrix34::unit;  // the model, collision and sight follow it
  props::BlastState m_Blast;
  int m_aiGasJetId[kJetSlots] = {-1, -1, -1, -1, -1, -1};
  int m_iBreakPlayerID = -1;  // the player whose shot broke it, -1 none
  DeathCallback m_pfnDeath = nullptr;
  bool m_bBroken = false;

  static bool s_bSightOn;  // sights on gas bottles (initially true)
  static bool s_bGather;   // the gather pull runs
  static ov::_sSerial::_sVector3d s_vGather;
  static float s_fDamagePow;     // 300
  static float s_fDamageRadius;  // 100
};

// The frog boss's gas bottle for the owner task (-1: none), thrown from
// beside the game camera; null, said once, without a game camera. Logged as
// "new_ObjOsoGasbombe_BossFrog(owner)".
TObjOsoGasbombe* new_ObjOsoGasbombe_BossFrog(int ownerId);
// The debug spawner: a bottle thrown from the game camera at (60r - 30, 0,
// 50r + 10) in its axes, HP 200, sight counts 3600 and 300 (it lives
// 65 s), otherwise like the frog's, with no owner; null, said once,
// without a game camera. Logged as "new_ObjOsoGasbombe()".
TObjOsoGasbombe* new_ObjOsoGasbombe(void*);
