// The whole sound run with the game's threads: the middleware's servers on
// their own threads (framework code 0, set up early by the file access as
// the program does, so that the start-up only counts it) and the platform
// layer's mixer paced in real time on the null sink.
#include "audio/frontend/tests/sound_script.h"
#include "platform/arcade/game/tests/CbordTest.h"

namespace sound_threads_test {

namespace {

class SoundThreads : public cbordtest::CbordTest {};

TEST_F(SoundThreads, TheWholeRunWithTheGamesThreads) {
  vexa::OutputSettings output;
  output.sink = vexa::SinkKind::Null;
  soundtest::Rig rig(output, 0);
  EXPECT_NE(OSQM_GetFramework(), OSQM_FRAMEWORK_NOTHRD);
  soundtest::Script script(rig, make());
  script.run();
  EXPECT_GT(vexa::RenderedFrames(), 0u);
}

}  // namespace

}  // namespace sound_threads_test
