// The module helpers: clamp modes, the table random source, direction to
// angles, colour clips and the sine on a period.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "layout/kernel/FnkMomLib.h"

namespace helper_test {

namespace {

TEST(LayoutHelpers, Clamp) {
  struct Row {
    float value, min, max;
    s32 mode;
    float out;
  };
  // Mode 0 passes the value through, mode 1 clamps it and mode 2 wraps it: -0.25 becomes 0.75, and
  // 2.0 becomes 0.0. In mode 2 a range that is empty or reversed gives its minimum, so 7 in 4..3
  // gives 4.
  const Row rows[] = {
      {-0.25f, 0, 1, 2, 0.75f}, {1.25f, 0, 1, 2, 0.25f}, {2.0f, 0, 1, 2, 0.0f}, {0.5f, 0, 1, 2, 0.5f},
      {5, 0, 1, 0, 5},          {5, 0, 1, 1, 1},         {-5, 0, 1, 1, 0},      {7, 3, 3, 2, 3},
      {7, 4, 3, 2, 4},
  };
  for (const Row& r : rows)
    EXPECT_EQ(_fnkClampF32(r.value, r.min, r.max, r.mode), r.out) << r.value << " " << r.min << " " << r.max << " " << r.mode;
}

TEST(LayoutHelpers, TableRandomSource) {
  // The counter steps before it reads, so the first draw is entry 1. This holds only while nothing
  // else in the process has drawn before.
  EXPECT_EQ(_fnkGetEasyRndIntegerAuto(), effrndtable[1]);
  EXPECT_EQ(_fnkGetEasyRndIntegerAuto(), effrndtable[2]);
  std::set<u32> seen;
  for (int i = 0; i < 256; ++i) seen.insert(_fnkGetEasyRndIntegerAuto());
  EXPECT_EQ(seen.size(), 256u);
  // After 258 integer draws this still reads entry 1, so the float source counts on its own.
  EXPECT_EQ(_fnkGetEasyRndFloatAuto(), static_cast<float>(effrndtable[1]) / 256.0f);
  // The index wraps at 256, so 259 reads entry 3.
  EXPECT_EQ(_fnkGetEasyRndInteger(256 + 3), effrndtable[3]);
  EXPECT_EQ(_fnkGetEasyRndFloat(4), static_cast<float>(effrndtable[4]) / 256.0f);
}

TEST(LayoutHelpers, VectorToRotation) {
  struct Row {
    float x, y, z;
    ZvRotation out;
  };
  for (Row r : {Row{0, 0, 1, {0, 0, 0}}, Row{1, 0, 0, {0, 16384, 0}}, Row{0, 1, 0, {-16384, 0, 0}}}) {
    // Filled with 9 so that a component left unwritten would show. A quarter turn is 16384.
    ZvRotation out{9, 9, 9};
    _fnkVectorToRotation(&out, r.x, r.y, r.z);
    EXPECT_EQ(out.x, r.out.x);
    EXPECT_EQ(out.y, r.out.y);
    EXPECT_EQ(out.z, 0);
  }
}

TEST(LayoutHelpers, ColourClipsAndSine) {
  QvColorReal c{-0.5f, 1.5f, -2.0f, 0.25f};
  // This clip keeps -1 to 1; the next one raises negatives to 0.
  _fnkColorRealClip(&c);
  EXPECT_EQ(c.r, -0.5f);
  EXPECT_EQ(c.g, 1.0f);
  EXPECT_EQ(c.b, -1.0f);
  EXPECT_EQ(_fnkColorRealClipUnderZero(&c), &c);
  EXPECT_EQ(c.r, 0.0f);
  EXPECT_EQ(c.a, 0.25f);

  // Over one period of 8 steps: the quarter points of a sine of amplitude 2
  // about 1.
  const float expected[] = {1, 3, 1, -1};
  for (u32 t = 0; t < 4; ++t) EXPECT_NEAR(_fnkSinValue(8, 0, 2, 1, 2 * t), expected[t], 1e-5f) << t;
  EXPECT_NEAR(_fnkSinValue(8, 16384, 2, 1, 0), 3.0f, 1e-5f);  // a quarter-turn phase
  EXPECT_EQ(_fnkSinValue(0, 0, 2, 1, 5), 1.0f);               // period 0: the offset
  KfVector v{1, 2, 3, 4};
  // Without a node the vector is zeroed, w included.
  _fnkGetNodeWorldPos(nullptr, 0, &v);
  EXPECT_EQ(v.x + v.y + v.z + v.w, 0.0f);
}

}  // namespace

}  // namespace helper_test
