#include "base/threads/Event.h"

#include <cerrno>

namespace lumet {

timespec deadlineAfter(const timespec& now, s32 ms) {
  constexpr long kNanosPerSecond = 1000000000L;
  timespec deadline;
  deadline.tv_sec = now.tv_sec + ms / 1000;
  deadline.tv_nsec = now.tv_nsec + static_cast<long>(ms % 1000) * 1000000L;
  if (deadline.tv_nsec >= kNanosPerSecond) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= kNanosPerSecond;
  }
  return deadline;
}

Event::Event(bool pulse)
    : m_signalled(false), m_pulse(pulse), m_generation(0), m_waiters(0), m_pulses(0) {
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&m_condition, &attributes);
  pthread_condattr_destroy(&attributes);
}

Event::~Event() { pthread_cond_destroy(&m_condition); }

void Event::set() {
  CriticalLock guard(&m_lock);
  ++m_generation;
  if (!m_pulse) {
    m_signalled = true;
  } else if (m_pulses < m_waiters) {
    ++m_pulses;
  }
  // Every waiter wakes and decides by the state above, so a latching set
  // releases all of them and a pulse releases at most one.
  pthread_cond_broadcast(&m_condition);
}

void Event::reset() {
  CriticalLock guard(&m_lock);
  m_signalled = false;
}

bool Event::wait(s32 ms) {
  CriticalLock guard(&m_lock);
  if (m_signalled) return true;
  if (ms != -1 && ms <= 0) return false;

  timespec deadline{};
  if (ms != -1) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    deadline = deadlineAfter(now, ms);
  }
  const u32 generation = m_generation;
  auto taken = [&] {
    if (m_signalled) return true;
    if (m_generation == generation) return false;
    if (!m_pulse) return true;
    if (m_pulses == 0) return false;
    --m_pulses;
    return true;
  };

  ++m_waiters;
  bool result = false;
  bool timedOut = false;
  for (;;) {
    // Checked once more after a time-out: a set that raced the deadline
    // still counts, and a pulse meant for this waiter is not left behind.
    if (taken()) {
      result = true;
      break;
    }
    if (timedOut) break;
    timedOut = m_lock.waitCondition(&m_condition, ms == -1 ? nullptr : &deadline) == ETIMEDOUT;
  }
  --m_waiters;
  return result;
}

bool Event::isSignal() const {
  CriticalLock guard(&m_lock);
  return m_signalled;
}

}  // namespace lumet
