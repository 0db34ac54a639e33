// The swallowed or carried characters' sub-models, their head as a camera
// target and the second character's hair chain.
#include "game/enemy/boss/EnemyKidnapPair.h"

#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/task/IdManager.h"
#include "game/object/ObjChain.h"
#include "game/player/AutoCamera.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;

// Animates and draws two character models and feeds their head joint to the camera and the hair
// chain. init has to run first, since it stores the row tables that calc indexes, and
// initHairChain after it, because it looks up the head in slot 1's model. show and pushReaction
// choose a row and make the slot visible. Each frame calc then updates the visible models, offers
// a playing head as camera target and sets the chain's run flags from slot 1's visibility.
void VRBKidnapPair::init(const VRBEnemyAnimationTable* const animations[kSlotNum],
                         const VRBSOModule::SSimpleAnimationTable* const rows[kSlotNum], int rowNum,
                         WindowRule window) {
  m_iRowNum = rowNum;
  m_pWindow = window;
  for (int k = 0; k < kSlotNum; ++k) {
    m_Slot[k].visible = false;
    m_pRows[k] = rows[k];
    m_Slot[k].model.initAnimation(kModel[k], animations[k], static_cast<unsigned long>(rowNum));
    m_Slot[k].model.initAnimationTable(rows[k], rowNum);
    m_bNoHeadSaid[k] = false;
  }
}

_sMatrix34* VRBKidnapPair::nodeMatrix(const VRBSOModule& model, const char* name) {
  ixo::SceneObject* object = model.getSceneObject();
  if (object == nullptr || object->_treeNumber == 0 || object->_pTreeArray[0] == nullptr) return nullptr;
  ov::_sNode* node = object->_pTreeArray[0]->getNodeByName(name);
  // The type test is what makes the downcast below valid. The result points into the live node and
  // is no copy, so it is good only as long as the node is.
  if (node == nullptr || !node->hasType(ov::_sNode::TYPE_SCENE_NODE)) return nullptr;
  return &static_cast<ov::_sSceneNode*>(node)->mtxW;
}

void VRBKidnapPair::initHairChain(int ownerId, const char* who) {
  _sMatrix34* head = nodeMatrix(m_Slot[1].model, kHeadJoint);
  if (head == nullptr) {
    if (!m_bNoHeadSaid[1]) {
      g_dbgConsole.errPrintf("%s: no node[%s] in %s: no hair chain\n", who, kHeadJoint, kModel[1]);
      m_bNoHeadSaid[1] = true;
    }
    return;
  }
  const int id = new_ObjChain_MireHair(head, ownerId);
  if (id == 0) return;
  m_hHairChain = static_cast<u32>(id);
  m_pHairChain = static_cast<TObjChain*>(static_cast<TObjBase*>(ov::_sIdManager::get(m_hHairChain)));
  if (m_pHairChain != nullptr) m_pHairChain->m_iRunMode = 1;
}

void VRBKidnapPair::terminateHairChain() {
  // The id is looked up before the raw pointer is used, since the chain's task may have ended on
  // its own and left the pointer stale.
  if (m_hHairChain != 0 && m_pHairChain != nullptr && ov::_sIdManager::get(m_hHairChain) != nullptr) {
    m_pHairChain->setTerminate(true);
  }
  m_hHairChain = 0;
  m_pHairChain = nullptr;
}

void VRBKidnapPair::show(int k, int row) {
  if (k < 0 || k >= kSlotNum) return;
  m_Slot[k].visible = true;
  m_Slot[k].model.setAnimationTableIndex(row, false);
}

void VRBKidnapPair::pushReaction(int k, int row, int first, int last) {
  if (k < 0 || k >= kSlotNum) return;
  VRBSOModule& model = m_Slot[k].model;
  m_Slot[k].visible = true;
  // A reaction still playing was pushed over the row to return to: the
  // new one takes its place and the stack stays as it is.
  const int current = model.getAnimationTableIndex();
  // With reactions in rows 3 to 5 and row 4 pushed over row 2, a new row 5 replaces 4 and the
  // stack still leads back to 2. Without a pushed row, a current row in the range is itself the
  // one to return to, so the new one is pushed over it.
  if (model.getPushedNum() > 0 && current >= first && current <= last) {
    model.setAnimationTableIndex0(row, true);
    return;
  }
  model.pushSetAnimationTableIndex(row, false);
}

void VRBKidnapPair::calc(const _sMatrix34* world) {
  const _sMatrix34* const both[kSlotNum] = {world, world};
  calc(both);
}

void VRBKidnapPair::calc(const _sMatrix34* const world[kSlotNum]) {
  for (int k = 0; k < kSlotNum; ++k) {
    SSlot& slot = m_Slot[k];
    if (!slot.visible) continue;
    VRBSOModule& model = slot.model;
    // Comes before the head lookup, so that the joint is read after the model has been updated
    // with its matrix.
    model.calc(world[k]);
    const ixo::Animation* anim = model.getCurrentAnimation();
    const int index = model.getAnimationTableIndex();
    if (!model.isPlaying() || anim == nullptr || index < 0 || index >= m_iRowNum || m_pRows[k] == nullptr) continue;
    // A null rule lets every frame of a playing row aim the camera.
    if (m_pWindow != nullptr && !m_pWindow(index, m_pRows[k][index], anim->_currentFrame)) continue;
    const _sMatrix34* head = nodeMatrix(model, kHeadJoint);
    if (head == nullptr) {
      if (!m_bNoHeadSaid[k]) {
        g_dbgConsole.errPrintf("kidnap: no node[%s] in %s: no camera target\n", kHeadJoint, kModel[k]);
        m_bNoHeadSaid[k] = true;
      }
      continue;
    }
    vrbSetAutoCamTarget({head->m[0][3], head->m[1][3], head->m[2][3]}, kCameraWeight, 1, kCameraKind);
  }
  // Stands outside the loop, so a hidden slot 1 still gets here and switches the chain off.
  if (m_hHairChain != 0 && m_pHairChain != nullptr && ov::_sIdManager::get(m_hHairChain) != nullptr) {
    m_pHairChain->m_bCalcOn = m_pHairChain->m_bDrawOn = m_Slot[1].visible;
  }
}

void VRBKidnapPair::draw() {
  for (SSlot& slot : m_Slot) {
    if (slot.visible) slot.model.draw();
  }
}
