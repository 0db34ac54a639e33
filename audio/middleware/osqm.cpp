/*
 * Runs the server classes either on the caller's thread or on two worker threads, with all state
 * in one object, `osqm`. The first thread set-up starts the timer, creates the VSYNC and MWIDLE
 * threads and holds both at a gate until the disk layer is set up; later set-ups only raise a
 * count. Each tick then lets the VSYNC thread run its class and wake the idle thread for another
 * pass. The last shutdown stops the idle thread, the VSYNC thread and the timer in that order,
 * because each relies on the next for its wake-ups.
 */
#include "audio/middleware/osqm.h"

#include <cerrno>
#include <ctime>
#include <pthread.h>

#include "audio/middleware/lx_sync.h"
#include "audio/middleware/lxci.h"
#include "audio/middleware/orv_crs.h"
#include "audio/middleware/orv_sched.h"
#include "audio/middleware/osqt.h"

namespace {

// Indexes into both arrays of OSQM_THRD_PRM, so the order here must match the order documented for
// that struct.
enum { T_TIMER, T_VSYNC, T_FILE, T_MAIN, T_MWIDLE };

constexpr OSQM_THRD_PRM kDefaultPrm = {{1, 1, 1, 1, 0}, {16, 8, 4, 2, 0}};
constexpr s32 kBorderTries = 3000000;

// `tid` has a meaning only while `created` is true, so joins test `created` first. The new thread
// sets `started` itself.
struct Thrd {
  pthread_t tid{};
  bool created = false;
  std::atomic<s32> started{0};
};

struct Osqm {
  pthread_mutex_t setup_mtx = PTHREAD_MUTEX_INITIALIZER;
  std::atomic<s32> framework{-1};
  s32 fw_count = 0;  // framework set-ups not yet shut down
  // Counts open thread set-ups from framework calls and OSQM_SetupThrd alike. Only the step from 0
  // to 1 creates threads, and only the step back to 0 joins them.
  std::atomic<s32> init_level{0};
  OSQM_THRD_PRM prm = kDefaultPrm;
  Thrd vsync, mwidle;
  pthread_t main_tid{};

  std::atomic<s32> vsync_act{0}, vsync_end{0}, mwidle_act{0}, mwidle_end{0};
  std::atomic<s32> safe_act{0}, safe_end{0}, fs_act{0}, fs_end{0}, prio_set{0};
  std::atomic<u32> vsync_cnt{0}, mwidle_cnt{0};

  // The threads sleep on the resume condition until `go`, and the MWIDLE
  // thread between ticks until the sequence moves.
  pthread_mutex_t resume_mtx = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t resume_cond = PTHREAD_COND_INITIALIZER;
  bool go = false;
  u64 resume_seq = 0;

  pthread_mutex_t border_mtx = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t border_cond = PTHREAD_COND_INITIALIZER;
  std::atomic<s32> border_flag{0};

  // The framework lock used while no threads run.
  pthread_mutex_t lock_mtx = PTHREAD_MUTEX_INITIALIZER;
  // -1 while no thread holds lock_mtx.
  std::atomic<s64> locking_tid{-1};
  std::atomic<s32> lock_level{0};

