// The synthesiser started for one test over a heap of its own, with the
// platform library on a manual clock and its call log, and a clock for the
// frame budget that the test drives.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "audio/platform/tests/vexa_rig.h"
#include "audio/platform/vexa_output.h"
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
  explicit Rig(s32 voices = 32, u32 heapSize = 1 << 20) : m_heap(heapSize) {
    EXPECT_TRUE(vexa::Configure(vexatest::Manual()));
    TestClock::now = 0;
    TestClock::step = 0;
    orvau_SetClock(&TestClock::read);
    OrvAuInitParameter prm = GameParameter(m_heap.get());
    prm.voiceCount = voices;
    EXPECT_EQ(orvAu_SetupInitializeParameter_TALLFORGE(&prm), 0);
    m_started = orvAu_Initialize();
    orvAu_SetupErrCallback([](s32 c) { Errors().push_back(c); });
    orvAu_SetupWarningCallback([](s32 c) { Warnings().push_back(c); });
    Errors().clear();
    Warnings().clear();
  }
  ~Rig() {
    while (OrvAuInitCounter > 0) orvAu_Finalize();
    orvau_SetClock(nullptr);
    vexa::ResetConfiguration();
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  s32 started() const { return m_started; }
  _orvheap_obj* heap() const { return m_heap.get(); }

  static std::vector<vexa::Call> calls(vexa::CallId id) {
    std::vector<vexa::Call> out;
    for (vexa::Call& c : vexa::TakeCalls())
      if (c.id == id) out.push_back(c);
    return out;
  }

 private:
  Heap m_heap;
  s32 m_started;
};

}  // namespace synthtest
