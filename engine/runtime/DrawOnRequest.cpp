// Drawing on request: the frame's decision, the rasterizer's discard around
// the draw phase and the fixed pace of frames not shown.
#include "engine/runtime/DrawOnRequest.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/runtime/gl/GLEntryPoints.h"

namespace ov {

namespace {

constexpr const char* kSettingName = "VR_DRAW";

u64 steadyMicroseconds() {
  // The monotonic clock does not jump when the system time is set, so differences between two
  // readings stay valid.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<u64>(now.tv_sec) * 1000000u + static_cast<u64>(now.tv_nsec) / 1000u;
}

void sleepMicroseconds(u64 us) {
  timespec rest{static_cast<time_t>(us / 1000000u), static_cast<long>(us % 1000000u) * 1000};
  // A signal ends nanosleep early and leaves the unslept time in rest, so the loop sleeps just the
  // remainder.
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

}  // namespace

bool _sDrawOnRequest::s_enabled = false;
bool _sDrawOnRequest::s_drawn = true;
bool _sDrawOnRequest::s_discarding = false;
int _sDrawOnRequest::s_discardSupported = -1;
u32 _sDrawOnRequest::s_asked = 0;
u64 _sDrawOnRequest::s_lastFrameEnd = 0;

void _sDrawOnRequest::configureFromEnvironment() {
  const char* value = std::getenv(kSettingName);
  if (value == nullptr || *value == '\0') {
    setEnabled(false);
    return;
  }
  if (std::strcmp(value, "asked") != 0) {
    _sDebug::putConsole("[_sDrawOnRequest] %s=\"%s\" is not \"asked\": every frame is drawn.\n", kSettingName, value);
    setEnabled(false);
    return;
  }
  setEnabled(true);
}

// Starts afresh: the driver is probed again and the next frame has no previous end to be paced
// from. s_discarding is left alone, so a call inside a draw phase still lets endDrawPhase turn the
// discard off.
void _sDrawOnRequest::setEnabled(bool on) {
  s_enabled = on;
  s_drawn = true;
  s_discardSupported = -1;
  s_asked = 0;
  s_lastFrameEnd = 0;
}

// The larger count wins, not the sum: with 5 frames pending, ask(3) leaves 5 and ask(8) makes it
// 8.
void _sDrawOnRequest::ask(u32 frames) { s_asked = std::max(s_asked, frames); }

void _sDrawOnRequest::beginDrawPhase(bool graphics) {
  // Decided before the count drops, so that ask(1) draws one frame and not none.
  s_drawn = !s_enabled || s_asked > 0;
  if (s_asked > 0) --s_asked;
  if (s_drawn || !graphics) return;
  // A driver without the discard (before GL 3.0) fills every frame: the run
  // only takes longer.
  if (s_discardSupported < 0) {
    // Earlier errors are not this one's (a driver keeps a few at most).
    for (int i = 0; i < 16 && g_gl.glGetError() != GL_NO_ERROR; ++i) {
    }
    g_gl.glEnable(GL_RASTERIZER_DISCARD);
    s_discardSupported = g_gl.glGetError() == GL_NO_ERROR ? 1 : 0;
    g_gl.glDisable(GL_RASTERIZER_DISCARD);
    if (s_discardSupported == 0) {
      _sDebug::putConsole("[_sDrawOnRequest] the driver cannot discard a frame's pixels: every frame is drawn.\n");
    }
  }
  if (s_discardSupported == 0) {
    // The pixels get filled anyway, so the frame counts as shown and paceFrame does not sleep for
    // it.
    s_drawn = true;
    return;
  }
  g_gl.glEnable(GL_RASTERIZER_DISCARD);
  s_discarding = true;
}

void _sDrawOnRequest::endDrawPhase(bool graphics) {
  if (!s_discarding) return;
  if (graphics) g_gl.glDisable(GL_RASTERIZER_DISCARD);
  s_discarding = false;
}

u64 _sDrawOnRequest::pauseFor(u64 elapsed, u32 interval) {
  const u64 frame = kFrameMicroseconds * interval;
  // The comparison keeps the unsigned subtraction from wrapping. Interval 2 is 33334 microseconds:
  // 20000 elapsed leaves 13334, 40000 leaves 0.
  return elapsed < frame ? frame - elapsed : 0;
}

void _sDrawOnRequest::paceFrame(u32 interval) {
  const u64 now = steadyMicroseconds();
  if (!frameShown() && s_lastFrameEnd != 0) {
    const u64 pause = pauseFor(now - s_lastFrameEnd, interval);
    if (pause > 0) {
      sleepMicroseconds(pause);
      // Read again because now predates the sleep; storing now would count the pause as part of
      // the next frame and shorten its wait.
      s_lastFrameEnd = steadyMicroseconds();
      return;
    }
  }
  s_lastFrameEnd = now;
}

}  // namespace ov
