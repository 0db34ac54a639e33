#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/threads/ThreadPool.h"
#include "testkit/Wait.h"

namespace thread_pool_test {

using lumet::JOB;
using lumet::ThreadPool;
using lumet::WorkerThread;
using vrtest::waitUntil;

namespace {

// A job that runs until the test releases it.
struct Gated {
  struct Shared {
    std::atomic<int> nextRank{0};
    // Counts jobs whose rank is stored, so a test that saw it reach n can
    // read the ranks of all n.
    std::atomic<int> started{0};
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
  };
  JOB job{&run, this, nullptr};
  Shared* shared = nullptr;
  lumet::Event release{false};
  std::atomic<int> startRank{-1};
  std::atomic<bool> done{false};

  static void run(void* user, WorkerThread*) {
    Gated& g = *static_cast<Gated*>(user);
    const int now = ++g.shared->running;
    int max = g.shared->maxRunning.load();
    while (now > max && !g.shared->maxRunning.compare_exchange_weak(max, now)) {
    }
    g.startRank = g.shared->nextRank++;
    ++g.shared->started;
    g.release.wait(-1);
    --g.shared->running;
    g.done = true;
  }
};

// A job that counts its calls and notes whether its worker was cancelled.
struct Counted {
  JOB job{&run, this, nullptr};
  std::atomic<int> calls{0};
  std::atomic<bool> sawCancel{false};

  static void run(void* user, WorkerThread* worker) {
    Counted& c = *static_cast<Counted*>(user);
    if (worker->getCancelEvent()->isSignal()) c.sawCancel = true;
    ++c.calls;
  }
};

// A job that runs until its worker is cancelled or asked to stop.
struct Blocker {
  JOB job{&run, this, nullptr};
  std::atomic<bool> started{false};
  std::atomic<bool> cancelled{false};
  std::atomic<bool> stopped{false};

