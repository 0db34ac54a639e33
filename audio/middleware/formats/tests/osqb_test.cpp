/*
 * Tests the base decoder from the inside out: the block decoding functions on bytes worked out by
 * hand, then the prediction decoder, then whole handles on streams made by the encoder. A handle
 * asks the fixture where and how much it may write, decodes rows of blocks straight into the
 * fixture's buffer and reports what it took. By setting the position, free space and remaining
 * samples a test decides how many rows a run may decode. Handles, default key string and OWQ entry
 * points outlive a single call, so tests set them up afresh or take them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "audio/middleware/formats/osqb.h"
#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/middleware/formats/skg.h"
#include "audio/middleware/formats/tests/pcm_writers.h"
#include "audio/middleware/tests/err_capture.h"

namespace osqb_test {

namespace {

using Bytes = std::vector<u8>;

// Samples per channel in the ring the handles write to.
constexpr s32 F = 8192;
// Distance between the two channel planes. The 8288 - 8192 = 96 samples past F take the part of a
// row that runs over the ring's end.
constexpr s32 kStride = 8288;

// Encodes a test sweep with the given parameters. A failed encode is recorded but does not stop
// the caller, which then gets whatever is in out.
Bytes encoded(osqenc::Params p, s32 frames) {
  std::vector<s16> pcm = osq_test::sweep(p.sfreq, p.nch, frames, 200, 4000, 12000);
  Bytes out;
  std::string error;
  EXPECT_TRUE(osqenc::encode(p, pcm.data(), frames, out, error)) << error;
  return out;
}

// Plays the part of the ring's owner. The callbacks are static and reach the test through the
// object pointer, so the public fields below are both the answers a handle gets and the record of
// what it reported. The position does not move by itself: each run writes at pos again unless the
// test changes it.
class OsqbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OSQB_Init();
    // The default key string applies to all handles, so one set by an earlier test would change
    // the keys here.
    OSQB_SetDefExtString(nullptr);
  }
  void TearDown() override { OSQB_Finish(); }

  // A handle over `buf` with a get-write answer the test sets.
  OSQB create(s32 nch) {
    OSQB h = OSQB_Create(nch, buf.data(), F, kStride);
    OSQB_EntryGetWrFunc(h, &OsqbTest::getWr, this);
    OSQB_EntryAddWrFunc(h, &OsqbTest::addWr, this);
    return h;
  }
  static void getWr(void* obj, s32* pos, s32* nfree, s32* remain) {
    auto* t = static_cast<OsqbTest*>(obj);
    *pos = t->pos;
    *nfree = t->nfree;
    *remain = t->remain;
  }
  static void addWr(void* obj, s32 nbyte, s32 nsmpl) {
    auto* t = static_cast<OsqbTest*>(obj);
    // Only the latest report is kept.
    t->added_bytes = nbyte;
    t->added_smpl = nsmpl;
  }
  // One run: entry, start, steps until the end.
  void run(OSQB h, const u8* data, s32 len) {
    // Data must be entered before the start. The step count is bounded so that a handle that never
    // reaches its end fails the assertion instead of hanging. That assertion leaves only this
    // function; the calling test goes on.
    OSQB_EntryData(h, data, len);
    OSQB_Start(h);
    for (s32 i = 0; i < 4 && OSQB_GetStat(h) != OSQB_STAT_END; i++) OSQB_ExecHndl(h);
    ASSERT_EQ(OSQB_GetStat(h), OSQB_STAT_END);
  }

  // 0x5555 marks samples no run has written, which lets a test see where writing stopped.
  std::vector<s16> buf = std::vector<s16>(2 * kStride + OSQB_EXTRA_SMPL, 0x5555);
  // By default the ring is empty and the end of the sound far away, so neither limits a run.
  s32 pos = 0, nfree = F, remain = 1 << 30;
  s32 added_bytes = -1, added_smpl = -1;
};

// Coefficients are fixed point with 4096 as 1. Cut-off 0 gives 8192 and -4096, that is 2 and -1:
// the prediction carries on the straight line through the last two samples. A rate of 0 must still
// give a defined result.
TEST(OsqAdpcm, CoefficientsFromCutOffAndRate) {
  struct {
    s32 cutoff, sfreq, k1, k2;
  } rows[] = {
      {500, 44100, 7334, -3283}, {500, 48000, 7400, -3342}, {500, 22050, 6569, -2634},
      {0, 44100, 8192, -4096},   {500, 0, -32768, -32768},
      // The cosine's result is rounded to single precision, not its
      // argument: rounding the argument gives 986 here.
      {3349, 11025, 985, -59},
  };
  for (auto r : rows) {
    s16 k1, k2;
    OSQ_GetCoefficient(r.cutoff, r.sfreq, &k1, &k2);
    EXPECT_EQ(k1, r.k1) << r.cutoff << " Hz at " << r.sfreq;
    EXPECT_EQ(k2, r.k2) << r.cutoff << " Hz at " << r.sfreq;
  }
}

TEST(OsqAdpcm, HandAssembledBlockDecodesToItsWorkedSamples) {
  // Scale word 3: scale 4. Codes 1, 7, -8, -1, 7, 0, 0, 1, 2, 3, ...
  const Bytes blk = {0x00, 0x03, 0x17, 0x8F, 0x70, 0x01, 0x23, 0x45, 0x67,
                     0x89, 0xAB, 0xCD, 0xEF, 0xF0, 0x0F, 0x77, 0x88, 0x7F};
  // Worked out with k1 = 7334, k2 = -3283 from zero histories:
  // sample = ((k1 h1 + k2 h2) >> 12) + code x 4 + 32.
  const std::vector<s16> expected = {36,   124,  193,  274,  395,  519,  644,  773,  907,  1048, 1197,
                                     1355, 1522, 1699, 1822, 1904, 1956, 1988, 2007, 2020, 2032, 2047,
                                     2064, 2086, 2112, 2137, 2193, 2273, 2312, 2317, 2355, 2387};
  // The third sample, traced: (7334 x 124 - 3283 x 36) >> 12 = 193, then code -8 x 4 = -32 and the
  // offset 32 leave 193.
  OSQ_ADPCM_STATE st{7334, -3283, {0, 0}, {0, 0}, 0, 0, 0};
  std::vector<s16> out(32);
  ASSERT_EQ(OSQ_DecodeMono4(&st, blk.data(), 1, out.data()), 1);
  EXPECT_EQ(out, expected);
  // hist1 holds the newest sample and hist2 the one before; the next block predicts from them.
  EXPECT_EQ(st.hist1[0], 2387);
  EXPECT_EQ(st.hist2[0], 2355);

  // All-zero codes from zero histories: the DC offset alone, then each
  // sample its prediction plus 32.
  const Bytes zero(18, 0);
  // A scale word of 0 is scale 1. The second sample is (7334 x 32) >> 12 = 57, plus 32 = 89.
  OSQ_ADPCM_STATE z{7334, -3283, {0, 0}, {0, 0}, 0, 0, 0};
  ASSERT_EQ(OSQ_DecodeMono4(&z, zero.data(), 1, out.data()), 1);
  EXPECT_EQ(out[0], 32);
  EXPECT_EQ(out[1], 89);
}

TEST(OsqAdpcm, FloatingVariantsFollowTheFormulaWithoutKeyOrOffset) {
  // Two blocks: scale words 3 (scale 4) and 0x0100 (scale 257), with a key
  // bit pattern the floating decoders must not apply.
  Bytes in = {0x00, 0x03, 0x17, 0x8F, 0x70, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xF0, 0x0F, 0x77, 0x88, 0x7F};
  in.insert(in.end(), in.begin(), in.end());
  in[18] = 0x01;
  in[19] = 0x00;
  const f32 k1 = 7334 / 4096.0f, k2 = -3283 / 4096.0f;
  std::vector<f32> want[2];
  for (s32 b = 0; b < 2; b++) {
    f32 h1 = 0, h2 = 0;
    const f32 scale = b == 0 ? 4.0f : 257.0f;
    for (s32 n = 0; n < 32; n++) {
      const u8 byte = in[18 * b + 2 + n / 2];
      // The high half of a byte comes first, and 8 to 15 stand for -8 to -1.
      const s32 nib = n % 2 ? byte & 15 : byte >> 4;
      // Same prediction as the integer decoder, without its offset of 32 and without rounding to
      // whole numbers. The results are compared exactly below, so the order of these operations
      // matters.
      const f32 v = std::clamp(k1 * h1 + k2 * h2 + (f32)(nib < 8 ? nib : nib - 16) * scale, -32768.0f, 32767.0f);
      want[b].push_back(v);
      h2 = h1;
      h1 = v;
    }
  }
  OSQ_FLOAT_STATE st{k1, k2, {0, 0}, {0, 0}};
  std::vector<f32> out(64);
  ASSERT_EQ(OSQ_DecodeMonoFloat(&st, in.data(), 1, out.data()), 1);
  EXPECT_EQ(std::vector<f32>(out.begin(), out.begin() + 32), want[0]);
  OSQ_FLOAT_STATE ste{k1, k2, {0, 0}, {0, 0}};
  std::vector<f32> l(32), r(32);
  // The count is in blocks, not pairs. Blocks alternate between the channels, so the first gives
  // the left plane and the second the right.
  ASSERT_EQ(OSQ_DecodeSteFloatAsSte(&ste, in.data(), 2, l.data(), r.data()), 2);
  EXPECT_EQ(l, want[0]);
  EXPECT_EQ(r, want[1]);
  OSQ_FLOAT_STATE mix{k1, k2, {0, 0}, {0, 0}};
  // The mono form puts the same mix, 0.7 times the sum of both channels, into both outputs.
  ASSERT_EQ(OSQ_DecodeSteFloatAsMono(&mix, in.data(), 2, l.data(), r.data()), 2);
  for (s32 n = 0; n < 32; n++) {
    // Allows a few units in the last place, as the decoder may scale and add in another order.
    EXPECT_FLOAT_EQ(l[n], std::clamp((want[0][n] + want[1][n]) * 0.7f, -32768.0f, 32767.0f)) << n;
    EXPECT_EQ(l[n], r[n]);
  }
}

TEST(OsqAdpcm, TopBitOfAScaleWordStopsTheRunAndKeepsTheHistories) {
  Bytes in(18 * 3, 0x11);
  in[0] = in[18] = 0x00;
  in[36] = 0x80;  // the end block's scale word 0x8001
  in[37] = 0x01;
  // Histories of 5 and 6 differ from anything the blocks would leave behind by intent of the check
  // below: after two decoded blocks the state must still hold the values from before the run.
  OSQ_ADPCM_STATE st{7334, -3283, {5, 0}, {6, 0}, 0, 0, 0};
  std::vector<s16> out(96, 0);
  EXPECT_EQ(OSQ_DecodeMono4(&st, in.data(), 3, out.data()), 2);
  EXPECT_EQ(st.hist1[0], 5);
  EXPECT_EQ(st.hist2[0], 6);
  // Sample 63 is the last of the second block, sample 64 the first of the block that stops the
  // run.
  EXPECT_NE(out[63], 0);
  EXPECT_EQ(out[64], 0);
  // Stereo tests both words of a pair first.
  OSQ_ADPCM_STATE s2{7334, -3283, {0, 0}, {0, 0}, 0, 0, 0};
  Bytes ste(18 * 4, 0x11);
  ste[0] = ste[18] = ste[36] = 0;
  // Byte 54 starts the fourth block, which is channel 1 of the second pair. Channel 0 of that pair
  // has a valid scale word and must be dropped too, or the planes would differ in length.
  ste[54] = 0x80;
  std::vector<s16> l(64, 0), r(64, 0);
  EXPECT_EQ(OSQ_DecodeSte4(&s2, ste.data(), 4, l.data(), r.data()), 2);
  EXPECT_EQ(l[32], 0) << "channel 0 of a pair whose channel 1 ends is not decoded";
}

TEST_F(OsqbTest, RowsStopAtTheEndOfTheSound) {
  osqenc::Params p;
  const Bytes file = encoded(p, 320);
  OSQB h = create(1);
  const s32 hdrlen = OSQB_DecodeHeader(h, file.data(), (s32)file.size());
  ASSERT_GT(hdrlen, 0);
  // 100 samples need four rows of 32. All 128 samples are written, but only 100 are counted, while
  // the input counts as four full blocks of 18 bytes.
  remain = 100;  // G = 100, E = 32
  run(h, file.data() + hdrlen, 10 * 18);
  EXPECT_EQ(OSQPD_GetNumBlk(OSQB_GetOsqpd(h)), 4);
  EXPECT_EQ(OSQB_GetDecNumSmpl(h), 100);
  EXPECT_EQ(OSQB_GetDecDtLen(h), 4 * 18);
  EXPECT_EQ(added_smpl, 100);
  EXPECT_EQ(added_bytes, 72);
  EXPECT_EQ(buf[128], 0x5555) << "nothing past the fourth row";

  // The free space limits the rows; the overshoot counts as space when the
  // end is near.
  OSQB_Reset(h);
  remain = 1 << 30;
  nfree = 70;
  // 70 free samples hold two whole rows, 64 samples; a third would need 96.
  run(h, file.data() + hdrlen, 10 * 18);
  EXPECT_EQ(OSQB_GetDecNumSmpl(h), 64);
  OSQB_Reset(h);
  remain = 60;  // L = 2 rows, X = 4
  nfree = 61;   // G < A: A grows to 65, room for both rows
  // The last 60 samples need two rows, 64 samples, 4 of them past the end. With 61 free there is
  // more space than sound left, so those 4 are allowed on top: 65 holds both rows.
  run(h, file.data() + hdrlen, 10 * 18);
  EXPECT_EQ(OSQB_GetDecNumSmpl(h), 60);
  OSQB_Reset(h);
  nfree = 60;  // A stays 60: one row
  // With 60 free and 60 left nothing is added, and 60 holds one row.
  run(h, file.data() + hdrlen, 10 * 18);
  EXPECT_EQ(OSQB_GetDecNumSmpl(h), 32);
}

TEST_F(OsqbTest, ARowPastTheBufferEndIsCopiedToEachPlanesStart) {
  osqenc::Params p;
  p.nch = 2;
  const Bytes file = encoded(p, 320);
  OSQB h = create(2);
  const s32 hdrlen = OSQB_DecodeHeader(h, file.data(), (s32)file.size());
  ASSERT_GT(hdrlen, 0);
  // A 32-sample row starting here puts 10 samples before F and 22 behind it. Those 22 must show up
  // at the start of the plane as well, where the ring goes on.
  pos = F - 10;
  run(h, file.data() + hdrlen, 10 * 36);
  EXPECT_EQ(OSQB_GetDecNumSmpl(h), 32) << "one row starts inside the buffer";
  for (s32 c = 0; c < 2; c++) {
    const s16* plane = buf.data() + c * kStride;
    for (s32 i = 0; i < 22; i++) EXPECT_EQ(plane[i], plane[F + i]) << "channel " << c << " sample " << i;
    // The copy ends with the row; the next sample is untouched.
    EXPECT_EQ(plane[22], 0x5555);
  }
}

TEST_F(OsqbTest, StereoRunOfAnOddBlockCountSetsTheInternalError) {
  // Three blocks are one whole stereo pair and half of another. The pair is decoded, the odd block
  // is not, and an error flag that belongs to no single decoder records it.
  OSQPD pd = OSQPD_Create();
  Bytes in(18 * 3, 0);
  std::vector<s16> l(96), r(96);
  EXPECT_EQ(OSQPD_GetInternalErr(), 0);
  ASSERT_EQ(OSQPD_EntrySte(pd, in.data(), 3, l.data(), r.data()), 1);
  EXPECT_EQ(OSQPD_EntrySte(pd, in.data(), 3, l.data(), r.data()), 1) << "state 0 still";
  OSQPD_Start(pd);
  // Once started, a decoder refuses new input, so the run under way keeps its buffers.
  EXPECT_EQ(OSQPD_EntryMono(pd, in.data(), 3, l.data(), r.data()), 0) << "only in state 0";
  OSQPD_ExecHndl(pd);
  EXPECT_EQ(OSQPD_GetStat(pd), OSQPD_STAT_END);
  EXPECT_EQ(OSQPD_GetNumBlk(pd), 2);
  EXPECT_EQ(OSQPD_GetInternalErr(), 1);
}

TEST_F(OsqbTest, KeyChoiceByScramblingClass) {
  osqenc::Params p;
  p.flags = 0x10;
  Bytes file = encoded(p, 1000);
  OSQB h = create(1);
  ASSERT_GT(OSQB_DecodeHeader(h, file.data(), (s32)file.size()), 0);
  u16 k0, km, ka, e0, em, ea;
  OSQPD_GetExtPrm(OSQB_GetOsqpd(h), &k0, &km, &ka);
  // Class 16 takes its key from the header's total sample count, written as eight hexadecimal
  // digits: 1000 is 000003E8.
  SKG_GenerateKey("000003E8", &e0, &em, &ea);
  EXPECT_EQ(k0, e0);
  EXPECT_EQ(km, em);
  EXPECT_EQ(ka, ea);
  // Every generated multiplier is odd, so a nonzero one rules out the zero key.
  EXPECT_NE(km, 0);

  // Class 8 without any key string: the zero key.
  file[0x13] = 0x08;
  ASSERT_GT(OSQB_DecodeHeader(h, file.data(), (s32)file.size()), 0);
  OSQPD_GetExtPrm(OSQB_GetOsqpd(h), &k0, &km, &ka);
  EXPECT_EQ(k0 | km | ka, 0);
  // With a default key string, a handle without its own key takes it.
  OSQB_SetDefExtString("house key");
  ASSERT_GT(OSQB_DecodeHeader(h, file.data(), (s32)file.size()), 0);
  SKG_GenerateKey("house key", &e0, &em, &ea);
  OSQPD_GetExtPrm(OSQB_GetOsqpd(h), &k0, &km, &ka);
  EXPECT_EQ(k0, e0);
  // Reads the key held by the handle, not the one passed on to its prediction decoder.
  OSQB_GetExtParams(h, &k0, &km, &ka);
  EXPECT_EQ(km, em) << "copied into the handle";
  OSQB_SetExtString(h, "own key");
  ASSERT_GT(OSQB_DecodeHeader(h, file.data(), (s32)file.size()), 0);
  // The handle's own string wins over the default, which is still set.
  SKG_GenerateKey("own key", &e0, &em, &ea);
  OSQPD_GetExtPrm(OSQB_GetOsqpd(h), &k0, &km, &ka);
  EXPECT_EQ(k0, e0);
  // Version 3 or classes below 8: no key.
  file[0x13] = 0x07;
  // Both key strings are still set, so the zero key here comes from the class alone.
  ASSERT_GT(OSQB_DecodeHeader(h, file.data(), (s32)file.size()), 0);
  OSQPD_GetExtPrm(OSQB_GetOsqpd(h), &k0, &km, &ka);
  EXPECT_EQ(k0 | km | ka, 0);
}

TEST_F(OsqbTest, SeventeenthCreateReturnsNull) {
  std::vector<OSQB> hs;
  for (s32 i = 0; i < OSQB_MAX_OBJ; i++) {
    // A stride of 0 is accepted for one channel, which has no second plane to reach.
    hs.push_back(OSQB_Create(1, buf.data(), F, 0));
    ASSERT_NE(hs.back(), nullptr) << i;
  }
  EXPECT_EQ(OSQB_Create(1, buf.data(), F, 0), nullptr);
  // Destroying any handle frees its place for the next create.
  OSQB_Destroy(hs[5]);
  EXPECT_NE(OSQB_Create(1, buf.data(), F, 0), nullptr);
  EXPECT_EQ(OSQPD_Create(), nullptr) << "every prediction decoder belongs to a handle";
  // Descriptions the decode cycle could overrun.
  OSQB_Init();
  EXPECT_EQ(OSQB_Create(3, buf.data(), F, kStride), nullptr);
  // F + 31 is one sample short of the ring plus a whole 32-sample row.
  EXPECT_EQ(OSQB_Create(2, buf.data(), F, F + 31), nullptr);
  EXPECT_EQ(OSQB_Create(1, nullptr, F, 0), nullptr);
}

TEST_F(OsqbTest, HeaderResultsTable) {
  osqenc::Params p;
  const Bytes mono = encoded(p, 64);
  p.nch = 2;
  const Bytes stereo = encoded(p, 64);
  // Patches a copy, leaving the encoded streams intact for the other rows.
  auto patched = [](Bytes b, size_t at, u8 v) {
    b[at] = v;
    return b;
  };
  // A result of 0 asks for more bytes and -1 refuses the header for good. The header length
  // depends on the encoder, so rows that succeed are compared with what the handle itself reports.
  struct Row {
    const char* name;
    Bytes file;
    s32 len;  // 0: all
    s32 nch;  // of the handle
    s32 expected;  // -2: the header length
  } rows[] = {
      {"mono", mono, 0, 1, -2},
      {"stereo on a stereo handle", stereo, 0, 2, -2},
      {"stereo on a mono handle (its runs decode nothing)", stereo, 0, 1, -2},
      {"15 bytes", mono, 15, 1, 0},
      {"19 bytes", mono, 19, 1, 0},
      {"header in pieces", mono, 40, 1, -2},
      {"block length 17", patched(mono, 5, 17), 0, 1, -1},
      {"block length 0", patched(mono, 5, 0), 0, 1, -1},
      {"bits 3", patched(mono, 6, 3), 0, 1, -1},
      {"3 channels", patched(stereo, 7, 3), 0, 2, -1},
      {"0 channels", patched(mono, 7, 0), 0, 1, -1},
      {"rate 0", patched(patched(patched(mono, 10, 0), 11, 0), 9, 0), 0, 1, -1},
      {"marker offset 10", patched(mono, 3, 10), 0, 1, -1},
      {"marker offset 0x8000", patched(mono, 2, 0x80), 0, 1, -1},
      {"layout 4 marker offset 20", patched(mono, 3, 20), 0, 1, -1},
      {"neither format", Bytes(64, 0x41), 0, 1, -1},
  };
  for (Row& r : rows) {
    // Empties the handle table, so each row starts with a handle that has read no header.
    OSQB_Init();
    OSQB h = create(r.nch);
    const s32 len = r.len ? r.len : (s32)r.file.size();
    const s32 got = OSQB_DecodeHeader(h, r.file.data(), len);
    if (r.expected == -2)
      EXPECT_EQ(got, OSQB_GetHdrLen(h)) << r.name;
    else
      EXPECT_EQ(got, r.expected) << r.name;
  }
}

TEST_F(OsqbTest, OwqDataNeedsAnAttachedDecoder) {
  ErrCapture cap;
  osqenc::Params p;
  Bytes file = encoded(p, 64);
  // Encoding type 5 turns the header into an OWQ one.
  file[4] = 5;
  OSQB h = create(1);
  EXPECT_EQ(OSQB_DecodeHeader(h, file.data(), (s32)file.size()), -1);
  EXPECT_EQ(cap.last(), "E1060101 OSQB_DecodeHeaderOsq: can't play OWQ data by this handle");

  // With the entry points and a decoder on the handle, the key and the steps
  // go to it.
  static u16 got_prm[4];
  // Static, because the entry points are plain function pointers and their lambdas cannot capture.
  static s32 steps;
  OSQB_OWQIF owq{};
  owq.set_ext_prm = [](OWQSJD, const u16 prm[4]) { std::copy(prm, prm + 4, got_prm); };
  // Pretends to decode: each granule yields 96 samples and the first step already ends the run.
  owq.exec_one = [](OSQB_OWQSTEP* s) {
    steps++;
    s->nsmpl = 96 * s->granules;
    s->nbyte = 10;
    s->stat = OSQB_STAT_END;
  };
  OSQB_SetOwqIf(&owq);
  // The two entry points above never look at the decoder they are given, so a non-null pointer is
  // enough.
  OSQB_SetOwqHn(h, reinterpret_cast<OWQSJD>(&cap));
  file[0x13] = 0x10;
  const s32 hdrlen = OSQB_DecodeHeader(h, file.data(), (s32)file.size());
  EXPECT_GT(hdrlen, 0);
  EXPECT_EQ(OSQB_GetFormat(h), OSQB_FMT_OWQ);
  EXPECT_EQ(OSQB_GetBlkSmpl(h), 96);
  u16 e0, em, ea;
  SKG_GenerateKey("00000040", &e0, &em, &ea);
  // The key follows a leading 0, in elements 1 to 3. Its string is the total of 64 samples, 0x40,
  // as for OSQ data.
  EXPECT_EQ(got_prm[0], 0);
  EXPECT_EQ(got_prm[1], e0);
  EXPECT_EQ(got_prm[3], ea);
  // 288 samples are three granules of 96, done in a single step.
  OSQB_SetOwqDecSmpl(h, 96 * 3);
  OSQB_Start(h);
  OSQB_ExecHndl(h);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(OSQB_GetDecNumSmpl(h), 288);
  EXPECT_EQ(OSQB_GetStat(h), OSQB_STAT_END);
  // The entry points are shared by all handles and must not stay set for later tests.
  OSQB_SetOwqIf(nullptr);
}

TEST_F(OsqbTest, SnapshotRestoresHistoriesAndKeyAndCallbackCountsBytes) {
  osqenc::Params p;
  p.flags = 0x10;
  const Bytes file = encoded(p, 640);
  OSQB h = create(1);
  const s32 hdrlen = OSQB_DecodeHeader(h, file.data(), (s32)file.size());
  struct Cb {
    std::vector<std::pair<s32, s32>> calls;
  } cb;
  OSQB_SetCbDec(h, [](void* obj, s32 nbyte, s32 pcm) { static_cast<Cb*>(obj)->calls.push_back({nbyte, pcm}); },
                &cb);
  // Taken after the header, which sets the key, and before the first block steps it.
  OSQB_TakeSnapshot(h);
  const OSQ_ADPCM_STATE start = OSQPD_GetState(OSQB_GetOsqpd(h));
  run(h, file.data() + hdrlen, 5 * 18);
  ASSERT_EQ(cb.calls.size(), 2u);
  EXPECT_EQ(cb.calls[0], std::make_pair(0, 0));
  // The callback comes once at the start with zeros and once with the run's sums in bytes: 5 x 18
  // = 90 read, 5 x 32 samples x 2 = 320 written.
  EXPECT_EQ(cb.calls[1], std::make_pair(90, 5 * 32 * 2));
  const std::vector<s16> first(buf.begin(), buf.begin() + 160);
  OSQB_Reset(h);
  // Reset makes the handle ready for another run but leaves the key where the five blocks took it.
  EXPECT_NE(OSQPD_GetState(OSQB_GetOsqpd(h)).key, start.key);
  OSQB_RestoreSnapshot(h);
  const OSQ_ADPCM_STATE back = OSQPD_GetState(OSQB_GetOsqpd(h));
  EXPECT_EQ(back.key, start.key);
  EXPECT_EQ(back.hist1[0], start.hist1[0]);
  // Clears the first run's samples, so the match below can only come from decoding again.
  std::fill(buf.begin(), buf.end(), 0);
  run(h, file.data() + hdrlen, 5 * 18);
  EXPECT_EQ(std::vector<s16>(buf.begin(), buf.begin() + 160), first);
  // Stop zeroes the histories.
  OSQB_Stop(h);
  EXPECT_EQ(OSQB_GetStat(h), OSQB_STAT_STOP);
  EXPECT_EQ(OSQPD_GetState(OSQB_GetOsqpd(h)).hist1[0], 0);
}

// Only the channel count reports a null handle. The other calls return quietly, which the final
// count of one report confirms.
TEST_F(OsqbTest, NullHandleReportsOnlyForTheChannelCount) {
  ErrCapture cap;
  EXPECT_EQ(OSQB_GetNumChan(nullptr), -1);
  EXPECT_EQ(cap.last(), "E2005042701 : NULL pointer is passed.");
  EXPECT_EQ(OSQB_GetLpStartOfst(nullptr), 0);
  const u8 bytes[32] = {};
  EXPECT_EQ(OSQB_DecodeHeader(nullptr, bytes, 32), -1);
  OSQB_ExecHndl(nullptr);
  EXPECT_EQ(cap.count(), 1u);
}

}  // namespace

}  // namespace osqb_test
