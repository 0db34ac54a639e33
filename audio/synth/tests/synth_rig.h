// The synthesiser started for one test over a heap of its own, with the
// platform library on a manual clock and its call log, and a clock for the
// frame budget that the test drives.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "audio/platform/tests/vexa_rig.h"
#include "audio/platform/vexa_output.h"
#include "audio/synth/csbbuild/csbbuild.h"
#include "audio/synth/orvau_local.h"

namespace synthtest {

// Every read of the clock advances it by `step` microseconds.
struct TestClock {
  static inline u64 now = 0;
  static inline u64 step = 0;
  static u64 read() { return now += step; }
};

inline std::vector<s32>& Errors() {
  static std::vector<s32> codes;
  return codes;
}
inline std::vector<s32>& Warnings() {
  static std::vector<s32> codes;
  return codes;
}

// The players the voice-cancel callback named, in order.
inline std::vector<_orvauply_obj*>& Cancelled() {
  static std::vector<_orvauply_obj*> players;
  return players;
}

inline OrvAuInitParameter GameParameter(_orvheap_obj* heap) { return {heap, 0, 32, 0x180000, 0, 0}; }

class Heap {
 public:
  explicit Heap(u32 size = 1 << 20) : m_mem(std::malloc(size)), m_heap(orvHeap_Create(m_mem, size)) {}
  ~Heap() { std::free(m_mem); }
  _orvheap_obj* get() const { return m_heap; }

 private:
  void* m_mem;
  _orvheap_obj* m_heap;
};

class Rig {
 public:
  explicit Rig(s32 voices = 32, u32 heapSize = 1 << 20, vexa::OutputSettings output = vexatest::Manual())
      : Rig(WithVoices(voices), heapSize, std::move(output)) {}
  // Any start-up parameter; its heap is the rig's.
  Rig(OrvAuInitParameter prm, u32 heapSize, vexa::OutputSettings output = vexatest::Manual()) : m_heap(heapSize) {
    EXPECT_TRUE(vexa::Configure(output));
    TestClock::now = 0;
    TestClock::step = 0;
    orvau_SetClock(&TestClock::read);
    prm.heap = m_heap.get();
    EXPECT_EQ(orvAu_SetupInitializeParameter_TALLFORGE(&prm), 0);
    m_started = orvAu_Initialize();
    orvAu_SetupErrCallback([](s32 c) { Errors().push_back(c); });
    orvAu_SetupWarningCallback([](s32 c) { Warnings().push_back(c); });
    orvAu_SetupVoiceCancelCallback([](_orvauply_obj* p) { Cancelled().push_back(p); });
    Errors().clear();
    Warnings().clear();
    Cancelled().clear();
    vexa::TakeCalls();
  }
  ~Rig() {
    while (OrvAuInitCounter > 0) orvAu_Finalize();
    orvau_SetClock(nullptr);
    vexa::ResetConfiguration();
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  static OrvAuInitParameter WithVoices(s32 voices) {
    OrvAuInitParameter prm = GameParameter(nullptr);
    prm.voiceCount = voices;
    return prm;
  }

  s32 started() const { return m_started; }
  _orvheap_obj* heap() const { return m_heap.get(); }

  static std::vector<vexa::Call> calls(vexa::CallId id) {
    std::vector<vexa::Call> out;
    for (vexa::Call& c : vexa::TakeCalls())
      if (c.id == id) out.push_back(c);
    return out;
  }

  // The calls logged since the last look, as text, leaving out the status
  // polls of the frame step.
  static std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const vexa::Call& c : vexa::TakeCalls())
      if (c.id != vexa::CallId::GetPlaybackStatus) out.push_back(c.text());
    return out;
  }

  // A sheet's bytes as the cue-sheet builder writes them.
  static std::vector<u8> build(const csbbuild::Sheet& sheet, csbbuild::Layout* layout = nullptr) {
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(csbbuild::build(sheet, bytes, error, layout)) << error;
    return bytes;
  }
  // A sheet loaded on the default heap.
  static _orvaucuesheet_obj* load(const std::vector<u8>& bytes) {
    _orvaucuesheet_obj* s = orvAuCueSheet_Create(nullptr);
    orvAuCueSheet_StartLoadMemory(s, bytes.data(), (s32)bytes.size());
    return s;
  }
  static _orvaucuesheet_obj* load(const csbbuild::Sheet& sheet, csbbuild::Layout* layout = nullptr) {
    return load(build(sheet, layout));
  }

  // A new player on the default heap playing the cue, after the frame step
  // that starts it.
  static _orvauply_obj* play(_orvaucuesheet_obj* sheet, s32 cue) {
    _orvauply_obj* p = orvAuPly_Create(nullptr);
    orvAuPly_PlayCue(p, sheet, cue);
    orvAu_ExecuteMain();
    return p;
  }

  // Frame steps with `frames` of sound mixed before each.
  static void run(s32 steps, u32 frames = 0) {
    for (s32 i = 0; i < steps; i++) {
      if (frames) vexa::RenderFrames(frames);
      orvAu_ExecuteMain();
    }
  }

 private:
  Heap m_heap;
  s32 m_started;
};

}  // namespace synthtest
