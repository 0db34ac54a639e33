// The game's heaviest mix: 32 mono voices at other rates (resampled) with
// envelopes, and 16 stereo looping buffers, into six ports and the effect
// buses, slot 0's reverb running. "realtime" is seconds of sound mixed per
// second on one core.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/platform/vexa_mix.h"

namespace {

// 4800 frames are a tenth of a second at the mix rate of 48000 Hz, so one iteration mixes 0.1 s of
// sound.
constexpr u32 kFrames = 4800;

struct Scene {
  std::vector<std::vector<s16>> memory;
  std::vector<vexa::Voice> voices;
  std::vector<vexa::Voice*> list;
  vexa::FxState fx;

  Scene() {
    static const u32 kRates[] = {22050, 32000, 44100, 24000, 11025, 16000};
    u32 seed = 3;
    // The fixed seed gives the same noise on every run, so results can be compared. Samples take
    // the upper 16 bits, because the low bits of such a generator repeat after short periods.
    auto next = [&] { return seed = seed * 1664525 + 1013904223; };
    for (int i = 0; i < 48; i++) {
      bool mono = i < 32;
      vexa::Voice v;
      v.ulChannels = mono ? 1 : 2;
      v.ulFrames = mono ? 48000 + i * 100 : 16384;
      memory.emplace_back((size_t)v.ulFrames * v.ulChannels);
      for (s16& s : memory.back()) s = (s16)(next() >> 16);
      v.pSamples = memory.back().data();
      v.status = VEXAAPI_PLAYING;
      v.bLoop = true;
      v.ulLoopEnd = v.ulFrames;
      v.ulEnd = v.ulFrames;
      vexa::DefaultSends(v);
      if (mono) {
        v.ulRate = kRates[i % 6];
        v.lPitch = (i % 7) * 50 - 150;
        v.lAttenuation = i * 5;
        v.envParams = {-12000, -6000, -5000, -3000, 60, -3000};
        v.sends[0][0].ulLevel = 0x9FFFFFFF;
        v.sends[0][1].ulLevel = 0x5FFFFFFF;
        // The routes run over ports 2 to 5 as i grows, so the mono voices together with sends 0
        // and 1 reach all six ports.
        v.sends[0][2] = {(s32)(2 + i % 4), 0x3FFFFFFF};
        v.sends[0][3] = {10, 0x1FFFFFFF};
      } else {
        v.sends[0][0].ulLevel = VEXAAPI_LEVEL_UNITY;
        v.sends[1][1].ulLevel = VEXAAPI_LEVEL_UNITY;
        v.sends[0][2] = {10, 0x0FFFFFFF};
      }
      vexa::EnvelopeStart(v.env, v.envParams);
      voices.push_back(v);
    }
    // The pointers are taken only once voices is complete: an earlier push_back could move the
    // array and leave them dangling.
    for (vexa::Voice& v : voices) list.push_back(&v);
    vexa::FxInit(fx);
  }
  ~Scene() { vexa::FxFree(fx); }
};

template <bool Plain>
void BM_Mix(benchmark::State& state) {
  // The scene is built outside the timed loop and lives through all iterations. Its voices loop,
  // so none of them runs out and the load stays the same.
  Scene scene;
  vexa::MixParams params;
  std::vector<s16> out((size_t)kFrames * vexa::kPortCount);
  for (auto _ : state) {
    if (Plain)
      vexa::MixPlain(scene.list.data(), scene.list.size(), params, scene.fx, kFrames, out.data());
    else
      vexa::MixFast(scene.list.data(), scene.list.size(), params, scene.fx, kFrames, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  // For example, 100 iterations mix 480000 frames, which is 10 s of sound; if they took 0.5 s the
  // counter shows 20.
  state.counters["realtime"] =
      benchmark::Counter((double)state.iterations() * kFrames / vexa::kMixRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix<false>)->Name("BM_MixOptimised");
BENCHMARK(BM_Mix<true>)->Name("BM_MixPlain");

}  // namespace

BENCHMARK_MAIN();
