// The sound's start-up, frame step and shutdown called as the game shell
// calls them: the middleware on the platform layer's call log, the effect
// preset, the load list, the continue pause, requests outside the sound's
// life, start-ups without memory and the middleware's reports.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/frontend/tests/sound_rig.h"
#include "audio/middleware/omqp.h"
#include "audio/middleware/osqcs.h"
#include "audio/synth/orvau.h"
#include "testkit/CaptureOutput.h"

namespace sound_start_test {

namespace {

using soundtest::PortGain;
using soundtest::Rig;

// Effect slot 0's preset writes in the call log.
std::vector<s64> Presets(const std::vector<vexa::Call>& calls) {
  std::vector<s64> presets;
  for (const vexa::Call& call : calls)
    if (call.id == vexa::CallId::SetGlobalEAXProperty && call.args[0] == 0 && call.args[1] == VEXAAPI_FXSLOT_PRESET)
      presets.push_back(call.extra[0]);
  return presets;
}

TEST(SoundStart, MiddlewareOrderPresetsAndTheLoadList) {
  Rig rig;
  vexa::TakeCalls();
  ASSERT_EQ(vrbSoundInit(), 1);
  ASSERT_NE(g_pSound, nullptr);
  ASSERT_NE(test_sound, nullptr);
  EXPECT_TRUE(checkExecuteORVAudio());
  const std::vector<vexa::Call> calls = vexa::TakeCalls();
  // The synthesiser first (the library starts, its 32 voices take buffers
  // of 1.5 MiB), then the sound object (preset 0), then the cue front end
  // (preset 9).
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].id, vexa::CallId::Init);
  int voices = 0;
  size_t firstPreset = 0;
  for (size_t i = 0; i < calls.size(); i++) {
    if (calls[i].id == vexa::CallId::CreateBuffer && voices == static_cast<int>(i) - 1) voices++;
    if (calls[i].id == vexa::CallId::SetGlobalEAXProperty && firstPreset == 0) firstPreset = i;
  }
  EXPECT_EQ(voices, 32);
  EXPECT_GT(firstPreset, 32u);
  EXPECT_EQ(Presets(calls), (std::vector<s64>{0, 9}));
  EXPECT_EQ(g_pSound->m_sVolOMQRear, -104);

  // Every frame writes preset 3; the load list brings every sheet in.
  EXPECT_TRUE(vrbAudio_check_load_csb());
  int frames = 0;
  while (vrbAudio_check_load_csb() && frames < 1000) {
    rig.frame();
    frames++;
  }
  EXPECT_EQ(Presets(vexa::TakeCalls()), std::vector<s64>(static_cast<size_t>(frames), 3));
  EXPECT_FALSE(vrbAudio_check_load_csb());
  for (int n = 0; n < kCueSheetCount; n++) EXPECT_NE(test_sound->m_cuesheet[n].m_pSheet, nullptr) << n;
  EXPECT_TRUE(g_pSound->m_bDebugMenuLoaded);

  // A second start-up while running is refused.
  EXPECT_EQ(vrbSoundInit(), 0);

  // The shell's way down: deletion each frame until it answers 1, then the
  // finish. Both globals are null and a second finish does nothing.
  EXPECT_GE(rig.shutdown(), 1);
  EXPECT_EQ(g_pSound, nullptr);
  EXPECT_EQ(test_sound, nullptr);
  EXPECT_FALSE(checkExecuteORVAudio());
  vrbSoundFinish();
}

// Requests outside the sound's life: each answers as refused and nothing
// reaches the platform layer.
TEST(SoundStart, RequestsBeforeStartUpAndAfterShutdownTouchNothing) {
  Rig rig;
  char name[80];
  const std::vector<std::function<void()>> requests = {
      [] { EXPECT_EQ(test_request_bgm(sounddata::musicA(), -1, 0, 1), 0); },
      [] { EXPECT_EQ(test_request_bgm("", -1, 0, 1), 0); },
      [] { EXPECT_EQ(test_stop_bgm(), 0); },
      [&] {
        EXPECT_EQ(vrbGetBGMName(name), 0);
        EXPECT_STREQ(name, "_");
      },
      [] { EXPECT_EQ(test_get_playtime_osqcs(true), -1); },
      [] { EXPECT_EQ(test_request_omq(sounddata::stream(), 0), 0); },
      [] { EXPECT_EQ(test_stop_omq(30), 0); },
      [] { EXPECT_EQ(test_set_volume_omq(0), 0); },
      [] { EXPECT_EQ(test_get_playtime(sounddata::stream(), false), -1); },
      [] { EXPECT_EQ(test_request_osq(sounddata::musicA(), -1, 0, 0, true), 0); },
      [] { request_system_sound_coin(); },
      [] { EXPECT_EQ(vrbAudio_request_add_base(0x00010001, 0, true), 0); },
      [] { EXPECT_FALSE(checkExecuteORVAudio()); },
      [] { vrbSoundExec(); },
  };
  auto all = [&] {
    for (size_t i = 0; i < requests.size(); i++) {
      requests[i]();
      for (const vexa::Call& call : vexa::TakeCalls()) ADD_FAILURE() << i << ": " << call.text();
    }
    for (const vexa::Call& call : vexa::TakeCalls()) ADD_FAILURE() << call.text();
  };
  vexa::TakeCalls();
  all();
  rig.start();
  rig.shutdown();
  vexa::TakeCalls();
  all();
}

