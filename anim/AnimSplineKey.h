// Spline keys: one key of a keyed animation curve, in a float form
// (AnimSplineKey) and a 16-bit form (AnimSplineKeyShort), and the cubic
// segment that runs from one key to the next.
//
// Both forms are one template on the kind of the stored value:
//  - f32: the value as it is;
//  - s16: the value times 32767, truncated toward zero; it reads back as
//    code / 32767 (so nominally -1..1).
// Slopes are in value units per frame and stored as 16-bit angle codes,
// atan(slope) / (pi/2) * 32767; the 16-bit form's slopes apply to the decoded
// value and are not scaled.
//
// Stream layout, in the byte order of the operator, is frame, value, slope
// code, attribute: 9 bytes for the float form and 7 for the 16-bit form. It
// is not the member order.
//
// Keys are plain values: evaluation reads them only and may run on any thread.
#pragma once

#include <tuple>

#include "anim/Libixo.h"
#include "base/platform/Types.h"
#include "base/reflection/PrimitiveField.h"
#include "engine/math/ValueStream.h"

namespace ixo {

// Slope of a key as its 16-bit angle code and back, in single precision.
// Codes past +-32767 are legal in files: 32767 itself decodes to about
// -2.29e7, -32768 to about 20848 (the tangent just past a quarter turn).
// decodeSlope reads a table of every code's slope, made on its first call
// (thread-safe); decodeSlopePlain computes the same bits with a tangent.
s16 encodeSlope(float slope);
float decodeSlopePlain(s16 code);

namespace key_detail {
// Every code's slope by decodeSlopePlain, in code order from -32768.
struct SlopeTable {
  SlopeTable();
  float slopes[65536];
};
}  // namespace key_detail

// Every code's slope, indexed by code + 32768. Inline: a segment's value
// decodes two slopes; a loop over many segments takes the table once.
inline const float* slopeTable() {
  static const key_detail::SlopeTable table;
  return table.slopes;
}
inline float decodeSlope(s16 code) { return slopeTable()[static_cast<u32>(code + 32768)]; }

struct SplineKeyAttribute {
  // Single bits; the byte of a key holds one value.
  enum KEY_ATTRIBUTE : int {
    kSPLINE = 1,          // Hermite segment
    kDEFAULT = 2,         // Hermite segment
    kREVERSE_SLOPE = 4,   // the key's slope is used negated where it starts a segment
    kCONSTANT = 8,        // exactly 8: the segment holds the key's value
    kPOINT = 16,          // Hermite segment
  };
};

// How the stored value of a key maps to the value it stands for.
template <typename V>
struct KeyValueCodec;
template <>
struct KeyValueCodec<f32> {
  static f32 encode(float value) { return value; }
  static float decode(f32 code) { return code; }
};
template <>
struct KeyValueCodec<s16> {
  static s16 encode(float value);
  static float decode(s16 code) { return static_cast<float>(code) / 32767.0f; }
};

// A segment's numbers as its value reads them, worked out once: the
// segment's value at a frame is then segmentValue(block, frame), the bits
// SplineKey::calcValue gives, with no key decoded, no slope looked up and no
// frame converted. Every field is computed as calcValue computes it, and
// segmentValue takes calcValue's steps in calcValue's order, so no rounding
// changes. Two blocks fill one cache line.
struct alignas(32) SegmentBlock {
  float from;   // the first key's frame
  float to;     // the frame of the key the segment runs to
  float span;   // the segment's length in frames; 0: the segment holds `start`
  float start;  // the first key's value
  float end;    // the value of the key it runs to
  float drop;   // start - end
  float m0;     // the slope leaving the first key (negated where it says so)
  float m1;     // the slope arriving at the key it runs to
};
static_assert(sizeof(SegmentBlock) == 32, "two blocks to a cache line");

// The value at frame x of the segment a block describes.
[[gnu::always_inline]] inline float segmentValue(const SegmentBlock& b, float x) {
  if (x == b.from) return b.start;
  if (x == b.to) return b.end;
  if (b.span == 0.0f) return b.start;
  const float u = x - b.from;
  const float t = u / b.span;
  return b.start + t * t * (2.0f * t - 3.0f) * b.drop + (t - 1.0f) * u * (b.m1 * t + b.m0 * (t - 1.0f));
}

template <typename V>
struct SplineKey : SplineKeyAttribute {
  s16 _slope;       // slope as an angle code
  u16 _frame;       // the integer frame the key sits on
  V _value;         // the stored value (see KeyValueCodec)
  u8 _attribute;    // one KEY_ATTRIBUTE value

  SplineKey() = default;
  SplineKey(unsigned short frame, float value, float slope, KEY_ATTRIBUTE attribute)
      : _slope(encodeSlope(slope)),
        _frame(frame),
        _value(KeyValueCodec<V>::encode(value)),
        _attribute(static_cast<u8>(attribute)) {}

  float value() const { return KeyValueCodec<V>::decode(_value); }

