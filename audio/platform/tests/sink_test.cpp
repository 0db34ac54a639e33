// The sinks: the WAV file read back byte by byte, the unity path through it,
// and the paced sinks following their clock.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "audio/platform/tests/vexa_rig.h"
#include "audio/platform/sink.h"
#include "audio/platform/vexa_wav.h"

namespace sink_test {

using vexatest::Rig;
using vexatest::Sine;
using vexatest::TempDir;

namespace {

constexpr u32 kUnity = VEXAAPI_LEVEL_UNITY;

std::vector<u8> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

u32 Le32(const std::vector<u8>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (u32)b[at + 3] << 24;
}
u16 Le16(const std::vector<u8>& b, size_t at) { return (u16)(b[at] | b[at + 1] << 8); }
s16 Sample(const std::vector<u8>& b, u32 frame, int channel) {
  return (s16)Le16(b, vexa::kWavHeaderSize + (size_t)frame * 12 + channel * 2);
}

}  // namespace

// A short run into the WAV sink: every header field, the channel mask, and
// the samples, where a 48 kHz buffer at unity everywhere comes out unchanged
// and sends 0..5 land in the file's channels in port order.
TEST(VexaSink, WavFileReadsBackInPortOrderAndUnityIsBitExact) {
  TempDir dir;
  std::string path = dir.file("mix.wav");
  std::vector<s16> noise(4000);
  u32 seed = 1;
  for (s16& s : noise) s = (s16)((seed = seed * 1103515245 + 12345) >> 16);
  {
    Rig rig(vexatest::Manual(vexa::SinkKind::Wav, path));
    ASSERT_EQ(vexa::ActiveSink(), "wav");
    VEXAAPI_SetIOVolume(0, kUnity);
    VEXAAPI_SetIOVolume(1, kUnity);
    VEXAHANDLE h = rig.buffer(noise, 1, 48000);
    VEXAAPI_SetChannelVolume(h, 0, kUnity);
    // Send k to port k; ports 2..5 at 1/2, 1/4, 1/8, 1/16 of the level.
    for (int send = 0; send < 6; send++) {
      VEXAAPI_SetSendRouting(h, 0, send, send);
      u32 level = send < 2 ? kUnity : (u32)(0x80000000u >> (send - 2));
      VEXAAPI_SetSendLevel(h, 0, send, level);
    }
    VEXAAPI_Play(h);
    vexa::RenderFrames(1000);
    vexa::RenderFrames(3500);
  }
  std::vector<u8> f = ReadFile(path);
  ASSERT_EQ(f.size(), vexa::kWavHeaderSize + 4500u * 12);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
  EXPECT_EQ(Le32(f, 4), f.size() - 8);
  EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le32(f, 16), 40u);
  EXPECT_EQ(Le16(f, 20), 0xFFFE);
  EXPECT_EQ(Le16(f, 22), 6);
  EXPECT_EQ(Le32(f, 24), 48000u);
  EXPECT_EQ(Le32(f, 28), 48000u * 12);
  EXPECT_EQ(Le16(f, 32), 12);
  EXPECT_EQ(Le16(f, 34), 16);
  EXPECT_EQ(Le16(f, 36), 22);
  EXPECT_EQ(Le16(f, 38), 16);
  EXPECT_EQ(Le32(f, 40), 0x3Fu);
  EXPECT_EQ(Le32(f, 44), 1u);  // PCM
  EXPECT_EQ(std::string(f.begin() + 60, f.begin() + 64), "data");
  EXPECT_EQ(Le32(f, 64), 4500u * 12);
  for (u32 i = 0; i < 4500; i++) {
    s16 src = i < noise.size() ? noise[i] : 0;
    ASSERT_EQ(Sample(f, i, 0), src) << "frame " << i;
    ASSERT_EQ(Sample(f, i, 1), src) << "frame " << i;
    for (int port = 2; port < 6; port++) {
      double expect = src * ((double)(0x80000000u >> (port - 2)) / 4294967295.0);
      ASSERT_NEAR(Sample(f, i, port), expect, 1.0) << "frame " << i << " port " << port;
    }
  }
}

