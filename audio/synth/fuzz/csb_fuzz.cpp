// Loads arbitrary bytes as a cue sheet and looks up every cue of it.
#include <cstdlib>
#include <vector>

#include "audio/platform/vexa_output.h"
#include "audio/synth/csb_fmt.h"
#include "audio/synth/orvau_local.h"

namespace {

_orvheap_obj* Start() {
  vexa::OutputSettings s;
  s.sink = vexa::SinkKind::Null;
  s.clock = vexa::ClockKind::Manual;
  vexa::Configure(s);
  constexpr u32 kHeapSize = 1 << 20;
  static void* area = std::malloc(kHeapSize);
  _orvheap_obj* heap = orvHeap_Create(area, kHeapSize);
  OrvAuInitParameter prm = {heap, 0, 0, 0, 0, 0};
  orvAu_SetupInitializeParameter_TALLFORGE(&prm);
  orvAu_Initialize();
  return heap;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  static _orvheap_obj* heap = Start();
  if (size > (1u << 19)) return 0;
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
  orvAuCueSheet_Destroy(sheet);
  if (orvHeap_DebugGetTotalAllocSize(heap) != ORVHEAP_OBJ_SIZE) std::abort();
  return 0;
}
