// One talk-handle server pass of the playback path: 16 stream-joint
// decoders over stereo OSQ streams, their 16 PCM output channels and
// renderers moving the samples into platform buffers. The platform's mix
// (its own thread on a cabinet) and the refilling of the input rings run
// outside the timed part.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/middleware/bench/bench_stream.h"
#include "audio/middleware/osqrna.h"
#include "audio/middleware/osqsjd.h"
#include "audio/middleware/sj.h"
#include "audio/platform/vexa_output.h"

namespace {

constexpr s32 kHandles = 16;
constexpr s32 kInRing = 64 * 2048;
constexpr s32 kInExtra = 36;
constexpr s32 kOutRing = 16384;
constexpr s32 kOutExtra = 192;
constexpr u32 kFramesPerPass = 48000 / 30;

struct Handle {
  std::vector<u8> in_mem = std::vector<u8>(kInRing + kInExtra);
  std::vector<u8> out_mem = std::vector<u8>(2 * (kOutRing + kOutExtra));
  SJ in = nullptr;
  SJ out[2] = {};
  OSQSJD sjd = nullptr;
  OSQRNA rna = nullptr;
  size_t at = 0;

  void open() {
    in = SJRBF_Create(in_mem.data(), kInRing, kInExtra);
    out[0] = SJRBF_Create(out_mem.data(), kOutRing, kOutExtra);
    out[1] = SJRBF_Create(out_mem.data() + kOutRing + kOutExtra, kOutRing, kOutExtra);
    sjd = OSQSJD_Create(in, 2, out);
    OSQSJD_SetMaxDecSmpl(sjd, 2 * kFramesPerPass);
    rna = OSQRNA_Create(out, 2);
    OSQRNA_SetOutVol(rna, -60);
    OSQRNA_SetOutPan(rna, 0, -15);
    OSQRNA_SetOutPan(rna, 1, 15);
  }
  // Refills the input ring; a finished stream starts again from empty
  // rings, as a talk handle starts.
  void feed(const std::vector<u8>& file) {
    if (OSQSJD_GetStat(sjd) != OSQSJD_STAT_EXEC && OSQSJD_GetStat(sjd) != OSQSJD_STAT_PREP) {
      OSQRNA_SetPlaySw(rna, 0);
      for (SJ sj : {in, out[0], out[1]}) SJ_Reset(sj);
      at = 0;
      OSQSJD_Start(sjd);
      OSQRNA_SetPlaySw(rna, 1);
    }
    for (;;) {
      SJ_CK ck;
      SJ_GetChunk(in, SJ_LIN_FREE, (s32)(file.size() - at), &ck);
      if (ck.len <= 0) {
        SJ_UngetChunk(in, SJ_LIN_FREE, &ck);
        return;
      }
      std::copy(file.begin() + (std::ptrdiff_t)at, file.begin() + (std::ptrdiff_t)at + ck.len, ck.data);
      at += (size_t)ck.len;
      SJ_PutChunk(in, SJ_LIN_DATA, &ck);
    }
  }
};

void BM_PlaybackServerPass16(benchmark::State& state) {
  vexa::OutputSettings settings;
  settings.sink = vexa::SinkKind::Null;
  settings.clock = vexa::ClockKind::Manual;
  vexa::Configure(settings);
  VEXAAPI_Init();
  SJRBF_Init();
  OSQSJD_Init();
  OSQRNA_Init();
  const std::vector<u8> file = osqbench::StereoStream(4);
  std::vector<Handle> handles(kHandles);
  for (s32 i = 0; i < kHandles; i++) handles[i].open();
  for (auto _ : state) {
    state.PauseTiming();
    for (s32 i = 0; i < kHandles; i++) handles[i].feed(file);
    vexa::RenderFrames(kFramesPerPass);
    state.ResumeTiming();
    OSQSJD_ExecServer();
    OSQRNA_ExecServer();
  }
  s32 playing = 0;
  for (s32 i = 0; i < kHandles; i++) playing += OSQRNA_GetStat(handles[i].rna) == 2;
  state.counters["playing"] = playing;
  for (s32 i = 0; i < kHandles; i++) {
    OSQRNA_Destroy(handles[i].rna);
    OSQSJD_Destroy(handles[i].sjd);
    SJ_Destroy(handles[i].in);
    SJ_Destroy(handles[i].out[0]);
    SJ_Destroy(handles[i].out[1]);
  }
  OSQRNA_Finish();
  OSQSJD_Finish();
  SJRBF_Finish();
  VEXAAPI_Exit();
  vexa::ResetConfiguration();
}
BENCHMARK(BM_PlaybackServerPass16)->Unit(benchmark::kMicrosecond);

}  // namespace
