/*
 * Runs one thread that sleeps a period, raises a tick counter and wakes the threads waiting for it
 * to change. init_mtx guards starting, stopping and rescheduling the thread, while mtx and cond
 * guard the tick. The running flag decides whether a wait uses the tick or sleeps by itself.
 */
#include "audio/middleware/lx_sync.h"

#include <atomic>
#include <cstdio>
#include <pthread.h>
#include <unistd.h>

#include "audio/middleware/orv_err.h"
#include "audio/middleware/orv_sched.h"

namespace {

void lxsync_SysSleep(void*, u32 usec) { usleep(usec); }

struct LxSync {
  pthread_mutex_t init_mtx = PTHREAD_MUTEX_INITIALIZER;  // init and finish
  s32 init_cnt = 0;
  pthread_t thread{};
  std::atomic<s32> running{0};
  std::atomic<s32> terminate{0};
  pthread_mutex_t mtx = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t cond = PTHREAD_COND_INITIALIZER;
  u64 tick = 0;  // guarded by mtx; waiters wait for it to change
  LXSYNC_SLEEPFN sleep_fn = lxsync_SysSleep;
  void* sleep_obj = nullptr;
};

LxSync lxsync;

void lxsync_Report(int line, const char* text) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s(%d) : %s", "LXSYNC_Init", line, text);
  ORVERR_CallErr(buf);
}

// The terminate flag is looked at once per period, so a finish can take as long as one sleep. With
// 16666 microseconds a period, the thread ticks just about 60 times a second at best.
void* lxsync_Timer(void*) {
  lxsync.running.store(1);
  while (!lxsync.terminate.load()) {
    lxsync.sleep_fn(lxsync.sleep_obj, LXSYNC_PERIOD_USEC);
    pthread_mutex_lock(&lxsync.mtx);
    lxsync.tick++;
    pthread_cond_broadcast(&lxsync.cond);
    pthread_mutex_unlock(&lxsync.mtx);
  }
  return nullptr;
}

}  // namespace

s32 LXSYNC_Init() {
  s32 result = 0;
  pthread_mutex_lock(&lxsync.init_mtx);
  // The count goes up even when the thread cannot be created, so a failed first init still needs
  // its LXSYNC_Finish.
  if (lxsync.init_cnt++ == 0) {
    lxsync.terminate.store(0);
    if (pthread_create(&lxsync.thread, nullptr, lxsync_Timer, nullptr) != 0) {
      lxsync_Report(119, "Can not create thread.\n");
      result = -1;
    } else {
      while (!lxsync.running.load()) usleep(1000);
    }
  }
  pthread_mutex_unlock(&lxsync.init_mtx);
  return result;
}

void LXSYNC_Finish() {
  pthread_mutex_lock(&lxsync.init_mtx);
  if (lxsync.init_cnt > 0 && --lxsync.init_cnt == 0 && lxsync.running.load()) {
    // terminate is set under mtx so that a waiter cannot test it, miss the broadcast and then
    // sleep with no further tick to come.
    pthread_mutex_lock(&lxsync.mtx);
    lxsync.terminate.store(1);
    pthread_cond_broadcast(&lxsync.cond);
    pthread_mutex_unlock(&lxsync.mtx);
    pthread_join(lxsync.thread, nullptr);
    // Cleared after the join, so until the thread is gone new waiters still see it running and
    // return at once because of terminate.
    lxsync.running.store(0);
  }
  pthread_mutex_unlock(&lxsync.init_mtx);
}

void LXSYNC_WaitSync() {
  if (!lxsync.running.load()) {
    lxsync.sleep_fn(lxsync.sleep_obj, LXSYNC_PERIOD_USEC);
    return;
  }
  pthread_mutex_lock(&lxsync.mtx);
  // Comparing with the tick seen on entry makes a wake-up without a new tick go back to waiting.
  u64 seen = lxsync.tick;
  while (lxsync.tick == seen && !lxsync.terminate.load()) pthread_cond_wait(&lxsync.cond, &lxsync.mtx);
  pthread_mutex_unlock(&lxsync.mtx);
}

s32 LXSYNC_SetSchedParam(s32 policy, s32 priority) {
  pthread_mutex_lock(&lxsync.init_mtx);
  // Holding init_mtx keeps LXSYNC_Finish from joining the thread while its parameters are being
  // changed.
  s32 applied = lxsync.running.load() ? orvsched_Apply(lxsync.thread, policy, priority) : -1;
  bool running = lxsync.running.load();
  pthread_mutex_unlock(&lxsync.init_mtx);
  if (!running) return -1;
  if (applied != 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s(%d) : %s", "LXSYNC_SetSchedParam", 215, "Can not change sched param.\n");
    orvsched_ReportRefusal(buf);
    return -1;
  }
  return 0;
}

void LXSYNC_SetSleepFunc(LXSYNC_SLEEPFN fn, void* obj) {
  lxsync.sleep_fn = fn ? fn : lxsync_SysSleep;
  lxsync.sleep_obj = fn ? obj : nullptr;
}
