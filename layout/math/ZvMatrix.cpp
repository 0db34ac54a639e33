/*
 * Builds, combines and inverts 4×4 matrices and applies them to points and vectors. Elements are
 * stored row by row with the translation in 3, 7 and 11, and vectors are treated as columns.
 * Translate, scale and rotate multiply on the right, so the change made last acts first on a
 * point. They share begin, which copies an optional src into m; with a null src, m is changed in
 * place. General products go to the engine's matrix type, which has the same layout.
 */
#include "layout/math/ZvMatrix.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/math/Matrix.h"

using ov::_sSerial::_sMatrix44;

// engine, ZvMatrixMul and ZvMatrixInit reinterpret or copy a ZvMatrix as the engine's matrix,
// which relies on this match of size, alignment and offset.
static_assert(sizeof(ZvMatrix) == sizeof(_sMatrix44) && alignof(ZvMatrix) == alignof(_sMatrix44) &&
              offsetof(_sMatrix44, m) == offsetof(ZvMatrix, m));
static_assert(sizeof(KfVector) == 16 && sizeof(ZvRotation) == 12);

namespace {

const _sMatrix44& engine(const ZvMatrix* m) { return *reinterpret_cast<const _sMatrix44*>(m); }

void begin(ZvMatrix* m, const ZvMatrix* src) {
  if (src != nullptr && src != m) *m = *src;
}

void translate(ZvMatrix* m, float x, float y, float z) {
  float* a = m->m;
  // The last column becomes the matrix times (x, y, z, 1). If m scales by 2, a move of 3 along X
  // adds 6 to element 3.
  for (int r = 0; r < 4; ++r) a[4 * r + 3] = a[4 * r] * x + a[4 * r + 1] * y + a[4 * r + 2] * z + a[4 * r + 3];
}

void scale(ZvMatrix* m, float x, float y, float z) {
  float* a = m->m;
  for (int r = 0; r < 4; ++r) {
    a[4 * r] *= x;
    a[4 * r + 1] *= y;
    a[4 * r + 2] *= z;
  }
}

// Turns columns i and j of every row: (ci, cj) becomes (c·ci + s·cj,
// -s·ci + c·cj); about Y the sine's sign is the other way.
void rotate(ZvMatrix* m, s32 angle, int i, int j, float sign) {
  const float a = ZvAngleToRadian(angle);
  const float c = std::cos(a), s = sign * std::sin(a);
  float* e = m->m;
  for (int r = 0; r < 4; ++r) {
    // Both old values go into both results, so they are read before either column is written.
    const float p = e[4 * r + i], q = e[4 * r + j];
    e[4 * r + i] = c * p + s * q;
    e[4 * r + j] = -s * p + c * q;
  }
}

void rotateX(ZvMatrix* m, s32 a) { rotate(m, a, 1, 2, 1.0f); }
void rotateY(ZvMatrix* m, s32 a) { rotate(m, a, 0, 2, -1.0f); }
void rotateZ(ZvMatrix* m, s32 a) { rotate(m, a, 0, 1, 1.0f); }

void calc(KfVector* out, const ZvMatrix* m, const KfVector* in, bool point) {
  // The copy lets in be null or the same object as out. The matrix's bottom row is not used, and
  // out->w keeps its value.
  const KfVector v = in != nullptr ? *in : *out;
  const float* a = m->m;
  const float x = a[0] * v.x + a[1] * v.y + a[2] * v.z + (point ? a[3] : 0.0f);
  const float y = a[4] * v.x + a[5] * v.y + a[6] * v.z + (point ? a[7] : 0.0f);
  const float z = a[8] * v.x + a[9] * v.y + a[10] * v.z + (point ? a[11] : 0.0f);
  out->x = x;
  out->y = y;
  out->z = z;
}

}  // namespace

float ZvAngleToRadian(s32 angle) {
  constexpr float kUnit = 9.58738e-5f;  // the float nearest 2π/65536
  // A full turn is 65536 units, so 16384 gives about 1.5708, a quarter turn. Larger angles are not
  // wrapped.
  return static_cast<float>(angle) * kUnit;
}

void ZvMatrixInit(ZvMatrix* m) { std::memcpy(m->m, &_sMatrix44::unit, sizeof(ZvMatrix)); }

void ZvMatrixSet(ZvMatrix* m, const float f[16]) { std::memcpy(m->m, f, sizeof(ZvMatrix)); }

void ZvMatrixCopy(ZvMatrix* dst, const ZvMatrix* src) {
  if (dst != src) *dst = *src;
}

