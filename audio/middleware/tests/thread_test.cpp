// Tests that run the kit's locks, delegate, timer and stream joints across
// threads; they also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include "audio/middleware/lx_sync.h"
#include "audio/middleware/orv_crs.h"
#include "audio/middleware/orv_dlg.h"
#include "audio/middleware/orv_err.h"
#include "audio/middleware/orv_sched.h"
#include "audio/middleware/sj.h"
#include "audio/middleware/tests/err_capture.h"

namespace thread_test {

namespace {

using namespace std::chrono_literals;

TEST(OrvCrsThreads, AnotherThreadGetsInOnlyAfterTheLastLeave) {
  alignas(8) u8 work[ORVCRS_WORK_SIZE];
  ORVCRS crs = ORVCRS_Create(work, sizeof work);
  ASSERT_NE(crs, nullptr);
  // The lock counts enters by its owner: three enters need three leaves, so `got` must still be
  // false after leaves 1 and 2 and can turn true only after leave 3.
  for (int i = 0; i < 3; i++) ORVCRS_Enter(crs);
  std::atomic<bool> got{false};
  std::thread other([&] {
    ORVCRS_Enter(crs);
    got = true;
    ORVCRS_Leave(crs);
  });
  for (int i = 0; i < 2; i++) {
    ORVCRS_Leave(crs);
    // Gives the other thread time to slip in if the lock were let go too soon. A slow machine can
    // hide such an error here but cannot cause a false failure.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(got) << "after leave " << i + 1;
  }
  ORVCRS_Leave(crs);
  other.join();
  EXPECT_TRUE(got);

  // A leave from a thread that does not hold the lock changes nothing.
  ErrCapture cap;
  ORVCRS_Enter(crs);
  // Joined while this thread still holds the lock, so the refused leave really comes from a
  // non-owner. The 0 from the next leave shows that the hold survived it.
  std::thread([&] { EXPECT_EQ(ORVCRS_Leave(crs), -1); }).join();
  EXPECT_EQ(cap.last(), "ORVCRS_Leave : ORVCRS_Leave has been executed before ORVCRS_Enter.");
  EXPECT_EQ(ORVCRS_Leave(crs), 0);
  ORVCRS_Destroy(crs);
}

TEST(OrvCrsThreads, GuardsACounter) {
  alignas(8) u8 work[ORVCRS_WORK_SIZE];
  ORVCRS crs = ORVCRS_Create(work, sizeof work);
  // Deliberately not atomic: only the lock orders the increments, so a lost update shows in the
  // total, 4 * 20000 = 80000.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; i++) {
        ORVCRS_Enter(crs);
        // The second enter makes the lock nested, so the first leave after the increment must not
        // yet let another thread in.
        ORVCRS_Enter(crs);
        counter++;
        ORVCRS_Leave(crs);
        ORVCRS_Leave(crs);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
  ORVCRS_Destroy(crs);
}

// A job that runs until the test opens its gate.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  // Atomic because the tests read it without taking `m`, unlike `open`, which is touched only
  // under the mutex.
  std::atomic<int> runs{0};
  static void job(void* p) {
    auto* g = static_cast<Gate*>(p);
    std::unique_lock<std::mutex> l(g->m);
    // The predicate covers spurious wakeups and a gate opened before the job started. Nothing
    // closes the gate again, so later jobs pass straight through.
    g->cv.wait(l, [g] { return g->open; });
    g->runs++;
  }
  void release() {
    std::lock_guard<std::mutex> l(m);
    open = true;
    cv.notify_all();
  }
};

TEST(OrvDlg, OneJobAtATime) {
  ORVDLG_Init();
  alignas(8) static u8 work[ORVDLG_WORK_SIZE];
  ORVDLG dlg = ORVDLG_Create(work, sizeof work);
  ASSERT_NE(dlg, nullptr);
  Gate gate;
  s32 id = ORVDLG_TryBeginInvoke(dlg, Gate::job, &gate);
  EXPECT_EQ(id, 1);
  // With the first job held at the gate, a second is refused rather than queued. The refusal uses
  // up no id: the loop below expects its first job to get 2.
  EXPECT_EQ(ORVDLG_TryBeginInvoke(dlg, Gate::job, &gate), -1);
  EXPECT_EQ(ORVDLG_IsCompleted(dlg, id), 0);
  EXPECT_EQ(ORVDLG_GetStat(dlg), 1);
  gate.release();
  // Waits for the job to end, so the gate has to be opened first or this call would hang.
  ORVDLG_EndInvoke(dlg, id);
  EXPECT_EQ(gate.runs, 1);
  EXPECT_EQ(ORVDLG_IsCompleted(dlg, id), 1);
  EXPECT_EQ(ORVDLG_GetStat(dlg), 0);

  // Jobs started back to back all run, whether the worker or a waiting
  // caller takes them.
  std::atomic<int> count{0};
  for (int i = 0; i < 200; i++) {
    s32 next = ORVDLG_TryBeginInvoke(dlg, [](void* p) { ++*static_cast<std::atomic<int>*>(p); }, &count);
    ASSERT_EQ(next, id + 1 + i);
    // Odd rounds wait in EndInvoke and even rounds only poll, so both ways of seeing a job finish
    // are used before the next one starts.
    if (i % 2) {
      ORVDLG_EndInvoke(dlg, next);
    } else {
      while (!ORVDLG_IsCompleted(dlg, next)) sched_yield();
    }
  }
  EXPECT_EQ(count, 200);
  ORVDLG_Destroy(dlg);
  ErrCapture cap;
  EXPECT_EQ(ORVDLG_TryBeginInvoke(dlg, Gate::job, &gate), -1);
  EXPECT_EQ(cap.last(), "Invalid handle is passed.");
  ORVDLG_Finish();
}

TEST(OrvDlg, RefusedSchedulingIsReportedOnce) {
  ORVDLG_Init();
  alignas(8) static u8 work[ORVDLG_WORK_SIZE];
  ORVDLG dlg = ORVDLG_Create(work, sizeof work);
  ErrCapture cap;
  // Emulated: no request is made at all.
  EXPECT_EQ(ORVDLG_SetSchedParam(dlg, 1, 4), 0);
  // Starts at a value the call must overwrite, so the check for 0 proves that `policy` was
  // written.
  s32 policy = -1, prio = -1;
  EXPECT_EQ(ORVDLG_GetSchedParamPriority(dlg, &policy, &prio), 0);
  EXPECT_EQ(policy, 0);
  // Real: a request the system refuses (a priority no policy has) is
  // reported once; the delegate goes on working.
  OSQLINUX_SetBackend(OSQLINUX_BACKEND_REAL);
  EXPECT_EQ(ORVDLG_SetSchedParam(dlg, 1, 100000), -1);
  EXPECT_EQ(ORVDLG_SetSchedParam(dlg, 1, 100000), -1);
  OSQLINUX_SetBackend(OSQLINUX_BACKEND_EMULATED);
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"Can not set scheduling parameter."});
  Gate gate;
  // Opened before the job starts, so the job runs through without waiting.
  gate.release();
  s32 id = ORVDLG_TryBeginInvoke(dlg, Gate::job, &gate);
  ORVDLG_EndInvoke(dlg, id);
  EXPECT_EQ(gate.runs, 1);
  ORVDLG_Destroy(dlg);
  ORVDLG_Finish();
}

