/*
 * Simulates a row of linked physics bodies and turns the bones of a model to follow them. initRoot
 * finds the starting node, and setUp builds one link for each first child below it. In a frame,
 * calcFrontUpdate steps the links from the root outward, because a link reads the position,
 * direction and collision shift its parent got in the same pass. calcLearUpdate then turns the
 * nodes by the m_vDir values left there, so it must come after the front pass.
 */
#include "game/object/ObjModuleChain.h"

#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjBoneTurn.h"

using objbone::positionOf;
using objbone::setPosition;
using objbone::transform;

namespace {

constexpr float kEps = objbone::kEpsilon;
constexpr float kEps2 = 1.4210855e-14f;

// The world translation of a node of the tree; zero when it has none.
objbone::Vec3 nodePosition(const ov::_sTree& tree, const ov::_sNode& node) {
  const objbone::Mat34* world = tree.getNodeWorldMatrix(node.ulNodeIndex);
  return world != nullptr ? positionOf(*world) : objbone::Vec3::zero;
}

// The distance from a node to its first child; 0 without one.
float boneLength(const ov::_sTree& tree, const ov::_sNode& node) {
  const ov::_sNode* child = node.getChild();
  if (child == nullptr) return 0.0f;
  // Both positions come from the tree's world matrices, so these must be up to date before a chain
  // is set up.
  return getVecLength(nodePosition(tree, *child) - nodePosition(tree, node));
}

// m with its translation lowered along world y.
objbone::Mat34 lowered(const objbone::Mat34& m, float by) {
  objbone::Mat34 out = m;
  out.m[1][3] -= by;
  return out;
}

}  // namespace

VrbObjModuleChain::VrbObjModuleChain() { defaults(); }

VrbObjModuleChain::VrbObjModuleChain(ov::_sTree* tree, ov::_sNode* node, VrbObjModuleChain* parent) {
  defaults();
  initChild(tree, node, parent);
}

// Runs after the base init, so that the collision mode of 1 stands. m_fPull is left alone: a pull
// given by setPramAllChain outlives init.
void VrbObjModuleChain::defaults() {
  m_fStretchK = 1.0f;
  m_fTargetK = 2.0f;
  m_fTargetD = 3.0f;
  m_iCollisionMode = 1;
  m_pTree = nullptr;
  m_pNode = nullptr;
  m_pRootMatrix = nullptr;
  m_pParent = nullptr;
  m_bOffsetDir = false;
  m_vDir = Vec3::zero;
  m_vTargetOld = Vec3::zero;
  m_fLength = 0.0f;
  m_iJointMode = 3;
}

void VrbObjModuleChain::init() {
  VrbObjModulePhysicsCore::init();
  VrbObjModuleChain* const next = m_pNext;
  defaults();
  m_pNext = next;
}

void VrbObjModuleChain::initRoot(ov::_sTree* tree, const char* name, Mat34* m, bool offsetDir) {
  // setUp overwrites m_pNext, so the links of an earlier set-up must be deleted first.
  finish();
  m_pTree = tree;
  m_pNode = tree != nullptr && name != nullptr ? tree->getNodeByName(name) : nullptr;
  m_pRootMatrix = m;
  m_bOffsetDir = offsetDir;
  m_pParent = nullptr;
  m_fLength = 0.0f;
  if (m_pNode == nullptr) return;
  m_fLength = boneLength(*tree, *m_pNode);
  const Mat34 followed = m != nullptr ? *m : Mat34::unit;
  m_matWorld = lowered(followed, m_fLength);
  m_matAttachOffset = objbone::translation(nodePosition(*tree, *m_pNode) - positionOf(followed));
  setUp(tree, m_pNode);
}

void VrbObjModuleChain::initChild(ov::_sTree* tree, ov::_sNode* node, VrbObjModuleChain* parent) {
  m_pTree = tree;
  m_pNode = node;
  m_pParent = parent;
  m_fLength = tree != nullptr && node != nullptr ? boneLength(*tree, *node) : 0.0f;
  m_matWorld = lowered(parent != nullptr ? parent->m_matWorld : Mat34::unit, m_fLength);
  setUp(tree, node);
}

