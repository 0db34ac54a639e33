// The engine's two matrix types.
//
// _sMatrix34 is the affine transform: three rows of four floats, acting on
// column vectors (p' = M p). Columns 0 to 2 are the images of the local axes,
// column 3 the translation; the fourth row is implicitly (0, 0, 0, 1) and is
// neither stored nor read. _sMatrix44 is the full 4x4 matrix of projections
// and projection x view products, stored row after row.
//
// Every product may write over either operand (a = a*b and b = a*b are both
// fine): all rows of the right operand are read before the first row of the
// result is written, and row r of the left operand before row r of the
// result. The inverses work on a copy, so their source may be their result.
//
// Nothing here allocates, locks or prints; any thread may use it.
#pragma once

#include "engine/math/ValueStream.h"

namespace ov {

namespace _sSerial {

struct _sMatrix34 {
  f32 m[3][4];

  // this = a*b: b acts first on a point, (a*b)p = a(bp). Returns this matrix.
  _sMatrix34& setMul(const _sMatrix34& a, const _sMatrix34& b);
  _sMatrix34 operator*(const _sMatrix34& b) const;
  bool operator==(const _sMatrix34&) const = default;

  // The inverse of an affine transform: the 3x3 part through its adjugate and
  // determinant, the translation -(R t) with R that inverse and t the source's
  // translation. A determinant not above 2^-23 (a negative one included: a
  // mirroring transform) gives the identity as the 3x3 part. The source may
  // be this matrix. Returns this matrix.
  _sMatrix34& setInverse34(const _sMatrix34& in);

  static const _sMatrix34 zero;
  static const _sMatrix34 unit;  // identity rotation, zero translation
};

struct _sMatrix44 {
  f32 m[4][4];

  // this = a*b. Returns this matrix.
  _sMatrix44& setMul(const _sMatrix44& a, const _sMatrix44& b);
  // this = a*B, B being b with the row (0, 0, 0, 1) appended; all four rows
  // are computed (projection x view).
  _sMatrix44& setMul(const _sMatrix44& a, const _sMatrix34& b);
  // Rows 0 to 2 = the 3x4 product a*b; row 3 = (0, 0, 0, 1).
  _sMatrix44& setMul(const _sMatrix34& a, const _sMatrix34& b);
  _sMatrix44 operator*(const _sMatrix44& b) const;
  bool operator==(const _sMatrix44&) const = default;

  // The inverse, by LU decomposition with scaled partial pivoting. The three
  // forms differ in what counts as singular:
  //  - getInverse44(): an exactly zero determinant; the result is then unit.
  //  - getInverse44(out): |determinant| <= 2^-23; then out = unit and false.
  //  - setInverse44(in): |determinant| <= 2^-23; this matrix becomes unit.
  _sMatrix44 getInverse44() const;
  bool getInverse44(_sMatrix44& out) const;
  _sMatrix44& setInverse44(const _sMatrix44& in);

  static const _sMatrix44 zero;
  static const _sMatrix44 unit;
};

inline constexpr _sMatrix34 _sMatrix34::zero{};
inline constexpr _sMatrix34 _sMatrix34::unit{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
inline constexpr _sMatrix44 _sMatrix44::zero{};
inline constexpr _sMatrix44 _sMatrix44::unit{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Decomposes m in place and returns its determinant. Rows are never moved:
// afterwards row perm[i] holds, for pivot position i, the lower factor in the
// columns before i (unit diagonal implied) and the upper factor from column i
// on. A row of zeros, or an exactly zero pivot, ends it at once with a zero
// determinant (m untouched in the first case). NaN entries never lead to an
// index outside the permutation; the result is then not meaningful.
f32 _sLUDecomp(_sMatrix44& m, s8 perm[4]);

// Twelve or sixteen floats in storage order (48 or 64 bytes).
SSERIAL_STREAM_MEMBERS(_sMatrix34, &V::m);
SSERIAL_STREAM_MEMBERS(_sMatrix44, &V::m);

}  // namespace _sSerial

}  // namespace ov

SSERIAL_FIELD_TYPE(_sMatrix34)
SSERIAL_FIELD_TYPE(_sMatrix44)
