// The engine's small value types: float vectors, the plain float and 16-bit
// vector records that vertex structures are built from, the rotation
// quaternion and the 8-bit colour.
//
// All of them are plain data: public members in the listed order, no gaps,
// copied by value, and a default constructor that leaves the members unset.
// None asks for more than 4-byte alignment: records hold _sVector4d members
// at offsets that are multiples of 4 but not of 16.
//
// The named constants are constant-initialised (inline constexpr), so other
// modules may read them, and take their addresses, during their own static
// initialisation. They never change.
//
// The stream operators of every type here live in ValueStream.h.
#pragma once

#include <cmath>

#include "base/platform/Types.h"

namespace ov {

namespace _sSerial {

struct _sVector2d {
  f32 x, y;

  _sVector2d() = default;
  constexpr _sVector2d(f32 x_, f32 y_) : x(x_), y(y_) {}
  bool operator==(const _sVector2d&) const = default;

  static const _sVector2d zero, one, half;
  static const _sVector2d unitPX, unitNX, unitPY, unitNY;
};

struct _sVector3d {
  f32 x, y, z;

  _sVector3d() = default;
  constexpr _sVector3d(f32 x_, f32 y_, f32 z_) : x(x_), y(y_), z(z_) {}
  bool operator==(const _sVector3d&) const = default;

  static const _sVector3d zero, one, half;
  static const _sVector3d unitPX, unitNX, unitPY, unitNY, unitPZ, unitNZ;
};

struct _sVector4d {
  f32 x, y, z, w;

  _sVector4d() = default;
  constexpr _sVector4d(f32 x_, f32 y_, f32 z_, f32 w_) : x(x_), y(y_), z(z_), w(w_) {}
  bool operator==(const _sVector4d&) const = default;

  static const _sVector4d zero, one, half;
  static const _sVector4d unitPX, unitNX, unitPY, unitNY, unitPZ, unitNZ, unitPW, unitNW;
};

// Components of vertex structures: the same layouts as the vectors above but
// distinct types without constants, with field classes of their own.
struct _sVectorStruct2d {
  f32 x, y;
  bool operator==(const _sVectorStruct2d&) const = default;
};

struct _sVectorStruct3d {
  f32 x, y, z;
  bool operator==(const _sVectorStruct3d&) const = default;
};

struct _sVectorStruct4d {
  f32 x, y, z, w;
  bool operator==(const _sVectorStruct4d&) const = default;
};

struct _sShortVectorStruct2d {
  s16 x, y;
  bool operator==(const _sShortVectorStruct2d&) const = default;
};

// Three components and a fourth word that completes the record to four
// words. `pad` has no meaning here but is stored and streamed like the rest.
struct _sShortVectorStruct3d {
  s16 x, y, z, pad;
  bool operator==(const _sShortVectorStruct3d&) const = default;
};

struct _sShortVectorStruct4d {
  s16 x, y, z, w;
  bool operator==(const _sShortVectorStruct4d&) const = default;
};

// x, y, z is the vector part, w the scalar part.
struct _sQuaternion {
  f32 x, y, z, w;

  _sQuaternion() = default;
  constexpr _sQuaternion(f32 x_, f32 y_, f32 z_, f32 w_) : x(x_), y(y_), z(z_), w(w_) {}
  bool operator==(const _sQuaternion&) const = default;

  static const _sQuaternion unit;  // (0, 0, 0, 1), the identity rotation
  // Below this the slerp of the animation code falls back to linear weights.
  static constexpr f32 fEpsilon = 1.1920929e-7f;
};

// A colour of four 8-bit channels. In memory blue, green, red, alpha, so
// that read as one little-endian word it is 0xAARRGGBB; in a stream red,
// green, blue, alpha (single bytes, so the byte order never changes them).
struct _sColor8 {
  u8 b, g, r, a;

  _sColor8() = default;
  constexpr _sColor8(u8 r_, u8 g_, u8 b_, u8 a_) : b(b_), g(g_), r(r_), a(a_) {}
  // From and to the word 0xAARRGGBB.
  constexpr explicit _sColor8(u32 argb)
      : b(static_cast<u8>(argb)), g(static_cast<u8>(argb >> 8)), r(static_cast<u8>(argb >> 16)),
        a(static_cast<u8>(argb >> 24)) {}
  constexpr u32 argb() const {
    return static_cast<u32>(a) << 24 | static_cast<u32>(r) << 16 | static_cast<u32>(g) << 8 | b;
  }
  bool operator==(const _sColor8&) const = default;

