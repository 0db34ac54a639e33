// osqenc's files played by the base decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/middleware/formats/osq_hdr.h"
#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/middleware/formats/tests/osqb_drive.h"
#include "audio/middleware/formats/tests/pcm_writers.h"

namespace roundtrip_test {

namespace {

using Bytes = std::vector<u8>;

// Each decode() call builds its own ring and decoder, so no state passes from one file to the next
// within a test.
class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override { OSQB_Init(); }
  void TearDown() override { OSQB_Finish(); }

  // The key string is set before any byte of the file is decoded, and a null key leaves the
  // decoder without one. The ring is declared first and outlives the decoder that writes into it.
  // The decoder is destroyed before returning, so a test that wants to query it must create its
  // own.
  osq_test::Decoded decode(const Bytes& file, const char* key = nullptr, s32 run = 1 << 20) {
    osq_test::Ring ring;
    OSQB h = OSQB_Create(2, ring.buf.data(), osq_test::kRingSmpl, osq_test::kRingStride);
    EXPECT_NE(h, nullptr);
    if (key) OSQB_SetExtString(h, key);
    osq_test::Decoded d = osq_test::decodeAll(h, ring, file, run);
    OSQB_Destroy(h);
    return d;
  }
};

// The encoder takes a count of frames, not samples, hence the division by p.nch, which must not be
// 0. A failure is recorded with EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value.
Bytes encode(const osqenc::Params& p, const std::vector<s16>& pcm, osqenc::Layout* lay = nullptr) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(osqenc::encode(p, pcm.data(), (s32)(pcm.size() / (size_t)p.nch), out, error, lay)) << error;
  return out;
}

// Compares one channel of the interleaved pcm with the decoded samples of that channel, as signal
// energy over error energy. A sample of 1000 decoded as 900 gives 1000000 / 10000, or 20 dB.
double snrDb(const std::vector<s16>& pcm, s32 nch, s32 ch, const std::vector<s16>& got) {
  double sig = 0, err = 0;
  const size_t n = pcm.size() / (size_t)nch;
  EXPECT_EQ(got.size(), n);
  // A length mismatch has already been recorded above; the second bound keeps the loop inside the
  // shorter vector.
  for (size_t i = 0; i < n && i < got.size(); i++) {
    const double x = pcm[i * nch + ch], d = x - got[i];
    sig += x * x;
    err += d * d;
  }
  // The floor of 1.0 avoids a division by zero when the output matches exactly.
  return 10 * std::log10(sig / std::max(err, 1.0));
}

TEST_F(RoundTrip, SweptSinesDecodeAboveTheMeasuredSnr) {
  // First measurement, the same for every layout and key: 20.38 and 20.55 dB
  // (channels 0 and 1) at 22,050 Hz, 28.95 and 28.89 dB at 44,100 Hz, 30.09
  // and 30.12 dB at 48,000 Hz. The sweep runs from 40 Hz to 9 kHz, so the
  // lower rates carry more of it near their upper band edge, where the fixed
  // predictor helps least.
  for (auto [sfreq, kMinSnrDb] : {std::pair{22050, 20.0}, {44100, 28.5}, {48000, 29.5}}) {
    for (s32 nch : {1, 2}) {
      const std::vector<s16> pcm = osq_test::sweep(sfreq, nch, sfreq / 2, 40, 9000, 20000);
      std::vector<s16> plain[2];
      for (s32 layout : {3, 4}) {
        // 0 must stay first: its output fills plain, which the two keyed passes are compared with.
        for (u8 flags : {u8{0}, u8{0x08}, u8{0x10}}) {
          // The encoder refuses scrambling flags in layout 3.
          if (layout == 3 && flags != 0) continue;
          osqenc::Params p;
          p.layout = layout;
          p.sfreq = sfreq;
          p.nch = nch;
          p.flags = flags;
          p.key = "round trip";
          const osq_test::Decoded d = decode(encode(p, pcm), "round trip");
          for (s32 c = 0; c < nch; c++) {
            const double snr = snrDb(pcm, nch, c, d.ch[c]);
            EXPECT_GE(snr, kMinSnrDb) << sfreq << " Hz, " << nch << " ch, layout " << layout << ", flags "
                                      << (int)flags << ", channel " << c;
            // Keys change the stored scale words only.
            if (layout == 4 && flags == 0) plain[c] = d.ch[c];
            // With the right key string the samples must equal the unscrambled ones exactly, not
            // just reach the same SNR.
            if (flags != 0) {
              EXPECT_EQ(d.ch[c], plain[c]) << "flags " << (int)flags;
            }
          }
        }
      }
    }
  }
}