  std::atomic<SVM_CBFN> sleep_fn{nullptr};
  std::atomic<void*> sleep_obj{nullptr};
};

Osqm osqm;

void osqm_CallSleepCb() {
  if (SVM_CBFN fn = osqm.sleep_fn.load()) fn(osqm.sleep_obj.load());
}

// The sequence changes under the mutex, so a thread between its check and its wait cannot miss it.
// A tick needs only one signal, because past the start gate the idle thread is the only one that
// waits here.
void osqm_Resume(bool all) {
  pthread_mutex_lock(&osqm.resume_mtx);
  osqm.resume_seq++;
  if (all) pthread_cond_broadcast(&osqm.resume_cond);
  else pthread_cond_signal(&osqm.resume_cond);
  pthread_mutex_unlock(&osqm.resume_mtx);
}

void osqm_WaitGo() {
  pthread_mutex_lock(&osqm.resume_mtx);
  while (!osqm.go) pthread_cond_wait(&osqm.resume_cond, &osqm.resume_mtx);
  pthread_mutex_unlock(&osqm.resume_mtx);
}

// A stop request is noticed only after the current pass, which may still have to wait for a tick.
// The timer must therefore outlive this thread.
void* osqm_VsyncThread(void*) {
  osqm.vsync.started.store(1);
  osqm_WaitGo();
  while (osqm.vsync_act.load()) {
    LXSYNC_WaitSync();
    osqm.vsync_cnt++;
    osqt_CountVsync();
    SVM_ExecSvrVsync();
    SVM_ExecSvrVsync();
    // With the idle thread ended or never started there is nobody to wake, and the sleep callback
    // is skipped as well.
    if (!osqm.mwidle_end.load()) {
      osqm_Resume(false);
      osqm_CallSleepCb();
    }
  }
  osqm.vsync_end.store(1);
  return nullptr;
}

void* osqm_MwIdleThread(void*) {
  osqm.mwidle.started.store(1);
  osqm_WaitGo();
  while (osqm.mwidle_act.load()) {
    osqm.mwidle_cnt++;
    // More work waiting and no border asked for: run the list again at once.
    if (SVM_ExecSvrMwIdle() != 0 && !osqm.border_flag.load()) continue;
    if (osqm.border_flag.load()) {
      pthread_mutex_lock(&osqm.border_mtx);
      // Cleared under border_mtx because osqm_Border tests the flag under it before waiting.
      // Otherwise the broadcast could fall between that test and the wait and be lost.
      osqm.border_flag.store(0);
      pthread_cond_broadcast(&osqm.border_cond);
      pthread_mutex_unlock(&osqm.border_mtx);
    }
    osqm_CallSleepCb();
    pthread_mutex_lock(&osqm.resume_mtx);
    // Wake-ups from before this point count as seen, and the next tick brings another. Comparing
    // with `seen` also sends a spurious wake-up back to sleep.
    u64 seen = osqm.resume_seq;
    while (osqm.resume_seq == seen && osqm.mwidle_act.load())
      pthread_cond_wait(&osqm.resume_cond, &osqm.resume_mtx);
    pthread_mutex_unlock(&osqm.resume_mtx);
  }
  osqm.mwidle_end.store(1);
  return nullptr;
}

// Waits until the MWIDLE thread has passed the end of its list once. Each try
// waits a bounded time, so a stuck idle thread ends in the report.
void osqm_Border(void*) {
  if (!osqm.mwidle.created || !osqm.mwidle_act.load()) return;
  osqm.border_flag.store(1);
  for (s32 i = 0; i < kBorderTries; i++) {
    // Repeated on every try: the idle thread may have passed its flag check just before the
    // request and read resume_seq after this bump, in which case it still goes to sleep.
    osqm_Resume(false);
    pthread_mutex_lock(&osqm.border_mtx);
    if (osqm.border_flag.load()) {
      timespec ts;
      clock_gettime(CLOCK_REALTIME, &ts);
      // One millisecond from now, carried into the seconds: 999500000 ns becomes 1000500000, then
      // one more second and 500000 ns. At that length, 3000000 tries last about 50 minutes.
      ts.tv_nsec += 1000000;
      if (ts.tv_nsec >= 1000000000) {
        ts.tv_sec++;
        ts.tv_nsec -= 1000000000;
      }
      pthread_cond_timedwait(&osqm.border_cond, &osqm.border_mtx, &ts);
    }
    bool done = !osqm.border_flag.load();
    pthread_mutex_unlock(&osqm.border_mtx);
    if (done) return;
  }
  SVM_CallErr1("E03121200: Internal Error: osqm_goto_mwidle_border");
}

void osqm_ApplySched(pthread_t t, s32 which) {
  if (orvsched_Apply(t, osqm.prm.policy[which], osqm.prm.priority[which]) != 0)
    orvsched_ReportRefusal("E04101502: Failed to set scheduling policy. (Super-user level is required.)");
}

// Returns once the thread is running. It is still held at the osqm_WaitGo gate then, so its
// scheduling is applied before its first server pass.
bool osqm_StartThread(Thrd& t, void* (*fn)(void*), s32 which, const char* name_err) {
  t.started.store(0);
  t.created = pthread_create(&t.tid, nullptr, fn, nullptr) == 0;
  if (!t.created) {
    SVM_CallErr1("E04101501: Failed to create thread. (Super-user level is required.)");
    SVM_CallErr1(name_err);
    return false;
  }
  osqm_ApplySched(t.tid, which);
  while (!t.started.load()) LXSYNC_WaitSync();
  return true;
}

// Counted; under setup_mtx.
s32 osqm_SetupThrd(const OSQM_THRD_PRM* prm, bool all_zero) {
  if (osqm.init_level.load() > 0) return ++osqm.init_level;
  // The timer comes first because osqm_StartThread waits on its ticks. Nested set-ups have already
  // returned above, so their parameters are ignored.
  LXSYNC_Init();
  SVM_Init();
  osqm.prm = all_zero ? OSQM_THRD_PRM{} : prm ? *prm : kDefaultPrm;
  if (osqm.prm.policy[T_TIMER] != 0)
    LXSYNC_SetSchedParam(osqm.prm.policy[T_TIMER], osqm.prm.priority[T_TIMER]);
  pthread_mutex_lock(&osqm.resume_mtx);
  // Shutdown leaves `go` true. Without this reset, the threads of a second set-up would run before
  // lxCiInit.
  osqm.go = false;
  pthread_mutex_unlock(&osqm.resume_mtx);
  osqm.vsync_act.store(1);
  osqm.mwidle_act.store(1);
  osqm.vsync_end.store(0);
  osqm.mwidle_end.store(0);
  if (!osqm_StartThread(osqm.vsync, osqm_VsyncThread, T_VSYNC, "E03121202 : Failed to create thread : VSYNC"))
    osqm.vsync_end.store(1);
  // A failed thread does not fail the set-up. Marking MWIDLE as ended keeps the VSYNC thread from
  // trying to wake it.
  if (!osqm_StartThread(osqm.mwidle, osqm_MwIdleThread, T_MWIDLE, "E03121204 : Failed to create thread : MWIDLE"))
    osqm.mwidle_end.store(1);
  osqm.main_tid = pthread_self();
  osqm_ApplySched(osqm.main_tid, T_MAIN);
  SVM_SetCbBdr(SVM_SVTYPE_MWIDLE, osqm_Border, nullptr);
  lxCiInit();
  lxCiSetIoThreadParam(osqm.prm.policy[T_FILE], osqm.prm.priority[T_FILE]);
  pthread_mutex_lock(&osqm.resume_mtx);
  osqm.go = true;
  pthread_cond_broadcast(&osqm.resume_cond);
  pthread_mutex_unlock(&osqm.resume_mtx);
  return ++osqm.init_level;
}

// Counted; under setup_mtx.
void osqm_ShutdownThrd() {
  // A surplus call at level 0 does nothing, and a nested one only lowers the count.
  if (osqm.init_level.load() == 0 || --osqm.init_level > 0) return;
  // The VSYNC thread keeps waking the idle thread each tick, so it sees its
  // flag; the broadcast covers a VSYNC thread that never started.
  osqm.mwidle_act.store(0);
  // The bump must follow the cleared flag: an idle thread that reads the new sequence value then
  // also sees the flag and does not wait.
  osqm_Resume(true);
  if (osqm.mwidle.created) pthread_join(osqm.mwidle.tid, nullptr);
  osqm.mwidle.created = false;
  osqm.vsync_act.store(0);
  if (osqm.vsync.created) pthread_join(osqm.vsync.tid, nullptr);
  osqm.vsync.created = false;
  lxCiFinish();
  SVM_SetCbBdr(SVM_SVTYPE_MWIDLE, nullptr, nullptr);
  SVM_Finish();
  LXSYNC_Finish();
}

// Holds setup_mtx for a scope. The mutex is not recursive, so code under it must call the osqm_
// helpers and not the OSQM_ functions that lock again.
struct SetupLock {
  SetupLock() { pthread_mutex_lock(&osqm.setup_mtx); }
  ~SetupLock() { pthread_mutex_unlock(&osqm.setup_mtx); }
};

}  // namespace

