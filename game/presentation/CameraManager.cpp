/*
 * Owns the cameras, tracks which one is requested, and holds the projection maths they share.
 * initParam fits the design frame to the window, and the manager's init then runs each camera's
 * own init on those values. During a frame, exec updates the active cameras and derives the
 * matrices that others read, such as the ride camera's shakes one frame later, while attach hands
 * cameras to the render layers. select and leaveDebug change the indices and active flags that
 * steer both.
 */
#include "game/presentation/CameraManager.h"

#include <cmath>

#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/CameraDebug.h"
#include "game/presentation/CameraEvent.h"
#include "game/presentation/CameraGame.h"
#include "game/presentation/CameraShadow.h"
#include "game/presentation/CameraSpline.h"
#include "game/presentation/RenderLayers.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/DebugContext.h"
#include "game/shell/util/Rotation.h"
#include "platform/arcade/input/Interface.h"

using ov::_sSceneManager;
using ov::_sSystem;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

namespace {

constexpr f32 kEpsilon = 1.1920929e-7f;
// The design frame: 1360 x 768, pi/4 high (a half-angle of pi/8) and as wide
// as its aspect makes it. The game view is the whole window, and the camera
// shows the design frame whole in it: a window up to the design's aspect (the
// 4:3 ones) keeps its horizontal angle and sees more above and below; a wider
// one (the cabinet's 2048 x 768 wide screen) keeps its vertical angle and
// sees more at the sides, as the 2D layouts keep their height there. Holding
// the horizontal angle in the wide window would narrow the vertical one to
// 31 degrees and put the riders' arms, placed for the design frame, out of
// the picture.
constexpr double kBaseHalfAngle = 0.39269909262657166;
constexpr double kDesignAspect = 1.7708333730697632;
constexpr f32 kNear = 0.1f;
constexpr f32 kFar = 6000.0f;

// Width and height of scene manager 1's viewport (the window's without it),
// never 0.
void screenSize(f32* width, f32* height) {
  s32 w = static_cast<s32>(_sSystem::ulWindowSizeX), h = static_cast<s32>(_sSystem::ulWindowSizeY);
  if (const _sSceneManager* m = _sSceneManager::get(1)) {
    s32 x = 0, y = 0;
    m->getViewport(&x, &y, &w, &h);
  }
  *width = w > 0 ? static_cast<f32>(w) : 1.0f;
  *height = h > 0 ? static_cast<f32>(h) : 1.0f;
}

// projection x view x model applied to the point, with w kept off zero.
void clip(const acpCamera& camera, const _sVector3d* in, const _sMatrix34* model, f32 c[4]) {
  _sMatrix44 viewModel;
  viewModel.setMul(camera.mtxView, model != nullptr ? *model : _sMatrix34::unit);
  const _sMatrix44 m = camera.mtxProj * viewModel;
  const f32 p[4] = {in->x, in->y, in->z, 1.0f};
  for (int r = 0; r < 4; ++r) c[r] = m.m[r][0] * p[0] + m.m[r][1] * p[1] + m.m[r][2] * p[2] + m.m[r][3] * p[3];
  // The replacement is positive whatever the sign was. A larger negative w is kept, so such a
  // point comes out of the callers with x and y mirrored and a negative z.
  if (std::fabs(c[3]) <= kEpsilon) c[3] = kEpsilon;
}

// The camera-to-world transform of a view: the rotation's adjugate over its
// determinant (identity when the determinant is not above kEpsilon: a
// degenerate or mirrored view), and the translation -(R^-1 t).
_sMatrix34 inverseView(const _sMatrix34& v) {
  const auto& m = v.m;
  const f32 det = m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0] + m[0][2] * m[1][0] * m[2][1] -
                  m[0][0] * m[1][2] * m[2][1] - m[0][1] * m[1][0] * m[2][2] - m[0][2] * m[1][1] * m[2][0];
  _sMatrix34 out = _sMatrix34::unit;
  // For a pure rotation the determinant is 1 and the adjugate equals the transpose; dividing by
  // the determinant also undoes a scale.
  if (det > kEpsilon) {
    const f32 k = 1.0f / det;
    out.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * k;
    out.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    out.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    out.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * k;
    out.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    out.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    out.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * k;
    out.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    out.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
  }
  for (int r = 0; r < 3; ++r) {
    // Needs the finished rotation in out. With an identity rotation and t = (0, 0, -5) the camera
    // sits at (0, 0, 5).
    out.m[r][3] = -(out.m[r][0] * m[0][3] + out.m[r][1] * m[1][3] + out.m[r][2] * m[2][3]);
  }
  return out;
}

}  // namespace

