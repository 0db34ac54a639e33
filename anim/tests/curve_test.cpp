// Spline keys, their stream bytes and the four editor curves.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "anim/CurveEvaluation.h"
#include "anim/tests/AnimTestKit.h"
#include "engine/math/tests/StreamBytes.h"

namespace curve_test {

using namespace ixo;
using animtest::Bytes;

namespace {

constexpr auto kSpline = AnimSplineKey::kSPLINE;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(SplineKey, SlopeCodesEncodeAndDecodeInSinglePrecision) {
  struct Row {
    float slope;
    s16 code;
  };
  const Row encoded[] = {{1.0f, 16383}, {-1.0f, -16383}, {0.5f, 9671}, {10.0f, 30687}, {0.0f, 0},
                         {std::numeric_limits<float>::infinity(), 32767}, {kNaN, 0}};
  for (const Row& r : encoded) EXPECT_EQ(encodeSlope(r.slope), r.code) << r.slope;

  struct Decoded {
    s16 code;
    float slope;
    float tolerance;
  };
  const Decoded decoded[] = {
      {16383, 0.99995f, 1e-5f}, {0, 0.0f, 0.0f}, {32767, -2.29e7f, 0.01e7f}, {-32767, 2.29e7f, 0.01e7f},
      {-32768, 20848.0f, 5.0f},
  };
  for (const Decoded& r : decoded) EXPECT_NEAR(decodeSlope(r.code), r.slope, r.tolerance) << r.code;
  // The table gives every code's plain tangent, bit for bit.
  for (s32 code = -32768; code <= 32767; ++code) {
    const s16 c = static_cast<s16>(code);
    ASSERT_EQ(std::bit_cast<u32>(decodeSlope(c)), std::bit_cast<u32>(decodeSlopePlain(c))) << code;
  }
}

TEST(SplineKey, ShortKeyStoresTheValueOver32767) {
  const AnimSplineKeyShort key(3, 0.5f, 0.0f, kSpline);
  EXPECT_EQ(key._value, 16383);
  EXPECT_EQ(key.value(), 16383.0f / 32767.0f);
  EXPECT_EQ(AnimSplineKeyShort(0, 1.0f, 0, kSpline)._value, 32767);
  EXPECT_EQ(AnimSplineKeyShort(0, -0.99999f, 0, kSpline)._value, -32766) << "truncates toward zero";
  EXPECT_EQ(AnimSplineKeyShort(0, 4.0f, 0, kSpline)._value, 32767) << "out of range clamps";
}

// Two keys (0, 0) and (10, 10), flat, in both key forms (values / 10 in the
// 16-bit form, so that they fit).
TEST(KeyedCurve, TwoFlatKeysFollowTheHermiteSegmentAndCloseTheLoop) {
  struct Row {
    float frame;
    float value;
  };
  const Row rows[] = {{5.0f, 5.0f}, {2.5f, 1.5625f}, {10.0f, 10.0f}, {0.0f, 0.0f}, {10.5f, 5.0f}};
  AnimCurveFloat* f = animtest::floatKeys({{0, 0.0f, 0.0f, kSpline}, {10, 10.0f, 0.0f, kSpline}});
  AnimCurveShort* s = animtest::shortKeys({{0, 0.0f, 0.0f, kSpline}, {10, 1.0f, 0.0f, kSpline}});
  for (const Row& r : rows) {
    EXPECT_FLOAT_EQ(f->calcValue(r.frame), r.value) << r.frame;
    EXPECT_NEAR(s->calcValue(r.frame), r.value / 10.0f, 1e-6f) << r.frame;
  }
  f->unlink();
  s->unlink();
}

TEST(KeyedCurve, AttributesHoldOrReverseTheStartSlope) {
  AnimCurveFloat* held = animtest::floatKeys({{0, 0.0f, 0.0f, AnimSplineKey::kCONSTANT}, {10, 10.0f, 0.0f, kSpline}});
  for (float frame : {0.0f, 0.5f, 5.0f, 9.99f}) EXPECT_EQ(held->calcValue(frame), 0.0f) << frame;
  EXPECT_EQ(held->calcValue(10.0f), 10.0f);

  // 12 is kCONSTANT with kREVERSE_SLOPE: it interpolates, with the slope of
  // the first key negated.
  const auto first = [](int attribute) {
    return AnimSplineKey(0, 0.0f, 1.0f, static_cast<AnimSplineKey::KEY_ATTRIBUTE>(attribute));
  };
  const AnimSplineKey end(10, 10.0f, 0.0f, kSpline);
  const AnimSplineKey reversed = first(12);
  const AnimSplineKey plainKey = first(kSpline);
  const AnimSplineKey negated(0, 0.0f, -1.0f, kSpline);
  EXPECT_NE(reversed.calcValue(2.5f, end), 0.0f);
  EXPECT_NE(reversed.calcValue(2.5f, end), plainKey.calcValue(2.5f, end));
  EXPECT_FLOAT_EQ(reversed.calcValue(2.5f, end), negated.calcValue(2.5f, end));
  held->unlink();
}

// The search finds the pair of keys around any frame of a long curve: each
// key sits on frame 3i with value i and a flat slope, so a frame on a key
// gives i and the frame halfway between keys gives i + 0.5.
TEST(KeyedCurve, SearchFindsEverySegmentOfLongCurves) {
  for (u32 n : {2u, 3u, 4u, 5u, 8u, 63u, 64u, 512u}) {
    AnimCurveFloat* c = animtest::floatKeys({});
    c->_vecKeys.setSize(static_cast<s32>(n));
    for (u32 i = 0; i < n; ++i) c->_vecKeys[static_cast<s32>(i)] = {static_cast<u16>(3 * i), float(i), 0, kSpline};
    for (u32 i = 0; i < n; ++i) {
      ASSERT_EQ(c->calcValue(3.0f * i), float(i)) << n << " key " << i;
      if (i + 1 < n) {
        ASSERT_FLOAT_EQ(c->calcValue(3.0f * i + 1.5f), i + 0.5f) << n << " segment " << i;
      }
    }
    EXPECT_FLOAT_EQ(c->calcValue(3.0f * (n - 1) + 0.5f), (n - 1) * 0.5f) << n << " closing segment";
    c->unlink();
  }
}

// Frames and key counts the search cannot take give a defined value instead
// of looping for ever or reading past the keys.
TEST(KeyedCurve, OutsideItsLimitsGivesTheFirstKeyOrZero) {
  AnimCurveFloat* none = animtest::floatKeys({});
  AnimCurveFloat* one = animtest::floatKeys({{4, 7.0f, 1.0f, kSpline}});
  AnimCurveFloat* two = animtest::floatKeys({{4, 7.0f, 1.0f, kSpline}, {8, 1.0f, 0.0f, kSpline}});
  AnimCurveFloat* unsorted =
      animtest::floatKeys({{4, 7.0f, 0, kSpline}, {2, 1.0f, 0, kSpline}, {9, 3.0f, 0, kSpline}, {1, 5.0f, 0, kSpline}});
  // Two keys on one frame make a segment of no length: it holds its value.
  AnimCurveFloat* stacked = animtest::floatKeys({{4, 7.0f, 1.0f, kSpline}, {4, 9.0f, 1.0f, kSpline}});
  EXPECT_EQ(stacked->calcValue(4.5f), 9.0f);
  stacked->unlink();
  EXPECT_EQ(none->calcValue(3.0f), 0.0f);
  for (float frame : {-5.0f, 0.0f, 4.0f, 100.0f}) EXPECT_EQ(one->calcValue(frame), 7.0f) << frame;
  for (float frame : {-1.0f, 0.0f, 3.99f, kNaN, -std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(two->calcValue(frame), 7.0f) << frame;
  }
  for (float frame : {4.0f, 5.0f, 9.5f, 1e9f, std::numeric_limits<float>::infinity()}) {
    (void)unsorted->calcValue(frame);  // ends, inside the array
  }
  for (AnimCurve* c : {static_cast<AnimCurve*>(none), static_cast<AnimCurve*>(one), static_cast<AnimCurve*>(two),
                       static_cast<AnimCurve*>(unsorted)}) {
    c->unlink();
  }
}

TEST(SampledCurve, InterpolatesLinearlyAndRunsBackToTheFirstSample) {
  struct Row {
    float frame;
    float value;
  };
  const Row rows[] = {
      {1.25f, 2.25f}, {2.5f, 2.0f}, {3.0f, 1.0f}, {3.5f, 1.0f}, {2.0f, 3.0f}, {-0.5f, 0.5f}, {0.0f, 1.0f},
      // Outside (-1, count + 1), and frames that are no number, give sample 0.
      {-1.0f, 1.0f}, {-7.0f, 1.0f}, {4.0f, 1.0f}, {1e30f, 1.0f}, {kNaN, 1.0f},
  };
  AnimCurveFloatPlot* f = animtest::floatPlot({1.0f, 2.0f, 3.0f});
  // The same curve in 16 bits: 1/3, 2/3 and 3/3 of full scale.
  AnimCurveShortPlot* s = animtest::shortPlot({10922, 21844, 32766});
  for (const Row& r : rows) {
    EXPECT_FLOAT_EQ(f->calcValue(r.frame), r.value) << r.frame;
    EXPECT_NEAR(s->calcValue(r.frame) * 3.0f, r.value, 1e-3f) << r.frame;
  }
  f->unlink();
  s->unlink();

  AnimCurveShortPlot* half = animtest::shortPlot({0, 32767});
  EXPECT_NEAR(half->calcValue(0.5f), 0.5f, 1e-6f);
  EXPECT_EQ(half->calcValue(1.0f), 1.0f);
  half->unlink();
  AnimCurveFloatPlot* empty = animtest::floatPlot({});
  EXPECT_EQ(empty->calcValue(0.0f), 0.0f);
  empty->unlink();
}

// Keys assembled by hand from the layouts: frame, value, slope code,
// attribute, in each byte order.
TEST(SplineKey, StreamBytesFollowTheLayoutInBothByteOrders) {
  AnimSplineKey f;
  f._frame = 0x0102;
  f._value = 1.5f;  // 0x3FC00000
  f._slope = -2;
  f._attribute = 8;
  const Bytes floatLE = {0x02, 0x01, 0x00, 0x00, 0xC0, 0x3F, 0xFE, 0xFF, 0x08};
  const Bytes floatBE = {0x01, 0x02, 0x3F, 0xC0, 0x00, 0x00, 0xFF, 0xFE, 0x08};
  AnimSplineKeyShort s;
  s._frame = 10;
  s._value = 16383;
  s._slope = 9671;  // 0x25C7
  s._attribute = 4;
  const Bytes shortLE = {0x0A, 0x00, 0xFF, 0x3F, 0xC7, 0x25, 0x04};
  const Bytes shortBE = {0x00, 0x0A, 0x3F, 0xFF, 0x25, 0xC7, 0x04};

  const auto check = [](const auto& key, const Bytes& le, const Bytes& be) {
    using Key = std::decay_t<decltype(key)>;
    palvoren::PrimitiveOperatorLE wl;
    palvoren::PrimitiveOperatorBE wb;
    wl << key;
    wb << key;
    EXPECT_EQ(mathtest::imageOf(wl), le);
    EXPECT_EQ(mathtest::imageOf(wb), be);
    for (const auto& [bytes, back] : {std::pair{le, mathtest::readBack<palvoren::PrimitiveOperatorLE, Key>(le)},
                                      std::pair{be, mathtest::readBack<palvoren::PrimitiveOperatorBE, Key>(be)}}) {
      EXPECT_EQ(back._frame, key._frame);
      EXPECT_EQ(back._value, key._value);
      EXPECT_EQ(back._slope, key._slope);
      EXPECT_EQ(back._attribute, key._attribute);
    }
    bool shortRead = false;
    mathtest::readBack<palvoren::PrimitiveOperatorLE, Key>(Bytes(le.begin(), le.end() - 1), &shortRead);
    EXPECT_TRUE(shortRead) << "a key cut by one byte";
  };
  check(f, floatLE, floatBE);
  check(s, shortLE, shortBE);

  // A stand-alone attribute is a 32-bit enum value.
  palvoren::PrimitiveOperatorBE be;
  palvoren::PrimitiveOperator& op = be;
  op << AnimSplineKey::kPOINT;
  EXPECT_EQ(mathtest::imageOf(be), (Bytes{0, 0, 0, 16}));
  const auto attribute =
      mathtest::readBack<palvoren::PrimitiveOperatorLE, AnimSplineKey::KEY_ATTRIBUTE>(Bytes{0x08, 0, 0, 0});
  EXPECT_EQ(attribute, AnimSplineKey::kCONSTANT);
}

}  // namespace

}  // namespace curve_test
