/*
 * Models a dango's body as a chain of masses joined by springs, strung along a line of skeleton
 * nodes. Building links each line segment to the position stored in its mass, so both work on the
 * same data. After that the physics body leads: its pose sets the first two masses, and the
 * springs pass the movement down the chain. A restart goes the other way and takes the masses from
 * the animated skeleton.
 */
#include "game/enemy/ai/EnemyDangoSoftBody.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/ai/EnemyAiHelpers.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

_sVector3d nodePos(const ov::_sTree* tree, const ov::_sNode* node) {
  const _sMatrix34* w = tree->getNodeWorldMatrix(node->ulNodeIndex);
  return w != nullptr ? vrbAiPos(*w) : _sVector3d::zero;
}

// A mass's position and the translation of its matrices together.
void placeMass(VrbObjModuleMass& m, const _sVector3d& p) {
  m.m_vPos = p;
  vrbAiSetPos(m.m_matWorld, p);
  // The previous matrix moves too, so that the placement does not look like travel between two
  // frames.
  vrbAiSetPos(m.m_matWorldPrev, p);
}

}  // namespace

namespace VRBEnemySoftBody {

int build(VrbObjModuleMSD& msd, VrbObjModuleLineTree& line, ov::_sTree* tree, const char* rootNode,
          const VRBSoftBodyValues& v) {
  if (tree == nullptr || rootNode == nullptr) return 0;
  line.init(tree, rootNode);
  ov::_sNode* node = line.m_pNode;
  if (node == nullptr) return 0;
  VrbObjModuleMass* prev =
      msd.addMass(nodePos(tree, node), v.mass, v.damping, v.restitution, v.friction, v.friction2, 0.0f);
  if (prev == nullptr) return msd.m_iMassNum;
  // The line keeps the address of the mass's position, not a copy, so the masses must stay in
  // place for as long as the line is used.
  line.initRoot(&prev->m_vPos);
  while ((node = node->getChild()) != nullptr) {
    // A full set refuses the mass and says so: the branch ends there.
    VrbObjModuleMass* mass =
        msd.addMass(nodePos(tree, node), v.mass, v.damping, v.restitution, v.friction, v.friction2, 0.0f);
    if (mass == nullptr) break;
    msd.addSpring(prev, mass, v.spring, v.springDamping);
    if (line.addChild(&mass->m_vPos) == nullptr) break;
    prev = mass;
  }
  return msd.m_iMassNum;
}

void scaleRestLength(VrbObjModuleMSD& msd, float scale) {
  for (int i = 0; i < msd.m_iSpringNum; ++i) {
    // Scales the present length, so repeated calls multiply: 0.5 twice leaves a quarter.
    if (VrbObjModuleSpring* s = msd.m_pSpring[i]) s->m_fLength *= scale;
  }
}

void headFollowsBody(VrbObjModuleMSD& msd, const VrbObjModulePhysicsCore& body) {
  if (msd.m_iMassNum <= 0 || msd.m_pMass[0] == nullptr) return;
  const _sVector3d p = vrbAiPos(body.m_matWorld);
  placeMass(*msd.m_pMass[0], p);
  if (msd.m_iMassNum < 2 || msd.m_pMass[1] == nullptr || msd.m_iSpringNum < 1 || msd.m_pSpring[0] == nullptr) return;
  const auto& w = body.m_matWorld.m;
  const float l = msd.m_pSpring[0]->m_fLength;
  // The second mass goes straight behind the body at the spring's rest length. The first spring is
  // thus unstretched, and the chain trails along the body's heading.
  placeMass(*msd.m_pMass[1], {p.x - w[0][2] * l, p.y - w[1][2] * l, p.z - w[2][2] * l});
}

void cancelGravity(VrbObjModuleMSD& msd) {
  const auto steps = static_cast<float>(msd.m_iStepNum);
  for (int i = 0; i < msd.m_iMassNum; ++i) {
    VrbObjModuleMass* m = msd.m_pMass[i];
    if (m == nullptr) continue;
    // Gravity is taken off once for each step of the simulation: with gravity -10 and 4 steps, 40
    // is added.
    m->m_vAccelWorld.x -= m->m_vGravity.x * steps;
    m->m_vAccelWorld.y -= m->m_vGravity.y * steps;
    m->m_vAccelWorld.z -= m->m_vGravity.z * steps;
  }
}

void restartFromPose(VrbObjModuleMSD& msd, VrbObjModuleLineTree& line) {
  // This pass writes the bone positions through the segment targets into the masses, so it must
  // come before the loop below, which copies them to the matrices and stops the masses.
  for (VrbObjModuleLineTree* seg = &line; seg != nullptr; seg = seg->m_pNext) {
    const _sMatrix34* world = seg->getNodeWorldMatrix();
    if (world == nullptr || seg->m_pTarget == nullptr) continue;
    *seg->m_pTarget = vrbAiPos(*world);
  }
  for (int i = 0; i < msd.m_iMassNum; ++i) {
    VrbObjModuleMass* m = msd.m_pMass[i];
    if (m == nullptr) continue;
    placeMass(*m, m->m_vPos);
    m->m_vVelocity = _sVector3d::zero;
  }
}

void registerMasses(VrbObjModuleMSD& msd, int taskId) {
  for (int i = 0; i < msd.m_iMassNum; ++i) {
    if (msd.m_pMass[i] != nullptr) TVrbObjModulePhysicsCoreTerminal::add(msd.m_pMass[i], taskId);
  }
}

void writhe(VrbObjModulePhysicsCore& body, VrbObjModuleMSD& msd, float* phase, const VRBWritheParams& params) {
  const _sVector3d& v = body.m_vVelocity;
  const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // The sway grows with speed up to one radian: with a swing of 0.1, speed 5 allows 0.5 and speed
  // 20 is held at 1. At rest both the sway and the advance of the phase are zero, so the movement
  // freezes and later resumes from the same phase.
  const float sway = std::sin(*phase) * std::min(1.0f, speed * params.swing);
  vrbAiTurnLocal(body.m_matWorld, 1, sway);
  // Comes after the turn, since the second mass is placed along the body's new heading.
  headFollowsBody(msd, body);
  *phase += speed * params.time / 60.0f;
}

}  // namespace VRBEnemySoftBody
