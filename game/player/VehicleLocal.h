// What the vehicle's files share: angle units and the orientation matrix.
#pragma once

#include <cmath>

#include "engine/math/Matrix.h"
#include "game/shell/util/Angle.h"

namespace vehiclelocal {

// A full turn is 65536 angle units, so this is 65536 / 2π; a quarter turn of 1.5707963 rad comes
// out at about 16384 units.
inline constexpr f32 kRadToAngle = 10430.378f;
inline constexpr f32 kAngleToRad = 9.58738e-5f;

// Radians to angle units, truncated toward zero.
inline s32 toAngle(f32 radians) { return static_cast<s32>(radians * kRadToAngle); }

// Treats p as a column vector and adds the translation held in column 3, so the result is a point;
// a direction passed here would be shifted too.
inline ov::_sSerial::_sVector3d applyPoint(const ov::_sSerial::_sMatrix34& m, const ov::_sSerial::_sVector3d& p) {
  return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
          m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
          m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

// Ry(yaw) x Rx(pitch) x Rz(roll), translation zero.
inline ov::_sSerial::_sMatrix34 orientation(const acpAngle& a) {
  const f32 sy = std::sin(a.y * kAngleToRad), cy = std::cos(a.y * kAngleToRad);
  const f32 sx = std::sin(a.x * kAngleToRad), cx = std::cos(a.x * kAngleToRad);
  const f32 sz = std::sin(a.z * kAngleToRad), cz = std::cos(a.z * kAngleToRad);
  ov::_sSerial::_sMatrix34 r = ov::_sSerial::_sMatrix34::unit;
  // Ry x Rx is multiplied out by hand, leaving one product with the roll. With yaw 16384 and no
  // pitch or roll, local +z maps to +x.
  const f32 yx[3][3] = {{cy, sy * sx, sy * cx}, {0, cx, -sx}, {-sy, cy * sx, cy * cx}};
  const f32 rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = yx[i][0] * rz[0][j] + yx[i][1] * rz[1][j] + yx[i][2] * rz[2][j];
    r.m[i][3] = 0.0f;
  }
  return r;
}

}  // namespace vehiclelocal
