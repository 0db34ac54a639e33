// The transforms of draw submission: world, view and projection into the
// engine shader constants, and the projections built from the current scene
// manager (its camera of this frame, screen pixels, unprojected z).
#include "engine/runtime/System.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/ShaderConstant.h"

namespace ov {

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;

namespace {

// A size to divide by: a zero viewport or window counts as one pixel.
f32 divisor(s64 size) { return size > 0 ? static_cast<f32>(size) : 1.0f; }

// The rows (2/w, 0, 0, -1) and (0, -2/h, 0, 1): pixels with (0, 0) at the top
// left to clip space; the last row (0, 0, 0, 1).
_sMatrix44 pixelProjection(f32 width, f32 height) {
  _sMatrix44 p = _sMatrix44::unit;
  p.m[0][0] = 2.0f / width;
  p.m[0][3] = -1.0f;
  p.m[1][1] = -2.0f / height;
  p.m[1][3] = 1.0f;
  return p;
}

}  // namespace

void _sRender::setMatrix(const _sMatrix34& world, const _sMatrix34& view, const _sMatrix44& projection) {
  _sShaderConstant* c = getShaderConstant();
  if (c == nullptr) return;
  c->worldMatrix = world;
  c->viewMatrix = view;
  c->projectionMatrix = projection;
  c->worldInverseMatrix.setInverse34(world);
}

void _sRender::setViewProjMatrix(const _sMatrix44& viewProjection, _sCamera::PROJ_KIND) {
  _sShaderConstant* c = getShaderConstant();
  if (c == nullptr) return;
  c->worldMatrix = _sMatrix34::unit;
  c->viewMatrix = _sMatrix34::unit;
  c->worldInverseMatrix = _sMatrix34::unit;
  c->projectionMatrix = viewProjection;
}

void _sRender::setViewProjMatrix(const _sMatrix34& view, const _sMatrix44& projection, _sCamera::PROJ_KIND kind) {
  _sMatrix44 viewProjection;
  viewProjection.setMul(projection, view);
  setViewProjMatrix(viewProjection, kind);
}

void _sRender::setProjectCameraMatrix() {
  const _sSceneManager* m = _sSceneManager::getCurrent();
  if (m == nullptr) return;
  if (m->isOrthoProjectionCamera() && m->isEnableOrthoScale()) {
    setMatrix(m->mtxOrthoScale, m->mtxView, m->mtxProj);
  } else {
    setViewProjMatrix(m->mtxViewProj, _sCamera::PROJ_PERSPECTIVE);
  }
}

void _sRender::set2DScreenMatrix() {
  const _sSceneManager* m = _sSceneManager::getCurrent();
  const f32 width = divisor(m != nullptr ? m->viewport.width : _sSystem::ulWindowSizeX);
  const f32 height = divisor(m != nullptr ? m->viewport.height : _sSystem::ulWindowSizeY);
  _sMatrix44 p = pixelProjection(width, height);
  p.m[2][2] = 2.0f;
  p.m[2][3] = -1.0f;
  if (m != nullptr && m->isEnableOrthoScale()) {
    setMatrix(m->mtxOrthoScaleScreen, _sMatrix34::unit, p);
  } else {
    setViewProjMatrix(p, _sCamera::PROJ_ORTHO);
  }
}

void _sRender::setUnprojectZViewMatrix() {
  const _sSceneManager* m = _sSceneManager::getCurrent();
  if (m == nullptr) return;
  _sMatrix44 p = pixelProjection(divisor(_sSystem::ulWindowSizeX), divisor(_sSystem::ulWindowSizeY));
  const f32 n = m->fNear, f = m->fFar;
  p.m[2][2] = 2.0f / (f - n);
  p.m[2][3] = (n + f) / (f - n);
  setViewProjMatrix(p, _sCamera::PROJ_ORTHO);
}

void _sRender::setUnprojectZWorldMatrix() {
  const _sSceneManager* m = _sSceneManager::getCurrent();
  if (m == nullptr) return;
  _sMatrix44 p = pixelProjection(divisor(_sSystem::ulWindowSizeX), divisor(_sSystem::ulWindowSizeY));
  const f32 f = m->fFar;
  p.m[2][2] = -1.0f / f;
  p.m[2][3] = -m->mtxView.m[2][3] / f;
  setViewProjMatrix(p, _sCamera::PROJ_ORTHO);
}

}  // namespace ov
