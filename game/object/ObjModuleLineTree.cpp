/*
 * Poses a chain of bones from points moved elsewhere, one segment per bone. The segments form a
 * linked list from the start node down its first children: each new one takes its node from the
 * segment before it and is deleted by the head. An update walks the list from head to tail, and
 * each segment reads its neighbours' targets, the next one to aim and the previous one to set its
 * distance. The mass-spring tree pairs such a chain with a set of masses and passes each operation
 * on to its following tree before doing its own part.
 */
#include "game/object/ObjModuleLineTree.h"

#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjBoneTurn.h"
#include "game/shell/debug/Console.h"

using objbone::positionOf;

VrbObjModuleLineTree::VrbObjModuleLineTree(VrbObjModuleLineTree* parent, Vec3* target) {
  init();
  initChild(parent, target);
}

// Drops the links without deleting anything, so a segment that already has others after it needs
// finish first.
void VrbObjModuleLineTree::init() {
  m_pTree = nullptr;
  m_pNode = nullptr;
  m_pTarget = nullptr;
  m_iJointMode = 3;
  m_iTwistMode = 0;
  m_pParent = nullptr;
  m_pNext = nullptr;
}

void VrbObjModuleLineTree::init(ov::_sTree* tree, const char* name) {
  init();
  m_pTree = tree;
  // A null tree or name ends in the same state as a failed lookup: no node, and one console line.
  m_pNode = tree != nullptr && name != nullptr ? tree->getNodeByName(name) : nullptr;
  if (m_pNode == nullptr) {
    g_dbgConsole.errPrintf("line tree: no single node \"%s\"\n", name != nullptr ? name : "");
  }
}

void VrbObjModuleLineTree::init(ov::_sTree* tree, ov::_sNode* node) {
  init();
  m_pTree = tree;
  m_pNode = node;
}

VrbObjModuleLineTree* VrbObjModuleLineTree::initRoot(Vec3* target) {
  m_pTarget = target;
  m_pParent = nullptr;
  // The target is stored either way; the result only tells the caller whether addChild has a bone
  // to continue with.
  return m_pNode != nullptr && m_pNode->getChild() != nullptr ? this : nullptr;
}

VrbObjModuleLineTree* VrbObjModuleLineTree::addChild(Vec3* target) {
  VrbObjModuleLineTree* last = this;
  while (last->m_pNext != nullptr) last = last->m_pNext;
  // Checked before the allocation, so a refused call leaves the chain as it was.
  if (last->m_pNode == nullptr || last->m_pNode->getChild() == nullptr) return nullptr;
  // A new segment starts with joint mode 3 and twist mode 0, whatever the others use, so the mode
  // setters belong after the last addChild.
  auto* segment = new VrbObjModuleLineTree;
  segment->initChild(last, target);
  return segment;
}

void VrbObjModuleLineTree::initChild(VrbObjModuleLineTree* parent, Vec3* target) {
  m_pTree = parent->m_pTree;
  m_pNode = parent->m_pNode != nullptr ? parent->m_pNode->getChild() : nullptr;
  m_pTarget = target;
  m_pParent = parent;
  // Overwrites the parent's link, so the parent must be the last segment; addChild walks to the
  // end for this reason.
  parent->m_pNext = this;
}

void VrbObjModuleLineTree::finish() {
  // One by one rather than down the destructors: no depth per segment.
  VrbObjModuleLineTree* next = m_pNext;
  m_pNext = nullptr;
  while (next != nullptr) {
    VrbObjModuleLineTree* after = next->m_pNext;
    // The destructor calls finish too; with the link still in place it would delete the segment
    // that after points to.
    next->m_pNext = nullptr;
    delete next;
    next = after;
  }
}

void VrbObjModuleLineTree::setJointMode(int mode) {
  for (VrbObjModuleLineTree* s = this; s != nullptr; s = s->m_pNext) s->m_iJointMode = mode;
}

void VrbObjModuleLineTree::setTwistMode(int mode) {
  for (VrbObjModuleLineTree* s = this; s != nullptr; s = s->m_pNext) s->m_iTwistMode = mode;
}

void VrbObjModuleLineTree::update() {
  for (VrbObjModuleLineTree* s = this; s != nullptr && s->m_pNode != nullptr; s = s->m_pNext) s->updateSub();
}

