// The optimised block decoders against their plain twins, bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "audio/middleware/formats/osq_adpcm_plain.h"
#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/middleware/formats/skg.h"
#include "audio/middleware/formats/tests/pcm_writers.h"

namespace twin_test {

namespace {

using Bytes = std::vector<u8>;

// What one decoder run leaves behind. Comparing the state as well catches a decoder whose samples
// agree but whose next call would start from different history or key values.
struct Outcome {
  s32 blocks;
  OSQ_ADPCM_STATE st;
  std::vector<s16> out0, out1;
  bool operator==(const Outcome& o) const {
    return blocks == o.blocks && std::memcmp(&st, &o.st, sizeof st) == 0 && out0 == o.out0 && out1 == o.out1;
  }
};

enum class Mode { Mono, Stereo, Mix };

// The state comes in by value, so each run starts from the same one and advances its own copy.
Outcome fast(Mode m, OSQ_ADPCM_STATE st, const Bytes& in, s32 nblk) {
  // The outputs start filled with 7, so a sample that only one decoder writes normally shows up,
  // even past the returned block count. In Mono mode out1 keeps its sevens on both sides.
  Outcome o{0, st, std::vector<s16>(32 * (size_t)nblk, 7), std::vector<s16>(32 * (size_t)nblk, 7)};
  if (m == Mode::Mono) o.blocks = OSQ_DecodeMono4(&o.st, in.data(), nblk, o.out0.data());
  if (m == Mode::Stereo) o.blocks = OSQ_DecodeSte4AsSte(&o.st, in.data(), nblk, o.out0.data(), o.out1.data());
  if (m == Mode::Mix) o.blocks = OSQ_DecodeSte4AsMono(&o.st, in.data(), nblk, o.out0.data(), o.out1.data());
  return o;
}

Outcome plain(Mode m, OSQ_ADPCM_STATE st, const Bytes& in, s32 nblk) {
  Outcome o{0, st, std::vector<s16>(32 * (size_t)nblk, 7), std::vector<s16>(32 * (size_t)nblk, 7)};
  // The plain side has one stereo decoder, whose last argument selects the mix; the fast side has
  // a function for each.
  if (m == Mode::Mono)
    o.blocks = osq_plain::decodeMono(&o.st, in.data(), nblk, o.out0.data());
  else
    o.blocks = osq_plain::decodeStereo(&o.st, in.data(), nblk, o.out0.data(), o.out1.data(), m == Mode::Mix);
  return o;
}

TEST(OsqAdpcmTwin, RandomBlocksDecodeAlikeInEveryMode) {
  std::mt19937 rng(71);
  for (s32 round = 0; round < 400; round++) {
    const s32 nblk = 1 + (s32)(rng() % 24);
    Bytes in(18 * (size_t)nblk);
    for (u8& b : in) b = (u8)rng();
    // Mostly audio blocks, now and then a word with its top bit set.
    for (s32 b = 0; b < nblk; b++)
      if (rng() % 16 != 0) in[18 * (size_t)b] &= 0x7F;
    OSQ_ADPCM_STATE st{};
    // Coefficients from real cut-offs, and now and then the extreme ones.
    if (round % 7 == 0) {
      // Every seventh round draws from the whole s16 range. Odd rounds also set a key, so the two
      // cases meet: round 0 is extreme without a key, round 7 extreme with one.
      st.k1 = (s16)rng();
      st.k2 = (s16)rng();
    } else {
      OSQ_GetCoefficient((s32)(rng() % 4000), 8000 + (s32)(rng() % 40000), &st.k1, &st.k2);
    }
    for (s32 c = 0; c < 2; c++) {
      st.hist1[c] = (s16)rng();
      st.hist2[c] = (s16)rng();
    }
    if (round % 2) {
      st.key = (u16)rng();
      st.km = (u16)rng();
      st.ka = (u16)rng();
    }
    for (Mode m : {Mode::Mono, Mode::Stereo, Mode::Mix})
      ASSERT_TRUE(fast(m, st, in, nblk) == plain(m, st, in, nblk)) << "round " << round << " mode " << (int)m;
  }
}

TEST(OsqAdpcmTwin, EncodedFilesDecodeAlike) {
  for (s32 nch : {1, 2}) {
    for (u8 flags : {u8{0}, u8{0x08}}) {
      osqenc::Params p;
      p.nch = nch;
      p.flags = flags;
      p.key = "twin";
      const s32 frames = 48000;
      std::vector<s16> pcm = osq_test::sweep(48000, nch, frames, 50, 12000, 30000);
      Bytes file;
      std::string error;
      osqenc::Layout lay{};
      ASSERT_TRUE(osqenc::encode(p, pcm.data(), frames, file, error, &lay)) << error;
      Bytes blocks(file.begin() + lay.hdrlen, file.end());
      OSQ_ADPCM_STATE st{};
      // The cut-off and rate are left as Params sets them, so the coefficients come from the same
      // values the encoder was given.
      OSQ_GetCoefficient(p.cutoff, p.sfreq, &st.k1, &st.k2);
      SKG_GenerateKey(flags ? "twin" : nullptr, &st.key, &st.km, &st.ka);
      const s32 nblk = lay.nblocks + 1;  // the end block stops both
      const Mode m = nch == 1 ? Mode::Mono : Mode::Stereo;
      const Outcome f = fast(m, st, blocks, nblk);
      // One block more than lay.nblocks is offered, so equality shows that the decoder stopped at
      // the end block and did not count it.
      EXPECT_EQ(f.blocks, lay.nblocks);
      EXPECT_TRUE(f == plain(m, st, blocks, nblk)) << nch << " channels, flags " << (int)flags;
      if (nch == 2) {
        EXPECT_TRUE(fast(Mode::Mix, st, blocks, nblk) == plain(Mode::Mix, st, blocks, nblk));
      }
    }
  }
}

}  // namespace

}  // namespace twin_test
