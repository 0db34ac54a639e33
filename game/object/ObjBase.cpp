/*
 * Gives game objects their shared life cycle as tasks: joining the task manager, counting down a
 * life, reacting to a lost attachment, and ending. The manager calls calcBase and drawBase, which
 * wrap the virtual calc and draw; a calc is expected to begin with alivetimer and stop when it
 * returns false. The projection helpers turn world points and lengths into pixels of the main view
 * for on-screen tests.
 */
#include "game/object/ObjBase.h"

#include <cmath>
#include <cstdio>

#include "engine/runtime/scene/SceneManager.h"
#include "game/layout/FNScene.h"
#include "game/player/AutoCamera.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/CameraMath.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kDepthScale = 16777215.0f;  // clip w to the depth word's range
constexpr float kSpawnerLife = 10.0f;

struct Viewport {
  float x = 0, y = 0, w = 0, h = 0;
};
// The main view's viewport; all zero without one.
Viewport viewport() {
  Viewport v;
  if (const ov::_sSceneManager* main = TObjBase::getSceneManager()) {
    s32 x = 0, y = 0, w = 0, h = 0;
    main->getViewport(&x, &y, &w, &h);
    v = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
  }
  return v;
}

// The camera the frame is seen through: the path or story-scene camera
// while it is the latched one, else the game camera.
acpCamera* viewCamera() {
  // Both the main object and its camera manager may be absent, and callers must accept a null
  // camera.
  const acpCameraManager* cameras = g_pAcpMain != nullptr ? g_pAcpMain->m_pCameraManager : nullptr;
  if (cameras == nullptr) return nullptr;
  const s32 current = cameras->m_iCurrentIndex;
  const bool own = current == acpCameraManager::CAMERA_SPLINE || current == acpCameraManager::CAMERA_SCENE;
  return cameras->getCamera(own ? current : acpCameraManager::CAMERA_GAME);
}

}  // namespace

int TObjBase::s_iCountAllObj = 0;
// Counts every object ever made; unlike s_iCountAllObj, it is not lowered by the destructor.
int TObjBase::s_iCountAllObjSum = 0;
bool TObjBase::s_bTerminateAll = false;
bool TObjBase::s_bDrawAll = true;

TObjBase::TObjBase() : _acpTask<TObjBase>(LINK_GROUP_TAIL) { join(); }

TObjBase::TObjBase(ov::_sTask* after) : _acpTask<TObjBase>(LINK_AFTER, after) { join(); }

// Runs inside the base constructor, so the init called here is the base's own, even for a derived
// object. A derived class sets its values afterwards and overrides these defaults.
void TObjBase::join() {
  attachProc(_acpTaskManager::LEVEL_CALC, &TObjBase::calcBase);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TObjBase::drawBase);
  init();
  ++s_iCountAllObj;
  ++s_iCountAllObjSum;
}

TObjBase::~TObjBase() { --s_iCountAllObj; }

// Ends the tasks that are TObjBase objects, leaves others alone, and returns how many it ended.
// Three objects take four walks, the last of which finds none.
int TObjBase::endAll(ov::_sTaskManager* manager) {
  if (manager == nullptr || manager->pLeader == nullptr) return 0;
  int ended = 0;
  // The walk starts again after each end: a destructor may end or make
  // other tasks of the manager.
  for (bool again = true; again;) {
    again = false;
    for (u32 group = 0; group < manager->ulGroupCount && !again; ++group) {
      // A group's list runs up to the next group's leader, so the leader array needs one entry
      // beyond the last group.
      const ov::_sTask* end = &manager->pLeader[group + 1];
      for (ov::_sTask* task = manager->pLeader[group].pNext; task != nullptr && task != end; task = task->pNext) {
        if (dynamic_cast<TObjBase*>(task) == nullptr) continue;
        manager->terminateTask(task);
        ++ended;
        again = true;
        break;
      }
    }
  }
  return ended;
}

