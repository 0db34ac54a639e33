// ORVCRS: the kit's lock, a recursive critical section on a POSIX mutex.
//
// Lives in caller memory of ORVCRS_WORK_SIZE bytes (any alignment; the object
// is placed at the first suitably aligned address). The thread that holds it
// may enter again; the mutex is released on the last matching leave.
//
// Errors go to ORVERR (see orv_err.h) and the call returns -1 or null.
#pragma once

#include <pthread.h>

#include "base/platform/Types.h"

struct ORVCRS_OBJ;
using ORVCRS = ORVCRS_OBJ*;

// Bytes of work memory one lock needs on this machine (the object and its
// alignment slack).
constexpr s32 ORVCRS_WORK_SIZE = 64;

// The lock inside the work memory, or null: null memory, too small an area,
// or a mutex that could not be made.
ORVCRS ORVCRS_Create(void* work, s32 bytes);
// Destroys the mutex (retrying while another thread still holds it) and clears
// the lock.
void ORVCRS_Destroy(ORVCRS crs);
// 0 or -1 (null lock, mutex failure, entry count overflow).
s32 ORVCRS_Enter(ORVCRS crs);
// 0 or -1 (null lock, or the calling thread does not hold it: more leaves
// than enters, or a leave from another thread; nothing is changed then).
s32 ORVCRS_Leave(ORVCRS crs);

// An id of the calling thread that is never -1 (the "no owner" value).
s64 orvcrs_ThreadId();

// A module's lock in module memory, created by the first init and destroyed by
// the last finish. get() is null outside that span; it changes only in those
// two calls, which run while no other thread uses the module.
class OrvModuleCrs {
 public:
  void init();
  void finish();
  ORVCRS get() const { return m_crs; }
  // Enter or leave; outside init and finish, or on a failure, the text is
  // reported through ORVERR and nothing is locked.
  void enter(const char* fail_text) const;
  void leave(const char* fail_text) const;

 private:
  pthread_mutex_t m_init_mtx = PTHREAD_MUTEX_INITIALIZER;
  s32 m_count = 0;
  alignas(8) u8 m_work[ORVCRS_WORK_SIZE] = {};
  ORVCRS m_crs = nullptr;
};
