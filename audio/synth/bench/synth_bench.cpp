// The synthesiser in the game's configuration (32 voices with buffers of
// 0x180000 bytes, no call log, the null sink on the manual clock):
//   - one voice start: the frame step that carries out one queued start, with
//     its sample copy and set-up calls; the pool is full, so each start also
//     takes the oldest voice. "per_budget" is how many such starts fit the
//     game's 6000 us of message processing per frame;
//   - 32 looping voices at assorted rates and pitches mixed by the platform
//     layer; "realtime" is seconds of sound mixed per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "audio/platform/vexa_output.h"
#include "audio/synth/csbbuild/csbbuild.h"
#include "audio/synth/orvau_local.h"

namespace {

constexpr u32 kBudgetUs = 6000;
constexpr u32 kMixFrames = 4800;

class Synth {
 public:
  explicit Synth(const csbbuild::Sheet& sheet) : m_area(std::malloc(kHeapSize)) {
    vexa::OutputSettings s;
    s.sink = vexa::SinkKind::Null;
    s.clock = vexa::ClockKind::Manual;
    vexa::Configure(s);
    OrvAuInitParameter prm = {orvHeap_Create(m_area, kHeapSize), 0, 32, 0x180000, 0, 0};
    orvAu_SetupInitializeParameter_TALLFORGE(&prm);
    orvAu_Initialize();
    orvAu_SetMaxProcessingTime_TALLFORGE(kBudgetUs);
    std::vector<u8> bytes;
    std::string error;
    csbbuild::build(sheet, bytes, error);
    m_sheet = orvAuCueSheet_Create(nullptr);
    orvAuCueSheet_StartLoadMemory(m_sheet, bytes.data(), (s32)bytes.size());
  }
  ~Synth() {
    orvAu_Finalize();
    vexa::ResetConfiguration();
    std::free(m_area);
  }
  _orvaucuesheet_obj* sheet() const { return m_sheet; }

 private:
  static constexpr u32 kHeapSize = 8 << 20;
  void* m_area;
  _orvaucuesheet_obj* m_sheet = nullptr;
};

void BM_VoiceStart(benchmark::State& state) {
  csbbuild::Sheet sheet;
  csbbuild::Synth m;
  m.samples.assign((size_t)state.range(0) / 2, 1000);
  m.loopEnd = (u32)m.samples.size();
  sheet.synths = {m};
  sheet.cues = {{0, 0}};
  Synth synth(sheet);
  _orvauply_obj* p = orvAuPly_Create(nullptr);
  for (int i = 0; i < 32; i++) orvAuPly_PlayCue(p, synth.sheet(), 0);
  orvAu_ExecuteMain();
  for (auto _ : state) {
    state.PauseTiming();
    orvAuPly_PlayCue(p, synth.sheet(), 0);
    state.ResumeTiming();
    orvAu_ExecuteMain();
  }
  state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
  // Iterations x the budget in seconds, over the time they took: starts per
  // budget (shown as a rate).
  state.counters["per_budget"] = benchmark::Counter((double)state.iterations() * kBudgetUs * 1e-6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VoiceStart)->Arg(0x180000)->Arg(0x10000)->Arg(0x1000)->Unit(benchmark::kMicrosecond);

void BM_ThirtyTwoVoicesMixed(benchmark::State& state) {
  static const u16 kRates[] = {22050, 32000, 44100, 24000, 11025, 16000, 48000, 8000};
  csbbuild::Sheet sheet;
  for (u32 i = 0; i < 32; i++) {
    csbbuild::Synth m;
    m.rate = kRates[i % 8];
    m.samples = csbbuild::tone(200 + 37 * i, 9000, m.rate, 1);
    m.loopEnd = 9000;
    m.volume = 0x6000;
    sheet.synths.push_back(m);
    sheet.cues.push_back({i, (s32)i});
  }
  Synth synth(sheet);
  for (s32 i = 0; i < 32; i++) {
    _orvauply_obj* p = orvAuPly_Create(nullptr);
    orvAuPly_SetPitch(p, (i % 7) * 50 - 150);
    orvAuPly_PlayCue(p, synth.sheet(), i);
  }
  orvAu_ExecuteMain();
  if (orvAu_GetNumPlayingVoice_TALLFORGE() != 32) state.SkipWithError("not every voice started");
  for (auto _ : state) benchmark::DoNotOptimize(vexa::RenderFrames(kMixFrames));
  state.counters["realtime"] =
      benchmark::Counter((double)state.iterations() * kMixFrames / 48000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThirtyTwoVoicesMixed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
