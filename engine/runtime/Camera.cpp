/*
 * Builds view and projection matrices element by element and culls spheres against six planes.
 * Each perspective setter goes through setPerspectiveDepth, which clears mtxProj before rows 0 and
 * 1 are filled. updateViewFrustum works from the recorded field of view, aspect, near and far plus
 * mtxView and vPosition, not from mtxProj. isVisible reads just the stored planes, so after the
 * eye moves, setLookAt and then updateViewFrustum must run before culling.
 */
#include "engine/runtime/Camera.h"

#include <cmath>

#include "base/platform/Platform.h"

namespace ov {

using _sSerial::_sVector3d;
using _sSerial::_sVector4d;

namespace {

_sVector3d normalize(const _sVector3d& v) { return v / std::sqrt(_sSerial::lengthSq(v)); }

}  // namespace

void _sCamera::setLookAt() {
  const _sVector3d up = vUp == _sVector3d::zero ? _sVector3d::unitPY : vUp;
  // Eye (0, 0, 5), target at the origin and zero up give z = (0, 0, 1), x = (1, 0, 0) and m[2][3]
  // = -5.
  const _sVector3d z = normalize(vPosition - vTarget);  // the camera's back axis
  const _sVector3d x = normalize(_sSerial::cross(up, z));
  // Already unit length, since z and x are perpendicular unit vectors.
  const _sVector3d y = _sSerial::cross(z, x);
  const _sVector3d* axes[3] = {&x, &y, &z};
  for (int r = 0; r < 3; ++r) {
    const _sVector3d& a = *axes[r];
    mtxView.m[r][0] = a.x;
    mtxView.m[r][1] = a.y;
    mtxView.m[r][2] = a.z;
    mtxView.m[r][3] = -_sSerial::dot(a, vPosition);
  }
}

void _sCamera::setPerspective(f32 fovY, f32 aspect, f32 nearZ, f32 farZ) {
  // Tested before setPerspectiveDepth, which would already have wiped the matrix to be kept.
  if (fovY == 0 || !std::isfinite(fovY)) {
    if (!m_refusedFov) {
      vud::Platform::diagnosis(vud::EL_ERROR, "[_sCamera] err: field of view %g refused, the projection is kept.\n",
                               static_cast<double>(fovY));
    }
    m_refusedFov = true;
    return;
  }
  const f32 t = std::tan(fovY / 2);
  setPerspectiveDepth(nearZ, farZ);
  mtxProj.m[0][0] = 1 / t / aspect;
  mtxProj.m[1][1] = 1 / t;
  fFovY = fovY;
  fAspect = aspect;
}

void _sCamera::setOrtho(f32 bottom, f32 top, f32 left, f32 right, f32 nearZ, f32 farZ) {
  mtxProj = _sSerial::_sMatrix44::zero;
  // Left 0 and right 640 give scale 2 / 640 and shift -1, so x = 640 lands on 1.
  mtxProj.m[0][0] = 2 / (right - left);
  mtxProj.m[0][3] = -(right + left) / (right - left);
  mtxProj.m[1][1] = 2 / (top - bottom);
  mtxProj.m[1][3] = -(top + bottom) / (top - bottom);
  mtxProj.m[2][2] = -2 / (farZ - nearZ);
  mtxProj.m[2][3] = -(farZ + nearZ) / (farZ - nearZ);
  mtxProj.m[3][3] = 1;
  fNear = nearZ;
  fFar = farZ;
  eProjKind = PROJ_ORTHO;
}

// Every perspective shares the depth rows; the setters fill rows 0 and 1.
void _sCamera::setPerspectiveDepth(f32 nearZ, f32 farZ) {
  mtxProj = _sSerial::_sMatrix44::zero;
  // Near 1 and far 3 give -2 and -3 here; after the divide by w = -z, depth -1 maps to -1 and
  // depth -3 to 1.
  mtxProj.m[2][2] = (farZ + nearZ) / (nearZ - farZ);
  mtxProj.m[2][3] = 2 * farZ * nearZ / (nearZ - farZ);
  mtxProj.m[3][2] = -1;
  fNear = nearZ;
  fFar = farZ;
  eProjKind = PROJ_PERSPECTIVE;
}

// The general perspective of bounds at the near distance; with symmetric
// bounds it is the matrix of setPerspective.
void _sCamera::setFrustum(f32 bottom, f32 top, f32 left, f32 right, f32 nearZ, f32 farZ) {
  setPerspectiveDepth(nearZ, farZ);
  mtxProj.m[0][0] = 2 * nearZ / (right - left);
  mtxProj.m[0][2] = (right + left) / (right - left);
  mtxProj.m[1][1] = 2 * nearZ / (top - bottom);
  mtxProj.m[1][2] = (top + bottom) / (top - bottom);
}

void _sCamera::setPerspectiveOffsetCenter(f32 fovY, f32 aspect, f32 nearZ, f32 farZ, f32 offsetX,
                                          f32 offsetY) {
  const f32 h = nearZ * std::tan(fovY / 2);
  const f32 w = h * aspect;
  // The width stays 2w whatever the offset, so the scale is that of setPerspective and offsetX
  // itself ends up in m[0][2].
  setFrustum(-h * (1 - offsetY), h * (1 + offsetY), -w * (1 - offsetX), w * (1 + offsetX), nearZ, farZ);
  // setFrustum does not record these, and updateViewFrustum needs them.
  fFovY = fovY;
  fAspect = aspect;
  fOffsetX = offsetX;
  fOffsetY = offsetY;
}

void _sCamera::updateViewFrustum() {
  const f32 k = 1 / std::tan(fFovY / 2);
  // s and e make the side normals unit length, so that isVisible can compare plane distances with
  // a radius.
  const f32 s = std::sqrt(k * k + fAspect * fAspect);
  const f32 e = std::sqrt(1 + k * k);
  const _sVector4d camera[PLANE_COUNT] = {
      {0, 0, -1, -fNear},           {0, 0, 1, fFar},
      {k / s, 0, -fAspect / s, 0},  {-k / s, 0, -fAspect / s, 0},
      {0, k / e, -1 / e, 0},        {0, -k / e, -1 / e, 0},
  };

  // The inverse of the view's rotation part.
  _sSerial::_sMatrix34 inverse;
  inverse.setInverse34(mtxView);
  const auto& r = inverse.m;

  // Camera-space plane (n, d) becomes (R n, d - (R n).position) in the world.
  for (u32 p = 0; p < PLANE_COUNT; ++p) {
    const _sVector4d& c = camera[p];
    const _sVector3d n = {r[0][0] * c.x + r[0][1] * c.y + r[0][2] * c.z,
                          r[1][0] * c.x + r[1][1] * c.y + r[1][2] * c.z,
                          r[2][0] * c.x + r[2][1] * c.y + r[2][2] * c.z};
    vPlane[p] = {n.x, n.y, n.z, c.w - _sSerial::dot(n, vPosition)};
  }
}

bool _sCamera::isVisible(const _sSerial::_sVector4d* sphere) const {
  for (const _sVector4d& p : vPlane) {
    // Being outside one plane is enough to reject. A sphere near a frustum corner can pass all six
    // tests without touching the frustum, so true means "possibly visible".
    if (-sphere->w >= p.x * sphere->x + p.y * sphere->y + p.z * sphere->z + p.w) return false;
  }
  return true;
}

}  // namespace ov
