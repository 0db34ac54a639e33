/*
 * Holds one render layer's set-up: its slot in the _sScene table, its packet list, and the camera,
 * viewport, clear and fog values the draw reads later. After initialize has claimed a slot,
 * beginPacketList empties the list each frame and copies the camera into the manager. The
 * projection helpers and the draw work from that copy, so camera and viewport must be set before
 * it runs. Fog setters store their values and go through updateFog, which derives the scale and
 * bias. A static object at the end gives _sScene the terminate step for its shutdown.
 */
#include "engine/runtime/scene/SceneManager.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"

namespace ov {

using _sSerial::_sColor8;
using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;
using _sSerial::_sVector3d;

namespace {

constexpr f32 kEpsilon = 1.1920929e-7f;

}  // namespace

void _sSceneManager::initialize(u32 number) {
  if (number == 0) {
    // A request for 0 means a search from 1 up, so slot 0 is never taken here. With slots 1 and 2
    // filled and 3 free, number becomes 3; with all filled it stays 0, which the test after the
    // loop treats as failure.
    for (u32 n = 1; n < _sScene::kSceneManagers; ++n) {
      if (_sScene::pSceneManagerList[n] == nullptr) {
        number = n;
        break;
      }
    }
    if (number == 0) {
      _sDebug::putConsole("[_sSceneManager] err: initialize() finds no free number.");
      return;
    }
  } else if (number >= _sScene::kSceneManagers) {
    _sDebug::putConsole("[_sSceneManager] err: initialize() number %u is outside 0..%u.", number,
                        _sScene::kSceneManagers - 1);
    return;
  }
  // Registered before under another number: that slot is given up.
  if ((ulFlags & FLAG_REGISTERED) != 0 && ulNumber != number && get(ulNumber) == this) eraseSceneManager(ulNumber);
  // The slot is overwritten even when another manager holds it. That manager keeps its old number,
  // which is why terminate and the destructor compare the slot with this before erasing it.
  entrySceneManager(number, this);
  ulNumber = number;
  ulFlags |= FLAG_REGISTERED;

  if (pPacketList == nullptr) createPacketList(kDefaultPacketCapacity);

  const s32 width = static_cast<s32>(_sSystem::ulWindowSizeX);
  const s32 height = static_cast<s32>(_sSystem::ulWindowSizeY);
  viewport = {0, 0, width, height, -1, -1};
  colBackground = _sColor8(kDefaultColor);
  colFog = _sColor8(kDefaultColor);
  pShadowMapSceneManager = nullptr;
  bForcedPunchThrough = false;
  ulForcedPunchThroughThreshold = 0;
  eFogKind = _sScene::FOG_NONE;
  fFogDensity = 0;
  fFogNear = 0;
  fFogFar = 1.0f;
  fFogScale = 1.0f;
  fFogBias = -1.0f;
  for (u32& s : ulScissor) s = 0;
#define OV_SCENE_MANAGER_SWITCH_OFF(Name, member) member = 0;
  OV_SCENE_MANAGER_DISABLE_SWITCHES(OV_SCENE_MANAGER_SWITCH_OFF)
#undef OV_SCENE_MANAGER_SWITCH_OFF
  ulOrthoScaleWidth = _sSystem::ulWindowSizeX;
  ulOrthoScaleHeight = _sSystem::ulWindowSizeY;
  // Other bits, such as FLAG_NO_SORT or FLAG_WIRE_FRAME, keep their state through a repeated
  // initialize, as do the attached camera, buffers and callbacks.
  ulFlags |= FLAG_CLEAR_COLOR | FLAG_CLEAR_DEPTH | FLAG_CLEAR_STENCIL;
  ulFlags &= ~(FLAG_FOG | FLAG_DITHER);
}

_sSceneManager::~_sSceneManager() {
  delete[] pPacketList;
  if (ulNumber < _sScene::kSceneManagers && get(ulNumber) == this) eraseSceneManager(ulNumber);
}

// The slot test needs the old ulNumber, so the number is reset last. Dropping the occlusion query
// destroys a GL object, so the GL context must still be current here.
void _sSceneManager::terminate() {
  destroyPacketList();
  setOcclusionQuery(false);
  ulFlags &= ~FLAG_REGISTERED;
  if (get(ulNumber) == this) eraseSceneManager(ulNumber);
  ulNumber = 0;
}

_sSceneManager* _sSceneManager::get(u32 number) {
  return number < _sScene::kSceneManagers ? _sScene::pSceneManagerList[number] : nullptr;
}

void _sSceneManager::entrySceneManager(u32 number, _sSceneManager* manager) {
  if (number < _sScene::kSceneManagers) _sScene::pSceneManagerList[number] = manager;
}

void _sSceneManager::eraseSceneManager(u32 number) { entrySceneManager(number, nullptr); }

void _sSceneManager::createPacketList(u32 capacity) {
  destroyPacketList();
  if (capacity == 0) return;
  pPacketList = new scenePacket*[capacity]();
  ulPacketCapacity = pPacketList != nullptr ? capacity : 0;
}

void _sSceneManager::destroyPacketList() {
  delete[] pPacketList;
  pPacketList = nullptr;
  ulPacketCapacity = 0;
  ulPacketCount = 0;
  ulMarkerCount = 0;
}

void _sSceneManager::beginPacketList() {
  // This runs before the begun test, so a repeated call throws away the packets queued so far but
  // keeps the first call's snapshot. initializePacketList must clear the flag before a new
  // snapshot can be taken.
  for (u32 i = 0; i < ulPacketCapacity; ++i) pPacketList[i] = nullptr;
  ulPacketCount = 0;
  ulMarkerCount = 0;
  if (isBeginPacketList()) {
    _sDebug::putConsole("warning: _sSceneManager::beginPacketList() unnecessary call.");
    return;
  }
  takeCameraSnapshot();
  computeOrthoScale();
  ulFlags |= FLAG_BEGUN;
}

void _sSceneManager::takeCameraSnapshot() {
  if (pCamera == nullptr) {
    _sDebug::putConsole("[_sSceneManager] err: beginPacketList() of manager %u without a camera.", ulNumber);
    return;
  }
  // Copies let the camera change while queued packets are still drawn with the view of their own
  // frame. mtxViewProj applies the view to a point first, then the projection.
  mtxView = pCamera->mtxView;
  mtxProj = pCamera->mtxProj;
  mtxViewProj.setMul(mtxProj, mtxView);
  vCameraPosition = pCamera->vPosition;
  vCameraDirection = pCamera->vDirection;
  fNear = pCamera->fNear;
  fFar = pCamera->fFar;
}

// Content made for the design size is scaled to the viewport's height and
// centred horizontally.
void _sSceneManager::computeOrthoScale() {
  if (ulOrthoScaleHeight == 0 || viewport.height <= 0) {
    mtxOrthoScale = mtxOrthoScaleScreen = _sMatrix34::unit;
    return;
  }
  // With a 1280 x 720 design and a 1440 x 1080 viewport, s is 1.5 and 960 design units are
  // visible, so tx is -(1280 - 960) / 2 = -160. The design centre 640 lands on (640 - 160) x 1.5 =
  // 720, the viewport's middle. The early return above keeps s, a divisor here, from being 0.
  const f32 s = static_cast<f32>(viewport.height) / static_cast<f32>(ulOrthoScaleHeight);
  const f32 tx = -(static_cast<f32>(ulOrthoScaleWidth) - static_cast<f32>(viewport.width) / s) / 2;
  mtxOrthoScale = {{{s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, 1, 0}}};
  const _sMatrix34 shift{{{1, 0, 0, tx}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
  mtxOrthoScaleScreen.setMul(mtxOrthoScale, shift);
}

void _sSceneManager::attachDepthBuffer(_sSerial::_sTexture* texture, bool depthOnly) {
  pDepthBuffer = texture;
  setFlag(FLAG_DEPTH_ONLY, texture != nullptr && depthOnly);
}

void _sSceneManager::attachFrameBuffer(_sSceneFrameBuffer* frameBuffer) {
  pFrameBuffer = frameBuffer;
  if (frameBuffer == nullptr) return;
  viewport.targetWidth = static_cast<s32>(frameBuffer->getWidth());
  viewport.targetHeight = static_cast<s32>(frameBuffer->getHeight());
}

// This resets the target size, so with a frame buffer the order matters: call it first and
// attachFrameBuffer after, or frameHeight falls back to the window's height.
void _sSceneManager::setViewport(s32 x, s32 y, s32 width, s32 height) {
  viewport = {x, y, width, height, -1, -1};
}

void _sSceneManager::setViewport(const _sViewport* v) {
  if (v != nullptr) viewport = *v;
}

void _sSceneManager::getViewport(_sViewport* v) const {
  if (v != nullptr) *v = viewport;
}

s32 _sSceneManager::frameHeight() const {
  return viewport.targetHeight == -1 ? static_cast<s32>(_sSystem::ulWindowSizeY) : viewport.targetHeight;
}

void _sSceneManager::getViewport(s32* x, s32* y, s32* width, s32* height) const {
  if (x != nullptr) *x = viewport.x;
  // In a target 720 high, a viewport at y 100 with height 200 gives 720 - 100 - 200 = 420.
  if (y != nullptr) *y = frameHeight() - viewport.y - viewport.height;
  if (width != nullptr) *width = viewport.width;
  if (height != nullptr) *height = viewport.height;
}

void _sSceneManager::setScissor(u32 left, u32 bottom, u32 widthReduction, u32 heightReduction) {
  ulScissor[0] = left;
  ulScissor[1] = bottom;
  ulScissor[2] = widthReduction;
  ulScissor[3] = heightReduction;
}

void _sSceneManager::getScissor(u32* left, u32* bottom, u32* widthReduction, u32* heightReduction) const {
  u32* out[4] = {left, bottom, widthReduction, heightReduction};
  for (int i = 0; i < 4; ++i) {
    if (out[i] != nullptr) *out[i] = ulScissor[i];
  }
}

void _sSceneManager::setViewportClearMode(bool clearColor, bool clearDepth, _sColor8 color) {
  setFlag(FLAG_CLEAR_COLOR, clearColor);
  setFlag(FLAG_CLEAR_DEPTH, clearDepth);
  colBackground = color;
}

void _sSceneManager::setCopyClearMode(bool on, _sColor8 color) {
  setFlag(FLAG_COPY_CLEAR, on);
  colCopyClear = color;
}

void _sSceneManager::setOrthoScaleWindowSize(u32 width, u32 height) {
  ulOrthoScaleWidth = width;
  ulOrthoScaleHeight = height;
}

// A perspective projection has 0 in this element, an orthographic one 1. Before the first snapshot
// the unit matrix makes the answer true.
bool _sSceneManager::isOrthoProjectionCamera() const { return mtxProj.m[3][3] > kEpsilon; }

void _sSceneManager::setFog(_sScene::FOG_KIND kind, f32 density, f32 fogNear, f32 fogFar, _sColor8 color) {
  eFogKind = kind;
  fFogDensity = density;
  fFogNear = fogNear;
  fFogFar = fogFar;
  colFog = color;
  updateFog();
}

void _sSceneManager::getFog(_sScene::FOG_KIND* kind, f32* density, f32* fogNear, f32* fogFar,
                            _sColor8* color) const {
  if (kind != nullptr) *kind = eFogKind;
  if (density != nullptr) *density = fFogDensity;
  if (fogNear != nullptr) *fogNear = fFogNear;
  if (fogFar != nullptr) *fogFar = fFogFar;
  if (color != nullptr) *color = colFog;
}

void _sSceneManager::setFogType(_sScene::FOG_KIND kind) {
  eFogKind = kind;
  updateFog();
}

void _sSceneManager::setFogDensity(f32 density) {
  fFogDensity = density;
  updateFog();
}

void _sSceneManager::setFogNear(f32 fogNear) {
  fFogNear = fogNear;
  updateFog();
}

void _sSceneManager::setFogFar(f32 fogFar) {
  fFogFar = fogFar;
  updateFog();
}

void _sSceneManager::setFogColor(_sColor8 color) {
  colFog = color;
  updateFog();
}

void _sSceneManager::updateFog() {
  if (fFogFar == fFogNear) fFogFar = 0.1f;
  // Scale + bias x distance is 1 at near and 0 at far: near 10 and far 110 give 1.1 and -0.01, so
  // distance 10 yields 1 and distance 110 yields 0.
  fFogScale = fFogFar / (fFogFar - fFogNear);
  fFogBias = -1.0f / (fFogFar - fFogNear);
  setFlag(FLAG_FOG, eFogKind != _sScene::FOG_NONE);
}

void _sSceneManager::getProject(_sVector3d* out, const _sVector3d* in, const _sMatrix34* world) const {
  if (out == nullptr || in == nullptr) return;
  const _sMatrix34& w = world != nullptr ? *world : _sMatrix34::unit;
  const f32 p[4] = {w.m[0][0] * in->x + w.m[0][1] * in->y + w.m[0][2] * in->z + w.m[0][3],
                    w.m[1][0] * in->x + w.m[1][1] * in->y + w.m[1][2] * in->z + w.m[1][3],
                    w.m[2][0] * in->x + w.m[2][1] * in->y + w.m[2][2] * in->z + w.m[2][3], 1.0f};
  f32 clip[4];
  for (int r = 0; r < 4; ++r) {
    clip[r] = mtxViewProj.m[r][0] * p[0] + mtxViewProj.m[r][1] * p[1] + mtxViewProj.m[r][2] * p[2] +
              mtxViewProj.m[r][3] * p[3];
  }
  f32 cw = clip[3];
  // A point in the camera's plane has w near 0; the small positive value keeps the divisions below
  // finite.
  if (std::fabs(cw) <= kEpsilon) cw = kEpsilon;
  const f32 halfWidth = static_cast<f32>(viewport.width) / 2;
  const f32 halfHeight = static_cast<f32>(viewport.height) / 2;
  // In a 1920 x 1080 viewport, a normalised (0.5, 0.5) becomes x = 480 + 960 = 1440 and y = -270 +
  // 540 = 270; y is negated because pixels count downwards. The viewport's own x and y are not
  // added.
  out->x = clip[0] / cw * halfWidth + halfWidth;
  out->y = -clip[1] / cw * halfHeight + halfHeight;
  out->z = cw / 16777215.0f;
}

void _sSceneManager::getUnProject(_sVector3d* out, const _sVector3d* in, const _sMatrix34*) const {
  if (out == nullptr || in == nullptr) return;
  // This undoes getProject's mapping: pixel (1440, 270) of 1920 x 1080 gives back (0.5, 0.5). The
  // viewport's width and height must not be 0.
  const f32 ndc[4] = {2 * in->x / static_cast<f32>(viewport.width) - 1,
                      1 - 2 * in->y / static_cast<f32>(viewport.height), 0, 1};
  _sMatrix44 inverse;
  inverse.setInverse44(mtxViewProj);
  f32 p[4];
  for (int r = 0; r < 4; ++r) {
    p[r] = inverse.m[r][0] * ndc[0] + inverse.m[r][1] * ndc[1] + inverse.m[r][2] * ndc[2] +
           inverse.m[r][3] * ndc[3];
  }
  const _sVector3d point{p[0] / p[3], p[1] / p[3], p[2] / p[3]};
  _sVector3d direction = point - vCameraPosition;
  const f32 length = _sSerial::length(direction);
  // A point at the camera itself has no direction, so the zero vector is kept and the result is
  // that point. Otherwise in->z is a fraction of far - near, a different scale from the z that
  // getProject returns.
  if (length > 0) direction /= length;
  *out = point + direction * ((fFar - fNear) * in->z);
}

void _sSceneManager::createDepthList(u32) {
  _sDebug::putConsole("[_sSceneManager] warning: createDepthList() is removed. use createPacketList().");
}

void _sSceneManager::destroyDepthList() {
  _sDebug::putConsole("[_sSceneManager] warning: destroyDepthList() is removed. use destroyPacketList().");
}

void _sSceneManager::initializeDepthList() {
  _sDebug::putConsole("[_sSceneManager] warning: initializeDepthList() is removed. use initializePacketList().");
}

void _sSceneManager::setDepthSortNumber(u32) {
  _sDebug::putConsole("[_sSceneManager] warning: setDepthSortNumber() is removed. its unnecessary function.");
}

u32 _sSceneManager::getDepthSortNumber() {
  _sDebug::putConsole("[_sSceneManager] warning: getDepthSortNumber() is removed. its unnecessary function.");
  return 0;
}

namespace {

// The scene (engine/runtime) sits below the managers: it ends those still
// registered at its shutdown through this step.
struct ShutdownInstaller {
  ShutdownInstaller() {
    // The constructor runs during static initialisation, so no set-up call is needed. The step
    // only terminates a manager; it does not delete it.
    _sScene::setSceneManagerRelease([](_sSceneManager* manager) { manager->terminate(); });
  }
} g_shutdownInstaller;

}  // namespace

}  // namespace ov
