/*
 * Checks the 3x4 and 4x4 matrix types: products, the LU decomposition, the inverses built on it
 * and the stream images. A 3x4 matrix is treated as a 4x4 one whose last row is 0 0 0 1, and widen
 * and narrow convert between the two so that one reference product can judge the overloads.
 * Product tests use small integers and compare exactly, while tests that divide allow a tolerance.
 * Several tests also pass the result object as an operand, which the matrix methods must support.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "base/reflection/MemoryStream.h"
#include "engine/math/Matrix.h"

namespace matrix_test {

using namespace ov;

using namespace _sSerial;

namespace {

// Entries count up by position and the diagonal is lowered by 3, so sample34(1) begins -2, 2, 3,
// 4. Small integers keep products and sums exact in f32, which the EXPECT_EQ checks rely on; a
// large or fractional base could break that.
_sMatrix34 sample34(f32 base) {
  _sMatrix34 m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = base + static_cast<f32>(r * 4 + c) - (c == r ? 3 : 0);
  return m;
}

// The pattern also fills the last row with values other than 0 0 0 1: sample44(2) ends in 3, 6, 2,
// 1. A product that wrongly treats a full 4x4 operand as affine would therefore differ from the
// reference.
_sMatrix44 sample44(f32 base) {
  _sMatrix44 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = base + static_cast<f32>((r * 5 + c * 3) % 7) - (c == r ? 4 : 0);
  return m;
}

_sMatrix44 widen(const _sMatrix34& a) {
  _sMatrix44 w;
  // One copy covers three whole rows because both types store four floats per row, row after row.
  // The fourth row then comes from the unit matrix.
  std::memcpy(w.m, a.m, sizeof a.m);
  std::memcpy(w.m[3], _sMatrix44::unit.m[3], sizeof w.m[3]);
  return w;
}

// The plain product in double precision; exact for the small integers used.
_sMatrix44 reference(const _sMatrix44& a, const _sMatrix44& b) {
  _sMatrix44 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // Summing in double leaves the cast to f32 as the only place where rounding could occur.
      double s = 0;
      for (int k = 0; k < 4; ++k) s += static_cast<double>(a.m[i][k]) * b.m[k][j];
      r.m[i][j] = static_cast<f32>(s);
    }
  return r;
}

// Drops the last row, which loses nothing only when that row is 0 0 0 1, as it is for a product of
// two widened matrices.
_sMatrix34 narrow(const _sMatrix44& a) {
  _sMatrix34 n;
  std::memcpy(n.m, a.m, sizeof n.m);
  return n;
}

TEST(Matrix, ProductsAgreeWithThePlainProduct) {
  const _sMatrix34 a = sample34(1), b = sample34(-2);
  const _sMatrix44 c = sample44(2), d = sample44(-1);
  EXPECT_EQ(a * b, narrow(reference(widen(a), widen(b))));
  _sMatrix44 r;
  EXPECT_EQ(r.setMul(c, d), reference(c, d));
  EXPECT_EQ(c * d, reference(c, d));
  EXPECT_EQ(r.setMul(c, a), reference(c, widen(a)));
  EXPECT_EQ(r.setMul(a, b), reference(widen(a), widen(b)));
}

TEST(Matrix, UnitIsNeutralInEveryProduct) {
  const _sMatrix34 a = sample34(3);
  const _sMatrix44 c = sample44(1);
  _sMatrix34 r34;
  _sMatrix44 r44;
  EXPECT_EQ(r34.setMul(_sMatrix34::unit, a), a);
  EXPECT_EQ(r34.setMul(a, _sMatrix34::unit), a);
  EXPECT_EQ(r44.setMul(_sMatrix44::unit, c), c);
  EXPECT_EQ(r44.setMul(c, _sMatrix44::unit), c);
  EXPECT_EQ(r44.setMul(_sMatrix44::unit, a), widen(a));
  EXPECT_EQ(r44.setMul(c, _sMatrix34::unit), c);
  EXPECT_EQ(r44.setMul(_sMatrix34::unit, a), widen(a));
  EXPECT_EQ(r44.setMul(a, _sMatrix34::unit), widen(a));
}

// Writing over an operand fails if results are stored before the inputs are used up: in b = a*b,
// storing row 0 of the result destroys the row 0 of b that rows 1 and 2 still need.
TEST(Matrix, ProductsMayWriteOverEitherOperand) {
  const _sMatrix34 a = sample34(1), b = sample34(5);
  const _sMatrix34 expected34 = a * b;
  _sMatrix34 left = a, right = b;
  EXPECT_EQ(left.setMul(left, b), expected34) << "a = a*b";
  EXPECT_EQ(right.setMul(a, right), expected34) << "b = a*b";
  _sMatrix34 both = a;
  EXPECT_EQ(both.setMul(both, both), a * a) << "a = a*a";

  const _sMatrix44 c = sample44(2), d = sample44(-3);
  _sMatrix44 expected44;
  expected44.setMul(c, d);
  _sMatrix44 left44 = c, right44 = d;
  EXPECT_EQ(left44.setMul(left44, d), expected44);
  EXPECT_EQ(right44.setMul(c, right44), expected44);
  _sMatrix44 mixed;
  mixed.setMul(c, a);
  _sMatrix44 left44b = c;
  EXPECT_EQ(left44b.setMul(left44b, a), mixed);
}

TEST(Matrix, TwoAffineIntoFourByFourLeavesTheLastRowExact) {
  _sMatrix34 a = sample34(7), b = sample34(-9);
  a.m[2][3] = std::numeric_limits<f32>::infinity();
  b.m[1][3] = 1e30f;
  // Starts with a last row of 6, 9, 5, 4, so the row has to be written and not merely left as it
  // was.
  _sMatrix44 r = sample44(5);
  r.setMul(a, b);
  const f32 last[4] = {0, 0, 0, 1};
  // memcmp compares bits, so a -0.0, which equals 0 under ==, would fail here.
  EXPECT_EQ(std::memcmp(r.m[3], last, sizeof last), 0);
}

TEST(Matrix, TranslationAndRotationCompose) {
  _sMatrix34 translate = _sMatrix34::unit;
  translate.m[0][3] = 1;
  translate.m[1][3] = 2;
  translate.m[2][3] = 3;
  // A quarter turn about z: x -> y, y -> -x.
  const _sMatrix34 rotate{{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}};
  // Treats p as a column with a fourth component of 1, so column 3 of the matrix is the
  // translation. In a product the right-hand matrix therefore acts first.
  const auto apply = [](const _sMatrix34& m, _sVector3d p) {
    return _sVector3d(m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
                      m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
                      m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]);
  };
  const _sVector3d p(1, 0, 0);
  EXPECT_EQ(apply(translate * rotate, p), _sVector3d(1, 3, 3)) << "rotated, then moved by (1, 2, 3)";
  EXPECT_EQ(apply(rotate * translate, p), _sVector3d(-2, 2, 3)) << "moved, then rotated";
}

// The range check comes first; four distinct values within 0 to 3 can then only be a permutation.
bool isPermutation(const s8 perm[4]) {
  std::set<int> seen;
  for (int i = 0; i < 4; ++i) {
    if (perm[i] < 0 || perm[i] > 3) return false;
    seen.insert(perm[i]);
  }
  return seen.size() == 4;
}

// A perm of -1 in the table means that the pivot order is not fixed, only that it must be a valid
// permutation. In the tie case each candidate is divided by the largest element of its row, 2/2
// against 3/3, so row 0 stays. The determinant is 2 * (1 - 1.5) = -1, negative without an
// exchange.
TEST(Matrix, DecompositionDeterminantsAndPivots) {
  struct Case {
    const char* name;
    _sMatrix44 m;
    f32 det;
    s8 perm[4];
  };
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  const Case cases[] = {
      {"unit", _sMatrix44::unit, 1, {0, 1, 2, 3}},
      {"exchange x and y", {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, -1, {1, 0, 2, 3}},
      // Equal scaled candidates in column 0: the earliest position stays, no
      // exchange is counted and the sign stays positive.
      {"tie keeps the current row", {{{2, 1, 0, 0}, {3, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, -1, {0, 1, 2, 3}},
      {"diagonal", {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 5}}}, 120, {0, 1, 2, 3}},
      {"general", {{{1, 2, 3, 4}, {0, 1, 4, 2}, {5, 6, 0, 1}, {2, 0, 1, 3}}}, 124, {-1, -1, -1, -1}},
      {"zero pivot", {{{1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, 0, {-1, -1, -1, -1}},
      {"NaN column", {{{nan, 1, 0, 0}, {nan, 2, 1, 0}, {nan, 0, 3, 1}, {nan, 1, 0, 4}}}, nan, {-1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    _sMatrix44 m = c.m;
    s8 perm[4];
    const f32 det = _sLUDecomp(m, perm);
    // NaN compares false with everything, itself included, so EXPECT_NEAR could not accept it and
    // it needs its own check.
    if (std::isnan(c.det)) {
      EXPECT_TRUE(std::isnan(det)) << c.name;
    } else {
      // The tolerance scales with the determinant and becomes 0 for the zero pivot, which must
      // therefore give exactly 0.
      EXPECT_NEAR(det, c.det, std::fabs(c.det) * 1e-5f) << c.name;
    }
    EXPECT_TRUE(isPermutation(perm)) << c.name;
    if (c.perm[0] >= 0) {
      EXPECT_EQ(std::memcmp(perm, c.perm, 4), 0) << c.name;
    }
  }
}

// The zero row is the third, so the matrix can only come back unchanged if the row is detected
// before elimination alters the rows above it.
TEST(Matrix, ZeroRowStopsTheDecompositionWithRowsUntouched) {
  const _sMatrix44 original{{{1, 2, 3, 4}, {5, 6, 7, 8}, {0, 0, 0, 0}, {1, 0, 0, 1}}};
  _sMatrix44 m = original;
  s8 perm[4];
  EXPECT_EQ(_sLUDecomp(m, perm), 0.0f);
  EXPECT_EQ(m, original);
}

void expectNear(const _sMatrix44& a, const _sMatrix44& b, f32 tolerance, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << what << " [" << r << "][" << c << "]";
}

// The three forms must agree exactly, and multiplying back checks the shared result against the
// unit matrix. The exchange matrix has a zero first pivot, so it cannot be inverted without
// swapping rows.
TEST(Matrix, EveryInverseFormOnKnownMatrices) {
  const _sMatrix44 exchange{{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  const _sMatrix44 general{{{1, 2, 3, 4}, {0, 1, 4, 2}, {5, 6, 0, 1}, {2, 0, 1, 3}}};
  for (const _sMatrix44* m : {&exchange, &general}) {
    _sMatrix44 viaOut;
    ASSERT_TRUE(m->getInverse44(viaOut));
    const _sMatrix44 viaReturn = m->getInverse44();
    _sMatrix44 viaSet;
    viaSet.setInverse44(*m);
    EXPECT_EQ(viaOut, viaReturn);
    EXPECT_EQ(viaOut, viaSet);
    expectNear(viaOut * *m, _sMatrix44::unit, 1e-5f, "inverse times matrix");
  }
  EXPECT_EQ(exchange.getInverse44(), exchange) << "its own inverse";

  // The source may be the result.
  _sMatrix44 inPlace = general;
  ASSERT_TRUE(inPlace.getInverse44(inPlace));
  EXPECT_EQ(inPlace, general.getInverse44());
  _sMatrix44 setInPlace = general;
  EXPECT_EQ(setInPlace.setInverse44(setInPlace), general.getInverse44());
}

TEST(Matrix, SingularTestsDifferBetweenTheForms) {
  // det = 6.4e-8, below 2^-23: only the exactly-zero test lets it through.
  const _sMatrix44 tiny{{{0.004f, 0, 0, 0}, {0, 0.004f, 0, 0}, {0, 0, 0.004f, 0}, {0, 0, 0, 1}}};
  // Starts as tiny rather than unit, so finding the unit matrix afterwards shows that the failing
  // call wrote it.
  _sMatrix44 out = tiny;
  EXPECT_FALSE(tiny.getInverse44(out));
  EXPECT_EQ(out, _sMatrix44::unit);
  _sMatrix44 set;
  EXPECT_EQ(set.setInverse44(tiny), _sMatrix44::unit);
  const _sMatrix44 inverted = tiny.getInverse44();
  EXPECT_NEAR(inverted.m[0][0], 250.0f, 1e-3f);
  EXPECT_EQ(inverted.m[3][3], 1.0f);

  const _sMatrix44 zeroRow{{{1, 2, 3, 4}, {0, 0, 0, 0}, {5, 6, 7, 8}, {0, 0, 0, 1}}};
  EXPECT_FALSE(zeroRow.getInverse44(out));
  EXPECT_EQ(out, _sMatrix44::unit);
  EXPECT_EQ(zeroRow.getInverse44(), _sMatrix44::unit);
  EXPECT_EQ(set.setInverse44(zeroRow), _sMatrix44::unit);
}

// The affine inverse against the general 4x4 one, and its singular rule:
// a determinant not above 2^-23, negative ones included, keeps the identity
// rotation while the translation is still undone.
TEST(Matrix, AffineInverse) {
  struct Case {
    const char* name;
    _sMatrix34 m;
    bool singular;
  };
  const Case cases[] = {
      {"rotation, scale and translation", {{{0, -2, 0, 1}, {3, 0, 0, -2}, {0, 0, 0.5f, 4}}}, false},
      {"general", {{{1, 2, 3, 4}, {0, 1, 4, 2}, {5, 6, 0, 1}}}, false},
      {"mirror (negative determinant)", {{{-1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}}}, true},
      {"tiny scale", {{{0.004f, 0, 0, 1}, {0, 0.004f, 0, 2}, {0, 0, 0.004f, 3}}}, true},
      {"all zero", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _sMatrix34 inverse;
    inverse.setInverse34(c.m);
    if (c.singular) {
      // In the singular cases the translation is simply negated: the mirror yields the identity
      // rotation with (-1, -2, -3), although a true inverse exists for it.
      for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(inverse.m[r][k], r == k ? 1.0f : 0.0f);
        EXPECT_EQ(inverse.m[r][3], -c.m.m[r][3]);
      }
    } else {
      // The inverse of an affine matrix is affine too, so widening the 3x4 result supplies the
      // right last row for the comparison.
      expectNear(widen(inverse), widen(c.m).getInverse44(), 1e-4f, "against the 4x4 inverse");
    }
    _sMatrix34 inPlace = c.m;
    EXPECT_EQ(inPlace.setInverse34(inPlace), inverse) << "the source may be the result";
  }
}

TEST(Matrix, PerspectiveTimesViewUnprojects) {
  // A right-handed perspective (last row 0 0 -1 0) and a view that moves the
  // world by (-1, -2, -10) after a quarter turn about y.
  const f32 n = 1, f = 100;
  const _sMatrix44 projection{{{1.5f, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, -(f + n) / (f - n), -2 * f * n / (f - n)}, {0, 0, -1, 0}}};
  const _sMatrix34 view{{{0, 0, -1, -1}, {0, 1, 0, -2}, {1, 0, 0, -10}}};
  _sMatrix44 clip;
  clip.setMul(projection, view);
  s8 perm[4];
  _sMatrix44 lu = clip;
  // The projection's determinant is 1.5 * 2 * (-200 / 99), about -6.06, and the view's rotation
  // has determinant 1. The 4x4 inverse must accept this sign, unlike setInverse34, which falls
  // back to the identity rotation.
  EXPECT_LT(_sLUDecomp(lu, perm), 0.0f) << "projection x view has a negative determinant";

  _sMatrix44 inverse;
  inverse.setInverse44(clip);
  const f32 world[4] = {3, 1, 4, 1};
  f32 projected[4], back[4];
  for (int r = 0; r < 4; ++r) {
    // No perspective divide is made here. The world point has view z = 3 - 10 = -7, so the
    // projected w is 7, and the inverse needs the undivided vector or a common multiple of it.
    projected[r] = 0;
    for (int c = 0; c < 4; ++c) projected[r] += clip.m[r][c] * world[c];
  }
  for (int r = 0; r < 4; ++r) {
    back[r] = 0;
    for (int c = 0; c < 4; ++c) back[r] += inverse.m[r][c] * projected[c];
  }
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i] / back[3], world[i], 1e-4f) << i;
}

TEST(Matrix, StreamImages) {
  _sMatrix34 m;
  for (int i = 0; i < 12; ++i) m.m[i / 4][i % 4] = static_cast<f32>(i + 1);
  for (bool big : {false, true}) {
    palvoren::PrimitiveOperatorLE le;
    palvoren::PrimitiveOperatorBE be;
    // The two operators are unrelated types to the conditional operator, so one branch is cast to
    // the base class for both to bind to the same reference.
    palvoren::PrimitiveOperator& op = big ? static_cast<palvoren::PrimitiveOperator&>(be) : le;
    op << m;
    ASSERT_EQ(op.getBuffer().getSize(), 48u);
    for (int i = 0; i < 12; ++i) {
      u32 bits;
      std::memcpy(&bits, op.getBuffer().data() + 4 * i, 4);
      // Undoes the big-endian order by swapping, which presumes a little-endian host. The bytes
      // are copied into an integer first so that no swapped pattern is handled as a float.
      if (big) bits = __builtin_bswap32(bits);
      f32 v;
      std::memcpy(&v, &bits, 4);
      EXPECT_EQ(v, static_cast<f32>(i + 1));
    }
    palvoren::MemoryStream stream;
    stream.initializeReadBuffer(op.getBuffer().data(), op.getBuffer().getSize());
    op.setStream(&stream);
    _sMatrix34 back{};
    op >> back;
    EXPECT_EQ(back, m);
    EXPECT_FALSE(op.hasShortRead());
  }
  palvoren::PrimitiveOperatorBE be;
  be << _sMatrix44::unit;
  EXPECT_EQ(be.getBuffer().getSize(), 64u);
  // The first element is 1.0f, whose bits are 0x3F800000, so big-endian output starts with 0x3F;
  // in little-endian order the first byte would be 0.
  EXPECT_EQ(be.getBuffer().data()[0], 0x3F);
}

}  // namespace

}  // namespace matrix_test
