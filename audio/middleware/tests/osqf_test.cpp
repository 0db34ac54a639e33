/*
 * Checks the OSQF streaming file handles against real files whose sectors carry a known pattern,
 * so the contents of a buffer show which sectors were read. A test writes a file through the
 * fixture's dir, opens it, starts a read and polls until the status leaves OSQF_STAT_READ. It then
 * compares the count, the position and the bytes. The position is state held in the handle: a
 * completed read moves it on, a stopped one leaves it, and the next read starts from it. Sizes and
 * positions are in sectors of 2048 bytes, and errors are matched by their reported text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/middleware/osqf.h"
#include "audio/middleware/osqm.h"
#include "audio/middleware/tests/fs_fixture.h"

namespace osqf_test {

namespace {

using OsqfFixture = FileAccessFixture<1>;

// Polls the way the file library does until the read has ended.
s32 PollRead(_osq_fs* fs) {
  s32 st = OSQF_GetStat(fs);
  // The cap turns a read that does not end into a failed expectation: the last status, still
  // OSQF_STAT_READ, goes back to the caller.
  for (int i = 0; i < 1000000 && st == OSQF_STAT_READ; i++) {
    OSQM_ExecMain();
    st = OSQF_GetStat(fs);
  }
  return st;
}

TEST_F(OsqfFixture, PollingReadsOfAHundredSectorFile) {
  dir.write("h.bin", vrtest::sectorPattern(100 * 2048));
  _osq_fs* fs = OSQF_Open("h.bin", 0);
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(OSQF_GetFsizeSct(fs), 100);
  EXPECT_EQ(OSQF_GetFsizeByte(fs), 100 * 2048);
  EXPECT_EQ(OSQF_GetStat(fs), OSQF_STAT_STOP);
  std::vector<u8> buf(50 * 2048);

  // The read returns the sectors it accepted, before they have arrived. The count, position and
  // bytes are meaningful once the poll reports completion.
  EXPECT_EQ(OSQF_ReadNw(fs, 10, buf.data()), 10);
  EXPECT_EQ(PollRead(fs), OSQF_STAT_COMPLETE);
  EXPECT_EQ(OSQF_GetNumReadSct(fs), 10);
  EXPECT_EQ(OSQF_Tell(fs), 10);
  EXPECT_TRUE(vrtest::hasSectorPattern(buf.data(), 0, 10 * 2048));

  // A read that runs while another is asked for: the second starts nothing.
  EXPECT_EQ(OSQF_ReadNw(fs, 50, buf.data()), 50);
  EXPECT_EQ(OSQF_ReadNw(fs, 10, buf.data()), 0);
  EXPECT_EQ(PollRead(fs), OSQF_STAT_COMPLETE);
  EXPECT_EQ(OSQF_GetNumReadSct(fs), 50);
  // The first read left the position at 10, so these 50 sectors are 10 to 59. Finding them intact
  // also shows that the refused request did not disturb the running one.
  EXPECT_TRUE(vrtest::hasSectorPattern(buf.data(), 10 * 2048, 50 * 2048));

  // Near the end a read delivers what is left, then read end at once.
  EXPECT_EQ(OSQF_Seek(fs, 95, 0), 95);
  // 100 - 95 leaves 5 sectors, so the request for 10 is cut to 5 when it is made, not when the
  // data runs out.
  EXPECT_EQ(OSQF_ReadNw(fs, 10, buf.data()), 5);
  s32 start = -1;
  EXPECT_EQ(OSQF_GetNumReqSct(fs, &start), 5);
  EXPECT_EQ(start, 95);
  EXPECT_EQ(PollRead(fs), OSQF_STAT_COMPLETE);
  EXPECT_EQ(OSQF_GetNumReadSct(fs), 5);
  EXPECT_EQ(OSQF_Tell(fs), 100);
  EXPECT_TRUE(vrtest::hasSectorPattern(buf.data(), 95 * 2048, 5 * 2048));
  // At position 100 nothing is left, so the call accepts 0 sectors and the status is complete
  // without any polling.
  EXPECT_EQ(OSQF_ReadNw(fs, 10, buf.data()), 0);
  EXPECT_EQ(OSQF_GetStat(fs), OSQF_STAT_COMPLETE);
  OSQF_Close(fs);
  EXPECT_EQ(errors.count(), 0u);
}

TEST_F(OsqfFixture, SeeksAreClampedToTheSize) {
  dir.write("h.bin", vrtest::sectorPattern(100 * 2048));
  _osq_fs* fs = OSQF_Open("h.bin", 0);
  // Origin 0 counts from the start, 1 from the current position and 2 from the end. From 3, a seek
  // of 4 with origin 1 gives 7, and -1 with origin 2 gives 99. Results outside 0 to 100 are pulled
  // to the nearer end: 3 - 10 gives 0 and 100 + 5 gives 100.
  struct Case { s32 from, nsct, origin, expected; } cases[] = {
      {3, -10, 1, 0}, {3, 5, 2, 100}, {3, -1, 2, 99}, {3, 1000, 0, 100}, {3, 4, 1, 7}, {3, -4, 0, 0},
  };
  for (const Case& c : cases) {
    // Puts the position at a known place first, since origin 1 depends on it.
    OSQF_Seek(fs, c.from, 0);
    EXPECT_EQ(OSQF_Seek(fs, c.nsct, c.origin), c.expected) << c.nsct << "/" << c.origin;
  }
  EXPECT_EQ(OSQF_Seek(fs, 1, 3), -3);
  EXPECT_EQ(errors.last(), "E9040826:'type' is illigal.(osqf_Seek)");
  // Seeking during a read stops it.
  std::vector<u8> buf(100 * 2048);
  OSQF_Seek(fs, 0, 0);
  // The whole file is requested and not polled, so that the seek meets an unfinished read. The
  // status must then be stopped, not complete.
  ASSERT_EQ(OSQF_ReadNw(fs, 100, buf.data()), 100);
  EXPECT_EQ(OSQF_Seek(fs, 20, 0), 20);
  EXPECT_EQ(OSQF_GetStat(fs), OSQF_STAT_STOP);
  OSQF_Close(fs);
}

TEST_F(OsqfFixture, StopsKeepThePosition) {
  dir.write("h.bin", vrtest::sectorPattern(100 * 2048));
  _osq_fs* fs = OSQF_Open("h.bin", 0);
  OSQF_SetReqRdSct(fs, 4);
  std::vector<u8> buf(100 * 2048);
  OSQF_Seek(fs, 10, 0);
  ASSERT_EQ(OSQF_ReadNw(fs, 90, buf.data()), 90);
  // The return value is the unchanged position, not a sign that the stop has finished, so the
  // status is read until it is no longer OSQF_STAT_READ.
  EXPECT_EQ(OSQF_StopNw(fs), 10);
  std::vector<s32> seen;
  for (s32 st = OSQF_STAT_READ; st == OSQF_STAT_READ;) seen.push_back(st = OSQF_GetStat(fs));
  EXPECT_EQ(seen.back(), OSQF_STAT_STOP);
  EXPECT_EQ(OSQF_Tell(fs), 10);
  // How far the read got depends on timing, so only the range 0 to 89 is checked. The sectors that
  // are counted must still hold the data from sector 10 on, although the position did not move
  // past them.
  s32 got = OSQF_GetNumReadSct(fs);
  EXPECT_GE(got, 0);
  EXPECT_LT(got, 90);
  EXPECT_TRUE(vrtest::hasSectorPattern(buf.data(), 10 * 2048, (size_t)got * 2048));

  ASSERT_EQ(OSQF_ReadNw(fs, 90, buf.data()), 90);
  // Unlike OSQF_StopNw, this stop has taken effect by the time it returns, so the status is
  // checked at once.
  EXPECT_EQ(OSQF_Stop(fs), 10);
  EXPECT_EQ(OSQF_GetStat(fs), OSQF_STAT_STOP);
  // The next read starts where the position stands.
  ASSERT_EQ(OSQF_ReadNw(fs, 2, buf.data()), 2);
  EXPECT_EQ(PollRead(fs), OSQF_STAT_COMPLETE);
  EXPECT_TRUE(vrtest::hasSectorPattern(buf.data(), 10 * 2048, 2 * 2048));
  OSQF_Close(fs);
}

TEST_F(OsqfFixture, SixteenHandlesAtMost) {
  dir.write("h.bin", vrtest::sectorPattern(2048));
  std::vector<_osq_fs*> open;
  // Handles on the same file each take a slot of their own, so one small file is enough to use
  // them all up.
  for (int i = 0; i < OSQF_MAX_OBJ; i++) {
    open.push_back(OSQF_Open("h.bin", 0));
    ASSERT_NE(open.back(), nullptr) << i;
  }
  EXPECT_EQ(OSQF_Open("h.bin", 0), nullptr);
  EXPECT_EQ(errors.last(), "E04041201:not enough OSQF handle (osqf_CreateOsqFs)");
  // Closing a handle in the middle must free its slot for the next open. The new handle goes back
  // into open[3] so that the loop below closes each one once.
  OSQF_Close(open[3]);
  open[3] = OSQF_Open("h.bin", 0);
  EXPECT_NE(open[3], nullptr);
  for (_osq_fs* fs : open) OSQF_Close(fs);
}

TEST_F(OsqfFixture, RangesPresentPartOfAFile) {
  dir.write("r.bin", vrtest::sectorPattern(20 * 2048));
  std::vector<u8> buf(20 * 2048);
  // The size is what the handle claims and delivered is what the file can give. An explicit length
  // is believed even past the end: 5 sectors from 18 report a size of 5, but only sectors 18 and
  // 19 exist. With OSQF_WHOLE_FILE the size comes from the file, 20 - 5 = 15.
  struct Case { s32 start, nsct, size, delivered; } cases[] = {
      {5, 10, 10, 10},
      {5, OSQF_WHOLE_FILE, 15, 15},
      {18, 5, 5, 2},   // the file ends first
      {30, 4, 4, 0},   // starts past the end
  };
  for (const Case& c : cases) {
    _osq_fs* fs = OSQF_OpenRange("r.bin", 0, c.start, c.nsct);
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(OSQF_GetFsizeSct(fs), c.size) << c.start;
    // Asking for 20 is cut to the size of the range, not to what the file holds, so the accepted
    // count can exceed the delivered one.
    s32 asked = OSQF_ReadNw(fs, 20, buf.data());
    EXPECT_EQ(asked, c.size) << c.start;
    if (asked > 0) {
      EXPECT_EQ(PollRead(fs), OSQF_STAT_COMPLETE);
    }
    EXPECT_EQ(OSQF_GetNumReadSct(fs), c.delivered) << c.start;
    EXPECT_TRUE(vrtest::hasSectorPattern(buf.data(), (size_t)c.start * 2048, (size_t)c.delivered * 2048));
    OSQF_Close(fs);
  }
  _osq_fs* fs = OSQF_OpenRange("r.bin", 0, 2, 3);
  EXPECT_EQ(OSQF_GetFsizeByte(fs), 3 * 2048);
  OSQF_Close(fs);
}

TEST_F(OsqfFixture, BadCallsAreReportedAndTouchNothing) {
  u8 buf[2048];
  // The lambdas capture nothing, so they convert to plain function pointers. Opens are mapped to 1
  // or 0 to fit the same result type.
  struct Case {
    s32 (*call)(u8*);
    s32 result;
    const char* text;
  } cases[] = {
      {[](u8* b) { return OSQF_ReadNw(nullptr, 1, b); }, -3, "E9040816:'osqf' is NULL.(osqf_ReadNw32)"},
      {[](u8*) { return OSQF_GetStat(nullptr); }, -3, "E9040832:'osqf' is NULL.(osqf_GetStat)"},
      {[](u8*) { return OSQF_Stop(nullptr); }, -3, "E9040822:'osqf' is NULL.(osqf_Stop)"},
      {[](u8*) { return OSQF_StopNw(nullptr); }, -3, "E2092301:'osqf' is NULL.(osqf_StopNw)"},
      {[](u8*) { return OSQF_Tell(nullptr); }, -3, "E9040827:'osqf' is NULL.(OSQF_Tell)"},
      {[](u8*) { return OSQF_GetFsizeSct(nullptr); }, -3, "E9040828:'osqf' is NULL.(osqf_GetFsizeSct)"},
      {[](u8*) { return OSQF_GetNumReadSct(nullptr); }, -3, "E9040831:'osqf' is NULL.(osqf_GetNumReadSct)"},
      {[](u8*) { return OSQF_Open(nullptr, 0) ? 1 : 0; }, 0, "E2005121502 : NULL pointer is passed."},
      {[](u8*) { return OSQF_Open("missing.bin", 0) ? 1 : 0; }, 0,
       "E05072801 osqstmf_stat_exec: can't open missing.bin"},
  };
  for (const Case& c : cases) {
    // Without this, a text left by an earlier row could satisfy the check.
    errors.clear();
    EXPECT_EQ(c.call(buf), c.result) << c.text;
    EXPECT_TRUE(errors.has(c.text)) << errors.last();
  }
  errors.clear();
  EXPECT_EQ(OSQF_Open(std::string(300, 'x').c_str(), 0), nullptr);  // longer than any path
  EXPECT_TRUE(errors.has("E02110501 osqstmf_stat_exec: can't open " + std::string(87, 'x'))) << errors.last();
  OSQF_Close(nullptr);
  dir.write("h.bin", vrtest::sectorPattern(2048));
  // The argument checks need a valid handle, because a null one is reported first under its own
  // text.
  _osq_fs* fs = OSQF_Open("h.bin", 0);
  EXPECT_EQ(OSQF_ReadNw(fs, -1, buf), -3);
  EXPECT_EQ(errors.last(), "E9040817:'nsct' is negative.(osqf_ReadNw32)");
  EXPECT_EQ(OSQF_ReadNw(fs, 1, nullptr), -3);
  EXPECT_EQ(errors.last(), "E9040818:'buf' is NULL.(osqf_ReadNw32)");
  OSQF_Close(fs);
}

TEST_F(OsqfFixture, AHandleOpenedInTheBackgroundThatFailsEndsItsReadInError) {
  // The open itself gives a handle even though the file is missing. The failure shows later: the
  // read accepts 0 sectors, the status turns to error and the size is 0, while OSQF_IsOpened still
  // answers 1.
  _osq_fs* fs = OSQF_OpenNw("missing.bin", 0);
  ASSERT_NE(fs, nullptr);
  u8 buf[2048];
  EXPECT_EQ(OSQF_ReadNw(fs, 1, buf), 0);
  EXPECT_EQ(OSQF_GetStat(fs), OSQF_STAT_ERROR);
  EXPECT_EQ(OSQF_IsOpened(fs), 1);
  EXPECT_EQ(OSQF_GetFsizeSct(fs), 0);
  OSQF_Close(fs);
}

TEST_F(OsqfFixture, ReadsIntoACallersJoint) {
  dir.write("h.bin", vrtest::sectorPattern(10 * 2048));
  // The ring has room for 16 sectors, more than the file's 10, so the whole file fits without
  // anything being taken out.
  std::vector<u8> ring(16 * 2048);
  SJ sj = SJRBF_Create(ring.data(), (s32)ring.size(), 0);
  _osq_fs* fs = OSQF_Open("h.bin", 0);
  EXPECT_EQ(OSQF_ReadSj32(fs, 16, sj), 10);
  EXPECT_EQ(PollRead(fs), OSQF_STAT_COMPLETE);
  EXPECT_EQ(SJ_GetNumData(sj, SJ_LIN_DATA), 10 * 2048);
  EXPECT_TRUE(vrtest::hasSectorPattern(ring.data(), 0, 10 * 2048));
  OSQF_Close(fs);
  EXPECT_EQ(SJ_GetNumData(sj, SJ_LIN_DATA), 10 * 2048);  // the joint stays the caller's
  SJ_Destroy(sj);
}

}  // namespace

}  // namespace osqf_test
