#include "engine/math/Matrix.h"

#include <cmath>
#include <cstring>

namespace ov {

namespace _sSerial {

namespace {

// One row of four floats. Rows are loaded and stored with memcpy, so no
// alignment is asked of the matrices.
typedef f32 Row4 __attribute__((vector_size(16)));

Row4 loadRow(const f32* p) {
  Row4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void storeRow(f32* p, Row4 v) { std::memcpy(p, &v, sizeof v); }

// Rows of out = rows of a times the four rows b. Each result row is formed
// four lanes at a time as (a1*B1 + a0*B0) + (a2*B2 + a3*B3): that order is
// part of the result, since float addition does not associate. The right
// operand is already in registers and row r of a is read before row r of out
// is written, which is what makes the products safe to write over either
// operand.
void mulRows(f32 (*out)[4], const f32 (*a)[4], int rows, const Row4 (&b)[4]) {
  for (int r = 0; r < rows; ++r) {
    const f32 a0 = a[r][0], a1 = a[r][1], a2 = a[r][2], a3 = a[r][3];
    storeRow(out[r], (a1 * b[1] + a0 * b[0]) + (a2 * b[2] + a3 * b[3]));
  }
}

// The implicit fourth row of a 3x4 matrix.
Row4 implicitRow() { return loadRow(_sMatrix44::unit.m[3]); }

}  // namespace

_sMatrix34& _sMatrix34::setMul(const _sMatrix34& a, const _sMatrix34& b) {
  const Row4 rows[4] = {loadRow(b.m[0]), loadRow(b.m[1]), loadRow(b.m[2]), implicitRow()};
  mulRows(m, a.m, 3, rows);
  return *this;
}

_sMatrix34 _sMatrix34::operator*(const _sMatrix34& b) const {
  _sMatrix34 r;
  r.setMul(*this, b);
  return r;
}

_sMatrix34& _sMatrix34::setInverse34(const _sMatrix34& in) {
  const auto& v = in.m;
  f32 r[3][3] = {
      {v[1][1] * v[2][2] - v[1][2] * v[2][1], v[0][2] * v[2][1] - v[0][1] * v[2][2],
       v[0][1] * v[1][2] - v[0][2] * v[1][1]},
      {v[1][2] * v[2][0] - v[1][0] * v[2][2], v[0][0] * v[2][2] - v[0][2] * v[2][0],
       v[0][2] * v[1][0] - v[0][0] * v[1][2]},
      {v[1][0] * v[2][1] - v[1][1] * v[2][0], v[0][1] * v[2][0] - v[0][0] * v[2][1],
       v[0][0] * v[1][1] - v[0][1] * v[1][0]},
  };
  const f32 det = v[0][0] * r[0][0] + v[0][1] * r[1][0] + v[0][2] * r[2][0];
  const f32 t[3] = {v[0][3], v[1][3], v[2][3]};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = det > 1.1920929e-7f ? r[i][j] / det : (i == j ? 1.0f : 0.0f);
  }
  for (int i = 0; i < 3; ++i) m[i][3] = -(m[i][0] * t[0] + m[i][1] * t[1] + m[i][2] * t[2]);
  return *this;
}

_sMatrix44& _sMatrix44::setMul(const _sMatrix44& a, const _sMatrix44& b) {
  const Row4 rows[4] = {loadRow(b.m[0]), loadRow(b.m[1]), loadRow(b.m[2]), loadRow(b.m[3])};
  mulRows(m, a.m, 4, rows);
  return *this;
}

_sMatrix44& _sMatrix44::setMul(const _sMatrix44& a, const _sMatrix34& b) {
  const Row4 rows[4] = {loadRow(b.m[0]), loadRow(b.m[1]), loadRow(b.m[2]), implicitRow()};
  mulRows(m, a.m, 4, rows);
  return *this;
}

_sMatrix44& _sMatrix44::setMul(const _sMatrix34& a, const _sMatrix34& b) {
  const Row4 rows[4] = {loadRow(b.m[0]), loadRow(b.m[1]), loadRow(b.m[2]), implicitRow()};
  mulRows(m, a.m, 3, rows);
  storeRow(m[3], implicitRow());
  return *this;
}

_sMatrix44 _sMatrix44::operator*(const _sMatrix44& b) const {
  _sMatrix44 r;
  r.setMul(*this, b);
  return r;
}

f32 _sLUDecomp(_sMatrix44& m, s8 perm[4]) {
  f32 scale[4];
  for (int i = 0; i < 4; ++i) {
    perm[i] = static_cast<s8>(i);
    f32 largest = 0;
    for (int c = 0; c < 4; ++c) {
      if (std::fabs(m.m[i][c]) > largest) largest = std::fabs(m.m[i][c]);
    }
    if (largest == 0) return 0;
    scale[i] = 1 / largest;
  }
  f32 det = 1;
  for (int k = 0; k < 4; ++k) {
    // Strictly greater wins, so ties keep the earliest position. Starting at
    // the current position means a column of NaN candidates (which compare
    // unordered and never win) still picks a position inside the record.
    int p = k;
    f32 best = -1;
    for (int i = k; i < 4; ++i) {
      const f32 candidate = std::fabs(m.m[perm[i]][k]) * scale[perm[i]];
      if (candidate > best) {
        best = candidate;
        p = i;
      }
    }
    if (p != k) {
      const s8 t = perm[p];
      perm[p] = perm[k];
      perm[k] = t;
      det = -det;
    }
    const int r = perm[k];
    const f32 pivot = m.m[r][k];
    det *= pivot;
    if (pivot == 0) return det;
    for (int i = k + 1; i < 4; ++i) {
      f32* q = m.m[perm[i]];
      q[k] /= pivot;
      const f32 multiplier = q[k];
      for (int c = k + 1; c < 4; ++c) q[c] -= m.m[r][c] * multiplier;
    }
  }
  return det;
}

namespace {

enum class Singular { Zero, Epsilon };

// Inverts src into dst (which may be src) when the determinant passes the
// test; otherwise dst = unit. The solve writes straight into dst, which is
// safe because src was copied first.
bool invert(const _sMatrix44& src, _sMatrix44& dst, Singular test) {
  _sMatrix44 lu = src;
  s8 perm[4];
  const f32 det = _sLUDecomp(lu, perm);
  const bool singular = test == Singular::Zero ? det == 0 : !(std::fabs(det) > 1.1920929e-7f);
  if (singular) {
    dst = _sMatrix44::unit;
    return false;
  }
  f32 (*R)[4] = dst.m;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 4; ++i) {
      f32 sum = 0;
      for (int k = 0; k < i; ++k) sum += lu.m[perm[i]][k] * R[k][j];
      R[i][j] = (perm[i] == j ? 1.0f : 0.0f) - sum;
    }
    for (int i = 3; i >= 0; --i) {
      f32 sum = 0;
      for (int k = i + 1; k < 4; ++k) sum += lu.m[perm[i]][k] * R[k][j];
      R[i][j] = (R[i][j] - sum) / lu.m[perm[i]][i];
    }
  }
  return true;
}

}  // namespace

_sMatrix44 _sMatrix44::getInverse44() const {
  _sMatrix44 r;
  invert(*this, r, Singular::Zero);
  return r;
}

bool _sMatrix44::getInverse44(_sMatrix44& out) const { return invert(*this, out, Singular::Epsilon); }

_sMatrix44& _sMatrix44::setInverse44(const _sMatrix44& in) {
  invert(in, *this, Singular::Epsilon);
  return *this;
}

}  // namespace _sSerial

}  // namespace ov
