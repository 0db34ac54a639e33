// The enemy base's projections between the world and the game view, its
// screen tests and the game view's layout coordinates.
#include <cmath>

#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/CameraMath.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

namespace {

constexpr f32 kEpsilonBaseScreen = 1.1920929e-7f;
constexpr f32 kDepthScale = 16777215.0f;  // clip w to the depth word's range
constexpr f32 kSpriteLines = 768.0f;      // the sprite space's reference height
constexpr f32 kMarginMax = 1.0e9f;        // widest margin of the sphere test, in pixels

// The main view's viewport; the window when there is no main view yet.
struct Viewport {
  // The size starts at 1 rather than 0 because it serves as a divisor when screen points are
  // turned back into world points.
  f32 x = 0, y = 0, w = 1, h = 1;
};
Viewport viewport() {
  s32 x = 0, y = 0, width = static_cast<s32>(ov::_sSystem::ulWindowSizeX),
      height = static_cast<s32>(ov::_sSystem::ulWindowSizeY);
  if (const ov::_sSceneManager* main = VRBEnemyBase::getSceneManager()) main->getViewport(&x, &y, &width, &height);
  // A size of zero or less, as a minimised window might give, becomes 1 to keep those divisions
  // finite.
  return {static_cast<f32>(x), static_cast<f32>(y), width > 0 ? static_cast<f32>(width) : 1.0f,
          height > 0 ? static_cast<f32>(height) : 1.0f};
}

_sVector3d transformBaseScreen(const _sMatrix34& m, const _sVector3d& p) { return acpCameraMath::transformPoint(m, p); }

// Reports a missing camera by number and still returns null; the callers must test it and give
// back their own neutral result.
acpCamera* cameraOrSay(int camera) {
  acpCamera* c = VRBEnemyBase::getCamera(camera);
  if (c == nullptr) g_dbgConsole.errPrintf("[VRBEnemyBase] there is no camera %d\n", camera);
  return c;
}

// A point through a camera: its camera-space position and its clip
// coordinates, with clip w held away from 0 (the sign is not kept).
struct Clip {
  _sVector3d view;
  f32 x, y, w;
};
Clip clipOf(const acpCamera& c, const _sVector3d& p) {
  Clip out;
  out.view = transformBaseScreen(c.mtxView, p);
  const _sMatrix44& m = c.mtxProj;
  f32 clip[4];
  for (int r = 0; r < 4; ++r) {
    // The point's fourth component is 1, so the last column is added as it stands.
    clip[r] = m.m[r][0] * out.view.x + m.m[r][1] * out.view.y + m.m[r][2] * out.view.z + m.m[r][3];
  }
  out.x = clip[0];
  out.y = clip[1];
  out.w = std::fabs(clip[3]) <= kEpsilonBaseScreen ? kEpsilonBaseScreen : clip[3];
  return out;
}

void project(_sVector3d* out, const acpCamera& c, const _sVector3d& p) {
  const Clip clip = clipOf(c, p);
  const Viewport v = viewport();
  // Maps -1..1 after the divide onto the viewport's width: 0.5 in a width of 800 gives 400 * 0.5 +
  // 400 = 600.
  out->x = (v.w / 2) * (clip.x / clip.w) + v.w / 2;
  // Screen y grows downward, so the sign flips: +1 lands on 0, the top edge.
  out->y = -(clip.y / clip.w) * (v.h / 2) + v.h / 2;
  // The camera looks along -z, so this is the distance ahead of it, negative for points behind.
  out->z = -clip.view.z;
}

}  // namespace

void VRBEnemyBase::getProjectXYZ(_sVector3d* out, const _sVector3d* in, int camera, const _sMatrix34*) {
  const acpCamera* c = cameraOrSay(camera);
  if (c == nullptr) {
    *out = _sVector3d::zero;
    return;
  }
  project(out, *c, *in);
}

