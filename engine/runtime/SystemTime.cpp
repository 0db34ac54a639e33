// Time sources, frame rate, sleep and the small string helpers of _sSystem.
#include <sys/time.h>

#include <cerrno>
#include <ctime>

#include "engine/runtime/System.h"

namespace ov {

namespace detail {

// All results are 32-bit and wrap around, which the frame timing relies on:
// differences of two readings stay right across the wrap.
u32 timeMilliseconds(u64 seconds, u64 microseconds) {
  return static_cast<u32>(seconds * 1000u + microseconds / 1000u);
}

u32 timeHighPrec(u64 seconds, u64 microseconds, bool microsecondTimer) {
  if (microsecondTimer) {
    return static_cast<u32>(seconds * 1000000u + microseconds);
  }
  return timeMilliseconds(seconds, microseconds) * 1000u;
}

u32 FPSCounter::update(u32 now, u32 count) {
  u32 elapsed = now - lastTime;
  if (elapsed <= 1000u) {
    return lastResult;
  }
  // One frame more than counted, per elapsed second.
  lastResult = ((count - lastCount) * 1000u + 1000u) / elapsed;
  lastTime = now;
  lastCount = count;
  return lastResult;
}

}  // namespace detail

namespace {

timeval now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return tv;
}

detail::FPSCounter g_fps;

}  // namespace

u32 _sSystem::getTime() {
  timeval tv = now();
  return detail::timeMilliseconds(static_cast<u64>(tv.tv_sec), static_cast<u64>(tv.tv_usec));
}

u32 _sSystem::getTimeHighPrec() {
  timeval tv = now();
  return detail::timeHighPrec(static_cast<u64>(tv.tv_sec), static_cast<u64>(tv.tv_usec),
                                  (ulFlags & FLAG_MICROSECOND_TIMER) != 0);
}

u32 _sSystem::getFrameTime() { return ulUserExecuteStartTime; }

u32 _sSystem::getFrameTimeHighPrec() {
  if ((ulFlags & FLAG_MICROSECOND_TIMER) != 0) {
    return ulUserExecuteStartTimeHighPrec;
  }
  return ulUserExecuteStartTime * 1000u;
}

u32 _sSystem::getFPS() { return g_fps.update(getTime(), ulCount); }

void _sSystem::sleepMilliSec(u32 ms) {
  // Computed in 64 bits so that long sleeps do not wrap; resumed after signals.
  u64 micro = static_cast<u64>(ms) * 1000u + 1u;
  timespec rest{static_cast<time_t>(micro / 1000000u), static_cast<long>(micro % 1000000u) * 1000};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

char* _sSystem::strcpy(char* dst, const char* src) {
  if (dst == nullptr) {
    return nullptr;
  }
  if (src == nullptr) {
    dst[0] = 0;
    return dst;
  }
  char* d = dst;
  while ((*d++ = *src++) != 0) {
  }
  return dst;
}

u32 _sSystem::strlen(const char* str) {
  if (str == nullptr) {
    return 0;
  }
  u32 n = 0;
  while (str[n] != 0) {
    ++n;
  }
  return n;
}

const char* _sSystem::u32ToBitStr(u32 value) {
  static char buffer[36];
  u32 pos = 0;
  for (int bit = 31; bit >= 0; --bit) {
    buffer[pos++] = ((value >> bit) & 1u) != 0 ? '1' : '0';
    if (bit != 0 && bit % 8 == 0) {
      buffer[pos++] = '.';
    }
  }
  buffer[pos] = 0;
  return buffer;
}

}  // namespace ov