bool TObjBase::canCreate(const char* who) {
  if (_acpTaskManager::getCurrentTaskManagerPtr() != nullptr) return true;
  g_dbgConsole.errPrintf("%s: no game task manager to join\n", who);
  return false;
}

void TObjBase::init() {
  m_iRunMode = 0;
  // The task handle serves as the object's id, and the name is that number as text.
  m_iID = static_cast<int>(ulHandle);
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
  m_fAliveTime = kEndless;
  m_fAliveTimeAttachLost = 1.0f;
  m_bTerminate = false;
  m_eAttachMode = ATTACHMODE_END;
  m_bAttachLost = false;
  m_iAutoCamKind = -1;
  m_pAutoCamMatrix = nullptr;
  m_bAutoCamTimed = false;
  m_fAutoCamDelay = -1.0f;
  m_fAutoCamTime = -1.0f;
  m_bEndWithScene = false;
  m_bCalcOn = m_bCalcOnNow = true;
  m_bDrawOn = m_bDrawOnNow = true;
}

void TObjBase::procAttachCheck() {
  if (!m_bAttachLost) return;
  switch (m_eAttachMode) {
    case ATTACHMODE_NONE: break;
    case ATTACHMODE_LIFE:
      // The life is only ever shortened: with the default of 1 s, 5 s left becomes 1, 0.4 stays
      // 0.4, and an endless life becomes 1. The flag may stay set on later frames, since the life
      // is by then no longer above the limit and keeps running down. Endless needs its own test
      // because it is a marker, not a length.
      if (m_fAliveTime > m_fAliveTimeAttachLost || m_fAliveTime == kEndless) m_fAliveTime = m_fAliveTimeAttachLost;
      break;
    default: m_bTerminate = true; break;
  }
}

// Must be called once per calc, as each call uses up one step of life. The attach check comes
// first, so a loss noted last frame can end the object in this one.
bool TObjBase::alivetimer() {
  procAttachCheck();
  if (s_bTerminateAll) m_bTerminate = true;
  // Ends a scene-bound object as soon as a scene exists that is not idle.
  if (m_bEndWithScene && g_pFNScene != nullptr && !g_pFNScene->m_bIdle) m_bTerminate = true;
  if (!m_bTerminate) {
    // An endless life is matched by exact equality and is not counted down.
    if (m_fAliveTime == kEndless) return true;
    m_fAliveTime -= kStep;
    if (m_fAliveTime > 0.0f) return true;
    m_bTerminate = true;
  }
  // Reached by a request and by a life that ran out alike; the caller has to return on false.
  terminate();
  return false;
}

void TObjBase::calcBase() {
  // Keeps the switch as it stood at the start of the frame. calc is called whatever its value, so
  // an object that should pause must test it.
  m_bCalcOnNow = m_bCalcOn;
  calc();
  // In run modes 1 and 2 the switch drops after a single step, and the object stays off until it
  // is set again.
  if (m_iRunMode == 1 || m_iRunMode == 2) m_bCalcOn = false;
}

void TObjBase::drawBase() {
  m_bDrawOnNow = m_bDrawOn;
  draw();
  if (m_iRunMode == 1 || m_iRunMode == 2) m_bDrawOn = false;
}

// With timing on, the delay runs out first and sets no target; then the duration runs, with a
// target on each call. A delay of two steps and a duration of three give about two silent calls
// and three with a target. The default duration of -1 gives none.
void TObjBase::procAutoCamTarget(float weight) {
  if (m_pAutoCamMatrix == nullptr || m_iAutoCamKind <= 0) return;
  if (m_bAutoCamTimed) {
    if (m_fAutoCamDelay > 0.0f) {
      m_fAutoCamDelay -= kStep;
      return;
    }
    if (m_fAutoCamTime <= 0.0f) return;
    m_fAutoCamTime -= kStep;
  }
  const _sVector3d at = {m_pAutoCamMatrix->m[0][3], m_pAutoCamMatrix->m[1][3], m_pAutoCamMatrix->m[2][3]};
  vrbSetAutoCamTarget(at, weight, 0, m_iAutoCamKind);
}

