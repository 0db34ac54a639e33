/*
 * Gives flying enemies their heading angles and limits how fast they turn. Angles pass from
 * radians to whole 16-bit units, are compared there, and return as a radian step. Two angles
 * within the same unit therefore cause no turn. No state is kept between calls.
 */
#include "game/enemy/boss/EnemyBossTurn.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kTinyTurn = 1.1920929e-07f;  // 2^-23
constexpr float kUnitsPerRadianTurn = 32768.0f / std::numbers::pi_v<float>;
constexpr float kRadiansPerUnitTurn = std::numbers::pi_v<float> / 32768.0f;

}  // namespace

bool get2ang(ov::_sSerial::_sVector3d v, float& yaw, float& pitch) {
  if (std::fabs(v.x) < kTinyTurn && std::fabs(v.z) < kTinyTurn) {
    yaw = pitch = 0.0f;
    return false;
  }
  yaw = std::atan2(v.x, v.z);
  const float h = std::sqrt(v.x * v.x + v.z * v.z);
  if (h < kTinyTurn && std::fabs(v.y) < kTinyTurn) {
    pitch = 0.0f;
    return false;
  }
  pitch = -std::atan2(v.y, h);
  return true;
}

s32 vrbAngleUnits(float radians) {
  // A float to int conversion out of range is undefined: the range is
  // checked first and what falls outside gives the hardware's answer.
  const float units = radians * kUnitsPerRadianTurn;
  if (!(units >= -2147483648.0f && units < 2147483648.0f)) return static_cast<s32>(0x80000000u);
  return static_cast<s32>(units);
}

s32 vrbAngleDiff16(float current, float target) {
  // Unsigned subtraction wraps without overflow, and the low 16 bits give the short way round:
  // from 170 to -170 degrees is -30947 - 30947 = -61894, which wraps to 3642, about +20 degrees.
  const u32 d = static_cast<u32>(vrbAngleUnits(target)) - static_cast<u32>(vrbAngleUnits(current));
  return static_cast<s16>(static_cast<u16>(d));
}

float vrbTurnStep(float current, float target, s32 limit) {
  s32 d = vrbAngleDiff16(current, target);
  if (limit >= 0) d = std::clamp(d, -limit, limit);
  return static_cast<float>(d) * kRadiansPerUnitTurn;
}

float vrbTurnAngle(float current, float target, s32 limit) { return current + vrbTurnStep(current, target, limit); }
