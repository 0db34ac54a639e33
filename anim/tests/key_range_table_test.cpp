// The segment blocks the key-range curves are read from, against the keys
// they were made from: a segment's block gives SplineKey::calcValue's bits,
// and a curve's ranges (each on its own, or side by side when they share
// their frames) give the plain halving search's values over the keys, bit for
// bit, from any hint, the curve's or a reader's own. Keys reallocated or
// ranges moved without a note are read from the keys; a note takes keys
// changed in place.
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "anim/AnimCurvePrimitive.h"

namespace key_range_table_test {

using namespace ixo;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

u32 bits(float v) { return std::bit_cast<u32>(v); }

template <typename Key>
Key keyOf(u16 frame, float value, s16 slope, u8 attribute) {
  Key k;
  k._frame = frame;
  k._value = KeyValueCodec<decltype(k._value)>::encode(value);
  k._slope = slope;
  k._attribute = attribute;
  return k;
}

// Every field of a segment that changes which step calcValue takes or what
// it rounds: the attribute, a value of -0 (which adding a zero would turn
// into +0), values whose difference overflows, values that are not numbers,
// the extreme slope codes, keys on one frame and the closing segment (the
// key after lies before).
struct SegmentRow {
  const char* name;
  u16 frame0, frame1;
  float value0, value1;
  s16 slope0, slope1;
  u8 attribute;
};
constexpr SegmentRow kSegments[] = {
    {"spline", 4, 10, 0.25f, -0.5f, 9000, -12000, AnimSplineKey::kSPLINE},
    {"default", 4, 10, 0.25f, -0.5f, 9000, -12000, AnimSplineKey::kDEFAULT},
    {"point", 0, 1, -0.75f, 0.125f, -32768, 32767, AnimSplineKey::kPOINT},
    {"reversed slope", 4, 10, 0.25f, -0.5f, 9000, -12000, AnimSplineKey::kREVERSE_SLOPE},
    {"reversed spline", 4, 10, 0.25f, -0.5f, 9000, -12000, AnimSplineKey::kREVERSE_SLOPE | AnimSplineKey::kSPLINE},
    {"constant", 4, 10, 0.25f, -0.5f, 9000, -12000, AnimSplineKey::kCONSTANT},
    {"constant and more", 4, 10, 0.25f, -0.5f, 9000, -12000, AnimSplineKey::kCONSTANT | AnimSplineKey::kSPLINE},
    {"minus zero", 3, 9, -0.0f, -0.0f, 0, 0, AnimSplineKey::kSPLINE},
    {"minus zero, sloped", 3, 9, -0.0f, 0.0f, 100, -100, AnimSplineKey::kSPLINE},
    {"steepest codes", 3, 9, 0.5f, 0.5f, 32767, -32768, AnimSplineKey::kSPLINE},
    {"overflowing drop", 2, 5, 3e38f, -3e38f, 500, 500, AnimSplineKey::kSPLINE},
    {"infinite value", 2, 5, kInf, 1.0f, 500, 500, AnimSplineKey::kSPLINE},
    {"not a number", 2, 5, 0.5f, kNaN, 500, 500, AnimSplineKey::kSPLINE},
    {"one frame", 7, 7, 0.5f, -0.5f, 500, 500, AnimSplineKey::kSPLINE},
    {"closing", 30, 0, 0.5f, -0.25f, 2000, -3000, AnimSplineKey::kSPLINE},
    {"long", 0, 65535, 0.5f, -0.25f, 2000, -3000, AnimSplineKey::kSPLINE},
};

template <typename Key>
void expectBlocksGiveTheKeysBits() {
  const float* slopes = slopeTable();
  for (const SegmentRow& row : kSegments) {
    const Key a = keyOf<Key>(row.frame0, row.value0, row.slope0, row.attribute);
    const Key b = keyOf<Key>(row.frame1, row.value1, row.slope1, AnimSplineKey::kSPLINE);
    const SegmentBlock block = a.segmentBlock(b, slopes);
    const float f0 = static_cast<float>(row.frame0);
    const float f1 = static_cast<float>(row.frame1);
    std::vector<float> xs = {f0, f1, f0 + 1.0f, kNaN, kInf, -kInf, 0.0f, -0.0f, f0 - 0.5f};
    for (float t = 0.0f; t < 1.0f; t += 0.0625f) {
      xs.push_back(f0 + t * (f1 - f0));
      xs.push_back(f0 + t);
    }
    for (float x : xs) {
      EXPECT_EQ(bits(segmentValue(block, x)), bits(a.calcValue(x, b, slopes))) << row.name << " at " << x;
    }
  }
}

TEST(KeyRangeTable, ASegmentsBlockGivesTheKeysBitsForBothKeyForms) {
  expectBlocksGiveTheKeysBits<AnimSplineKey>();
  expectBlocksGiveTheKeysBits<AnimSplineKeyShort>();
}

// The keys of one range: frames from `frames`, values, slopes and
// attributes drawn (now and then a constant segment or a reversed slope).
template <typename Key>
std::vector<Key> rangeKeys(const std::vector<u16>& frames, std::mt19937& random) {
  std::uniform_real_distribution<float> value(-0.9f, 0.9f);
  std::uniform_int_distribution<int> slope(-32768, 32767);
  std::vector<Key> keys;
  for (u16 f : frames) {
    const u32 pick = random() % 8;
    const u8 attribute = pick == 0   ? AnimSplineKey::kCONSTANT
                         : pick == 1 ? AnimSplineKey::kREVERSE_SLOPE | AnimSplineKey::kSPLINE
                                     : AnimSplineKey::kSPLINE;
    keys.push_back(keyOf<Key>(f, value(random), static_cast<s16>(slope(random)), attribute));
  }
  return keys;
}

std::vector<u16> framesFrom(u16 start, std::initializer_list<u16> steps) {
  std::vector<u16> frames = {start};
  for (u16 step : steps) frames.push_back(static_cast<u16>(frames.back() + step));
  return frames;
}

// Frames an animation asks for: forward in fractional and whole steps,
// backward, at random, before the first key, past the last and not a number.
std::vector<float> framePaths(float last, std::mt19937& random) {
  std::vector<float> xs;
  for (float x = -1.0f; x <= last + 2.0f; x += 0.37f) xs.push_back(x);
  for (float x = 0.0f; x <= last + 1.0f; x += 1.0f) xs.push_back(x);
  for (float x = last + 1.5f; x >= -1.0f; x -= 0.5f) xs.push_back(x);
  std::uniform_real_distribution<float> anywhere(-1.0f, last + 2.0f);
  for (int i = 0; i < 100; ++i) xs.push_back(anywhere(random));
  for (float x : {kNaN, kInf, -kInf, 1e9f}) xs.push_back(x);
  return xs;
}

// A curve of type 5 or 7 over ranges of the given frames.
template <typename Curve>
std::unique_ptr<Curve> rangeCurve(const std::vector<std::vector<u16>>& ranges, std::mt19937& random) {
  using Key = std::remove_reference_t<decltype(std::declval<Curve&>()._data[0])>;
  auto curve = std::make_unique<Curve>();
  std::vector<Key> keys;
  std::vector<u32> counts;
  for (const std::vector<u16>& frames : ranges) {
    const std::vector<Key> range = rangeKeys<Key>(frames, random);
    keys.insert(keys.end(), range.begin(), range.end());
    counts.push_back(static_cast<u32>(frames.size()));
  }
  curve->_data.setSize(static_cast<s32>(keys.size()));
  for (size_t k = 0; k < keys.size(); ++k) curve->_data[static_cast<s32>(k)] = keys[k];
  if constexpr (Curve::kComponents == 3) {
    curve->_yStart = static_cast<u16>(counts[0]);
    curve->_zStart = static_cast<u16>(counts[0] + counts[1]);
  } else {
    curve->_packedCounts = counts[0] | counts[1] << 10 | counts[2] << 20;
  }
  curve->noteKeys();
  return curve;
}

// Every component of the curve at every frame of a path, read the ways
// sampling reads it (the curve's own hints, a reader's hints started from
// `start`, a copy), against the plain search over the keys.
template <typename Curve>
void expectThePlainSearchsValues(const Curve& curve, std::mt19937& random, u32 start, const char* name) {
  constexpr u32 kN = Curve::kComponents;
  const std::unique_ptr<AnimCurvePrimitive> copy(curve.clone());
  const auto b = curve.rangeBounds();
  OwnHint hints[kN];
  for (OwnHint& h : hints) h = static_cast<OwnHint>(start);
  for (float x : framePaths(static_cast<float>(curve._data[curve._data.getSize() - 1]._frame), random)) {
    float shared[kN];
    float own[kN];
    float copied[kN];
    curve.calcValue(x, shared);
    curve.valuesAt(x, slopeTable(), own, hints);
    copy->calcValue(x, copied);
    for (u32 i = 0; i < kN; ++i) {
      const u32 plain = bits(curve.calcValue(x, b[i], b[i + 1]));
      ASSERT_EQ(bits(shared[i]), plain) << name << ": component " << i << " at " << x;
      ASSERT_EQ(bits(own[i]), plain) << name << ": own hints from " << start << ", component " << i << " at " << x;
      ASSERT_EQ(bits(copied[i]), plain) << name << ": copy, component " << i << " at " << x;
    }
  }
}

// Rows of ranges: which form the table takes, and which ranges it holds
// blocks for (the rest are read from their keys).
struct CurveRow {
  const char* name;
  std::vector<std::vector<u16>> ranges;
  bool lanes;
  std::vector<bool> holds;
};

template <typename Curve>
void expectRowsGiveThePlainSearchsValues(const std::vector<CurveRow>& rows, u32 seed) {
  std::mt19937 random(seed);
  for (const CurveRow& row : rows) {
    const std::unique_ptr<Curve> curve = rangeCurve<Curve>(row.ranges, random);
    const auto& table = curve->_table;
    ASSERT_TRUE(table.covers(curve->_data.data(), static_cast<u32>(curve->_data.getSize()), curve->headWord()))
        << row.name;
    EXPECT_EQ(table.lanes(), row.lanes) << row.name;
    for (u32 i = 0; i < row.holds.size(); ++i) EXPECT_EQ(table.holds(i), row.holds[i]) << row.name << " " << i;
    for (u32 start : {0u, 1u, 5u, 64u, 0xFFFFu}) expectThePlainSearchsValues(*curve, random, start, row.name);
  }
}

TEST(KeyRangeTable, TranslationRangesGiveThePlainSearchsValuesInEitherForm) {
  const std::vector<u16> even = framesFrom(0, {6, 6, 6, 6, 6, 6, 6, 6, 6});
  const std::vector<u16> uneven = framesFrom(2, {1, 9, 3, 3, 7, 2, 11});
  const std::vector<CurveRow> rows = {
      {"one set of frames", {even, even, even}, true, {false, false, false}},
      {"uneven, shared", {uneven, uneven, uneven}, true, {false, false, false}},
      {"two keys each", {{3, 8}, {3, 8}, {3, 8}}, true, {false, false, false}},
      {"frames of their own", {even, uneven, even}, false, {true, true, true}},
      {"counts of their own", {even, framesFrom(0, {6, 6, 6}), even}, false, {true, true, true}},
      {"a range of one key", {even, {12}, even}, false, {true, false, true}},
      {"an empty range", {uneven, {}, uneven}, false, {true, false, true}},
      {"a range that does not rise", {even, {0, 9, 4, 2, 12}, even}, false, {true, false, true}},
      {"keys on one frame", {{0, 4, 4, 8}, {0, 4, 4, 8}, {0, 4, 4, 8}}, false, {false, false, false}},
  };
  expectRowsGiveThePlainSearchsValues<AnimCurveVec3Primitive>(rows, 31);
}

TEST(KeyRangeTable, RotationRangesGiveThePlainSearchsValuesInEitherForm) {
  const std::vector<u16> frames = framesFrom(0, {5, 5, 10, 1, 4, 20});
  const std::vector<CurveRow> rows = {
      {"one set of frames", {frames, frames, frames, frames}, true, {false, false, false, false}},
      {"the last of its own", {frames, frames, frames, {0, 50}}, false, {true, true, true, true}},
      {"a range of one key", {frames, frames, {3}, frames}, false, {true, true, false, true}},
  };
  expectRowsGiveThePlainSearchsValues<AnimCurveQuaternionPrimitive>(rows, 37);
}

// The table stands for the keys it was made from: keys given another array,
// or ranges another place, are read from the keys until noteKeys; keys
// changed in place are taken by noteKeys.
TEST(KeyRangeTable, KeysAndRangesChangedAfterTheNoteAreReadFromTheKeysOrTheNextNote) {
  std::mt19937 random(41);
  const std::vector<u16> frames = framesFrom(0, {4, 4, 4, 4});
  const std::unique_ptr<AnimCurveVec3Primitive> curve =
      rangeCurve<AnimCurveVec3Primitive>({frames, frames, frames}, random);
  ASSERT_TRUE(curve->_table.lanes());
  const auto plainAt = [&](float x, u32 i) {
    const auto b = curve->rangeBounds();
    return bits(curve->calcValue(x, b[i], b[i + 1]));
  };
  const auto expectPlain = [&](const char* what) {
    for (float x : framePaths(20.0f, random)) {
      float got[3];
      curve->calcValue(x, got);
      for (u32 i = 0; i < 3; ++i) ASSERT_EQ(bits(got[i]), plainAt(x, i)) << what << ": component " << i << " at " << x;
    }
  };

  // Another array of other keys, not noted.
  const std::vector<AnimSplineKey> others = rangeKeys<AnimSplineKey>(framesFrom(0, {2, 2, 2, 2, 2}), random);
  curve->_data.setSize(18);
  for (s32 k = 0; k < 18; ++k) curve->_data[k] = others[static_cast<size_t>(k % 6)];
  curve->_yStart = 6;
  curve->_zStart = 12;
  expectPlain("reallocated");
  curve->noteKeys();
  ASSERT_TRUE(curve->_table.lanes());
  expectPlain("reallocated, noted");

  // The same keys in other ranges, not noted.
  curve->_yStart = 3;
  expectPlain("ranges moved");

  // A value changed in place and noted.
  curve->_yStart = 6;
  curve->_data[8]._value = 0.625f;
  curve->noteKeys();
  expectPlain("changed in place, noted");
  float on[3];
  curve->calcValue(static_cast<float>(curve->_data[8]._frame), on);
  EXPECT_EQ(on[1], 0.625f);
}

// A curve read with ranges placed but no keys (a body cut short, or a count
// of 0) has no blocks, and every component reads 0.0 at any frame.
TEST(KeyRangeTable, RangesPlacedOverNoKeysReadZero) {
  AnimCurveVec3Primitive vec3;
  vec3._yStart = 2;
  vec3._zStart = 5;
  vec3.noteKeys();
  AnimCurveQuaternionPrimitive rotation;
  rotation._packedCounts = 1 | 2 << 10 | 3 << 20;
  rotation.noteKeys();
  EXPECT_FALSE(vec3._table.lanes());
  EXPECT_FALSE(rotation._table.lanes());
  for (float x : {0.0f, 2.5f, kNaN}) {
    float v[3] = {1.0f, 1.0f, 1.0f};
    float q[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    vec3.calcValue(x, v);
    rotation.calcValue(x, q);
    for (float c : v) EXPECT_EQ(bits(c), bits(0.0f)) << x;
    for (float c : q) EXPECT_EQ(bits(c), bits(0.0f)) << x;
  }
}

}  // namespace

}  // namespace key_range_table_test
