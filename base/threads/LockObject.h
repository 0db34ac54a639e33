// lumet::LockObject: a monitor in the manner of wait and notify. Each waiting
// thread gets a wait entry of its own with a latching event, so a notify that
// comes before the waiter reaches its event is not lost.
//
// Thread rules: the caller of wait holds the monitor's lock (getLock), entered
// exactly once; wait leaves it once while waiting and holds it again on
// return. The other operations take the lock themselves (it nests), so they
// may be called with or without holding it.
#pragma once

#include <pthread.h>

#include "base/platform/Types.h"
#include "base/reflection/Core.h"
#include "base/threads/CriticalSection.h"
#include "base/threads/Event.h"

namespace lumet {

struct THREAD_ID {
  pthread_t id;
  bool valid;
};

// True when both ids are valid and name the same thread.
bool isSameThread(const THREAD_ID& a, const THREAD_ID& b);
// The calling thread, valid.
THREAD_ID currentThreadID();

class LockObject : public palvoren::NonCopyable {
 public:
  LockObject();
  virtual ~LockObject();

  // True when notified, false when the time ran out (ms as for Event::wait).
  // Also false at once when the caller does not hold the lock, or when the
  // wait entry cannot be allocated.
  bool wait(s32 ms);
  // Wakes the oldest waiter that has not been notified yet, if any.
  void notify();
  void notifyAll();
  void notifyWaitItemsByThreadID(const THREAD_ID& thread);
  void deleteWaitItemsByThreadID(const THREAD_ID& thread);

  CriticalSection* getLock() { return &m_lock; }

 private:
  struct WaitItem {
    WaitItem() : event(false), thread{pthread_t{}, false}, next(nullptr) {}
    Event event;
    THREAD_ID thread;
    WaitItem* next;
  };

  CriticalSection m_lock;  // guards the list below
  WaitItem m_head;         // sentinel: nobody waits on it
  WaitItem* m_tail;
  s32 m_entryCount;  // entries after the sentinel
};

}  // namespace lumet
