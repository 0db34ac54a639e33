// Loads arbitrary bytes as a cue sheet, looks up every cue of it, then plays
// every cue on two players with moving control values through frame steps
// and a little mixing, and destroys it all: the heap must come back whole.
#include <cstdlib>
#include <vector>

#include "audio/platform/vexa_output.h"
#include "audio/synth/csb_fmt.h"
#include "audio/synth/orvau_local.h"

namespace {

// Cues played per input, so that a sheet of thousands of cues stays quick.
constexpr s32 kMaxPlayed = 64;

_orvheap_obj* Start() {
  vexa::OutputSettings s;
  s.sink = vexa::SinkKind::Null;
  s.clock = vexa::ClockKind::Manual;
  vexa::Configure(s);
  constexpr u32 kHeapSize = 1 << 20;
  static void* area = std::malloc(kHeapSize);
  _orvheap_obj* heap = orvHeap_Create(area, kHeapSize);
  // Voice count 0: every start makes buffers of its sample's length.
  OrvAuInitParameter prm = {heap, 0, 0, 0, 0, 0};
  orvAu_SetupInitializeParameter_TALLFORGE(&prm);
  orvAu_Initialize();
  orvAu_SetMaxProcessingTime_TALLFORGE(6000);
  return heap;
}

void Play(_orvaucuesheet_obj* sheet, _orvauply_obj* const (&players)[2]) {
  static const OrvAuPlyOutputParameter_Obj kLevels = {{0.5f, 0.5f, 0.1f, 0.1f, 0.2f, 1.0f}};
  for (s32 i = 0; sheet->cues && i < sheet->cueCount && i < kMaxPlayed; i++) {
    s32 cue = (s32)csb::load32(sheet->cues + 16 * (size_t)i);
    _orvauply_obj* p = players[i % 2];
    orvAuPly_SetControlIcs(p, i * 37);
    orvAuPly_PlayCue(p, sheet, cue);
    if (i % 3 == 0) orvAuPly_SetDrySendLevel(p, &kLevels);
    orvAu_ExecuteMain();
    orvAuPly_SetControlIcs(p, i * 1009);
    if (i % 4 == 1) orvAuPly_Pause(p, 1);
    if (i % 4 == 3) orvAuPly_Pause(p, 0);
    if (i % 5 == 4) orvAuPly_Stop(p);
    vexa::RenderFrames(64);
    orvAu_ExecuteMain();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static _orvheap_obj* heap = Start();
  if (size > (1u << 19)) return 0;
  std::srand(1);
  _orvaucuesheet_obj* sheet = orvAuCueSheet_Create(nullptr);
  if (!sheet) return 0;
  orvAuCueSheet_StartLoadMemory(sheet, data, (s32)size);
  volatile u32 sum = 0;
  for (s32 i = 0; sheet->cues && i < sheet->cueCount; i++) {
    const u8* synth = orvauCueSheet_FindSynth(sheet, (s32)csb::load32(sheet->cues + 16 * (size_t)i));
    if (synth) sum = sum + synth[0];
  }
  for (s32 cue = 0; cue < 256; cue++)
    if (const u8* synth = orvauCueSheet_FindSynth(sheet, cue)) sum = sum + synth[0];

  _orvauply_obj* const players[2] = {orvAuPly_Create(nullptr), orvAuPly_Create(nullptr)};
  if (players[0] && players[1]) Play(sheet, players);
  for (_orvauply_obj* p : players)
    if (p) orvAuPly_Destroy(p);
  orvAuCueSheet_Destroy(sheet);
  orvAu_ExecuteMain();
  if (orvHeap_DebugGetTotalAllocSize(heap) != ORVHEAP_OBJ_SIZE || orvAu_GetNumPlayingVoice_TALLFORGE() != 0)
    std::abort();
  return 0;
}
