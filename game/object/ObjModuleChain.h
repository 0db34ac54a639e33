// Bone chains: one branch of a model's skeleton that hangs, swings and
// collides behind a followed matrix, its bones turned along its links
// (hair, fur, antennae, straps). One link per node, from a named node down
// its first children; link i stands for the bone from node i to node i + 1,
// its position is where node i + 1 hangs and its pivot is the link before
// (for the root, the followed matrix x the root's attach offset).
//
//   VrbObjModuleChain chain;                        // the root, embedded
//   chain.initRoot(&tree, "j_hair_1", &body.m_matWorld, false);
//   chain.setPramAllChain(0.1f, 0, 0.1f, 0.4f, 10, 4, 12, 0.5f);
//   chain.idleSec(1.0f);                            // settle at once
//   chain.calcFrontUpdate();                        // every frame: physics,
//   tree.update();                                  // the tree's matrices,
//   chain.calcLearUpdate();                         // the bones turned
//
// Front pass, per link from the root outward: pulled back toward the pivot
// by m_fPull; the parent's collision push in this pass passed on as
// velocity (x 120); a free physics-body step over 1/60 s; the stretch
// corrected (m_fStretchK); drawn toward its target (the parent's direction
// continued, or for the root its own direction or its attach offset's)
// by m_fTargetK and m_fTargetD; put back at exactly its length from the
// pivot; then collided in its collision mode (1, no tests, by default).
//
// Rear pass: each node's joint axis aimed along its link and its twist
// against the parent bone relaxed (the shared bone turn, ObjBoneTurn.h,
// with the chain's limits). Local matrices keep the edits across frames.
//
// m_fPull starts at 0 (the chain pulls nothing until setPramAllChain). A
// root name that names no node or several leaves the root without a node:
// no links, and both passes do nothing. The root owns the links after it.
//
// Main thread only; nothing allocates after set-up.
#pragma once

#include "game/object/ObjPhysicsCore.h"

namespace ov {
class _sTree;
class _sNode;
}  // namespace ov

class VrbObjModuleChain : public VrbObjModulePhysicsCore {
 public:
  VrbObjModuleChain();
  // A following link for `node`, set up with the rest of the chain below.
  VrbObjModuleChain(ov::_sTree* tree, ov::_sNode* node, VrbObjModuleChain* parent);
  ~VrbObjModuleChain() override { finish(); }
  VrbObjModuleChain(const VrbObjModuleChain&) = delete;
  VrbObjModuleChain& operator=(const VrbObjModuleChain&) = delete;

  // The physics body's defaults and the chain's; following links stay.
  void init();
  // Builds the chain from the named node, hanging straight down from m.
  void initRoot(ov::_sTree* tree, const char* name, Mat34* m, bool offsetDir);
  void initChild(ov::_sTree* tree, ov::_sNode* node, VrbObjModuleChain* parent);
  // Deletes the links after this one.
  void finish();

  // On this link and every link after it.
  void setJointMode(int mode);
  void setCollisionMode(int mode);
  void setCollisionRAll(float radius);
  void setPramAllChain(float mass, float damping, float angularDamping, float pull, float stretchK, float targetK,
                       float targetD, float restitution);

  // The passes over this link and the following ones, while a link has a
  // node.
  void calcFrontUpdate();
  void calcLearUpdate();
  void calcFrontUpdateSub();
  void calcLearUpdateSub();
  // Front passes only: n, or trunc(60 s).
  void idleFrame(int frames);
  void idleSec(float seconds);
  VrbObjModuleChain* getLast();

  float getLengthNode();
  // Each link's matrices to m x matrix; forces and velocities zeroed.
  void preMatrixAll(Mat34 m);
  // Each link's matrices to its node's world matrix.
  void setInitPosAll();
  void setVelocityAll(Vec3 velocity);
  void draw() {}

  float m_fPull = 0.0f;      // fraction of the way back to the pivot
  float m_fStretchK = 1.0f;  // velocity per unit of stretch
  float m_fTargetK = 2.0f;   // velocity gain toward the target
  float m_fTargetD = 3.0f;   // gain on the change of the target offset
  ov::_sTree* m_pTree = nullptr;
  ov::_sNode* m_pNode = nullptr;
  bool m_bOffsetDir = false;  // root: the rest direction from the attach offset
  Vec3 m_vDir = Vec3::zero;   // unit direction from the pivot
  Vec3 m_vTargetOld = Vec3::zero;
  float m_fLength = 0.0f;          // to the first child at set-up; 0 for the last
  int m_iJointMode = 3;            // 0 +X, 1 -X, 2 +Y, 3 -Y, 4 +Z, 5 -Z; other: none
  Mat34* m_pRootMatrix = nullptr;  // root: the followed matrix (not owned)
  VrbObjModuleChain* m_pParent = nullptr;
  VrbObjModuleChain* m_pNext = nullptr;  // owned

 private:
  void defaults();
  // The pivot: the link before, or the root's followed matrix x offset.
  Vec3 pivot() const;
  // Length and place of this link, then the links below it.
  void setUp(ov::_sTree* tree, ov::_sNode* node);
};
