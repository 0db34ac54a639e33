/*
 * Plays a model's animations from a table of rows and draws the model. initAnimation builds the
 * scene object and loads the animations, and initAnimationTable supplies the rows; both come
 * before any row is set. A row is switched to directly or pushed, which keeps the earlier row for
 * a return. calc updates the scene object and, once the current animation has stopped, goes on to
 * the last pushed row or else the chained one. When there is neither, playing ends and draw adds
 * nothing.
 */
#include "game/enemy/EnemySubModel.h"

#include "anim/SceneObject.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/EnemyBase.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

VRBSOModule::VRBSOModule() { m_Stack.reserve(kStackReserve); }

VRBSOModule::~VRBSOModule() = default;

void VRBSOModule::initAnimation(const char* modelFile, const VRBEnemyAnimationTable* animations, unsigned long n) {
  // These point into the scene object and would dangle once it is reset below.
  m_pAnimation = nullptr;
  m_pLeftAnimation = nullptr;
  m_ppAnimation.clear();
  m_pSceneObject.reset();
  if (animations == nullptr) n = 0;
  ov::_sSerial::_sSceneDatabase* database =
      modelFile != nullptr && g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(modelFile, 0) : nullptr;
  if (database == nullptr) g_dbgConsole.printf("cannot find %s\n", modelFile != nullptr ? modelFile : "");
  m_pSceneObject = std::make_unique<ixo::SceneObject>(VRBEnemyBase::getSceneManager(), database, true, ~0u,
                                                      static_cast<u32>(n), 1, 32);
  // Failed loads keep a null slot, so indices still match the table and getAnimation returns null
  // for them.
  m_ppAnimation.assign(n, nullptr);
  for (unsigned long i = 0; i < n; ++i) {
    const VRBEnemyAnimationTable& entry = animations[i];
    ixo::AnimDatabase* anim =
        entry.file != nullptr && g_pBankManager != nullptr ? g_pBankManager->getAnimDatabase(entry.file, 0) : nullptr;
    if (anim == nullptr) {
      g_dbgConsole.printf("cannot find %s\n", entry.file != nullptr ? entry.file : "");
      continue;
    }
    const u32 id = m_pSceneObject->addResource(anim, static_cast<u32>(i) + 1, true, entry.mirror.get());
    m_ppAnimation[i] = id != 0 ? m_pSceneObject->_pAnimationArray[id - 1] : nullptr;
  }
}

void VRBSOModule::initAnimationTable(const SSimpleAnimationTable* rows, int count) {
  // Only the pointer is kept, so the rows must outlive their use here. A count of 0 makes validRow
  // refuse every row.
  m_pTable = rows;
  m_iIndexNum = rows != nullptr && count > 0 ? count : 0;
}

bool VRBSOModule::validRow(int row) const {
  if (row >= 0 && row < m_iIndexNum) return true;
  g_dbgConsole.printf("VRBSOModule: illegal row %d\n", row);
  return false;
}

ixo::Animation* VRBSOModule::getAnimation(int i) const {
  return i >= 0 && i < static_cast<int>(m_ppAnimation.size()) ? m_ppAnimation[static_cast<size_t>(i)] : nullptr;
}

// Callers must have checked the row, as the table is read without a test. The outgoing animation
// is remembered in m_pLeftAnimation for the next calc.
void VRBSOModule::switchRow(int row) {
  if (m_iIndex != -1) {
    m_pLeftAnimation = m_pAnimation;
    m_fLeftFrame = m_pAnimation != nullptr ? m_pAnimation->_currentFrame : 0.0f;
    if (m_pAnimation != nullptr) m_pAnimation->stop(0.0f);
    m_pAnimation = nullptr;
  }
  m_iIndex = row;
  const SSimpleAnimationTable& r = m_pTable[row];
  if (ixo::Animation* anim = getAnimation(r.animation)) {
    anim->start(static_cast<ixo::Animation::PLAY_MODE>(r.mode), anim->_currentFrame);
    m_pAnimation = anim;
    anim->_speed = r.speed;
  }
  m_bPlaying = true;
}

void VRBSOModule::setAnimationTableIndex(int row, bool force) {
  m_Stack.clear();
  setAnimationTableIndex0(row, force);
}

