// A whole run of the sound as the game drives it, from start-up to the
// shutdown loop: positional cues ahead, to the left and behind (the seat
// turned to the rear screen), the coin sound, a music cross-fade from A to
// B, the three-track stream and its 30-frame fade. The script keeps the
// windows of the mix a test looks at (their first frame as the platform
// layer counts rendered frames); it runs the same on the manual clock and
// with the game's threads in real time.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "audio/frontend/tests/sound_rig.h"
#include "audio/middleware/omqp.h"
#include "audio/middleware/osqcs.h"
#include "audio/synth/orvau.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/ScreenManager.h"

namespace soundtest {

struct Window {
  std::string name;
  u64 first;   // the first rendered frame
  u32 frames;  // mix frames (1/48000 s)
};

class Script {
 public:
  static constexpr int kWindowFrames = 6;  // 0.1 s: whole periods of every tone
  static constexpr u32 kCue = 0x0A40;      // a looping tone of sheet 10
  static constexpr int kStreamFade = 30;

  struct Cue {
    const char* name;
    ov::_sSerial::_sVector3d position;
    bool rearScreen;  // the seat at rest facing the rear screen: turned by pi
  };
  static constexpr Cue kCues[] = {
      {"cue ahead", {0, 0, -10}, false},
      {"cue to the left", {-10, 0, 0}, false},
      {"cue ahead, the seat turned: behind", {0, 0, -10}, true},
  };
  static constexpr int kCrossFadeWindows = 10;

  Script(Rig& rig, VRBCbord& board) : m_rig(rig), m_board(board) {}

  void run() {
    EXPECT_GT(m_rig.start(), 0);
    EXPECT_FALSE(vrbAudio_check_load_csb());

    vrbScreenManager screen;
    screen.m_iScreenState = 1;
    for (const Cue& c : kCues) {
      g_pScreenManager = c.rearScreen ? &screen : nullptr;
      m_board.m_status.angle = 0;
      m_rig.frame();
      EXPECT_TRUE(vrbAudio_request3d_add_base(kCue, 0, c.position, false, false)) << c.name;
      m_rig.frame();
      keep(c.name, kWindowFrames);
      vrbAudio_stop_all();
      quiet();
    }
    g_pScreenManager = nullptr;

    request_system_sound_coin();
    EXPECT_TRUE(until([] {
      for (const SoundOSQ& ch : g_pSound->m_osq)
        if (ch.m_bSystem && ch.state() == OSQT_STAT_PLAYING && ch.m_bRouted) return true;
      return false;
    }));
    m_rig.frame();
    keep("coin", kWindowFrames);
    quiet();

    EXPECT_EQ(test_request_bgm(sounddata::musicA(), -1, 0, 1), 1);
    EXPECT_TRUE(until([] { return g_pSound->m_bgm.state() == OSQCS_STAT_PLAYING; }));
    m_rig.frames(2);
    keep("music A", kWindowFrames);
    EXPECT_EQ(test_request_bgm(sounddata::musicB(), 30, 30, 1), 1);
    for (int i = 0; i < kCrossFadeWindows; i++) keep("cross-fade " + std::to_string(i), kWindowFrames);
    keep("music B", kWindowFrames);
    EXPECT_EQ(test_stop_bgm(), 1);
    EXPECT_TRUE(until([] { return g_pSound->m_bgm.state() == OSQCS_STAT_STOP; }));
    quiet();

    EXPECT_EQ(test_request_omq(sounddata::stream(), 0), 1);
    EXPECT_TRUE(until([] { return g_pSound->m_omq.state() == OMQP_STAT_PLAYING; }));
    m_rig.frames(kWindowFrames);
    keep("stream", kWindowFrames);
    EXPECT_EQ(test_stop_omq(kStreamFade), 1);
    keep("stream fade", kStreamFade);
    EXPECT_EQ(g_pSound->m_omq.state(), OMQP_STAT_STOP);
    keep("after the stream", kWindowFrames);

    EXPECT_GE(m_rig.shutdown(), 1);
    EXPECT_EQ(g_pSound, nullptr);
    EXPECT_EQ(test_sound, nullptr);
  }

  const Window& window(const std::string& name) const {
    for (const Window& w : windows)
      if (w.name == name) return w;
    ADD_FAILURE() << "no window " << name;
    return windows.front();
  }

  std::vector<Window> windows;

 private:
  void keep(std::string name, int frames) {
    windows.push_back({std::move(name), vexa::RenderedFrames(), static_cast<u32>(frames) * kFrameSamples});
    m_rig.frames(frames);
  }
  // Steps until the condition holds: at most 4 s of game frames or, with
  // the game's threads, 30 s of real time (a loaded machine runs the threads
  // late, and a frame count would turn that into a failure).
  template <typename F>
  bool until(F done) {
    if (m_rig.manual()) {
      for (int i = 0; i < 240 && !done(); i++) m_rig.frame();
      return done();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) m_rig.frame();
    return done();
  }
  static bool channelSounding() {
    for (const SoundOSQ& ch : g_pSound->m_osq)
      if (ch.sounding()) return true;
    return false;
  }
  // Steps until no cue voice and no channel sounds.
  void quiet() {
    EXPECT_TRUE(until([] { return orvAu_GetNumPlayingVoice_TALLFORGE() == 0 && !channelSounding(); }));
  }

  Rig& m_rig;
  VRBCbord& m_board;
};

}  // namespace soundtest
