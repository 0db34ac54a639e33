// Line trees: the bones of one branch of a model, turned toward points that
// something else moves (in every user, the masses of a mass-spring set) and
// stretched to the distances between them; and the mass-spring tree, a set
// with its line tree and a following mass-spring tree.
//
//   VrbObjModuleLineTree line;                   // the first segment, embedded
//   line.init(&tree, "j_rope_1");
//   line.initRoot(&set.addMass(...)->m_vPos);    // one mass per node
//   line.addChild(&set.addMass(...)->m_vPos);    // null at the branch's end
//   set.calc(); tree.update(); line.update();    // every frame
//
// Segments follow first children from the start node. Per segment and
// frame (the shared bone turn, ObjBoneTurn.h, with the line tree's limits):
// the bone's joint axis aims at the next segment's target; its twist
// against the bone above is relaxed by a tenth (for the first segment only
// in twist mode 1); and, below the first, the node's local offset takes the
// distance of its target to the previous one over the node's X scale
// (skipped for a scale of 1.1920929e-7 or less), keeping its direction.
//
// A name that names no node or several leaves the segment without a node
// (one console line); such a segment's update does nothing. Targets are not
// owned and must outlive the line tree; the first segment owns the others.
//
// Main thread only; nothing allocates after set-up.
#pragma once

#include "game/object/ObjModuleMass.h"

namespace ov {
class _sTree;
class _sNode;
}  // namespace ov

class VrbObjModuleLineTree {
 public:
  using Vec3 = ov::_sSerial::_sVector3d;
  using Mat34 = ov::_sSerial::_sMatrix34;

  VrbObjModuleLineTree() { init(); }
  // For the first child of parent's node, linked after it.
  VrbObjModuleLineTree(VrbObjModuleLineTree* parent, Vec3* target);
  ~VrbObjModuleLineTree() { finish(); }
  VrbObjModuleLineTree(const VrbObjModuleLineTree&) = delete;
  VrbObjModuleLineTree& operator=(const VrbObjModuleLineTree&) = delete;

  // No tree, node, target or links; joint mode 3, twist mode 0.
  void init();
  void init(ov::_sTree* tree, const char* name);
  void init(ov::_sTree* tree, ov::_sNode* node);
  // The target of the first segment; this segment when its node has a
  // child (more may follow), else null.
  VrbObjModuleLineTree* initRoot(Vec3* target);
  // A segment for the first child of the last segment's node; null, and
  // nothing added, at the end of the branch.
  VrbObjModuleLineTree* addChild(Vec3* target);
  void initChild(VrbObjModuleLineTree* parent, Vec3* target);
  // Deletes the segments after this one.
  void finish();

  // On this segment and those after it.
  void setJointMode(int mode);
  void setTwistMode(int mode);

  // Every segment from this one on, in order, while it has a node.
  void update();
  void updateSub();

  // The segment from this one on whose node has that name; null when none
  // (or the name names no single node).
  VrbObjModuleLineTree* getLineTreeByNodeName(const char* name);
  Mat34* getNodeWorldMatrix();
  // The mass of `msd` standing on the named segment's target, or null.
  VrbObjModuleMass* getMassByNodeName(VrbObjModuleMSD* msd, const char* name);
  // The distance from the node to its first child; 0 without one.
  float getLengthNode();
  void cleanTree() {}

  ov::_sTree* m_pTree;
  ov::_sNode* m_pNode;
  Vec3* m_pTarget;   // not owned
  int m_iJointMode;  // 0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z; other: none
  int m_iTwistMode;  // 1: the first segment is untwisted too
  VrbObjModuleLineTree* m_pParent;
  VrbObjModuleLineTree* m_pNext;  // owned
};

// A mass-spring set, its line tree and the following mass-spring tree,
// whose operations run first. Nothing in the game builds one.
class VrbObjModuleMsdTree : public VrbObjModuleMSD {
 public:
  VrbObjModuleMsdTree() = default;
  // The following tree first, then the set and the line tree.
  ~VrbObjModuleMsdTree() { delete m_pNextTree; }
  VrbObjModuleMsdTree(const VrbObjModuleMsdTree&) = delete;
  VrbObjModuleMsdTree& operator=(const VrbObjModuleMsdTree&) = delete;

  void calc();
  void update();
  void draw();
  void preTranslateAllMass(Mat34 m);
  void setPramAll(float mass, float damping, float restitution, float friction, float k, float c);
  void setForcedAttachOff();
  // The following trees' answer first, else this tree's.
  VrbObjModuleMass* getMassByNodeName(const char* name);

  VrbObjModuleLineTree m_lineTree;
  VrbObjModuleMsdTree* m_pNextTree = nullptr;  // owned
};
