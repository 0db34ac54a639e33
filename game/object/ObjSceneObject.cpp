// The scene-object module's model: building it from the banks, the frame's
// motion, cross-fade and advance, the trees and the queries.
#include "game/object/ObjSceneObject.h"

#include "anim/SceneObject.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"

namespace {

constexpr const char* kCentreBone = "j_pelvis";
constexpr const char* kOffsetBone = "offset";

}  // namespace

VrbObjModuleSceneObject::VrbObjModuleSceneObject() = default;

// The scene object is torn down with destroy() before its memory is freed. The last delete[]
// releases only the array of row pointers, since the animations belong to the scene object.
VrbObjModuleSceneObject::~VrbObjModuleSceneObject() {
  m_shadowTree.destroy();
  if (m_pSceneObject != nullptr) m_pSceneObject->destroy();
  delete m_pSceneObject;
  delete[] m_ppAnimation;
}

void VrbObjModuleSceneObject::initSceneObject(const char* model, int n, const SAnimationTable* table) {
  // The row array is tested as well because it is allocated even when the model fails to load, so
  // a second call after a failed load is also refused.
  if (m_pSceneObject != nullptr || m_ppAnimation != nullptr) {
    g_dbgConsole.errPrintf("VrbObjModuleSceneObject::initSceneObject: %s: a model is built already\n",
                           model != nullptr ? model : "");
    return;
  }
  // The rows exist whether or not the model loads, so that the sequences'
  // steps stay inside the table and start nothing.
  m_iAnimationNum = table != nullptr && n > 0 ? n : 0;
  // At least one element is allocated, and the trailing () sets every row to null, so a row reads
  // as empty until an animation is bound to it.
  m_ppAnimation = new ixo::Animation*[m_iAnimationNum > 0 ? m_iAnimationNum : 1]();
  ov::_sSerial::_sSceneDatabase* database =
      model != nullptr && g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(model, 0) : nullptr;
  // Past this return g_pBankManager is known to be non-null, which is why the loop below uses it
  // unchecked.
  if (database == nullptr) return;
  ov::_sSceneManager* manager = g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager8 : nullptr;
  m_pSceneObject =
      new ixo::SceneObject(manager, database, true, ~0u, static_cast<u32>(m_iAnimationNum), 1, 32);
  for (int i = 0; i < m_iAnimationNum; ++i) {
    const SAnimationTable& row = table[i];
    ixo::AnimDatabase* anim = row.path != nullptr ? g_pBankManager->getAnimDatabase(row.path, 0) : nullptr;
    if (anim == nullptr) continue;
    // Ids run from 1 because 0 is the failure answer: row 0 asks for id 1 and finds its animation
    // at array index id - 1 = 0. A mirror word of 0x100 has a zero low byte and binds unmirrored.
    const u32 id = m_pSceneObject->addResource(anim, static_cast<u32>(i) + 1, true, (row.mirror & 0xFFu) != 0);
    m_ppAnimation[i] = id != 0 ? m_pSceneObject->_pAnimationArray[id - 1] : nullptr;
  }
  ov::_sTree* body = getTree(0);
  if (body == nullptr) return;
  body->enableFilterColor(true);
  // Without this bone the centre bone stays at its initial index 0.
  if (const ov::_sNode* pelvis = body->getNodeByName(kCentreBone)) m_ulCenterBone = pelvis->ulNodeIndex;
  calcCenterPos();
}

void VrbObjModuleSceneObject::setWorldMatrix(const ov::_sSerial::_sMatrix34* matrix) {
  if (matrix == nullptr) return;
  for (int i = 0; i < getTreeNum(); ++i) getTree(i)->mtxBase = *matrix;
}

// Only the translation column is written, so the rotation set by setWorldMatrix survives; trees
// other than 0 do not move.
void VrbObjModuleSceneObject::setTranslation(const ov::_sSerial::_sVector3d& position) {
  ov::_sTree* body = getTree(0);
  if (body == nullptr) return;
  body->mtxBase.m[0][3] = position.x;
  body->mtxBase.m[1][3] = position.y;
  body->mtxBase.m[2][3] = position.z;
}

