/*
 * Measures and steps angles the shorter way round, for 16-bit binary angles and for radians. The
 * binary turns take direction and distance from wayTo and the step from scaled, then add the
 * signed step to the caller's value. The radian form works through settle, which may change both
 * operands.
 */
#include "game/shell/util/Angle.h"

#include <cmath>

const acpAngle acpAngle::zero = {0, 0, 0};

namespace {

constexpr f32 kPi = 3.14159265358979323846f;
constexpr f32 kUnit = kPi / 32768.0f;  // radians of one binary unit

// Going through unsigned makes a negative difference wrap: -1 becomes 65535.
u16 low16(s32 v) { return static_cast<u16>(static_cast<u32>(v) & 0xFFFFu); }

// The way from current to target: +1 or -1 and its distance.
struct Way {
  s32 sign;
  u16 distance;
};

// From 65280 to 256, d1 is 512 and d2 is 65024, so the way is +1 by 512.
Way wayTo(s32 target, s32 current) {
  const u16 d1 = low16(target - current);
  const u16 d2 = low16(current - target);
  return d1 < d2 ? Way{1, d1} : Way{-1, d2};
}

u16 scaled(u16 distance, f32 rate) { return low16(static_cast<s32>(static_cast<f32>(distance) * rate)); }

// With 3.0, target -3.0 and rate 0.5, current becomes about -3.283, then -3.142. One turn at most
// comes off, so the shorter way needs inputs within 3 pi of each other.
void settle(f32* current, f32* target, f32 rate) {
  if (std::fabs(*current - *target) > kPi) {
    f32* larger = *current > *target ? current : target;
    *larger -= 2.0f * kPi;
  }
  *current += (*target - *current) * rate;
}

}  // namespace

f32 vrbANG2RAD(vud::Long a) {
  const u32 bits = static_cast<u32>(static_cast<s32>(a));
  if ((bits & 0x8000u) != 0) return -static_cast<f32>(65535u - (bits & 0xFFFFu)) * kUnit;
  return static_cast<f32>(bits & 0x7FFFu) * kUnit;
}

s32 getHomingAngle(vud::Long a, vud::Long b) {
  const u16 d1 = low16(a - b);
  const u16 d2 = low16(b - a);
  return d1 < d2 ? d1 : -static_cast<s32>(d2);
}

s32 GetAngleSpeed(vud::Long a, vud::Long b) { return static_cast<s16>(low16(b - a)); }

s32 HomingAngle(f32 rate, vud::Long target, vud::Long* current) {
  const Way way = wayTo(target, *current);
  const u16 step = scaled(way.distance, rate);
  *current = static_cast<s32>(static_cast<u32>(static_cast<s32>(*current)) +
                              static_cast<u32>(way.sign * static_cast<s32>(step)));
  return way.distance;
}

s32 HomingAngleMM(f32 rate, vud::Long target, vud::Long* current, vud::Long min, vud::Long max) {
  const Way way = wayTo(target, *current);
  s32 step;
  if (static_cast<s32>(way.distance) < min) {
    step = way.distance;
  } else {
    // Distance 1000 at rate 0.125 gives 125, which min 200 raises to 200. The max test comes last,
    // so it wins if the limits cross.
    u16 s = scaled(way.distance, rate);
    if (s < low16(min)) s = low16(min);
    if (s > low16(max)) s = low16(max);
    step = s;
  }
  *current = static_cast<s32>(static_cast<u32>(static_cast<s32>(*current)) + static_cast<u32>(way.sign * step));
  return step;
}

ov::_sSerial::_sVector3d* SettleRadYX(ov::_sSerial::_sVector3d* current, ov::_sSerial::_sVector3d* target, f32 rate) {
  settle(&current->x, &target->x, rate);
  settle(&current->y, &target->y, rate);
  return current;
}
