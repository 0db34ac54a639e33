// The scene-object module's motion half: the per-bone blend, the root motion
// handed to the move module, the tree update and geometry, the damage flash
// and death fade, drawing, node look-ups and the debug checks.
#include <cmath>

#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "engine/math/Math2.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyModules.h"
#include "game/enemy/EnemySOModule.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/FloatCheck.h"
#include "game/shell/util/Rotation.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr const char* kRootMotionNode = "offset";
constexpr const char* kPelvisNode = "j_pelvis";

// Matrices are indexed row first, so columns 0 to 2 are the axes and column 3 is the translation.
_sVector3d column(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

// The column normalised, or said and kept raw when too short for that.
_sVector3d axis(const _sMatrix34& m, int c, const char* message) {
  const _sVector3d v = column(m, c);
  const f32 l2 = ov::_sSerial::lengthSq(v);
  // The squared length is tested before the division, so a zero column is never divided by zero.
  if (l2 > ov::_sMath::EPSILON) return v / std::sqrt(l2);
  g_dbgConsole.errPrintf("%s", message);
  return v;
}

}  // namespace

// --- motion ------------------------------------------------------------------

void VRBEnemySOModule::processMotion() {
  if (m_pSceneObject == nullptr) return;
  // The order matters. The blend weights must be set before the local matrices are evaluated, the
  // owner's hook then sees the evaluated pose, and the root motion is taken out last, so that it
  // includes whatever the hook did to the "offset" node.
  blend();
  m_pSceneObject->updateLocalMatrixOnly();
  m_pOwner->ebProcessMotion_postUpdateLocalMatrixFunc();
  takeRootMotion();
}

void VRBEnemySOModule::blend() {
  ixo::Animation* source = m_previous.anim;
  // A null previous animation means that no blend is running.
  if (source == nullptr) return;
  // The weight of the new animation grows with the frames spent in the step: frame 0 gives 0,
  // frame 3 of 10 gives 0.3. With a blend length of 0 this test fails at once, so the division is
  // not reached.
  if (m_iFramesInStep < m_iBlendFrames) {
    const float rate = static_cast<float>(m_iFramesInStep) / static_cast<float>(m_iBlendFrames);
    m_pSceneObject->addAnimBlend(source, 1.0f);
    m_pSceneObject->startAnimBlendSettingPerBone(m_current.anim,
                                                 m_current.anim != nullptr ? m_current.anim->_currentFrame : 0.0f, 0);
    m_pSceneObject->setBlendRateAllBone(rate, 0);
    // The root motion and the pelvis follow the new animation from its first
    // frame: the body does not slide back while the limbs blend.
    m_pSceneObject->setBlendRatePerBone(getNodeID(kRootMotionNode, 0), 1.0f, 0);
    if (m_bPelvis) {
      m_pSceneObject->setBlendRatePerBone(0, 1.0f, 0);
      m_pSceneObject->setBlendRatePerBone(getNodeID(kPelvisNode, 0), 1.0f, 0);
    }
    m_pSceneObject->endAnimBlendSettingPerBone();
    return;
  }
  // The blend is over. Clearing the previous animation makes the next call return at the top,
  // while the bookmark's frame is kept because isCurrentFrame() compares against it.
  source->stop(0.0f);
  m_previous.anim = nullptr;
  m_previous.animation = -1;
  if (m_current.anim != nullptr) {
    // Restarted in its own mode at its own frame, so the new animation carries on from where the
    // blend had brought it.
    startAnimation(m_current.animation, m_current.anim->_playMode, m_current.anim->_currentFrame);
  }
}