void VrbObjModuleChain::setUp(ov::_sTree* tree, ov::_sNode* node) {
  // The links below are made one by one (no depth per link).
  VrbObjModuleChain* link = this;
  for (ov::_sNode* child = node != nullptr ? node->getChild() : nullptr; child != nullptr; child = child->getChild()) {
    auto* next = new VrbObjModuleChain;
    next->m_pTree = tree;
    next->m_pNode = child;
    next->m_pParent = link;
    next->m_fLength = boneLength(*tree, *child);
    // With the followed matrix at height 10 and lengths of 2, 1.5 and 0, the links start at
    // heights 8, 6.5 and 6.5.
    next->m_matWorld = lowered(link->m_matWorld, next->m_fLength);
    link->m_pNext = next;
    link = next;
  }
}

void VrbObjModuleChain::finish() {
  VrbObjModuleChain* next = m_pNext;
  m_pNext = nullptr;
  while (next != nullptr) {
    VrbObjModuleChain* after = next->m_pNext;
    // The destructor calls finish too; with m_pNext still set it would delete the rest of the
    // chain, and after would dangle.
    next->m_pNext = nullptr;
    delete next;
    next = after;
  }
}

void VrbObjModuleChain::setJointMode(int mode) {
  for (VrbObjModuleChain* l = this; l != nullptr; l = l->m_pNext) l->m_iJointMode = mode;
}
void VrbObjModuleChain::setCollisionMode(int mode) {
  for (VrbObjModuleChain* l = this; l != nullptr; l = l->m_pNext) l->m_iCollisionMode = mode;
}
void VrbObjModuleChain::setCollisionRAll(float radius) {
  for (VrbObjModuleChain* l = this; l != nullptr; l = l->m_pNext) l->m_fCollisionR = radius;
}

// Reaches just the links that exist at the time of the call. initRoot makes new links with default
// values, so the parameters must be set after it.
void VrbObjModuleChain::setPramAllChain(float mass, float damping, float angularDamping, float pull, float stretchK,
                                        float targetK, float targetD, float restitution) {
  for (VrbObjModuleChain* l = this; l != nullptr; l = l->m_pNext) {
    l->m_fMass = mass;
    l->m_fDamping = damping;
    l->m_fAngularDamping = angularDamping;
    l->m_fRestitution = restitution;
    l->m_fPull = pull;
    l->m_fStretchK = stretchK;
    l->m_fTargetK = targetK;
    l->m_fTargetD = targetD;
  }
}

void VrbObjModuleChain::calcFrontUpdate() {
  for (VrbObjModuleChain* l = this; l != nullptr && l->m_pNode != nullptr; l = l->m_pNext) l->calcFrontUpdateSub();
}

void VrbObjModuleChain::calcLearUpdate() {
  for (VrbObjModuleChain* l = this; l != nullptr && l->m_pNode != nullptr; l = l->m_pNext) l->calcLearUpdateSub();
}

VrbObjModuleChain::Vec3 VrbObjModuleChain::pivot() const {
  if (m_pParent != nullptr) return positionOf(m_pParent->m_matWorld);
  if (m_pRootMatrix == nullptr) return positionOf(m_matAttachOffset);
  return positionOf(*m_pRootMatrix * m_matAttachOffset);
}