void ZvMatrixTranslate(ZvMatrix* m, const KfVector* v, const ZvMatrix* src) {
  begin(m, src);
  translate(m, v->x, v->y, v->z);
}
void ZvMatrixTranslateXYZ(ZvMatrix* m, float x, float y, float z, const ZvMatrix* src) {
  begin(m, src);
  translate(m, x, y, z);
}
void ZvMatrixTranslateX(ZvMatrix* m, float d, const ZvMatrix* src) { ZvMatrixTranslateXYZ(m, d, 0, 0, src); }
void ZvMatrixTranslateY(ZvMatrix* m, float d, const ZvMatrix* src) { ZvMatrixTranslateXYZ(m, 0, d, 0, src); }
void ZvMatrixTranslateZ(ZvMatrix* m, float d, const ZvMatrix* src) { ZvMatrixTranslateXYZ(m, 0, 0, d, src); }

void ZvMatrixScale(ZvMatrix* m, const KfVector* v, const ZvMatrix* src) {
  begin(m, src);
  scale(m, v->x, v->y, v->z);
}
void ZvMatrixScaleXYZ(ZvMatrix* m, float x, float y, float z, const ZvMatrix* src) {
  begin(m, src);
  scale(m, x, y, z);
}
void ZvMatrixScaleX(ZvMatrix* m, float k, const ZvMatrix* src) { ZvMatrixScaleXYZ(m, k, 1, 1, src); }
void ZvMatrixScaleY(ZvMatrix* m, float k, const ZvMatrix* src) { ZvMatrixScaleXYZ(m, 1, k, 1, src); }
void ZvMatrixScaleZ(ZvMatrix* m, float k, const ZvMatrix* src) { ZvMatrixScaleXYZ(m, 1, 1, k, src); }

void ZvMatrixRotateX(ZvMatrix* m, s32 angle, const ZvMatrix* src) {
  begin(m, src);
  rotateX(m, angle);
}
void ZvMatrixRotateY(ZvMatrix* m, s32 angle, const ZvMatrix* src) {
  begin(m, src);
  rotateY(m, angle);
}
void ZvMatrixRotateZ(ZvMatrix* m, s32 angle, const ZvMatrix* src) {
  begin(m, src);
  rotateZ(m, angle);
}
void ZvMatrixRotate(ZvMatrix* m, const ZvRotation* r, const ZvMatrix* src) {
  ZvMatrixRotateXYZ(m, r->x, r->y, r->z, src);
}
// Forms m · Rz · Ry · Rx, so a point turns about X first, then Y, then Z.
void ZvMatrixRotateXYZ(ZvMatrix* m, s32 x, s32 y, s32 z, const ZvMatrix* src) {
  begin(m, src);
  rotateZ(m, z);
  rotateY(m, y);
  rotateX(m, x);
}
// Forms m · Rx · Ry · Rz, so a point turns about Z first, then Y, then X.
void ZvMatrixRotateZXY(ZvMatrix* m, s32 x, s32 y, s32 z, const ZvMatrix* src) {
  begin(m, src);
  rotateX(m, x);
  rotateY(m, y);
  rotateZ(m, z);
}

// With c, the operands are b and c; without it, they are a and b and the product replaces a. The
// target is then also an operand, so setMul has to cope with that overlap.
void ZvMatrixMul(ZvMatrix* a, const ZvMatrix* b, const ZvMatrix* c) {
  _sMatrix44& target = *reinterpret_cast<_sMatrix44*>(a);
  if (c != nullptr)
    target.setMul(engine(b), engine(c));
  else
    target.setMul(engine(a), engine(b));
}

