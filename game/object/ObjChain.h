// TObjChain: a game object showing a small model whose bones hang as one
// swinging bone chain (ObjModuleChain.h): the second player character's
// hair, the stage 1 boss's arm fur, the bosses' and enemies' antennae, the
// car's streamers. Its physics body follows a matrix of the owner x
// m_matAttachOffset; the body's world matrix is the tree's base matrix and
// the matrix the chain's root hangs from.
//
//   int id = new_ObjChain_MireHair(&heroine->m_matHead, heroine->m_iID);
//   // ... the chain ends by itself the frame after its owner is gone.
//
// A frame: the alive check; the body's step (attach loss copied to the
// object); the chain's front pass; the tree's update from the body; the
// settling (one second of front passes at once) in the first frame after
// the body's hold, and, while a story scene plays, after a jump of more
// than 8 units or a turn of the X or Z axis by more than 0.1 pi (both may
// settle in one frame); never for a body without an attach matrix or
// marked as gun strap or camera follower; then the chain's rear pass.
//
// A model that does not load or a root node that names no node or several
// makes the object inert: one console line naming both, no links, nothing
// turned or drawn; its body still steps, so the life rules hold as usual.
//
// Main thread only.
#pragma once

#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleChain.h"
#include "game/object/ObjPhysicsCore.h"

class TObjChain : public TObjBase, public TObjKindCount<TObjChain> {
 public:
  // Construct only while TObjBase::canCreate holds. Attach mode 0, no
  // attach yet; the body holds its first step.
  TObjChain(const char* model, const char* rootNode, bool rootFlag);
  // The same, the body following `follow` for ever (no owner).
  TObjChain(const char* model, const char* rootNode, bool rootFlag, ov::_sSerial::_sMatrix34* follow);
  ~TObjChain() override;

  // The model, the body and the chain built again.
  void init(const char* model, const char* rootNode, bool rootFlag);
  // The body follows m while the owner lives (-1: for ever); returns m_iID.
  int setAttach(ov::_sSerial::_sMatrix34* m, int ownerId, ATTACHMODE mode);
  void setForcedAttachOff() { m_body.setForcedAttachOff(); }
  void finish();
  void calc() override;
  void draw() override;
  void calcModule();

  // Whether the chain has a node to drive (false: inert).
  bool hasChain() const { return m_chain.m_pNode != nullptr; }

  ov::_sTree m_tree;
  VrbObjModulePhysicsCore m_body;
  VrbObjModuleChain m_chain;
};

// The chain decorations (object ids; the stage 5 antenna the object, whose
// callers set its offset). An owner id of -1 never loses its attach. Null /
// 0 (said) when there is no game task manager to join.
int new_ObjChain_MireHair(ov::_sSerial::_sMatrix34* m, int ownerId);
int new_ObjChain_stage1_Boss_Arm(ov::_sSerial::_sMatrix34* m, int ownerId);
int new_ObjChain_stage3_Boss_Hige(ov::_sSerial::_sMatrix34* m, int ownerId);
TObjChain* new_ObjChain_stage5_Boss_Hige(ov::_sSerial::_sMatrix34* m, int ownerId);
int new_ObjChain_ArmsGunDecoration01(ov::_sSerial::_sMatrix34* m);
// The debug spawner: a spider-fur chain 30 units in front of the game
// camera, held there.
TObjChain* new_ObjChain(void*);
