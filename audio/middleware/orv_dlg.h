// ORVDLG: a delegate, one worker thread that runs one job at a time for a
// caller that must not block (the disk device runs its opens and reads on
// one).
//
// A job is started with ORVDLG_TryBeginInvoke, which refuses while another
// job waits or runs; the caller polls ORVDLG_IsCompleted or waits with
// ORVDLG_EndInvoke. A job's results are visible to the caller once
// ORVDLG_IsCompleted has answered 1.
//
// The delegate lives in caller memory of ORVDLG_WORK_SIZE bytes. Errors go to
// ORVERR (orv_err.h).
#pragma once

#include "base/platform/Types.h"

struct ORVDLG_OBJ;
using ORVDLG = ORVDLG_OBJ*;
using ORVDLG_JOBFN = void (*)(void* arg);

constexpr s32 ORVDLG_WORK_SIZE = 384;

// Counted; the first init makes the module lock every call takes.
void ORVDLG_Init();
void ORVDLG_Finish();

// The delegate with its worker thread running, or null.
ORVDLG ORVDLG_Create(void* work, s32 bytes);
// Finishes a pending job, stops and joins the worker, clears the delegate.
void ORVDLG_Destroy(ORVDLG dlg);
// Job id (1 .. 2147483646), or -1 while the delegate is busy or invalid.
s32 ORVDLG_TryBeginInvoke(ORVDLG dlg, ORVDLG_JOBFN fn, void* arg);
// 1 when the job is no longer pending, 0 while it is.
s32 ORVDLG_IsCompleted(ORVDLG dlg, s32 id);
// Returns once the job has run: waits for the worker, or runs the job in the
// calling thread when the worker has not taken it yet.
void ORVDLG_EndInvoke(ORVDLG dlg, s32 id);
// 1 busy, 0 idle, -1 bad delegate.
s32 ORVDLG_GetStat(ORVDLG dlg);
// Kit policy and priority for the worker (see orv_sched.h). 0 or -1.
s32 ORVDLG_SetSchedParam(ORVDLG dlg, s32 policy, s32 priority);
s32 ORVDLG_GetSchedParamPriority(ORVDLG dlg, s32* policy, s32* priority);
