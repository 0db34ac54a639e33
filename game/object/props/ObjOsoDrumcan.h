// TObjOsoDrumcan: the plant boss's drum can. A dolly rolls it in
// (new_ObjOsoDolly_BossPlant); while the dolly runs the drum is frozen and
// hidden. When the dolly's animation ends, the connect task sets the drum
// down where the dolly's node 0 was last, arms it (300 HP, crash effect
// "ny_explode_L.fnr") and tells the boss (TEnemyBossPlant::
// set_sight_drumcan). From then on it runs the blast-prop frame
// (BlastProp.h) but stays exactly where it was set down: its last step puts
// the body back on the matrix it had before the physics step, so pushes,
// blasts, slopes and gravity move nothing. While the boss switches its
// sight on (s_bSightOn) shots wear it down; shot dead it pays 100 points,
// blasts every enemy within s_fDamageRadius and reports
// send_boss_plant(boss, false); once its sight times out it reports
// send_boss_plant(boss, true) every frame.
//
//   TObjOsoDrumcan* can = new_ObjOsoDolly_BossPlant(boss->task_id);
//   if (can == nullptr) ...                 // no area slot or task manager
//   can->m_Life.m_fEnemyPow = 300;
//   can->setSightTimer(t, t);               // HP refilled, a new sight
//
// The sight is owned (m_pSight, null when none). Main thread only;
// construct only while TObjBase::canCreate holds.
#pragma once

#include <memory>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionGridModule.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/props/BlastProp.h"
#include "game/player/SightBase.h"
#include "game/shell/TaskSystem.h"

class TObjOsoDrumcan : public TObjBase, public TObjKindCount<TObjOsoDrumcan> {
 public:
  static constexpr props::BlastKind kBlast = {40.0f, 1.6f, 0x774700};
  static constexpr const char* kModel = "tt_dolly.efo";
  static constexpr float kRadius = 7.0f;
  static constexpr float kArmedHP = 300.0f;
  static constexpr const char* kCollisionData = "col_colli_ny_bosstank.pvo";

  // Logged as "TObjOsoDrumcan(model, radius)". HP 100, collision mode 0
  // (the plane y = 0) and life without end until it is armed.
  TObjOsoDrumcan(const char* model, float radius);
  ~TObjOsoDrumcan() override;

  void init(const char* model, float radius);
  void finish();
  void calc() override;
  void draw() override;

  // HP back to the maximum and a new sight with these time-up and warning
  // counts (frames) and a sight life of 300. A negative count is refused on
  // the console.
  void setSightTimer(int timeUp, int warn);
  // HP back to the maximum.
  void setRESET() { m_Life.m_fHP = m_Life.m_fHPMax; }
  // Clears s_bGather and pushes every registered body within `radius` of
  // s_vGather: `out` away from the point and `up` upward.
  static void setGatherPosImpact(float out, float up, float radius);
  // The calc (level 1) and draw (level 2) procedures on or off; the dolly
  // keeps the drum frozen and hidden with detach.
  void attach();
  void detach();
  void setParamAll(float mass, float damping, float angularDamping, float restitution);
  void setLife(const char* effect, int sound, float hitPoints);
  void setForcedAttachOff() { m_Core.setForcedAttachOff(); }
  // What the connect task does at release: the body at `node` lifted one
  // radius along its y, s_vGather at the node, 300 HP, the crash effect,
  // collision mode 10, the owner, the body terminal.
  void arm(const ov::_sSerial::_sMatrix34& node, int ownerId);

  // The blast-prop hooks.
  VRBSightTimeModule* blastSight() { return m_pSight.get(); }
  void onTimeUp();
  void beforePoints() {}
  void afterSounds();
  void afterHit() {}
  void afterCollision() {}
  void lastStep();

  ov::_sTree m_Tree;
  VrbObjModulePhysicsCore m_Core;
  VRBCollisionModelModule m_Collision;
  VrbObjModuleLife m_Life;  // m_fEnemyPow: the blast's power
  std::unique_ptr<VRBSightTimeModule> m_pSight;
  ov::_sSerial::_sVector3d m_vSightOffset = {0, 9, 0};
  ov::_sSerial::_sMatrix34 m_mtxDrum = ov::_sSerial::_sMatrix34::unit;  // model, collision, effects, sight
  props::BlastState m_Blast;
  int m_aiUnused[6] = {-1, -1, -1, -1, -1, -1};
  bool m_bTreeMade = false;

  static bool s_bSightOn;                     // sights on drum cans (initially true); the plant boss writes it
  static bool s_bGather;                      // nothing sets it: the drum's gather pull never runs
  static ov::_sSerial::_sVector3d s_vGather;  // where the last drum was set down
  static float s_fDamagePow;                  // 300
  static float s_fDamageRadius;               // 100

 private:
  void newSight();
};

// Links a drum can to its dolly and its boss: releases the drum when the
// dolly's animation ends (or the dolly is gone), then ends. Joins the
// current game task system at the head of its group.
class TObjOsoDrumcanConnectTask : public _acpTask<TObjOsoDrumcanConnectTask> {
 public:
  TObjOsoDrumcanConnectTask(int drumId, int dollyId, int bossId, const ov::_sSerial::_sMatrix34& start);
  void calc();

  int m_iDrumId;
  int m_iDollyId;
  int m_iBossId;
  ov::_sSerial::_sMatrix34 m_mtxDolly;  // the dolly's node 0 as last seen
};

// The plant boss's drum can on its dolly ("tt_dolly.efo" playing
// "si_dolly_sp_rolling_drum_c.ixo" at the current area slot) with its two
// rolling effects and the connect task; returns the drum. A dolly without
// node 0 or its animation releases the drum at once at the dolly's base.
// Null, said once, without a task manager or a stage manager's area slot.
// Logged as "new_ObjOsoDolly_BossPlant(boss)".
TObjOsoDrumcan* new_ObjOsoDolly_BossPlant(int bossId);
// A drum can dropped onto the stage at the current area slot moved by
// (50, 10, -260), armed as at release, on its side, rolling toward the
// camera. Null, said once, without the area slot. Logged as
// "new_ObjOsoDrumcan_BossPlant(owner)".
TObjOsoDrumcan* new_ObjOsoDrumcan_BossPlant(int ownerId);
// The debug spawner: new_ObjOsoDrumcan_BossPlant(-1).
void new_ObjOsoDrumcan(void*);