void acpCamera::initParam() {
  m_fAspect = static_cast<f32>(_sSystem::ulWindowSizeX) / static_cast<f32>(_sSystem::ulWindowSizeY);
  // A 2048 x 768 window has aspect 2.667: the vertical angle stays 45 degrees and the horizontal
  // half-angle is atan(0.4142 x 2.667), about 48 degrees.
  if (m_fAspect > kDesignAspect) {
    m_fFovY = static_cast<f32>(2.0 * kBaseHalfAngle);
    m_fHalfAngleH = static_cast<f32>(std::atan(std::tan(kBaseHalfAngle) * m_fAspect));
  } else {
    // At 1024 x 768 the horizontal half-angle stays at the design frame's 36.3 degrees, and the
    // vertical angle opens to 2 x atan(0.7335 / 1.3333), about 57.6 degrees.
    m_fHalfAngleH = static_cast<f32>(std::atan(std::tan(kBaseHalfAngle) * kDesignAspect));
    m_fFovY = static_cast<f32>(2.0 * std::atan(std::tan(static_cast<double>(m_fHalfAngleH)) / m_fAspect));
  }
  m_fNear = kNear;
  m_fFar = kFar;
  m_mtxViewInv = _sMatrix34::unit;
  setPerspective(m_fFovY, m_fAspect, m_fNear, kFar);
  vPosition = _sVector3d::zero;
  vTarget = _sVector3d::unitNZ;
  vUp = _sVector3d::unitPY;
  vDirection = _sVector3d::unitNZ;
  mtxView = _sMatrix34::unit;
  mtxProj = _sMatrix44::unit;
  eProjKind = PROJ_PERSPECTIVE;
  for (auto& plane : vPlane) plane = ov::_sSerial::_sVector4d::zero;
}

void acpCamera::getProject(_sVector3d* out, const _sVector3d* in, const _sMatrix34* model) const {
  f32 c[4];
  clip(*this, in, model, c);
  f32 w, h;
  screenSize(&w, &h);
  // Maps -1..1 to 0..w, with y negated because the screen counts downward. In a 1360 x 768
  // viewport (0.5, 0.5) lands on (1020, 192).
  out->x = w * 0.5f * (c[0] / c[3]) + w * 0.5f;
  out->y = h * 0.5f * (-c[1] / c[3]) + h * 0.5f;
  out->z = c[3] / 16777215.0f;
}

void acpCamera::getProjectSprite(_sVector3d* out, const _sVector3d* in, const _sMatrix34* model) const {
  f32 c[4];
  clip(*this, in, model, c);
  f32 w, h;
  screenSize(&w, &h);
  // The sprite width is cut to a whole number: aspect 1.5 gives 1152. Only the centre comes from
  // the viewport, so in one 1080 high the top of the view lies at y = 540 - 384 = 156.
  const f32 k = static_cast<f32>(static_cast<s32>(768.0f * fAspect));
  out->x = k * 0.5f * (c[0] / c[3]) + w * 0.5f;
  out->y = (-c[1] / c[3]) * 384.0f + h * 0.5f;
  out->z = c[3] / 16777215.0f;
}

void acpCamera::getUnProject(_sVector3d* out, const _sVector3d* in, const _sMatrix34*) const {
  f32 w, h;
  screenSize(&w, &h);
  const f32 n[4] = {in->x / w * 2.0f - 1.0f, -in->y / h * 2.0f + 1.0f, 0.0f, 1.0f};
  _sMatrix44 inverse;
  inverse.setMul(mtxProj, mtxView);
  inverse.setInverse44(inverse);
  f32 p[4];
  for (int r = 0; r < 4; ++r) {
    p[r] = inverse.m[r][0] * n[0] + inverse.m[r][1] * n[1] + inverse.m[r][2] * n[2] + inverse.m[r][3] * n[3];
  }
  if (p[3] != 0.0f) {
    for (int r = 0; r < 3; ++r) p[r] /= p[3];
  }
  f32 d[3] = {p[0] - vPosition.x, p[1] - vPosition.y, p[2] - vPosition.z};
  const f32 length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // A point exactly on the camera position has no direction; d then stays zero and the depth
  // fraction has no effect.
  if (length > 0.0f) {
    for (f32& v : d) v /= length;
  }
  const f32 distance = (fFar - fNear) * in->z;
  *out = {p[0] + d[0] * distance, p[1] + d[1] * distance, p[2] + d[2] * distance};
}

// Uses the perspective values stored by initParam, so that has to run first. vUp is not reset here
// and keeps its last value.
void acpCameraFixed::init() {
  vPosition = _sVector3d::zero;
  vTarget = {0.0f, 0.0f, -50.0f};
  vDirection = _sVector3d::unitNZ;
  setPerspective(m_fFovY, m_fAspect, m_fNear, m_fFar);
  setLookAt();
  updateViewFrustum();
}