  static void run(void* user, WorkerThread* worker) {
    Blocker& b = *static_cast<Blocker*>(user);
    b.started = true;
    while (!b.cancelled && !b.stopped) {
      b.cancelled = worker->getCancelEvent()->wait(1);
      if (!worker->isValid()) b.stopped = true;
    }
  }
};

TEST(ThreadPool, ThreeWorkersRunFiveJobsInPostingOrder) {
  ThreadPool pool;
  EXPECT_TRUE(pool.getAllIdleEvent()->isSignal());
  ASSERT_TRUE(pool.initialize(3));
  EXPECT_EQ(pool.getWorkerCount(), 3);
  Gated::Shared shared;
  Gated jobs[5];
  for (Gated& g : jobs) {
    g.shared = &shared;
    ASSERT_TRUE(pool.postJob(&g.job));
  }
  EXPECT_FALSE(pool.getAllIdleEvent()->isSignal());

  // The first three start together (in any order among themselves); each
  // later job starts only when a worker frees up, the oldest first.
  waitUntil([&] { return shared.started == 3; });
  for (int i = 0; i < 5; ++i) EXPECT_EQ(jobs[i].startRank >= 0, i < 3) << i;
  jobs[1].release.set();
  waitUntil([&] { return shared.started == 4; });
  EXPECT_EQ(jobs[3].startRank.load(), 3);
  EXPECT_EQ(jobs[4].startRank.load(), -1);
  jobs[0].release.set();
  waitUntil([&] { return shared.started == 5; });
  EXPECT_EQ(jobs[4].startRank.load(), 4);

  for (int i : {2, 3}) jobs[i].release.set();
  waitUntil([&] { return jobs[2].done && jobs[3].done; });
  EXPECT_FALSE(pool.getAllIdleEvent()->isSignal());  // the fifth still runs
  jobs[4].release.set();
  EXPECT_TRUE(pool.getAllIdleEvent()->wait(-1));
  for (Gated& g : jobs) EXPECT_TRUE(g.done);
  EXPECT_EQ(shared.maxRunning.load(), 3);
}

TEST(ThreadPool, CancelDropsQueuedJobsAndTellsTheRunningOne) {
  ThreadPool pool;
  ASSERT_TRUE(pool.initialize(1));
  Blocker running;
  Counted queued[2];
  ASSERT_TRUE(pool.postJob(&running.job));
  waitUntil([&] { return running.started.load(); });
  for (Counted& c : queued) ASSERT_TRUE(pool.postJob(&c.job));

  pool.cancel();
  EXPECT_TRUE(pool.getAllIdleEvent()->wait(-1));  // set when the running job ends
  EXPECT_TRUE(running.cancelled);
  for (Counted& c : queued) EXPECT_EQ(c.calls.load(), 0);

  // The cancel was for that job only; the worker's next job runs normally.
  Counted later;
  ASSERT_TRUE(pool.postJob(&later.job));
  EXPECT_TRUE(pool.getAllIdleEvent()->wait(-1));
  EXPECT_EQ(later.calls.load(), 1);
  EXPECT_FALSE(later.sawCancel);
  for (Counted& c : queued) EXPECT_EQ(c.calls.load(), 0);
}

// waitJob returns once the job's callback has returned, for a job another
// thread waits on while it runs, one queued behind it, one cancel drops and
// one the pool never held.
TEST(ThreadPool, WaitJobReturnsWhenTheJobEndsOrIsDropped) {
  ThreadPool pool;
  ASSERT_TRUE(pool.initialize(1));
  Gated::Shared shared;
  Gated first, second;
  first.shared = second.shared = &shared;
  ASSERT_TRUE(pool.postJob(&first.job));
  ASSERT_TRUE(pool.postJob(&second.job));
  std::atomic<bool> waited{false};
  std::thread waiter([&] {
    pool.waitJob(&second.job);
    waited = second.done.load();
  });
  waitUntil([&] { return shared.started == 1; });
  first.release.set();
  waitUntil([&] { return shared.started == 2; });
  second.release.set();
  waiter.join();
  EXPECT_TRUE(waited);  // the job had ended when its wait returned

  Blocker running;
  Counted dropped;
  ASSERT_TRUE(pool.postJob(&running.job));
  waitUntil([&] { return running.started.load(); });
  ASSERT_TRUE(pool.postJob(&dropped.job));
  std::thread dropWaiter([&] { pool.waitJob(&dropped.job); });
  pool.cancel();
  dropWaiter.join();
  EXPECT_EQ(dropped.calls.load(), 0);
  pool.waitJob(&running.job);
  EXPECT_TRUE(running.cancelled);

  Counted never;
  pool.waitJob(&never.job);
  pool.waitJob(nullptr);
}

TEST(ThreadPool, CancelOnAnIdlePoolLeavesLaterJobsAlone) {
  ThreadPool pool;
  ASSERT_TRUE(pool.initialize(3));
  pool.cancel();
  EXPECT_TRUE(pool.getAllIdleEvent()->isSignal());
  Counted jobs[6];
  for (Counted& c : jobs) ASSERT_TRUE(pool.postJob(&c.job));
  EXPECT_TRUE(pool.getAllIdleEvent()->wait(-1));
  for (Counted& c : jobs) {
    EXPECT_EQ(c.calls.load(), 1);
    EXPECT_FALSE(c.sawCancel);
  }
}

TEST(ThreadPool, PostingChecksItsRecord) {
  ThreadPool pool;  // no workers: posted jobs stay queued
  Counted a, b;
  EXPECT_FALSE(pool.postJob(nullptr));
  EXPECT_TRUE(pool.postJob(&a.job));
  EXPECT_FALSE(pool.getAllIdleEvent()->isSignal());
  EXPECT_TRUE(pool.postJob(&b.job));
  EXPECT_FALSE(pool.postJob(&a.job));  // queued already, in the middle
  EXPECT_FALSE(pool.postJob(&b.job));  // queued already, at the tail

  // Dropped before any worker took them: the pool is idle again at once.
  pool.cancel();
  EXPECT_TRUE(pool.getAllIdleEvent()->isSignal());
  EXPECT_EQ(a.calls.load() + b.calls.load(), 0);

  // Dropped records may be posted again, and run once workers exist.
  EXPECT_TRUE(pool.postJob(&a.job));
  EXPECT_TRUE(pool.postJob(&b.job));
  ASSERT_TRUE(pool.initialize(2));
  EXPECT_TRUE(pool.getAllIdleEvent()->wait(-1));
  EXPECT_EQ(a.calls.load(), 1);
  EXPECT_EQ(b.calls.load(), 1);
}

TEST(ThreadPool, InitializeReplacesTheWorkers) {
  ThreadPool pool;
  struct Step {
    s32 workers;
    bool ok;
    s32 count;
  } steps[] = {{3, true, 3}, {3, true, 3}, {2, true, 2}, {-1, false, 0}, {0, true, 0}, {3, true, 3}};
  for (const Step& s : steps) {
    EXPECT_EQ(pool.initialize(s.workers), s.ok) << s.workers;
    EXPECT_EQ(pool.getWorkerCount(), s.count) << s.workers;
    if (s.count == 0) continue;
    Counted jobs[8];
    for (Counted& c : jobs) ASSERT_TRUE(pool.postJob(&c.job));
    EXPECT_TRUE(pool.getAllIdleEvent()->wait(-1));
    for (Counted& c : jobs) EXPECT_EQ(c.calls.load(), 1) << s.workers;
  }
  pool.terminate();
  EXPECT_EQ(pool.getWorkerCount(), 0);
  pool.terminate();  // nothing left to end
}

TEST(ThreadPool, TerminateStopsTheWorkerOfARunningJob) {
  ThreadPool pool;
  ASSERT_TRUE(pool.initialize(1));
  Blocker job;
  ASSERT_TRUE(pool.postJob(&job.job));
  waitUntil([&] { return job.started.load(); });
  pool.terminate();
  EXPECT_TRUE(job.stopped);
  EXPECT_FALSE(job.cancelled);
  EXPECT_TRUE(pool.getAllIdleEvent()->isSignal());
}

TEST(ThreadPool, DestroyingCancelsAndWaitsForTheRunningJob) {
  Blocker running;
  Counted queued;
  {
    // Built the way the engine keeps its pool: in platform storage.
    void* storage = vud::Platform::raw_malloc(sizeof(ThreadPool));
    ASSERT_NE(storage, nullptr);
    ThreadPool* pool = new (storage) ThreadPool;
    ASSERT_TRUE(pool->initialize(3));
    ASSERT_TRUE(pool->postJob(&running.job));
    waitUntil([&] { return running.started.load(); });
    // Fill the other two workers so that the last job stays queued.
    Blocker others[2];
    for (Blocker& b : others) ASSERT_TRUE(pool->postJob(&b.job));
    waitUntil([&] { return others[0].started && others[1].started; });
    ASSERT_TRUE(pool->postJob(&queued.job));
    pool->~ThreadPool();
    vud::Platform::raw_free(storage);
    for (Blocker& b : others) EXPECT_TRUE(b.cancelled);
  }
  EXPECT_TRUE(running.cancelled);
  EXPECT_EQ(queued.calls.load(), 0);
}

TEST(ThreadPool, ManyPostersAndJobsThatPost) {
  ThreadPool pool;
  ASSERT_TRUE(pool.initialize(3));
  constexpr int kPosters = 4;
  constexpr int kJobs = 200;
  struct Chained {
    JOB job{&run, this, nullptr};
    JOB follow{&count, this, nullptr};
    ThreadPool* pool = nullptr;
    std::atomic<int>* total = nullptr;
    static void count(void* user, WorkerThread*) { ++*static_cast<Chained*>(user)->total; }
    static void run(void* user, WorkerThread* worker) {
      Chained& c = *static_cast<Chained*>(user);
      count(user, worker);
      c.pool->postJob(&c.follow);  // a callback may post
    }
  };
  std::vector<Chained> jobs(kPosters * kJobs);
  std::atomic<int> total{0};
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int i = 0; i < kJobs; ++i) {
        Chained& c = jobs[p * kJobs + i];
        c.pool = &pool;
        c.total = &total;
        pool.postJob(&c.job);
      }
    });
  }
  for (std::thread& t : posters) t.join();
  EXPECT_TRUE(pool.getAllIdleEvent()->wait(-1));
  EXPECT_EQ(total.load(), 2 * kPosters * kJobs);
}

}  // namespace

}  // namespace thread_pool_test
