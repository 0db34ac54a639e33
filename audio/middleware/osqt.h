// The talk library's start-up and its library servers.
//
// OSQT_Init (counted) starts the kit's layers that exist and registers the
// library servers: in the vsync class (type 2, slot 1) "osqt_exec_tsvr",
// which runs the loop stream controllers' pass, then the file-system pass; in the file-system and main classes two
// servers that do nothing. OSQT_Finish undoes it on the last call.
#pragma once

#include <sched.h>

#include "base/platform/Types.h"

// The new use count.
s32 OSQT_Init();
void OSQT_Finish();
// Sets the count to 0 and initialises again.
s32 OSQT_ResetLibrary();

// One file-system pass: devices, streams, file handles, streams, devices,
// idle. Returns at once when a pass is already running (a callback of the
// pass called back into the kit). Holds the library lock.
s32 OSQT_ExecFsSvr();
s32 OSQT_ExecFsServer();
// 1 while a pass runs.
s32 OSQT_IsActiveFsSvr();
using OSQT_FSCBFN = void (*)(void* obj);
void OSQT_SetFsServerCallback(OSQT_FSCBFN start, void* start_obj, OSQT_FSCBFN end, void* end_obj);

// The loop stream controllers' pass (lsc.h) between its two callbacks.
s32 OSQT_ExecLscSvr();
void OSQT_SetLscServerCallback(OSQT_FSCBFN start, void* start_obj, OSQT_FSCBFN end, void* end_obj);

// Runs file-system passes in the calling thread until done() holds; the
// blocking calls of the file layers wait this way. A call made from inside a
// pass (a callback) cannot make the pass progress, so it does not wait.
template <typename Pred>
void osqt_DriveFsUntil(Pred done) {
  while (!done()) {
    if (OSQT_IsActiveFsSvr()) return;
    OSQT_ExecFsSvr();
    if (!done()) sched_yield();
  }
}

// Ticks of the vsync thread since OSQT_Init.
u32 OSQT_GetVsyncCount();
void osqt_CountVsync();

void OSQT_InsertHdrSfa();
void SFA_Init();
void SFA_Finish();
