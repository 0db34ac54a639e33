/*
 * Builds a recursive lock from a plain mutex, an owner id and an entry count, and wraps it in a
 * counted per-module holder. Entering compares the caller's id with the owner: a match only raises
 * the count, anything else waits on the mutex and then records the new owner. Leaving lowers the
 * count and hands the mutex back at zero. The count needs no atomic type because a thread touches
 * it only while it owns the lock.
 */
#include "audio/middleware/orv_crs.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <pthread.h>
#include <unistd.h>

#include "audio/middleware/orv_err.h"
#include "audio/middleware/orv_work.h"

struct ORVCRS_OBJ {
  pthread_mutex_t mtx;
  // Read by threads that do not hold the lock to learn that they do not own
  // it; only the owner itself ever stores its own id, so a relaxed read can
  // never show a thread its own id by mistake.
  std::atomic<s64> owner;
  s32 count;  // touched only by the owner
};
static_assert(orv_WorkSize<ORVCRS_OBJ>() <= ORVCRS_WORK_SIZE,
              "ORVCRS_WORK_SIZE must hold one lock at any start address");

namespace {

constexpr s64 kNoOwner = -1;
// Ids count up from 1, so they stay clear of the -1 that marks a free lock.
std::atomic<s64> orvcrs_next_id{1};

}  // namespace

s64 orvcrs_ThreadId() {
  // Each thread draws its number on its first call and keeps it until it ends.
  thread_local s64 id = orvcrs_next_id.fetch_add(1);
  return id;
}

ORVCRS ORVCRS_Create(void* work, s32 bytes) {
  if (work == nullptr) {
    ORVERR_CallErr("ORVCRS_Create : Illegal parameter is passed.");
    return nullptr;
  }
  ORVCRS_OBJ* place = orv_PlaceIn<ORVCRS_OBJ>(work, bytes);
  if (place == nullptr) {
    ORVERR_CallErr("ORVCRS_Create : Work area size is too short.");
    return nullptr;
  }
  ORVCRS_OBJ* crs = new (place) ORVCRS_OBJ;
  crs->owner.store(kNoOwner);
  crs->count = 0;
  if (pthread_mutex_init(&crs->mtx, nullptr) != 0) {
    crs->~ORVCRS_OBJ();
    ORVERR_CallErr("ORVCRS_Create : pthread_mutex_init failed.");
    return nullptr;
  }
  return crs;
}

void ORVCRS_Destroy(ORVCRS crs) {
  if (crs == nullptr) {
    ORVERR_CallErr("ORVCRS_Destroy : NULL pointer is passed.");
    return;
  }
  // A lock destroyed by its own holder is released first; any other holder
  // is waited for.
  if (crs->owner.load(std::memory_order_relaxed) == orvcrs_ThreadId()) {
    // However deep the nesting, the mutex itself was locked once, so one unlock is enough.
    crs->count = 0;
    crs->owner.store(kNoOwner, std::memory_order_relaxed);
    pthread_mutex_unlock(&crs->mtx);
  }
  while (pthread_mutex_destroy(&crs->mtx) == EBUSY) usleep(20000);
  crs->~ORVCRS_OBJ();
  std::memset(static_cast<void*>(crs), 0, sizeof *crs);
}

s32 ORVCRS_Enter(ORVCRS crs) {
  if (crs == nullptr) {
    ORVERR_CallErr("ORVCRS_Enter : NULL pointer is passed.");
    return -1;
  }
  s64 me = orvcrs_ThreadId();
  // The mutex has default attributes and is not recursive, so the owner must not lock it again.
  if (crs->owner.load(std::memory_order_relaxed) != me) {
    if (pthread_mutex_lock(&crs->mtx) != 0) {
      ORVERR_CallErr("ORVCRS_Enter : pthread_mutex_lock failed.");
      return -1;
    }
    crs->owner.store(me, std::memory_order_relaxed);
  }
  // Only a nested entry can find the count this high, so the refusal leaves the caller's existing
  // hold intact.
  if (crs->count == INT_MAX) {
    ORVERR_CallErr("ORVCRS_Enter : Lock counter overflowed.");
    return -1;
  }
  crs->count++;
  return 0;
}

s32 ORVCRS_Leave(ORVCRS crs) {
  if (crs == nullptr) {
    ORVERR_CallErr("ORVCRS_Leave : NULL pointer is passed.");
    return -1;
  }
  if (crs->owner.load(std::memory_order_relaxed) != orvcrs_ThreadId() || crs->count <= 0) {
    ORVERR_CallErr("ORVCRS_Leave : ORVCRS_Leave has been executed before ORVCRS_Enter.");
    return -1;
  }
  if (--crs->count == 0) {
    // The owner is cleared while the mutex is still held; done after the unlock, it could wipe out
    // the id of the next thread to enter.
    crs->owner.store(kNoOwner, std::memory_order_relaxed);
    if (pthread_mutex_unlock(&crs->mtx) != 0) {
      ORVERR_CallErr("ORVCRS_Leave : pthread_mutex_unlock failed.");
      return -1;
    }
  }
  return 0;
}

void OrvModuleCrs::init() {
  pthread_mutex_lock(&m_init_mtx);
  // The count rises even when creation fails, so inits and finishes still pair up; the lock
  // pointer then stays null.
  if (m_count++ == 0) m_crs = ORVCRS_Create(m_work, sizeof m_work);
  pthread_mutex_unlock(&m_init_mtx);
}

void OrvModuleCrs::finish() {
  pthread_mutex_lock(&m_init_mtx);
  if (m_count > 0 && --m_count == 0 && m_crs) {
    ORVCRS_Destroy(m_crs);
    m_crs = nullptr;
  }
  pthread_mutex_unlock(&m_init_mtx);
}

void OrvModuleCrs::enter(const char* fail_text) const {
  // The null test comes first so that a missing lock reports only the module's text; a failed
  // entry reports its own error and then this one.
  if (m_crs == nullptr || ORVCRS_Enter(m_crs) != 0) ORVERR_CallErr(fail_text);
}

void OrvModuleCrs::leave(const char* fail_text) const {
  if (m_crs == nullptr || ORVCRS_Leave(m_crs) != 0) ORVERR_CallErr(fail_text);
}
