// The whole sound as the game shell drives it: a sound data set written once
// into a temporary directory, the platform library on its manual clock (null
// or WAV sink, call log on), the middleware's file access set up first with
// framework 1 over the data set (so that vrbSoundInit's own set-up only
// counts), and the game state the gates and pans read. vrbSoundInit is the
// test's to call; the rig finishes the sound if the test did not.
#pragma once

#include <gtest/gtest.h>

#include <sched.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/frontend/dataset/sound_dataset.h"
#include "audio/frontend/vrb_sound.h"
#include "audio/middleware/osq_stm.h"
#include "audio/middleware/osqm.h"
#include "audio/middleware/osqt.h"
#include "audio/platform/tests/vexa_rig.h"
#include "audio/platform/vexa_output.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "game/layout/FNScene.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/AdvLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "testkit/FileLayer.h"
#include "testkit/TempDir.h"

namespace soundtest {

constexpr u32 kFrameSamples = sounddata::kRate / 60;

// The data set, written once for the test program.
inline const std::string& DataSet() {
  static vrtest::TempDir dir{"sound"};
  static const bool written = [] {
    std::string error;
    EXPECT_TRUE(sounddata::write(dir.path(), error)) << error;
    return true;
  }();
  (void)written;
  return dir.path();
}

inline void WriteFile(const std::string& name, const std::vector<u8>& bytes) {
  FILE* f = std::fopen((DataSet() + "/data/osq/" + name).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Root-mean-square of one port (six interleaved per frame) over a range of
// frames, as a share of a full-scale tone of the data set's amplitude.
inline double PortGain(const std::vector<s16>& mix, int port, size_t first, size_t count) {
  double sum = 0;
  for (size_t i = first; i < first + count; i++) {
    const double v = mix[i * vexa::kPortCount + static_cast<size_t>(port)];
    sum += v * v;
  }
  return std::sqrt(sum / static_cast<double>(count)) / (sounddata::kAmplitude / std::sqrt(2.0));
}

class Rig {
 public:
  // Framework 0 gives the middleware its threads; the mixer then runs on
  // its own clock unless the output asks for the manual one.
  explicit Rig(vexa::OutputSettings output = vexatest::Manual(), s32 framework = OSQM_FRAMEWORK_NOTHRD)
      : m_manual(output.clock == vexa::ClockKind::Manual && framework == OSQM_FRAMEWORK_NOTHRD) {
    const std::string& root = DataSet();
    EXPECT_TRUE(vexa::Configure(output));
    m_files = std::make_unique<vrtest::FileLayer>(root.c_str(), framework);
    EXPECT_TRUE(m_files->isReady());
    g_pFNScene = &scene;
    adv.m_bPreparing = true;
    pAdvLoop = &adv;
    g_bContinuePause = false;
    main.m_pCameraManager = new acpCameraManager;
    main.m_pCameraManager->init();
    g_pAcpMain = &main;
    *g_dbgConsole.getDebugOutFlag() = true;
  }
  ~Rig() {
    vrbSoundFinish();
    *g_dbgConsole.getDebugOutFlag() = false;
    g_pAcpMain = nullptr;
    delete main.m_pCameraManager;
    pAdvLoop = nullptr;
    g_pFNScene = nullptr;
    g_bContinuePause = false;
    m_files.reset();
    vexa::ResetConfiguration();
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // One game frame of sound, the disk reads settled so that what the next
  // frame sees never depends on the disk worker's timing; then 1/60 s of
  // the mix (kept when asked). With the game's threads the frame only
  // yields a moment to them.
  void frame(bool keep = false) {
    vrbSoundExec();
    if (!m_manual) {
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      return;
    }
    for (int i = 0; i < 100000 && OSQSTM_GetNumBusy() > 0; i++) {
      sched_yield();
      OSQT_ExecFsSvr();
    }
    std::vector<s16> out(static_cast<size_t>(kFrameSamples) * vexa::kPortCount);
    vexa::RenderFrames(kFrameSamples, out.data());
    if (keep) mix.insert(mix.end(), out.begin(), out.end());
  }
  bool manual() const { return m_manual; }
  void frames(int n, bool keep = false) {
    for (int i = 0; i < n; i++) frame(keep);
  }
  // Starts the sound and waits for the cue sheets: the frames it took.
  int start() {
    EXPECT_EQ(vrbSoundInit(), 1);
    int n = 0;
    while (vrbAudio_check_load_csb() && n < 1000) {
      frame();
      n++;
    }
    return n;
  }
  // The shell's way down: deletion until it is done, then the finish.
  int shutdown() {
    int n = 1;
    while (vrbAudio_delete_csb_data() != 1 && n < 1000) {
      frame();
      n++;
    }
    vrbSoundFinish();
    return n;
  }

  vrbFNScene scene;
  usrAdvLoop adv;
  acpMain main;
  vrtest::ConsoleCapture console;
  std::vector<s16> mix;  // six interleaved ports per frame

 private:
  bool m_manual;
  std::unique_ptr<vrtest::FileLayer> m_files;
};

}  // namespace soundtest
