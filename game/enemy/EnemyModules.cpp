#include "game/enemy/EnemyModules.h"

#include "engine/task/IdManager.h"
#include "engine/task/Task.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sVector3d;

int VRBEnemyAttackModule::s_iToAttackNum = 0;
int VRBEnemyAttackModule::s_iInAttackNum = 0;

void VRBEnemyParamModule::setParam() { m_pParam = vrbIsEnemyKind(m_iKind) ? &VRBEnemyParamTbl[m_iKind] : nullptr; }

void VRBEnemyLifeModule::init() {
  m_iDeadLimit = 600;
  m_iSecondLimit = 60;
}

void VRBEnemyLifeModule::initCharacter(const VRBEnemyParam& row) {
  setLifeMax(row.fLife);
  for (int i = 0; i < 3; ++i) m_fThreshold[i] = row.fThreshold[i];
  m_iWindow = row.iWindow;
}

void VRBEnemyLifeModule::setLifeMax(float life) {
  m_fLifeMax = life;
  m_fLife = life;
}

void VRBEnemyCameraModule::setPriority(int priority) {
  if (priority < 0) {
    m_bOn = false;
  } else if (priority > 5) {
    m_bOn = true;
  } else {
    m_iPriority = priority;
  }
}

VRBEnemyCollisionModule::VRBEnemyCollisionModule(VRBEnemyBase* owner) : m_pOwner(owner) {
  m_CheckModule.m_pModule = this;
  m_CheckModule.m_iType = kCheckType;
  m_CheckModule.m_iFlags = 0;
  m_CheckModule.m_bGrid = false;
  m_CheckModule.m_bLand = true;
  m_CheckModule.m_bFirstOnly = false;
}

VRBEnemyModules::VRBEnemyModules(VRBEnemyBase* owner)
    : m_pOwner(owner),
      m_ParamModule(owner),
      m_LifeModule(owner),
      m_AttackModule(owner),
      m_MoveModule(owner),
      m_SoundModule(owner),
      m_CameraModule(owner),
      m_SOModule(owner),
      m_BodyModule(owner),
      m_ScoreModule(owner) {
  m_LifeModule.init();
}

void VRBEnemyModules::init() {
  if (m_pOwner == nullptr) return;
  m_pOwner->m_pModules = this;
  auto* task = dynamic_cast<ov::_sTask*>(m_pOwner);
  if (task == nullptr) return;
  const u32 handle = task->ulHandle;
  m_pOwner->setTaskID(handle);
  if (static_cast<ov::_sTask*>(ov::_sIdManager::get(handle)) != task) {
    g_dbgConsole.errPrintf("VRBEnemyModule::Illegal Task ID 0x%08x\n", handle);
  }
}

void VRBEnemyModules::setColliModPtr(VRBEnemyCollisionModule* module) {
  m_pCollisionModule = module;
  m_pCheckModule = module != nullptr ? &module->m_CheckModule : nullptr;
}

void VRBEnemyModules::initCharacter(int kind) {
  if (!vrbIsEnemyKind(kind)) {
    g_dbgConsole.errPrintf("VRBEnemyModules::initCharacter: no enemy kind %d\n", kind);
    return;
  }
  m_ParamModule.m_iKind = kind;
  m_pOwner->setID(kind);
  m_ParamModule.setParam();
  const VRBEnemyParam& row = *m_ParamModule.m_pParam;
  m_LifeModule.initCharacter(row);
  m_AttackModule.m_fAttackDamage = row.fAttackDamage;
  m_CameraModule.m_fRadius = row.fRadius;
  const _sVector3d base = VRBEnemyBase::getBaseScale(kind);
  const _sVector3d* global = gEnemyManager_getScale();
  const _sVector3d scale = global != nullptr ? *global : _sVector3d::one;
  m_SOModule.m_vScale = {base.x * scale.x, base.y * scale.y, base.z * scale.z};
  m_SOModule.m_fCullRadius = row.fRadius;
  m_ScoreModule.m_iScore = row.iScore;
  if (m_pCollisionModule != nullptr) m_pCollisionModule->initCharacter();
  m_pOwner->initCharacter();
}