// A clock the test advances by hand: a sleep returns once the clock has moved
// by the time asked.
struct ManualClock {
  std::mutex m;
  std::condition_variable cv;
  u64 now = 0;
  int sleeps = 0;
  std::vector<u32> requests;
  bool released = false;

  static void sleep(void* obj, u32 usec) {
    auto* c = static_cast<ManualClock*>(obj);
    std::unique_lock<std::mutex> l(c->m);
    c->requests.push_back(usec);
    c->sleeps++;
    // The deadline counts from the clock at the moment the sleep begins: with `now` at 100, a
    // sleep of 50 ends once `now` reaches 150.
    u64 until = c->now + usec;
    // Sleepers and awaitSleeps share one condition variable, so everyone is woken and each checks
    // its own predicate.
    c->cv.notify_all();
    c->cv.wait(l, [&] { return c->released || c->now >= until; });
  }
  void advance(u64 usec) {
    std::lock_guard<std::mutex> l(m);
    now += usec;
    cv.notify_all();
  }
  // Waits until the n-th sleep has begun.
  void awaitSleeps(int n) {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return sleeps >= n; });
  }
  int sleepCount() {
    std::lock_guard<std::mutex> l(m);
    return sleeps;
  }
  void release() {
    std::lock_guard<std::mutex> l(m);
    // Ends the pending sleep and makes later ones return at once, whatever the clock says, so
    // threads using the clock can finish.
    released = true;
    cv.notify_all();
  }
};

TEST(LxSync, TicksOncePerPeriodOfTheClock) {
  ManualClock clock;
  LXSYNC_SetSleepFunc(ManualClock::sleep, &clock);
  ASSERT_EQ(LXSYNC_Init(), 0);
  // The first sleep must have begun before the clock moves; otherwise its deadline would be
  // counted from the later time and the tick would come late.
  clock.awaitSleeps(1);
  std::atomic<int> waits{0};
  std::atomic<bool> stop{false};
  std::thread waiter([&] {
    while (!stop) {
      LXSYNC_WaitSync();
      waits++;
    }
  });
  for (int tick = 1; tick <= 5; tick++) {
    clock.advance(LXSYNC_PERIOD_USEC - 1);
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(clock.sleepCount(), tick) << "no tick before a whole period";
    clock.advance(1);
    // The next sleep starting proves that the previous one ended, and fixes its deadline before
    // the next round advances the clock.
    clock.awaitSleeps(tick + 1);
    // Only an upper bound, since the waiter may be scheduled late and miss ticks.
    EXPECT_LE(waits.load(), tick) << "a wait never ends without a tick";
  }
  stop = true;
  // Must precede the join: a wait begun without the timer sleeps through this clock, which no
  // longer advances.
  clock.release();
  LXSYNC_Finish();
  waiter.join();
  {
    std::lock_guard<std::mutex> l(clock.m);
    for (u32 r : clock.requests) EXPECT_EQ(r, LXSYNC_PERIOD_USEC);
  }
  // The clock is a local of this test, so the sleep hook must not keep pointing at it.
  LXSYNC_SetSleepFunc(nullptr, nullptr);
}

