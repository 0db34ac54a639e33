// The compact curves: their bytes in both byte orders, sampled, keyed and
// ranged evaluation, and bodies that must be refused.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "anim/tests/AnimTestKit.h"
#include "engine/database/tests/ByteImage.h"

namespace compact_curve_test {

using namespace ixo;
using animtest::compact;
using palvoren::PrimitiveOperatorBE;
using palvoren::PrimitiveOperatorLE;
using recordtest::Bytes;
using recordtest::ByteImage;

namespace {

constexpr auto kSpline = AnimSplineKey::kSPLINE;
constexpr auto kConstant = AnimSplineKey::kCONSTANT;

// One body serves both key types because they share field names; V is f32 for float keys and s16
// for short ones, so a short key's value is given here already in its stored form.
template <typename Key, typename V>
Key keyOf(u16 frame, V value, s16 slope, u8 attribute) {
  Key k;
  k._frame = frame;
  k._value = value;
  k._slope = slope;
  k._attribute = attribute;
  return k;
}
// With the defaults a key is a spline key of slope 0, so tests that care only about frames and
// values can leave both out.
AnimSplineKey fkey(u16 frame, f32 value, s16 slope = 0, u8 attribute = kSpline) {
  return keyOf<AnimSplineKey>(frame, value, slope, attribute);
}
AnimSplineKeyShort skey(u16 frame, s16 value, s16 slope = 0, u8 attribute = kSpline) {
  return keyOf<AnimSplineKeyShort>(frame, value, slope, attribute);
}

// The field order here is the file's order, and the fields follow each other without padding: 2 +
// 4 + 2 + 1 = 9 bytes a key. The byte counts expected further down rest on this.
ByteImage& put(ByteImage& b, const AnimSplineKey& k) {
  return b.half(k._frame).real(k._value).half(static_cast<u16>(k._slope)).raw({k._attribute});
}
// A short key differs only in its two-byte value, so it takes 7 bytes. The casts keep the bit
// pattern of negative values: -5 goes in as 0xFFFB.
ByteImage& put(ByteImage& b, const AnimSplineKeyShort& k) {
  return b.half(k._frame).half(static_cast<u16>(k._value)).half(static_cast<u16>(k._slope)).raw({k._attribute});
}

// A holder read from bytes, owning its curve.
struct ReadHolder {
  // Stays null when the holder's type id yields no curve, and may be set even when the read
  // failed.
  std::unique_ptr<AnimCurvePrimitive> curve;
  bool ok = false;
  // The stream position after the read, which shows whether the reader stopped at the end of its
  // own body.
  u32 consumed = 0;
  s32 error = 0;
};

// Reads one holder from the start of the bytes. The raw pointer the holder ends up with is handed
// to the result at once, so the curve is freed on failed reads as well.
ReadHolder readHolder(const Bytes& bytes, bool bigEndian) {
  palvoren::MemoryStream m;
  m.initializeReadBuffer(bytes.data(), static_cast<u32>(bytes.size()));
  std::unique_ptr<palvoren::PrimitiveOperator> op;
  if (bigEndian) {
    op = std::make_unique<PrimitiveOperatorBE>();
  } else {
    op = std::make_unique<PrimitiveOperatorLE>();
  }
  op->setStream(&m);
  AnimCurveDelegater holder;
  *op >> holder;
  ReadHolder r;
  r.curve.reset(holder._pCurve);
  r.error = op->getError();
  // Two separate conditions: bytes running out are reported by the short-read flag, so the error
  // code alone would not be enough to call a read good.
  r.ok = r.error == 0 && !op->hasShortRead();
  r.consumed = m.getReadPosition();
  return r;
}

Bytes writeHolder(const AnimCurvePrimitive* curve, bool bigEndian) {
  // The holder's pointer is not const, since reading fills it in, hence the cast for writing.
  const AnimCurveDelegater holder{const_cast<AnimCurvePrimitive*>(curve)};
  return bigEndian ? recordtest::written<PrimitiveOperatorBE>(holder)
                   : recordtest::written<PrimitiveOperatorLE>(holder);
}

// Up to four floats of a curve's value.
struct Out4 {
  // No expected value is -7, so a component that calcValue leaves unwritten shows up as a mismatch
  // instead of passing as 0.
  float v[4] = {-7, -7, -7, -7};
};
Out4 valueAt(const AnimCurvePrimitive& c, float frame) {
  Out4 o;
  c.calcValue(frame, o.v);
  return o;
}

struct Fixture {
  const char* name;
  // Makes a new curve on each call, and the caller owns it.
  std::function<AnimCurvePrimitive*()> expected;
  ByteImage bytes;
};

// One row for each type id from 1 to 8. Each gives the same curve twice, as bytes put together by
// hand and as an object built in code, so neither the reader nor the writer is checked only
// against the other.
std::vector<Fixture> holderFixtures() {
  std::vector<Fixture> rows;
  {
    const AnimSplineKey k[] = {fkey(0, 1.5f, 0, kSpline), fkey(10, -2.0f, 100, kConstant)};
    ByteImage b;
    b.raw({1}).half(2);
    for (const auto& key : k) put(b, key);
    // The lambda captures the key array by value, because the array is gone by the time the row is
    // used.
    rows.push_back({"1 float keys", [k] { return compact<AnimCurveFloatPrimitive>({k[0], k[1]}); }, b});
  }
  {
    ByteImage b;
    // Samples carry no frame: the position in the list is the frame, so 4.0 belongs to frame 2.
    b.raw({2}).half(3).real(1.0f).real(2.0f).real(4.0f);
    rows.push_back({"2 float samples", [] { return compact<AnimCurveFloatPlotPrimitive>({1.0f, 2.0f, 4.0f}); }, b});
  }
  {
    const AnimSplineKeyShort k[] = {skey(0, 16383), skey(5, -32767, -5, kConstant)};
    ByteImage b;
    b.raw({3}).half(2);
    for (const auto& key : k) put(b, key);
    rows.push_back({"3 short keys", [k] { return compact<AnimCurveShortPrimitive>({k[0], k[1]}); }, b});
  }
  {
    ByteImage b;
    // 0x8000 is -32768 as a signed half, one step beyond the negative of the largest value.
    b.raw({4}).half(2).half(0x8000).half(32767);
    rows.push_back({"4 short samples", [] { return compact<AnimCurveShortPlotPrimitive>({-32768, 32767}); }, b});
  }
  {
    const AnimSplineKey k[] = {fkey(0, 1), fkey(4, 2), fkey(0, 10), fkey(8, 20), fkey(0, 100), fkey(2, 200)};
    ByteImage b;
    // After the id come the first key of y, the first key of z and the total. Starts 2 and 4 of 6
    // give x keys 0 and 1, y keys 2 and 3, z keys 4 and 5; x needs no start because it begins at
    // 0.
    b.raw({5}).half(2).half(4).half(6);
    for (const auto& key : k) put(b, key);
    rows.push_back({"5 three key ranges",
                    [k] {
                      auto* c = compact<AnimCurveVec3Primitive>({k[0], k[1], k[2], k[3], k[4], k[5]});
                      c->_yStart = 2;
                      c->_zStart = 4;
                      return c;
                    },
                    b});
  }
  {
    const AnimSplineKey k[] = {fkey(0, 3), fkey(6, 9)};
    ByteImage b;
    // A compound has no count of its own. Each component brings a part id, a count and its
    // elements: here two keys for x, then one sample for y and two for z.
    b.raw({6}).raw({1}).half(2);
    for (const auto& key : k) put(b, key);
    b.raw({2}).half(1).real(5.0f).raw({2}).half(2).real(-1.0f).real(1.0f);
    rows.push_back({"6 compound of 1, 2, 2",
                    [k] {
                      auto* c = new AnimCurveVec3Compound();
                      c->_components[0].reset(compact<AnimCurveFloatPrimitive>({k[0], k[1]}));
                      c->_components[1].reset(compact<AnimCurveFloatPlotPrimitive>({5.0f}));
                      c->_components[2].reset(compact<AnimCurveFloatPlotPrimitive>({-1.0f, 1.0f}));
                      return c;
                    },
                    b});
  }
  {
    // Two keys in each of x, y and z, and two left for w.
    const AnimSplineKeyShort k[] = {skey(0, 100), skey(4, 200),  skey(0, 300), skey(4, 400),
                                    skey(0, 500), skey(4, 600), skey(0, 700), skey(4, 800)};
    // Three counts of ten bits each, x lowest. The w count is not stored; it follows from the
    // total, 8 - (2 + 2 + 2) = 2.
    const u32 packed = 2 | 2 << 10 | 2 << 20;
    ByteImage b;
    b.raw({7}).word(packed).half(8);
    for (const auto& key : k) put(b, key);
    rows.push_back({"7 four key ranges",
                    [k, packed] {
                      auto* c = compact<AnimCurveQuaternionPrimitive>({k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7]});
                      c->_packedCounts = packed;
                      return c;
                    },
                    b});
  }
  {
    const AnimSplineKeyShort k[] = {skey(0, 1000), skey(3, 2000)};
    ByteImage b;
    b.raw({8}).raw({3}).half(2);
    for (const auto& key : k) put(b, key);
    // The third component is keyed with a count of 0, so its part id and count are followed
    // directly by the fourth component's part id.
    b.raw({4}).half(1).half(0x8000).raw({3}).half(0).raw({4}).half(2).half(1).half(2);
    rows.push_back({"8 compound of 3, 4, 3, 4",
                    [k] {
                      auto* c = new AnimCurveQuaternionCompound();
                      c->_components[0].reset(compact<AnimCurveShortPrimitive>({k[0], k[1]}));
                      c->_components[1].reset(compact<AnimCurveShortPlotPrimitive>({-32768}));
                      // An empty component is a curve without keys, not a null pointer.
                      c->_components[2] = std::make_unique<AnimCurveShortPrimitive>();
                      c->_components[3].reset(compact<AnimCurveShortPlotPrimitive>({1, 2}));
                      return c;
                    },
                    b});
  }
  return rows;
}

// Each hand-assembled holder reads into the curve it describes, in both byte
// orders, and writes back to the same bytes; the writer makes the same bytes
// from a curve built in code.
TEST(CompactCurve, HandAssembledHoldersOfEveryTypeReadAndWriteTheSameBytes) {
  for (const Fixture& row : holderFixtures()) {
    const std::unique_ptr<AnimCurvePrimitive> expected(row.expected());
    for (bool big : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (big ? " BE" : " LE"));
      const Bytes& bytes = row.bytes.of(big);
      // Checks the writer by itself before anything is read, so a reader and writer that share the
      // same mistake cannot cancel out.
      EXPECT_EQ(writeHolder(expected.get(), big), bytes);
      const ReadHolder r = readHolder(bytes, big);
      ASSERT_TRUE(r.ok);
      ASSERT_NE(r.curve, nullptr);
      EXPECT_EQ(r.consumed, bytes.size());
      EXPECT_EQ(r.curve->getTypeID(), expected->getTypeID());
      EXPECT_EQ(writeHolder(r.curve.get(), big), bytes);
      // Frames on keys, between them and beyond the last one in most rows, so closing segments are
      // compared too.
      for (float f : {0.0f, 1.0f, 2.5f, 4.0f, 5.75f, 9.0f}) {
        const Out4 got = valueAt(*r.curve, f);
        const Out4 want = valueAt(*expected, f);
        // Exact equality is right here, as both curves hold the same data and run the same
        // evaluation. Only the components the type writes are compared.
        for (u32 i = 0; i < curveOutputWidth(expected->getTypeID()); ++i) EXPECT_EQ(got.v[i], want.v[i]) << f;
      }
    }
  }
}

