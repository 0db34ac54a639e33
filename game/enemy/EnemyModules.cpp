/*
 * Builds an enemy's module container, binds it to its owner and gives the modules their kind's
 * values; also holds the sound and camera steps. init stores the container in the owner, and from
 * then on the modules reach each other through the owner's m_pModules. initCharacter looks up the
 * parameter row once and spreads its values, with the owner's own hook last. Sound requests and
 * camera targets both take the enemy's place from the move module.
 */
#include "game/enemy/EnemyModules.h"

#include "audio/frontend/vrb_audio.h"
#include "engine/task/IdManager.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/task/Task.h"
#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/player/AutoCamera.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sVector3d;

int VRBEnemyAttackModule::s_iToAttackNum = 0;
int VRBEnemyAttackModule::s_iInAttackNum = 0;

// An unlisted kind leaves the row null, which the container's calc and draw take as a sign to do
// nothing.
void VRBEnemyParamModule::setParam() { m_pParam = vrbIsEnemyKind(m_iKind) ? &VRBEnemyParamTbl[m_iKind] : nullptr; }

void VRBEnemySoundModule::init() {
  for (int item = 0; item < SE_NUM; ++item) {
    m_bItemOn[item] = true;
    m_ulLastFrame[item] = 0;
    // A hit and the death both sound in the death's frame.
    m_ulInterval[item] = item == SE_FREE1 || item == SE_HIT ? 0 : kDefaultInterval;
  }
  m_bFirstDone = false;
  m_bSoundOn = true;
}

void VRBEnemySoundModule::requestSE(ITEM_SE item, ITEM_PRIO priority) {
  if (!m_bSoundOn || item < 0 || item >= SE_NUM) return;
  const u32 now = VRBEnemyBase::getCount();
  // With a last request at frame 100 and an interval of 60, frame 159 is refused and frame 160
  // passes. The difference is unsigned, so it stays right when the frame count wraps.
  if (now - m_ulLastFrame[item] < m_ulInterval[item]) return;
  // Recorded ahead of the checks below, so a request without a cue or with a bad priority restarts
  // the interval too.
  m_ulLastFrame[item] = now;
  if (!m_bItemOn[item]) return;
  const int code = getCode(item);
  if (code == -1) return;
  if (priority < PRIO_LOW || priority > PRIO_HIGH) return;
  const _sVector3d position = m_pOwner->m_pModules != nullptr ? m_pOwner->m_pModules->m_MoveModule.m_vPos
                                                              : _sVector3d::zero;
  vrbAudio_request3d_add_base(static_cast<vud::ULong>(code), 0, position, false, false);
}

int VRBEnemySoundModule::getCode(ITEM_SE item) const { return m_pOwner != nullptr ? m_pOwner->getSoundCode(item) : -1; }

void VRBEnemySoundModule::calc() {
  if (m_bFirstDone) return;
  requestSE(SE_FIRST, PRIO_MIDDLE);
  // Set whether or not the request played: the first sound gets one try.
  m_bFirstDone = true;
}

void VRBEnemyCameraModule::init() {
  m_fRadius = 10;
  m_iExtra = 0;
  m_iDefaultPriority = 0;
  m_iPriority = 0;
  m_vOffset = _sVector3d::zero;
  m_fDistanceLimit = 500;
  m_bUseBone = false;
  m_bClampToSurface = false;
  m_bOn = true;
  m_iFrames = 0;
}

void VRBEnemyCameraModule::initCharacter() {
  const VRBEnemyParamModule* param = m_pOwner->m_pModules != nullptr ? &m_pOwner->m_pModules->m_ParamModule : nullptr;
  if (param != nullptr && param->m_pParam != nullptr) m_fRadius = param->m_pParam->fRadius;
}

void VRBEnemyCameraModule::setPriority(int priority) {
  if (priority < 0) {
    m_bOn = false;
  } else if (priority > kPriorityTop) {
    m_bOn = true;
  } else {
    // A value in range does not switch an off module back on. After 3, -1 and 6 the module is on
    // again, still with priority 3.
    m_iPriority = priority;
  }
}

