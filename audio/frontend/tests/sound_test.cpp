// The sound front end's stand-in calls (start-up, frame, shutdown and music)
// are accepted in any order and each reports itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/frontend/vrb_sound.h"
#include "engine/core/tests/ConsoleCapture.h"

namespace {

struct Call {
  std::function<void()> call;
  const char* line;  // what the console shows, or null for nothing
};

const std::vector<Call>& calls() {
  static const std::vector<Call> table = {
      {vrbSoundInit, "[vrbAudio] dbg: vrbSoundInit"},
      {vrbSoundExec, nullptr},
      {[] { test_request_omq(nullptr, 0); }, "[vrbAudio] dbg: test_request_omq(\"\", 0)"},
      {[] { test_request_bgm("s01_jgov_m.osq", 0, 0, 0); },
       "[vrbAudio] dbg: test_request_bgm(\"s01_jgov_m.osq\", 0, 0, 0)"},
      {[] { test_request_bgm("", -1, 0, 1); }, "[vrbAudio] dbg: test_request_bgm(\"\", -1, 0, 1)"},
      {vrbSoundFinish, "[vrbAudio] dbg: vrbSoundFinish"},
  };
  return table;
}

TEST(SoundFrontEnd, EveryCallIsAcceptedInAnyOrderAndReportsItself) {
  // Forwards, backwards (finish first, init last) and each call twice.
  const size_t n = calls().size();
  std::vector<std::vector<size_t>> orders(3);
  for (size_t i = 0; i < n; ++i) {
    orders[0].push_back(i);
    orders[1].push_back(n - 1 - i);
    orders[2].insert(orders[2].end(), {i, i});
  }
  for (const std::vector<size_t>& order : orders) {
    vrtest::ConsoleCapture console;
    std::vector<std::string> expected;
    for (size_t i : order) {
      calls()[i].call();
      if (calls()[i].line != nullptr) expected.push_back(calls()[i].line);
    }
    EXPECT_EQ(console.lines(), expected);
  }
}

}  // namespace