TEST_F(RoundTrip, SameInputSameBytesAndAnyRunSizeSameSamples) {
  osqenc::Params p;
  p.nch = 2;
  p.flags = 0x10;
  const std::vector<s16> pcm = osq_test::sweep(44100, 2, 20000, 100, 5000, 25000);
  const Bytes a = encode(p, pcm), b = encode(p, pcm);
  EXPECT_EQ(a, b);
  const osq_test::Decoded whole = decode(a);
  ASSERT_EQ(whole.ch[0].size(), 20000u);
  // A stereo block row is 2 * 18 = 36 bytes. 50 and 1001 are no multiples of that, and 8192 * 36
  // exceeds the 22,500 bytes of the 625 rows in this sound.
  for (s32 run : {36, 50, 1001, 8192 * 36}) {
    const osq_test::Decoded d = decode(a, nullptr, run);
    EXPECT_EQ(d.ch[0], whole.ch[0]) << run;
    EXPECT_EQ(d.ch[1], whole.ch[1]) << run;
  }
}

TEST_F(RoundTrip, WrongKeyStringGivesNoise) {
  osqenc::Params p;
  p.flags = 0x08;
  p.key = "right";
  const std::vector<s16> pcm = osq_test::sweep(44100, 1, 8000, 100, 5000, 20000);
  const Bytes file = encode(p, pcm);
  EXPECT_GT(snrDb(pcm, 1, 0, decode(file, "right").ch[0]), 20.0);
  // Below 3 dB the error holds more than half the energy of the signal, whereas above 20 dB it
  // holds less than a hundredth.
  EXPECT_LT(snrDb(pcm, 1, 0, decode(file, "wrong").ch[0]), 3.0);
}

// A block is 32 samples in 18 bytes per channel. A mono start at 4096 lies 128 * 18 = 2304 bytes
// after the header, so the header must be 1792 bytes, or that plus a multiple of 2048, for the
// start to fall on a sector boundary.
TEST_F(RoundTrip, LoopStartsOnASectorAndHistoriesTravelInLayout4) {
  for (s32 nch : {1, 2}) {
    for (s32 layout : {3, 4}) {
      for (s32 start : {0, 32, 4096, 32 * 999}) {
        osqenc::Params p;
        p.layout = layout;
        p.nch = nch;
        p.loop = true;
        p.loop_start = start;
        p.loop_end = 40000;
        if (layout == 4) {
          p.hist1[0] = 1000;
          p.hist2[0] = -2000;
          p.hist1[1] = 3;
          p.hist2[1] = -4;
        }
        const std::vector<s16> pcm = osq_test::sweep(44100, nch, 40000, 100, 3000, 15000);
        osqenc::Layout lay{};
        const Bytes file = encode(p, pcm, &lay);
        EXPECT_EQ(lay.loop_start_ofs % 2048, 0) << nch << " ch, layout " << layout << ", start " << start;
        s32 count, s, so, e, eo;
        ASSERT_EQ(OSQ_DecodeInfoExLoop(file.data(), (s32)file.size(), nullptr, &count, nullptr, &s, &so, &e, &eo), 0);
        EXPECT_EQ(s, start);
        EXPECT_EQ(so, lay.loop_start_ofs);
        EXPECT_EQ(e, 40000);
        // The end offset is exclusive: 40000 samples are 1250 whole blocks, so it points just past
        // block row 1249.
        EXPECT_EQ(eo, lay.hdrlen + 40000 / 32 * 18 * nch);
        // The loop start's byte offset is where its block row starts.
        EXPECT_EQ(so, lay.hdrlen + start / 32 * 18 * nch);
        s16 h1[2], h2[2];
        ASSERT_EQ(OSQ_DecodeInfoExIdly(file.data(), (s32)file.size(), h1, h2), 0);
        EXPECT_EQ(h1[0], layout == 4 ? 1000 : 0);
        // Channel 1 is checked for mono files too, so layout 4 must carry both pairs of histories
        // whatever nch is. Layout 3 must report zeros.
        EXPECT_EQ(h2[1], layout == 4 ? -4 : 0);
        EXPECT_GE(snrDb(pcm, nch, 0, decode(file).ch[0]), 24.0);
      }
    }
  }
}

