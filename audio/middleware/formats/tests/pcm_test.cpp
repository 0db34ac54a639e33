/*
 * Feeds small WAV, AIFF, AU, SPSD and OSQ files, built in memory, to the OSQB decoder and compares
 * the format, header length, reported bits and samples with values worked out here. The fixture
 * holds one ring and one decoder handle created on that ring's buffer. The file bytes go either
 * through decode() for whole playback or straight to a header call, and the getters then report on
 * the last header that handle took. Where a test needs a fresh start, it replaces the ring first
 * and the decoder second, because OSQB_Create takes the buffer's address.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/middleware/formats/osqb.h"
#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/middleware/formats/tests/osqb_drive.h"
#include "audio/middleware/formats/tests/pcm_writers.h"

namespace pcm_test {

namespace {

using Bytes = std::vector<u8>;
using namespace osq_test;

class Pcm : public ::testing::Test {
 protected:
  void SetUp() override {
    OSQB_Init();
    h = OSQB_Create(2, ring.buf.data(), kRingSmpl, kRingStride);
  }
  void TearDown() override { OSQB_Finish(); }

  // The default run of 1 << 20 is larger than any file built here, so only tests that pass a
  // smaller run split the input.
  Decoded decode(const Bytes& file, s32 run = 1 << 20) { return decodeAll(h, ring, file, run); }

  Ring ring;
  OSQB h = nullptr;
};

// 4100 frames of a ramp in every channel form, so that AIFF files pass the
// 4096 bytes their reader waits for.
Bytes prefix(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + (long)n); }

// Interleaved samples that step by 97 from -20000 and wrap in 16 bits: index 543 gives 32671 and
// index 544 gives -32768. The values cover both signs and do not repeat within the 8200 used for
// stereo, so a swapped channel, a swapped byte or a shifted frame shows up.
std::vector<s16> ramp(s32 nch, s32 n = 4100) {
  std::vector<s16> v((size_t)n * nch);
  for (size_t i = 0; i < v.size(); i++) v[i] = (s16)(i * 97 - 20000);
  return v;
}

TEST_F(Pcm, EachContainerDecodesToItsSamples) {
  for (s32 nch : {1, 2}) {
    const std::vector<s16> s16s = ramp(nch);
    Bytes u8s, s8s;
    std::vector<s16> from_u8, from_s8;
    for (s16 x : s16s) {
      // WAV stores 8-bit samples unsigned around 128, while AIFF and this AU encoding store them
      // signed. For x = -20000 the shift gives -79, so the WAV byte is 49, the signed byte is
      // 0xB1, and both must decode to -79 * 256 = -20224.
      u8s.push_back((u8)((x >> 8) + 128));
      s8s.push_back((u8)(x >> 8));
      from_u8.push_back((s16)((x >> 8) * 256));
      from_s8.push_back((s16)((x >> 8) * 256));
    }
    struct Row {
      const char* name;
      Bytes file;
      s32 format;
      s32 bits;
      // Points at the vectors of the current nch pass, so the rows must not outlive that pass.
      const std::vector<s16>* expected;
    } rows[] = {
        {"WAV 16", wavFile({44100, nch, 16}, le16Bytes(s16s)), OSQB_FMT_WAV, 16, &s16s},
        {"WAV 8", wavFile({22050, nch, 8}, u8s), OSQB_FMT_WAV, 8, &from_u8},
        {"AIFF 16", aiffFile({44100, nch, 16}, be16Bytes(s16s)), OSQB_FMT_AIFF, 16, &s16s},
        {"AIFF 8", aiffFile({22050, nch, 8}, s8s), OSQB_FMT_AIFF, 8, &from_s8},
        {"AU 16", auFile(48000, (u32)nch, 3, be16Bytes(s16s)), OSQB_FMT_AU, 16, &s16s},
        {"AU 8", auFile(8000, (u32)nch, 2, s8s), OSQB_FMT_AU, 8, &from_s8},
        {"SPSD", spsdFile(32000, nch, 0, le16Bytes(s16s)), OSQB_FMT_SPSD, 16, &s16s},
    };
    for (const Row& r : rows) {
      // The first run takes a whole file at once. The second is odd, so it is no multiple of a 2
      // or 4 byte frame.
      for (s32 run : {1 << 20, 1001}) {
        ring = Ring{};
        OSQB_Destroy(h);
        h = OSQB_Create(2, ring.buf.data(), kRingSmpl, kRingStride);
        const Decoded d = decode(r.file, run);
        ASSERT_GT(d.hdrlen, 0) << r.name;
        EXPECT_EQ(OSQB_GetFormat(h), r.format) << r.name;
        EXPECT_EQ(OSQB_GetFmtBps(h), r.bits) << r.name;
        EXPECT_EQ(OSQB_GetNumChan(h), nch) << r.name;
        EXPECT_EQ(OSQB_GetTotalNumSmpl(h), 4100) << r.name;
        for (s32 c = 0; c < nch; c++) {
          std::vector<s16> want;
          // Picks channel c out of the interleaved samples: start at c and step by nch.
          for (size_t i = (size_t)c; i < r.expected->size(); i += (size_t)nch) want.push_back((*r.expected)[i]);
          EXPECT_EQ(d.ch[c], want) << r.name << ", " << nch << " ch, channel " << c << ", runs of " << run;
        }
      }
    }
  }
}

// One handle takes the headers in turn without being recreated, so each header must also replace
// the format left by the one before it.
TEST_F(Pcm, RecognitionOrder) {
  Bytes osq;
  std::string error;
  const s16 one[1] = {0};
  osqenc::Params p;
  ASSERT_TRUE(osqenc::encode(p, one, 1, osq, error));
  struct {
    const char* name;
    Bytes file;
    s32 format;
  } rows[] = {
      {"OSQ", osq, OSQB_FMT_OSQ},
      {"SPSD", spsdFile(8000, 1, 0, Bytes(8)), OSQB_FMT_SPSD},
      {"WAV", wavFile({}, Bytes(8)), OSQB_FMT_WAV},
      {"AIFF", aiffFile({}, Bytes(4096)), OSQB_FMT_AIFF},
      {"AU .snd", auFile(8000, 1, 1, Bytes(8)), OSQB_FMT_AU},
      {"AU .sd", [] {
         // Turns the tag ".snd" into ".sd" followed by a zero byte; the rest of the header stays
         // the same.
         Bytes b = auFile(8000, 1, 1, Bytes(8));
         b[2] = 'd';
         b[3] = 0;
         return b;
       }(), OSQB_FMT_AU},
  };
  for (auto& r : rows) {
    ASSERT_GT(OSQB_DecodeHeader(h, r.file.data(), (s32)r.file.size()), 0) << r.name;
    EXPECT_EQ(OSQB_GetFormat(h), r.format) << r.name;
  }
  // Bytes 8 to 11 hold the form type. "RIFF" with "AIFF" there mixes two containers and must be
  // refused, not taken for either.
  Bytes riff_aiff = wavFile({}, Bytes(8));
  std::memcpy(riff_aiff.data() + 8, "AIFF", 4);
  EXPECT_EQ(OSQB_DecodeHeader(h, riff_aiff.data(), (s32)riff_aiff.size()), -1);
}

TEST_F(Pcm, HeaderResultsTable) {
  const Bytes data(64, 1);
  auto spsd = [&](u8 units, s32 nch) { return spsdFile(8000, nch, 0, data, units); };
  Bytes au_far = auFile(8000, 1, 3, data);
  au_far[7] = 200;  // data offset 200 beyond the 88 bytes at hand
  Bytes au_short = auFile(8000, 1, 3, data);
  Bytes aiff_zero_len = aiffFile({}, Bytes(5000));
  // Bytes 4 to 7 are the big-endian FORM size.
  aiff_zero_len[4] = aiff_zero_len[5] = aiff_zero_len[6] = aiff_zero_len[7] = 0;
  Bytes aiff_huge = aiffFile({}, Bytes(5000));
  aiff_huge[0x10] = aiff_huge[0x11] = 0xFF;  // "COMM" length near 4 GiB
  aiff_huge[0x0C] = 'X';                     // and not a "COMM" chunk
  // Expected OSQB_DecodeHeader result: > 0 plays, 0 waits, -1 refused.
  struct {
    const char* name;
    Bytes file;
    // Here 1 stands for any positive length. The exact ones add up from the chunks: AIFF 54 is 12
    // for FORM, 26 for COMM and 16 for the SSND header, and with SSND first it is 12 + 16 = 28.
    // The block align row uses 256, whose low byte is 0, because a 0 in WavSpec asks for the
    // derived value.
    s32 expected;
  } rows[] = {
      {"WAV fmt at 22", wavFile({44100, 1, 16, 1, 0, 2}, data), -1},
      {"WAV fmt at 24", wavFile({44100, 1, 16, 1, 0, 4}, data), 1},
      {"WAV tag 0xFFFE", wavFile({44100, 1, 16, (s16)0xFFFE}, data), 1},
      {"WAV tag 3", wavFile({44100, 1, 16, 3}, data), -1},
      {"WAV 24 bits", wavFile({44100, 1, 24}, data), -1},
      {"WAV 12 bits", wavFile({44100, 1, 12}, data), -1},
      {"WAV 3 channels", wavFile({44100, 3, 16}, data), -1},
      {"WAV rate 0", wavFile({0, 1, 16}, data), -1},
      {"WAV block align 0", wavFile({44100, 1, 16, 1, 256}, data), -1},
      {"WAV no data chunk yet", prefix(wavFile({}, data), 40), 0},
      {"SPSD", spsd(4, 2), 64},
      {"SPSD header inside its fields", spsd(2, 1), -1},
      {"SPSD 3 channels (its runs decode nothing)", spsd(4, 3), 64},
      {"SPSD 43 bytes", prefix(spsd(4, 1), 43), 0},
      {"AIFF 4095 bytes", prefix(aiffFile({}, Bytes(5000)), 4095), 0},
      {"AIFF 4096 bytes", prefix(aiffFile({}, Bytes(5000)), 4096), 54},
      {"AIFF COMM of 16 bytes", aiffFile({44100, 1, 16, 16}, Bytes(5000)), -1},
      {"AIFF 24 bits", aiffFile({44100, 1, 24}, Bytes(6000)), -1},
      {"AIFF 0 channels", aiffFile({44100, 0, 16}, Bytes(5000)), -1},
      {"AIFF FORM size 0", aiff_zero_len, -1},
      {"AIFF chunk length overflowing the walk", aiff_huge, -1},
      // Played when the "COMM" behind it lies among the bytes at hand.
      {"AIFF SSND before COMM", aiffFile({44100, 1, 16, 18, true}, Bytes(5000)), 28},
      {"AU encoding 27", auFile(8000, 1, 27, data), -1},
      {"AU 0 channels", auFile(8000, 0, 3, data), -1},
      {"AU data offset beyond the bytes", au_far, 0},
      {"AU 20 bytes", prefix(au_short, 20), 0},
  };
  for (auto& r : rows) {
    const s32 got = OSQB_DecodeHeader(h, r.file.data(), (s32)r.file.size());
    if (r.expected > 1)
      EXPECT_EQ(got, r.expected) << r.name;
    else if (r.expected == 1)
      EXPECT_GT(got, 0) << r.name;
    else
      EXPECT_EQ(got, r.expected) << r.name;
  }
}

// In stereo each 4-byte frame holds the low bytes of both channels, then the high bytes. 01 02 03
// 04 gives 0x0301 on channel 0 and 0x0402 on channel 1.
TEST_F(Pcm, FourBitStereoWavTakesItsBytesCrosswise) {
  const Bytes data = {0x01, 0x02, 0x03, 0x04, 0xF0, 0x0F, 0x80, 0x7F};
  const Decoded d = decode(wavFile({22050, 2, 4}, data));
  ASSERT_GT(d.hdrlen, 0);
  EXPECT_EQ(OSQB_GetOutBps(h), 4);
  EXPECT_EQ(OSQB_GetFmtBps(h), 16);
  EXPECT_EQ(OSQB_GetBlkSmpl(h), 4);
  EXPECT_EQ(d.ch[0], (std::vector<s16>{0x0301, (s16)0x80F0}));
  EXPECT_EQ(d.ch[1], (std::vector<s16>{0x0402, 0x7F0F}));
  // Mono has nothing to cross, so neighbouring bytes form plain little-endian samples: 01 02 gives
  // 0x0201.
  const Decoded m = decode(wavFile({22050, 1, 4}, data));
  EXPECT_EQ(m.ch[0], (std::vector<s16>{0x0201, 0x0403, 0x0FF0, 0x7F80}));
}

// The data is 16-bit little-endian in every row, whatever the format byte says, and must come out
// unchanged, including both extremes of the range.
TEST_F(Pcm, SpsdFormatByteChangesOnlyTheReportedBits) {
  const std::vector<s16> s = {1000, -1000, 32767, -32768};
  // The first element names std::pair because the type of the list cannot be deduced from bare
  // braces.
  for (auto [format, bps] : {std::pair{0, 16}, {1, 8}, {2, 4}, {3, 4}}) {
    ring = Ring{};
    OSQB_Destroy(h);
    h = OSQB_Create(2, ring.buf.data(), kRingSmpl, kRingStride);
    const Decoded d = decode(spsdFile(44100, 1, (u8)format, le16Bytes(s)));
    EXPECT_EQ(OSQB_GetOutBps(h), bps) << format;
    EXPECT_EQ(OSQB_GetFmtBps(h), 16) << format;
    EXPECT_EQ(d.ch[0], s) << format;
  }
}

TEST_F(Pcm, AiffRateFromExponentAndMantissa) {
  // A hand-assembled header: COMM with exponent 16398 and mantissa 0xAC44...
  // (44,100 Hz), then SSND; padded to the 4096 bytes the reader waits for.
  Bytes b = {'F', 'O', 'R', 'M', 0x00, 0x00, 0x10, 0x2E, 'A', 'I', 'F', 'F',
             'C', 'O', 'M', 'M', 0x00, 0x00, 0x00, 0x12,
             0x00, 0x02,              // 2 channels
             0x00, 0x00, 0x03, 0xE8,  // 1000 frames
             0x00, 0x10,              // 16 bits
             0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0,
             'S', 'S', 'N', 'D', 0x00, 0x00, 0x0F, 0xA8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  b.resize(4096, 0);
  OSQ_PCMINFO info{};
  // The rate is the mantissa's top 16 bits shifted right by 15 - (exponent - 16383). 16398 gives
  // no shift, so 0xAC44 is 44100 as it stands; one exponent less halves it.
  ASSERT_EQ(OSQ_DecodeInfoAiff(b.data(), (s32)b.size(), &info), 0);
  EXPECT_EQ(info.sfreq, 44100);
  EXPECT_EQ(info.nch, 2);
  EXPECT_EQ(info.total, 1000);
  EXPECT_EQ(info.bits, 16);
  EXPECT_EQ(info.blklen, 4);
  EXPECT_EQ(info.hdrlen, 54);
  EXPECT_EQ(info.subfmt, OSQ_AIFF_SUBFMT_16);
  b[29] = 0x0D;  // exponent 16397: 22,050 Hz
  ASSERT_EQ(OSQ_DecodeInfoAiff(b.data(), (s32)b.size(), &info), 0);
  EXPECT_EQ(info.sfreq, 22050);
  // 65535 is the highest rate reported here. From 65536 on the header is still accepted, but sfreq
  // comes back as 0.
  for (u32 rate : {8000u, 32000u, 65535u, 65536u, 96000u}) {
    OSQ_PCMINFO i{};
    const Bytes f = aiffFile({rate, 1, 16}, Bytes(5000));
    ASSERT_EQ(OSQ_DecodeInfoAiff(f.data(), (s32)f.size(), &i), 0) << rate;
    EXPECT_EQ(i.sfreq, rate < 65536 ? (s32)rate : 0) << rate;
  }
  // A leftover value that the refused call must clear. With 4095 bytes this reader returns -1,
  // while OSQB_DecodeHeader answers 0 for the same shortage.
  info.hdrlen = 99;
  EXPECT_EQ(OSQ_DecodeInfoAiff(b.data(), 4095, &info), -1);
  EXPECT_EQ(info.hdrlen, 0);
}

TEST_F(Pcm, UlawMatchesTheExpansionRule) {
  // G.711: invert the bits; sign, 3-bit exponent, 4-bit mantissa;
  // magnitude = ((mantissa x 8 + 132) << exponent) - 132.
  Bytes codes(256);
  // Each code appears once and in order, so sample i of the mono output is the expansion of code
  // i.
  for (s32 i = 0; i < 256; i++) codes[i] = (u8)i;
  const Decoded d = decode(auFile(8000, 1, 1, codes));
  ASSERT_EQ(d.ch[0].size(), 256u);
  for (s32 i = 0; i < 256; i++) {
    const s32 u = ~i & 0xFF;
    // Code 0x00 inverts to 0xFF: (15 * 8 + 132) << 7 is 32256, less 132 is 32124, and the set sign
    // bit makes it -32124. Code 0xFF inverts to 0 and gives 132 - 132 = 0.
    const s32 mag = (((u & 0x0F) * 8 + 132) << ((u >> 4) & 7)) - 132;
    EXPECT_EQ(d.ch[0][i], (u & 0x80) ? -mag : mag) << i;
    EXPECT_EQ(OSQ_UlawTable[i], d.ch[0][i]);
  }
  EXPECT_EQ(OSQB_GetOutBps(h), 16);
}

}  // namespace

}  // namespace pcm_test
