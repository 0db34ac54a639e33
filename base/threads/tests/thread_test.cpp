#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <pthread.h>

#include "base/threads/Thread.h"

namespace thread_test {

using lumet::Thread;

namespace {

// Reads the stack size the running thread really got.
class StackProbe : public Thread {
 public:
  explicit StackProbe(u32 requested) { m_stackSize = requested; }
  ~StackProbe() override { stop(); }
  u32 stored() const { return m_stackSize; }
  size_t actual = 0;

 protected:
  void procThread() override {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstacksize(&attributes, &actual);
      pthread_attr_destroy(&attributes);
    }
  }
};

TEST(Thread, StackSizeRules) {
  struct Case {
    u32 requested;
    u32 used;
  } cases[] = {{0, 1048576}, {8192, 16384}, {16383, 16384}, {16384, 16384}, {200000, 200000}};
  for (const Case& c : cases) {
    EXPECT_EQ(Thread::chooseStackSize(c.requested), c.used) << c.requested;
    StackProbe thread(c.requested);
    ASSERT_TRUE(thread.create()) << c.requested;
    EXPECT_TRUE(thread.stop());
    EXPECT_EQ(thread.stored(), c.used) << c.requested;
    EXPECT_GE(thread.actual, c.used) << c.requested;
  }
}

std::atomic<int> g_calls{0};
void countCall() { ++g_calls; }

TEST(Thread, RunsItsFunctionAndCanRunAgain) {
  g_calls = 0;
  Thread thread;
  EXPECT_TRUE(thread.isExecute());  // never started
  EXPECT_FALSE(thread.stop());      // nothing to stop
  for (int run = 1; run <= 2; ++run) {
    ASSERT_TRUE(thread.create(&countCall));
    EXPECT_FALSE(thread.isExecute());
    EXPECT_TRUE(thread.getID().valid);
    EXPECT_TRUE(thread.stop());
    EXPECT_EQ(g_calls.load(), run);
    EXPECT_TRUE(thread.isFinished());
    EXPECT_FALSE(thread.isValid());
    EXPECT_FALSE(thread.getID().valid);
    EXPECT_FALSE(thread.stop());  // already joined: not joined again
  }
  // The function is used once; a later create without one runs procThread.
  ASSERT_TRUE(thread.create());
  EXPECT_TRUE(thread.stop());
  EXPECT_EQ(g_calls.load(), 2);
}

TEST(Thread, StoppingItselfOnlyAsks) {
  class SelfStopper : public Thread {
   public:
    ~SelfStopper() override { stop(); }
    bool stopResult = true;
    bool validAfter = true;

   protected:
    void procThread() override {
      stopResult = stop();
      validAfter = isValid();
    }
  } thread;
  ASSERT_TRUE(thread.create());
  EXPECT_TRUE(thread.stop());  // the owner's stop joins it
  EXPECT_FALSE(thread.stopResult);
  EXPECT_FALSE(thread.validAfter);
}

TEST(Thread, StopCutsASleepShort) {
  class Sleeper : public Thread {
   public:
    ~Sleeper() override { stop(); }
    bool stopped = false;

   protected:
    void procThread() override { stopped = sleep(60000); }
  } thread;
  ASSERT_TRUE(thread.create());
  EXPECT_TRUE(thread.isValid());
  EXPECT_TRUE(thread.stop());
  EXPECT_TRUE(thread.stopped);
  EXPECT_TRUE(thread.sleep(0));  // asked to stop: true at once
}

// A sleep lasts at least as long as asked (never checked from above: a
// loaded machine may oversleep); zero and negative times ask for no sleep.
TEST(Thread, SleepForMicroseconds) {
  using Clock = std::chrono::steady_clock;
  for (s32 us : {-1, 0, 1, 1000, 20000}) {
    const Clock::time_point start = Clock::now();
    lumet::sleep(us);
    EXPECT_GE(Clock::now() - start, std::chrono::microseconds(us > 0 ? us : 0)) << us;
  }
}

}  // namespace

}  // namespace thread_test
