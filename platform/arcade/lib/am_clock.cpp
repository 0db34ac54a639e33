/*
 * Routes time reads and waits through one atomic pointer, which starts at the system clock and
 * returns to it when null is stored. Installed clocks are held by address and not owned, so a
 * replacement must outlive its use.
 */
#include "platform/arcade/lib/am_clock.h"

#include <ctime>

namespace {

s64 amClockToUs(const timeval& tv) { return s64{tv.tv_sec} * 1'000'000 + tv.tv_usec; }

class amSystemClock : public amClock {
 public:
  void now(timeval* out) override { gettimeofday(out, nullptr); }
  void wait(u32 us, bool busy) override {
    if (busy) {
      timeval start;
      timeval tv;
      gettimeofday(&start, nullptr);
      do {
        gettimeofday(&tv, nullptr);
        // A clock stepped backwards ends the pause rather than stretching it.
      } while (amClockToUs(tv) - amClockToUs(start) < s64{us} &&
               amClockToUs(tv) >= amClockToUs(start));
      return;
    }
    // The pause is split because nanosleep needs nanoseconds below one second: 2,500,000 us
    // becomes 2 s and 500,000,000 ns. An interrupted sleep writes the remainder back into ts, so
    // the loop resumes it.
    timespec ts{static_cast<time_t>(us / 1'000'000), static_cast<long>(us % 1'000'000) * 1000};
    while (nanosleep(&ts, &ts) != 0) {
    }
  }
};

amSystemClock g_amSystemClock;
std::atomic<amClock*> g_amClock{&g_amSystemClock};

}  // namespace

void amManualClock::now(timeval* out) {
  s64 us = m_us.load();
  out->tv_sec = static_cast<time_t>(us / 1'000'000);
  out->tv_usec = static_cast<suseconds_t>(us % 1'000'000);
}

void amManualClock::wait(u32 us, bool) { m_us.fetch_add(us); }

amClock* amClockGet() { return g_amClock.load(); }

void amClockSet(amClock* clock) { g_amClock.store(clock != nullptr ? clock : &g_amSystemClock); }

s64 amClockNowUs() {
  timeval tv;
  amClockGet()->now(&tv);
  return amClockToUs(tv);
}
