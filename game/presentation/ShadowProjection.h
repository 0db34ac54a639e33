// The two fits of the shadow map's projection to a view: both take the
// view's box list (regions given in view axes, camera at the origin) and a
// light direction in world axes, and give a 4 x 4 matrix from view space to
// the shadow map's clip space.
//
// - BuildOrthoShadowProjectionMatrix: an orthographic light view around a
//   box of about +-50 times the view's width and height in front of the
//   camera and the listed boxes; for a light nearly along the view axis.
// - calcTSMProjectionMatrix: a trapezoidal shadow map. The view frustum and
//   the boxes seen along the light are fitted orthographically, then warped
//   by a perspective in light space that spends more of the map on the near
//   end of the view (the near end at the trapezoid's short side, the focus
//   at 80 % of the way back).
//
// Degenerate input (empty boxes, a light along the view axis for the
// trapezoid) can give a matrix with non-finite elements; the caller checks.
//
// Main thread only: both use shadowCasterRecieverBuf as scratch.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/presentation/ShadowGeometry.h"

// view: the camera's view (last row 0 0 0 1); light: its direction of
// travel; aspect and fov: the camera's (vertical, radians).
ov::_sSerial::_sMatrix44 BuildOrthoShadowProjectionMatrix(const ov::_sSerial::_sMatrix44& view,
                                                          const ov::_sSerial::_sVector3d& light,
                                                          const vrbBoxList& boxes, f32 aspect, f32 fov);

// projection: the view's perspective (its frustum is fitted).
ov::_sSerial::_sMatrix44 calcTSMProjectionMatrix(const ov::_sSerial::_sMatrix44& projection,
                                                 const ov::_sSerial::_sMatrix44& view,
                                                 const ov::_sSerial::_sVector3d& light, const vrbBoxList& boxes);