// CameraGame.cpp casts slot 2 to acpCameraGame without a check, so the class created for that slot
// must match. The cameras need the manager's init before use.
acpCameraManager::acpCameraManager() {
  m_pCamera[CAMERA_DEBUG] = new acpCameraDebug;
  m_pCamera[CAMERA_NORM] = new acpCameraNorm;
  m_pCamera[CAMERA_GAME] = new acpCameraGame;
  m_pCamera[CAMERA_SPLINE] = new acpCameraSpline;
  m_pCamera[CAMERA_GAME_EVENT] = new acpCameraGameEvent;
  m_pCamera[CAMERA_SCENE] = new acpCameraScene;
  m_pCamera[CAMERA_SHADOW] = new acpCameraShadow;
}

acpCameraManager::~acpCameraManager() {
  for (acpCamera*& camera : m_pCamera) {
    delete camera;
    camera = nullptr;
  }
}

void acpCameraManager::init() {
  m_iPrevIndex = m_iRequestIndex = m_iCurrentIndex = CAMERA_NORM;
  for (acpCamera* camera : m_pCamera) {
    // initParam comes first because the init methods read the stored perspective. Slot 1 is
    // requested, yet its active flag stays 0, so it does not run until something activates it.
    camera->initParam();
    camera->m_iActive = 0;
    camera->init();
    camera->m_mtxViewInv = _sMatrix34::unit;
    camera->m_mtxViewProj = _sMatrix44::unit;
    camera->m_mtxViewProjInv = _sMatrix44::unit;
  }
}

void acpCameraManager::exec() {
  for (acpCamera* camera : m_pCamera) {
    if (camera->m_iActive != 1) continue;
    camera->exec();
    camera->m_mtxViewInv = inverseView(camera->mtxView);
    camera->m_mtxViewProj.setMul(camera->mtxProj, camera->mtxView);
    camera->m_mtxViewProjInv = calcInverse44(camera->m_mtxViewProj);
    acpGetRotYXZ(&camera->m_mtxViewInv, camera->m_vAngle);
  }

  if (g_ctxDebug.m_bDebugCameraPad && _sInterface::checkStsOn(kDebugPort, kDebugHold) &&
      _sInterface::checkTrgOn(kDebugPort, kDebugPress)) {
    if (m_iRequestIndex != CAMERA_DEBUG) {
      // The old camera is not deactivated, so it goes on updating behind the debug view and is up
      // to date when leaveDebug returns to it.
      select(CAMERA_DEBUG, false, true);
    } else {
      leaveDebug();
    }
  }
  if (g_ctxDebug.m_bDebugCameraCtrl) {
    if (!g_ctxDebug.m_bDebugCameraOn && m_iRequestIndex == CAMERA_DEBUG) {
      leaveDebug();
    } else if (g_ctxDebug.m_bDebugCameraOn && m_iRequestIndex != CAMERA_DEBUG) {
      select(CAMERA_DEBUG, false, true);
    }
  }
}

void acpCameraManager::attach() {
  if (g_pSceneManager == nullptr) return;
  _sSceneManager* const* layer = g_pSceneManager->m_pSceneManager;
  for (int l : {2, 5, 3, 4}) {
    if (layer[l] != nullptr) layer[l]->attachCamera(m_pCamera[CAMERA_NORM]);
  }
  // Uses the requested index, not m_iCurrentIndex; getCamera guards the lookup because the index
  // fields are public.
  if (acpCamera* requested = getCamera(m_iRequestIndex)) {
    for (int l : {10, 8}) {
      if (layer[l] != nullptr) layer[l]->attachCamera(requested);
    }
  }
  if (layer[11] != nullptr) layer[11]->attachCamera(m_pCamera[CAMERA_SHADOW]);
}

// The order matters. The previous index is written before init because acpCameraGameEvent::init
// reads it, and the old flag is cleared before the new one is set, so reselecting the same slot
// leaves it active.
void acpCameraManager::select(s32 slot, bool deactivate, bool fresh) {
  acpCamera* next = getCamera(slot);
  if (next == nullptr) return;
  acpCamera* old = getCamera(m_iRequestIndex);
  m_iPrevIndex = m_iRequestIndex;
  if (deactivate && old != nullptr) old->m_iActive = 0;
  m_iRequestIndex = slot;
  if (fresh) next->init();
  next->m_iActive = 1;
}

// m_iPrevIndex has to be read before it is overwritten. Going from slot 2 to debug leaves previous
// 2 and requested 0; leaving gives requested 2 and previous 0. The camera returned to resumes
// without init, so its state is kept.
void acpCameraManager::leaveDebug() {
  m_pCamera[CAMERA_DEBUG]->m_iActive = 0;
  m_iRequestIndex = m_iPrevIndex;
  m_iPrevIndex = CAMERA_DEBUG;
  if (acpCamera* back = getCamera(m_iRequestIndex)) back->m_iActive = 1;
}

acpCamera* acpCameraManager::getCamera(s32 slot) const {
  return slot >= 0 && slot < CAMERA_NUM ? m_pCamera[slot] : nullptr;
}

acpCameraManager* acpCameraManager::getMain() { return g_pAcpMain != nullptr ? g_pAcpMain->m_pCameraManager : nullptr; }