void VRBSOModule::setAnimationTableIndex0(int row, bool force) {
  if (!validRow(row) || (row == m_iIndex && !force)) return;
  switchRow(row);
}

void VRBSOModule::pushSetAnimationTableIndex(int row, bool force) {
  if (!validRow(row) || (row == m_iIndex && !force)) return;
  // Pushed before switchRow overwrites m_iIndex; it is -1 if no row was set yet.
  m_Stack.push_back(m_iIndex);
  switchRow(row);
}

int VRBSOModule::popAnimationTableIndex() {
  if (m_Stack.empty()) return -1;
  const int top = m_Stack.back();
  m_Stack.pop_back();
  return top;
}

int VRBSOModule::getPushedAnimationTableIndex(int n) const {
  if (m_Stack.empty()) return -1;
  if (n == -1) return m_Stack.back();
  return n >= 0 && n < static_cast<int>(m_Stack.size()) ? m_Stack[static_cast<size_t>(n)] : -1;
}

int VRBSOModule::getNextAnimation() {
  if (!m_Stack.empty()) return popAnimationTableIndex();
  if (m_iIndex >= 0 && m_iIndex < m_iIndexNum - 1 && m_pTable[m_iIndex].chain != 0) return m_iIndex + 1;
  return -1;
}

bool VRBSOModule::followRow() {
  const int next = getNextAnimation();
  // A pushed -1 (nothing played before the push) or a row outside the table
  // is no row to go on with.
  if (next < 0 || next >= m_iIndexNum) {
    m_pAnimation = nullptr;
    m_bPlaying = false;
    return false;
  }
  // Older pushes are dropped: with row 1 playing, pushing 4 and then 6 stacks 1 and 4; the end of
  // 6 returns to 4, and 1 is forgotten.
  m_Stack.clear();
  if (next != m_iIndex) switchRow(next);
  return true;
}

bool VRBSOModule::nextAnimation() { return followRow(); }

// m_iIndex is untouched, so when this animation ends, followRow still goes on from the last row
// set.
void VRBSOModule::startAnimation(int i, ixo::Animation::PLAY_MODE mode) {
  ixo::Animation* anim = getAnimation(i);
  if (anim == nullptr) return;
  anim->start(mode, anim->_currentFrame);
  m_pAnimation = anim;
}

void VRBSOModule::stopAnimation(int i) {
  ixo::Animation* anim = getAnimation(i);
  if (anim == nullptr) return;
  anim->stop(0.0f);
  if (anim == m_pAnimation) m_pAnimation = nullptr;
}

void VRBSOModule::setAnimationFrameSpeed(int i, float speed) {
  if (ixo::Animation* anim = getAnimation(i)) anim->_speed = speed;
}

void VRBSOModule::calc(const ov::_sSerial::_sMatrix34* matrix) {
  if (m_pSceneObject == nullptr) return;
  if (matrix != nullptr) {
    if (ov::_sSerial::_sMatrix34* world = getWorldMatrix()) *world = *matrix;
  }
  // Runs once after a switch, ahead of update. The stop must precede the start: a forced restart
  // of the same row makes both pointers the same animation, which would otherwise end up stopped.
  if (m_pLeftAnimation != nullptr) {
    m_pLeftAnimation->stop(0.0f);
    m_pLeftAnimation = nullptr;
    // A switch to a row without an animation leaves nothing to start again.
    if (m_pAnimation != nullptr) {
      m_pAnimation->start(static_cast<ixo::Animation::PLAY_MODE>(m_pAnimation->_playMode), m_pAnimation->_currentFrame);
    }
  }
  m_pSceneObject->update();
  // Tested after update, which may have just stopped the animation; a row chosen here is first
  // updated in the next calc.
  if (m_pAnimation != nullptr && m_pAnimation->_state == ixo::Animation::STATE_STOP) followRow();
}

void VRBSOModule::draw() {
  if (m_bPlaying && m_pSceneObject != nullptr) m_pSceneObject->addScene();
}

// The pointer leads into the scene object and is invalid once initAnimation replaces that object.
ov::_sSerial::_sMatrix34* VRBSOModule::getWorldMatrix() const {
  if (m_pSceneObject == nullptr || m_pSceneObject->_treeNumber == 0) return nullptr;
  return &m_pSceneObject->_pTreeArray[0]->mtxBase;
}