// The second header goes to the same decoder, so the values from the first must give way to the
// defaults and not linger.
TEST_F(RoundTrip, AinfValuesReachTheDecoder) {
  osqenc::Params p;
  p.nch = 2;
  std::memcpy(p.data_id, "voice-0042", 10);
  p.volume = -30;
  p.pan[0] = -15;
  p.pan[1] = 15;
  const Bytes file = encode(p, osq_test::sweep(44100, 2, 100, 100, 200, 1000));
  osq_test::Ring ring;
  OSQB h = OSQB_Create(2, ring.buf.data(), osq_test::kRingSmpl, osq_test::kRingStride);
  ASSERT_GT(OSQB_DecodeHeader(h, file.data(), (s32)file.size()), 0);
  EXPECT_EQ(OSQB_GetAinfLen(h), 32);
  // Ten characters were copied in without a terminator, so the string is built with an explicit
  // length.
  EXPECT_EQ(std::string((const char*)OSQB_GetDataId(h), 10), "voice-0042");
  EXPECT_EQ(OSQB_GetDefOutVol(h), -30);
  EXPECT_EQ(OSQB_GetDefPan(h, 0), -15);
  EXPECT_EQ(OSQB_GetDefPan(h, 1), 15);
  p.ainf = false;
  const Bytes bare = encode(p, osq_test::sweep(44100, 2, 100, 100, 200, 1000));
  ASSERT_GT(OSQB_DecodeHeader(h, bare.data(), (s32)bare.size()), 0);
  EXPECT_EQ(OSQB_GetAinfLen(h), 0);
  EXPECT_EQ(OSQB_GetDefOutVol(h), 0);
  // A missing pan reads as -128, which is distinct from a centred 0.
  EXPECT_EQ(OSQB_GetDefPan(h, 1), -128);
}

// Each row makes its change on fresh default parameters, so the message can be tied to that change
// alone. A refusal must also leave the caller's output bytes as they were.
TEST(OsqEncoder, RefusesWhatItCannotWrite) {
  const std::vector<s16> pcm(640 * 2, 100);
  struct Row {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(osqenc::Params&);
    const char* message;
  } rows[] = {
      {"layout 5", [](osqenc::Params& p) { p.layout = 5; }, "the layout must be 3 or 4"},
      {"3 channels", [](osqenc::Params& p) { p.nch = 3; }, "only 1 or 2 channels can be encoded"},
      {"rate 0", [](osqenc::Params& p) { p.sfreq = 0; }, "the sample rate must be positive"},
      {"key in layout 3",
       [](osqenc::Params& p) {
         p.layout = 3;
         p.flags = 8;
       },
       "scrambled streams need layout 4"},
      {"loop off a block",
       [](osqenc::Params& p) {
         p.loop = true;
         // 33 is one sample past a block boundary, while the end at 320 is a multiple of 32, so
         // only the start breaks the rule.
         p.loop_start = 33;
         p.loop_end = 320;
       },
       "the loop must start and end on a block boundary (a multiple of 32 samples)"},
      {"loop past the end",
       [](osqenc::Params& p) {
         p.loop = true;
         // 672 is 21 * 32, so it passes the block rule and is refused only for lying beyond the
         // 640 frames.
         p.loop_end = 672;
       },
       "the loop must lie inside the sound and end after it starts"},
  };
  for (const Row& r : rows) {
    osqenc::Params p;
    r.change(p);
    Bytes out = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(osqenc::encode(p, pcm.data(), 640, out, error)) << r.name;
    EXPECT_EQ(error, std::string("[osqenc] err: ") + r.message) << r.name;
    EXPECT_EQ(out, (Bytes{1, 2, 3})) << r.name;
  }
}

}  // namespace

}  // namespace roundtrip_test