TEST(SoundStart, TheContinuePauseHoldsOrdinarySoundsOnly) {
  Rig rig;
  rig.start();
  const std::string coin = get_osq_filename(kOsqCoin);
  ASSERT_EQ(test_request_bgm(sounddata::musicA(), -1, 0, 1), 1);
  ASSERT_EQ(test_request_omq(sounddata::stream(), 0), 1);
  ASSERT_EQ(test_request_osq(sounddata::musicB(), -1, 0, 0, true), 1);
  const int kept = vrbAudio_request_keep_add_base(0x00010040, 0, 0, true);
  ASSERT_GT(kept, 0);
  rig.frames(5);
  ASSERT_EQ(vrbAudio_request_add_base(0x00020041, 0, true), 1);  // a looping one-shot
  ASSERT_EQ(test_request_osq_system(coin.c_str(), 0), 1);
  rig.frames(2);
  g_bContinuePause = true;
  rig.frame();
  EXPECT_EQ(OSQT_GetStatPause(g_pSound->m_osq[0].m_pTalk), 1);
  EXPECT_EQ(OSQT_GetStatPause(g_pSound->m_osq[10].m_pTalk), 0);
  EXPECT_EQ(OSQCS_GetStatPause(g_pSound->m_bgm.m_hOsqcs), 0);
  EXPECT_EQ(OMQP_GetStatPause(g_pSound->m_omq.m_hOmqp), 0);
  int kept_paused = 0, oneshot_playing = 0;
  for (AudioHandle* h = test_sound->m_pHandleList; h != nullptr; h = h->m_pNext) {
    const s32 status = orvAuPly_GetStatus(h->m_pPlayer[0].m_pPlayer);
    if (h->m_iId == kept) kept_paused = orvAuPly_IsPaused(h->m_pPlayer[0].m_pPlayer);
    else oneshot_playing = status == 1 || status == 2;
  }
  EXPECT_EQ(kept_paused, 1);
  EXPECT_EQ(oneshot_playing, 1);
  g_bContinuePause = false;
  rig.frame();
  EXPECT_EQ(OSQT_GetStatPause(g_pSound->m_osq[0].m_pTalk), 0);
}

// Start-ups that cannot get their memory: the heap block, the sound object,
// the music player's and the multi-track player's work areas.
int g_failAt = 0;
int g_allocations = 0;
void* Failing(size_t alignment, size_t size) {
  return ++g_allocations == g_failAt ? nullptr : vud::Platform::raw_memalign(alignment, size);
}

TEST(SoundStart, WithoutMemoryTheSoundStaysOff) {
  Rig rig;
  for (int failAt : {1, 2, 3, 4}) {
    SCOPED_TRACE(failAt);
    g_failAt = failAt;
    g_allocations = 0;
    vrbSoundSetAllocator(Failing);
    int result = -1;
    const std::string said = vrtest::captureOutput(stderr, 2, [&] { result = vrbSoundInit(); });
    vrbSoundSetAllocator(nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_NE(said.find("the sound is off"), std::string::npos) << said;
    EXPECT_EQ(said.find("the sound is off"), said.rfind("the sound is off"));
    EXPECT_EQ(g_pSound, nullptr);
    EXPECT_EQ(test_sound, nullptr);
    EXPECT_EQ(test_request_bgm(sounddata::musicA(), -1, 0, 1), 0);
    rig.frame();
    vrbSoundFinish();
  }
  // The middleware went down cleanly each time: a start-up now works.
  EXPECT_GT(rig.start(), 0);
}

TEST(SoundStart, TheMiddlewaresReports) {
  Rig rig;
  EXPECT_EQ(vrtest::captureOutput(stderr, 2, [] { err_callback(-100); }), "err : -100");
  EXPECT_EQ(vrtest::captureOutput(stdout, 1, [] { ap_err_func(nullptr, "E2003 : message"); }), "E2003 : message\n");
  rig.console.clear();
  EXPECT_EQ(vrtest::captureOutput(stderr, 2, [] { warning_callback(7); }), "ORV-AUDIO:WARNING 7\n");
  EXPECT_TRUE(rig.console.contains("ORV-AUDIO:WARNING 7"));
}

}  // namespace

}  // namespace sound_start_test
