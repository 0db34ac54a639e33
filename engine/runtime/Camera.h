// _sCamera: a view and a projection. The owner sets the eye position, target
// and up vector and calls setLookAt for the view matrix; a projection setter
// fills the projection; updateViewFrustum turns the recorded field of view,
// aspect, near and far into six world-space planes that isVisible culls
// bounding spheres against.
//
// Conventions: points are column vectors (p' = M p); camera space looks down
// -Z with +Y up; the renderer draws with mtxProj x mtxView. Angles are in
// radians, distances in world units.
//
// The camera validates nothing: the owner keeps position and target apart, an
// up vector off the line of sight, near != far, a non-zero aspect, and sets a
// perspective before relying on the planes (they describe the perspective
// frustum of the recorded field of view and aspect whatever the kind).
//
// Thread rules: none; a camera belongs to its owner's thread.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

namespace ov {

class _sCamera {
 public:
  enum PROJ_KIND : u32 {
    PROJ_PERSPECTIVE = 0,
    PROJ_ORTHO = 1,
  };
  enum PLANE : u32 { PLANE_NEAR, PLANE_FAR, PLANE_LEFT, PLANE_RIGHT, PLANE_BOTTOM, PLANE_TOP, PLANE_COUNT };

  virtual ~_sCamera() = default;

  // mtxView from vPosition, vTarget and vUp (zero up means +Y). The frustum
  // planes stay as they are.
  void setLookAt();
  // Records all four values and sets the kind to perspective. A field of
  // view of 0 or not finite makes no projection (it divides by its
  // tangent): the camera keeps its projection and values, and reports the
  // first such call on the console.
  void setPerspective(f32 fovY, f32 aspect, f32 nearZ, f32 farZ);
  // Records near and far and sets the kind to orthographic; the field of view
  // and aspect keep their values.
  void setOrtho(f32 bottom, f32 top, f32 left, f32 right, f32 nearZ, f32 farZ);
  // A perspective of explicit bounds at the near distance, in the argument
  // order of setOrtho. Records near and far; the kind becomes perspective.
  void setFrustum(f32 bottom, f32 top, f32 left, f32 right, f32 nearZ, f32 farZ);
  // A perspective whose centre is shifted: x spans -w(1 - offsetX) to
  // w(1 + offsetX) and y -h(1 - offsetY) to h(1 + offsetY) at the near
  // distance, h = near tan(fovY / 2), w = h aspect. Records every argument.
  void setPerspectiveOffsetCenter(f32 fovY, f32 aspect, f32 nearZ, f32 farZ, f32 offsetX, f32 offsetY);
  // vPlane from fFovY, fAspect, fNear, fFar, mtxView and vPosition.
  void updateViewFrustum();
  // False when the sphere (centre, radius) lies wholly outside one plane; a
  // sphere whose surface only touches a plane from outside is outside.
  bool isVisible(const _sSerial::_sVector4d* sphere) const;

  _sSerial::_sMatrix34 mtxView = _sSerial::_sMatrix34::unit;
  _sSerial::_sMatrix44 mtxProj = _sSerial::_sMatrix44::unit;
  PROJ_KIND eProjKind = PROJ_PERSPECTIVE;
  _sSerial::_sVector3d vPosition = _sSerial::_sVector3d::zero;
  _sSerial::_sVector3d vTarget = _sSerial::_sVector3d::zero;
  _sSerial::_sVector3d vUp = _sSerial::_sVector3d::zero;
  // Kept by the owner; setLookAt leaves it (lights take it as their direction).
  _sSerial::_sVector3d vDirection = _sSerial::_sVector3d::unitNZ;
  f32 fNear = 0;
  f32 fFar = 0;
  f32 fOffsetX = 0;
  f32 fOffsetY = 0;
  // (a, b, c, d): a point is inside when a x + b y + c z + d >= 0.
  _sSerial::_sVector4d vPlane[PLANE_COUNT] = {};
  f32 fFovY = -1;
  f32 fAspect = -1;

 private:
  void setPerspectiveDepth(f32 nearZ, f32 farZ);

  bool m_refusedFov = false;  // a refused field of view was reported
};

}  // namespace ov
