// The mix as a listener hears it: levels, pitch, loops, ends, pauses and
// releases, driven by the manual clock; and the optimised mixer held against
// the plain one.
#include <algorithm>
#include <random>

#include "audio/platform/tests/vexa_rig.h"

namespace mix_test {

using vexatest::Peak;
using vexatest::Rig;
using vexatest::Sine;
using vexatest::ZeroCrossings;

namespace {

constexpr u32 kUnity = VEXAAPI_LEVEL_UNITY;

// A 1 kHz mono sine recorded at 24 kHz, one second.
std::vector<s16> Tone24k() { return Sine(1000, 16000, 24000, 24000); }

}  // namespace

TEST(VexaMix, AttenuationAndSendPickLevelAndPort) {
  Rig rig;
  VEXAHANDLE h = rig.buffer(Tone24k(), 1, 24000);
  ASSERT_EQ(VEXAAPI_SetSynthParam(h, VEXAAPI_PARAM_ATTENUATION, 60), 0);
  ASSERT_EQ(VEXAAPI_SetSendLevel(h, 0, 0, kUnity), 0);
  ASSERT_EQ(VEXAAPI_Play(h), 0);
  std::vector<s16> mix = Rig::render(4800);
  std::vector<s16> fl(4800);
  for (size_t i = 0; i < fl.size(); i++) fl[i] = mix[i * 6];
  // 60 tenths of a decibel: 10^(-0.3) of 16000.
  EXPECT_NEAR(Peak(fl), 16000 * 0.50119, 16000 * 0.005);
  EXPECT_NEAR(ZeroCrossings(fl), 200, 2);
  for (size_t i = 0; i < fl.size(); i++)
    for (int p = 1; p < 6; p++) ASSERT_EQ(mix[i * 6 + p], 0) << "port " << p << " frame " << i;
}

// Voices whose sum passes full scale on a port saturate there, as cues
// sounding together near the riders do on the low-frequency port, which
// takes each of them whole: the samples stop at full scale with the sum's
// sign and never wrap round, while a port that takes them at half level
// follows the sum.
TEST(VexaMix, ASumPastFullScaleSaturatesWithItsSign) {
  Rig rig;
  const std::vector<s16> tone = Sine(1000, 16000, 4800, 48000);
  for (int i = 0; i < 3; i++) {
    VEXAHANDLE h = rig.buffer(tone, 1, 48000);
    ASSERT_EQ(VEXAAPI_SetSendRouting(h, 0, 2, 3), 0);
    ASSERT_EQ(VEXAAPI_SetSendLevel(h, 0, 2, kUnity), 0);
    ASSERT_EQ(VEXAAPI_SetSendLevel(h, 0, 0, kUnity / 2), 0);
    ASSERT_EQ(VEXAAPI_Play(h), 0);
  }
  const std::vector<s16> mix = Rig::render(4800);
  int saturated = 0;
  for (size_t i = 0; i < tone.size(); i++) {
    const double sum = 3.0 * tone[i];
    ASSERT_NEAR(mix[i * 6], sum / 2, 3) << "frame " << i;
    ASSERT_NEAR(mix[i * 6 + 3], std::clamp(sum, -32768.0, 32767.0), 3) << "frame " << i;
    saturated += mix[i * 6 + 3] == 32767 || mix[i * 6 + 3] == -32768;
  }
  EXPECT_GT(saturated, 1000);
}

TEST(VexaMix, PitchOctaveDoublesZeroCrossings) {
  Rig rig;
  VEXAHANDLE h = rig.buffer(Tone24k(), 1, 24000);
  VEXAAPI_SetSendLevel(h, 0, 0, kUnity);
  VEXAAPI_SetSynthParam(h, VEXAAPI_PARAM_PITCH, 1200);
  VEXAAPI_Play(h);
  std::vector<s16> fl = Rig::port(4800, 0);
  EXPECT_NEAR(ZeroCrossings(fl), 400, 2);
  // Twice the speed through the 24 kHz buffer: one source frame per output
  // frame.
  EXPECT_EQ(VEXAAPI_GetPlaybackPosition(h), 4800u * 2);
}

TEST(VexaMix, LoopRepeatsWithoutAStepAcrossTheLoopPoint) {
  Rig rig;
  // 24 frames of lead-in, then ten periods of a 1 kHz sine at 24 kHz as the
  // loop; played at half a frame per output frame, the mix must follow the
  // interpolated sine across every jump from loop end to loop start.
  std::vector<s16> src = Sine(1000, 20000, 24 + 240, 24000);
  VEXAHANDLE h = rig.buffer(src, 1, 24000);
  VEXAAPI_SetStartLoopOffset(h, 24 * 2);
  VEXAAPI_SetEndLoopOffset(h, 264 * 2);
  VEXAAPI_SetLoopState(h, 1);
  VEXAAPI_SetSendLevel(h, 0, 0, kUnity);
  VEXAAPI_Play(h);
  std::vector<s16> fl = Rig::port(2400, 0);
  auto at = [&](u32 i) { return i < 264 ? src[i] : src[24 + (i - 24) % 240]; };
  for (u32 i = 0; i < fl.size(); i++) {
    u32 k = i / 2;
    double expect = (i % 2 == 0) ? at(k) : (at(k) + at(k + 1)) / 2.0;
    ASSERT_NEAR(fl[i], expect, 1.0) << "frame " << i;
  }
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_PLAYING);
}

