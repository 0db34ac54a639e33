// The matrix library against the formulas it is built from, and the new
// status blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/math/Matrix.h"
#include "layout/kernel/FnkStatus.h"
#include "layout/math/ZvMatrix.h"

namespace matrix_test {

namespace {

ZvMatrix identity() {
  ZvMatrix m;
  ZvMatrixInit(&m);
  return m;
}

// A general matrix with no symmetry.
ZvMatrix sample(float k = 1.0f) {
  ZvMatrix m;
  // With k = 1 row 0 is -3, 4, 0, 7 and row 3 is 4, 0, 7, 3. A bottom row other than 0, 0, 0, 1
  // makes a shortcut that skips the fourth row show up in the comparisons.
  for (int i = 0; i < 16; ++i) m.m[i] = k * static_cast<float>((i * 7) % 11) - 3.0f;
  return m;
}

// Plain row-by-column product.
ZvMatrix product(const ZvMatrix& a, const ZvMatrix& b) {
  ZvMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[4 * i + k] * b.m[4 * k + j];
      r.m[4 * i + j] = s;
    }
  return r;
}

void expectNear(const ZvMatrix& a, const ZvMatrix& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

// Compares bytes, so 0 and -0 differ and nothing is forgiven. It fits where two calls must do the
// same arithmetic; expectNear fits where results agree only up to rounding.
bool same(const ZvMatrix& a, const ZvMatrix& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

TEST(LayoutMatrix, RotationsTurnTheRightWay) {
  ZvMatrix m = identity();
  ZvMatrixRotateZ(&m, 16384, nullptr);
  // A whole turn is 65536 units, so 16384 is a quarter: 16384 × 9.58738e-5 is about 1.5707963. The
  // cosine of that float is tiny but not 0, so the expected value has to go through the same
  // constant.
  EXPECT_EQ(m.m[0], std::cos(16384.0f * 9.58738e-5f));
  EXPECT_NE(m.m[0], 0.0f);
  KfVector p{1, 0, 0, 7};
  ZvMatrixCalcPoint(&p, &m, nullptr);
  EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p.y, 1.0f, 1e-6f);
  EXPECT_EQ(p.w, 7.0f);
  ZvMatrix back = identity();
  ZvMatrixRotateZ(&back, -16384, nullptr);
  p = {1, 0, 0, 0};
  ZvMatrixCalcPoint(&p, &back, nullptr);
  EXPECT_NEAR(p.y, -1.0f, 1e-6f);

  // A full turn and none, about each axis.
  for (auto rotate : {ZvMatrixRotateX, ZvMatrixRotateY, ZvMatrixRotateZ}) {
    ZvMatrix full = sample(), zero = sample();
    rotate(&full, 65536, nullptr);
    rotate(&zero, 0, nullptr);
    // The sine and cosine of a full turn are a rounding error away from 0 and 1, and entries here
    // reach 7, hence the wider tolerance. A zero angle must change nothing, so the next check
    // allows no difference.
    expectNear(full, zero, 1e-4f);
    expectNear(zero, sample(), 0);
  }
  // X turns Y into Z, Y turns Z into X.
  ZvMatrix rx = identity(), ry = identity();
  ZvMatrixRotateX(&rx, 16384, nullptr);
  ZvMatrixRotateY(&ry, 16384, nullptr);
  KfVector y{0, 1, 0, 0}, z{0, 0, 1, 0};
  ZvMatrixCalcVector(&y, &rx, nullptr);
  ZvMatrixCalcVector(&z, &ry, nullptr);
  EXPECT_NEAR(y.z, 1.0f, 1e-6f);
  EXPECT_NEAR(z.x, 1.0f, 1e-6f);
}

TEST(LayoutMatrix, CompositionOrders) {
  const ZvRotation r{1000, -7000, 20000};
  ZvMatrix a = sample(), b = sample();
  // Must match Z, then Y, then X byte for byte, which fixes the order of the steps and not just
  // the result.
  ZvMatrixRotate(&a, &r, nullptr);
  ZvMatrixRotateZ(&b, r.z, nullptr);
  ZvMatrixRotateY(&b, r.y, nullptr);
  ZvMatrixRotateX(&b, r.x, nullptr);
  EXPECT_TRUE(same(a, b));
  ZvMatrix xyz = sample(), zxy = sample();
  ZvMatrixRotateXYZ(&xyz, 16384, 16384, 0, nullptr);
  ZvMatrixRotateZXY(&zxy, 16384, 16384, 0, nullptr);
  EXPECT_FALSE(same(xyz, zxy));

  // Post-multiplication: translate then scale equals M·T·S.
  ZvMatrix m = sample(), t = identity(), s = identity();
  ZvMatrixTranslateXYZ(&m, 1, 2, 3, nullptr);
  ZvMatrixScaleXYZ(&m, 2, 3, 4, nullptr);
  // Elements 3, 7 and 11 are the last column of a row-major matrix, so points are columns standing
  // to its right.
  t.m[3] = 1, t.m[7] = 2, t.m[11] = 3;
  s.m[0] = 2, s.m[5] = 3, s.m[10] = 4;
  expectNear(m, product(product(sample(), t), s));

  // A source equal to the target acts as null; another source is copied
  // first.
  ZvMatrix self = sample(), plain = sample(), other = identity();
  ZvMatrixTranslateX(&self, 5, &self);
  ZvMatrixTranslateX(&plain, 5, nullptr);
  EXPECT_TRUE(same(self, plain));
  // Reads plain before its own second move on the next line. Both then hold two moves by 5, and
  // the identity that other started with is gone.
  ZvMatrixTranslateX(&other, 5, &plain);
  ZvMatrixTranslateX(&plain, 5, nullptr);
  EXPECT_TRUE(same(other, plain));
}

TEST(LayoutMatrix, MulWithEveryAliasing) {
  const ZvMatrix a0 = sample(), b = sample(0.5f);
  ZvMatrix x = a0, y = a0;
  // With a null third argument the target is the left factor, x = a0·b. The next call names both
  // factors, the left one being the target itself.
  ZvMatrixMul(&x, &b, nullptr);
  ZvMatrixMul(&y, &y, &b);
  EXPECT_TRUE(same(x, y));
  expectNear(x, product(a0, b));
  ZvMatrix z = a0;
  // Here the target is the right factor, so z = b·a0. Results written straight into z would
  // overwrite elements that later rows still need.
  ZvMatrixMul(&z, &b, &z);
  expectNear(z, product(b, a0));
  static_assert(sizeof(ZvMatrix) == sizeof(ov::_sSerial::_sMatrix44));
}

TEST(LayoutMatrix, Invert) {
  struct Row {
    const char* name;
    ZvMatrix m;
    bool identityBlock;
  };
  ZvMatrix det2 = identity();
  ZvMatrixRotateZ(&det2, 3000, nullptr);
  // Scaling one axis by 2 gives a determinant of 2, the row that takes the true inverse.
  ZvMatrixScaleXYZ(&det2, 2, 1, 1, nullptr);
  ZvMatrixTranslateXYZ(&det2, 5, 6, 7, nullptr);
  ZvMatrix mirror = identity();
  mirror.m[0] = -1, mirror.m[3] = 5, mirror.m[7] = 6, mirror.m[11] = 7;
  ZvMatrix tiny = mirror;
  // Three factors of 0.001 give the determinant 1e-9. The translation stays that of mirror, so
  // both rows share one expected result.
  tiny.m[0] = tiny.m[5] = tiny.m[10] = 0.001f;
  const Row rows[] = {{"det 2", det2, false}, {"mirror", mirror, true}, {"det 1e-9", tiny, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZvMatrix inv;
    ZvMatrixInvert(&inv, &row.m);
    EXPECT_EQ(inv.m[12], 0.0f);
    EXPECT_EQ(inv.m[15], 1.0f);
    if (row.identityBlock) {
      // For determinants of -1 and 1e-9 the result is an identity block with the translation
      // negated, not a true inverse.
      const float expected[16] = {1, 0, 0, -5, 0, 1, 0, -6, 0, 0, 1, -7, 0, 0, 0, 1};
      EXPECT_EQ(std::memcmp(inv.m, expected, sizeof(expected)), 0);
    } else {
      expectNear(product(row.m, inv), identity());
    }
    ZvMatrix inPlace = row.m;
    // A null source inverts the target in place, with the same bytes as the two-matrix call.
    ZvMatrixInvert(&inPlace, nullptr);
    EXPECT_TRUE(same(inPlace, inv));
  }
}

TEST(LayoutMatrix, GettersSettersAndPoints) {
  const ZvMatrix m0 = sample();
  ZvMatrix m = m0;
  KfVector v{9, 9, 9, 9};
  // Valid rows and columns are 0 to 2. Index 3 makes the getters leave the nines in v and the
  // setters leave m alone.
  ZvMatrixGetRotateColumn(&v, &m, 3);
  ZvMatrixGetRotateRow(&v, &m, 3);
  EXPECT_EQ(v.x, 9.0f);
  ZvMatrixSetRotateColumn(&m, 3, &v);
  ZvMatrixSetRotateRow(&m, 3, &v);
  EXPECT_TRUE(same(m, m0));
  ZvMatrixGetRotateColumn(&v, &m, 1);
  EXPECT_EQ(v.y, m.m[5]);
  EXPECT_EQ(v.w, 0.0f);
  ZvMatrixGetTranslate(&v, &m);
  EXPECT_EQ(v.z, m.m[11]);

  KfVector points[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  for (s32 count : {0, -1}) {
    // A count of 0 or below does nothing, even with the null source that means transforming in
    // place.
    ZvMatrixCalcPoints(points, &m, count, nullptr);
    EXPECT_EQ(points[0].x, 1.0f);
  }
  KfVector out[2] = {{0, 0, 0, 11}, {0, 0, 0, 12}};
  ZvMatrixCalcPoints(out, &m, 2, points);
  // w stays the target's 12; the source's 8 is not copied.
  EXPECT_EQ(out[1].w, 12.0f);
  // With the sample values: -3·5 + 4·6 + 0·7 + 7 = 16.
  EXPECT_EQ(out[1].x, m.m[0] * 5 + m.m[1] * 6 + m.m[2] * 7 + m.m[3]);
  ZvMatrixCalcVectors(out, &m, 1, points);
  // Vectors leave the translation out: 3·1 - 1·2 + 6·3 = 19, without the 2 in element 7.
  EXPECT_EQ(out[0].y, m.m[4] * 1 + m.m[5] * 2 + m.m[6] * 3);

  ZvMatrixCopy(&m, &m);
  EXPECT_TRUE(same(m, m0));
  // Resets the 3×3 block and the bottom row, where element 12 was 4, but keeps the translation.
  ZvMatrixUnitRotate(&m, nullptr);
  EXPECT_EQ(m.m[3], m0.m[3]);
  EXPECT_EQ(m.m[0], 1.0f);
  EXPECT_EQ(m.m[12], 0.0f);
  ZvMatrixTranspose(&m, &m0);
  EXPECT_EQ(m.m[1], m0.m[4]);
}

TEST(LayoutStatus, NewBlocks) {
  const _fnkTrunkStatus trunk;
  EXPECT_TRUE(same(trunk._coordinate, identity()));
  EXPECT_EQ(trunk._colorOverride, 0);
  EXPECT_EQ(trunk._colorR + trunk._colorG + trunk._colorB + trunk._colorA, 4.0f);
  EXPECT_EQ(trunk._relative, 0);
  EXPECT_EQ(trunk._cameraId, 0);
  const _fnkLeafStatus leaf;
  EXPECT_EQ(leaf._color.r + leaf._color.g + leaf._color.b + leaf._color.a, 4.0f);
  EXPECT_EQ(leaf._color2R + leaf._color2G + leaf._color2B + leaf._color2A, 0.0f);
  EXPECT_EQ(leaf._ua + leaf._va, 0.0f);
  // With the line above, this puts the default uv corners at (0, 0) and (1, 1).
  EXPECT_EQ(leaf._ub + leaf._vb, 2.0f);
  EXPECT_EQ(leaf._timeRate, 1.0f);
  EXPECT_EQ(leaf._flags, 0);
}

}  // namespace

}  // namespace matrix_test
