// The OWQ decoder: 24 kHz mono speech through the stream-joint driver (bit
// reader, frame decoder, synthesis) into an output ring, as a multiple of
// real time; its anchor, Debian's Layer II decoder (libmpg123) on the very
// same frames into 16-bit mono; and the synthesis of one granule (three calls
// of 32 samples).
#include <benchmark/benchmark.h>
#include <mpg123.h>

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

// The anchor: the frames of the same file (its header and end code left
// out) fed whole to libmpg123 and decoded to the end, a new handle a pass.
void BM_Mpg123SameFrames(benchmark::State& state) {
  const std::vector<u8> file = Speech();
  const std::vector<u8> frames(file.begin() + owqenc::kHeaderLen, file.end() - 4);
  mpg123_init();
  std::vector<u8> buf(65536);
  s64 samples = 0;
  for (auto _ : state) {
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (mh == nullptr) {
      state.SkipWithError("mpg123_new failed");
      break;
    }
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(mh);
    mpg123_format(mh, kRate, MPG123_MONO, MPG123_ENC_SIGNED_16);
    mpg123_open_feed(mh);
    size_t done = 0;
    int r = mpg123_decode(mh, frames.data(), frames.size(), buf.data(), buf.size(), &done);
    for (;;) {
      samples += static_cast<s64>(done / 2);
      if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
      r = mpg123_decode(mh, nullptr, 0, buf.data(), buf.size(), &done);
    }
    mpg123_delete(mh);
  }
  state.counters["x_realtime"] = benchmark::Counter((double)samples / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mpg123SameFrames)->Unit(benchmark::kMillisecond);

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
