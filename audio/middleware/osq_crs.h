// The library lock of the OSQ layer (OSQCRS, and OMQCRS for the OMQ layer):
// one recursive lock around every public talk, file, stream and loop-stream
// call and every server pass.
//
// Calls before OSQCRS_Init or after the last OSQCRS_Finish are reported and
// do not lock.
#pragma once

#include "base/platform/Types.h"

// Counted: the first init creates the lock, the last finish destroys it.
void OSQCRS_Init();
void OSQCRS_Finish();
void OSQCRS_Enter();
void OSQCRS_Leave();
// These two lock nothing.
void OSQCRS_Lock();
void OSQCRS_Unlock();

void OMQCRS_Enter();
void OMQCRS_Leave();
void OMQCRS_Lock();
void OMQCRS_Unlock();

// Holds the library lock for a scope.
struct OsqCrsGuard {
  OsqCrsGuard() { OSQCRS_Enter(); }
  ~OsqCrsGuard() { OSQCRS_Leave(); }
  OsqCrsGuard(const OsqCrsGuard&) = delete;
  OsqCrsGuard& operator=(const OsqCrsGuard&) = delete;
};
