// The movement kinds: how the vehicle body and the riders' eye move around
// the course point each frame.
//
// The ground kinds (walk, jeep, boat, elephant) land on the ground below the
// course point and hang the body on four damped corner springs whose
// points give the pitch and roll; the boat floats on two crossing waves; the
// tube swings like a pendulum in its channel; the climb sways in a fixed
// cycle; the jeep and the boat move the eye with where the game camera
// looks; the helicopter and the elephant blend the eye between seats. The
// boat, the tube and the helicopter leave their wakes through the layout
// table each frame.
#include <cmath>
#include <numbers>

#include "anim/SceneObject.h"
#include "game/collision/CollisionManager.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Vehicle.h"
#include "game/player/VehicleLocal.h"
#include "game/presentation/CameraGame.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/debug/DebugContext.h"
#include "game/shell/util/FloatCheck.h"
#include "platform/arcade/game/System.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using vehiclelocal::applyPoint;
using vehiclelocal::orientation;
using vehiclelocal::toAngle;

const f32 acpVehicle::colli_offset[7][4][3] = {
    // The walk's rear pair sits on its front pair: it has no pitch.
    {{2, 0, 2}, {-2, 0, 2}, {2, 0, 2}, {-2, 0, 2}},
    {{9, 0, 13}, {-9, 0, 13}, {9, 0, -17}, {-9, 0, -17}},
    {{6, 0, 35}, {-6, 0, 35}, {6, 0, -20}, {-6, 0, -20}},
    {{1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1}},
    {{0.8f, 0, 0.8f}, {-0.8f, 0, 0.8f}, {0.8f, 0, -0.8f}, {-0.8f, 0, -0.8f}},
    {{6, 0, 20}, {-6, 0, 20}, {6, 0, -20}, {-6, 0, -20}},
    {{3, 0, 3}, {-3, 0, 3}, {3, 0, -3}, {-3, 0, -3}},
};

namespace {

constexpr f32 kPi = std::numbers::pi_v<f32>;
constexpr s32 kMaskLand = 0x8100;     // land and the camera's land
constexpr s32 kMaskSolid = 0xA100;    // adds the enemies' land
constexpr s32 kMaskWater = 0xB100;    // adds the water

// The corner table of a kind; a kind outside the table walks.
const f32 (*cornersOf(s32 kind))[3] { return acpVehicle::colli_offset[kind >= 0 && kind < 7 ? kind : 0]; }

// The game camera's yaw as a quotient of half a turn, 0 without a camera.
f32 cameraYawQuotient() {
  const acpCameraManager* cameras = acpCameraManager::getMain();
  const auto* game = cameras != nullptr
                         ? static_cast<const acpCameraGame*>(cameras->getCamera(acpCameraManager::CAMERA_GAME))
                         : nullptr;
  if (game == nullptr) return 0.0f;
  return static_cast<f32>(static_cast<s16>(game->m_angle.y)) / 32767.0f;
}

// The corner's probe: the hit height, or false without a hit.
bool probe(VRBCollisionCheckModule& check, const _sVector3d& corner, f32* h) {
  if (check.getCollisionV({corner.x, corner.y + 20.0f, corner.z}) == 0) return false;
  *h = vrbGetColliPosRef()->y;
  return true;
}

// One damped spring update from the corner's lift o.
f32 spring(f32 o, f32 k, f32 d, f32& height, f32& speed) {
  if (o < height) height = o;
  height = std::fmin(6.0f, std::fmax(-6.0f, height));
  speed = (speed - height * k) * d;
  height += speed;
  return height;
}

}  // namespace

f32 vrbVehicleStepBob(f32 speed, f32 divisor, f32 amplitude, f32* phase) {
  if (!(std::fabs(speed) > 0.01f)) {
    *phase = 0.0f;
    return 0.0f;
  }
  *phase = std::fmod(std::fabs(speed) / divisor + *phase, 1.0f);
  f32 t = *phase;
  if (t > 0.5f) t = std::fmin(1.0f, (t - 0.5f) * 1.2f + 0.5f);
  return amplitude * std::sin(t * kPi);
}

