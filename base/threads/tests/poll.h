// Waiting helper for the threaded tests: they wait for states, never assert
// on durations, so a busy machine only makes them slower.
#pragma once

#include "base/threads/Thread.h"

namespace threads_test {

template <typename Predicate>
void waitUntil(Predicate done) {
  while (!done()) lumet::sleep(1000);
}

}  // namespace threads_test