ov::_sSceneManager* TObjBase::getSceneManager() {
  return g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager8 : nullptr;
}

acpCamera* TObjBase::getCamera(int index) {
  const acpCameraManager* cameras = g_pAcpMain != nullptr ? g_pAcpMain->m_pCameraManager : nullptr;
  return cameras != nullptr ? cameras->getCamera(index) : nullptr;
}

// Uses the camera the frame is seen through; the matrix argument is ignored, so the point must
// already be in world space.
void TObjBase::getProject(_sVector3d* out, const _sVector3d* in, const _sMatrix34*) {
  const acpCamera* camera = viewCamera();
  if (camera == nullptr) {
    *out = _sVector3d::zero;
    return;
  }
  const Viewport v = viewport();
  const _sVector3d view = acpCameraMath::transformPoint(camera->mtxView, *in);
  const ov::_sSerial::_sMatrix44& p = camera->mtxProj;
  float c[4];
  for (int r = 0; r < 4; ++r) c[r] = p.m[r][0] * view.x + p.m[r][1] * view.y + p.m[r][2] * view.z + p.m[r][3];
  // Holds the divisor off zero for a point in the camera plane; a tiny negative w becomes positive
  // here.
  if (std::fabs(c[3]) <= kEpsilon) c[3] = kEpsilon;
  out->x = (v.w / 2) * (c[0] / c[3]) + v.w / 2;
  // Clip y points up and screen y down, hence the minus sign. With a view 720 high, a ratio of 0.5
  // gives -180 + 360 = 180, above the middle.
  out->y = (v.h / 2) * (-c[1] / c[3]) + v.h / 2;
  // Keeps the sign of w, by which isInScreen rejects points behind the camera.
  out->z = c[3] / kDepthScale;
}

// Pixels covered by a length at the point's depth, measured with the game camera even while
// another camera is shown. With a 90 degree field of view, a height of 720 and a depth of 10,
// length 1 gives 360 / 10 = 36. A point behind the camera gives a negative result.
float TObjBase::getProjectLength(const _sVector3d* point, float length, const _sMatrix34* matrix) {
  const acpCamera* camera = getCamera(acpCameraManager::CAMERA_GAME);
  if (camera == nullptr) return 0.0f;
  const _sVector3d world = matrix != nullptr ? acpCameraMath::transformPoint(*matrix, *point) : *point;
  const _sVector3d view = acpCameraMath::transformPoint(camera->mtxView, world);
  // A point in the camera plane would divide by zero: the divisor is held
  // off zero as the projection holds clip w.
  float divisor = std::tan(camera->fFovY / 2) * -view.z;
  if (std::fabs(divisor) <= kEpsilon) divisor = kEpsilon;
  return length * (viewport().h / 2) / divisor;
}

// A positive margin pulls the edges inward and a negative one pushes them out: at a width of 1280
// from x = 0, a margin of 3 accepts x between 3 and 1277, and -100 accepts -100 to 1380. The edges
// themselves count as outside.
bool TObjBase::isInScreen(const _sVector3d& point, int marginX, int marginY) {
  _sVector3d s;
  getProject(&s, &point, &_sMatrix34::unit);
  if (s.z < 0.0f) return false;
  const Viewport v = viewport();
  const float mx = static_cast<float>(marginX), my = static_cast<float>(marginY);
  return v.x + mx < s.x && s.x < v.x + v.w - mx && v.y + my < s.y && s.y < v.y + v.h - my;
}

TObjBase* new_ObjBase(void*) {
  if (!TObjBase::canCreate("new_ObjBase")) return nullptr;
  TObjBase* made = new TObjBase;
  made->m_fAliveTime = kSpawnerLife;
  return made;
}