TEST(CompactCurve, TypeIdsAndOutputWidthsComeFromOneTable) {
  // Indexed by type id: single values for 1 to 4, three for 5 and 6, four for 7 and 8. Id 0 has no
  // curve and so no width.
  const u32 widths[] = {0, 1, 1, 1, 1, 3, 3, 4, 4};
  for (int id = 0; id <= 9; ++id) {
    const std::unique_ptr<AnimCurvePrimitive> c(makeCurve(id));
    EXPECT_EQ(c != nullptr, id >= 1 && id <= 8) << id;
    if (c != nullptr) {
      EXPECT_EQ(c->getTypeID(), id);
    }
    // Id 9 lies past the end of the array, so it is expected to give 0 without being looked up.
    EXPECT_EQ(curveOutputWidth(id), id <= 8 ? widths[id] : 0u) << id;
  }
}

TEST(CompactCurve, SampledCurvesAreLinearAndCyclic) {
  const std::unique_ptr<AnimCurveFloatPlotPrimitive> c(
      compact<AnimCurveFloatPlotPrimitive>({10, 11, 12, 13, 14, 15, 16, 17, 18, 30}));
  struct Row {
    float frame;
    float value;
  };
  // With ten samples, 9.5 lies halfway between the last and the first: (30 + 10) / 2 = 20. From
  // frame 10 on the first sample is given unblended, so 10.7 is still 10. A negative frame extends
  // the line through the first two samples: -0.5 gives 15 - 5.5 = 9.5.
  const Row rows[] = {{9.5f, 20.0f}, {10.0f, 10.0f}, {10.7f, 10.0f}, {3.0f, 13.0f}, {-0.5f, 1.5f * 10 - 0.5f * 11},
                      {2.25f, 12.25f}};
  for (const Row& r : rows) EXPECT_EQ(valueAt(*c, r.frame).v[0], r.value) << r.frame;

  const std::unique_ptr<AnimCurveShortPlotPrimitive> s(compact<AnimCurveShortPlotPrimitive>({-32768, 32767}));
  // Stored halves are divided by 32767, so the lowest one decodes to slightly less than -1 and is
  // not clamped.
  EXPECT_EQ(valueAt(*s, 0.0f).v[0], -32768.0f / 32767.0f);
  EXPECT_LT(valueAt(*s, 0.0f).v[0], -1.0f);
}

