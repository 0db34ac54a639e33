#include "game/enemy/boss/EnemyBossMantis.h"

#include <cmath>

#include "game/stage/StageManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr float kPi = 3.14159265358979f;

// Pitch into out.x and yaw into out.y of the direction d, with the three
// cases of a direction off the vertical, in the x-y plane and vertical.
void pitchYaw(const _sVector3d& d, _sVector3d& out) {
  if (d.z != 0.0f) {
    out.y = std::atan2(d.x, d.z);
    out.x = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z));
  } else if (d.x != 0.0f) {
    out.y = d.x > 0.0f ? kPi / 2 : -kPi / 2;
    out.x = std::atan2(-d.y, std::fabs(d.x));
  } else {
    out.y = 0.0f;
    out.x = d.y > 0.0f ? -kPi / 2 : kPi / 2;
  }
}

_sMatrix34 rotY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}

_sMatrix34 rotX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
}

}  // namespace

void calc_max2ang(_sMatrix34& m, _sVector3d& out) {
  _sMatrix34 r = m;
  r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
  _sVector3d angles{0, 0, 0};
  pitchYaw({r.m[0][2], r.m[1][2], r.m[2][2]}, angles);
  // What is left once yaw and pitch are undone is a roll about z; its first
  // column gives the angle.
  _sMatrix34 q;
  q.setInverse34(rotY(angles.y) * rotX(angles.x));
  q.setMul(q, r);
  const float qx = q.m[0][0], qy = q.m[1][0];
  if (qy != 0.0f) {
    angles.z = std::atan2(qy, qx);
  } else {
    angles.z = qx > 0.0f ? 0.0f : kPi;
  }
  out = angles;
}

float get_angle_ppos_opos_YX(const _sVector3d& p, const _sVector3d& o, _sVector3d& out) {
  const _sVector3d d = {p.x - o.x, p.y - o.y, p.z - o.z};
  _sVector3d angles = {out.x, out.y, out.z};
  pitchYaw(d, angles);
  out.x = angles.x;
  out.y = angles.y;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

float get_angle_ppos_opos_Y(const _sVector3d& p, const _sVector3d& o, _sVector3d& out) {
  const float dx = p.x - o.x, dz = p.z - o.z;
  if (dz != 0.0f) {
    out.y = std::atan2(dx, dz);
  } else {
    out.y = dx > 0.0f ? kPi / 2 : dx < 0.0f ? -kPi / 2 : 0.0f;
  }
  return std::sqrt(dx * dx + dz * dz);
}

const char* get_stage_part_name(int n) {
  const char* name = g_pStageManager != nullptr ? g_pStageManager->get_area_name(n) : nullptr;
  return name != nullptr ? name : "";
}

namespace {
constexpr unsigned long kFlyTurnButton = 1ul << 25;

// A stick value as 0 to 2047, then scaled to the coarse and fine ranges.
float flyStickSteps(s16 raw) { return static_cast<float>((raw >> 5) + 1024); }
float flyCoarse(s16 raw) { return flyStickSteps(raw) * 0.0009770396f - 1.0f; }
float flyFine(s16 raw) { return flyStickSteps(raw) * 0.000061064973f - 0.0625f; }
}  // namespace

void debug_enemy_drive_fly(_sVector3d& move, _sVector3d& rot, _sInterface::PORT_NUMBER port) {
  move = rot = _sVector3d::zero;
  const s16 x = _sInterface::getStickBX(port);
  const s16 y = _sInterface::getStickBY(port);
  if (_sInterface::checkStsOn(port, kFlyTurnButton)) {
    rot.x = flyFine(y);
    rot.y = -flyFine(x);
  } else {
    move.x = -flyCoarse(x);
  }
  move.z = flyCoarse(y);
}
