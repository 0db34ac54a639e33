// Calls from two threads while the mixer thread renders: ThreadSanitizer must
// find nothing, and buffers destroyed while playing are never read again.
#include <atomic>
#include <thread>

#include "audio/platform/tests/vexa_rig.h"

namespace thread_test {

using vexatest::Rig;

TEST(VexaThreads, TwoCallersAndTheMixerThread) {
  vexa::OutputSettings settings;
  settings.sink = vexa::SinkKind::Null;
  Rig rig(settings);
  std::atomic<VEXAHANDLE> shared{nullptr};
  std::atomic<bool> done{false};
  auto maker = [&] {
    for (int i = 0; i < 100; i++) {
      std::vector<s16> samples(2400 + i, (s16)(i * 37));
      // Odd i gives two channels and an odd sample count: i = 1 makes 2401 samples, 4802 bytes,
      // which is 1200 four-byte frames and two bytes over.
      TIRVANBUFFERCONFIG config = {-1, 48000, VEXAAPI_FORMAT_S16, (u32)(1 + i % 2), 0, 0,
                                   (u32)samples.size() * 2, 0, nullptr};
      VEXAHANDLE h = nullptr;
      ASSERT_EQ(VEXAAPI_CreateBuffer(&config, nullptr, 1, &h), 0);
      VEXAAPI_SetLoopState(h, i % 3 == 0);
      VEXAAPI_SetSendLevel(h, 0, 0, VEXAAPI_LEVEL_UNITY);
      VEXAAPI_SetSendRouting(h, 0, 2, 10);
      VEXAAPI_SetSendLevel(h, 0, 2, VEXAAPI_LEVEL_UNITY / 3);
      VEXAAPI_SetSampleRate(h, 22050 + i * 50);
      VEXAAPI_Play(h);
      // The exchange leaves the previous handle to this thread alone to destroy, so none is
      // destroyed twice, though the other thread may still hold a copy.
      VEXAHANDLE old = shared.exchange(h);
      std::this_thread::yield();
      if (old != nullptr) {
        EXPECT_EQ(VEXAAPI_DestroyBuffer(old), 0);
      }
    }
    done = true;
  };
  auto poker = [&] {
    while (!done) {
      // Null until the maker's first exchange, so the calls below must bear a null handle too.
      VEXAHANDLE h = shared.load();
      // The handle may be destroyed at any moment: the calls then fail.
      VEXAAPI_GetPlaybackStatus(h);
      VEXAAPI_GetPlaybackPosition(h);
      VEXAAPI_SetSynthParam(h, VEXAAPI_PARAM_PITCH, 100);
      VEXAAPI_SetReleaseState(h, 1);
      VEXAAPI_Pause(h);
      VEXAAPI_Play(h);
      int preset = 5;
      VEXAAPI_SetGlobalEAXProperty(&EAXPROPERTYID_EAX40_FXSlot0, VEXAAPI_FXSLOT_PRESET, &preset, 4);
      vexa::TakeCalls();
      std::this_thread::yield();
    }
  };
  std::thread a(maker), b(poker);
  a.join();
  b.join();
  // The buffer from i = 99 was never exchanged out, so the maker left it alive.
  VEXAAPI_DestroyBuffer(shared.load());
  // Nothing here calls RenderFrames, so these frames can only come from the mixer thread.
  EXPECT_GT(vexa::RenderedFrames(), 0u);
}

}  // namespace thread_test
