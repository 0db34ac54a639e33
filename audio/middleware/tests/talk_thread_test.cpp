// Talk handles under the game's framework (code 0): the kit's VSYNC thread
// runs the handle server and the platform's own thread mixes, while the test
// thread only starts and watches.
#include <chrono>
#include <thread>

#include "audio/middleware/tests/talk_rig.h"

namespace talk_thread_test {

using namespace talktest;

TEST(TalkThreads, AStreamPlaysToItsEndWithoutTheMainStep) {
  vexa::OutputSettings paced;
  paced.sink = vexa::SinkKind::Null;
  paced.clock = vexa::ClockKind::Paced;
  Rig rig(paced, 0);
  rig.file("tone.osq", Encode(Osq(2), Tone(2, 9600)));
  OSQT h = rig.make();
  ASSERT_NE(h, nullptr);
  OSQT_StartFname(h, "tone.osq");
  std::vector<s32> seen;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    // Completion is read first: the mixer may finish between two reads, and
    // the status taken after a completed check is the final one.
    const bool done = OSQT_IsCompleted(h) != 0;
    const s32 st = OSQT_GetStat(h);
    if (seen.empty() || seen.back() != st) seen.push_back(st);
    if (done) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(seen.back(), OSQT_STAT_PLAYEND);
  s32 n = 0, rate = 0;
  OSQT_GetTime(h, &n, &rate);
  EXPECT_EQ(n, 9600);
  EXPECT_EQ(rig.errors.count(), 0u) << rig.errors.last();
}

}  // namespace talk_thread_test
