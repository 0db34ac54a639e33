// The decorations and props the stage scripts create: sphere props,
// butterflies, spores, the chicken and the moving stage body; the 3D sound
// objects, the spores, the chicken, the butterflies and the sphere and
// upright props are real (game/object/ObjSound.h, ObjSpore.h,
// ObjAnimalChicken.h, ObjInsectButterfly.h and game/object/props/, included
// here for the scripts).
//
//   new_ObjStage();                      // TObjStage::s_pTObjStage from now on
//   TObjStage::s_addForceWorld(p, f);    // a push at a world point, logged
//   del_ObjStage();                      // ends it at its next frame
//
// Each factory and constructor records its call and the object it made in
// the stand-in log (game/shell/util/StandInLog.h); a factory called with no
// game task manager to join makes nothing, says so and returns null (0 for
// the butterfly count).
//
// Stand-in: what it leaves out. The stage body draws nothing and has no
// behaviour of its own beyond its physics body (which falls, follows and
// collides by its own rules): it keeps the fields its users write, needs no
// stage manager and places nothing; a push on it is only logged (the body
// neither tilts nor rocks).
//
// Main thread only.
#pragma once

#include "game/object/ObjAnimalChicken.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjInsectButterfly.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/ObjSound.h"
#include "game/object/ObjSpore.h"
#include "game/object/props/ObjSphere.h"
#include "game/object/props/ObjUpright.h"

class TObjStage : public TObjBase, public TObjKindCount<TObjStage> {
 public:
  TObjStage();
  ~TObjStage() override;
  void calc() override;

  VrbObjModulePhysicsCore m_core;

  // A push with a world-space force at a world point. Logged as
  // "TObjStage::s_addForceWorld(px, py, pz, fx, fy, fz)" with the body
  // (null when there is none, when the push does nothing).
  static void s_addForceWorld(ov::_sSerial::_sVector3d pos, ov::_sSerial::_sVector3d force);

  // The single moving stage body, or null.
  static TObjStage* s_pTObjStage;
};

// Creates the moving stage body; when one exists, requests its end instead.
// Logged as "new_ObjStage()".
void new_ObjStage();
// Requests the end of the stage body, if any. Logged as "del_ObjStage()".
void del_ObjStage();
