// SVM: the server manager. Server functions are registered under one of eight
// server types, up to six per type, and run type by type by whichever thread
// the framework (osqm.h) assigns to the type. Each type has its own lock,
// held while its list runs and while it is changed, so a function is never
// added or removed while its list runs on another thread.
//
// Errors go through the server manager's error path (orv_err.h).
#pragma once

#include "base/platform/Types.h"

enum {
  SVM_SVTYPE_VINT = 0,      // vertical interrupt
  SVM_SVTYPE_USRVSYNC = 1,  // user vsync
  SVM_SVTYPE_VSYNC = 2,     // vsync: talk handles, file system
  SVM_SVTYPE_UHIGH = 3,     // user high priority
  SVM_SVTYPE_FS = 4,        // file system
  SVM_SVTYPE_MAIN = 5,      // main (the application thread)
  SVM_SVTYPE_MWIDLE = 6,    // middleware idle
  SVM_SVTYPE_USRIDLE = 7,   // user idle
  SVM_SVTYPE_MAX = 8,
  SVM_SVFUNC_MAX = 6,       // slots per type
};

// A server function: (its object) -> nonzero when more work is waiting.
using SVM_SVRFN = s32 (*)(void* obj);
using SVM_CBFN = void (*)(void* obj);
using SVM_TASFN = s32 (*)(s32* word);

struct SVM_SVRFUNC {
  SVM_SVRFN fn;  // null: free slot
  void* obj;
  const char* name;  // for inspection only; "Unknown" when none was given
};

// Counted. The first init creates the type locks; the last finish destroys
// them. Registered functions survive both.
void SVM_Init();
void SVM_Finish();

// First free slot of the type (0-5), or -1.
s32 SVM_SetCbSvr(s32 svtype, SVM_SVRFN fn, void* obj);
s32 SVM_SetCbSvrWithString(s32 svtype, SVM_SVRFN fn, void* obj, const char* name);
// Writes one slot; an occupied slot is reported and overwritten.
void SVM_SetCbSvrId(s32 svtype, s32 id, SVM_SVRFN fn, void* obj);
void SVM_SetCbSvrIdWithString(s32 svtype, s32 id, SVM_SVRFN fn, void* obj, const char* name);
void SVM_DelCbSvr(s32 svtype, s32 id);

// Runs every function of the type in slot order; the OR of their results.
s32 SVM_ExecSvrFunc(s32 svtype);
// One slot's result (0 when empty or refused).
s32 SVM_ExecSvrFuncId(s32 svtype, s32 id);
// Runs of a type so far (types 0-6; 0 otherwise).
s32 SVM_GetExecCount(s32 svtype);
s32 SVM_ExecSvrVint();
s32 SVM_ExecSvrUsrVsync();
s32 SVM_ExecSvrVsync();
s32 SVM_ExecSvrUhigh();
s32 SVM_ExecSvrFs();
s32 SVM_ExecSvrMain();
s32 SVM_ExecSvrMwIdle();
s32 SVM_ExecSvrUsrIdle();

// Per-type border callback.
void SVM_SetCbBdr(s32 svtype, SVM_CBFN fn, void* obj);
void SVM_GotoSvrBorder(s32 svtype);

// Global lock through hooks; without hooks these lock nothing.
void SVM_Lock();
void SVM_Unlock();
void SVM_LockVar();
void SVM_UnlockVar();
void SVM_LockSync();
void SVM_UnlockSync();
void SVM_LockRsc();
void SVM_UnlockRsc();
void SVM_LockThrd();
void SVM_UnlockThrd();
void SVM_LockEtc();
void SVM_UnlockEtc();
void SVM_SetCbLock(SVM_CBFN fn, void* obj);
void SVM_SetCbUnlock(SVM_CBFN fn, void* obj);
// Type of the outermost hooked lock, -1 when none.
s32 SVM_GetLockType();

// 1 when the word was not 1 before (the caller now owns it), else 0; the
// word is 1 afterwards. Atomic.
s32 SVM_TestAndSet(s32* word);
// Installs a replacement once: 1, or 0 when one is installed already.
s32 SVM_SetCbTestAndSet(SVM_TASFN fn);
void SVM_DelCbTestAndSet();

void SVM_SetCbPreWaitV(SVM_CBFN fn, void* obj);
void SVM_SetCbPostWaitV(SVM_CBFN fn, void* obj);
void SVM_ExecCbPreWaitV();
void SVM_ExecCbPostWaitV();

// The table of SVM_SVTYPE_MAX x SVM_SVFUNC_MAX slots.
const SVM_SVRFUNC* SVM_GetPointerSvrFuncTable();
