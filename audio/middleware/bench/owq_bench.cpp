// The OWQ decoder: 24 kHz mono speech through the stream-joint driver (bit
// reader, frame decoder, synthesis) into an output ring, as a multiple of
// real time; and the synthesis of one granule (three calls of 32 samples).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/middleware/formats/owq_tab.h"
#include "audio/middleware/formats/owqenc/owqenc.h"
#include "audio/middleware/owq.h"
#include "audio/middleware/sj.h"

namespace {

constexpr s32 kRate = 24000;
constexpr s32 kSeconds = 4;

std::vector<u8> Speech() {
  std::vector<s16> pcm(kRate * kSeconds);
  for (size_t i = 0; i < pcm.size(); i++)
    pcm[i] = (s16)(6000 * std::sin(i * 0.11) * std::sin(i * 0.0021) + 1500 * std::sin(i * 0.73));
  owqenc::Params p;
  p.sfreq = kRate;
  std::vector<u8> out;
  std::string error;
  owqenc::encode(p, pcm.data(), (s32)pcm.size(), out, error);
  return out;
}

void BM_OwqDecode24k(benchmark::State& state) {
  SJMEM_Init();
  SJRBF_Init();
  OWQSJD_Init();
  std::vector<u8> file = Speech();
  std::vector<u8> out_mem(16384 + 192), work(OWQ_WORK_SIZE);
  SJ out = SJRBF_Create(out_mem.data(), 16384, 192);
  s64 samples = 0;
  for (auto _ : state) {
    SJ in = SJMEM_Create(file.data(), (s32)file.size());
    OWQSJD h = OWQSJD_Create(in, 1, &out, work.data(), (s32)work.size());
    OWQSJD_Start(h);
    while (OWQSJD_GetStat(h) != OWQSJD_STAT_END) {
      OWQSJD_ExecHndl(h);
      SJ_CK ck;
      SJ_GetChunk(out, SJ_LIN_DATA, 1 << 20, &ck);
      if (ck.len > 0) SJ_PutChunk(out, SJ_LIN_FREE, &ck);
    }
    samples += OWQSJD_GetDecNumSmpl(h);
    OWQSJD_Destroy(h);
    SJ_Destroy(in);
  }
  state.counters["x_realtime"] = benchmark::Counter((double)samples / kRate, benchmark::Counter::kIsRate);
  SJ_Destroy(out);
  OWQSJD_Finish();
  SJRBF_Finish();
  SJMEM_Finish();
}
BENCHMARK(BM_OwqDecode24k)->Unit(benchmark::kMillisecond);

void BM_OwqSynthesisGranule(benchmark::State& state) {
  OWQSBF_Init();
  OWQSBF_CH ch{};
  owqsbf_Reset(&ch);
  s16 sb[3][OWQ_NSUBBAND], out[OWQ_GRANULE_SMPL];
  for (s32 s = 0; s < 3; s++)
    for (s32 k = 0; k < OWQ_NSUBBAND; k++) sb[s][k] = (s16)((k * 977 + s * 131) % 8000 - 4000);
  for (auto _ : state) {
    for (s32 s = 0; s < 3; s++) owqsbf_Synthesize(&ch, sb[s], out + OWQ_NSUBBAND * s);
    benchmark::DoNotOptimize(out);
  }
  OWQSBF_Finish();
}
BENCHMARK(BM_OwqSynthesisGranule)->Unit(benchmark::kNanosecond);

}  // namespace