TEST(VexaMix, EndOffsetStopsAndPauseHolds) {
  Rig rig;
  VEXAHANDLE h = rig.buffer(Sine(500, 8000, 1000, 48000), 1, 48000);
  VEXAAPI_SetEndOffset(h, 500 * 2);
  VEXAAPI_Play(h);
  Rig::render(200);
  ASSERT_EQ(VEXAAPI_Pause(h), 0);
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_PAUSED);
  Rig::render(1000);
  EXPECT_EQ(VEXAAPI_GetPlaybackPosition(h), 200u * 2);
  VEXAAPI_Play(h);
  Rig::render(299);
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_PLAYING);
  Rig::render(1);
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_STOPPED);
  EXPECT_EQ(VEXAAPI_GetPlaybackPosition(h), 500u * 2);
  // Stop keeps the position; Play resumes from it.
  VEXAAPI_SetEndOffset(h, 1000 * 2);
  VEXAAPI_Play(h);
  Rig::render(100);
  VEXAAPI_Stop(h);
  EXPECT_EQ(VEXAAPI_GetPlaybackPosition(h), 600u * 2);
}

TEST(VexaMix, ReleasedLoopEndsWithinMillisecondsAndPlayRestartsIt) {
  Rig rig;
  VEXAHANDLE h = rig.buffer(Sine(1000, 20000, 480, 48000), 1, 48000);
  VEXAAPI_SetLoopState(h, 1);
  VEXAAPI_SetSendLevel(h, 0, 0, kUnity);
  VEXAAPI_Play(h);
  Rig::render(4800);
  ASSERT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_PLAYING);
  VEXAAPI_SetReleaseState(h, 1);
  std::vector<s16> tail = Rig::port(48 * 3, 0);
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_STOPPED);
  EXPECT_LT(Peak(tail, 48), 20000 * 0.02);
  VEXAAPI_SetReleaseState(h, 0);
  VEXAAPI_Play(h);
  Rig::render(4800);
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_PLAYING);
  EXPECT_NEAR(Peak(Rig::port(480, 0)), 20000, 2);
}

TEST(VexaMix, OffsetsAreClampedToTheBuffer) {
  Rig rig;
  VEXAHANDLE h = rig.buffer(Sine(500, 8000, 1000, 48000), 1, 48000);
  // A loop end before the loop start loops over the frame before the end.
  VEXAAPI_SetStartLoopOffset(h, 800 * 2);
  VEXAAPI_SetEndLoopOffset(h, 400 * 2);
  VEXAAPI_SetLoopState(h, 1);
  VEXAAPI_Play(h);
  Rig::render(2000);
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_PLAYING);
  EXPECT_EQ(VEXAAPI_GetPlaybackPosition(h), 399u * 2);
  // Past the buffer: the end, the loop end and the position stop at its size.
  VEXAAPI_SetEndLoopOffset(h, 0xFFFFFFF0u);
  VEXAAPI_SetPlaybackPosition(h, 0x7FFFFFFFu);
  EXPECT_EQ(VEXAAPI_GetPlaybackPosition(h), 1000u * 2);
  Rig::render(10);
  EXPECT_EQ(VEXAAPI_GetPlaybackPosition(h), 810u * 2);
  VEXAAPI_SetLoopState(h, 0);
  VEXAAPI_SetEndOffset(h, 0xFFFFFFFFu);
  Rig::render(190);
  EXPECT_EQ(VEXAAPI_GetPlaybackStatus(h), VEXAAPI_STOPPED);
  EXPECT_EQ(VEXAAPI_GetPlaybackPosition(h), 1000u * 2);
  // An odd byte offset means the frame it falls in.
  VEXAAPI_SetPlaybackPosition(h, 301);
  EXPECT_EQ(VEXAAPI_GetPlaybackPosition(h), 300u);
}