void VRBEnemySOModule::takeRootMotion() {
  ov::_sSceneNode* node = nullptr;
  for (u32 t = 0; t < m_ulTreeNum && node == nullptr; ++t) {
    ov::_sNode* found = m_pSceneObject->_pTreeArray[t]->getNodeByName(kRootMotionNode);
    // The type is checked before the cast, because the local matrix read below is a member of the
    // scene node type.
    if (found != nullptr && found->hasType(ov::_sNode::TYPE_SCENE_NODE)) node = static_cast<ov::_sSceneNode*>(found);
  }
  // Every model should carry its root motion on an "offset" node; one that
  // does not stands where it is placed.
  if (node == nullptr) {
    if (!m_bNoOffsetSaid) {
      g_dbgConsole.errPrintf("VRBEnemySOModule: no node[%s] in %s: no root motion\n", kRootMotionNode,
                             m_pOwner->getName());
      m_bNoOffsetSaid = true;
    }
    return;
  }
  // The offsets are tracked on every call, even when the motion is not handed over below, so that
  // a later delta spans one step and not the whole gap.
  m_mtxOffsetPrev = m_mtxOffset;
  m_mtxOffset = node->mtxL;
  // For an animation with left and right swapped, the x and z translation change sign; the
  // rotation part is left as it is.
  if (m_current.anim != nullptr && m_current.anim->_bSwapLR) {
    m_mtxOffset.m[0][3] = -m_mtxOffset.m[0][3];
    m_mtxOffset.m[2][3] = -m_mtxOffset.m[2][3];
  }
  // The motion is removed from the pose, otherwise the body would be displaced twice: once by the
  // node and once by the move module.
  node->mtxL = _sMatrix34::unit;
  _sMatrix34 inverse;
  inverse.setInverse34(m_mtxOffsetPrev);
  // The delta is the current offset seen from the previous one. For plain translations, z going
  // from 2.0 to 2.3 gives 0.3.
  m_mtxOffsetDelta.setMul(inverse, m_mtxOffset);

  // This return leaves m_bRootMotionOnce set, so a one-time request waits until root motion is on
  // again.
  if (m_bRootMotionOff) return;
  const ixo::Animation* anim = m_current.anim;
  // On frame 0 of a step the previous offset still belongs to the old animation. If that one ended
  // at z 5.0 and the new one starts at 0, the delta would be -5.0 and throw the body backwards.
  // Frames out of range and stopped animations are held back too.
  const bool steady =
      anim != nullptr && !anim->_bOutOfRange && m_iFramesInStep >= 1 && anim->_state != ixo::Animation::STATE_STOP;
  if (!m_bRootMotionOnce && !steady) return;
  VRBEnemyModules* modules = m_pOwner->m_pModules;
  ov::_sTree* body = getTree(0);
  if (modules != nullptr && body != nullptr) {
    const _sMatrix34& r = body->mtxBase;
    const _sVector3d t = column(m_mtxOffsetDelta, 3);
    VRBEnemyMoveModule& move = modules->m_MoveModule;
    // The delta is in the body's space, so the base matrix turns it into the world and applies the
    // scale it carries: 0.3 forward at scale 1.6 adds 0.48 along the front. It is added to the
    // move already gathered, not written over it.
    for (int i = 0; i < 3; ++i) {
      (&move.m_vMove.x)[i] += r.m[i][0] * t.x + r.m[i][1] * t.y + r.m[i][2] * t.z;
    }
    _sVector3d angles;
    acpGetRotYXZ(&m_mtxOffsetDelta, angles);
    move.m_vRot += angles;
  }
  // The request is used up here even when there were no modules or no body to receive the motion.
  m_bRootMotionOnce = false;
}

// --- trees and geometry ------------------------------------------------------

void VRBEnemySOModule::updateTree() {
  ov::_sTree* body = getTree(0);
  if (body == nullptr) return;
  // Tree 0 is scaled before it is copied, so the other trees get the same scale, and the world
  // matrices come last because they build on these bases.
  VRBEnemyBase::setMatrixScale(&body->mtxBase, &m_vScale);
  for (u32 t = 1; t < m_ulTreeNum; ++t) m_pSceneObject->_pTreeArray[t]->mtxBase = body->mtxBase;
  m_pSceneObject->toWorldMatrix();
}

void VRBEnemySOModule::calcFrontLeftUp() {
  const ov::_sTree* body = getTree(0);
  if (body == nullptr) return;
  // The axes are copies of the base matrix's columns at this moment; whoever changes the rotation
  // has to call this again.
  m_vFront = axis(body->mtxBase, 2, "illegal vecFront\n");
  m_vLeft = axis(body->mtxBase, 0, "illegal vecLeft\n");
  m_vUp = axis(body->mtxBase, 1, "illegal vecUp\n");
}

_sMatrix34* VRBEnemySOModule::getWorldMatrix(int n) const {
  ov::_sTree* tree = getTree(n);
  if (tree == nullptr) {
    g_dbgConsole.errPrintf("VRBEnemySOModule::getWorldMatrix: no tree %d in %s\n", n, m_pOwner->getName());
    return nullptr;
  }
  // This points at the live matrix. Writing a rotation through it does not refresh front, left and
  // up, unlike setWorldMatrix().
  return &tree->mtxBase;
}

void VRBEnemySOModule::setWorldMatrix(const _sMatrix34* m) {
  ov::_sTree* body = getTree(0);
  if (body == nullptr || m == nullptr) return;
  body->mtxBase = *m;
  calcFrontLeftUp();
}