_sVector3d vrbVehicleLookEye(bool boat, f32 s, int screenMode) {
  if (FloatValueIsNaN(s)) s = 0.0f;
  const f32 a = std::fabs(s), r = 1.0f - a;
  _sVector3d eye;
  eye.z = boat ? a * 55.0f - 23.0f : a * 15.0f - 15.5f;
  if (!boat) {
    eye.y = r >= 0.18f ? 20.0f : r < 0.05f ? 23.0f : 23.0f - ((r - 0.05f) / 0.13f) * 3.0f;
  } else {
    const bool wide = screenMode == 0;
    if (a < 0.04f) {
      eye.y = 14.0f;
    } else if (a < 0.14f) {
      eye.y = 14.0f - ((a - 0.04f) / 0.1f) * (wide ? 6.0f : 5.0f);
    } else if (r >= 0.14f) {
      eye.y = wide ? 8.0f : 9.0f;
    } else if (r < 0.03f) {
      eye.y = 10.0f;
    } else {
      eye.y = 10.0f - ((r - 0.03f) / 0.11f) * (wide ? 2.0f : 1.0f);
    }
  }
  const f32 x = boat ? 5.5f : 6.0f;
  if (a < 0.1f) {
    eye.x = (s / 0.1f) * -x;
  } else if (s > 0.0f) {
    eye.x = s < 0.92f ? -x : (1.0f - (s - 0.92f) / 0.08f) * -x;
  } else {
    eye.x = s > -0.92f ? x : ((s + 0.92f) / 0.08f + 1.0f) * x;
  }
  return eye;
}

void acpVehicle::suspension(f32 k, f32 d, f32 f, _sVector3d corners[4]) {
  const f32(*table)[3] = cornersOf(m_iKind);
  f32 sum = 0.0f;
  for (int i = 0; i < 4; ++i) {
    _sVector3d c = applyPoint(m_mtxWorld, {table[i][0], table[i][1], table[i][2]}) + m_vPos;
    f32 o = 0.0f, h = 0.0f;
    if (probe(m_CheckModule, c, &h)) {
      if (FloatValueIsNaN(h)) h = c.y;
      if (c.y < h) {
        o = c.y - h;
        c.y = h;
      }
    }
    c.y += spring(o, k, d, m_fSpringHeight[i], m_fSpringSpeed[i]);
    sum += m_fSpringHeight[i];
    corners[i] = c;
  }
  m_vPos.y += sum * f;
}

void acpVehicle::groundPitchRoll(const _sVector3d c[4]) {
  const _sVector3d v = (c[0] - c[2]) * 0.5f + (c[1] - c[3]) * 0.5f;
  const _sVector3d w = (c[0] - c[1]) * 0.5f + (c[2] - c[3]) * 0.5f;
  // Into the heading frame: minus the yaw about the vertical axis.
  const f32 yaw = m_angle.y * vehiclelocal::kAngleToRad;
  const f32 cy = std::cos(yaw), sy = std::sin(yaw);
  const f32 vz = sy * v.x + cy * v.z;
  const f32 wx = cy * w.x - sy * w.z;
  m_angle.x = m_iKind == KIND_WALK ? 0 : toAngle(std::atan2(-v.y, vz));
  m_angle.z = toAngle(std::atan2(w.y, wx));
}

void acpVehicle::eyeBlend(f32 step) {
  if (m_fPhase2 < 1.0f) {
    m_fPhase2 += step;
  } else {
    m_fPhase2 = 1.0f;
  }
  m_vEyeOffset = m_vEyeStart * (1.0f - m_fPhase2) + m_vEyeTarget * m_fPhase2;
}

void acpVehicle::calc_walk(int) {
  m_vEyeOffset.x = m_vEyeOffset.z = 0.0f;
  if (m_iSubMode != m_iSubModeLast) m_iSubModeLast = m_iSubMode;
  f32 height = 16.0f, divisor = 3.0f, amplitude = 2.0f;
  switch (m_iSubMode) {
    case 1: height = 16.0f, divisor = 4.0f, amplitude = 5.0f; break;
    case 3: height = 10.0f, divisor = 3.0f, amplitude = 2.0f; break;
    case 4: height = 10.0f, divisor = 2.0f, amplitude = 0.5f; break;
    default: break;
  }
  m_vEyeOffset.y = height;
  m_fBob = vrbVehicleStepBob(m_vLocalVelocity.z, divisor, amplitude, &m_fPhase);
  m_CheckModule.m_iType = kMaskLand;
  calc_ground(true);
  _sVector3d corners[4];
  suspension(0.15f, 0.8f, 0.25f, corners);
  groundPitchRoll(corners);
  m_fBob = 0.0f;
}

void acpVehicle::calc_jeep(int) {
  m_CheckModule.m_iType = kMaskSolid;
  calc_ground(true);
  _sVector3d corners[4];
  suspension(0.1f, 0.85f, 0.25f, corners);
  groundPitchRoll(corners);
  m_vEyeOffset = vrbVehicleLookEye(false, cameraYawQuotient(), g_iScreenMode);
}