TEST(VexaMix, SampleRateChangeWhilePlayingMovesTheCursorAtTheNewRate) {
  Rig rig;
  VEXAHANDLE h = rig.buffer(std::vector<s16>(96000, 100), 2, 48000);
  VEXAAPI_Play(h);
  Rig::render(480);
  EXPECT_EQ(VEXAAPI_GetPlaybackPosition(h), 480u * 4);
  ASSERT_EQ(VEXAAPI_SetSampleRate(h, 24000), 0);
  Rig::render(480);
  EXPECT_EQ(VEXAAPI_GetPlaybackPosition(h), 720u * 4);
  EXPECT_NE(VEXAAPI_SetSampleRate(h, 0), 0);
}

// Random voices, rates, pitches, levels, envelopes and loops: the optimised
// mixer must produce the plain mixer's samples and leave the voices where the
// plain one leaves them.
TEST(VexaMix, OptimisedMixerEqualsPlainMixer) {
  std::mt19937 rng(7);
  size_t sounding = 0;
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 24; round++) {
    std::vector<std::vector<s16>> memory;
    std::vector<vexa::Voice> voices(pick(1, 12));
    for (vexa::Voice& v : voices) {
      v.ulChannels = pick(1, 2);
      v.ulFrames = pick(1, 3000);
      memory.emplace_back((size_t)v.ulFrames * v.ulChannels);
      for (s16& s : memory.back()) s = (s16)pick(-32768, 32767);
      v.pSamples = memory.back().data();
      v.status = pick(0, 5) == 0 ? VEXAAPI_PAUSED : VEXAAPI_PLAYING;
      v.ulRate = pick(0, 3) == 0 ? 48000 : pick(8000, 96000);
      v.lPitch = pick(0, 3) == 0 ? 0 : pick(-2400, 2400);
      v.lAttenuation = pick(0, 200);
      v.bLoop = pick(0, 1);
      v.ulLoopStart = pick(0, v.ulFrames);
      v.ulLoopEnd = pick(0, v.ulFrames);
      v.ulEnd = pick(0, v.ulFrames);
      v.ullCursor = (u64)pick(0, v.ulFrames) << 32;
      v.ulChannelVolume[0] = pick(0, 1) ? kUnity : (u32)rng();
      v.ulChannelVolume[1] = (u32)rng();
      vexa::DefaultSends(v);
      for (auto& channel : v.sends)
        for (vexa::Send& s : channel) {
          static const s32 kRoutes[] = {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, VEXAAPI_ROUTE_NONE};
          s.lRoute = kRoutes[pick(0, 10)];
          s.ulLevel = pick(0, 2) == 0 ? 0 : pick(0, 1) ? kUnity : (u32)rng();
        }
      v.envParams = {pick(-12000, -3000), pick(-12000, -3000), pick(-12000, -4000),
                     pick(-12000, -2000), pick(0, 600), pick(-12000, -3000)};
      vexa::EnvelopeStart(v.env, v.envParams);
      if (pick(0, 3) == 0) vexa::EnvelopeRelease(v.env, v.envParams);
    }
    vexa::MixParams params;
    params.fIoGain[0] = pick(0, 1) ? 1.0f : vexa::LevelGain((u32)rng());
    vexa::FxState fxFast, fxPlain;
    ASSERT_TRUE(vexa::FxInit(fxFast));
    ASSERT_TRUE(vexa::FxInit(fxPlain));
    fxFast.lPreset = fxPlain.lPreset = pick(0, 25);
    std::vector<vexa::Voice> plain = voices;
    std::vector<vexa::Voice*> fastList, plainList;
    for (size_t i = 0; i < voices.size(); i++) {
      fastList.push_back(&voices[i]);
      plainList.push_back(&plain[i]);
    }
    u32 frames = pick(1, 2000);
    std::vector<s16> a((size_t)frames * 6), b((size_t)frames * 6);
    vexa::MixFast(fastList.data(), fastList.size(), params, fxFast, frames, a.data());
    vexa::MixPlain(plainList.data(), plainList.size(), params, fxPlain, frames, b.data());
    ASSERT_EQ(a, b) << "round " << round;
    sounding += a.size() - std::count(a.begin(), a.end(), 0);
    for (size_t i = 0; i < voices.size(); i++) {
      EXPECT_EQ(voices[i].ullCursor, plain[i].ullCursor) << "round " << round << " voice " << i;
      EXPECT_EQ(voices[i].status, plain[i].status) << "round " << round << " voice " << i;
    }
    vexa::FxFree(fxFast);
    vexa::FxFree(fxPlain);
  }
  EXPECT_GT(sounding, 10000u);
}

}  // namespace mix_test
