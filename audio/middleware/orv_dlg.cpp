/*
 * Hands a caller's jobs to a worker thread, one at a time per delegate. ORVDLG_TryBeginInvoke
 * stores the function and argument, raises busy and signals the condition; the worker then wakes
 * and runs the job in orvdlg_JobStep. ORVDLG_EndInvoke and ORVDLG_Destroy go through the same
 * step, so a waiting caller either runs the job itself or blocks on crs until the worker is done
 * with it. busy tells whether a job is still owed, crs lets one thread at a time act on it, and
 * mtx only serves sleeping and waking.
 */
#include "audio/middleware/orv_dlg.h"

#include <atomic>
#include <cstring>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "audio/middleware/orv_crs.h"
#include "audio/middleware/orv_err.h"
#include "audio/middleware/orv_sched.h"
#include "audio/middleware/orv_work.h"

struct ORVDLG_OBJ {
  std::atomic<s32> valid;
  std::atomic<s32> busy;  // a job waits or runs; cleared (release) after it ran
  pthread_t thread;
  pthread_mutex_t mtx;  // guards the worker's wake-up
  pthread_cond_t cond;
  alignas(8) u8 crs_work[ORVCRS_WORK_SIZE];
  ORVCRS crs;  // held while a job runs, so a waiter can wait for it
  ORVDLG_JOBFN fn;
  void* arg;
  s32 latest_id;
  std::atomic<s32> started;
  std::atomic<s32> terminate;
  std::atomic<s32> terminated;
};
static_assert(orv_WorkSize<ORVDLG_OBJ>() <= ORVDLG_WORK_SIZE,
              "ORVDLG_WORK_SIZE must hold one delegate at any start address");

namespace {

constexpr s32 kMaxJobId = 2147483646;

OrvModuleCrs orvdlg_crs;

// The module lock; before ORVDLG_Init the calls run unguarded.
struct ModuleLock {
  ORVCRS crs;
  ModuleLock() : crs(orvdlg_crs.get()) { if (crs) ORVCRS_Enter(crs); }
  ~ModuleLock() { if (crs) ORVCRS_Leave(crs); }
};

bool orvdlg_Check(ORVDLG dlg) {
  if (dlg == nullptr) {
    ORVERR_CallErr("NULL pointer is passed.");
    return false;
  }
  // valid becomes 1 at the end of ORVDLG_Create and 0 in ORVDLG_Destroy, so a handle passes only
  // between the two.
  if (dlg->valid.load() != 1) {
    ORVERR_CallErr("Invalid handle is passed.");
    return false;
  }
  return true;
}

void orvdlg_Signal(ORVDLG dlg) {
  pthread_mutex_lock(&dlg->mtx);
  pthread_cond_signal(&dlg->cond);
  pthread_mutex_unlock(&dlg->mtx);
}

// Runs the pending job, in the worker or in a caller that waits for it.
void orvdlg_JobStep(ORVDLG dlg) {
  // If the other thread is already running the job, this blocks until it has finished; busy then
  // reads 0 and the job is not run twice.
  ORVCRS_Enter(dlg->crs);
  if (dlg->busy.load(std::memory_order_acquire)) {
    dlg->fn(dlg->arg);
    // Cleared after fn has returned. The release pairs with the acquire loads of busy, so a caller
    // that reads 0 also sees what the job wrote.
    dlg->busy.store(0, std::memory_order_release);
  }
  ORVCRS_Leave(dlg->crs);
}

void* orvdlg_Worker(void* p) {
  auto* dlg = static_cast<ORVDLG_OBJ*>(p);
  dlg->started.store(1);
  for (;;) {
    pthread_mutex_lock(&dlg->mtx);
    // A wake-up given before the worker waits is not lost: it waits only
    // while there is nothing to do.
    while (!dlg->busy.load(std::memory_order_acquire) && !dlg->terminate.load())
      pthread_cond_wait(&dlg->cond, &dlg->mtx);
    // Termination wins over a pending job, which is why ORVDLG_Destroy gets the job done before it
    // asks the worker to quit.
    bool quit = dlg->terminate.load();
    pthread_mutex_unlock(&dlg->mtx);
    if (quit) break;
    orvdlg_JobStep(dlg);
  }
  dlg->terminated.store(1);
  return nullptr;
}

bool orvdlg_IsCompleted(ORVDLG dlg, s32 id) {
  // A new job is accepted only after the one before it has run, so an id other than the latest
  // counts as complete: with latest_id 5, id 4 answers true at once.
  if (id == dlg->latest_id && dlg->busy.load(std::memory_order_acquire)) {
    // Still pending, so the worker is woken once more.
    orvdlg_Signal(dlg);
    return false;
  }
  return true;
}

}  // namespace

void ORVDLG_Init() { orvdlg_crs.init(); }

void ORVDLG_Finish() { orvdlg_crs.finish(); }

