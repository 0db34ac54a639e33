/*
 * Gives each enemy its identity, registration and end, and reaches the main object's scenes and
 * cameras on its behalf. init() copies the current group and attack limits from statics, and
 * initCharacter() hands the enemy to the enemy manager, which the destructor calls again when the
 * enemy goes. Kind, life and position are read through m_pModules, so their getters have a
 * fallback for the time when no container is bound. Ending is a separate path: beginTerminate()
 * finds the carrying task by its handle and stops it.
 */
#include "game/enemy/EnemyBase.h"

#include "engine/task/IdManager.h"
#include "engine/task/Task.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sVector3d;

int VRBEnemyBase::s_ID[VRB_ENEMY_KIND_NUM] = {};
int VRBEnemyBase::s_groupIDCurrent = 0;
int VRBEnemyBase::s_iMaxInAttackNumCurrent = VRBEnemyBase::kDefaultAttackNum;
int VRBEnemyBase::s_iMaxToAttackNumCurrent = VRBEnemyBase::kDefaultAttackNum;

VRBEnemyBase::~VRBEnemyBase() { terminate(); }

void VRBEnemyBase::init() {
  // These are copies, so beginGroupID() and the two limit calls must come before init() to count
  // for this enemy.
  m_iGroupID = s_groupIDCurrent;
  m_iMaxInAttackNum = s_iMaxInAttackNumCurrent;
  m_iMaxToAttackNum = s_iMaxToAttackNumCurrent;
  m_bModel = false;
  m_bDead = false;
  m_iState = 0;
  m_ulDamageCtrlBit = 0;
  m_ulDeathCtrlBit = 0;
}

void VRBEnemyBase::initCharacter() {
  gEnemyManager_initEnemy(this);
  m_iWaterState = 0;
  m_bWaterCheck = false;
}

void VRBEnemyBase::setID(int kind) {
  if (!vrbIsEnemyKind(kind)) {
    m_iID = -1;
    return;
  }
  // Post-increment gives the first enemy of a kind ID 0 and leaves the counter at 1, which
  // getStaticID() then returns.
  m_iID = s_ID[kind]++;
}

int VRBEnemyBase::getStaticID(int kind) { return vrbIsEnemyKind(kind) ? s_ID[kind] : 0; }

// Living enemies keep their IDs, so after a clear a new one can share its number with an older one
// of the same kind.
void VRBEnemyBase::clearStaticID() {
  for (int& id : s_ID) id = 0;
}

const char* VRBEnemyBase::getEnemyName(int kind) { return vrbIsEnemyKind(kind) ? VRBEnemyNameTbl[kind] : "unknown"; }

int VRBEnemyBase::getKind() const { return m_pModules != nullptr ? m_pModules->m_ParamModule.m_iKind : -1; }

const char* VRBEnemyBase::getName() const { return getEnemyName(getKind()); }

void VRBEnemyBase::terminate() { gEnemyManager_terminateEnemy(this); }

void VRBEnemyBase::setTerminate(bool on) {
  if (m_pModules != nullptr) m_pModules->m_LifeModule.m_bTerminate = on;
}

bool VRBEnemyBase::getTerminate() const { return m_pModules != nullptr && m_pModules->m_LifeModule.m_bTerminate; }

void VRBEnemyBase::beginTerminate() {
  // The hook runs before the handle is looked up, so a species is called even when the task is
  // already gone.
  beginTerminateFunc();
  auto* task = static_cast<ov::_sTask*>(ov::_sIdManager::get(m_ulTaskID));
  if (task == nullptr) {
    g_dbgConsole.errPrintf("cannot get taskPtr from taskID\n");
    return;
  }
  task->terminate();
}

_sVector3d VRBEnemyBase::getBaseScale(int kind) {
  switch (kind) {
    case 13: return {1.6f, 1.6f, 1.6f};
    case 14:
    case 15:
    case 16: return {0.7f, 0.7f, 0.7f};
    default: return _sVector3d::one;
  }
}

_sVector3d VRBEnemyBase::getBaseScale() const { return getBaseScale(getKind()); }

_sVector3d VRBEnemyBase::getCenterPos() const {
  if (m_pModules == nullptr) return _sVector3d::zero;
  return m_bModel ? m_pModules->m_SOModule.getCenterPos() : m_pModules->m_MoveModule.m_vPos;
}

bool VRBEnemyBase::isAlive() const { return m_pModules != nullptr && m_pModules->m_LifeModule.m_fLife > 0.0f; }

acpCamera* VRBEnemyBase::getCamera(int camera) {
  const acpCameraManager* cameras = g_pAcpMain != nullptr ? g_pAcpMain->m_pCameraManager : nullptr;
  if (cameras == nullptr) return nullptr;
  if (camera == -1) {
    const int current = cameras->m_iCurrentIndex;
    camera = current == acpCameraManager::CAMERA_SPLINE || current == acpCameraManager::CAMERA_SCENE
                 ? current
                 : acpCameraManager::CAMERA_GAME;
  }
  return cameras->getCamera(camera);
}

ov::_sSceneManager* VRBEnemyBase::getSceneManager() {
  return g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager8 : nullptr;
}

ov::_sSceneManager* VRBEnemyBase::getSceneManagerForShadow() {
  return g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager11 : nullptr;
}

void VRBEnemyBase::addModel(ov::_sModel* model) {
  // Without a main object the model is not added, and the caller gets no sign of it.
  if (ov::_sSceneManager* main = getSceneManager()) main->addModel(model);
}

u32 VRBEnemyBase::getCount() { return g_pAcpMain != nullptr ? static_cast<u32>(g_pAcpMain->m_iFrameCount) : 0u; }