void VRBEnemySOModule::setTranslation(const _sVector3d& t) {
  ov::_sTree* body = getTree(0);
  if (body == nullptr) return;
  // Only the translation column changes, so front, left and up stay valid. The world matrices
  // follow at the next updateTree().
  body->mtxBase.m[0][3] = t.x;
  body->mtxBase.m[1][3] = t.y;
  body->mtxBase.m[2][3] = t.z;
}

void VRBEnemySOModule::setCenterBone(const char* name, u32 tree) {
  const ov::_sTree* t = getTree(static_cast<int>(tree));
  const ov::_sNode* node = t != nullptr ? t->getNodeByName(name) : nullptr;
  // An unknown name keeps the old centre bone, and the centre is still taken again below. Only the
  // index is stored, not the tree, so calcCenterPos() must be given the tree the index came from.
  if (node != nullptr) m_ulCenterBone = node->ulNodeIndex;
  calcCenterPos(tree);
}

void VRBEnemySOModule::calcCenterPos(u32 tree) {
  const ov::_sTree* t = getTree(static_cast<int>(tree));
  const _sMatrix34* world = t != nullptr ? t->getNodeWorldMatrix(m_ulCenterBone) : nullptr;
  // The position comes from the world matrices as last computed. When the tree or node is absent,
  // the last centre stays.
  if (world != nullptr) m_vCenter = column(*world, 3);
}

// --- nodes -------------------------------------------------------------------

u32 VRBEnemySOModule::getNodeID(const char* name, u32 tree) const {
  const ov::_sTree* t = getTree(static_cast<int>(tree));
  const ov::_sNode* node = t != nullptr && name != nullptr ? t->getNodeByName(name) : nullptr;
  if (node == nullptr) {
    g_dbgConsole.errPrintf("cannot find node[%s] in %s\n", name != nullptr ? name : "", m_pOwner->getName());
    // 0 is also the index of a real node, so a caller that must tell absence apart should use
    // getSceneNode(), which returns null.
    return 0;
  }
  return node->ulNodeIndex;
}

void VRBEnemySOModule::getNodeID(const char* name, u32* tree, u32* id) const {
  // The tree count is 0 without a model, which is what keeps this loop from touching a null scene
  // object. There is no early exit, so a later tree overwrites an earlier match.
  for (u32 t = 0; t < m_ulTreeNum && name != nullptr; ++t) {
    const ov::_sNode* node = m_pSceneObject->_pTreeArray[t]->getNodeByName(name);
    if (node == nullptr) continue;
    if (tree != nullptr) *tree = t;
    if (id != nullptr) *id = node->ulNodeIndex;
  }
}

ov::_sNode* VRBEnemySOModule::getSceneNode(const char* name) const {
  for (u32 t = 0; t < m_ulTreeNum && name != nullptr; ++t) {
    if (ov::_sNode* node = m_pSceneObject->_pTreeArray[t]->getNodeByName(name)) return node;
  }
  return nullptr;
}

ov::_sNode* VRBEnemySOModule::getSceneNode(u32 id, u32 tree) const {
  const ov::_sTree* t = getTree(static_cast<int>(tree));
  return t != nullptr ? t->getNode(id) : nullptr;
}

_sMatrix34* VRBEnemySOModule::getNodeWorldMatrix(const char* name) const {
  ov::_sNode* node = getSceneNode(name);
  // Only the first tree's match is considered: if that node is not a scene node the result is
  // null, even when a later tree has a suitable one.
  if (node == nullptr || !node->hasType(ov::_sNode::TYPE_SCENE_NODE)) {
    g_dbgConsole.errPrintf("cannot find node[%s] in %s\n", name != nullptr ? name : "", m_pOwner->getName());
    return nullptr;
  }
  return &static_cast<ov::_sSceneNode*>(node)->mtxW;
}

_sMatrix34* VRBEnemySOModule::getNodeLocalMatrix(const char* name) const {
  ov::_sNode* node = getSceneNode(name);
  if (node == nullptr || !node->hasType(ov::_sNode::TYPE_SCENE_NODE)) {
    g_dbgConsole.errPrintf("cannot find node[%s] in %s\n", name != nullptr ? name : "", m_pOwner->getName());
    return nullptr;
  }
  return &static_cast<ov::_sSceneNode*>(node)->mtxL;
}

void VRBEnemySOModule::clone(ixo::SceneObject* target) const {
  if (m_pSceneObject == nullptr || target == nullptr) {
    g_dbgConsole.errPrintf("cannot clone sceneobject\n");
    return;
  }
  m_pSceneObject->clone(target);
}

