// TObjTensionalMass: the decoration that makes bones of someone else's
// model jiggle (skirts, sleeves, beads, bags, trouser legs, bands, straps,
// pendants, hair, hat flaps). It owns a list of tension-mass links, one per
// bone, each hung from the bone's world matrix and writing back into it:
// the owner's animation sets the bone, the link springs after it and the
// model's skinning matrices are rebuilt, so the bone lags, overshoots and
// settles.
//
//   TObjTensionalMass* skirt = new_ObjTensionalMassSerch(tree, owner->m_iID);  // null: no listed bone
//   TObjTensionalMass* beads = new_ObjTMPlayerDecoration01(tree->getNodeWorldMatrix(i), tree, 1);
//   beads->m_tm.setPramAllTM(mass, damping, follow, springK, springD, restitution, stretch, limit);
//   beads->m_tm.m_vGravity.y = -16.0f;
//
// Life: endless (-1) from the factories; when the first link's owner id no
// longer resolves, the decoration stops stepping at once (links and bones
// keep their last matrices), requests its end and is gone the next frame;
// owner -1 never ends it. A gun decoration (gun-strap mark of player 1 or
// 2) neither steps nor ages in frames its player's gun is not put (a player
// that does not exist counts as a gun not put), and from its fourth shown
// frame on rides along with the ride vehicle's movement of the frame. While
// m_iAutoCamKind is above 0 the first link's position is a camera target of
// weight 20 every frame.
//
// The tree is the caller's and must outlive the decoration. Main thread
// only.
#pragma once

#include "game/object/ObjBase.h"
#include "game/object/ObjModuleTensionalMass.h"

namespace ov {
class _sTree;
}

class TObjTensionalMass : public TObjBase, public TObjKindCount<TObjTensionalMass> {
 public:
  static constexpr float kAutoCamWeight = 20.0f;

  // Construct only while TObjBase::canCreate holds.
  TObjTensionalMass();
  ~TObjTensionalMass() override;

  // The first link back to its defaults, no tree.
  void init();
  // The first call hangs the first link for the owner's life and keeps the
  // tree; later calls append links (the first owner and tree stay).
  // Returns the link used.
  VrbObjModuleTensionalMass* addAttach(ov::_sSerial::_sMatrix34* parent, ov::_sSerial::_sMatrix34* bone,
                                       int ownerId, ov::_sTree* tree);
  void calc() override;
  void draw() override {}
  void finish() {}

  VrbObjModuleTensionalMass m_tm;   // the first link; owns the rest
  ov::_sTree* m_pTree = nullptr;    // not owned

 private:
  // False when a gun decoration's gun is not put this frame.
  bool gunShown(bool mark, int player);
};

// One row of the jiggling bones' table, in its stored column order.
struct SObjParamTM {
  float mass;
  float damping;
  float follow;
  float stretchLimit;
  float springK;
  float springD;
  float restitution;
  float maxStretch;
  float gravity;  // the link's gravity y
  char bone[64];
};
inline constexpr int kObjParamTMRows = 23;
extern const SObjParamTM sObjParamTMList[kObjParamTMRows];

// One decoration with a link for each bone of the table found in the tree
// (in table order; a name carried by several nodes is skipped), each with
// its row's values, for the owner's life (-1: for ever), endless. Null when
// no bone is found, the tree is null or no object can be made.
TObjTensionalMass* new_ObjTensionalMassSerch(ov::_sTree* tree, int ownerId);
// A gun decoration of player 1 or 2 hanging from (and driving) `bone` of
// the tree: hold 2, the player's gun-strap mark, endless. Null (said) when
// no object can be made.
TObjTensionalMass* new_ObjTMPlayerDecoration01(ov::_sSerial::_sMatrix34* bone, ov::_sTree* tree, int player);
