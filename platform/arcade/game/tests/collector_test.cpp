// The page collector: a thread of the persistent-data object every 20 ms,
// never during a foreground burst, stopped with the object.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "base/threads/CriticalSection.h"
#include "base/threads/Thread.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/manager/ArcadeManager.h"
#include "testkit/Wait.h"

namespace collector_test {

namespace {

using arcade::_sArcadeManager;
using Clock = std::chrono::steady_clock;

// The page collection library's stand-in: records every call; the burst's
// calls take a millisecond each and answer by the test's rule.
struct Collector {
  struct Call {
    long pages;
    Clock::time_point at;
  };
  static inline std::mutex mutex;
  static inline std::vector<Call> calls;
  static inline std::function<int(int)> burstAnswer;  // by call index within the burst
  static inline int burstCalls = 0;

  static int collect(long pages) {
    int index = 0;
    {
      std::lock_guard<std::mutex> hold(mutex);
      calls.push_back({pages, Clock::now()});
      if (pages != 128) index = burstCalls++;
    }
    if (pages == 128) return 0;
    vrtest::pause(1000);
    return burstAnswer ? burstAnswer(index) : 0;
  }
  static std::vector<Call> snapshot() {
    std::lock_guard<std::mutex> hold(mutex);
    return calls;
  }
  static size_t backgroundCalls() {
    size_t n = 0;
    for (const Call& c : snapshot()) n += c.pages == 128 ? 1 : 0;
    return n;
  }
};

class CollectorTest : public testing::Test {
 protected:
  void SetUp() override {
    Collector::calls.clear();
    Collector::burstCalls = 0;
    _sArcadeManager::g_pfn_pswap_collect = &Collector::collect;
  }
  void TearDown() override { _sArcadeManager::g_pfn_pswap_collect = nullptr; }
};

TEST_F(CollectorTest, CallsEveryTwentyMillisecondsAndStopsWithTheObject) {
  auto* backup = new acpBackup();
  ASSERT_NE(g_pThread_pswapcollect, nullptr);
  ASSERT_NE(g_pCS, nullptr);
  ASSERT_TRUE(vrtest::waitUntil([] { return Collector::backgroundCalls() >= 4; }));
  delete backup;
  EXPECT_EQ(g_pThread_pswapcollect, nullptr);
  EXPECT_EQ(g_pCS, nullptr);

  const std::vector<Collector::Call> calls = Collector::snapshot();
  for (size_t i = 1; i < calls.size(); ++i) {
    EXPECT_GE(calls[i].at - calls[i - 1].at, std::chrono::milliseconds(19)) << i;
  }
  // Joined: nothing calls after the object has gone.
  vrtest::pause(60000);
  EXPECT_EQ(Collector::snapshot().size(), calls.size());
}

TEST_F(CollectorTest, AForegroundBurstEndsAfterTwentyOneEmptyCallsAndHoldsTheCollectorOff) {
  struct Case {
    const char* name;
    std::function<int(int)> answer;
    int calls;
  };
  const Case cases[] = {
      {"nothing to collect", [](int) { return 0; }, 21},
      {"a find resets the count", [](int i) { return i == 5 ? 1 : 0; }, 27},
      {"always something", [](int) { return 1; }, 80},
  };
  acpBackup backup;
  for (const Case& c : cases) {
    // Start right after a background call, so the collector is due within
    // the burst.
    const size_t before = Collector::backgroundCalls();
    ASSERT_TRUE(vrtest::waitUntil([&] { return Collector::backgroundCalls() > before; }));
    Collector::burstAnswer = c.answer;
    Collector::burstCalls = 0;
    const size_t first = Collector::snapshot().size();
    backup.pswap();
    Collector::burstAnswer = nullptr;

    const std::vector<Collector::Call> calls = Collector::snapshot();
    std::vector<long> pages;
    for (size_t i = first; i < calls.size(); ++i) pages.push_back(calls[i].pages);
    // The burst's calls come one after the other, with no background call
    // between them.
    int burst = 0;
    size_t lastBurst = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
      if (pages[i] == 1024) {
        ++burst;
        lastBurst = i;
      }
    }
    EXPECT_EQ(burst, c.calls) << c.name;
    for (size_t i = 0; i <= lastBurst && i < pages.size(); ++i) EXPECT_EQ(pages[i], 1024) << c.name << " " << i;
  }
}

}  // namespace

}  // namespace collector_test
