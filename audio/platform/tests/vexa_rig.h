// The platform audio library started for one test, and small helpers to make
// buffers and look at the mix.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/platform/vexa_mix.h"
#include "audio/platform/vexa_output.h"
#include "audio/platform/vexa_wav.h"
#include "base/platform/Platform.h"
#include "testkit/TempDir.h"

namespace vexatest {

// Manual clock, call log on, the given sink.
inline vexa::OutputSettings Manual(vexa::SinkKind sink = vexa::SinkKind::Null, std::string path = "") {
  vexa::OutputSettings s;
  s.sink = sink;
  s.path = std::move(path);
  s.clock = vexa::ClockKind::Manual;
  s.callLog = true;
  return s;
}

// Starts the library with the given settings (manual clock and null sink
// unless changed) and stops it at the end of the test.
class Rig {
 public:
  explicit Rig(vexa::OutputSettings settings = Manual()) {
    EXPECT_TRUE(vexa::Configure(settings));
    EXPECT_EQ(VEXAAPI_Init(), 0);
  }
  ~Rig() {
    VEXAAPI_Exit();
    vexa::ResetConfiguration();
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Creates a buffer over the given samples (copied into library memory).
  VEXAHANDLE buffer(const std::vector<s16>& samples, u32 channels, u32 rate) {
    TIRVANBUFFERCONFIG config = {-1, rate, VEXAAPI_FORMAT_S16, channels, 0, 0,
                                 (u32)(samples.size() * 2), 0, nullptr};
    VEXAHANDLE h = nullptr;
    EXPECT_EQ(VEXAAPI_CreateBuffer(&config, nullptr, 1, &h), 0);
    if (h != nullptr) std::copy(samples.begin(), samples.end(), static_cast<s16*>(config.pMemory));
    return h;
  }

  // Renders frames and returns one port's channel of them.
  static std::vector<s16> port(u32 frames, int port) {
    std::vector<s16> mix = render(frames);
    std::vector<s16> out(frames);
    for (u32 i = 0; i < frames; i++) out[i] = mix[(size_t)i * vexa::kPortCount + port];
    return out;
  }

  static std::vector<s16> render(u32 frames) {
    std::vector<s16> mix((size_t)frames * vexa::kPortCount);
    EXPECT_EQ(vexa::RenderFrames(frames, mix.data()), frames);
    return mix;
  }
};

// A sine of the given frequency, amplitude and length at a sample rate.
inline std::vector<s16> Sine(double hz, double amplitude, u32 frames, u32 rate) {
  std::vector<s16> s(frames);
  for (u32 i = 0; i < frames; i++)
    s[i] = (s16)std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate));
  return s;
}

// The samples of a WAV file the sink wrote (six interleaved ports per frame).
inline std::vector<s16> ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<s16> samples;
  for (size_t at = vexa::kWavHeaderSize; at + 1 < bytes.size(); at += 2)
    samples.push_back(static_cast<s16>(bytes[at] | bytes[at + 1] << 8));
  return samples;
}

inline double Peak(const std::vector<s16>& s, size_t from = 0) {
  double p = 0;
  for (size_t i = from; i < s.size(); i++) p = std::max(p, std::fabs((double)s[i]));
  return p;
}

inline int ZeroCrossings(const std::vector<s16>& s) {
  int n = 0;
  for (size_t i = 1; i < s.size(); i++)
    if ((s[i - 1] < 0) != (s[i] < 0)) n++;
  return n;
}

// Collects what the library reports through the platform's diagnosis.
class Reports {
 public:
  Reports() {
    Texts().clear();
    vud::Platform::setDiagnosisHandler(&Reports::collect);
  }
  ~Reports() { vud::Platform::setDiagnosisHandler(nullptr); }
  const std::vector<std::string>& texts() const { return Texts(); }

 private:
  static std::vector<std::string>& Texts() {
    static std::vector<std::string> texts;
    return texts;
  }
  static void collect(vud::ErrorLevel, const char* message) { Texts().push_back(message); }
};

using vrtest::TempDir;

}  // namespace vexatest
