// OSQ decoding through the base decoder and encoding with osqenc, as
// multiples of real time (the "realtime" counter: seconds of sound per
// second), on 10 s of a swept sine at 48 kHz.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "audio/middleware/formats/osq_adpcm_plain.h"
#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/middleware/formats/tests/osqb_drive.h"
#include "audio/middleware/formats/tests/pcm_writers.h"

namespace {

// Measures decoding and encoding on one cached test signal. source() supplies the samples and
// encoded() the file made from them; both are called ahead of the timed loops, so their cost is
// not counted. One benchmark drives a decoder handle, one the bare block decoders, one the
// encoder, and each ends in realtime(). The argument is the channel count and also picks the cache
// slot, so it must be 1 or 2.
constexpr s32 kRate = 48000;
constexpr s32 kSeconds = 10;

const std::vector<s16>& source(s32 nch) {
  static std::vector<s16> pcm[2] = {osq_test::sweep(kRate, 1, kRate * kSeconds, 40, 16000, 20000),
                                    osq_test::sweep(kRate, 2, kRate * kSeconds, 40, 16000, 20000)};
  return pcm[nch - 1];
}

const std::vector<u8>& encoded(s32 nch, osqenc::Layout* lay = nullptr) {
  static std::vector<u8> files[2];
  static osqenc::Layout layouts[2];
  std::vector<u8>& f = files[nch - 1];
  // Empty means not yet encoded. The layout is cached even when lay is null, so a later caller can
  // still get it.
  if (f.empty()) {
    osqenc::Params p;
    p.sfreq = kRate;
    p.nch = nch;
    std::string error;
    osqenc::encode(p, source(nch).data(), kRate * kSeconds, f, error, &layouts[nch - 1]);
  }
  if (lay) *lay = layouts[nch - 1];
  return f;
}

void realtime(benchmark::State& state) {
  // Call after the timed loop, when the iteration count is final. 50 iterations are 500 seconds of
  // sound; done in 2 s they give 250.
  state.counters["realtime"] = benchmark::Counter((double)state.iterations() * kSeconds, benchmark::Counter::kIsRate);
}

// The stream-joint decoder's way: header, then runs into an 8192-sample ring.
void BM_OsqbExecHndl48k(benchmark::State& state) {
  const s32 nch = (s32)state.range(0);
  const std::vector<u8>& file = encoded(nch);
  OSQB_Init();
  for (auto _ : state) {
    // A new ring and handle per iteration carry no state over; their setup is timed too.
    osq_test::Ring ring;
    OSQB h = OSQB_Create(2, ring.buf.data(), osq_test::kRingSmpl, osq_test::kRingStride);
    osq_test::decodeAll(h, ring, file, 1 << 20, false);
    benchmark::DoNotOptimize(ring.buf.data());
    OSQB_Destroy(h);
  }
  OSQB_Finish();
  realtime(state);
}
BENCHMARK(BM_OsqbExecHndl48k)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The block decoders alone, optimised and plain, into one flat buffer.
template <bool Plain>
void BM_BlockDecode48k(benchmark::State& state) {
  const s32 nch = (s32)state.range(0);
  osqenc::Layout lay{};
  const std::vector<u8>& file = encoded(nch, &lay);
  const u8* blocks = file.data() + lay.hdrlen;
  // Sized for mono. Stereo splits the blocks between the planes: 1000 blocks fill 500 x 32 = 16000
  // of each plane's 32000 samples.
  std::vector<s16> out0((size_t)lay.nblocks * 32), out1(out0.size());
  for (auto _ : state) {
    // A complete run stores its histories and key state back, so each iteration needs a fresh
    // state.
    OSQ_ADPCM_STATE st{};
    OSQ_GetCoefficient(500, kRate, &st.k1, &st.k2);
    if constexpr (Plain) {
      if (nch == 1)
        osq_plain::decodeMono(&st, blocks, lay.nblocks, out0.data());
      else
        osq_plain::decodeStereo(&st, blocks, lay.nblocks, out0.data(), out1.data(), false);
    } else {
      if (nch == 1)
        OSQ_DecodeMono4(&st, blocks, lay.nblocks, out0.data());
      else
        OSQ_DecodeSte4AsSte(&st, blocks, lay.nblocks, out0.data(), out1.data());
    }
    benchmark::DoNotOptimize(out0.data());
    benchmark::DoNotOptimize(out1.data());
  }
  realtime(state);
}
BENCHMARK_TEMPLATE(BM_BlockDecode48k, false)->Name("BM_BlockDecode48k")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_BlockDecode48k, true)->Name("BM_BlockDecodePlain48k")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Osqenc48k(benchmark::State& state) {
  const s32 nch = (s32)state.range(0);
  const std::vector<s16>& pcm = source(nch);
  osqenc::Params p;
  p.sfreq = kRate;
  p.nch = nch;
  for (auto _ : state) {
    // Starts empty each time, so growing the output is part of the measurement.
    std::vector<u8> out;
    std::string error;
    osqenc::encode(p, pcm.data(), kRate * kSeconds, out, error);
    benchmark::DoNotOptimize(out.data());
  }
  realtime(state);
}
BENCHMARK(BM_Osqenc48k)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