void VRBEnemyBase::getProject(_sVector3d* out, const _sVector3d* in, int camera, const _sMatrix34*) {
  const acpCamera* c = cameraOrSay(camera);
  if (c == nullptr) {
    *out = _sVector3d::zero;
    return;
  }
  project(out, *c, *in);
  // Replaces the camera distance from project() with scaled clip w; x and y stay in viewport
  // pixels.
  out->z = clipOf(*c, *in).w / kDepthScale;
}

void VRBEnemyBase::getProjectSprite(_sVector3d* out, const _sVector3d* in, int camera, const _sMatrix34*) {
  const acpCamera* c = cameraOrSay(camera);
  if (c == nullptr) {
    *out = _sVector3d::zero;
    return;
  }
  const Clip clip = clipOf(*c, *in);
  const Viewport v = viewport();
  // The sprite space is 768 lines high and as wide as the camera's aspect asks, cut to a whole
  // number: 16:9 gives 1365.
  const f32 width = std::trunc(kSpriteLines * c->fAspect);
  out->x = (width / 2) * (clip.x / clip.w) + v.w / 2;
  out->y = -(clip.y / clip.w) * (kSpriteLines / 2) + v.h / 2;
  out->z = clip.w / kDepthScale;
}

// Turns a world length at the point's depth into pixels. With a viewport height of 600, a
// 90-degree field of view, depth 10 and radius 2, it gives 300 / 10 * 2 = 60. The matrix moves the
// point but does not scale the radius.
float VRBEnemyBase::getProjectLength(const _sVector3d* point, float radius, int camera, const _sMatrix34* m) {
  const acpCamera* c = cameraOrSay(camera);
  if (c == nullptr) return 0.0f;
  const _sVector3d q = m != nullptr ? transformBaseScreen(*m, *point) : *point;
  const f32 depth = -transformBaseScreen(c->mtxView, q).z;
  // A point in the camera plane has no finite projected size; 0 stands for it.
  if (std::fabs(depth) < kEpsilonBaseScreen) return 0.0f;
  const Viewport v = viewport();
  return std::fabs((v.h / 2) / (std::tan(c->fFovY / 2) * depth) * radius);
}

bool VRBEnemyBase::isInScreen(const _sVector3d* point, int marginX, int marginY, int camera, float radius) {
  _sVector3d s;
  getProjectXYZ(&s, point, camera, &_sMatrix34::unit);
  // Drops a sphere only when all of it is behind the camera plane: radius 2 at z = -1 goes on, at
  // z = -3 it fails.
  if (radius + s.z < 0) return false;
  const Viewport v = viewport();
  const f32 mx = static_cast<f32>(marginX), my = static_cast<f32>(marginY);
  // A positive margin narrows the accepted area and a negative one widens it. A point exactly on
  // the border is outside.
  return v.x + mx < s.x && s.x < v.x + v.w - mx && v.y + my < s.y && s.y < v.y + v.h - my;
}

bool VRBEnemyBase::isInScreen(const _sVector3d* point, float radius, int camera) {
  const acpCamera* c = cameraOrSay(camera);
  if (c == nullptr) return false;
  const f32 near = radius > c->fNear ? radius : c->fNear;
  const f32 dx = point->x - c->vPosition.x, dy = point->y - c->vPosition.y, dz = point->z - c->vPosition.z;
  // A camera inside the sphere, or nearer to the centre than the near plane, counts as seeing it
  // in every direction, since the projection says little at such distances.
  if (dx * dx + dy * dy + dz * dz < near * near) return true;
  f32 length = getProjectLength(point, radius, camera, &_sMatrix34::unit);
  if (length < kEpsilonBaseScreen) length = 0.0f;
  // A sphere nearly in the camera plane projects to an enormous radius; the
  // margin is held where an int can take it (the view then reaches far
  // past any screen either way).
  if (length > kMarginMax) length = kMarginMax;
  // The margin is negative so that the view grows by the projected radius: with 60 pixels, a
  // centre 50 pixels left of the edge still passes.
  const int margin = static_cast<int>(-length);
  return isInScreen(point, margin, margin, camera, radius);
}