void VrbObjModuleLineTree::updateSub() {
  if (m_pTree == nullptr || m_pNode == nullptr) return;
  // The last segment has no next target to aim at and skips this step, but it is still untwisted
  // and placed below.
  if (m_pNext != nullptr && m_pTarget != nullptr && m_pNext->m_pTarget != nullptr) {
    // Targets at (0, 10, 0) and (0, 0, 0) give the direction (0, -10, 0), to which joint mode 3
    // turns the bone's -Y axis.
    objbone::aimBone(*m_pTree, *m_pNode, m_iJointMode, *m_pNext->m_pTarget - *m_pTarget, objbone::kLineTreeTurn);
  }
  // Mode 1 asks for a parent node rather than a parent segment, which lets the first segment in
  // when its node is not the top of the model.
  const bool twist = m_iTwistMode == 1 ? m_pNode->getParent() != nullptr : m_pParent != nullptr;
  if (twist) objbone::relaxTwist(*m_pTree, *m_pNode, m_iJointMode, objbone::kLineTreeTurn);

  if (m_pParent == nullptr || m_pTarget == nullptr || m_pParent->m_pTarget == nullptr) return;
  const Mat34* world = m_pTree->getNodeWorldMatrix(m_pNode->ulNodeIndex);
  Mat34* local = m_pTree->getNodeLocalMatrix(m_pNode->ulNodeIndex);
  if (world == nullptr || local == nullptr) return;
  const float scale = getVecLength({world->m[0][0], world->m[1][0], world->m[2][0]});
  // A node squashed flat has no scale to divide the distance by.
  if (!(scale > objbone::kEpsilon)) return;
  const float length = getVecLength(*m_pTarget - *m_pParent->m_pTarget);
  // Only the length of the offset changes. Targets 12 apart on a node of scale 2 give a local
  // offset of length 6.
  objbone::setPosition(local, getVecNormalize(positionOf(*local)) * (length / scale));
}

VrbObjModuleLineTree* VrbObjModuleLineTree::getLineTreeByNodeName(const char* name) {
  if (m_pTree == nullptr || name == nullptr) return nullptr;
  const ov::_sNode* node = m_pTree->getNodeByName(name);
  if (node == nullptr) return nullptr;
  for (VrbObjModuleLineTree* s = this; s != nullptr; s = s->m_pNext) {
    // The name is resolved once by the tree, then segments are matched by node index.
    if (s->m_pNode != nullptr && s->m_pNode->ulNodeIndex == node->ulNodeIndex) return s;
  }
  return nullptr;
}

VrbObjModuleLineTree::Mat34* VrbObjModuleLineTree::getNodeWorldMatrix() {
  if (m_pTree == nullptr || m_pNode == nullptr) return nullptr;
  return m_pTree->getNodeWorldMatrix(m_pNode->ulNodeIndex);
}

VrbObjModuleMass* VrbObjModuleLineTree::getMassByNodeName(VrbObjModuleMSD* msd, const char* name) {
  const VrbObjModuleLineTree* segment = getLineTreeByNodeName(name);
  if (msd == nullptr || segment == nullptr || segment->m_pTarget == nullptr) return nullptr;
  for (int i = 0; i < msd->m_iMassNum && i < VrbObjModuleMSD::kMaxMass; ++i) {
    // The match is by address, not by position: it finds a mass only if the segment was given that
    // mass's own m_vPos as its target.
    if (msd->m_pMass[i] != nullptr && &msd->m_pMass[i]->m_vPos == segment->m_pTarget) return msd->m_pMass[i];
  }
  return nullptr;
}

// Measured between the bones as they are posed now, not between the targets, so it includes the
// model's scale.
float VrbObjModuleLineTree::getLengthNode() {
  if (m_pTree == nullptr || m_pNode == nullptr || m_pNode->getChild() == nullptr) return 0.0f;
  const Mat34* a = m_pTree->getNodeWorldMatrix(m_pNode->ulNodeIndex);
  const Mat34* b = m_pTree->getNodeWorldMatrix(m_pNode->getChild()->ulNodeIndex);
  if (a == nullptr || b == nullptr) return 0.0f;
  return getVecLength(positionOf(*b) - positionOf(*a));
}

void VrbObjModuleMsdTree::calc() {
  // Each tree calls the next before itself, so a list A, B, C is stepped C, B, A.
  if (m_pNextTree != nullptr) m_pNextTree->calc();
  VrbObjModuleMSD::calc();
}

void VrbObjModuleMsdTree::update() {
  if (m_pNextTree != nullptr) m_pNextTree->update();
  if (m_lineTree.m_pNode != nullptr) m_lineTree.update();
}

void VrbObjModuleMsdTree::draw() {
  if (m_pNextTree != nullptr) m_pNextTree->draw();
}

void VrbObjModuleMsdTree::preTranslateAllMass(Mat34 m) {
  if (m_pNextTree != nullptr) m_pNextTree->preTranslateAllMass(m);
  VrbObjModuleMSD::preTranslateAllMass(m);
}

void VrbObjModuleMsdTree::setPramAll(float mass, float damping, float restitution, float friction, float k, float c) {
  if (m_pNextTree != nullptr) m_pNextTree->setPramAll(mass, damping, restitution, friction, k, c);
  VrbObjModuleMSD::setPramAll(mass, damping, restitution, friction, k, c);
}

void VrbObjModuleMsdTree::setForcedAttachOff() {
  if (m_pNextTree != nullptr) m_pNextTree->setForcedAttachOff();
  VrbObjModuleMSD::setForcedAttachOff();
}

VrbObjModuleMass* VrbObjModuleMsdTree::getMassByNodeName(const char* name) {
  if (m_pNextTree != nullptr) {
    // When several trees know the name, the one furthest down the list wins.
    if (VrbObjModuleMass* m = m_pNextTree->getMassByNodeName(name); m != nullptr) return m;
  }
  return m_lineTree.getMassByNodeName(this, name);
}
