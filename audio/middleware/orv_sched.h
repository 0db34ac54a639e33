// Which back-end the kit runs on, and how its thread policies are applied.
//
// The kit asks for first-in-first-out real-time threads with fixed
// priorities. Those are requested only on the cabinet (the `real` back-end);
// everywhere else (the default, and always in tests) every kit thread keeps
// ordinary scheduling, so a runaway audio thread can never freeze a
// development machine. Nothing chooses `real` by itself.
#pragma once

#include <pthread.h>

#include "base/platform/Types.h"

enum {
  OSQLINUX_BACKEND_EMULATED = 0,
  OSQLINUX_BACKEND_REAL = 1,
};

// Set before the kit's threads start; later threads use the new choice.
void OSQLINUX_SetBackend(s32 backend);
s32 OSQLINUX_GetBackend();

// Kit policy numbers: 0 ordinary time-sharing, 1 first-in-first-out, 2 round
// robin.
//
// Applies a policy and priority to a thread. Emulated back-end: nothing is
// changed and the answer is 0. Real back-end: 0 when applied, -1 when the
// system refused (usually for lack of privileges).
s32 orvsched_Apply(pthread_t thread, s32 policy, s32 priority);
// Reports a refused request through ORVERR once per choice of back-end:
// later refusals are silent, since they all have the same cause.
void orvsched_ReportRefusal(const char* text);