void acpVehicle::calc_boat(int first) {
  if (first != 0) {
    m_fPhase = m_fPhase2 = 0.0f;
    for (int i = 0; i < 4; ++i) m_fSpringHeight[i] = m_fSpringSpeed[i] = 0.0f;
  }
  m_CheckModule.m_iType = kMaskWater;
  // The signed speed: moving forward fast runs the waves backward.
  m_fPhase = std::fmod(m_fPhase + m_vLocalVelocity.z / 70.0f + 0.01f, 1.0f);
  m_fPhase2 = std::fmod(m_fPhase2 + 0.004f, 1.0f);
  m_fBob = std::sin(2.0f * kPi * m_fPhase) * 1.3f + 1.3f;
  calc_ground(true);
  const f32(*table)[3] = colli_offset[KIND_BOAT];
  const f32 length = std::fabs(table[0][2] - table[2][2]);
  f32 sum = 0.0f, correction = 0.0f;
  _sVector3d corners[4];
  for (int i = 0; i < 4; ++i) {
    const f32 lx = table[i][0], lz = table[i][2];
    _sVector3d c = applyPoint(m_mtxWorld, {lx, table[i][1], lz}) + m_vPos;
    f32 o = 0.0f, h = 0.0f;
    bool grounded = false;
    m_CheckModule.m_iType = kMaskWater;
    if (probe(m_CheckModule, c, &h)) {
      const f32 p = lz / 70.0f + m_fPhase;
      f32 wave = h + 0.8f * std::sin(2.0f * kPi * p) + 0.8f +
                 0.5f * std::sin(2.0f * kPi * (p + (lx / 20.0f) * std::sin(2.0f * kPi * m_fPhase2))) + 0.5f;
      if (FloatValueIsNaN(wave)) wave = c.y;
      m_CheckModule.m_iType = kMaskSolid;
      f32 g = 0.0f;
      if (probe(m_CheckModule, c, &g) && g + 6.3f > h) {
        grounded = true;
        wave = g + 6.3f;
        correction += (std::fabs(lz) / length) * m_fBob;
      }
      const f32 y0 = c.y - 0.08f;
      if (wave > y0) {
        o = y0 - wave;
        c.y = wave;
      } else {
        c.y = y0;
      }
    }
    const f32 height = spring(o, 0.006f, 0.96f, m_fSpringHeight[i], m_fSpringSpeed[i]);
    if (!grounded) {
      c.y += height;
      sum += height;
    }
    corners[i] = c;
  }
  m_CheckModule.m_iType = kMaskWater;
  m_vPos.y += sum * 0.25f - correction;
  groundPitchRoll(corners);
  m_vEyeOffset = vrbVehicleLookEye(true, cameraYawQuotient(), g_iScreenMode);
  m_fBob = 0.0f;
  const s16 turn = static_cast<s16>(m_anglePrev.y - m_angle.y);
  m_fMotorAngle += (static_cast<f32>(turn) * kPi / 32768.0f * 30.0f - m_fMotorAngle) * 0.1f;
  if (g_pFenwirth != nullptr) g_pFenwirth->beginMoveEffect(this);
}

void acpVehicle::calc_tube(int first) {
  m_CheckModule.m_iType = kMaskSolid;
  if (first != 0) m_fPhase = m_fPhase2 = 0.0f;
  m_fPhase += m_fPhase2;
  const f32 swing = 2.0f * kPi * m_fPhase;
  const _sVector3d& t = m_vCourseTilt;
  const _sVector3d u = {t.x * std::cos(swing) - t.y * std::sin(swing), t.x * std::sin(swing) + t.y * std::cos(swing),
                        t.z};
  const _sVector3d& d = m_vCourseDir;
  // The course alone turns the tube: an offset yaw does not act on it.
  m_angle.y = toAngle(std::atan2(d.x, d.z));
  m_angle.x = toAngle(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)));
  m_angle.z = toAngle(std::atan2(u.x, u.y));
  calc_ground(false);
  const _sMatrix34 m = orientation(m_angle);
  const _sVector3d end = m_vPos + applyPoint(m, {0.0f, -100.0f, 0.0f});
  if (m_CheckModule.getCollisionL(end, m_vPos) != 0) m_vPos = *vrbGetColliPosRef();
  const _sVector3d acceleration = (m_vPos - m_vPrevPos) - m_vVelocity;
  // The rotation's inverse is its transpose: the sideways part in the
  // tube's own frame.
  const f32 ax = m.m[0][0] * acceleration.x + m.m[1][0] * acceleration.y + m.m[2][0] * acceleration.z;
  m_vEyeOffset = {0.0f, 10.0f, 0.0f};
  m_fPhase2 = (m_fPhase2 + ax * 0.002f - m_fPhase * 0.001f) * 0.96f;
  if (g_pFenwirth != nullptr) g_pFenwirth->beginMoveEffect(this);
}

