// The talk handles' test rig: the platform library on its manual clock, the
// kit's file access over a temporary directory with framework code 1 (one
// OSQM_ExecMain runs every server class), and helpers to make streams, run
// passes and read the mix.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/middleware/formats/tests/osqb_drive.h"
#include "audio/middleware/osq_stm.h"
#include "audio/middleware/osqm.h"
#include "audio/middleware/osqt.h"
#include "audio/middleware/tests/err_capture.h"
#include "audio/platform/tests/vexa_rig.h"
#include "testkit/FileLayer.h"
#include "testkit/TempDir.h"

namespace talktest {

using Bytes = std::vector<u8>;

// Frames of the platform's mix per server pass: one pass per 1/30 s, the
// handles' default server frequency.
constexpr u32 kFramesPerPass = 48000 / OSQT_DEF_SVR_FREQ;
// The work area of the front end's OSQ channels.
constexpr s32 kGameWork = 143844;

// A stream of nch interleaved channels: a tone per channel, never zero at
// its start so that its first sample is found in the mix.
inline std::vector<s16> Tone(s32 nch, s32 frames, double hz = 440.0, double amp = 9000.0, s32 sfreq = 48000) {
  std::vector<s16> pcm((size_t)frames * nch);
  for (s32 i = 0; i < frames; i++)
    for (s32 c = 0; c < nch; c++)
      pcm[(size_t)i * nch + c] =
          (s16)std::lround(amp * std::sin(2 * M_PI * hz * (c + 1) * i / sfreq + 0.5) + 1500 * (c + 1));
  return pcm;
}

inline Bytes Encode(const osqenc::Params& p, const std::vector<s16>& pcm) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(osqenc::encode(p, pcm.data(), (s32)(pcm.size() / (size_t)p.nch), out, error)) << error;
  return out;
}

inline osqenc::Params Osq(s32 nch, s32 sfreq = 48000) {
  osqenc::Params p;
  p.nch = nch;
  p.sfreq = sfreq;
  return p;
}

// What the base decoder alone makes of a stream (needs the kit started).
inline osq_test::Decoded Decode(const Bytes& file, s32 nch) { return osq_test::decodeStream(file, nch); }

// Where `want` starts in `got` (its first sample's first match), or -1.
inline long Find(const std::vector<s16>& got, const std::vector<s16>& want) {
  if (want.empty()) return -1;
  for (size_t i = 0; i + want.size() <= got.size(); i++)
    if (got[i] == want[0] && std::equal(want.begin(), want.end(), got.begin() + (long)i)) return (long)i;
  return -1;
}

inline double Rms(const std::vector<s16>& s, size_t from, size_t n) {
  double e = 0;
  for (size_t i = from; i < from + n && i < s.size(); i++) e += (double)s[i] * s[i];
  return std::sqrt(e / (double)n);
}

class Rig {
 public:
  explicit Rig(vexa::OutputSettings settings = vexatest::Manual(), s32 framework = OSQM_FRAMEWORK_NOTHRD)
      : m_platform(std::make_unique<vexatest::Rig>(std::move(settings))),
        m_files(std::make_unique<vrtest::FileLayer>(dir.path().c_str(), framework)) {
    EXPECT_TRUE(m_files->isReady());
  }
  ~Rig() {
    OSQT_DestroyAll();
    m_files.reset();
    m_platform.reset();
  }

  // A handle over a work area of its own.
  OSQT make(s32 maxnch = 2, s32 size = kGameWork) {
    m_work.emplace_back((size_t)size + OSQT_WORK_ALIGN);
    return OSQT_Create(maxnch, m_work.back().data(), size);
  }

  std::string file(const std::string& name, const Bytes& bytes) {
    const std::string path = dir.file(name);
    FILE* fp = std::fopen(path.c_str(), "wb");
    EXPECT_NE(fp, nullptr);
    if (fp != nullptr) {
      if (!bytes.empty()) {
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), fp), bytes.size());
      }
      std::fclose(fp);
    }
    return name;
  }

  // One main step (every server class), reads settled so that what a pass
  // sees never depends on the disk worker's timing, then 1/30 s of the mix.
  void pass() {
    OSQM_ExecMain();
    for (s32 i = 0; i < 100000 && settling(); i++) {
      sched_yield();
      OSQT_ExecFsSvr();
    }
    render(kFramesPerPass);
  }
  void render(u32 frames) {
    std::vector<s16> out((size_t)frames * vexa::kPortCount);
    vexa::RenderFrames(frames, out.data());
    mix.insert(mix.end(), out.begin(), out.end());
  }
  // Passes until the handle has ended (PLAYEND, ERROR or STOP) or `most`
  // passes ran; the states seen, each once in order.
  std::vector<s32> run(OSQT h, s32 most = 3000) {
    std::vector<s32> seen;
    for (s32 i = 0; i < most; i++) {
      const s32 st = OSQT_GetStat(h);
      if (seen.empty() || seen.back() != st) seen.push_back(st);
      if (i > 0 && OSQT_IsCompleted(h)) break;
      pass();
    }
    return seen;
  }
  std::vector<s16> port(s32 p) const {
    std::vector<s16> out;
    for (size_t i = (size_t)p; i < mix.size(); i += vexa::kPortCount) out.push_back(mix[i]);
    return out;
  }

  vrtest::TempDir dir{"talk"};
  ErrCapture errors;
  std::vector<s16> mix;  // six interleaved ports

 private:
  static bool settling() { return OSQSTM_GetNumBusy() > 0; }

  std::unique_ptr<vexatest::Rig> m_platform;
  std::unique_ptr<vrtest::FileLayer> m_files;
  std::vector<std::vector<u8>> m_work;
};

}  // namespace talktest