// The order matters. The action and sequence steps settle what is current, processMotion poses the
// local matrices from it, updateTree turns them into world matrices, and processPost advances the
// animation for the next frame. An owner that clears m_bUpdateTree has to call updateTree itself,
// or the centre position is read from old world matrices.
void VrbObjModuleSceneObject::processAll() {
  processAction();
  processSequence();
  processMotion();
  if (m_bUpdateTree) updateTree();
  // The step's option entries are walked; none has an effect here.
  processPost();
}

void VrbObjModuleSceneObject::processMotion() {
  if (m_pSceneObject == nullptr) return;
  ov::_sTree* body = getTree(0);
  const ov::_sNode* offset = body != nullptr ? body->getNodeByName(kOffsetBone) : nullptr;
  ixo::Animation* current = m_current.anim;
  if (m_pFadeOutAnim != nullptr && current != nullptr) {
    // The weight of the new animation grows by frame: with a cross-fade of 10, step frame 0 gives
    // 0.0, frame 5 gives 0.5 and frame 9 gives 0.9, and frame 10 takes the else branch. Counting
    // from 0, a cross-fade of 0 or less goes straight there and never reaches the division.
    if (m_iFramesInStep < m_iCrossFade) {
      m_pSceneObject->addAnimBlend(m_pFadeOutAnim, 1.0f);
      m_pSceneObject->startAnimBlendSettingPerBone(current, current->_currentFrame, 0);
      m_pSceneObject->setBlendRateAllBone(static_cast<float>(m_iFramesInStep) / static_cast<float>(m_iCrossFade), 0);
      // The root motion comes from the new animation alone; a model without
      // the bone fades every bone alike.
      if (offset != nullptr) m_pSceneObject->setBlendRatePerBone(offset->ulNodeIndex, 1.0f, 0);
      m_pSceneObject->endAnimBlendSettingPerBone();
    } else {
      m_pFadeOutAnim->stop(0.0f);
      m_pFadeOutAnim = nullptr;
      m_previous.animation = -1;
      // Passing the animation's own mode and frame lets it carry on from where the fade brought it
      // instead of from the beginning.
      current->start(static_cast<ixo::Animation::PLAY_MODE>(current->_playMode), current->_currentFrame);
    }
  } else if (m_pFadeOutAnim != nullptr && m_iFramesInStep >= m_iCrossFade) {
    m_pFadeOutAnim->stop(0.0f);
    m_pFadeOutAnim = nullptr;
    m_previous.animation = -1;
  }
  // Has to come before mtxL is read below, so that the offset belongs to this frame's pose.
  m_pSceneObject->updateLocalMatrixOnly();
  // dynamic_cast of null gives null, so this one test covers a missing tree, a missing bone and a
  // node of another type.
  const auto* offsetScene = dynamic_cast<const ov::_sSceneNode*>(offset);
  if (offsetScene == nullptr) return;
  // Both offsets are refreshed before the early returns below, so a skipped frame still leaves a
  // valid previous offset for the next one.
  m_matOffsetPrev = m_matOffset;
  m_matOffset = offsetScene->mtxL;
  // A mirrored animation has its sideways and depth translation negated: (1, 2, 3) becomes (-1, 2,
  // -3). The rotation part is left as it is.
  if (current != nullptr && current->_bSwapLR) {
    m_matOffset.m[0][3] = -m_matOffset.m[0][3];
    m_matOffset.m[2][3] = -m_matOffset.m[2][3];
  }
  // Identity is set first so that every early return reports no motion.
  m_matMotionDelta = ov::_sSerial::_sMatrix34::unit;
  const bool wrapped = current != nullptr && current->_bOutOfRange;
  const bool stopped = current == nullptr || current->_state == ixo::Animation::STATE_STOP;
  // After a wrap the offset jumps from the end of the animation to its start, and on a step's
  // first frame the previous offset comes from what played before; either difference would throw
  // the owner's body across the scene.
  if (wrapped || m_iFramesInStep < 1 || stopped) return;
  // The suppression is spent on the computation it skips, so it skips one.
  if (m_bSuppressMotionDelta) {
    m_bSuppressMotionDelta = false;
    return;
  }
  // The move is taken relative to the previous offset and stored inverted. Without rotation, an
  // offset going from z 2.0 to 2.5 gives moved +0.5 and a delta of -0.5, so an owner that follows
  // the bone must invert it again.
  ov::_sSerial::_sMatrix34 back;
  back.setInverse34(m_matOffsetPrev);
  const ov::_sSerial::_sMatrix34 moved = back * m_matOffset;
  m_matMotionDelta.setInverse34(moved);
}

