#include "anim/AnimSplineKey.h"

#include <cmath>

namespace ixo {

namespace {

// The single-precision value nearest pi/2; codes are scaled by it both ways.
constexpr float kQuarterTurn = 1.5707964f;

// Truncation toward zero into 16 bits, for values the callers may not have
// kept in range (a slope of NaN, a value of 2.0 in a 16-bit key).
s16 truncateToS16(float v) {
  if (!(v > -32769.0f)) return v != v ? 0 : -32768;
  if (v >= 32768.0f) return 32767;
  return static_cast<s16>(v);
}

}  // namespace

s16 encodeSlope(float slope) {
  const float angle = std::atan(slope);
  return truncateToS16(angle / kQuarterTurn * 32767.0f);
}

float decodeSlopePlain(s16 code) { return std::tan(static_cast<float>(code) / 32767.0f * kQuarterTurn); }

// The tangent was the costliest step of a segment's value (two per segment,
// each frame); the 65536 codes' slopes are made once, by the plain form, in
// static storage (a lookup never allocates).
key_detail::SlopeTable::SlopeTable() {
  for (s32 code = -32768; code <= 32767; ++code) {
    slopes[static_cast<u32>(code + 32768)] = decodeSlopePlain(static_cast<s16>(code));
  }
}

s16 KeyValueCodec<s16>::encode(float value) { return truncateToS16(value * 32767.0f); }

template struct SplineKey<f32>;
template struct SplineKey<s16>;

palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, SplineKeyAttribute::KEY_ATTRIBUTE value) {
  // The binary operators ignore the name table.
  op.writeEnum(nullptr, static_cast<int>(value));
  return op;
}

palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, SplineKeyAttribute::KEY_ATTRIBUTE& value) {
  int v = 0;
  op.readEnum(nullptr, v);
  value = static_cast<SplineKeyAttribute::KEY_ATTRIBUTE>(v);
  return op;
}

}  // namespace ixo