void VrbObjModuleChain::calcFrontUpdateSub() {
  const Vec3 a = pivot();
  // With a pull of 0.4, a link 5 below its pivot moves up by 2 and starts the step 3 below it.
  if (m_fPull > kEps) setPosition(&m_matWorld, positionOf(m_matWorld) - (positionOf(m_matWorld) - a) * m_fPull);
  // The stage's push on the parent in this pass (zero without collision).
  if (m_pParent != nullptr) {
    m_vVelocity += (positionOf(m_pParent->m_matWorld) - positionOf(m_pParent->m_matWorldPrev)) * 120.0f;
  }
  PhysicsBasic();

  const Vec3 p = positionOf(m_matWorld);
  const Vec3 d = p - a;
  const Vec3 u = getVecNormalize(d);
  // Corrects the velocity alone, for the next step: with a length of 2.5, a distance of 3 and a
  // gain of 10, it loses 5 along u.
  m_vVelocity -= (d - u * m_fLength) * m_fStretchK;

  Vec3 target;
  if (m_pParent != nullptr) {
    target = a + m_pParent->m_vDir * m_fLength;
  } else if (!m_bOffsetDir) {
    target = a + u * m_fLength;
  } else {
    const Mat34 w = m_pRootMatrix != nullptr ? *m_pRootMatrix * m_matAttachOffset : m_matAttachOffset;
    const Vec3 o = positionOf(m_matAttachOffset);
    // An offset of nearly zero length has no usable direction, so the joint axis takes its place.
    target = ov::_sSerial::dot(o, o) > kEps2 ? transform(w, getVecNormalize(o) * m_fLength)
                                             : transform(w, objbone::jointAxis(m_iJointMode, m_fLength));
  }
  const Vec3 e = target - p;
  // Along one axis, with e at 0.5, an old offset of 0.2 and gains of 4 and 12, the velocity gains
  // 2 + 3.6 = 5.6.
  m_vVelocity += e * m_fTargetK + (e - m_vTargetOld) * m_fTargetD;
  m_vTargetOld = e;

  setPosition(&m_matWorld, a + u * m_fLength);
  // Stored before Collision, so that the gap between the two matrices is the collision shift
  // alone, which the next link turns into velocity.
  m_matWorldPrev = m_matWorld;
  m_vDir = u;
  Collision();
}

void VrbObjModuleChain::calcLearUpdateSub() {
  if (m_pTree == nullptr || m_pNode == nullptr) return;
  // The last link has no child bone to aim at, so just its twist is relaxed.
  if (m_pNext != nullptr) objbone::aimBone(*m_pTree, *m_pNode, m_iJointMode, m_vDir, objbone::kChainTurn);
  objbone::relaxTwist(*m_pTree, *m_pNode, m_iJointMode, objbone::kChainTurn);
}

void VrbObjModuleChain::idleFrame(int frames) {
  for (int i = 0; i < frames; ++i) calcFrontUpdate();
}

// Sixty passes make a second, and the fraction is cut off: 0.51 s gives 30.6 and so 30 passes.
void VrbObjModuleChain::idleSec(float seconds) { idleFrame(static_cast<int>(60.0f * seconds)); }

VrbObjModuleChain* VrbObjModuleChain::getLast() {
  VrbObjModuleChain* l = this;
  while (l->m_pNext != nullptr) l = l->m_pNext;
  return l;
}

float VrbObjModuleChain::getLengthNode() {
  return m_pTree != nullptr && m_pNode != nullptr ? boneLength(*m_pTree, *m_pNode) : 0.0f;
}

void VrbObjModuleChain::preMatrixAll(Mat34 m) {
  for (VrbObjModuleChain* l = this; l != nullptr; l = l->m_pNext) {
    l->m_matWorld = m * l->m_matWorld;
    // The previous matrix moves along, so that the jump is not taken for motion of the link.
    l->m_matWorldPrev = m * l->m_matWorldPrev;
    l->m_vVelocity = l->m_vAccelWorld = l->m_vAccelLocal = l->m_vAngVelocity = Vec3::zero;
  }
}

void VrbObjModuleChain::setInitPosAll() {
  for (VrbObjModuleChain* l = this; l != nullptr; l = l->m_pNext) {
    if (l->m_pTree == nullptr || l->m_pNode == nullptr) continue;
    if (const Mat34* w = l->m_pTree->getNodeWorldMatrix(l->m_pNode->ulNodeIndex); w != nullptr) {
      l->m_matWorld = *w;
      l->m_matWorldPrev = *w;
    }
  }
}

void VrbObjModuleChain::setVelocityAll(Vec3 velocity) {
  for (VrbObjModuleChain* l = this; l != nullptr; l = l->m_pNext) l->m_vVelocity = velocity;
}