// Type 7 over 16 keys with packed counts 3, 4 and 5: range r holds keys whose
// values are r * 0.1 + k * 0.01 on frames 0, 10, 20, ... of the range.
struct QuaternionRanges {
  // The last count is not packed: it is what 16 keys leave after 3 + 4 + 5.
  static constexpr u32 kCounts[] = {3, 4, 5, 4};
  std::unique_ptr<AnimCurveQuaternionPrimitive> curve{new AnimCurveQuaternionPrimitive()};

  // The argument fills the two bits above the three ten-bit counts, which must not influence the
  // ranges.
  explicit QuaternionRanges(u32 highBits) {
    curve->_data.setSize(16);
    s32 i = 0;
    for (u32 r = 0; r < 4; ++r) {
      // The index runs on through all ranges while the frames start again at 0 in each, so a
      // search that strays into a neighbouring range would find wrong values.
      for (u32 k = 0; k < kCounts[r]; ++k) curve->_data[i++] = AnimSplineKeyShort(k * 10, value(r, k), 0, kSpline);
    }
    curve->_packedCounts = 3 | 4 << 10 | 5 << 20 | highBits << 30;
  }
  static float value(u32 r, u32 k) { return static_cast<float>(r) * 0.1f + static_cast<float>(k) * 0.01f; }
  // The value after a trip through the 16-bit form, which is what evaluation can return at best;
  // this allows exact comparison on keys.
  static float stored(u32 r, u32 k) { return KeyValueCodec<s16>::decode(KeyValueCodec<s16>::encode(value(r, k))); }
};

