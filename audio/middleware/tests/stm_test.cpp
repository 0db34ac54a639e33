/*
 * Drives a stream over files in a temporary directory and checks what lands in its ring joint. A
 * test typically calls Make, binds a file, starts the stream, then steps the file server by hand
 * with OSQT_ExecFsSvr, through Run or Settle. No test takes data out of the joint, so the data
 * count there tells how much has been read since the joint was created or reset.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/middleware/osq_stm.h"
#include "audio/middleware/osqt.h"
#include "audio/middleware/sj.h"
#include "audio/middleware/tests/fs_fixture.h"

namespace stm_test {

namespace {

// A stream over a ring joint of `ring_sct` sectors.
struct StreamFixture : FileAccessFixture<1> {
  // With ring_bytes left at -1 the joint gets the whole ring_sct sectors; a value of 0 or more
  // replaces that size. The storage is zeroed and has a spare sector behind it. Reassigning it may
  // move the memory, so an earlier joint must be gone before a second call.
  void Make(s32 ring_sct, s32 ring_bytes = -1) {
    ring.assign((size_t)ring_sct * 2048 + 2048, 0);
    sj = SJRBF_Create(ring.data(), ring_bytes >= 0 ? ring_bytes : ring_sct * 2048, 0);
    ASSERT_NE(sj, nullptr);
    stm = OSQSTM_Create(sj, 0);
    ASSERT_NE(stm, nullptr);
  }
  // The stream goes before the joint it writes to. The null checks cover a failed Make and tests
  // that destroyed both themselves.
  void TearDown() override {
    if (stm) OSQSTM_Destroy(stm);
    if (sj) SJ_Destroy(sj);
    FileAccessFixture<1>::TearDown();
  }
  // Runs passes until the stream leaves `stat` or `passes` have run.
  s32 Run(s32 stat, int passes = 100000) {
    for (int i = 0; i < passes && OSQSTM_GetStat(stm) == stat; i++) OSQT_ExecFsSvr();
    return OSQSTM_GetStat(stm);
  }
  // Runs passes until no request is in flight twice in a row.
  void Settle() {
    // One quiet pass may fall between two requests, so a request seen in flight sets the count
    // back to 0.
    for (int quiet = 0; quiet < 2;) {
      OSQT_ExecFsSvr();
      quiet = OSQSTM_GetReadFlg(stm) ? 0 : quiet + 1;
    }
  }
  s32 Data() { return SJ_GetNumData(sj, SJ_LIN_DATA); }

  std::vector<u8> ring;
  SJ sj = nullptr;
  OSQSTM stm = nullptr;
};

TEST_F(StreamFixture, WholeFileArrivesWithItsByteLength) {
  dir.write("a.bin", vrtest::sectorPattern(5000));
  Make(8);
  OSQSTM_BindFile(stm, "a.bin", 0, 0, OSQSTM_WHOLE_FILE);
  ASSERT_EQ(OSQSTM_IsOpened(stm), 1);
  EXPECT_EQ(OSQSTM_GetFileLen(stm), 5000);
  // 5000 bytes need three sectors: two hold 4096. The stream delivers whole sectors, so 6144 -
  // 5000 = 1144 bytes of zeros follow the file's data.
  EXPECT_EQ(OSQSTM_GetFileSct(stm), 3);
  OSQSTM_Start(stm);
  EXPECT_EQ(Run(OSQSTM_STAT_EXEC), OSQSTM_STAT_END);
  EXPECT_EQ(Data(), 3 * 2048);
  EXPECT_TRUE(vrtest::hasSectorPattern(ring.data(), 0, 5000));
  EXPECT_TRUE(AllZero(ring.data() + 5000, 1144));
  EXPECT_EQ(errors.count(), 0u);
}

TEST_F(StreamFixture, RangeBeyondTheEndIsEmpty) {
  dir.write("a.bin", vrtest::sectorPattern(5 * 2048));
  Make(8);
  OSQSTM_BindFile(stm, "a.bin", 0, 10, 3);
  EXPECT_EQ(OSQSTM_GetFileSct(stm), 0);
  OSQSTM_Start(stm);
  // No server pass has run: an empty range ends in the start call itself.
  EXPECT_EQ(OSQSTM_GetStat(stm), OSQSTM_STAT_END);
}

TEST_F(StreamFixture, FillLimitAndChunkSizeBoundTheRequests) {
  dir.write("a.bin", vrtest::sectorPattern(20 * 2048));
  struct Case {
    const char* what;
    s32 ring_sct, ring_bytes, fill_limit;  // fill limit -1: the joint's size
    s32 expected_data;
  } cases[] = {
      {"a full joint", 8, -1, -1, 8 * 2048},
      {"limit 0 reads nothing", 8, -1, 0, 0},
      {"limit of 3 sectors stops after the request that reaches it", 8, -1, 3 * 2048, 8 * 2048},
      {"a free chunk under a sector starts no request", 1, 1024, -1, 0},
  };
  // The limit decides whether another request starts but does not shorten it, so in the third case
  // one request still fills all 8 sectors. The 20-sector file outlasts every joint here, which
  // keeps the stream in EXEC.
  for (const Case& c : cases) {
    Make(c.ring_sct, c.ring_bytes);
    if (c.fill_limit >= 0) OSQSTM_SetBufSize(stm, c.fill_limit, c.ring_sct * 2048);
    OSQSTM_BindFile(stm, "a.bin", 0, 0, OSQSTM_WHOLE_FILE);
    OSQSTM_Start(stm);
    Settle();
    EXPECT_EQ(OSQSTM_GetStat(stm), OSQSTM_STAT_EXEC) << c.what;
    EXPECT_EQ(Data(), c.expected_data) << c.what;
    EXPECT_EQ(Data() + SJ_GetNumData(sj, SJ_LIN_FREE), c.ring_bytes >= 0 ? c.ring_bytes : c.ring_sct * 2048)
        << c.what << ": every chunk went back";
    OSQSTM_Destroy(stm);
    SJ_Destroy(sj);
    // Nulls keep TearDown from destroying the last round's pair again.
    stm = nullptr;
    sj = nullptr;
  }
}

TEST_F(StreamFixture, SectorLimitEndsTheStream) {
  dir.write("a.bin", vrtest::sectorPattern(100 * 2048));
  Make(64);
  OSQSTM_BindFile(stm, "a.bin", 0, 0, OSQSTM_WHOLE_FILE);
  // 512 sectors is more than the joint's 64, so the limit of 10 alone cuts the read.
  OSQSTM_SetReqRdSize(stm, 512);
  OSQSTM_Start2(stm, 10);
  EXPECT_EQ(Run(OSQSTM_STAT_EXEC), OSQSTM_STAT_END);
  EXPECT_EQ(Data(), 10 * 2048);
  EXPECT_EQ(OSQSTM_Tell(stm), 10);
}

TEST_F(StreamFixture, EndOfStreamMarkCallsBackAndHolds) {
  dir.write("a.bin", vrtest::sectorPattern(100 * 2048));
  Make(64);
  int calls = 0;
  OSQSTM_BindFile(stm, "a.bin", 0, 0, OSQSTM_WHOLE_FILE);
  OSQSTM_SetReqRdSize(stm, 4);
  OSQSTM_EntryEosFunc(stm, [](void* p) { ++*static_cast<int*>(p); }, &calls);
  // 25 is no multiple of the 4-sector request: six requests give 24, and the exact count below
  // needs a last one of a single sector.
  OSQSTM_SetEos(stm, 25);
  OSQSTM_Start(stm);
  Settle();
  // Further passes at the mark must not call back again.
  for (int i = 0; i < 10; i++) OSQT_ExecFsSvr();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(OSQSTM_GetStat(stm), OSQSTM_STAT_EXEC);
  EXPECT_EQ(Data(), 25 * 2048);
  EXPECT_TRUE(vrtest::hasSectorPattern(ring.data(), 0, 25 * 2048));
  // Moving the mark lets reading go on from sector 25; 50 sectors still fit the joint.
  OSQSTM_SetEos(stm, 50);
  Settle();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Data(), 50 * 2048);
}

TEST_F(StreamFixture, StopWhileARequestIsInFlight) {
  dir.write("a.bin", vrtest::sectorPattern(100 * 2048));
  Make(64);
  OSQSTM_BindFile(stm, "a.bin", 0, 0, OSQSTM_WHOLE_FILE);
  OSQSTM_SetReqRdSize(stm, 8);
  for (bool restart : {false, true}) {
    OSQSTM_Start(stm);
    OSQT_ExecFsSvr();
    ASSERT_EQ(OSQSTM_GetReadFlg(stm), 1);
    OSQSTM_StopNw(stm);
    EXPECT_EQ(OSQSTM_GetStat(stm), OSQSTM_STAT_EXEC) << "the request is still in flight";
    if (restart) OSQSTM_Start(stm);  // before the server saw the stop: the start wins
    Settle();
    EXPECT_EQ(OSQSTM_GetStat(stm), restart ? OSQSTM_STAT_EXEC : OSQSTM_STAT_STOP);
    EXPECT_EQ(Data() + SJ_GetNumData(sj, SJ_LIN_FREE), 64 * 2048);
    // The restarted stream is still in EXEC, so it is stopped before its joint is emptied. The
    // seek puts the next round back at the file's first sector.
    OSQSTM_Stop(stm);
    SJ_Reset(sj);
    OSQSTM_Seek(stm, 0);
  }
}

TEST_F(StreamFixture, FilesThatCannotOpenEndInError) {
  Make(8);
  const std::string long_name(400, 'n');
  struct Case { std::string name, report; } cases[] = {
      {"missing.bin", "E05072801 osqstmf_stat_exec: can't open missing.bin"},
      {"MFS:11111111111111111111.10", "E02110501 osqstmf_stat_exec: can't open MFS:11111111111111111111.10"},
      {long_name, "E02110501 osqstmf_stat_exec: can't open " + long_name.substr(0, 87)},
  };
  for (const Case& c : cases) {
    errors.clear();
    OSQSTM_BindFile(stm, c.name.c_str(), 0, 0, OSQSTM_WHOLE_FILE);
    // The bind itself reports the failure, with no start or server pass.
    EXPECT_EQ(OSQSTM_GetStat(stm), OSQSTM_STAT_ERR) << c.name;
    EXPECT_EQ(OSQSTM_IsOpened(stm), 0);
    EXPECT_TRUE(errors.has(c.report)) << errors.last();
    OSQSTM_ReleaseFile(stm);
  }
}

}  // namespace

}  // namespace stm_test
