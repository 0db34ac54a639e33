// TObjEffect: a layout effect (a ".fnr" resource run in the layout slot
// table, game/layout/Fenwirth.h) given a life and a place in the world: the
// slot follows the world matrix of the object's own physics body, so the
// effect moves wherever the body falls, bounces or follows, and goes with
// the object. The prop factory sets ambient effects (drips, smoke,
// waterfalls) and the fire of burning drums with it.
//
//   auto* smoke = new TObjEffect("mn_firesmoke01.fnr", 1.0f);
//   smoke->m_Core.setAttach(&drum->m_Core.m_matWorld, drum->m_iID);
//   smoke->m_iRunMode = 2;
//
// A frame: the alive check; the body's attach-lost flag of the previous
// step copied to the object (so an attach loss reaches the alive check of
// the frame after next); the body's step; a camera target of weight 20 at
// the body while m_iAutoCamKind is above 0. Drawing: while the body's
// owner is a living game object the effect takes the owner's m_bDrawOnNow
// as its m_bDrawOn (an owner that died leaves the last value; owner -1
// never touches it); the slot shows while s_bDrawAll and m_bDrawOn are set.
//
// A resource the banks lack (or no slot to be had) prints
// "EM:NO FENWIRTH <name>" and holds no slot: the object lives on showing
// nothing and frees nothing.
//
// Main thread only.
#pragma once

#include "game/object/ObjBase.h"
#include "game/object/ObjPhysicsCore.h"

class TObjEffect : public TObjBase, public TObjKindCount<TObjEffect> {
 public:
  // Construct only while TObjBase::canCreate holds.
  TObjEffect(const char* effectName, float radius) { init(effectName, radius); }
  ~TObjEffect() override;

  void init(const char* effectName, float radius);
  void setParamAll(float mass, float damping, float angularDamping, float restitution);
  void setForcedAttachOff() { m_Core.setForcedAttachOff(); }
  // Frees the slot now.
  void finish();
  void calc() override;
  void draw() override;

  // Whether the effect started and its slot is held.
  bool hasSlot() const { return m_iSlot >= 0; }

  VrbObjModulePhysicsCore m_Core;
  int m_iSlot = -1;  // the layout slot; below 0: none held
};

// The debug spawner: "ny_gas01.fnr" 30 ahead of the game camera, following
// it, for 5 s; null (said) without a task manager to join.
TObjEffect* new_ObjEffect(void*);
