// The resumed key search against the halving search it stands in for: the
// same segment from any hint, and bit-identical curve values whichever way
// the frames move, for the editor curves and the compact ones. Keys out of
// order, stacked on one frame or changed without noteKeys take the halving
// search.
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "anim/CurveEvaluation.h"
#include "anim/tests/AnimTestKit.h"

namespace key_search_test {

using namespace ixo;

namespace {

constexpr auto kSpline = AnimSplineKey::kSPLINE;

// Frames 0 = f0 < f1 < ... of n keys: evenly 3 apart, or gaps of 1 to 9.
std::vector<u16> risingFrames(u32 n, bool even, std::mt19937& random) {
  std::vector<u16> frames(n);
  u16 f = 0;
  for (u32 i = 0; i < n; ++i) {
    frames[i] = f;
    f = static_cast<u16>(f + (even ? 3 : 1 + random() % 9));
  }
  return frames;
}

// Every key's frame, a quarter frame either side of it, and frames past the
// last key (the closing segment and beyond).
std::vector<float> probeFrames(const std::vector<u16>& frames) {
  std::vector<float> xs;
  for (u16 f : frames) {
    for (float d : {-0.25f, 0.0f, 0.25f, 0.5f}) {
      if (static_cast<float>(f) + d >= 0.0f) xs.push_back(static_cast<float>(f) + d);
    }
  }
  const float last = static_cast<float>(frames.back());
  for (float d : {0.75f, 1.0f, 2.0f, 1e6f}) xs.push_back(last + d);
  xs.push_back(std::numeric_limits<float>::infinity());
  return xs;
}

bool sameSegment(KeySegment a, KeySegment b) { return a.first == b.first && a.second == b.second; }

TEST(KeySearch, ResumedSearchGivesTheHalvingSearchsSegmentFromAnyHint) {
  std::mt19937 random(7);
  for (u32 n = 2; n <= 70; ++n) {
    for (bool even : {true, false}) {
      const std::vector<u16> frames = risingFrames(n, even, random);
      const auto frameAt = [&](u32 i) { return static_cast<float>(frames[i]); };
      for (float x : probeFrames(frames)) {
        const KeySegment plain = findKeySegment(n, x, frameAt);
        for (u32 hint : {0u, 1u, n / 2, n - 2, n - 1, n + 5, plain.first, plain.first + 1, plain.first - 1}) {
          const KeySegment fast = findRisingKeySegment(n, x, hint, frameAt);
          ASSERT_TRUE(sameSegment(fast, plain))
              << "n " << n << " x " << x << " hint " << hint << ": " << fast.first << "-" << fast.second << " against "
              << plain.first << "-" << plain.second;
        }
      }
    }
  }
}

// The frames an animation asks for: forward in steps (fractional or whole),
// backward, jumping at random, and outside the keys.
std::vector<float> framePaths(float last, std::mt19937& random) {
  std::vector<float> xs;
  for (float x = 0.0f; x <= last + 2.0f; x += 0.37f) xs.push_back(x);
  for (float x = 0.0f; x <= last + 1.0f; x += 1.0f) xs.push_back(x);
  for (float x = last + 1.0f; x >= -1.0f; x -= 0.5f) xs.push_back(x);
  std::uniform_real_distribution<float> anywhere(-1.0f, last + 2.0f);
  for (int i = 0; i < 200; ++i) xs.push_back(anywhere(random));
  xs.push_back(std::numeric_limits<float>::quiet_NaN());
  return xs;
}

template <typename Key>
void fillKeys(palvoren::Vector<Key>& keys, const std::vector<u16>& frames, std::mt19937& random) {
  std::uniform_real_distribution<float> value(-0.9f, 0.9f);
  keys.setSize(static_cast<s32>(frames.size()));
  for (size_t i = 0; i < frames.size(); ++i) {
    keys[static_cast<s32>(i)] = Key(frames[i], value(random), value(random) * 3.0f, kSpline);
  }
}

template <typename Curve>
void expectEditorCurveMatchesPlainSearch(std::mt19937& random) {
  for (u32 n : {2u, 3u, 7u, 16u, 61u, 300u}) {
    Curve* c = test::make<Curve>();
    fillKeys(c->_vecKeys, risingFrames(n, n % 2 == 0, random), random);
    c->noteKeys();
    ASSERT_TRUE(c->_search.rising(0, n));
    for (float x : framePaths(static_cast<float>(c->_vecKeys[static_cast<s32>(n - 1)]._frame), random)) {
      const float plain = calcKeyed(c->_vecKeys.data(), c->_vecKeys.getSize(), x);
      ASSERT_EQ(std::bit_cast<u32>(c->calcValue(x)), std::bit_cast<u32>(plain)) << n << " keys at " << x;
    }
    c->unlink();
  }
}

TEST(KeySearch, EditorCurvesGiveThePlainSearchsValuesBitForBit) {
  std::mt19937 random(11);
  expectEditorCurveMatchesPlainSearch<AnimCurveFloat>(random);
  expectEditorCurveMatchesPlainSearch<AnimCurveShort>(random);
}

// Four ranges of 5, 1, 9 and 30 keys, each rising on its own.
TEST(KeySearch, CompactRangesAndSeriesGiveThePlainSearchsValuesBitForBit) {
  std::mt19937 random(13);
  auto quaternion = std::make_unique<AnimCurveQuaternionPrimitive>();
  const u32 counts[4] = {5, 1, 9, 30};
  std::vector<u16> frames;
  for (u32 count : counts) {
    const std::vector<u16> range = risingFrames(count, false, random);
    frames.insert(frames.end(), range.begin(), range.end());
  }
  fillKeys(quaternion->_data, frames, random);
  quaternion->_packedCounts = counts[0] | counts[1] << 10 | counts[2] << 20;
  quaternion->noteKeys();
  auto series = std::make_unique<AnimCurveFloatPrimitive>();
  fillKeys(series->_data, risingFrames(40, false, random), random);
  series->noteKeys();
  const std::unique_ptr<AnimCurvePrimitive> copy(quaternion->clone());

  const AnimCurveQuaternionPrimitive::Bounds b = quaternion->rangeBounds();
  for (u32 r = 0; r < 4; ++r) EXPECT_TRUE(quaternion->_search[r].rising(b[r], b[r + 1])) << r;
  for (float x : framePaths(80.0f, random)) {
    float fast[4];
    float copied[4];
    quaternion->calcValue(x, fast);
    copy->calcValue(x, copied);
    for (u32 r = 0; r < 4; ++r) {
      const u32 plain = std::bit_cast<u32>(quaternion->calcValue(x, b[r], b[r + 1]));
      ASSERT_EQ(std::bit_cast<u32>(fast[r]), plain) << "range " << r << " at " << x;
      ASSERT_EQ(std::bit_cast<u32>(copied[r]), plain) << "copy, range " << r << " at " << x;
    }
    ASSERT_EQ(std::bit_cast<u32>(series->valueAt(x)),
              std::bit_cast<u32>(calcKeyed(series->_data.data(), series->_data.getSize(), x)))
        << x;
  }
}

// A range's value starts from the segment found last: whatever segment
// (or out-of-range index) another caller left as the hint, the curve's or a
// reader's own, the value is the plain search's, bit for bit.
TEST(KeySearch, ARangesValueIsThePlainOneFromAnyHint) {
  std::mt19937 random(19);
  for (u32 n : {2u, 3u, 10u, 33u}) {
    const std::vector<u16> frames = risingFrames(n, n % 2 == 1, random);
    palvoren::Vector<AnimSplineKey> keys;
    fillKeys(keys, frames, random);
    KeySearch search;
    search.note(keys.data(), 0, n);
    ASSERT_TRUE(search.rising(0, n));
    const u32 count = static_cast<u32>(keys.getSize());
    for (float x : probeFrames(frames)) {
      const u32 plain = std::bit_cast<u32>(calcKeyedRange(keys.data(), count, 0, n, x));
      for (u32 hint : {0u, 1u, n / 2, n - 2, n - 1, n, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        search.remember(hint);
        ASSERT_EQ(std::bit_cast<u32>(calcKeyedRange(keys.data(), count, 0, n, x, &search)), plain)
            << n << " keys at " << x << " from hint " << hint;
        // A reader's own hint, which the curve's search only says rises.
        OwnHint own = static_cast<OwnHint>(hint);
        ASSERT_EQ(std::bit_cast<u32>(calcKeyedRange(slopeTable(), keys.data(), count, 0, n, x, &search, own)), plain)
            << n << " keys at " << x << " from own hint " << static_cast<OwnHint>(hint);
      }
    }
  }
}

// Keys whose frames do not rise strictly have no one segment per frame: the
// curve keeps the halving search's answer, also after keys were changed by
// hand until noteKeys looks again.
TEST(KeySearch, KeysThatDoNotRiseKeepTheHalvingSearchsAnswer) {
  struct Row {
    const char* name;
    std::vector<u16> frames;
  };
  const Row rows[] = {
      {"out of order", {0, 9, 4, 2, 12, 11, 30, 20}},
      {"stacked", {0, 4, 4, 4, 8, 8, 12, 16}},
      {"falling", {40, 30, 20, 10, 5, 1}},
  };
  std::mt19937 random(17);
  for (const Row& row : rows) {
    AnimCurveFloat* c = test::make<AnimCurveFloat>();
    fillKeys(c->_vecKeys, row.frames, random);
    c->noteKeys();
    EXPECT_FALSE(c->_search.rising(0, static_cast<u32>(row.frames.size()))) << row.name;
    for (float x : framePaths(45.0f, random)) {
      ASSERT_EQ(std::bit_cast<u32>(c->calcValue(x)),
                std::bit_cast<u32>(calcKeyed(c->_vecKeys.data(), c->_vecKeys.getSize(), x)))
          << row.name << " at " << x;
    }
    c->unlink();
  }

  // Rising keys noted, then resized by hand: the search no longer trusts the
  // note.
  AnimCurveFloat* c = test::make<AnimCurveFloat>();
  fillKeys(c->_vecKeys, {0, 3, 6, 9}, random);
  c->noteKeys();
  fillKeys(c->_vecKeys, {0, 9, 4, 2, 12}, random);
  for (float x : framePaths(14.0f, random)) {
    ASSERT_EQ(std::bit_cast<u32>(c->calcValue(x)),
              std::bit_cast<u32>(calcKeyed(c->_vecKeys.data(), c->_vecKeys.getSize(), x)))
        << x;
  }
  c->unlink();
}

// Curves read from a file are noted as they load.
TEST(KeySearch, CurvesReadFromAFileAreNotedRising) {
  AnimCurveFloat* c = animtest::floatKeys({{0, 1.0f, 0, kSpline}, {5, 2.0f, 0, kSpline}, {9, 0.5f, 0, kSpline}});
  std::unique_ptr<palvoren::ObjectDatabase> db(animtest::readFile(animtest::writeFile(c)));
  c->unlink();
  ASSERT_NE(db, nullptr);
  auto* loaded = AnimCurveFloat::dynamicCast(db->getRootObject());
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->_search.rising(0, 3));
  EXPECT_EQ(loaded->calcValue(5.0f), 2.0f);
}

}  // namespace

}  // namespace key_search_test