TEST(LxSync, WaitWithoutTheTimerSleepsOnePeriod) {
  ManualClock clock;
  LXSYNC_SetSleepFunc(ManualClock::sleep, &clock);
  std::atomic<bool> done{false};
  std::thread t([&] {
    LXSYNC_WaitSync();
    done = true;
  });
  clock.awaitSleeps(1);
  EXPECT_FALSE(done);
  clock.advance(LXSYNC_PERIOD_USEC);
  t.join();
  EXPECT_EQ(clock.requests, std::vector<u32>{LXSYNC_PERIOD_USEC});
  LXSYNC_SetSleepFunc(nullptr, nullptr);
}

TEST(LxSync, RealTicksAreNeverShorterThanThePeriod) {
  ASSERT_EQ(LXSYNC_Init(), 0);
  LXSYNC_WaitSync();  // align with a tick
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 6; i++) LXSYNC_WaitSync();
  auto elapsed = std::chrono::steady_clock::now() - start;
  // Only a lower bound: a busy machine makes ticks late, never early. The
  // clock starts when this thread wakes from the aligning tick, which a busy
  // machine delays by up to a period, so six ticks span more than five periods.
  EXPECT_GE(elapsed, std::chrono::microseconds(5 * LXSYNC_PERIOD_USEC));
  LXSYNC_Finish();
}

// Folds one byte into a running hash. The result depends on byte order, so lost, repeated or
// swapped bytes change it.
u64 Mix(u64 h, u8 b) { return (h ^ b) * 0x100000001b3ull; }

TEST(SjRingThreads, HundredMegabytesFromProducerToConsumer) {
  SJRBF_Init();
  constexpr s64 kTotal = 100ll * 1024 * 1024;
  std::vector<u8> buf(64 * 1024 + 4096);
  SJ sj = SJRBF_Create(buf.data(), 64 * 1024, 4096);
  ASSERT_NE(sj, nullptr);
  // Both hashes start equal, and each is updated by one thread only. `sent` is read after the
  // join.
  u64 sent = 0xcbf29ce484222325ull, received = sent;
  std::thread producer([&] {
    u32 x = 12345;
    for (s64 done = 0; done < kTotal;) {
      SJ_CK ck;
      // The request is capped at what remains, so the producer stops at exactly kTotal. A chunk
      // may be shorter than asked, so progress counts `ck.len`.
      SJ_GetChunk(sj, SJ_LIN_FREE, (s32)std::min<s64>(16384, kTotal - done), &ck);
      if (ck.len == 0) {
        sched_yield();
        continue;
      }
      for (s32 i = 0; i < ck.len; i++) {
        // A xorshift generator: the state must not be zero, or every byte would be zero.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        ck.data[i] = (u8)x;
        sent = Mix(sent, (u8)x);
      }
      // Handing the chunk over as data comes after filling it, since the consumer may read it from
      // then on.
      SJ_PutChunk(sj, SJ_LIN_DATA, &ck);
      done += ck.len;
    }
  });
  for (s64 done = 0; done < kTotal;) {
    SJ_CK ck;
    SJ_GetChunk(sj, SJ_LIN_DATA, 16384, &ck);
    if (ck.len == 0) {
      sched_yield();
      continue;
    }
    for (s32 i = 0; i < ck.len; i++) received = Mix(received, ck.data[i]);
    // Returned only after hashing, because the producer may then overwrite these bytes.
    SJ_PutChunk(sj, SJ_LIN_FREE, &ck);
    done += ck.len;
  }
  producer.join();
  EXPECT_EQ(sent, received);
  EXPECT_EQ(SJ_GetNumData(sj, SJ_LIN_DATA), 0);
  SJ_Destroy(sj);
  SJRBF_Finish();
}

TEST(OrvErrThreads, ReportsFromManyThreadsNeverMix) {
  ErrCapture cap;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([t] {
      std::string text(120, (char)('a' + t));
      for (int i = 0; i < 500; i++) {
        // Alternates the two reporting calls, so reports must stay whole across both entry points.
        if (i % 2) SVM_CallErr("%s", text.c_str());
        else SJERR_CallErr(text.c_str());
      }
    });
  for (auto& t : threads) t.join();
  auto texts = cap.texts();
  ASSERT_EQ(texts.size(), 2000u);
  // The first letter tells which thread wrote the text; a single foreign character or a wrong
  // length fails the comparison.
  for (const std::string& s : texts) EXPECT_EQ(s, std::string(120, s[0]));
}

}  // namespace

}  // namespace thread_test
