// One loaded curve evaluated from several threads at once: each thread's
// frames move the shared search hint, and every value is still the plain
// search's.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <thread>
#include <vector>

#include "anim/CurveEvaluation.h"
#include "anim/tests/AnimTestKit.h"

namespace key_search_threads_test {

using namespace ixo;

namespace {

TEST(KeySearchThreads, ThreadsSharingACurvesHintGetThePlainValues) {
  AnimCurveFloat* c = test::make<AnimCurveFloat>();
  c->_vecKeys.setSize(200);
  for (s32 i = 0; i < 200; ++i) {
    c->_vecKeys[i] = {static_cast<u16>(3 * i), static_cast<float>(i % 13) * 0.1f, 0.4f, AnimSplineKey::kSPLINE};
  }
  c->noteKeys();
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([c, t, &wrong] {
      // Each thread walks its own stretch of frames, so the hint keeps being
      // overwritten by the others.
      for (int round = 0; round < 20; ++round) {
        for (float x = static_cast<float>(t) * 150.0f; x < static_cast<float>(t) * 150.0f + 150.0f; x += 0.7f) {
          const float plain = calcKeyed(c->_vecKeys.data(), c->_vecKeys.getSize(), x);
          if (std::bit_cast<u32>(c->calcValue(x)) != std::bit_cast<u32>(plain)) wrong.fetch_add(1);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  c->unlink();
}

}  // namespace

}  // namespace key_search_threads_test
