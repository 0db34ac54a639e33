// lumet::Thread: a thread object around a POSIX thread, and lumet::sleep.
//
// A thread runs either the plain function given to create(fn) or, without
// one, the virtual procThread of a derived class. stop() and invalidate() only
// ask a thread to end: its body watches isValid() or pauses with sleep(),
// which a stop request cuts short. stop() from another thread then waits for
// the body to return and joins the thread.
//
// Stack size: 0 (the default) becomes 1 MiB and anything below 16 KiB becomes
// 16 KiB; the size used is stored back.
//
// Thread rules: create, stop and the destructor are called by the owner, one
// at a time. A derived class whose procThread uses its own members calls
// stop() in its own destructor, before those members go. Time-outs are signed
// milliseconds, -1 meaning none.
#pragma once

#include <pthread.h>

#include "base/platform/Types.h"
#include "base/reflection/Core.h"
#include "base/threads/CriticalSection.h"
#include "base/threads/Event.h"
#include "base/threads/LockObject.h"

namespace lumet {

// Suspends the calling thread for the given number of microseconds (nothing
// for 0 or less).
void sleep(s32 microseconds);

class Thread : public palvoren::NonCopyable {
 public:
  static constexpr u32 kDefaultStackSize = 1024 * 1024;
  static constexpr u32 kMinimumStackSize = 16 * 1024;

  Thread();
  virtual ~Thread();

 protected:
  // The body of a thread created without a function; does nothing here.
  virtual void procThread();

 public:
  // Stops a previous run, then starts a new thread and returns once it runs.
  // False when the thread could not be created.
  virtual bool create();
  virtual bool create(void (*fn)());
  virtual void setFunction(void (*fn)());
  // Asks the thread to end and, from another thread, waits for it. False
  // when no thread was started since the last stop, or when a thread asks
  // itself (it cannot wait for its own end).
  virtual bool stop();
  // True before the first start and from create until the new thread runs.
  virtual bool isExecute() const;
  virtual bool isFinished() const;
  // True until somebody asks the thread to stop.
  virtual bool isValid() const;
  virtual void invalidate();
  virtual pthread_t getHandle() const;
  virtual THREAD_ID getID() const;
  // The thread's own monitor: wait takes the monitor's lock around the wait.
  virtual bool wait(s32 ms);
  virtual void notify();
  virtual void notifyAll();
  // Pauses for up to ms; true when the thread was asked to stop (at once if
  // it already was), false when the time ran out.
  virtual bool sleep(s32 ms);

  // The stack size create uses for a requested one.
  static u32 chooseStackSize(u32 requested);

 protected:
  void initializeEvent();

  // Set by a derived class before create; create stores the size used.
  u32 m_stackSize;

 private:
  static void* procCallback(void* self);

  // handle and id are written by the new thread before it sets the ready
  // event that create waits for, and cleared by stop after the join.
  pthread_t m_handle;
  THREAD_ID m_id;
  Event m_stop;
  Event m_started;
  Event m_ready;
  Event m_finished;
  CriticalSection m_lock;  // create, setFunction, stop, invalidate
  LockObject m_monitor;
  void (*m_function)();
  bool m_joinable;  // guarded by m_lock
};

}  // namespace lumet
