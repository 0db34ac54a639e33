#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "base/threads/Event.h"
#include "base/threads/Thread.h"
#include "testkit/Wait.h"

namespace event_test {

using lumet::Event;
using vrtest::waitUntil;

namespace {

using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(Event, LatchedSetHoldsUntilReset) {
  Event event(false);
  EXPECT_FALSE(event.isSignal());
  EXPECT_FALSE(event.wait(0));
  event.set();
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(event.wait(0));
    EXPECT_TRUE(event.wait(-1));
    EXPECT_TRUE(event.wait(50));
    EXPECT_TRUE(event.isSignal());
  }
  event.reset();
  EXPECT_FALSE(event.isSignal());
  EXPECT_FALSE(event.wait(0));
}

TEST(Event, PulseWithNobodyWaitingLeavesNothingBehind) {
  Event event(true);
  event.set();
  EXPECT_FALSE(event.isSignal());
  EXPECT_FALSE(event.wait(0));
  EXPECT_FALSE(event.wait(10));
}

TEST(Event, UnsetWaitReturnsFalseAfterTheWholeTimeOut) {
  // 0 and other negative values only look; -1 is the only "no time-out".
  for (s32 ms : {0, -5, 1, 100}) {
    Event event(false);
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(event.wait(ms)) << ms;
    EXPECT_GE(millisecondsSince(start), ms > 0 ? ms : 0) << ms;
  }
}

TEST(Event, DeadlineCarriesNanosecondsIntoSeconds) {
  struct Case {
    timespec now;
    s32 ms;
    timespec deadline;
  } cases[] = {
      {{5, 0}, 0, {5, 0}},
      {{5, 999999000}, 999, {6, 998999000}},
      {{5, 1000000}, 999, {6, 0}},
      {{5, 500000000}, 2500, {8, 0}},
      {{0, 999999999}, 1, {1, 999999}},
      {{0, 0}, 2147483647, {2147483, 647000000}},
  };
  for (const Case& c : cases) {
    const timespec d = lumet::deadlineAfter(c.now, c.ms);
    EXPECT_EQ(d.tv_sec, c.deadline.tv_sec) << c.now.tv_nsec << " + " << c.ms;
    EXPECT_EQ(d.tv_nsec, c.deadline.tv_nsec) << c.now.tv_nsec << " + " << c.ms;
  }
}

TEST(Event, WaitStartedJustBeforeASecondBoundaryWaitsInFull) {
  // Start the wait about 1 ms before the monotonic clock turns a second.
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const timespec target{now.tv_sec + (now.tv_nsec < 999000000 ? 0 : 1), 999000000};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &target, nullptr);
  Event event(false);
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(event.wait(999));
  EXPECT_GE(millisecondsSince(start), 999);
}

TEST(Event, SetFromAnotherThreadEndsTheWait) {
  struct Case {
    bool pulse;
    s32 ms;
    bool resetAgain;  // the flag is clear again by the time the waiter runs
  } cases[] = {{false, -1, false}, {false, 60000, false}, {false, 60000, true},
               {true, -1, false},  {true, 60000, false}};
  for (const Case& c : cases) {
    Event event(c.pulse);
    std::atomic<bool> done{false};
    bool result = false;
    std::thread waiter([&] {
      result = event.wait(c.ms);
      done = true;
    });
    // A pulse only reaches a thread already waiting, so keep setting.
    waitUntil([&] {
      event.set();
      if (c.resetAgain) event.reset();
      return done.load();
    });
    waiter.join();
    EXPECT_TRUE(result) << c.pulse << " " << c.ms << " " << c.resetAgain;
  }
}

TEST(Event, OneSetReleasesEveryWaiterOrOnePulse) {
  // Every waiter wakes on a set; a pulse waiter that did not take the pulse
  // must go back to sleep: a wake-up is not a signal.
  struct Case {
    bool pulse;
    s32 ms;
    int minWoken;
    int maxWoken;
  } cases[] = {{false, 60000, 4, 4}, {true, 500, 0, 1}};
  for (const Case& c : cases) {
    Event event(c.pulse);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
      waiters.emplace_back([&] {
        if (event.wait(c.ms)) ++woken;
      });
    }
    lumet::sleep(100000);  // most likely all wait now; the checks hold either way
    const Clock::time_point start = Clock::now();
    event.set();
    for (std::thread& t : waiters) t.join();
    EXPECT_GE(woken.load(), c.minWoken) << c.pulse;
    EXPECT_LE(woken.load(), c.maxWoken) << c.pulse;
    // Latched: woken by the set, not one by one as their time-outs ran out.
    if (!c.pulse) {
      EXPECT_LT(millisecondsSince(start), 30000);
    }
  }
}

}  // namespace

}  // namespace event_test