TEST(CompactCurve, QuaternionKeyRangesFollowThePackedCountsAndCloseOnTheirOwnFirstKey) {
  for (u32 high : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(high);
    const QuaternionRanges q(high);
    // A frame on a key gives its value in every range: the first, the last
    // and the keys met while the search moves up.
    for (u32 k = 0; k < 5; ++k) {
      const Out4 o = valueAt(*q.curve, static_cast<float>(k * 10));
      for (u32 r = 0; r < 4; ++r) {
        // At this frame a shorter range is already past its last key, where the value is no longer
        // that of a key.
        if (k < QuaternionRanges::kCounts[r]) {
          EXPECT_EQ(o.v[r], QuaternionRanges::stored(r, k)) << r << " " << k;
        }
      }
    }
    // One frame after each range's last key its closing segment has reached
    // the range's own first key.
    for (u32 r = 0; r < 4; ++r) {
      // The closing segment is one frame long. Range 0 has its last key on frame 20, so it is back
      // at its first value on frame 21.
      const float after = static_cast<float>((QuaternionRanges::kCounts[r] - 1) * 10) + 1.0f;
      EXPECT_FLOAT_EQ(valueAt(*q.curve, after).v[r], QuaternionRanges::stored(r, 0)) << r;
      const float half = after - 0.5f;
      const float mid = valueAt(*q.curve, half).v[r];
      // Values rise within a range, so halfway through the closing segment the result must lie
      // strictly between the first and the last key. A jump to either end would fail.
      EXPECT_GT(mid, QuaternionRanges::stored(r, 0)) << r;
      EXPECT_LT(mid, QuaternionRanges::stored(r, QuaternionRanges::kCounts[r] - 1)) << r;
    }
    // The overload that takes a key range directly: z begins at key 3 + 4 = 7 and w at key 12, and
    // frame 20 is the third key of z.
    EXPECT_EQ(q.curve->calcValue(20.0f, 7u, 12u), QuaternionRanges::stored(2, 2));
  }
}

