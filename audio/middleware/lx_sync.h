// LXSYNC: the kit's timer thread. It ticks every LXSYNC_PERIOD_USEC
// microseconds and lets other threads wait for the next tick; without the
// thread a wait is a plain sleep of one period.
//
// The period is produced by sleeping, so it is the period plus the timer
// thread's scheduling delay. Every sleep goes through a sleep function that a
// test may replace with a clock of its own.
#pragma once

#include "base/platform/Types.h"

constexpr u32 LXSYNC_PERIOD_USEC = 16666;

// Sleeps usec microseconds (on the timer thread, or in a wait without it).
using LXSYNC_SLEEPFN = void (*)(void* obj, u32 usec);

// Counted: the first init starts the timer thread, the last finish stops it.
// 0, or -1 when the thread could not be started (waits then sleep).
s32 LXSYNC_Init();
void LXSYNC_Finish();
// Returns after the next tick; also returns when the timer stops.
void LXSYNC_WaitSync();
// Kit policy and priority for the timer thread (see orv_sched.h). 0 or -1.
s32 LXSYNC_SetSchedParam(s32 policy, s32 priority);
// Replaces the sleep function (null: the system's sleep). Set it while the
// timer is not running.
void LXSYNC_SetSleepFunc(LXSYNC_SLEEPFN fn, void* obj);
