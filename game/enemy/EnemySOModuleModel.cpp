// The scene-object module's model: built from the banks at once or over
// several frames, the character's scale and radius, and the row operations.
#include <algorithm>
#include <cmath>

#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemySOModule.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sVector3d;

VRBEnemySOModule::~VRBEnemySOModule() {
  // The scene object is torn down with destroy() before its memory goes. Of the rows only the
  // pointer array is freed, because its entries are animations taken from the scene object's own
  // _pAnimationArray. An enemy without a model has null in both members, and deleting null does
  // nothing.
  if (m_pSceneObject != nullptr) m_pSceneObject->destroy();
  delete m_pSceneObject;
  delete[] m_ppAnimation;
}

bool VRBEnemySOModule::createSceneObject(const char* model, int n) {
  ov::_sSerial::_sSceneDatabase* database =
      model != nullptr && g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(model, 0) : nullptr;
  // Without a model the enemy runs bodiless: no object, no rows.
  if (database == nullptr) return false;
  // A negative count is made 0 before the cast, which would otherwise turn it into a huge unsigned
  // row count.
  const u32 rows = n > 0 ? static_cast<u32>(n) : 0;
  m_pSceneObject = new ixo::SceneObject(VRBEnemyBase::getSceneManager(), database, true, ~0u, rows, 1, 32);
  m_iAnimationNum = static_cast<int>(rows);
  // The trailing parentheses zero the array, so a row that a build over several frames has not
  // reached yet reads as null.
  m_ppAnimation = new ixo::Animation*[rows > 0 ? rows : 1]();
  return true;
}

void VRBEnemySOModule::registerRow(const char* model, int row, const SAnimationTable& entry) {
  ixo::AnimDatabase* database =
      entry.file != nullptr && g_pBankManager != nullptr ? g_pBankManager->getAnimDatabase(entry.file, 0) : nullptr;
  if (database == nullptr) {
    g_dbgConsole.errPrintf("cannot find %s(%s)\n", entry.file != nullptr ? entry.file : "", model);
    m_ppAnimation[row] = nullptr;
    return;
  }
  // The row goes in under id row + 1 because a returned id of 0 is taken as failure. Ids therefore
  // index the animation array from one: row 4 asks for id 5, and a returned 5 reads element 4.
  const u32 id = m_pSceneObject->addResource(database, static_cast<u32>(row) + 1, true, entry.mirror.get());
  m_ppAnimation[row] = id != 0 ? m_pSceneObject->_pAnimationArray[id - 1] : nullptr;
}

void VRBEnemySOModule::setTreeNumber() { m_ulTreeNum = m_pSceneObject != nullptr ? m_pSceneObject->_treeNumber : 0; }

void VRBEnemySOModule::finishSceneObject() {
  // The tree count has to be set first, since getTree() refuses every index at or above it.
  m_ulTreeNum = m_pSceneObject->_treeNumber;
  ov::_sTree* body = getTree(0);
  if (body != nullptr) body->enableFilterColor(true);
  m_pOwner->m_bModel = true;
  const ov::_sNode* pelvis = body != nullptr ? body->getNodeByName("j_pelvis") : nullptr;
  if (pelvis != nullptr) {
    // The index is stored before calcCenterPos(), which reads it. Without a pelvis node the centre
    // bone keeps its earlier value and no centre is taken here.
    m_ulCenterBone = pelvis->ulNodeIndex;
    calcCenterPos(0);
  }
  if (body != nullptr) setStateShadowCaster(body, false);
}

void VRBEnemySOModule::initSceneObject(const char* model, int n, const SAnimationTable* table) {
  // A second build is refused, as it would overwrite the only pointers to the first object and its
  // rows.
  if (m_pSceneObject != nullptr) {
    g_dbgConsole.errPrintf("VRBEnemySOModule::initSceneObject: %s: a model is built already\n", model);
    return;
  }
  // A null table counts as no rows, so the loop below never indexes it.
  if (!createSceneObject(model, table != nullptr ? n : 0)) return;
  for (int row = 0; row < m_iAnimationNum; ++row) registerRow(model, row, table[row]);
  finishSceneObject();
  // blend() reads this flag; left set on such a model, it would look up the missing node and print
  // an error on each blending frame.
  if (getTree(0) == nullptr || getTree(0)->getNodeByName("j_pelvis") == nullptr) m_bPelvis = false;
}

void VRBEnemySOModule::initSceneObjectPocoInit(int rowsPerCall) {
  m_iPocoStep = 0;
  m_iPocoNextRow = 0;
  // At least one row per call, or the build would never reach its last row and would return 0 for
  // ever.
  m_iPocoRowsPerCall = rowsPerCall > 0 ? rowsPerCall : 1;
}