ORVDLG ORVDLG_Create(void* work, s32 bytes) {
  if (work == nullptr) {
    ORVERR_CallErr("NULL pointer is passed.");
    return nullptr;
  }
  // The object may start a few bytes into the work area: with alignment 8, memory starting 3 bytes
  // past a boundary skips 5. Use the returned handle, not the work pointer.
  ORVDLG_OBJ* place = orv_PlaceIn<ORVDLG_OBJ>(work, bytes);
  if (place == nullptr) {
    ORVERR_CallErr("Work area size is too short.");
    return nullptr;
  }
  ModuleLock lock;
  std::memset(static_cast<void*>(place), 0, sizeof *place);
  ORVDLG dlg = new (place) ORVDLG_OBJ;
  if (pthread_mutex_init(&dlg->mtx, nullptr) != 0) {
    ORVERR_CallErr("E2004112601 : Can not initialize mutex.");
    return nullptr;
  }
  if (pthread_cond_init(&dlg->cond, nullptr) != 0) {
    ORVERR_CallErr("E2005051001 : Can not initialize cond.");
    pthread_mutex_destroy(&dlg->mtx);
    return nullptr;
  }
  // From here on each failure undoes the steps that had succeeded, newest first, and valid is
  // never set.
  dlg->crs = ORVCRS_Create(dlg->crs_work, sizeof dlg->crs_work);
  if (dlg->crs == nullptr) {
    ORVERR_CallErr("E2004112602 : Can not create critical section.");
    pthread_cond_destroy(&dlg->cond);
    pthread_mutex_destroy(&dlg->mtx);
    return nullptr;
  }
  if (pthread_create(&dlg->thread, nullptr, orvdlg_Worker, dlg) != 0) {
    ORVERR_CallErr("E2004112603 : Can not create thread.");
    ORVCRS_Destroy(dlg->crs);
    pthread_cond_destroy(&dlg->cond);
    pthread_mutex_destroy(&dlg->mtx);
    return nullptr;
  }
  while (!dlg->started.load()) usleep(1000);
  // Set last, once the worker has reported in through started.
  dlg->valid.store(1);
  return dlg;
}

void ORVDLG_Destroy(ORVDLG dlg) {
  ModuleLock lock;
  if (!orvdlg_Check(dlg)) return;
  if (dlg->busy.load(std::memory_order_acquire) && !orvdlg_IsCompleted(dlg, dlg->latest_id))
    orvdlg_JobStep(dlg);
  // terminate is set under mtx, so the worker cannot test it, miss the signal and then sleep. The
  // loop repeats the request until the worker has left its own loop; the join then waits for the
  // thread itself to end.
  while (!dlg->terminated.load()) {
    pthread_mutex_lock(&dlg->mtx);
    dlg->terminate.store(1);
    pthread_cond_signal(&dlg->cond);
    pthread_mutex_unlock(&dlg->mtx);
    if (!dlg->terminated.load()) usleep(1000);
  }
  pthread_join(dlg->thread, nullptr);
  dlg->valid.store(0);
  pthread_mutex_destroy(&dlg->mtx);
  pthread_cond_destroy(&dlg->cond);
  ORVCRS_Destroy(dlg->crs);
  dlg->~ORVDLG_OBJ();
  std::memset(static_cast<void*>(dlg), 0, sizeof *dlg);
}

s32 ORVDLG_TryBeginInvoke(ORVDLG dlg, ORVDLG_JOBFN fn, void* arg) {
  ModuleLock lock;
  if (!orvdlg_Check(dlg)) return -1;
  if (fn == nullptr) {
    ORVERR_CallErr("NULL pointer is passed.");
    return -1;
  }
  // Under the module lock no other caller can raise busy, and a job step can only clear it, so a 0
  // read here stays 0.
  if (dlg->busy.load(std::memory_order_acquire)) return -1;
  ORVCRS_Enter(dlg->crs);
  dlg->fn = fn;
  dlg->arg = arg;
  // Ids wrap from 2147483646 to 1, so they stay positive and never equal the failure value -1.
  dlg->latest_id = dlg->latest_id >= kMaxJobId ? 1 : dlg->latest_id + 1;
  s32 id = dlg->latest_id;
  // Raised after fn and arg are stored, because the worker may pick the job up as soon as it sees
  // busy.
  dlg->busy.store(1, std::memory_order_release);
  ORVCRS_Leave(dlg->crs);
  orvdlg_Signal(dlg);
  return id;
}

s32 ORVDLG_IsCompleted(ORVDLG dlg, s32 id) {
  ModuleLock lock;
  // A bad delegate answers 1, so a loop that polls for completion ends.
  if (!orvdlg_Check(dlg)) return 1;
  return orvdlg_IsCompleted(dlg, id) ? 1 : 0;
}

void ORVDLG_EndInvoke(ORVDLG dlg, s32 id) {
  ModuleLock lock;
  if (!orvdlg_Check(dlg)) return;
  // The module lock stays held until the job is done, so calls on other delegates wait as well.
  if (!orvdlg_IsCompleted(dlg, id)) orvdlg_JobStep(dlg);
}

s32 ORVDLG_GetStat(ORVDLG dlg) {
  ModuleLock lock;
  if (!orvdlg_Check(dlg)) return -1;
  if (dlg->busy.load(std::memory_order_acquire)) {
    orvdlg_Signal(dlg);
    return 1;
  }
  return 0;
}

s32 ORVDLG_SetSchedParam(ORVDLG dlg, s32 policy, s32 priority) {
  ModuleLock lock;
  if (!orvdlg_Check(dlg)) return -1;
  if (orvsched_Apply(dlg->thread, policy, priority) != 0) {
    orvsched_ReportRefusal("Can not set scheduling parameter.");
    return -1;
  }
  return 0;
}

s32 ORVDLG_GetSchedParamPriority(ORVDLG dlg, s32* policy, s32* priority) {
  ModuleLock lock;
  if (!orvdlg_Check(dlg)) return -1;
  if (policy == nullptr || priority == nullptr) {
    ORVERR_CallErr("NULL pointer is passed.");
    return -1;
  }
  int sys = 0;
  sched_param prm{};
  // Asks the system, not the kit: on the emulated back-end ORVDLG_SetSchedParam answers 0 without
  // changing the thread, and this still returns the thread's actual policy and priority.
  if (pthread_getschedparam(dlg->thread, &sys, &prm) != 0) {
    ORVERR_CallErr("Can not get scheduling parameter.");
    return -1;
  }
  *policy = sys == SCHED_FIFO ? 1 : sys == SCHED_RR ? 2 : 0;
  *priority = prm.sched_priority;
  return 0;
}
