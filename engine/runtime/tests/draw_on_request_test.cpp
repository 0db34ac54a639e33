// Drawing on request on the recording driver: the setting, which frames
// discard their pixels, a driver without the discard, and the fixed pace of
// frames not shown.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/DrawOnRequest.h"
#include "engine/runtime/gl/GLRecorder.h"

namespace draw_on_request_test {

namespace {

using ov::_sDrawOnRequest;
using ov::GLRecorder;
using Calls = std::vector<std::string>;

class DrawOnRequestTest : public testing::Test {
 protected:
  void SetUp() override { _sDrawOnRequest::setEnabled(true); }
  void TearDown() override {
    _sDrawOnRequest::setEnabled(false);
    unsetenv("VR_DRAW");
  }
  // One frame's draw phase; whether it was shown.
  bool frame(bool graphics = true) {
    _sDrawOnRequest::beginDrawPhase(graphics);
    _sDrawOnRequest::endDrawPhase(graphics);
    return _sDrawOnRequest::frameShown();
  }

  GLRecorder recorder;
};

TEST_F(DrawOnRequestTest, TheSettingTurnsItOnOnlyWhenAsked) {
  struct Case {
    const char* value;  // null: unset
    bool on;
    bool said;  // a word on the console
  };
  const Case cases[] = {
      {nullptr, false, false}, {"", false, false}, {"asked", true, false},
      {"ASKED", false, true},  {"all", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "unset");
    if (c.value != nullptr) {
      setenv("VR_DRAW", c.value, 1);
    } else {
      unsetenv("VR_DRAW");
    }
    vrtest::ConsoleCapture console;
    _sDrawOnRequest::configureFromEnvironment();
    EXPECT_EQ(_sDrawOnRequest::isEnabled(), c.on);
    EXPECT_EQ(console.contains("VR_DRAW"), c.said);
  }
}

// Frames discard their pixels unless asked for; an ask counts frames from
// the next draw phase, and a shorter ask does not cut a longer one.
TEST_F(DrawOnRequestTest, OnlyTheAskedFramesFillPixels) {
  const std::string on = GLRecorder::text("glEnable", GL_RASTERIZER_DISCARD);
  const std::string off = GLRecorder::text("glDisable", GL_RASTERIZER_DISCARD);
  EXPECT_FALSE(frame());
  // The first discard is tried once against the driver's errors.
  recorder.calls.clear();
  EXPECT_FALSE(frame());
  EXPECT_EQ(recorder.calls, (Calls{on, off}));
  _sDrawOnRequest::ask(3);
  _sDrawOnRequest::ask(1);
  recorder.calls.clear();
  EXPECT_TRUE(frame());
  EXPECT_TRUE(frame());
  EXPECT_TRUE(frame());
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_FALSE(frame());
  EXPECT_EQ(recorder.calls, (Calls{on, off}));
  // Without graphics nothing reaches GL.
  recorder.calls.clear();
  EXPECT_FALSE(frame(false));
  EXPECT_TRUE(recorder.calls.empty());
  // Off, every frame is drawn.
  _sDrawOnRequest::setEnabled(false);
  EXPECT_TRUE(frame());
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(DrawOnRequestTest, ADriverWithoutTheDiscardDrawsEveryFrame) {
  recorder.setResult(ov::GLEntry::glGetError, GL_INVALID_ENUM);
  vrtest::ConsoleCapture console;
  EXPECT_TRUE(frame());
  EXPECT_TRUE(frame());
  EXPECT_TRUE(console.contains("every frame is drawn"));
}

// A frame not shown waits out the fixed frame time from the previous
// frame's end, whatever a drawn frame before it took.
TEST_F(DrawOnRequestTest, FramesNotShownKeepTheFixedFrameTime) {
  struct Case {
    u64 elapsed;
    u32 interval;
    u64 pause;
  };
  const Case cases[] = {
      {0, 1, 16667}, {6667, 1, 10000}, {16667, 1, 0}, {1000000, 1, 0}, {0, 2, 33334}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_sDrawOnRequest::pauseFor(c.elapsed, c.interval), c.pause) << c.elapsed << " us, interval " << c.interval;
  }
  using Clock = std::chrono::steady_clock;
  auto frameTook = [&](bool asked, std::chrono::milliseconds work) {
    const Clock::time_point start = Clock::now();
    if (asked) _sDrawOnRequest::ask(1);
    frame();
    std::this_thread::sleep_for(work);
    _sDrawOnRequest::paceFrame(1);
    return Clock::now() - start;
  };
  frameTook(true, std::chrono::milliseconds(0));
  // A slow drawn frame, then three quick frames not shown: each held to
  // the frame time, none to the slow one's length.
  EXPECT_GE(frameTook(true, std::chrono::milliseconds(300)), std::chrono::milliseconds(300));
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(frameTook(false, std::chrono::milliseconds(0)), std::chrono::microseconds(16000));
  }
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(250));
  // A frame not shown that took longer than the frame time does not wait.
  EXPECT_LT(frameTook(false, std::chrono::milliseconds(40)), std::chrono::milliseconds(250));
}

}  // namespace

}  // namespace draw_on_request_test
