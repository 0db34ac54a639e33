// TObjVehicleBoat: the powerboat that the arranged scenery moors at a pier
// (kind 11 of game/object/arrange/ArrangeConnectObj.h).
//
// Stand-in: what it leaves out. No hull of masses, no model, no collision
// entry, no AI or drive mode: the boat is a physics body that follows what
// it is attached to and ends by the object rules (game/object/ObjBase.h); it
// keeps the fields its creator writes, and preTranslate only moves the body.
//
// Main thread only, with a game task manager to join.
#pragma once

#include "game/object/ObjBase.h"
#include "game/object/ObjModuleMass.h"
#include "game/object/ObjPhysicsCore.h"

class TObjVehicleBoat : public TObjBase, public TObjKindCount<TObjVehicleBoat> {
 public:
  TObjVehicleBoat(char* model, float, int);
  void calc() override;
  // Moves the body by the matrix.
  void preTranslate(ov::_sSerial::_sMatrix34 matrix);

  VrbObjModulePhysicsCore m_core;
  VrbObjModuleMSD m_msd;  // the hull: empty here
  int m_iAiMode = 0;      // 2: the boat's own AI
};
