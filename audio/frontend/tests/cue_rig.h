// The cue front end's test rig: the platform library on its manual clock
// (null or WAV sink), the synthesiser on a heap of its own, the middleware's
// file access over a temporary directory holding the 91 cue sheets under
// "data/csb/", the front end, and the game state its gates and pans read: a
// sound object, an idle story-scene player, the attract loop preparing a
// game start (so attract sound is on) and a camera manager whose game
// camera stands at the origin looking down -z.
//
// Every sheet holds cues 0x00-0x1F, one-shot tones of 10 ms, and cues
// 0x40-0x47, the same tones looping; each cue a tone of its own.
#pragma once

#include <gtest/gtest.h>

#include <sched.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/frontend/vrb_sound.h"
#include "audio/middleware/osq_stm.h"
#include "audio/middleware/osqm.h"
#include "audio/middleware/osqt.h"
#include "audio/platform/tests/vexa_rig.h"
#include "audio/platform/vexa_wav.h"
#include "audio/synth/csbbuild/csbbuild.h"
#include "audio/synth/orvau.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "game/layout/FNScene.h"
#include "game/presentation/CameraManager.h"
#include "game/screens/AdvLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "testkit/FileLayer.h"
#include "testkit/TempDir.h"

namespace cuetest {

constexpr u32 kToneFrames = 240;  // 10 ms at 24 kHz
constexpr u32 kToneRate = 24000;
constexpr int kOneShotCues = 0x20;
constexpr u32 kLoopCue = 0x40;  // 0x40-0x47 loop
constexpr int kLoopCues = 8;

inline double ToneHz(int sheet, int cue) { return 200.0 + 20.0 * (cue & 0x3F) + 2.0 * sheet; }

inline std::vector<u8> SheetBytes(int sheet) {
  csbbuild::Sheet s;
  for (int cue = 0; cue < kOneShotCues + kLoopCues; cue++) {
    const u32 id = cue < kOneShotCues ? static_cast<u32>(cue) : kLoopCue + static_cast<u32>(cue - kOneShotCues);
    csbbuild::Synth synth;
    synth.rate = kToneRate;
    synth.samples = csbbuild::tone(ToneHz(sheet, static_cast<int>(id)), kToneFrames, kToneRate, 1);
    if (id >= kLoopCue) synth.loopEnd = kToneFrames;
    s.synths.push_back(synth);
    s.cues.push_back({id, static_cast<s32>(s.synths.size() - 1)});
  }
  std::vector<u8> bytes;
  std::string error;
  EXPECT_TRUE(csbbuild::build(s, bytes, error)) << error;
  return bytes;
}

// The 91 sheets' bytes, built once.
inline const std::vector<std::vector<u8>>& Sheets() {
  static const std::vector<std::vector<u8>> sheets = [] {
    std::vector<std::vector<u8>> all;
    for (int n = 0; n < kCueSheetCount; n++) all.push_back(SheetBytes(n));
    return all;
  }();
  return sheets;
}

// The samples of a WAV file the sink wrote: six interleaved ports per frame.
using vexatest::ReadWav;

struct Options {
  vexa::OutputSettings output = vexatest::Manual();
  std::set<int> missing;  // sheets not written
};

class Rig {
 public:
  explicit Rig(Options options = {}) {
    for (int n = 0; n < kCueSheetCount; n++)
      if (!options.missing.count(n)) dir.write(std::string("data/csb/") + csb_data_table[n].name, Sheets()[n]);

    EXPECT_TRUE(vexa::Configure(options.output));
    m_heapMemory.resize(16u << 20);
    OrvAuInitParameter prm = {
        orvHeap_Create(m_heapMemory.data(), static_cast<u32>(m_heapMemory.size())), 0, 32, 0x10000, 0, 0};
    EXPECT_EQ(orvAu_SetupInitializeParameter_TALLFORGE(&prm), 0);
    EXPECT_EQ(orvAu_Initialize(), 0);
    orvAu_SetupErrCallback([](s32 code) { SynthErrors().push_back(code); });
    SynthErrors().clear();
    m_files = std::make_unique<vrtest::FileLayer>(dir.path().c_str(), OSQM_FRAMEWORK_NOTHRD);
    EXPECT_TRUE(m_files->isReady());

    sound = std::make_unique<VRBSound>();
    g_pSound = sound.get();
    g_pFNScene = &scene;
    adv.m_bPreparing = true;
    pAdvLoop = &adv;
    bEvasin = false;
    g_bContinuePause = false;
    main.m_pCameraManager = new acpCameraManager;
    main.m_pCameraManager->init();
    g_pAcpMain = &main;
    *g_dbgConsole.getDebugOutFlag() = true;  // the front end's messages reach the capture
    setSoundEffectPriset(-1, 0.0f);
    vrbAudioInit();
    console.clear();
  }
  ~Rig() {
    vrbAudioFinish();
    *g_dbgConsole.getDebugOutFlag() = false;
    g_pAcpMain = nullptr;
    delete main.m_pCameraManager;
    pAdvLoop = nullptr;
    g_pFNScene = nullptr;
    g_pSound = nullptr;
    sound.reset();
    g_bContinuePause = false;
    setSoundEffectPriset(-1, 0.0f);
    m_files.reset();
    orvAu_Finalize();
    vexa::ResetConfiguration();
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  static std::vector<s32>& SynthErrors() {
    static std::vector<s32> codes;
    return codes;
  }

  // One frame of the sound step after the game's requests: the front end's
  // pass, the middleware's main step, the synthesiser's step; then the disk
  // reads settle so that what the next pass sees never depends on the disk
  // worker's timing.
  static void frame() {
    vrbAudioExec();
    OSQM_ExecMain();
    orvAu_ExecuteMain();
    for (int i = 0; i < 100000 && OSQSTM_GetNumBusy() > 0; i++) {
      sched_yield();
      OSQT_ExecFsSvr();
    }
  }
  static void frames(int n) {
    for (int i = 0; i < n; i++) frame();
  }
  // Loads every sheet present (load list 0); the frames it took.
  static int loadAll() {
    EXPECT_TRUE(vrbAudioSetLoadList(0, 0));
    int n = 0;
    while (vrbAudio_check_load_csb() && n < 1000) {
      frame();
      n++;
    }
    return n;
  }
  // Renders `frames` of the mix (48 kHz); kept in `mix` when asked.
  void render(u32 frames, bool keep = false) {
    std::vector<s16> out(static_cast<size_t>(frames) * vexa::kPortCount);
    vexa::RenderFrames(frames, out.data());
    if (keep) mix.insert(mix.end(), out.begin(), out.end());
  }
  // Renders and steps until no voice plays (bounded).
  void settle() {
    for (int i = 0; i < 200 && orvAu_GetNumPlayingVoice_TALLFORGE() > 0; i++) {
      render(480);
      frame();
    }
  }

  static int handleCount() {
    int n = 0;
    for (AudioHandle* h = test_sound->m_pHandleList; h != nullptr; h = h->m_pNext) n++;
    return n;
  }
  // The newest handle's first player.
  static AUPlayer& newest() { return test_sound->m_pHandleList->m_pPlayer[0]; }

  vrtest::TempDir dir{"cue"};
  std::unique_ptr<VRBSound> sound;  // its channels need the talk library
  vrbFNScene scene;
  usrAdvLoop adv;
  acpMain main;
  vrtest::ConsoleCapture console;
  std::vector<s16> mix;  // six interleaved ports per frame

 private:
  std::vector<u8> m_heapMemory;
  std::unique_ptr<vrtest::FileLayer> m_files;
};

}  // namespace cuetest