void VRBEnemySOModule::setDefaultDataSO() {
  if (m_pSceneObject != nullptr) m_pSceneObject->setDefaultData();
}

// --- flash, fade and drawing ------------------------------------------------

void VRBEnemySOModule::calc() {
  ov::_sTree* body = getTree(0);
  if (body == nullptr) return;
  const VRBEnemyModules* modules = m_pOwner->m_pModules;
  if (modules != nullptr) {
    const VRBEnemyLifeModule& life = modules->m_LifeModule;
    // The limit test also guards the division below. With a count of 15 and a limit of 60 the body
    // is drawn at 0.75.
    if (life.m_fLife <= 0.0f && life.m_bSecondCount && life.m_iSecondLimit > 0) {
      // The count can pass the length by a frame before the task ends.
      float t = 1.0f - static_cast<float>(life.m_iSecondCount) / static_cast<float>(life.m_iSecondLimit);
      t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
      body->setTransparency(t);
      // The fade takes precedence, and the damage flash does not count down while it runs.
      return;
    }
  }
  if (m_iDamageFlash > 0) {
    // Bit 2 of the countdown picks the colour. From 20, the first frame is tinted, 19 to 16 are
    // plain, 15 to 12 tinted, 11 to 8 plain, 7 to 4 tinted and 3 to 1 plain. The flash thus ends
    // on white and needs no separate reset.
    const bool tint = (m_iDamageFlash & 4) != 0;
    body->setFilterColor(tint ? ov::_sSerial::_sColor8{255, 127, 127, 255}
                              : ov::_sSerial::_sColor8{255, 255, 255, 255});
    --m_iDamageFlash;
  }
}

void VRBEnemySOModule::draw() {
  if (m_pSceneObject == nullptr) return;
  // The test uses the centre as last taken, so calcCenterPos() has to follow the model's movement
  // or it is culled by an old position.
  if (m_bCulling && !VRBEnemyBase::isInScreen(&m_vCenter, m_fCullRadius, -1)) return;
  m_pSceneObject->addScene();
}

void VRBEnemySOModule::drawBody() {
  if (m_pSceneObject != nullptr) m_pSceneObject->addScene();
}

// --- debug checks ------------------------------------------------------------

void VRBEnemySOModule::checkNodeMatrix(ov::_sNode* node) {
  // Siblings are walked by the loop and children by recursion, so the call depth follows the depth
  // of the tree and not its width. Nodes of other types are not checked themselves, but their
  // children are.
  for (; node != nullptr; node = node->getSibling()) {
    if (node->hasType(ov::_sNode::TYPE_SCENE_NODE)) {
      const auto* scene = static_cast<const ov::_sSceneNode*>(node);
      // The first printed index tells the matrix, 0 for local and 1 for world: Nan[1][0][3] is the
      // x translation of the world matrix.
      const _sMatrix34* matrices[2] = {&scene->mtxL, &scene->mtxW};
      for (int k = 0; k < 2; ++k) {
        for (int r = 0; r < 3; ++r) {
          for (int c = 0; c < 4; ++c) {
            if (FloatValueIsNaN(matrices[k]->m[r][c]))
              g_dbgConsole.errPrintf("Nan[%d][%d][%d]:%s\n", k, r, c, node->getName());
          }
        }
      }
    }
    checkNodeMatrix(node->getChild());
  }
}

void VRBEnemySOModule::checkMatrix(VRBEnemySOModule* module) {
  const ov::_sTree* body = module != nullptr ? module->getTree(0) : nullptr;
  if (body != nullptr) checkNodeMatrix(body->getRoot());
}

void VRBEnemySOModule::checkAnimationFrame(const char*, SBookmark& bookmark) {
  ixo::Animation* anim = bookmark.anim;
  if (anim == nullptr) return;
  const float first = anim->_startFrame;
  // The end frame is exclusive: an animation from 0 to 30 has 29 as its last frame, so a bookmark
  // at 29.5 is brought back to 29. Only the bookmark is corrected; the animation's own frame is
  // not touched.
  const float last = anim->_endFrame - 1.0f;
  if (bookmark.frame < first) {
    g_dbgConsole.errPrintf("animframe %f < %f\n", static_cast<double>(bookmark.frame), static_cast<double>(first));
    bookmark.frame = first;
  } else if (bookmark.frame > last) {
    g_dbgConsole.errPrintf("animframe %f > %f\n", static_cast<double>(bookmark.frame), static_cast<double>(last));
    bookmark.frame = last;
  }
}
