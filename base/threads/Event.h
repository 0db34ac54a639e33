// lumet::Event: a flag that threads wait on with a time-out.
//
// A latching event (the usual kind, built with pulse false) stays set until
// reset; setting it wakes every waiter. A pulse event latches nothing: each
// set wakes at most one thread that was already waiting and is forgotten when
// nobody waits.
//
// Time-outs are signed milliseconds: -1 waits without a time-out, 0 (or any
// other negative value) only looks. Deadlines run on the monotonic clock, so
// changing the time of day neither shortens nor stretches a wait.
//
// Thread rules: every operation may be called from any thread.
#pragma once

#include <ctime>
#include <pthread.h>

#include "base/platform/Types.h"
#include "base/reflection/Core.h"
#include "base/threads/CriticalSection.h"

namespace lumet {

// The absolute time ms milliseconds (0 or more) after now, nanoseconds
// carried into the seconds.
timespec deadlineAfter(const timespec& now, s32 ms);

class Event : public palvoren::NonCopyable {
 public:
  explicit Event(bool pulse);
  virtual ~Event();

  void set();
  void reset();
  // True when the event was set (at once when it is latched), false when the
  // time ran out. A wake-up without a set is never reported as one.
  bool wait(s32 ms);
  bool isSignal() const;

 private:
  pthread_cond_t m_condition;
  bool m_signalled;
  bool m_pulse;
  mutable CriticalSection m_lock;  // its mutex is the one the condition waits with
  // A waiter notes the generation it started in: a later one means a set
  // happened meanwhile, even if the event was reset before the waiter ran.
  u32 m_generation;
  s32 m_waiters;  // threads inside wait
  s32 m_pulses;   // pulse sets not yet taken; never more than the waiters eligible for them
};

}  // namespace lumet
