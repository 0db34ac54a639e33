/*
 * Translates kit thread policies into system ones and applies them only on the real back-end. Two
 * atomics hold the shared state: the chosen back-end and whether a refusal has been reported since
 * that choice.
 */
#include "audio/middleware/orv_sched.h"

#include <atomic>
#include <sched.h>

#include "audio/middleware/orv_err.h"

namespace {

std::atomic<s32> orvsched_backend{OSQLINUX_BACKEND_EMULATED};
std::atomic<bool> orvsched_reported{false};

int orvsched_SysPolicy(s32 policy) {
  switch (policy) {
    case 1: return SCHED_FIFO;
    case 2: return SCHED_RR;
    default: return SCHED_OTHER;
  }
}

}  // namespace

// Choosing the back-end again starts a new round of reports.
void OSQLINUX_SetBackend(s32 backend) {
  orvsched_reported.store(false);
  // Any value other than the real back-end selects the emulated one.
  orvsched_backend.store(backend == OSQLINUX_BACKEND_REAL ? OSQLINUX_BACKEND_REAL
                                                          : OSQLINUX_BACKEND_EMULATED);
}

s32 OSQLINUX_GetBackend() { return orvsched_backend.load(); }

s32 orvsched_Apply(pthread_t thread, s32 policy, s32 priority) {
  if (orvsched_backend.load() != OSQLINUX_BACKEND_REAL) return 0;
  int sys = orvsched_SysPolicy(policy);
  sched_param prm{};
  // Linux accepts only priority 0 for SCHED_OTHER, so the caller's value is dropped there.
  prm.sched_priority = sys == SCHED_OTHER ? 0 : priority;
  return pthread_setschedparam(thread, sys, &prm) == 0 ? 0 : -1;
}

void orvsched_ReportRefusal(const char* text) {
  if (!orvsched_reported.exchange(true)) ORVERR_CallErr(text);
}