bool VRBEnemyBase::dpLocate3D(const _sVector3d* point) {
  const ov::_sSceneManager* main = getSceneManager();
  if (main == nullptr) return false;
  _sVector3d s;
  main->getProject(&s, point, &_sMatrix34::unit);
  // Only the depth sign decides, so a point beside the visible area also passes.
  return s.z >= 0.0f;
}

void VRBEnemyBase::getUnProjectXYZ(_sVector3d* out, float x, float y, float depth, int camera, const _sMatrix34* m) {
  const acpCamera* c = cameraOrSay(camera);
  if (c == nullptr) {
    *out = _sVector3d::zero;
    return;
  }
  const Viewport v = viewport();
  const f32 t = std::tan(c->fFovY / 2);
  // Undoes the projection at a given distance ahead. The viewport centre gives x = y = 0; with a
  // 90-degree field of view and depth 10, the top edge gives y = 10.
  const _sVector3d local{depth * t * c->fAspect * (x - v.w / 2) / (v.w / 2), depth * t * (v.h / 2 - y) / (v.h / 2),
                         -depth};
  // The matrix acts in camera space, before the step to the world.
  const _sVector3d moved = m != nullptr ? transformBaseScreen(*m, local) : local;
  *out = transformBaseScreen(c->m_mtxViewInv, moved);
}

// Takes x and y in pixels and z as camera distance, the layout getProjectXYZ writes.
void VRBEnemyBase::getUnProjectXYZ(_sVector3d* out, const _sVector3d* in, int camera, const _sMatrix34* m) {
  getUnProjectXYZ(out, in->x, in->y, in->z, camera, m);
}

void VRBEnemyBase::getUnProject(_sVector3d* out, const _sVector3d* in, const _sMatrix34* m) {
  const acpCamera* current = gEnemyManager_getCam();
  const f32 range = current != nullptr ? current->fFar - current->fNear : 0.0f;
  // Here z is a fraction of the far-near range: with near 1 and far 1001, 0.5 becomes a depth of
  // 500 from the camera. With no current camera the depth is 0.
  getUnProjectXYZ(out, in->x, in->y, in->z * range, acpCameraManager::CAMERA_GAME, m);
}

// Depth counts from the camera position, without adding the near distance, and the game camera is
// always used.
void VRBEnemyBase::getUnProjectXYZFromNear(_sVector3d* out, float x, float y, float depth, const _sMatrix34* m) {
  getUnProjectXYZ(out, x, y, depth, acpCameraManager::CAMERA_GAME, m);
}

void VRBEnemyBase::getUnProjectXYZFromNear(_sVector3d* out, const _sVector3d* in, const _sMatrix34* m) {
  getUnProjectXYZ(out, in->x, in->y, in->z, acpCameraManager::CAMERA_GAME, m);
}

namespace {

// The lower bound first: a value below it becomes the bound, otherwise the
// smaller of the value and the upper bound.
f32 clampLowFirst(f32 value, f32 low, f32 high) { return value < low ? low : (value < high ? value : high); }

}  // namespace

// Moves the origin to the window's centre with y upward and holds the result margin pixels inside
// the edges. In an 800 by 600 window with margin 20, screen (790, 300) gives 390, held to 380, and
// y = 0. The margin should stay below both half sizes, or the bounds cross.
void VRBEnemyBase::toFenwirthRegion(_sVector3d* out, const _sVector3d* screen, float margin) {
  const f32 halfW = static_cast<f32>(ov::_sSystem::ulWindowSizeX) / 2;
  const f32 halfH = static_cast<f32>(ov::_sSystem::ulWindowSizeY) / 2;
  out->x = clampLowFirst(screen->x - halfW, -(halfW - margin), halfW - margin);
  out->y = clampLowFirst(halfH - screen->y, -(halfH - margin), halfH - margin);
  out->z = 0.0f;
}

// The whole window's width, which can differ from the main view's viewport used by the
// projections.
float VRBEnemyBase::getDrawSizeX() { return static_cast<f32>(ov::_sSystem::ulWindowSizeX); }

float VRBEnemyBase::getDrawSizeY() { return static_cast<f32>(ov::_sSystem::ulWindowSizeY); }