// A run killed before its close leaves a file whose header already counts
// every whole second of the mix written so far, never more than the file holds.
TEST(VexaSink, WavHeaderCountsEachSecondBeforeTheClose) {
  TempDir dir;
  std::string path = dir.file("mix.wav");
  Rig rig(vexatest::Manual(vexa::SinkKind::Wav, path));
  ASSERT_EQ(vexa::ActiveSink(), "wav");
  vexa::RenderFrames(1000);
  EXPECT_EQ(Le32(ReadFile(path), 64), 0u);
  vexa::RenderFrames(47000);
  vexa::RenderFrames(24000);
  std::vector<u8> f = ReadFile(path);
  ASSERT_GE(f.size(), vexa::kWavHeaderSize + 48000u * 12);
  EXPECT_EQ(Le32(f, 64), 48000u * 12);
  EXPECT_EQ(Le32(f, 4), vexa::kWavHeaderSize - 8 + 48000u * 12);
}

TEST(VexaSink, UnwritableWavPathFallsBackToNull) {
  vexatest::Reports reports;
  Rig rig(vexatest::Manual(vexa::SinkKind::Wav, "/nonexistent-dir/x.wav"));
  EXPECT_EQ(vexa::ActiveSink(), "null");
  EXPECT_EQ(reports.texts().size(), 1u);
}

// The paced WAV and null sinks run 48000 frames per second of their clock.
TEST(VexaSink, PacedSinksFollowTheirClock) {
  TempDir dir;
  for (vexa::SinkKind kind : {vexa::SinkKind::Null, vexa::SinkKind::Wav}) {
    std::atomic<u64> now{1000000000};
    vexa::OutputSettings settings;
    settings.sink = kind;
    settings.path = dir.file("paced.wav");
    settings.now = [&] { return now.load(); };
    Rig rig(settings);
    VEXAHANDLE h = rig.buffer(std::vector<s16>(48000 * 2 * 3), 2, 48000);
    VEXAAPI_SetLoopState(h, 1);
    VEXAAPI_Play(h);
    auto waitFor = [&](u64 frames) {
      for (int i = 0; i < 5000 && vexa::RenderedFrames() < frames; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return vexa::RenderedFrames();
    };
    now += 1000000000;  // one second
    EXPECT_EQ(waitFor(48000), 48000u);
    EXPECT_EQ(VEXAAPI_GetPlaybackPosition(h), 48000u * 4);
    now += 250000000;  // a quarter more
    EXPECT_EQ(waitFor(60000), 60000u);
    EXPECT_EQ(VEXAAPI_GetPlaybackPosition(h), 60000u * 4);
  }
}

// ALSA's "null" device discards what it is given and touches no hardware: it
// runs the ALSA sink's open, format and write path for real.
TEST(VexaSink, AlsaSinkWritesToAlsasNullDevice) {
  vexa::OutputSettings settings;
  settings.sink = vexa::SinkKind::Alsa;
  settings.device = "null";
  Rig rig(settings);
  if (vexa::ActiveSink() != "alsa") GTEST_SKIP() << "no ALSA null device here";
  VEXAHANDLE h = rig.buffer(Sine(440, 8000, 4800, 48000), 1, 48000);
  VEXAAPI_SetLoopState(h, 1);
  VEXAAPI_SetSendLevel(h, 0, 0, VEXAAPI_LEVEL_UNITY);
  VEXAAPI_Play(h);
  for (int i = 0; i < 5000 && vexa::RenderedFrames() < 4800; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GE(vexa::RenderedFrames(), 4800u);
}

TEST(VexaSink, StereoDownmixFoldsCentreAndRearsAndDropsLowFrequency) {
  // FL, FR, C, LFE, RL, RR
  const s16 six[] = {1000, -1000, 2000, 30000, 4000, 0,      //
                     32000, 0, 32000, 0, 32000, 0,           //
                     0, 0, 0, 32767, 0, 0,                   //
                     -32000, -32000, -32000, 0, -32000, -32000};
  s16 two[8];
  vexa::DownmixStereo(six, 4, two);
  const s16 expect[] = {5243, 414, 32767, 22627, 0, 0, -32768, -32768};
  for (int i = 0; i < 8; i++) EXPECT_EQ(two[i], expect[i]) << i;
}

}  // namespace sink_test
