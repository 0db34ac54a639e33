#include "game/presentation/ShadowProjection.h"

#include <cmath>

using ov::_sSerial::_sMatrix44;
using ov::_sSerial::_sVector3d;

namespace {

constexpr f32 kEpsilon3ShadowProjection = 1.1920929e-7f * 1.1920929e-7f * 1.1920929e-7f;

_sVector3d normalized(const _sVector3d& v) { return v / length(v); }

// The rotation part of a matrix applied to a vector.
_sVector3d rotate(const _sMatrix44& m, const _sVector3d& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

// The first three rows of m applied to the point (w 1); no division.
_sVector3d transform(const _sMatrix44& m, const _sVector3d& p) {
  return rotate(m, p) + _sVector3d{m.m[0][3], m.m[1][3], m.m[2][3]};
}

_sMatrix44 rows(const _sVector3d& x, f32 tx, const _sVector3d& y, f32 ty, const _sVector3d& z, f32 tz) {
  _sMatrix44 m = _sMatrix44::unit;
  const _sVector3d* axes[3] = {&x, &y, &z};
  const f32 t[3] = {tx, ty, tz};
  for (int r = 0; r < 3; ++r) m.m[r][0] = axes[r]->x, m.m[r][1] = axes[r]->y, m.m[r][2] = axes[r]->z, m.m[r][3] = t[r];
  return m;
}

// The orthographic step of both fits: x and y of the box to [-1, 1], z by
// the given row.
_sMatrix44 ortho(const vrbBoundingBox& box, f32 zScale, f32 zOffset) {
  const f32 x0 = box.vMin.x, x1 = box.vMax.x, y0 = box.vMin.y, y1 = box.vMax.y;
  _sMatrix44 m = _sMatrix44::unit;
  m.m[0][0] = 2.0f / (x1 - x0);
  m.m[0][3] = -(x1 + x0) / (x1 - x0);
  m.m[1][1] = 2.0f / (y1 - y0);
  m.m[1][3] = -(y1 + y0) / (y1 - y0);
  m.m[2][2] = zScale;
  m.m[2][3] = zOffset;
  return m;
}

// Every corner of every listed box, in list order, into the scratch buffer
// through `map`; their bounds.
template <class Map>
vrbBoundingBox casterBox(const vrbBoxList& boxes, Map map) {
  vrbBoundingBox box;
  s32 n = 0;
  for (s32 b = 0; b < boxes.m_iCount && b < vrbBoxList::kMaxBoxes; ++b) {
    for (const _sVector3d& p : boxes.m_pBox[b].vPoint) {
      shadowCasterRecieverBuf[n] = map(p);
      box.merge(shadowCasterRecieverBuf[n++]);
    }
  }
  return box;
}

}  // namespace

_sMatrix44 BuildOrthoShadowProjectionMatrix(const _sMatrix44& view, const _sVector3d& light, const vrbBoxList& boxes,
                                            f32 aspect, f32 fov) {
  const _sVector3d le = rotate(view, light);
  vrbBoundingBox viewBox;
  viewBox.vMin = {-100.0f * aspect * fov, -100.0f * fov, -50.0f};
  viewBox.vMax = {100.0f * aspect * fov, 100.0f * fov, -0.1f};
  vrbBoundingBox casters = casterBox(boxes, [](const _sVector3d& p) { return p; });
  viewBox.merge(casters.vMin);
  viewBox.merge(casters.vMax);
  const _sVector3d centre = (viewBox.vMin + viewBox.vMax) * 0.5f;

  f32 t = 0;
  casters.Intersect(&t, centre, le);
  const _sVector3d eye = centre - 2.0f * t * le;
  const _sVector3d up = std::fabs(le.y) > 0.99f ? _sVector3d{0, 0, -1} : _sVector3d{0, 1, 0};
  const _sVector3d z = normalized(eye - centre);
  const _sVector3d x = normalized(cross(up, z));
  const _sVector3d y = cross(z, x);
  const _sMatrix44 lightView = rows(x, -dot(x, eye), y, -dot(y, eye), z, -dot(z, eye));

  XFormBoundingBox(&viewBox, &viewBox, &lightView);
  XFormBoundingBox(&casters, &casters, &lightView);
  const f32 n = std::fabs(casters.vMin.z), m = std::fabs(casters.vMax.z);
  return ortho(viewBox, -2.0f / (n - m), -(n + m) / (n - m)) * lightView;
}

_sMatrix44 calcTSMProjectionMatrix(const _sMatrix44& projection, const _sMatrix44& view, const _sVector3d& light,
                                   const vrbBoxList& boxes) {
  // 1. The frustum's corners, far plane first.
  vrbFrustum frustum;
  frustum.set(projection);
  _sVector3d corner[8];
  static constexpr int kOrder[8] = {1, 3, 5, 7, 0, 2, 4, 6};
  for (int i = 0; i < 8; ++i) corner[i] = frustum.vCorner[kOrder[i]];

  // 2. Light space: looking along the light, the view axis projected on y.
  const _sVector3d up = rotate(view, light);
  const _sVector3d left = normalized(cross(up, _sVector3d{0, 0, -1}));
  const _sVector3d viewAxis = cross(up, left);
  _sMatrix44 q = rows(left, 0, viewAxis, 0, -up, 0);

  // 3. The frustum and the boxes in light space.
  for (_sVector3d& c : corner) c = transform(q, c);
  vrbBoundingBox frustumBox(corner, 8);
  const vrbBoundingBox casters = casterBox(boxes, [&q](const _sVector3d& p) { return transform(q, p); });

  // 4. Everything in front of the light: z below -0.1.
  f32 zmin = std::fmin(casters.vMin.z, frustumBox.vMin.z);
  f32 zmax = std::fmax(frustumBox.vMax.z, casters.vMax.z);
  if (zmax >= 0) {
    const f32 shift = -0.1f - zmax;
    _sMatrix44 move = _sMatrix44::unit;
    move.m[2][3] = shift;
    q = move * q;
    for (_sVector3d& c : corner) c.z += shift;
    frustumBox = vrbBoundingBox(corner, 8);
    zmin = zmin - zmax - 0.1f;
    zmax = -0.1f;
  }

  // 5. The orthographic step.
  const _sMatrix44 o = ortho(frustumBox, -2.0f / (zmax - zmin), (zmax + zmin) / (zmax - zmin));
  for (_sVector3d& c : corner) c = transform(o, c);

  // 6. The centre line from the near centre to the far centre along x.
  f32 nx = 0, ny = 0, fx = 0, fy = 0;
  for (int i = 0; i < 4; ++i) fx += corner[i].x, fy += corner[i].y, nx += corner[i + 4].x, ny += corner[i + 4].y;
  const f32 mx = (nx * 0.25f + fx * 0.25f) * 0.5f, my = (ny * 0.25f + fy * 0.25f) * 0.5f;
  f32 vx = fx * 0.25f - mx, vy = fy * 0.25f - my;
  const f32 vl = std::sqrt(vx * vx + vy * vy);
  vx /= vl, vy /= vl;
  _sMatrix44 a = _sMatrix44::unit;
  a.m[0][0] = vx, a.m[0][1] = -vy, a.m[0][3] = -(vx * mx - vy * my);
  a.m[1][0] = vy, a.m[1][1] = vx, a.m[1][3] = -(vy * mx + vx * my);
  for (_sVector3d& c : corner) c = transform(a, c);
  const vrbBoundingBox line(corner, 8);
  const f32 x0 = line.vMin.x, x1 = line.vMax.x, y0 = line.vMin.y, y1 = line.vMax.y;

  // 7. Into the unit square.
  const f32 sx = 1.0f / std::fmax(std::fabs(x0), std::fabs(x1));
  const f32 sy = 1.0f / std::fmax(std::fabs(y0), std::fabs(y1));
  _sMatrix44 scale = _sMatrix44::unit;
  scale.m[0][0] = sx, scale.m[1][1] = sy;
  a = scale * a;

  // 8. The projection centre beyond the near end.
  const f32 lambda = sx * x1 - sx * x0;
  const f32 delta = 0.28f * lambda;
  const f32 eta = lambda * delta * 0.39999998f / (1.6f * lambda - 2.0f * delta);
  const f32 q0 = sx * x1 + eta;

  // 9. The widest opening of the corners seen from the centre, as slopes
  // y / x in the frame of step 10, whose x runs from the centre towards the
  // far end (q - x): the shear and the perspective below centre and scale
  // that opening. (Measured along x - q instead, the slopes change sign,
  // the shear doubles the asymmetry and corners leave the map.)
  f32 rmin = 1e32f, rmax = -1e32f;
  for (const _sVector3d& c : corner) {
    const f32 X = q0 - sx * c.x, Y = sy * c.y;
    if (std::fabs(X) < kEpsilon3ShadowProjection || std::fabs(Y) < kEpsilon3ShadowProjection) continue;
    const f32 r = Y / X;
    rmin = std::fmin(rmin, r), rmax = std::fmax(rmax, r);
  }

  // 10 to 13. Centre to the origin, x turned towards the far end; shear the
  // opening symmetric; the perspective; x from [0, 1] to [-1, 1].
  _sMatrix44 t2 = _sMatrix44::unit;
  t2.m[0][0] = -1, t2.m[0][3] = q0;
  a = t2 * a;
  const f32 s = (std::fabs(rmin) + rmax) * 0.5f - rmax;
  _sMatrix44 k = _sMatrix44::unit;
  k.m[1][0] = s;
  a = k * a;
  _sMatrix44 n = _sMatrix44::zero;
  n.m[0][0] = (lambda + eta) / lambda;
  n.m[0][3] = -eta * (lambda + eta) / lambda;
  n.m[1][1] = 1.0f / (rmax + s);
  n.m[2][2] = 1.0f / (((frustumBox.vMax.z - frustumBox.vMin.z) / (sy * y1 - sy * y0)) * (rmax + s));
  n.m[3][0] = 1;
  a = n * a;
  _sMatrix44 g = _sMatrix44::unit;
  g.m[0][0] = 2, g.m[0][3] = -1;
  a = g * a;

  // 14.
  return a * o * q;
}