  static const _sColor8 zero, one, half, black, red, green, blue, yellow, skyblue, purple, white,
      magenta, cyan;
};

inline constexpr _sVector2d _sVector2d::zero{0, 0};
inline constexpr _sVector2d _sVector2d::one{1, 1};
inline constexpr _sVector2d _sVector2d::half{0.5f, 0.5f};
inline constexpr _sVector2d _sVector2d::unitPX{1, 0};
inline constexpr _sVector2d _sVector2d::unitNX{-1, 0};
inline constexpr _sVector2d _sVector2d::unitPY{0, 1};
inline constexpr _sVector2d _sVector2d::unitNY{0, -1};

inline constexpr _sVector3d _sVector3d::zero{0, 0, 0};
inline constexpr _sVector3d _sVector3d::one{1, 1, 1};
inline constexpr _sVector3d _sVector3d::half{0.5f, 0.5f, 0.5f};
inline constexpr _sVector3d _sVector3d::unitPX{1, 0, 0};
inline constexpr _sVector3d _sVector3d::unitNX{-1, 0, 0};
inline constexpr _sVector3d _sVector3d::unitPY{0, 1, 0};
inline constexpr _sVector3d _sVector3d::unitNY{0, -1, 0};
inline constexpr _sVector3d _sVector3d::unitPZ{0, 0, 1};
inline constexpr _sVector3d _sVector3d::unitNZ{0, 0, -1};

inline constexpr _sVector4d _sVector4d::zero{0, 0, 0, 0};
inline constexpr _sVector4d _sVector4d::one{1, 1, 1, 1};
inline constexpr _sVector4d _sVector4d::half{0.5f, 0.5f, 0.5f, 0.5f};
inline constexpr _sVector4d _sVector4d::unitPX{1, 0, 0, 0};
inline constexpr _sVector4d _sVector4d::unitNX{-1, 0, 0, 0};
inline constexpr _sVector4d _sVector4d::unitPY{0, 1, 0, 0};
inline constexpr _sVector4d _sVector4d::unitNY{0, -1, 0, 0};
inline constexpr _sVector4d _sVector4d::unitPZ{0, 0, 1, 0};
inline constexpr _sVector4d _sVector4d::unitNZ{0, 0, -1, 0};
inline constexpr _sVector4d _sVector4d::unitPW{0, 0, 0, 1};
inline constexpr _sVector4d _sVector4d::unitNW{0, 0, 0, -1};

inline constexpr _sQuaternion _sQuaternion::unit{0, 0, 0, 1};

inline constexpr _sColor8 _sColor8::zero{0x00000000u};
inline constexpr _sColor8 _sColor8::one{0xFFFFFFFFu};
inline constexpr _sColor8 _sColor8::half{0x80808080u};
inline constexpr _sColor8 _sColor8::black{0xFF000000u};
inline constexpr _sColor8 _sColor8::red{0xFFFF0000u};
inline constexpr _sColor8 _sColor8::green{0xFF00FF00u};
inline constexpr _sColor8 _sColor8::blue{0xFF0000FFu};
inline constexpr _sColor8 _sColor8::yellow{0xFFFFFF00u};
inline constexpr _sColor8 _sColor8::skyblue{0xFF00FFFFu};
inline constexpr _sColor8 _sColor8::purple{0xFFFF00FFu};
inline constexpr _sColor8 _sColor8::white{0xFFFFFFFFu};
inline constexpr _sColor8 _sColor8::magenta{0xFFFF00FFu};
inline constexpr _sColor8 _sColor8::cyan{0xFF00FFFFu};

// Component-wise arithmetic of the three float vectors, one body for all
// three over their component lists. Everything is computed in single
// precision, left to right.
template <typename V>
struct VectorAxes;
template <>
struct VectorAxes<_sVector2d> {
  static constexpr f32 _sVector2d::*list[] = {&_sVector2d::x, &_sVector2d::y};
};
template <>
struct VectorAxes<_sVector3d> {
  static constexpr f32 _sVector3d::*list[] = {&_sVector3d::x, &_sVector3d::y, &_sVector3d::z};
};
template <>
struct VectorAxes<_sVector4d> {
  static constexpr f32 _sVector4d::*list[] = {&_sVector4d::x, &_sVector4d::y, &_sVector4d::z,
                                              &_sVector4d::w};
};

template <typename V>
concept FloatVector = requires { VectorAxes<V>::list; };

template <FloatVector V>
constexpr V& operator+=(V& a, const V& b) {
  for (auto m : VectorAxes<V>::list) a.*m += b.*m;
  return a;
}
template <FloatVector V>
constexpr V& operator-=(V& a, const V& b) {
  for (auto m : VectorAxes<V>::list) a.*m -= b.*m;
  return a;
}
template <FloatVector V>
constexpr V& operator*=(V& a, f32 s) {
  for (auto m : VectorAxes<V>::list) a.*m *= s;
  return a;
}
template <FloatVector V>
constexpr V& operator/=(V& a, f32 s) {
  for (auto m : VectorAxes<V>::list) a.*m /= s;
  return a;
}
template <FloatVector V>
constexpr V operator+(V a, const V& b) {
  return a += b;
}
template <FloatVector V>
constexpr V operator-(V a, const V& b) {
  return a -= b;
}
template <FloatVector V>
constexpr V operator*(V a, f32 s) {
  return a *= s;
}
template <FloatVector V>
constexpr V operator*(f32 s, V a) {
  return a *= s;
}
template <FloatVector V>
constexpr V operator/(V a, f32 s) {
  return a /= s;
}
template <FloatVector V>
constexpr V operator-(V a) {
  for (auto m : VectorAxes<V>::list) a.*m = -(a.*m);
  return a;
}

template <FloatVector V>
constexpr f32 dot(const V& a, const V& b) {
  f32 sum = 0;
  for (auto m : VectorAxes<V>::list) sum += a.*m * b.*m;
  return sum;
}
template <FloatVector V>
constexpr f32 lengthSq(const V& v) {
  return dot(v, v);
}
template <FloatVector V>
f32 length(const V& v) {
  return std::sqrt(lengthSq(v));
}

constexpr _sVector3d cross(const _sVector3d& a, const _sVector3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace _sSerial

}  // namespace ov