void VrbObjModuleSceneObject::processPost() {
  if (m_pSceneObject == nullptr) return;
  ixo::Animation* current = m_current.anim;
  // Sampled on either side of updateAnimationState, so the two values bracket this frame's
  // advance, which is what isCurrentFrame tests against.
  if (current != nullptr) m_fLastFrame = current->_currentFrame;
  m_pSceneObject->updateAnimationState();
  if (current != nullptr) m_fCurrentFrame = current->_currentFrame;
  // With no current row, or while the hold flag is set, m_bStepEnded keeps its earlier value. A
  // looping animation does not end its step here; only a play-once animation that has stopped
  // does.
  if (m_current.animation >= 0 && !m_bHoldStepEnd) {
    // A step whose animation file is missing counts as played.
    m_bStepEnded = current == nullptr ||
                   (current->_playMode == ixo::Animation::PLAY_ONCE && current->_state == ixo::Animation::STATE_STOP);
  }
  // Counted after processMotion has used the value, so a step whose count starts at 0 is posed
  // once with 0.
  ++m_iFramesInStep;
  if (current != nullptr && current->_bOutOfRange) ++m_iLoopsInSequence;
  calcCenterPos();
  ++m_iFramesInSequence;
  ++m_iFramesInCategory;
}

void VrbObjModuleSceneObject::updateTree() {
  for (int i = 0; i < getTreeNum(); ++i) getTree(i)->update();
}

void VrbObjModuleSceneObject::draw() {
  if (m_pSceneObject != nullptr) m_pSceneObject->addScene();
}

void VrbObjModuleSceneObject::drawShadow() {
  if (!s_bEnableShadow || !m_bShadow || !m_bShadowVisible) return;
  ov::_sSceneManager* manager = g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager11 : nullptr;
  if (manager != nullptr) m_shadowTree.addScene(manager);
}

void VrbObjModuleSceneObject::setCenterBone(const char* name) {
  ov::_sTree* body = getTree(0);
  // The condition groups as (body && name) ? lookup : null. An unknown name keeps the previous
  // centre bone.
  if (const ov::_sNode* node = body != nullptr && name != nullptr ? body->getNodeByName(name) : nullptr) {
    m_ulCenterBone = node->ulNodeIndex;
  }
  calcCenterPos();
}

void VrbObjModuleSceneObject::calcCenterPos() {
  ov::_sTree* body = getTree(0);
  // Reads the world matrix as the last tree update left it; without a model the old position
  // stays.
  const ov::_sSerial::_sMatrix34* world = body != nullptr ? body->getNodeWorldMatrix(m_ulCenterBone) : nullptr;
  if (world != nullptr) m_vCenterPos = {world->m[0][3], world->m[1][3], world->m[2][3]};
}

// Answering 0 without a model turns the loops over the trees into no-ops and makes getTree return
// null.
int VrbObjModuleSceneObject::getTreeNum() const {
  return m_pSceneObject != nullptr ? static_cast<int>(m_pSceneObject->_treeNumber) : 0;
}

ov::_sTree* VrbObjModuleSceneObject::getTree(int i) const {
  if (i < 0 || i >= getTreeNum()) return nullptr;
  return m_pSceneObject->_pTreeArray[i];
}

ov::_sSceneNode* VrbObjModuleSceneObject::getSceneNode(const char* name) const {
  ov::_sTree* body = getTree(0);
  return body != nullptr && name != nullptr ? dynamic_cast<ov::_sSceneNode*>(body->getNodeByName(name)) : nullptr;
}

// The index is handed to the tree unchecked. A plain literal 0 is ambiguous between this overload
// and the one taking a name, so pass an unsigned value.
ov::_sSceneNode* VrbObjModuleSceneObject::getSceneNode(u32 index) const {
  ov::_sTree* body = getTree(0);
  return body != nullptr ? dynamic_cast<ov::_sSceneNode*>(body->getNode(index)) : nullptr;
}

