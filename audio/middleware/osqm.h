// OSQM: the framework that decides which thread runs which server class
// (svm.h).
//
// Framework code 1: no threads; OSQM_ExecMain runs all eight classes in class
// order. Framework code 2: a timer thread ticks (lx_sync.h), the VSYNC thread
// runs class 2 twice per tick, the MWIDLE thread runs class 6 in the time
// left over, the disk device's worker does the file work, and OSQM_ExecMain
// runs class 5 only. Before any set-up the code is decided on each call: 2
// while the threads are set up, else 1.
//
// Real-time policies are requested only with the `real` back-end
// (orv_sched.h); otherwise every thread keeps ordinary scheduling.
#pragma once

#include <atomic>

#include "base/platform/Types.h"
#include "audio/middleware/orv_err.h"
#include "audio/middleware/svm.h"

// Scheduling of the kit's threads: policies, then priorities, each in the
// order timer, VSYNC, file input, main (the calling thread), MWIDLE. Kit
// policy numbers: 0 ordinary, 1 first-in-first-out.
struct OSQM_THRD_PRM {
  s32 policy[5];
  s32 priority[5];
};
static_assert(sizeof(OSQM_THRD_PRM) == 40);

enum {
  OSQM_FRAMEWORK_NOTHRD = 1,
  OSQM_FRAMEWORK_THRD = 2,
};

// Codes 0 and 2: threads with the given parameters (null: the defaults,
// first-in-first-out 16, 8, 4, 2 and ordinary 0); 3: threads with every
// policy and priority 0; 1: no threads. 1 for codes 0-3, else 0. Counted
// like the thread set-up: a later call only counts.
s32 OSQM_SetupFramework(s32 code, const OSQM_THRD_PRM* prm);
// The matching shutdown; the threads stop on the last one. 1, or 0 when no
// framework was set up.
s32 OSQM_ShutdownFramework();
// The framework in effect: 1 or 2 while one is set up, -1 before.
s32 OSQM_GetFramework();

// Six words; words 2 to 5 are the VSYNC, file-input, main and MWIDLE
// priorities (null: the defaults). Counted; the new level.
s32 OSQM_SetupThrd(const s32* prm);
void OSQM_ShutdownThrd();
s32 OSQM_IsSetupThrd();
void OSQM_SetupThrdEx();
void OSQM_ShutdownThrdEx();
void OSQM_GotoUsrIdleBdr();

// Runs the classes the framework code calls for; 0.
s32 OSQM_ExecMain();
s32 OSQM_ExecSvrVint();
s32 OSQM_ExecSvrUsrVsync();
s32 OSQM_ExecSvrVsync();
s32 OSQM_ExecSvrUsrHigh();
s32 OSQM_ExecSvrFs();
s32 OSQM_ExecSvrMain();
s32 OSQM_ExecSvrMwIdle();
s32 OSQM_ExecSvrUsrIdle();
s32 OSQM_ExecSvrAll();

// Waits for the next tick of the timer.
void OSQM_WaitVsync();

// With threads: the server manager's global lock (which locks nothing unless
// hooks are installed). Without: a recursive framework lock.
void OSQM_Lock();
void OSQM_Unlock();
s32 OSQM_GetLockLevel();

// The kit's error callback (ORVERR).
void OSQM_SetCbErr(ORVERR_CBFN fn, void* obj);
// User servers in slot 0 of class 1 and class 7.
void OSQM_SetCbUsrVsync(SVM_SVRFN fn, void* obj);
void OSQM_SetCbUsrIdle(SVM_SVRFN fn, void* obj);
// Called before each sleep of the MWIDLE thread and after each tick of the
// VSYNC thread.
void OSQM_SetCbSleepMwIdle(SVM_CBFN fn, void* obj);

// Running and ended flags of four threads and a priority flag; only the VSYNC
// and MWIDLE pairs change.
struct OSQM_DEBUGINFO {
  const std::atomic<s32>* safe_act;
  const std::atomic<s32>* safe_end;
  const std::atomic<s32>* mwidle_act;
  const std::atomic<s32>* mwidle_end;
  const std::atomic<s32>* vsync_act;
  const std::atomic<s32>* vsync_end;
  const std::atomic<s32>* fs_act;
  const std::atomic<s32>* fs_end;
  const std::atomic<s32>* prio_set;
};
void OSQM_GetDebugInfo(OSQM_DEBUGINFO* info);
