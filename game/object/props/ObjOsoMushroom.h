// TObjOsoMushroom: a mushroom the spider boss carries on its body. It grows
// from nothing to full size in about two seconds, sways on a springy stalk
// (its own tension-mass link, which the body aims at) and wobbles its cap
// (a tension-mass decoration on "j_mushroom_1"). Shot dead (30 HP) while
// attached it pops off along its own axis, pays 10 points, plays its crash
// effect and sound, falls and rolls for 5 s and ends with its crash effect
// once more. An attached mushroom whose owner ends runs one frame loose and
// ends with the next alive check, leaving the crash effect too.
//
//   TObjOsoMushroom* m = new_ObjOsoMushroom(&chest, boss->getTaskID());
//   m->m_Mass.m_matAttachOffset.m[1][3] = 10;   // the stalk's rest offset
//   if (m->m_Life.isDeath()) ...                 // once it is shot off
//
// Main thread only; construct only while TObjBase::canCreate holds.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionGridModule.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleLife.h"
#include "game/object/ObjModuleTensionalMass.h"
#include "game/object/ObjPhysicsCore.h"

class TObjOsoMushroom : public TObjBase, public TObjKindCount<TObjOsoMushroom> {
 public:
  static constexpr float kRadius = 5.0f;
  static constexpr float kHP = 30.0f;
  static constexpr float kFallTime = 5.0f;  // seconds a shot-off mushroom lasts
  static constexpr float kFlingSpeed = 60.0f;
  static constexpr int kPoints = 10;
  static constexpr int kCrashSound = 0x412481E;
  static constexpr int kGrowSound = 0x47D4F00;
  static constexpr float kGrowSoundLife = 3.0f;
  static constexpr const char* kCrashEffect = "mn_hit_mushspider02.fnr";
  static constexpr const char* kCapNode = "j_mushroom_1";

  // Logged as "TObjOsoMushroom(model)".
  explicit TObjOsoMushroom(const char* model);
  ~TObjOsoMushroom() override;

  void init(const char* model);
  void finish();
  void calc() override;
  void draw() override;
  // The last shot at once, as the life module's death does it: flung off
  // (attached) and paid; loose: nothing more.
  void shotDead();

  ov::_sTree m_Tree;
  VrbObjModulePhysicsCore m_Core;
  VrbObjModuleLife m_Life;
  VrbObjModuleTensionalMass m_Mass;  // the stalk
  VRBCollisionNoModelModule m_Collision;
  ov::_sSerial::_sMatrix34 m_mtxCollision = ov::_sSerial::_sMatrix34::unit;
  float m_fScale = 0.0f;
  float m_fScaleTarget = 1.0f;
  float m_fGrowDelay = 0.0f;

  static float s_fModelScaleDiff;   // 1/30: closer than this the scale snaps
  static float s_fModelScaleRatio;  // 1/120 a frame
  static float s_fModelScaleMax;    // 1.0

 private:
  void flingOff();
};

// A mushroom following `matrix` while the owner task lives (it ends with
// the owner; -1: for ever). Logged as "new_ObjOsoMushroom(x, y, z, owner)"
// with the matrix's translation; a null matrix is refused on the console
// (null, "null" in the line).
TObjOsoMushroom* new_ObjOsoMushroom(ov::_sSerial::_sMatrix34* matrix, int ownerId);