// Works on the base node type, so it can give an index for a node that getSceneNode rejects in its
// cast.
int VrbObjModuleSceneObject::getNodeID(const char* name) const {
  ov::_sTree* body = getTree(0);
  const ov::_sNode* node = body != nullptr && name != nullptr ? body->getNodeByName(name) : nullptr;
  return node != nullptr ? static_cast<int>(node->ulNodeIndex) : -1;
}

// The pointer aims into the live node: its contents change with the tree, and it must not be kept
// beyond the scene object.
ov::_sSerial::_sMatrix34* VrbObjModuleSceneObject::getNodeWorldMatrix(const char* name) const {
  ov::_sSceneNode* node = getSceneNode(name);
  return node != nullptr ? &node->mtxW : nullptr;
}

ov::_sSerial::_sMatrix34* VrbObjModuleSceneObject::getNodeLocalMatrix(const char* name) const {
  ov::_sSceneNode* node = getSceneNode(name);
  return node != nullptr ? &node->mtxL : nullptr;
}

const ov::_sSerial::_sMatrix34* VrbObjModuleSceneObject::getWorldMatrix() const {
  ov::_sTree* body = getTree(0);
  return body != nullptr ? &body->mtxBase : nullptr;
}

// Null stands for both an index outside the table and an empty row, and unlike startAnimation it
// reports nothing.
ixo::Animation* VrbObjModuleSceneObject::getAnimation(int animation) const {
  return isAnimation(animation) ? m_ppAnimation[animation] : nullptr;
}

// The range check comes first because m_current.animation is -1 when nothing plays; asking for -1
// therefore gives false.
bool VrbObjModuleSceneObject::isCurrentAnimation(int animation) const {
  return isAnimation(animation) && m_current.animation == animation;
}

int VrbObjModuleSceneObject::getAnimPlayMode() const {
  return m_current.anim != nullptr ? m_current.anim->_playMode : 0;
}

int VrbObjModuleSceneObject::getAnimState() const {
  // Having no animation reads as stopped, so isCurrentAnimStop() is true then as well.
  return m_current.anim != nullptr ? static_cast<int>(m_current.anim->_state) : static_cast<int>(ixo::Animation::STATE_STOP);
}

float VrbObjModuleSceneObject::getFrameSpeed() const { return m_current.anim != nullptr ? m_current.anim->_speed : 0.0f; }

void VrbObjModuleSceneObject::setFrameSpeed(float speed) {
  // The speed lives on the animation itself, so a call without a current one is lost, not
  // remembered.
  if (m_current.anim != nullptr) m_current.anim->_speed = speed;
}

void VrbObjModuleSceneObject::freezeOnLastFrame() {
  if (m_current.anim == nullptr) return;
  setFrameSpeed(0.0f);
  // Frames count from 0: an animation of 30 frames is held at frame 29. m_fCurrentFrame is set
  // here too, so that queries made before the next processPost already see it.
  const float last = static_cast<float>(m_current.anim->_frameCount) - 1.0f;
  m_fCurrentFrame = last;
  m_current.anim->setCurrentFrame(last);
}

// Acts on the row alone and leaves m_current untouched, so the sequencer does not take this
// animation as the current one. A bad index is refused, while an empty row is skipped silently.
void VrbObjModuleSceneObject::startAnimation(int animation, ixo::Animation::PLAY_MODE mode) {
  if (!isAnimation(animation)) return refuse("startAnimation", "animation", animation);
  if (ixo::Animation* a = m_ppAnimation[animation]) a->start(mode, a->_currentFrame);
}

void VrbObjModuleSceneObject::startAnimation(int animation, ixo::Animation::PLAY_MODE mode, float frame) {
  if (!isAnimation(animation)) return refuse("startAnimation", "animation", animation);
  if (ixo::Animation* a = m_ppAnimation[animation]) a->start(mode, frame);
}

void VrbObjModuleSceneObject::stopAnimation(int animation) {
  if (!isAnimation(animation)) return refuse("stopAnimation", "animation", animation);
  if (ixo::Animation* a = m_ppAnimation[animation]) a->stop(0.0f);
}
