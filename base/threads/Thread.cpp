#include "base/threads/Thread.h"

#include <sched.h>
#include <unistd.h>

namespace lumet {

void sleep(s32 microseconds) {
  if (microseconds > 0) usleep(static_cast<useconds_t>(microseconds));
}

Thread::Thread()
    : m_stackSize(0),
      m_handle(),
      m_id{pthread_t{}, false},
      m_stop(false),
      m_started(false),
      m_ready(false),
      m_finished(false),
      m_function(nullptr),
      m_joinable(false) {}

Thread::~Thread() { stop(); }

void Thread::procThread() {}

u32 Thread::chooseStackSize(u32 requested) {
  if (requested == 0) return kDefaultStackSize;
  return requested < kMinimumStackSize ? kMinimumStackSize : requested;
}

void Thread::initializeEvent() {
  m_stop.reset();
  m_ready.reset();
  m_started.reset();
  m_finished.reset();
  m_joinable = false;
}

bool Thread::create() {
  // The previous run is joined before the lock is taken: an ending thread
  // takes this lock in its last step (invalidate), so joining it while the
  // lock is held twice would never return.
  stop();
  CriticalLock guard(&m_lock);
  initializeEvent();
  m_joinable = true;
  m_stackSize = chooseStackSize(m_stackSize);

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, m_stackSize);
  pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
  pthread_attr_setschedpolicy(&attributes, SCHED_OTHER);
  sched_param parameters{};
  parameters.sched_priority = 0;
  pthread_attr_setschedparam(&attributes, &parameters);
  pthread_t handle;
  const int result = pthread_create(&handle, &attributes, &Thread::procCallback, this);
  pthread_attr_destroy(&attributes);
  if (result != 0) {
    m_joinable = false;
    m_stop.set();  // no thread runs, so nothing is valid
    return false;
  }
  m_ready.wait(-1);
  return true;
}

bool Thread::create(void (*fn)()) {
  // The previous run may still read the function until it is joined.
  stop();
  setFunction(fn);
  return create();
}

void Thread::setFunction(void (*fn)()) {
  CriticalLock guard(&m_lock);
  m_function = fn;
}

void* Thread::procCallback(void* self) {
  Thread* thread = static_cast<Thread*>(self);
  thread->m_handle = pthread_self();
  thread->m_id = currentThreadID();
  thread->m_started.set();
  thread->m_ready.set();
  if (thread->m_function != nullptr) {
    thread->m_function();
    thread->m_function = nullptr;
  } else {
    thread->procThread();
  }
  thread->m_finished.set();
  thread->invalidate();
  return nullptr;
}

bool Thread::stop() {
  CriticalLock guard(&m_lock);
  invalidate();
  if (!m_id.valid || isSameThread(m_id, currentThreadID())) return false;
  // A thread that has finished its body is joined as well (once): only the
  // join gives its stack back.
  if (m_joinable) {
    guard.leave();
    pthread_join(m_handle, nullptr);
    guard.enter();
    m_joinable = false;
  }
  m_id.valid = false;
  return true;
}

void Thread::invalidate() {
  CriticalLock guard(&m_lock);
  CriticalLock monitorGuard(m_monitor.getLock());
  m_monitor.notifyWaitItemsByThreadID(m_id);
  m_stop.set();
}

bool Thread::isExecute() const { return !m_started.isSignal(); }

bool Thread::isFinished() const { return m_finished.isSignal(); }

bool Thread::isValid() const { return !m_stop.isSignal(); }

pthread_t Thread::getHandle() const { return m_handle; }

THREAD_ID Thread::getID() const { return m_id; }

bool Thread::wait(s32 ms) {
  CriticalLock guard(m_monitor.getLock());
  return m_monitor.wait(ms);
}

void Thread::notify() { m_monitor.notify(); }

void Thread::notifyAll() { m_monitor.notifyAll(); }

bool Thread::sleep(s32 ms) { return m_stop.wait(ms); }

}  // namespace lumet
