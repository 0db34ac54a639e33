/*
 * Checks nesting and ownership of the critical section, the balance its scoped lock keeps, and the
 * wait and notify rules of the monitor. Ownership is asked for the calling thread, so a check for
 * another thread runs on a short-lived one that is joined at once. The monitor tests count
 * arrivals and notify under the monitor's lock, so a notify cannot come before its waiters are
 * queued.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/threads/CriticalSection.h"
#include "base/threads/LockObject.h"
#include "testkit/Wait.h"

namespace lock_test {

using lumet::CriticalLock;
using lumet::CriticalSection;
using lumet::LockObject;
using vrtest::waitUntil;

namespace {

bool lockedForAnotherThread(CriticalSection& section) {
  // Starts as true so that a false result can only be the other thread's answer.
  bool locked = true;
  std::thread([&] { locked = section.isLockedByThisThread(); }).join();
  return locked;
}

TEST(CriticalSection, EntriesNestAndOnlyTheHolderCanLeave) {
  CriticalSection section;
  EXPECT_FALSE(section.isLockedByThisThread());
  section.enter();
  section.enter();
  section.leave();
  EXPECT_TRUE(section.isLockedByThisThread());
  EXPECT_FALSE(lockedForAnotherThread(section));

  std::thread([&] { section.leave(); }).join();  // not the holder: ignored
  EXPECT_TRUE(section.isLockedByThisThread());

  section.leave();
  EXPECT_FALSE(section.isLockedByThisThread());
  section.leave();  // nothing entered: ignored as well
  bool entered = false;
  // If the main thread still held the section, enter would block here and the join would not
  // return.
  std::thread([&] {
    section.enter();
    entered = section.isLockedByThisThread();
    section.leave();
  }).join();
  EXPECT_TRUE(entered);
  EXPECT_FALSE(section.isLockedByThisThread());
}

TEST(CriticalLock, LeavesExactlyWhatItEntered) {
  struct Case {
    bool heldOutside;  // the test itself holds the section around the lock
    int enters;        // after the constructor's
    int leaves;
  } cases[] = {{false, 0, 0}, {false, 1, 0}, {false, 2, 1}, {true, 0, 3}, {true, 1, 0}};
  for (const Case& c : cases) {
    CriticalSection section;
    if (c.heldOutside) section.enter();
    {
      CriticalLock lock(&section);
      for (int i = 0; i < c.enters; ++i) lock.enter();
      for (int i = 0; i < c.leaves; ++i) lock.leave();
      // The constructor's entry counts as one: with 2 enters and 1 leave, 3 > 1 and the section is
      // still held. With 3 leaves and an outer entry, the surplus leaves must not touch that outer
      // entry.
      EXPECT_EQ(section.isLockedByThisThread(), c.heldOutside || 1 + c.enters > c.leaves);
    }
    // The destructor gives back what is left, two entries in the 2 and 1 case, and leaves the
    // outer entry alone.
    EXPECT_EQ(section.isLockedByThisThread(), c.heldOutside)
        << c.heldOutside << " " << c.enters << " " << c.leaves;
    if (c.heldOutside) section.leave();
    EXPECT_FALSE(lockedForAnotherThread(section));
  }
  CriticalLock none(nullptr);  // a lock over no section does nothing
  none.enter();
  none.leave();
}

TEST(CriticalSection, ExcludesOtherThreads) {
  CriticalSection section;
  // Deliberately not atomic: if two threads were inside at once, increments could be lost and the
  // sum fall short of 20000.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        CriticalLock lock(&section);
        lock.enter();  // nested entries release only at the end
        ++counter;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(counter, 4 * 5000);
}

TEST(LockObject, WaitNeedsTheLockAndTimesOutWithoutNotify) {
  LockObject monitor;
  EXPECT_FALSE(monitor.wait(-1));  // not held: refused rather than waiting forever
  CriticalLock lock(monitor.getLock());
  EXPECT_FALSE(monitor.wait(0));
  EXPECT_FALSE(monitor.wait(20));
  // A wait that timed out must also return with the lock held, since the scoped lock still has its
  // entry to leave.
  EXPECT_TRUE(monitor.getLock()->isLockedByThisThread());
}

TEST(LockObject, NotifyWakesWaitersOldestFirstAndAllWakesEvery) {
  enum Wake { kNotifyOnce, kNotifyTwice, kNotifyAll };
  struct Case {
    Wake wake;
    bool firstWoken;
    bool secondWoken;
  } cases[] = {{kNotifyOnce, true, false}, {kNotifyTwice, true, true}, {kNotifyAll, true, true}};
  for (const Case& c : cases) {
    LockObject monitor;
    int arrived = 0;  // guarded by the monitor's lock
    bool woken[2] = {false, false};
    auto waiter = [&](int index) {
      CriticalLock lock(monitor.getLock());
      ++arrived;
      // A notified waiter wakes even when it runs late: its event latches.
      woken[index] = monitor.wait(500);
    };
    std::thread first(waiter, 0);
    // The second waiter starts only after the first is queued; otherwise either could be the
    // oldest and the single notify would have no fixed winner.
    waitUntil([&] {
      CriticalLock lock(monitor.getLock());
      return arrived == 1;
    });
    std::thread second(waiter, 1);
    // Seeing a waiter's arrival under the lock means its entry is queued.
    waitUntil([&] {
      CriticalLock lock(monitor.getLock());
      if (arrived < 2) return false;
      if (c.wake == kNotifyAll) {
        monitor.notifyAll();
      } else {
        // Both calls happen in one hold of the lock, so the first waiter cannot return in between
        // and the second call has to pick the next entry. After a single call the second waiter
        // runs out its 500 ms and gets false.
        monitor.notify();
        if (c.wake == kNotifyTwice) monitor.notify();
      }
      return true;
    });
    first.join();
    second.join();
    EXPECT_EQ(woken[0], c.firstWoken) << c.wake;
    EXPECT_EQ(woken[1], c.secondWoken) << c.wake;
  }
}

TEST(LockObject, NotifyByThreadWakesOnlyThatThread) {
  LockObject monitor;
  int arrived = 0;
  lumet::THREAD_ID ids[2] = {};
  bool woken[2] = {false, false};
  auto waiter = [&](int index) {
    CriticalLock lock(monitor.getLock());
    // Stored before the arrival is counted, so whoever sees two arrivals under the lock can read
    // both ids.
    ids[index] = lumet::currentThreadID();
    ++arrived;
    woken[index] = monitor.wait(500);
  };
  std::thread a(waiter, 0);
  std::thread b(waiter, 1);
  waitUntil([&] {
    CriticalLock lock(monitor.getLock());
    if (arrived < 2) return false;
    monitor.notifyWaitItemsByThreadID(ids[1]);
    return true;
  });
  a.join();
  b.join();
  EXPECT_FALSE(woken[0]);
  EXPECT_TRUE(woken[1]);
}

}  // namespace

}  // namespace lock_test
