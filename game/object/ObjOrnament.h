// TObjOrnament: a pendant that swings on a pivot below its owner's bone
// (the first player character's earrings in the story scenes). A physics
// body follows the attach matrix x its m_matAttachOffset and carries the
// model; one tension-mass link (ObjModuleTensionalMass.h) hangs below the
// body and swings on its spring, and every frame the body turns its link
// axis fully onto the link, its roll left as the attach pose gives it.
// The body takes its pose from the attach matrix again each step, so the
// turn never accumulates.
//
//   int id = new_ObjOrnament_RikEarrings(&heroine->m_matEar, -1);   // for ever
//
// A frame: the alive check; while alive, the body's attach-lost flag of the
// previous step copied to the object, the body's step, the link's step and
// the turn toward the link; in every case the model placed on the body and
// updated (also in the frame the object ends). The model is drawn while
// TObjBase::s_bDrawAll is set, whatever m_bDrawOn says. A model that does
// not load leaves an empty tree: the pendant swings and draws nothing.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleTensionalMass.h"
#include "game/object/ObjPhysicsCore.h"

class TObjOrnament : public TObjBase, public TObjKindCount<TObjOrnament> {
 public:
  using Mat34 = ov::_sSerial::_sMatrix34;

  // Construct only while TObjBase::canCreate holds. Null: no model.
  explicit TObjOrnament(const char* model = nullptr) { init(model); }
  ~TObjOrnament() override = default;

  void init(const char* model);
  // The body follows m while the owner lives (-1: for ever); returns m_iID.
  int setAttach(Mat34* m, int ownerId, ATTACHMODE mode);
  void setForcedAttachOff() { m_body.setForcedAttachOff(); }
  void setParamAll(float mass, float damping, float angularDamping, float restitution);
  void finish() {}
  void calc() override;
  void draw() override;

  ov::_sTree m_tree;
  VrbObjModulePhysicsCore m_body;
  VrbObjModuleTensionalMass m_link;
};

// The earrings hung from m for the owner's life (-1: for ever); the object
// id, or 0 (said) when there is no game task manager to join. Each call
// adds "new_ObjOrnament_RikEarrings(owner)" to the stand-in log with the
// object.
int new_ObjOrnament_RikEarrings(ov::_sSerial::_sMatrix34* m, int ownerId);
// The debug spawner; it makes nothing.
void new_ObjOrnament(void*);