// The 3×3 block is inverted as adjugate over determinant, and the new translation is minus that
// inverse times the old one. Scale 2 with a move of 4 along X gives scale 0.5 and a move of −2.
// The source's bottom row is ignored, and the copy s allows dst to be the source.
void ZvMatrixInvert(ZvMatrix* dst, const ZvMatrix* src) {
  const ZvMatrix s = src != nullptr ? *src : *dst;
  const float* a = s.m;
  // Cofactors of the 3×3 block, arranged as the adjugate.
  float r[9] = {a[5] * a[10] - a[6] * a[9], a[2] * a[9] - a[1] * a[10], a[1] * a[6] - a[2] * a[5],
                a[6] * a[8] - a[4] * a[10], a[0] * a[10] - a[2] * a[8], a[2] * a[4] - a[0] * a[6],
                a[4] * a[9] - a[5] * a[8], a[1] * a[8] - a[0] * a[9], a[0] * a[5] - a[1] * a[4]};
  const float det = a[0] * r[0] + a[1] * r[3] + a[2] * r[6];
  // Negative determinants (mirroring matrices) fail this test as well as tiny ones, and get an
  // identity block, so the result only undoes the translation. A uniform scale of 0.004 has
  // determinant 6.4e-8 and falls below the limit.
  if (det > 1.1920929e-7f) {
    for (float& e : r) e /= det;
  } else {
    const float unit[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(r, unit, sizeof(r));
  }
  float* d = dst->m;
  for (int row = 0; row < 3; ++row) {
    d[4 * row] = r[3 * row];
    d[4 * row + 1] = r[3 * row + 1];
    d[4 * row + 2] = r[3 * row + 2];
    d[4 * row + 3] = -(r[3 * row] * a[3] + r[3 * row + 1] * a[7] + r[3 * row + 2] * a[11]);
  }
  d[12] = d[13] = d[14] = 0.0f;
  d[15] = 1.0f;
}

void ZvMatrixTranspose(ZvMatrix* dst, const ZvMatrix* src) {
  const ZvMatrix s = src != nullptr ? *src : *dst;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) dst->m[4 * c + r] = s.m[4 * r + c];
}

void ZvMatrixGetTranslate(KfVector* v, const ZvMatrix* m) { *v = {m->m[3], m->m[7], m->m[11], 0.0f}; }

void ZvMatrixSetTranslate(ZvMatrix* m, const KfVector* v) {
  m->m[3] = v->x;
  m->m[7] = v->y;
  m->m[11] = v->z;
}

void ZvMatrixSetTranslate(ZvMatrix* m, const ZvMatrix* m2) {
  m->m[3] = m2->m[3];
  m->m[7] = m2->m[7];
  m->m[11] = m2->m[11];
}

void ZvMatrixUnitRotate(ZvMatrix* m, const ZvMatrix* src) {
  begin(m, src);
  // ZvMatrixInit overwrites the whole matrix, so the translation is saved first.
  const float t[3] = {m->m[3], m->m[7], m->m[11]};
  ZvMatrixInit(m);
  m->m[3] = t[0];
  m->m[7] = t[1];
  m->m[11] = t[2];
}

void ZvMatrixUnitTranslate(ZvMatrix* m, const ZvMatrix* src) {
  begin(m, src);
  m->m[3] = m->m[7] = m->m[11] = 0.0f;
}

// Copies the first three rows whole, so the translation comes along and dst's bottom row stays.
// memmove permits dst and src to be the same matrix.
void ZvMatrixGetRotate(ZvMatrix* dst, const ZvMatrix* src) { std::memmove(dst->m, src->m, 12 * sizeof(float)); }

// An index of 3 or more leaves v unchanged. The same bound in the setters protects the translation
// column and the bottom row.
void ZvMatrixGetRotateColumn(KfVector* v, const ZvMatrix* m, u32 i) {
  if (i < 3) *v = {m->m[i], m->m[4 + i], m->m[8 + i], 0.0f};
}

void ZvMatrixSetRotateColumn(ZvMatrix* m, u32 i, const KfVector* v) {
  if (i >= 3) return;
  m->m[i] = v->x;
  m->m[4 + i] = v->y;
  m->m[8 + i] = v->z;
}

void ZvMatrixGetRotateRow(KfVector* v, const ZvMatrix* m, u32 i) {
  if (i < 3) *v = {m->m[4 * i], m->m[4 * i + 1], m->m[4 * i + 2], 0.0f};
}

void ZvMatrixSetRotateRow(ZvMatrix* m, u32 i, const KfVector* v) {
  if (i >= 3) return;
  m->m[4 * i] = v->x;
  m->m[4 * i + 1] = v->y;
  m->m[4 * i + 2] = v->z;
}

void ZvMatrixCalcPoint(KfVector* out, const ZvMatrix* m, const KfVector* in) { calc(out, m, in, true); }
void ZvMatrixCalcVector(KfVector* out, const ZvMatrix* m, const KfVector* in) { calc(out, m, in, false); }

// A null in transforms out in place, and a count of 0 or less does nothing.
void ZvMatrixCalcPoints(KfVector* out, const ZvMatrix* m, s32 count, const KfVector* in) {
  for (s32 i = 0; i < count; ++i) calc(out + i, m, in != nullptr ? in + i : nullptr, true);
}

void ZvMatrixCalcVectors(KfVector* out, const ZvMatrix* m, s32 count, const KfVector* in) {
  for (s32 i = 0; i < count; ++i) calc(out + i, m, in != nullptr ? in + i : nullptr, false);
}
