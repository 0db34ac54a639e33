// Curves, steppers, the spline, vectors and the root stamp, against the
// formulas they are built from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "layout/math/ZvBase.h"
#include "layout/math/ZvInterpolation.h"

namespace curve_test {

namespace {

using Spline = ZvInterpolationKBSpline;

TEST(LayoutCurves, ScalarForms) {
  const float h[4] = {1, 4, -2, 3};
  // The order is start, end, start tangent, end tangent. At 0.5 the weights are 0.5, 0.5, 0.125
  // and -0.125, so 0.5 + 2 - 0.25 - 0.375 = 1.875.
  EXPECT_EQ(ZvInterpolationHermite(h, 0.5f), 1.875f);
  const float n[3] = {1, 4, -2};
  EXPECT_EQ(ZvInterpolationNeville3(n, 0), 1.0f);
  EXPECT_EQ(ZvInterpolationNeville3(n, 1), 4.0f);
  EXPECT_EQ(ZvInterpolationNeville3(n, 2), -2.0f);
  // The parabola passes through its three values at 0, 1 and 2, so the parameter runs to 2 and not
  // to 1. At 1.5 the weights are -0.125, 0.75 and 0.375: -0.125 + 3 - 0.75 = 2.125.
  EXPECT_EQ(ZvInterpolationNeville3(n, 1.5f), 2.125f);
  const float b4[4] = {2, 7, -3, 5}, b3[3] = {2, 7, -3};
  EXPECT_EQ(ZvInterpolationBezier4(b4, 0), 2.0f);
  EXPECT_EQ(ZvInterpolationBezier4(b4, 1), 5.0f);
  EXPECT_EQ(ZvInterpolationBezier3(b3, 0), 2.0f);
  EXPECT_EQ(ZvInterpolationBezier3(b3, 1), -3.0f);
}

TEST(LayoutCurves, ForwardDifferenceSteppers) {
  const float c[3] = {1, 5, 2};
  // The arguments after the control values are the start and the step. The first Next gives the
  // value at the start itself: 0.81 x 1 + 0.18 x 5 + 0.01 x 2 = 1.73 at 0.1.
  ZvInterpolationBezierAD3 stepper(c, 0.1f, 0.2f);
  for (float expected : {1.73f, 2.77f, 3.25f, 3.17f, 2.53f}) EXPECT_NEAR(stepper.Next(), expected, 1e-5f);

  const KfVector p[3] = {{1, 0, 2, 42}, {5, 1, 0, 0}, {2, 3, 1, 0}};
  ZvInterpolationBezierAD3Point points(p, 0.1f, 0.2f);
  KfVector* first = points.Next();
  // The w is taken whole from the first control point; blended like the other components it would
  // be about 34.
  EXPECT_EQ(first->w, 42.0f);
  for (int n = 1; n < 5; ++n) {
    KfVector* next = points.Next();
    // Every call returns the same address and overwrites it, so a caller has to copy a point it
    // wants to keep.
    EXPECT_EQ(next, first);
    const float t = 0.1f + 0.2f * static_cast<float>(n);
    const float y[3] = {p[0].y, p[1].y, p[2].y};
    EXPECT_NEAR(next->y, ZvInterpolationBezier3(y, t), 1e-5f);
  }
}

// The three zeros between position and eases are the shape parameters. The key is cleared first,
// so no field is left indeterminate.
Spline::Key key(float time, float x, float y, float z, float easeIn = 0, float easeOut = 0) {
  Spline::Key k{};
  Spline::SetKey(k, time, x, y, z, 0, 0, 0, easeIn, easeOut);
  return k;
}

TEST(LayoutSpline, TwoKeysMoveStraightAtUniformSpeed) {
  const Spline::Key keys[2] = {key(10, 0, 0, 0), key(20, 10, 20, -10)};
  Spline spline(keys, 2);
  ASSERT_EQ(spline.GetState(), 1);
  EXPECT_EQ(spline._stamp, Spline::STAMP_SPLINE);
  for (float t : {10.0f, 12.5f, 15.0f, 17.5f}) {
    float x, y, z;
    spline.GetPosition(x, y, z, t);
    const float f = (t - 10) / 10;
    EXPECT_NEAR(x, 10 * f, 1e-4f);
    EXPECT_NEAR(y, 20 * f, 1e-4f);
    EXPECT_NEAR(z, -10 * f, 1e-4f);
  }
  KfVector v{0, 0, 0, 5};
  // A time before the first key gives the first key's position, and the vector form leaves w
  // alone.
  spline.GetPosition(v, 3.0f);  // before the first key
  EXPECT_EQ(v.x, 0.0f);
  EXPECT_EQ(v.w, 5.0f);
  KfVector end{}, past{};
  spline.GetPosition(end, 20.0f);
  spline.GetPosition(past, 99.0f);
  // Times at and past the last key are cut to the same value, so the results agree to the bit.
  // Both vectors start zeroed, which keeps the untouched w from spoiling the comparison.
  EXPECT_EQ(std::memcmp(&end, &past, sizeof(end)), 0);
  EXPECT_NE(end.x, 10.0f);  // the position at 20 - 0.0001
  EXPECT_NEAR(end.x, 10.0f, 1e-3f);
}

TEST(LayoutSpline, InnerKeysAndEases) {
  const Spline::Key keys[4] = {key(0, 0, 0, 0), key(1, 1, 2, 0, 0, 0.6f), key(3, 4, 0, 1, 0.7f), key(4, 4, 4, 4)};
  Spline spline(keys, 4);
  ASSERT_EQ(spline.GetState(), 1);
  // The inner tangents, from the formula with zero shape parameters.
  EXPECT_NEAR(spline._pKeys[1].tangentIn.x, (1 + 3) * (1.0f / 3.0f), 1e-6f);
  // The x steps around key 1 are 1 and 3, and the time spans are 1 and 2. Their sum 4 is shared
  // out by span: 4/3 on the incoming side, 8/3 on the outgoing side.
  EXPECT_NEAR(spline._pKeys[1].tangentOut.x, (1 + 3) * (2.0f / 3.0f), 1e-6f);
  // Eases 0.6 and 0.7 are scaled by 1/1.3.
  EXPECT_EQ(Spline::Ease(0.2f, 0.6f, 0.7f), Spline::Ease(0.2f, 0.6f / 1.3f, 0.7f / 1.3f));
  float x, y, z;
  spline.GetPosition(x, y, z, 2.0f);
  // Time 2 is halfway between the keys at 1 and 3. The ease-out of the first and the ease-in of
  // the second bend that 0.5 into s, which then drives the Hermite weights.
  const float s = Spline::Ease(0.5f, 0.6f, 0.7f);
  const float s2 = s * s, s3 = s2 * s;
  const float expected = (2 * s3 - 3 * s2 + 1) * 1 + (-2 * s3 + 3 * s2) * 4 + (s3 - 2 * s2 + s) * spline._pKeys[1].tangentOut.x +
                         (s3 - s2) * spline._pKeys[2].tangentIn.x;
  EXPECT_FLOAT_EQ(x, expected);
}

TEST(LayoutSpline, EaseEdgesAndRefusedKeys) {
  EXPECT_EQ(Spline::Ease(0.3f, 0, 0), 0.3f);
  EXPECT_EQ(Spline::Ease(1.0f, 0.5f, 0.0f), 1.0f);  // the limit, not 0 × infinity
  EXPECT_EQ(Spline::Ease(1.0f, 0.3f, 0.4f), 1.0f);

  struct Row {
    const char* name;
    Spline::Key keys[3];
    u32 count;
  };
  const Row rows[] = {
      {"one key", {key(0, 1, 1, 1)}, 1},
      {"equal times", {key(0, 1, 1, 1), key(0, 2, 2, 2)}, 2},
      {"falling times", {key(0, 0, 0, 0), key(2, 1, 1, 1), key(1, 2, 2, 2)}, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Spline spline;
    EXPECT_EQ(spline.Create(row.keys, row.count), 0);
    EXPECT_EQ(spline.GetState(), 0);
    // A refused spline must leave the outputs as they were, so the sum stays 7 + 8 + 9 = 24.
    float x = 7, y = 8, z = 9;
    spline.GetPosition(x, y, z, 0.5f);
    EXPECT_EQ(x + y + z, 24.0f);
  }
}

TEST(LayoutSpline, StampsLiveAndDead) {
  // The object lives in a raw buffer so that its bytes can still be read after the destructor has
  // run.
  alignas(Spline) unsigned char storage[sizeof(Spline)];
  Spline* spline = new (storage) Spline();
  EXPECT_EQ(spline->_stamp, 0x4B5A5649u);
  // The offset is taken while the object is alive; afterwards the stamp is copied from the buffer
  // and not read through the dead object.
  const size_t at = static_cast<size_t>(reinterpret_cast<unsigned char*>(&spline->_stamp) - storage);
  spline->~Spline();
  u32 stamp;
  std::memcpy(&stamp, storage + at, 4);
  EXPECT_EQ(stamp, ZvBase::STAMP_DEAD);
  const ZvBase base;
  EXPECT_EQ(base._stamp, ZvBase::STAMP_BASE);
  EXPECT_EQ(base._status, 0u);
}

TEST(LayoutVectors, UnitAndPlaneNormal) {
  const KfVector in{3, 0, 4, 9};
  KfVector out{0, 0, 0, 5};
  ZvVectorUnit(&out, &in);
  EXPECT_FLOAT_EQ(out.x, 0.6f);
  EXPECT_FLOAT_EQ(out.z, 0.8f);
  // With a separate output w is set to 0; in place, with a null source, w keeps its value, as the
  // 9 and the 3 below show.
  EXPECT_EQ(out.w, 0.0f);
  KfVector self = in;
  ZvVectorUnit(&self, nullptr);
  EXPECT_FLOAT_EQ(self.x, 0.6f);
  EXPECT_EQ(self.w, 9.0f);
  // A length of 0.0001 is still scaled to exactly 1 and not treated as zero.
  KfVector tiny{0.0001f, 0, 0, 3};
  ZvVectorUnit(&tiny, nullptr);
  EXPECT_EQ(tiny.x, 1.0f);
  EXPECT_EQ(tiny.w, 3.0f);

  const KfVector p[3] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}};
  KfVector normal{9, 9, 9, 6};
  // The edges along x and y give +z, so the order of the points decides the sign. The w of the
  // output is kept.
  ZvCollisionGetPlaneNormal(&normal, p);
  EXPECT_EQ(normal.x, 0.0f);
  EXPECT_EQ(normal.y, 0.0f);
  EXPECT_EQ(normal.z, 1.0f);
  EXPECT_EQ(normal.w, 6.0f);
}

TEST(LayoutConvert, SaturatingFloatToInt) {
  struct Row {
    float in;
    s32 out;
  };
  // Fractions are cut toward zero, NaN becomes 0, and values beyond the range stop at its ends. A
  // plain cast is undefined in C++ for NaN and for such values.
  for (Row row : {Row{1.9f, 1}, Row{-1.9f, -1}, Row{std::numeric_limits<float>::quiet_NaN(), 0}, Row{3e9f, 0x7FFFFFFF},
                  Row{-3e9f, static_cast<s32>(0x80000000u)}, Row{std::numeric_limits<float>::infinity(), 0x7FFFFFFF}})
    EXPECT_EQ(ZvFloatToS32(row.in), row.out) << row.in;
}

}  // namespace

}  // namespace curve_test
