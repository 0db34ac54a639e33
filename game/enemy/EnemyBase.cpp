#include "game/enemy/EnemyBase.h"

#include <cmath>

#include "engine/runtime/System.h"
#include "engine/task/IdManager.h"
#include "engine/task/Task.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/collision/CollisionModule.h"
#include "game/enemy/EnemyManager.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

namespace {

constexpr f32 kEpsilon = 1.1920929e-7f;

void viewSize(f32* w, f32* h) {
  s32 x = 0, y = 0, width = static_cast<s32>(ov::_sSystem::ulWindowSizeX),
      height = static_cast<s32>(ov::_sSystem::ulWindowSizeY);
  if (g_pAcpMain != nullptr && g_pAcpMain->m_pSceneManager8 != nullptr) {
    g_pAcpMain->m_pSceneManager8->getViewport(&x, &y, &width, &height);
  }
  *w = width > 0 ? static_cast<f32>(width) : 1.0f;
  *h = height > 0 ? static_cast<f32>(height) : 1.0f;
}

_sVector3d transform(const _sMatrix34& m, const _sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

acpCamera* cameraOrSay(int camera) {
  acpCamera* c = VRBEnemyBase::getCamera(camera);
  if (c == nullptr) g_dbgConsole.errPrintf("[VRBEnemyBase] there is no camera %d\n", camera);
  return c;
}

}  // namespace

int VRBEnemyBase::s_ID[VRB_ENEMY_KIND_NUM] = {};
int VRBEnemyBase::s_groupIDCurrent = 0;
int VRBEnemyBase::s_iMaxInAttackNumCurrent = VRBEnemyBase::kDefaultAttackNum;
int VRBEnemyBase::s_iMaxToAttackNumCurrent = VRBEnemyBase::kDefaultAttackNum;

VRBEnemyBase::~VRBEnemyBase() { terminate(); }

void VRBEnemyBase::init() {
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
  m_iID = s_ID[kind]++;
}

int VRBEnemyBase::getStaticID(int kind) { return vrbIsEnemyKind(kind) ? s_ID[kind] : 0; }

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
  return m_pModules != nullptr ? m_pModules->m_MoveModule.m_vPos : _sVector3d::zero;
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

void VRBEnemyBase::getProjectXYZ(_sVector3d* out, const _sVector3d* in, int camera, const _sMatrix34*) {
  const acpCamera* c = cameraOrSay(camera);
  if (c == nullptr) {
    *out = _sVector3d::zero;
    return;
  }
  const _sVector3d v = transform(c->mtxView, *in);
  const _sMatrix44& p = c->mtxProj;
  f32 clip[4];
  for (int r = 0; r < 4; ++r) clip[r] = p.m[r][0] * v.x + p.m[r][1] * v.y + p.m[r][2] * v.z + p.m[r][3];
  const f32 cw = std::fabs(clip[3]) <= kEpsilon ? kEpsilon : clip[3];
  f32 w, h;
  viewSize(&w, &h);
  out->x = (w / 4) * (clip[0] / cw) + w / 4;
  out->y = -(clip[1] / cw) * (h / 2) + h / 2;
  out->z = -v.z;
}

void VRBEnemyBase::getUnProjectXYZ(_sVector3d* out, float x, float y, float depth, int camera,
                                   const _sMatrix34* m) {
  const acpCamera* c = cameraOrSay(camera);
  if (c == nullptr) {
    *out = _sVector3d::zero;
    return;
  }
  f32 w, h;
  viewSize(&w, &h);
  const f32 t = std::tan(c->fFovY / 2);
  const _sVector3d local{depth * t * c->fAspect * (x - w / 4) / (w / 4), depth * t * (h / 2 - y) / (h / 2), -depth};
  const _sVector3d moved = m != nullptr ? transform(*m, local) : local;
  *out = transform(c->m_mtxViewInv, moved);
}

void VRBEnemyBase::getUnProjectXYZ(_sVector3d* out, const _sVector3d* in, int camera, const _sMatrix34* m) {
  getUnProjectXYZ(out, in->x, in->y, in->z, camera, m);
}

float VRBEnemyBase::getMatrixScaleLength(const ov::_sSerial::_sMatrix34* matrix) {
  return vrbGetMatrixScaleLength(*matrix);
}
