// Waiting for a state: tests wait for what they expect to happen, never
// assert on durations, so a busy machine only makes them slower. The limit
// only keeps a broken run from hanging.
#pragma once

#include <time.h>

namespace vrtest {

// A limit on how long to wait for something that should happen soon.
class Deadline {
 public:
  explicit Deadline(int seconds) : m_end(now() + static_cast<long long>(seconds) * 1000000) {}
  bool passed() const { return now() > m_end; }

 private:
  static long long now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
  }
  long long m_end;
};

// Sleeps a little between two looks at a state.
inline void pause(long microseconds = 1000) {
  timespec t{microseconds / 1000000, (microseconds % 1000000) * 1000};
  nanosleep(&t, nullptr);
}

// Looks at `done` until it holds or `seconds` are up, pausing between looks;
// whether it held.
template <typename Predicate>
bool waitUntil(Predicate done, int seconds = 60, long pauseMicroseconds = 1000) {
  const Deadline deadline(seconds);
  while (!done()) {
    if (deadline.passed()) return false;
    pause(pauseMicroseconds);
  }
  return true;
}

}  // namespace vrtest