TEST(CompactCurve, Vec3RangesCloseOnTheirOwnFirstKey) {
  std::unique_ptr<AnimCurveVec3Primitive> c(compact<AnimCurveVec3Primitive>(
      {fkey(0, 1), fkey(4, 2), fkey(0, 10), fkey(8, 20), fkey(9, 30), fkey(0, 100), fkey(2, 200)}));
  // Ranges of unequal length: x has keys 0 and 1, y keys 2 to 4, z keys 5 and 6. Their last frames
  // are 4, 9 and 2, so they close on frames 5, 10 and 3.
  c->_yStart = 2;
  c->_zStart = 5;
  const Out4 on = valueAt(*c, 8.0f);
  EXPECT_EQ(on.v[1], 20.0f);
  const Out4 closing = valueAt(*c, 10.0f);
  EXPECT_FLOAT_EQ(closing.v[1], 10.0f) << "y closes on key 2, not key 0";
  EXPECT_FLOAT_EQ(valueAt(*c, 3.0f).v[2], 100.0f) << "z closes on key 5";
  EXPECT_FLOAT_EQ(valueAt(*c, 5.0f).v[0], 1.0f);
}

// Ranges of fewer than two keys give 0.0 (none) or their one key's value.
TEST(CompactCurve, ShortRangesFollowTheKeyedRule) {
  std::unique_ptr<AnimCurveQuaternionPrimitive> c(
      compact<AnimCurveQuaternionPrimitive>({skey(0, 3000), skey(0, 9000), skey(7, 12000)}));
  // One key for x, none for y, one for z, which leaves the third key to w. That key sits on frame
  // 7, yet its value holds on frames before and after it as well.
  c->_packedCounts = 1 | 0 << 10 | 1 << 20;
  for (float f : {0.0f, 3.5f, 100.0f}) {
    const Out4 o = valueAt(*c, f);
    EXPECT_EQ(o.v[0], 3000.0f / 32767.0f);
    EXPECT_EQ(o.v[1], 0.0f);
    EXPECT_EQ(o.v[2], 9000.0f / 32767.0f);
    EXPECT_EQ(o.v[3], 12000.0f / 32767.0f);
  }
  EXPECT_EQ(c->calcValue(1.0f, 2u, 99u), 12000.0f / 32767.0f) << "a range past the keys is cut at the last key";
}

