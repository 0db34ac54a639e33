// lumet::CriticalSection: the recursive lock of the threading library, and
// lumet::CriticalLock, its scoped companion.
//
// Thread rules: any thread may enter; only the thread that holds the section
// may leave it (a leave from any other thread is ignored, so a stray call
// cannot release somebody else's lock). isLockedByThisThread may be asked
// from any thread.
#pragma once

#include <atomic>
#include <ctime>
#include <pthread.h>

#include "base/platform/Types.h"
#include "base/reflection/Core.h"

namespace lumet {

class CriticalSection;

namespace platform {

// One POSIX mutex of the recursive kind.
class LockObject {
 public:
  LockObject();
  ~LockObject();
  LockObject(const LockObject&) = delete;
  LockObject& operator=(const LockObject&) = delete;

  void lock();
  void unlock();
  // True when the mutex was taken; never blocks.
  bool tryLock();

 private:
  friend class lumet::CriticalSection;
  pthread_mutex_t m_mutex;
};

}  // namespace platform

class CriticalSection : public palvoren::NonCopyable {
 public:
  CriticalSection();
  virtual ~CriticalSection();

  // Blocks until the section is free or already held by the caller; entries
  // nest.
  void enter();
  // Undoes one enter of the calling thread; the section is free when every
  // enter has been undone.
  void leave();
  bool isLockedByThisThread() const;

 private:
  friend class Event;
  // Waits on a condition variable with this section's mutex, which the caller
  // has entered exactly once. Returns the result of the POSIX wait
  // (ETIMEDOUT when the absolute deadline of the condition's clock passed;
  // a null deadline waits without one). The entry count is handed back on
  // return, so the bookkeeping stays true while another thread holds the
  // section in between.
  int waitCondition(pthread_cond_t* condition, const timespec* deadline);

  platform::LockObject m_mutex;
  // owner and locked are read without the mutex by isLockedByThisThread:
  // locked is published with release after owner, so a reader that sees it
  // set also sees who set it.
  std::atomic<pthread_t> m_owner;
  std::atomic<bool> m_locked;
  s32 m_entryCount;  // guarded by the mutex
};

class CriticalLock {
 public:
  // Enters the section once. A null section makes every operation a no-op.
  explicit CriticalLock(CriticalSection* section);
  ~CriticalLock();
  CriticalLock(const CriticalLock&) = delete;
  CriticalLock& operator=(const CriticalLock&) = delete;

  void enter();
  // Leaves once when this lock still holds an entry; otherwise does nothing.
  void leave();

 private:
  CriticalSection* m_section;
  s32 m_count;  // entries this lock holds
};

}  // namespace lumet
