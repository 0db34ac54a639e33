// TObjArms: a gun model on a physics body that a character holds. While its
// fire flag is set it starts a machine-gun flash at its muzzle every 0.1 to
// 0.15 s (m_fShotInterval plus up to 0.05 s) and makes a gunfire sound object
// every m_fSoundInterval (with the default 0.015 s, one every frame). When its
// holder dies it drops (attach mode 2 leaves it a second of life), falls and
// rolls its model while it lies on the ground, in water or against a wall.
//
//   auto* gun = new TObjArms("ny_fal.efo", 5.0f);
//   gun->setAttach(&wrist->mtxW, crew->m_iID);
//   gun->m_core.m_matAttachOffset = offset;
//   gun->m_bShot = false;   // the holder switches the fire on and off
//
// A model the banks do not give leaves an empty tree: the gun then draws
// nothing and its radius is the argument's. The constructor records its call
// in the stand-in log ("TObjArms(model, radius)") for the scripts' tests.
//
// Main thread only; construct only while TObjBase::canCreate holds.
#pragma once

#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjPhysicsCore.h"

class TObjArms : public TObjBase, public TObjKindCount<TObjArms> {
 public:
  static constexpr float kFlashJitter = 0.05f;  // seconds added at random to the flash interval
  static constexpr int kGunfireCue = 0xFF3802;
  static constexpr float kGunfireLife = 1.0f;   // seconds of each gunfire sound object
  static constexpr float kCameraWeight = 20.0f;

  TObjArms(const char* model, float radius);
  ~TObjArms() override;

  // The body (slope slip on, land test), the tree of the model on the main
  // view, the body's radius: |y| of the model's node "R" when it has one,
  // else `radius`; the defaults; attach mode 2.
  void init(const char* model, float radius);
  void finish() {}
  int setAttach(ov::_sSerial::_sMatrix34* matrix, int ownerId);
  void setForcedAttachOff() { m_core.setForcedAttachOff(); }
  void setParamAll(float mass, float damping, float angularDamping, float restitution);

  // The body, the roll on the ground, the fire, the camera target; then,
  // even in the frame the object ends, the tree placed on the body.
  void calc() override;
  // One call of the fire: the flash and sound timers.
  void procShot();
  // The tree, while s_bDrawAll is set (m_bDrawOn is not consulted).
  void draw() override;

  ov::_sTree m_tree;
  VrbObjModulePhysicsCore m_core;
  bool m_bShot = true;  // the fire flag
  float m_fShotTimer = 0.0f;        // seconds to the next flash
  float m_fSoundTimer = 0.0f;       // seconds to the next gunfire sound
  float m_fShotInterval = 0.1f;     // seconds between flashes, before the jitter
  float m_fSoundInterval = 0.015f;  // seconds between gunfire sounds
  ov::_sSerial::_sMatrix34 m_matMuzzle = ov::_sSerial::_sMatrix34::unit;  // in the body's frame
};

// The debug spawner: two guns on the moving stage body with a random turn,
// firing off, 10 s of life; null when there is no stage body. Returns the
// second.
TObjArms* new_ObjArms(void*);
