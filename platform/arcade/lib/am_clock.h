// The clock of the platform library: the wall time of the timer functions and
// of the base-board layer's stopwatches, time-outs and pauses.
//
// The system clock is used unless another is installed. Tests install an
// amManualClock: its time moves only when told to or when somebody waits on
// it, so a command that never completes runs into its time-out at once
// instead of after ten real seconds.
//
// Thread rules: install at start-up or in a test before the library runs;
// the clocks themselves may be read and waited on from any thread.
#pragma once

#include <sys/time.h>

#include <atomic>

#include "base/platform/Types.h"

class amClock {
 public:
  virtual ~amClock() = default;
  // The current wall time.
  virtual void now(timeval* out) = 0;
  // Passes us microseconds: spinning on the clock when busy (short hardware
  // pauses), sleeping otherwise.
  virtual void wait(u32 us, bool busy) = 0;
};

// Time that stands still until advanced; waiting advances it.
class amManualClock : public amClock {
 public:
  explicit amManualClock(s64 startUs = 1'000'000'000'000) : m_us(startUs) {}
  void now(timeval* out) override;
  void wait(u32 us, bool busy) override;
  void advance(s64 us) { m_us.fetch_add(us); }
  s64 microseconds() const { return m_us.load(); }

 private:
  std::atomic<s64> m_us;
};

// The installed clock (the system clock by default). Null restores the
// system clock.
amClock* amClockGet();
void amClockSet(amClock* clock);

// Microseconds on the installed clock, for time-outs.
s64 amClockNowUs();