// An invalid code returns before anything is counted. The latest call decides `framework`, while
// threads already running keep the parameters of the set-up that created them.
s32 OSQM_SetupFramework(s32 code, const OSQM_THRD_PRM* prm) {
  if (code < 0 || code > 3) return 0;
  SetupLock lock;
  osqm.fw_count++;
  if (code == 1) {
    osqm.framework.store(OSQM_FRAMEWORK_NOTHRD);
    return 1;
  }
  osqm_SetupThrd(prm, code == 3);
  osqm.framework.store(OSQM_FRAMEWORK_THRD);
  return 1;
}

s32 OSQM_ShutdownFramework() {
  SetupLock lock;
  if (osqm.fw_count == 0) return 0;
  // Example: codes 1 and 2 give fw_count 2 and init_level 1. The first shutdown leaves 1 and 1, so
  // the threads run on; the second leaves 0 and 1, so they stop.
  osqm.fw_count--;
  // Threads set up by framework calls stop once fewer set-ups remain than
  // thread levels, whatever order codes with and without threads came in.
  while (osqm.init_level.load() > osqm.fw_count) osqm_ShutdownThrd();
  osqm.framework.store(-1);
  return 1;
}

s32 OSQM_GetFramework() {
  SetupLock lock;
  return osqm.fw_count > 0 ? osqm.framework.load() : -1;
}

// Words 0 and 1 are not read. The policies and the timer priority stay at their defaults.
s32 OSQM_SetupThrd(const s32* prm) {
  OSQM_THRD_PRM p = kDefaultPrm;
  if (prm) {
    p.priority[T_VSYNC] = prm[2];
    p.priority[T_FILE] = prm[3];
    p.priority[T_MAIN] = prm[4];
    p.priority[T_MWIDLE] = prm[5];
  }
  SetupLock lock;
  return osqm_SetupThrd(&p, false);
}

