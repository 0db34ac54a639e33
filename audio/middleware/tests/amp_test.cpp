/*
 * Feeds 16-bit samples through ring joints into the amplitude analyser and checks the 16-byte
 * records that come out. The fixture brings the joints up before the analyser and takes them down
 * after it. Each test destroys its analysers before the joints they were created on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "audio/middleware/osq_amp.h"
#include "audio/middleware/sj.h"

namespace amp_test {

namespace {

struct AmpFixture : ::testing::Test {
  void SetUp() override {
    SJRBF_Init();
    OSQAMP_Init();
  }
  void TearDown() override {
    OSQAMP_Finish();
    SJRBF_Finish();
  }
};

// Writes samples into the data line of a ring joint.
void Feed(SJ sj, const std::vector<s16>& samples) {
  const u8* src = reinterpret_cast<const u8*>(samples.data());
  s32 left = (s32)(samples.size() * 2);
  while (left > 0) {
    SJ_CK ck;
    // The chunk can be shorter than asked where the ring wraps, hence the loop. With 26461 bytes,
    // round 2 starts writing at byte 17840, so it gets 8621 bytes and then 199, which cuts one
    // sample in half.
    SJ_GetChunk(sj, SJ_LIN_FREE, left, &ck);
    ASSERT_GT(ck.len, 0);
    std::memcpy(ck.data, src, (size_t)ck.len);
    SJ_PutChunk(sj, SJ_LIN_DATA, &ck);
    src += ck.len;
    left -= ck.len;
  }
}

TEST_F(AmpFixture, FramesOfATenthOfASecondGivePeakRecords) {
  // An odd ring size makes samples straddle the wrap now and then.
  std::vector<u8> inbuf(3 * 4410 * 2 + 1), outbuf(64);
  SJ in = SJRBF_Create(inbuf.data(), (s32)inbuf.size(), 0);
  SJ out = SJRBF_Create(outbuf.data(), (s32)outbuf.size(), 0);
  SJ ins[1] = {in}, outs[1] = {out};
  OSQAMP amp = OSQAMP_Create(1, ins, outs);
  ASSERT_NE(amp, nullptr);
  EXPECT_FLOAT_EQ(OSQAMP_GetFrmLen(amp), 0.1f);
  EXPECT_EQ(OSQAMP_GetSfreq(amp), 44100);
  OSQAMP_Start(amp);
  EXPECT_EQ(OSQAMP_GetStat(amp), OSQAMP_STAT_EXEC);

  for (int round = 0; round < 4; round++) {
    std::vector<s16> frame(4410, 10);
    // The 100 samples left from round 0 shift later spikes by 100, for example to index 3100 in
    // round 3, still inside their own frame. The magnitude of -32768 does not fit in an s16.
    frame[(size_t)(round * 1000)] = round == 2 ? -32768 : (s16)(1000 + round);
    Feed(in, frame);
    std::vector<s16> partial(100, 5);  // less than a frame stays queued
    if (round == 0) Feed(in, partial);
    OSQAMP_ExecHndl(amp);
    SJ_CK ck;
    SJ_GetChunk(out, SJ_LIN_DATA, 16, &ck);
    ASSERT_EQ(ck.len, 16) << round;
    OSQAMP_RECORD rec;
    std::memcpy(&rec, ck.data, 16);
    SJ_PutChunk(out, SJ_LIN_FREE, &ck);
    EXPECT_EQ(rec.frame_len, 4410);
    EXPECT_EQ(rec.sfreq, 44100);
    EXPECT_EQ(rec.position, round * 4410);
    // Round 1's frame starts with round 0's leftover 100 samples of 5.
    EXPECT_EQ(rec.peak, round == 2 ? 32768 : 1000 + round) << round;
  }
  // 17740 samples went in; the 100 that never filled a frame are not counted.
  EXPECT_EQ(OSQAMP_GetExtractNumSmpl(amp), 4 * 4410);
  OSQAMP_Stop(amp);
  OSQAMP_Destroy(amp);
  SJ_Destroy(in);
  SJ_Destroy(out);
}

TEST_F(AmpFixture, SixteenAnalysersAtMost) {
  u8 b[32];
  SJ sj = SJRBF_Create(b, 32, 0);
  SJ ins[2] = {sj, sj}, outs[2] = {sj, sj};
  std::vector<OSQAMP> all;
  for (int i = 0; i < OSQAMP_MAX_OBJ; i++) all.push_back(OSQAMP_Create(2, ins, outs));
  for (OSQAMP a : all) EXPECT_NE(a, nullptr);
  EXPECT_EQ(OSQAMP_Create(1, ins, outs), nullptr);
  EXPECT_EQ(OSQAMP_Create(3, ins, outs), nullptr);
  for (OSQAMP a : all) OSQAMP_Destroy(a);
  SJ_Destroy(sj);
}

}  // namespace

}  // namespace amp_test
