#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "engine/math/Random.h"

namespace random_test {

using namespace ov;

namespace {

// The state is process-wide; a child process sees it as the program does at
// start: never seeded.
TEST(Random, FirstDrawSeedsWithTheReferenceSeed) {
  EXPECT_EXIT(std::_Exit(_sRandom::getRandMT_U32() == 3499211612u ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(Random, MatchesTheReferenceSequence) {
  _sRandom::initRandMT(5489u);
  std::mt19937 oracle(5489u);
  u32 last = 0;
  for (int i = 1; i <= 10000; ++i) {
    last = _sRandom::getRandMT_U32();
    ASSERT_EQ(last, oracle()) << "draw " << i;
    if (i == 1) {
      EXPECT_EQ(last, 3499211612u);
    }
  }
  EXPECT_EQ(last, 4123659995u);

  // Any seed, across several regenerations of the table.
  _sRandom::initRandMT(0xDEADBEEFu);
  std::mt19937 other(0xDEADBEEFu);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(_sRandom::getRandMT_U32(), other());

  // Re-seeding restarts the reference sequence at its first output.
  _sRandom::initRandMT(5489u);
  EXPECT_EQ(_sRandom::getRandMT_U32(), 3499211612u);
}

TEST(Random, BothDrawsConsumeOneSequence) {
  _sRandom::initRandMT(5489u);
  std::mt19937 oracle(5489u);
  EXPECT_EQ(_sRandom::getRandMT_U32(), oracle());
  EXPECT_EQ(_sRandom::getRandMT_F32(), _sRandom::toUnitFloat(oracle()));
  EXPECT_EQ(_sRandom::getRandMT_U32(), oracle());
}

TEST(Random, FloatMappingCoversBothEnds) {
  struct Case {
    u32 output;
    f32 expected;
  };
  const Case cases[] = {
      {0u, 0.0f},
      {4294967295u, 1.0f},
      {4294967295u - 128u, 1.0f},  // the 129 largest outputs all give exactly 1
      {4294967295u - 129u, 1.0f - 0x1p-24f},
      {2147483648u, 0.5f},
  };
  for (const Case& c : cases) EXPECT_EQ(_sRandom::toUnitFloat(c.output), c.expected) << c.output;

  _sRandom::initRandMT(42u);
  std::mt19937 oracle(42u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(_sRandom::getRandMT_F32(), _sRandom::toUnitFloat(oracle()));
}

}  // namespace

}  // namespace random_test