void OSQM_ShutdownThrd() {
  SetupLock lock;
  osqm_ShutdownThrd();
}

s32 OSQM_IsSetupThrd() { return osqm.init_level.load() != 0; }
void OSQM_SetupThrdEx() {}
void OSQM_ShutdownThrdEx() {}
void OSQM_GotoUsrIdleBdr() {}

s32 OSQM_ExecMain() {
  s32 code = osqm.framework.load();
  if (code == -1) code = OSQM_IsSetupThrd() ? OSQM_FRAMEWORK_THRD : OSQM_FRAMEWORK_NOTHRD;
  if (code == OSQM_FRAMEWORK_NOTHRD) OSQM_ExecSvrAll();
  else SVM_ExecSvrMain();
  return 0;
}

s32 OSQM_ExecSvrVint() { return SVM_ExecSvrVint(); }
s32 OSQM_ExecSvrUsrVsync() { return SVM_ExecSvrUsrVsync(); }
s32 OSQM_ExecSvrVsync() { return SVM_ExecSvrVsync(); }
s32 OSQM_ExecSvrUsrHigh() { return SVM_ExecSvrUhigh(); }
s32 OSQM_ExecSvrFs() { return SVM_ExecSvrFs(); }
s32 OSQM_ExecSvrMain() { return SVM_ExecSvrMain(); }
s32 OSQM_ExecSvrMwIdle() { return SVM_ExecSvrMwIdle(); }
s32 OSQM_ExecSvrUsrIdle() { return SVM_ExecSvrUsrIdle(); }

// The results are ORed, so a nonzero value says that some class returned nonzero, not how many
// did.
s32 OSQM_ExecSvrAll() {
  s32 r = 0;
  for (s32 t = 0; t < SVM_SVTYPE_MAX; t++) r |= SVM_ExecSvrFunc(t);
  return r;
}

void OSQM_WaitVsync() { LXSYNC_WaitSync(); }

// Recursive by owner id: locking_tid can equal the caller's id only if the caller stored it, so
// testing it without the mutex is enough. Two locks by one thread give level 2 and need two
// unlocks.
void OSQM_Lock() {
  if (OSQM_IsSetupThrd()) {
    SVM_Lock();
    return;
  }
  s64 me = orvcrs_ThreadId();
  if (osqm.locking_tid.load() != me) {
    pthread_mutex_lock(&osqm.lock_mtx);
    osqm.locking_tid.store(me);
  }
  osqm.lock_level++;
}

void OSQM_Unlock() {
  // A thread that holds the framework lock releases it, even when the
  // threads were set up in between.
  if (osqm.locking_tid.load() == orvcrs_ThreadId() && osqm.lock_level.load() > 0) {
    if (--osqm.lock_level == 0) {
      // The owner is cleared before the mutex is released; afterwards it could wipe the id of the
      // next owner.
      osqm.locking_tid.store(-1);
      pthread_mutex_unlock(&osqm.lock_mtx);
    }
    return;
  }
  SVM_Unlock();
}

s32 OSQM_GetLockLevel() { return osqm.lock_level.load(); }

void OSQM_SetCbErr(ORVERR_CBFN fn, void* obj) { SVM_SetCbErr(fn, obj); }

void OSQM_SetCbUsrVsync(SVM_SVRFN fn, void* obj) { SVM_SetCbSvrId(SVM_SVTYPE_USRVSYNC, 0, fn, obj); }

void OSQM_SetCbUsrIdle(SVM_SVRFN fn, void* obj) { SVM_SetCbSvrId(SVM_SVTYPE_USRIDLE, 0, fn, obj); }

// The object is stored first and osqm_CallSleepCb loads the function first, so a thread that sees
// the new function does not pair it with the earlier object. A null function turns the callback
// off.
void OSQM_SetCbSleepMwIdle(SVM_CBFN fn, void* obj) {
  osqm.sleep_obj.store(obj);
  osqm.sleep_fn.store(fn);
}

// Hands out pointers to the live flags, not a snapshot, so later reads through them show the
// current state.
void OSQM_GetDebugInfo(OSQM_DEBUGINFO* info) {
  if (info == nullptr) return;
  *info = OSQM_DEBUGINFO{&osqm.safe_act,  &osqm.safe_end, &osqm.mwidle_act, &osqm.mwidle_end, &osqm.vsync_act,
                         &osqm.vsync_end, &osqm.fs_act,   &osqm.fs_end,     &osqm.prio_set};
}