void acpVehicle::calc_climb(int) {
  m_CheckModule.m_iType = kMaskSolid;
  const f32 speed = std::fabs(m_vLocalVelocity.z);
  m_fPhase = speed <= 0.01f ? std::fmax(0.0f, m_fPhase - 0.1f) : std::fmod(speed / 6.0f + m_fPhase, 1.0f);
  const f32 q = std::sin(2.0f * kPi * m_fPhase);
  const _sVector3d sway = {4.0f * q, std::fabs(4.0f * q) - 3.0f, std::fabs(5.0f * q)};
  calc_ground(false);
  const _sVector3d& d = m_vCourseDir;
  m_angle.y = toAngle(std::atan2(d.x, d.z));
  m_angle.x = toAngle(std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)));
  m_angle.z = toAngle(std::atan2(m_vCourseTilt.x, m_vCourseTilt.y));
  m_vPos = m_vPos + applyPoint(orientation(m_angle), sway);
  m_vEyeOffset = _sVector3d::zero;
}

void acpVehicle::calc_heli(int) {
  m_CheckModule.m_iType = kMaskSolid;
  calc_ground(false);
  if (m_iSubMode != m_iSubModeLast) {
    if (m_iSubModeLast == -1) {
      m_vEyeOffset = {0.0f, 20.0f, 0.0f};
      m_fPhase2 = 1.0f;
    } else {
      m_fPhase2 = 0.0f;
    }
    m_vEyeStart = m_vEyeOffset;
    m_iSubModeLast = m_iSubMode;
  }
  m_fPhase = std::fmod(m_fPhase + 0.66f, 1.0f);
  static const _sVector3d kSeats[6] = {{0, 20, 0}, {-7, 20, 0}, {7, 20, 0}, {0, -10, 0}, {40, 20, 0}, {5, 20, 0}};
  m_vEyeTarget = m_iSubMode >= 0 && m_iSubMode < 6 ? kSeats[m_iSubMode] : kSeats[0];
  eyeBlend(m_iSubMode == 4 ? 0.01f : 0.02f);
  if (g_pFenwirth != nullptr) g_pFenwirth->beginMoveEffect(this);
}

void acpVehicle::calc_elephant(int) {
  m_CheckModule.m_iType = kMaskSolid;
  calc_ground(true);
  execMotion();
  if (m_pElephant != nullptr && !g_ctxDebug.isUpdatePaused()) m_pElephant->update();
  ++m_uElephantFrame;
  if (m_iSubMode != m_iSubModeLast) {
    const bool first = m_iSubModeLast == -1;
    m_iSubModeLast = m_iSubMode;
    if (first) {
      m_fPhase2 = 1.0f;
      return;
    }
    m_vEyeStart = m_vEyeOffset;
    m_fPhase2 = 0.0f;
  }
  const f32 sway = 1.5f * std::sin(static_cast<f32>(m_uElephantFrame) * kPi * 0.022222223f);
  switch (m_iSubMode) {
    case 1: m_vEyeTarget = {sway, 34.8f, -10.0f}; break;
    case 2: m_vEyeTarget = {0.0f, 34.8f, -10.0f}; break;
    case -1: break;
    default: m_vEyeTarget = {sway, 36.0f, 0.0f}; break;
  }
  if (m_fPhase2 >= 1.0f) {
    m_fPhase2 = 1.0f;
    if (m_iSubMode != -1) m_vEyeOffset = m_vEyeTarget;
  } else {
    m_fPhase2 += 0.02f;
    m_vEyeOffset = m_vEyeStart * (1.0f - m_fPhase2) + m_vEyeTarget * m_fPhase2;
  }
  if (m_iSubMode == 2) return;
  m_fBob = vrbVehicleStepBob(m_vLocalVelocity.z, 2.5f, 1.0f, &m_fPhase);
  m_CheckModule.m_iType = kMaskLand;
  calc_ground(true);
  _sVector3d corners[4];
  suspension(0.15f, 0.8f, 0.2f, corners);
  groundPitchRoll(corners);
  m_fBob = 0.0f;
}