  // The value at `frame` on the segment from this key to `next`. When this
  // key lies after `next` (the closing segment from the last key back to the
  // first) the segment spans one frame.
  float calcValue(float frame, const SplineKey& next) const { return calcValue(frame, next, slopeTable()); }
  // The same with the slopes read from `slopes` (slopeTable()); always
  // inlined, since the keyed curves' loops evaluate it per channel.
  [[gnu::always_inline]] float calcValue(float frame, const SplineKey& next, const float* slopes) const;
  // The segment from this key to `next` as a block: segmentValue(block, x)
  // gives calcValue(x, next, slopes).
  SegmentBlock segmentBlock(const SplineKey& next, const float* slopes) const;
};

using AnimSplineKey = SplineKey<f32>;
using AnimSplineKeyShort = SplineKey<s16>;

// Inline: the keyed curves evaluate a segment per channel and frame.
template <typename V>
[[gnu::always_inline]] inline float SplineKey<V>::calcValue(float x, const SplineKey& next, const float* slopes) const {
  const float f0 = static_cast<float>(_frame);
  if (x == f0) return value();
  if (x == static_cast<float>(next._frame)) return next.value();
  if (_attribute == kCONSTANT) return value();
  const float p = value();
  const float q = next.value();
  const float f1 = _frame > next._frame ? f0 + 1.0f : static_cast<float>(next._frame);
  // Two keys on one frame make an empty segment: it holds the first value.
  if (f1 == f0) return p;
  const float u = x - f0;
  const float t = u / (f1 - f0);
  float m0 = slopes[static_cast<u32>(_slope + 32768)];
  if ((_attribute & kREVERSE_SLOPE) != 0) m0 = -m0;
  const float m1 = slopes[static_cast<u32>(next._slope + 32768)];
  return p + t * t * (2.0f * t - 3.0f) * (p - q) + (t - 1.0f) * u * (m1 * t + m0 * (t - 1.0f));
}

template <typename V>
SegmentBlock SplineKey<V>::segmentBlock(const SplineKey& next, const float* slopes) const {
  SegmentBlock b;
  b.from = static_cast<float>(_frame);
  b.to = static_cast<float>(next._frame);
  b.start = value();
  b.end = next.value();
  const float f1 = _frame > next._frame ? b.from + 1.0f : b.to;
  // A constant segment, and two keys on one frame, hold the first value.
  b.span = _attribute == kCONSTANT ? 0.0f : f1 - b.from;
  b.drop = b.start - b.end;
  b.m0 = slopes[static_cast<u32>(_slope + 32768)];
  if ((_attribute & kREVERSE_SLOPE) != 0) b.m0 = -b.m0;
  b.m1 = slopes[static_cast<u32>(next._slope + 32768)];
  return b;
}

template <typename V>
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const SplineKey<V>& key);
template <typename V>
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, SplineKey<V>& key);

// A stand-alone attribute is written as the operator's enum value (a signed
// 32-bit integer in object files); inside a key it is one byte.
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, SplineKeyAttribute::KEY_ATTRIBUTE value);
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, SplineKeyAttribute::KEY_ATTRIBUTE& value);

}  // namespace ixo

// The stream order of a key's members, listed once for both directions.
template <typename V>
struct ov::_sSerial::StreamMembers<ixo::SplineKey<V>> {
  using K = ixo::SplineKey<V>;
  static constexpr auto list = std::tuple{&K::_frame, &K::_value, &K::_slope, &K::_attribute};
};

namespace ixo {

template <typename V>
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const SplineKey<V>& key) {
  return ov::_sSerial::stream_detail::transfer<ov::_sSerial::stream_detail::Write>(op, key);
}
template <typename V>
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, SplineKey<V>& key) {
  return ov::_sSerial::stream_detail::transfer<ov::_sSerial::stream_detail::Read>(op, key);
}

static_assert(ov::_sSerial::kStreamSize<AnimSplineKey> == 9, "float key: 9 bytes in a stream");
static_assert(ov::_sSerial::kStreamSize<AnimSplineKeyShort> == 7, "16-bit key: 7 bytes in a stream");

extern template struct SplineKey<f32>;
extern template struct SplineKey<s16>;

}  // namespace ixo

PALVOREN_VALUE_TYPE(ixo::AnimSplineKey, "ixo::AnimSplineKey", ov::_sSerial::kStreamSize<ixo::AnimSplineKey>,
                    ixo::Libixo)
PALVOREN_VALUE_TYPE(ixo::AnimSplineKeyShort, "ixo::AnimSplineKeyShort",
                    ov::_sSerial::kStreamSize<ixo::AnimSplineKeyShort>, ixo::Libixo)
// A stand-alone attribute streams as a 32-bit enum value; no field uses it.
PALVOREN_VALUE_TYPE(ixo::SplineKeyAttribute::KEY_ATTRIBUTE, "ixo::AnimSplineKey::KEY_ATTRIBUTE", 4, ixo::Libixo)