int VRBEnemySOModule::initSceneObjectPoco(const char* model, int n, const SAnimationTable* table) {
  // With 25 rows at 10 per call, the first call only builds the object, the second and third
  // register 10 rows each, and the fourth registers the last 5 and returns 1. The table is read
  // again on each call, so it must stay valid until then.
  if (m_iPocoStep == 0) {
    ++m_iPocoStep;
    if (m_pSceneObject == nullptr) createSceneObject(model, table != nullptr ? n : 0);
    return 0;
  }
  // The banks could not give the model: nothing to finish, ever.
  if (m_pSceneObject == nullptr) return 0;
  const int end = std::min(m_iPocoNextRow + m_iPocoRowsPerCall, m_iAnimationNum);
  for (; m_iPocoNextRow < end; ++m_iPocoNextRow) registerRow(model, m_iPocoNextRow, table[m_iPocoNextRow]);
  ++m_iPocoStep;
  if (m_iPocoNextRow < m_iAnimationNum) return 0;
  finishSceneObject();
  return 1;
}

void VRBEnemySOModule::initCharacter() {
  const int kind = m_pOwner->getKind();
  // The kind indexes the parameter table below, so it is checked first; another kind leaves scale
  // and radius as they were.
  if (!vrbIsEnemyKind(kind)) return;
  const _sVector3d base = VRBEnemyBase::getBaseScale(kind);
  const _sVector3d* global = gEnemyManager_getScale();
  const _sVector3d scale = global != nullptr ? *global : _sVector3d::one;
  // The two scales multiply per axis: a base of 1.6 under a manager scale of 0.5 gives 0.8.
  m_vScale = {base.x * scale.x, base.y * scale.y, base.z * scale.z};
  m_fCullRadius = VRBEnemyParamTbl[static_cast<size_t>(kind)].fRadius;
}

ov::_sTree* VRBEnemySOModule::getTree(int n) const {
  if (m_pSceneObject == nullptr || n < 0 || static_cast<u32>(n) >= m_ulTreeNum) return nullptr;
  return m_pSceneObject->_pTreeArray[n];
}

ixo::Animation* VRBEnemySOModule::getAnimation(int row) const {
  if (row < 0 || row >= m_iAnimationNum || m_ppAnimation == nullptr) return nullptr;
  return m_ppAnimation[row];
}

bool VRBEnemySOModule::isCurrentAnimation(int row) const {
  // A row outside the table stands for no animation, so the answer is true when nothing is
  // playing.
  if (row < 0 || row >= m_iAnimationNum || m_ppAnimation == nullptr) return m_current.anim == nullptr;
  return m_current.anim == m_ppAnimation[row];
}

void VRBEnemySOModule::stopAnimation(int row) {
  if (ixo::Animation* a = getAnimation(row)) a->stop(0.0f);
}

void VRBEnemySOModule::startAnimation(int row, int mode) {
  // Passing the animation's own current frame changes the play mode without rewinding it.
  if (ixo::Animation* a = getAnimation(row)) a->start(static_cast<ixo::Animation::PLAY_MODE>(mode), a->_currentFrame);
}

void VRBEnemySOModule::startAnimation(int row, int mode, float frame) {
  if (ixo::Animation* a = getAnimation(row)) a->start(static_cast<ixo::Animation::PLAY_MODE>(mode), frame);
}

int VRBEnemySOModule::getAnimPlayMode() const { return m_current.anim != nullptr ? m_current.anim->_playMode : 0; }

int VRBEnemySOModule::getAnimState() const { return m_current.anim != nullptr ? m_current.anim->_state : 0; }

float VRBEnemySOModule::getFrameSpeed() const { return m_current.anim != nullptr ? m_current.anim->_speed : 0.0f; }

float VRBEnemySOModule::compensated(float speed) const {
  constexpr float kEpsilon = 1.1920929e-7f;
  // Root motion is scaled with the body in takeRootMotion(), so a scaled model would walk faster
  // or slower than intended. At a z scale of 1.6 a speed of 1 becomes 0.625, and 0.625 times 1.6
  // is the unscaled pace again. The epsilon test keeps a zero scale out of the division.
  if (m_bSpeedCompensation && m_current.sequence != -1 && getCurrentSequenceCategory() == VRB_SEQ_CATEGORY_NORMAL &&
      std::fabs(m_vScale.z) > kEpsilon) {
    return speed / m_vScale.z;
  }
  return speed;
}

void VRBEnemySOModule::setFrameSpeed(float speed) {
  if (m_current.anim != nullptr) m_current.anim->_speed = compensated(speed);
}

void VRBEnemySOModule::requestFrameSpeed(float speed, int sequence) {
  // There is a single slot: a later request replaces one that has not been applied yet.
  m_bFrameSpeedRequest = true;
  m_fRequestedSpeed = speed;
  m_iSpeedSequence = sequence;
}