void VRBEnemyCameraModule::setBoneIDByName(const char* name) {
  // Bones are looked up in the model's first tree; an enemy without a
  // model has none to aim at.
  if (!m_pOwner->m_bModel || m_pOwner->m_pModules == nullptr) return;
  m_ulBone = m_pOwner->m_pModules->m_SOModule.getNodeID(name, 0);
}

_sVector3d VRBEnemyCameraModule::targetPoint() const {
  const VRBEnemyModules* modules = m_pOwner->m_pModules;
  if (modules == nullptr) return m_vOffset;
  const ov::_sTree* body = m_pOwner->m_bModel ? modules->m_SOModule.getTree(0) : nullptr;
  const ov::_sSerial::_sMatrix34* bone = m_bUseBone && body != nullptr ? body->getNodeWorldMatrix(m_ulBone) : nullptr;
  if (bone == nullptr) return modules->m_MoveModule.m_vPos + m_vOffset;
  const auto& w = bone->m;
  const _sVector3d& o = m_vOffset;
  // The fourth column of the bone's matrix is its world position; the other three turn the offset,
  // so the offset is given in the bone's axes.
  _sVector3d point{w[0][3], w[1][3], w[2][3]};
  if (o.x != 0.0f || o.y != 0.0f || o.z != 0.0f) {
    point += _sVector3d{w[0][0] * o.x + w[0][1] * o.y + w[0][2] * o.z, w[1][0] * o.x + w[1][1] * o.y + w[1][2] * o.z,
                        w[2][0] * o.x + w[2][1] * o.y + w[2][2] * o.z};
  }
  if (m_bClampToSurface) {
    // Aimed at from above a water surface, never below it.
    const _sVector3d above{point.x, point.y + kSurfaceSearchHeight, point.z};
    if (vrbGetCollisionV(above, static_cast<int>(kWaterMask)) != 0) {
      const _sVector3d* surface = vrbGetColliPosRef();
      if (surface != nullptr && surface->y > point.y) point = *surface;
    }
  }
  return point;
}

bool VRBEnemyCameraModule::isValid() const {
  // calc counts the frame after asking, so the first three steps after init see 0, 1 and 2 and
  // offer nothing; the fourth sees 3.
  if (!m_bOn || m_iPriority == 0 || m_iFrames <= 2) return false;
  const _sVector3d* camera = gEnemyManager_getCamPos();
  if (camera == nullptr) return false;
  return m_pOwner->getDistToCamera() < m_fDistanceLimit;
}

void VRBEnemyCameraModule::calc() {
  if (isValid()) vrbSetAutoCamTarget(targetPoint(), m_fRadius, m_iExtra, m_iPriority);
  ++m_iFrames;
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
  // The owner does not point at this container until init(), so these calls must keep to their own
  // module's fields.
  m_LifeModule.init();
  m_AttackModule.init();
  m_MoveModule.init();
  m_SoundModule.init();
  m_CameraModule.init();
}

void VRBEnemyModules::init() {
  if (m_pOwner == nullptr) return;
  m_pOwner->m_pModules = this;
  auto* task = dynamic_cast<ov::_sTask*>(m_pOwner);
  if (task == nullptr) return;
  const u32 handle = task->ulHandle;
  m_pOwner->setTaskID(handle);
  // Only a check: the handle is already stored in the owner by now.
  if (static_cast<ov::_sTask*>(ov::_sIdManager::get(handle)) != task) {
    g_dbgConsole.errPrintf("VRBEnemyModule::Illegal Task ID 0x%08x\n", handle);
  }
}

void VRBEnemyModules::setColliModPtr(VRBEnemyCollisionModule* module) {
  m_pCollisionModule = module;
  m_pCheckModule = module != nullptr ? &module->m_CheckModule : nullptr;
}

void VRBEnemyModules::initCharacter(int kind) {
  // Tested before anything is written. setParam uses the same test, so the row dereferenced below
  // cannot be null.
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
  m_SOModule.initCharacter();
  m_ScoreModule.m_iScore = row.iScore;
  // Reached only if setColliModPtr came first; otherwise the collision module misses its kind
  // set-up.
  if (m_pCollisionModule != nullptr) m_pCollisionModule->initCharacter();
  m_pOwner->initCharacter();
}