// Any part id but the keyed one reads a sampled component.
TEST(CompactCurve, CompoundPartIdsOtherThanKeyedReadSampledComponents) {
  // 1 is the keyed part id of this compound and is left out; 3 plays that role in the
  // four-component one below.
  for (u8 part : {2, 0, 255}) {
    ByteImage b;
    b.raw({6});
    // One sample per component, 1, 2 and 3, so reading z as 3 also shows that the components
    // before it consumed the right number of bytes.
    for (int i = 0; i < 3; ++i) b.raw({part}).half(1).real(static_cast<float>(i + 1));
    const ReadHolder r = readHolder(b.le, false);
    ASSERT_TRUE(r.ok);
    const auto* c = static_cast<const AnimCurveVec3Compound*>(r.curve.get());
    for (const auto& component : c->_components) EXPECT_EQ(component->getTypeID(), 2) << int(part);
    const Out4 o = valueAt(*c, 0.0f);
    EXPECT_EQ(o.v[2], 3.0f);
  }
  for (u8 part : {4, 0, 255}) {
    ByteImage b;
    b.raw({8});
    for (int i = 0; i < 4; ++i) b.raw({part}).half(1).half(static_cast<u32>(i * 100));
    // The big-endian bytes are used here and the little-endian ones above, so the pair of loops
    // covers both orders.
    const ReadHolder r = readHolder(b.be, true);
    ASSERT_TRUE(r.ok);
    const auto* c = static_cast<const AnimCurveQuaternionCompound*>(r.curve.get());
    for (const auto& component : c->_components) EXPECT_EQ(component->getTypeID(), 4) << int(part);
    EXPECT_EQ(valueAt(*c, 0.0f).v[3], 300.0f / 32767.0f);
  }
}

// What each body consumes and whether it is accepted. A count of 0 reads no
// elements; an unknown id reads only itself and fails, as do key ranges that
// do not fit their keys.
TEST(CompactCurve, BodiesConsumeTheirBytesAndBadOnesFail) {
  struct Row {
    const char* name;
    ByteImage bytes;
    bool ok;
    u32 consumed;
    // Whether a curve object comes back, which is independent of acceptance: key ranges that do
    // not fit are refused only after the curve has been read in full.
    bool curve;
  };
  // The image is taken by value, so the keys are appended to a copy and the result can be used
  // inside the table.
  const auto key = [](ByteImage b, u32 n) {
    for (u32 i = 0; i < n; ++i) put(b, fkey(static_cast<u16>(i), 1.0f));
    return b;
  };
  const auto skeys = [](ByteImage b, u32 n) {
    for (u32 i = 0; i < n; ++i) put(b, skey(static_cast<u16>(i), 1));
    return b;
  };
  // The bytes after a complete body are there to catch a reader that goes too far. Id 0 is a valid
  // holder without a curve. Three float keys make type 5 take 1 + 6 + 27 = 34 bytes, and three
  // short keys make type 7 take 1 + 4 + 2 + 21 = 28. Counts of 1, 2 and 1 need four keys where
  // there are three, so that row is refused.
  const Row rows[] = {
      {"count 0", ByteImage().raw({1}).half(0).raw({0xAA, 0xBB}), true, 3, true},
      {"sampled count 0", ByteImage().raw({4}).half(0).raw({0xAA}), true, 3, true},
      {"id 0", ByteImage().raw({0, 1, 2}), true, 1, false},
      {"id 9", ByteImage().raw({9, 1, 2}), false, 1, false},
      {"id 255", ByteImage().raw({255}), false, 1, false},
      {"type 5 starts in order", key(ByteImage().raw({5}).half(1).half(2).half(3), 3), true, 34, true},
      {"type 5 z before y", key(ByteImage().raw({5}).half(2).half(1).half(3), 3), false, 34, true},
      {"type 5 z past the keys", key(ByteImage().raw({5}).half(1).half(4).half(3), 3), false, 34, true},
      {"type 7 counts fill the keys", skeys(ByteImage().raw({7}).word(1 | 1 << 10 | 1 << 20).half(3), 3), true, 28,
       true},
      {"type 7 counts past the keys", skeys(ByteImage().raw({7}).word(1 | 2 << 10 | 1 << 20).half(3), 3), false, 28,
       true},
      {"truncated keys", ByteImage().raw({1}).half(2).half(0), false, 5, true},
  };
  for (const Row& row : rows) {
    const ReadHolder r = readHolder(row.bytes.le, false);
    EXPECT_EQ(r.ok, row.ok) << row.name;
    EXPECT_EQ(r.curve != nullptr, row.curve) << row.name;
    // When a read fails only because the bytes ran out, with no error code set, the final position
    // is not compared.
    if (row.ok || r.error != 0) {
      EXPECT_EQ(r.consumed, row.consumed) << row.name;
    }
  }
}

}  // namespace

}  // namespace compact_curve_test
