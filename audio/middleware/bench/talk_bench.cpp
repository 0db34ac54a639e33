// The decode-and-mix path of the talk handles: 48 kHz stereo OSQ streams
// in memory through the talk handles, their decoders, output channels and
// renderers, and the platform's software mixer into the null sink on the
// manual clock. One iteration is one handle server pass and 1/30 s of the
// mix, so "x_realtime" is the multiple of real time and "core_share" the
// share of one core each second of audio takes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/middleware/bench/bench_stream.h"
#include "audio/middleware/osqt.h"
#include "audio/platform/vexa_output.h"

namespace {

constexpr s32 kWork = 143844;
constexpr u32 kFramesPerPass = 48000 / OSQT_DEF_SVR_FREQ;
constexpr double kSecondsPerPass = 1.0 / OSQT_DEF_SVR_FREQ;

void BM_TalkStreams(benchmark::State& state) {
  const s32 n = (s32)state.range(0);
  vexa::OutputSettings settings;
  settings.sink = vexa::SinkKind::Null;
  settings.clock = vexa::ClockKind::Manual;
  vexa::Configure(settings);
  VEXAAPI_Init();
  OSQT_Init();
  const std::vector<u8> file = osqbench::StereoStream(8);
  std::vector<std::vector<u8>> work((size_t)n, std::vector<u8>(kWork));
  std::vector<OSQT> talks;
  for (s32 i = 0; i < n; i++) {
    talks.push_back(OSQT_Create(2, work[(size_t)i].data(), kWork));
    OSQT_StartMem2(talks.back(), file.data(), (s32)file.size());
  }
  for (auto _ : state) {
    OSQT_ExecServer();
    vexa::RenderFrames(kFramesPerPass);
    state.PauseTiming();
    for (OSQT h : talks)
      if (OSQT_IsCompleted(h)) OSQT_StartMem2(h, file.data(), (s32)file.size());
    state.ResumeTiming();
  }
  s32 playing = 0;
  for (OSQT h : talks) playing += OSQT_GetStat(h) == OSQT_STAT_PLAYING;
  state.counters["playing"] = playing;
  state.counters["x_realtime"] =
      benchmark::Counter(kSecondsPerPass * (double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["core_share"] = benchmark::Counter(kSecondsPerPass * (double)state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (OSQT h : talks) OSQT_Destroy(h);
  OSQT_Finish();
  VEXAAPI_Exit();
  vexa::ResetConfiguration();
}
BENCHMARK(BM_TalkStreams)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
