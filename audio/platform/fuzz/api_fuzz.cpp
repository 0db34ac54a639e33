// Drives the library with call sequences made from the input: any offsets,
// positions, loop points, rates, pitches, envelopes and sends, buffers made
// and destroyed while playing, and mixing in between. AddressSanitizer checks
// that the mixer never reads outside a buffer or after its destruction.
#include <cstddef>
#include <cstring>
#include <vector>

#include "audio/platform/vexa_output.h"

namespace {

class Input {
 public:
  Input(const u8* data, size_t size) : m_data(data), m_size(size) {}
  bool empty() const { return m_pos >= m_size; }
  // Past the end of the input every read gives 0, so a step that starts on the last byte still
  // gets all its arguments.
  u8 byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  u32 word() {
    u32 v = 0;
    for (int i = 0; i < 4; i++) v = v << 8 | byte();
    return v;
  }

 private:
  const u8* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  // The output is configured once per process, before the first VEXAAPI_Init, since Configure is
  // refused while the library runs.
  static bool configured = [] {
    vexa::OutputSettings settings;
    settings.sink = vexa::SinkKind::Null;
    settings.clock = vexa::ClockKind::Manual;
    return vexa::Configure(settings);
  }();
  if (!configured || VEXAAPI_Init() != 0) return 0;
  Input in(data, size);
  VEXAHANDLE handles[4] = {};
  for (int step = 0; step < 128 && !in.empty(); step++) {
    u8 op = in.byte();
    // The top two bits of op pick one of four handles and the low four bits pick the call: 0x8F is
    // handle 2 and a render.
    VEXAHANDLE h = handles[op >> 6];
    switch (op % 16) {
      case 0: {
        // Rates run from 8000 to 97999 and sizes from 0 to 19999 bytes, so empty and odd sizes are
        // tried too. The null memory makes the library allocate the samples.
        TIRVANBUFFERCONFIG config = {-1, 8000 + (in.word() % 90000), VEXAAPI_FORMAT_S16,
                                     1u + (in.byte() & 1), 0, 0, in.word() % 20000, 0, nullptr};
        // h still holds the slot's earlier handle, so the old buffer goes only after its
        // replacement exists.
        if (VEXAAPI_CreateBuffer(&config, nullptr, 1, &handles[op >> 6]) == 0) {
          std::memset(config.pMemory, 0x5A, config.ulSize);
          VEXAAPI_DestroyBuffer(h);
        }
        break;
      }
      // The handle stays in the array, so later steps also call the library with a destroyed
      // buffer.
      case 1: VEXAAPI_DestroyBuffer(h); break;
      case 2: VEXAAPI_Play(h); break;
      case 3: VEXAAPI_Pause(h); break;
      case 4: VEXAAPI_Stop(h); break;
      case 5: VEXAAPI_SetPlaybackPosition(h, in.word()); break;
      case 6: VEXAAPI_SetStartLoopOffset(h, in.word()); break;
      case 7: VEXAAPI_SetEndLoopOffset(h, in.word()); break;
      case 8: VEXAAPI_SetEndOffset(h, in.word()); break;
      case 9: VEXAAPI_SetLoopState(h, in.byte() & 1); break;
      case 10: VEXAAPI_SetSampleRate(h, in.word()); break;
      case 11: VEXAAPI_SetSynthParam(h, in.byte() % 10, (s32)in.word()); break;
      // The ranges go past the valid ones on purpose of coverage: channel 2, send 7 and route 14
      // are refused.
      case 12: VEXAAPI_SetSendRouting(h, in.byte() % 3, in.byte() % 8, (s32)(in.byte() % 16) - 1); break;
      case 13: VEXAAPI_SetSendLevel(h, in.byte() % 2, in.byte() % 7, in.word()); break;
      case 14: VEXAAPI_SetReleaseState(h, in.byte() & 1); break;
      case 15: vexa::RenderFrames(in.word() % 1200); break;
    }
    VEXAAPI_GetPlaybackPosition(h);
  }
  // One last mix runs over whatever the steps left playing, and the exit then releases buffers
  // that are still live, so the next input starts with none.
  vexa::RenderFrames(256);
  VEXAAPI_Exit();
  return 0;
}
