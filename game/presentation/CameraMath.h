// Small vector and matrix steps the game cameras share. Matrices rotate
// column vectors (p' = M p); binary angles are 65536 units to a turn.
// Header only; any thread.
#pragma once

#include <cmath>

#include "base/platform/Types.h"
#include "engine/math/Math2.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

struct acpCameraMath {
  using _sMatrix34 = ov::_sSerial::_sMatrix34;
  using _sVector3d = ov::_sSerial::_sVector3d;

// Radians of a binary angle as the cameras convert it: units x pi / 32768,
// no wrapping.
static f32 binaryToRadians(s32 units) { return static_cast<f32>(units) * 3.0517578125e-05f * ov::_sMath::PI; }

// m x p with m's translation.
static _sVector3d transformPoint(const _sMatrix34& m, const _sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

// m x v without the translation.
static _sVector3d rotate(const _sMatrix34& m, const _sVector3d& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
          m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

static _sVector3d column(const _sMatrix34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }
static _sVector3d row(const _sMatrix34& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

// v of unit length; a zero (or not finite) length leaves v as it is, so a
// degenerate view never turns into NaN.
static _sVector3d normalize(const _sVector3d& v) {
  const f32 l = ov::_sSerial::length(v);
  return l > 0.0f && std::isfinite(l) ? v / l : v;
}

// m := m x RotY(yaw) x RotX(pitch), radians; the translation column stays.
static void turnYawPitch(_sMatrix34& m, f32 yaw, f32 pitch) {
  const f32 cy = std::cos(yaw), sy = std::sin(yaw);
  const f32 cp = std::cos(pitch), sp = std::sin(pitch);
  for (auto& r : m.m) {
    const f32 a = r[0], b = r[2];
    r[0] = cy * a - sy * b;
    r[2] = sy * a + cy * b;
    const f32 c = r[1], d = r[2];
    r[1] = cp * c + sp * d;
    r[2] = -sp * c + cp * d;
  }
}

// The unit direction of a view turned by yaw and pitch (radians) from -z:
// (-cos(pitch) sin(yaw), sin(pitch), -cos(pitch) cos(yaw)).
static _sVector3d viewDirection(f32 pitch, f32 yaw) {
  return {-std::cos(pitch) * std::sin(yaw), std::sin(pitch), -std::cos(pitch) * std::cos(yaw)};
}

};
