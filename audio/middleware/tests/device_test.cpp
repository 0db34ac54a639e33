/*
 * Drives the Linux file device directly through its function table, without the file manager above
 * it. Opens and reads are only requested by the calls; they move on through ExecServer passes and
 * a worker that reads in the background, so the tests run passes and poll the handle. The fixture
 * points the device at a temporary directory and captures its error reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "audio/middleware/lxci.h"
#include "audio/middleware/tests/err_capture.h"
#include "audio/middleware/tests/fs_fixture.h"

namespace device_test {

namespace {

const CVFS_DEVIF* Lx() { return lxCiGetInterface(); }

struct LxFixture : ::testing::Test {
  void SetUp() override {
    lxCiInit();
    lxCiSetRootDir(dir.path().c_str());
  }
  void TearDown() override { lxCiFinish(); }

  // Runs the device's server until the handle has left `stat`.
  s32 PassUntilNot(void* h, s32 stat) {
    for (;;) {
      Lx()->ExecServer();
      s32 s = Lx()->GetStat(h);
      if (s != stat) return s;
      // Gives the worker a chance to run between two passes.
      sched_yield();
    }
  }
  // A failed open also ends the wait, and the handle is still returned, so the caller has to look
  // at its status and close it.
  void* OpenAndWait(const char* name) {
    void* h = Lx()->Open(name, 0, 0);
    if (h == nullptr) return nullptr;
    while (!Lx()->OptFn1(h, CVFS_OPT_IS_OPENED, 0, 0) && Lx()->GetStat(h) != CVFS_STAT_ERR) Lx()->ExecServer();
    return h;
  }

  TempDir dir;
  // As a member it is built before SetUp and destroyed after TearDown, so reports from lxCiInit
  // and lxCiFinish are captured too.
  ErrCapture errors;
};

TEST_F(LxFixture, FileOf5000BytesIsThreeSectorsWithAZeroTail) {
  dir.write("a.bin", vrtest::sectorPattern(5000));
  void* h = OpenAndWait("a.bin");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Lx()->OptFn1(h, CVFS_OPT_FILE_SIZE, 0, 0), 5000);
  EXPECT_EQ(Lx()->Seek(h, 0, CVFS_SEEK_END), 3);
  Lx()->Seek(h, 0, CVFS_SEEK_SET);
  std::vector<u8> buf(3 * 2048, 0xAA);
  // 5000 bytes are two full sectors and 904 bytes of a third. The request for five is cut to
  // three, all that the buffer has room for, and the last 1144 bytes are filled with zeros.
  EXPECT_EQ(Lx()->ReqRd(h, 5, buf.data()), 3);
  EXPECT_EQ(Lx()->Tell(h), 3);  // moves when the request starts
  EXPECT_EQ(PassUntilNot(h, CVFS_STAT_TRANS), CVFS_STAT_COMPLETE);
  EXPECT_EQ(Lx()->GetNumTr(h), 6144);
  EXPECT_TRUE(vrtest::hasSectorPattern(buf.data(), 0, 5000));
  EXPECT_TRUE(AllZero(buf.data() + 5000, 1144));
  EXPECT_EQ(Lx()->ReqRd(h, 1, buf.data()), 0);  // nothing left
  Lx()->Close(h);
  EXPECT_EQ(errors.count(), 0u);
}

TEST_F(LxFixture, SeeksAreClamped) {
  dir.write("a.bin", vrtest::sectorPattern(5000));
  void* h = OpenAndWait("a.bin");
  // The order counts, since a seek from the current position starts where the case before it
  // ended: 2 - 1 = 1. The unknown origin 7 gives 0 although the position was 3 just before.
  struct Case { s32 nsct, origin, expected; } cases[] = {
      {-5, CVFS_SEEK_SET, 0}, {10, CVFS_SEEK_SET, 3}, {2, CVFS_SEEK_SET, 2}, {-1, CVFS_SEEK_CUR, 1},
      {-1, CVFS_SEEK_END, 2}, {5, CVFS_SEEK_END, 3},  {2, 7, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Lx()->Seek(h, c.nsct, c.origin), c.expected) << c.nsct << "/" << c.origin;
  Lx()->Close(h);
}

TEST_F(LxFixture, ARequestWhileTheWorkerIsBusyStartsNothing) {
  dir.write("big.bin", vrtest::sectorPattern(8 << 20));
  dir.write("small.bin", vrtest::sectorPattern(4 * 2048));
  void* big = OpenAndWait("big.bin");
  void* small = OpenAndWait("small.bin");
  std::vector<u8> a(8 << 20), b(2048);
  int seen_busy = 0;
  // The worker can finish the big read before the second request when the
  // machine is busy: try until it is caught reading.
  for (int attempt = 0; attempt < 200 && seen_busy == 0; attempt++) {
    Lx()->Seek(big, 0, CVFS_SEEK_SET);
    // Starting at sector 1 makes a wrongly moved position visible in the Tell check below.
    Lx()->Seek(small, 1, CVFS_SEEK_SET);
    ASSERT_EQ(Lx()->ReqRd(big, 4096, a.data()), 4096);
    s32 before = Lx()->GetStat(small);
    if (Lx()->ReqRd(small, 1, b.data()) == 0) {
      seen_busy++;
      EXPECT_EQ(Lx()->GetStat(small), before);
      EXPECT_EQ(Lx()->Tell(small), 1);
    }
    PassUntilNot(big, CVFS_STAT_TRANS);
    // If the worker was already free, the small read was accepted and has to end before the next
    // attempt.
    if (Lx()->GetStat(small) == CVFS_STAT_TRANS) PassUntilNot(small, CVFS_STAT_TRANS);
  }
  EXPECT_GT(seen_busy, 0);
  // An open asked for while the worker reads starts on a later pass.
  ASSERT_EQ(Lx()->ReqRd(big, 4096, a.data()), 0);  // at the end now
  Lx()->Seek(big, 0, CVFS_SEEK_SET);
  ASSERT_EQ(Lx()->ReqRd(big, 4096, a.data()), 4096);
  void* later = Lx()->Open("small.bin", 0, 0);
  ASSERT_NE(later, nullptr);
  // The status is standby both before and after the file is opened, so only the option call tells
  // the two apart.
  EXPECT_EQ(Lx()->GetStat(later), CVFS_STAT_STANDBY);
  while (!Lx()->OptFn1(later, CVFS_OPT_IS_OPENED, 0, 0)) Lx()->ExecServer();
  EXPECT_EQ(Lx()->GetStat(later), CVFS_STAT_STANDBY);
  for (void* h : {big, small, later}) Lx()->Close(h);
}

TEST_F(LxFixture, WhatCannotBeReadEndsInErrorNotInAWait) {
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here, so
  // the device must turn it down instead of waiting.
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
  for (const char* name : {"missing.bin", "pipe", "sub"}) {
    errors.clear();
    void* h = OpenAndWait(name);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Lx()->GetStat(h), CVFS_STAT_ERR) << name;
    EXPECT_EQ(errors.last(), "lxci_ExecHndl(321) : E2005060810 : Can not open file (" + dir.file(name) + ").");
    Lx()->Close(h);
  }
}

TEST_F(LxFixture, RefusalsAreReported) {
  std::string deep(LXCI_MAX_PATH, 'd');
  struct Case {
    // Lambdas that capture nothing convert to plain function pointers, so the long name is passed
    // in as an argument.
    void* (*call)(const std::string&);
    std::string text;
  } cases[] = {
      {[](const std::string&) { return Lx()->Open(nullptr, 0, 0); }, "lxci_Open(561) : NULL pointer is passed."},
      {[](const std::string&) { return Lx()->Open("a", 0, 1); }, "lxci_Open(565) : File open mode is illegal."},
      {[](const std::string& d) { return Lx()->Open(d.c_str(), 0, 0); }, "lxci_Open(570) : File name is too long."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(deep), nullptr);
    EXPECT_EQ(errors.last(), c.text);
  }
  u8 buf[2048];
  EXPECT_EQ(Lx()->ReqRd(nullptr, 1, buf), 0);
  EXPECT_EQ(errors.last(), "lxci_ReqRd(779) : NULL pointer is passed.");
  // This address never came from Open, so it has to be recognised as no handle of the device.
  EXPECT_EQ(Lx()->ReqRd(buf, 1, buf), 0);
  EXPECT_EQ(errors.last(), "lxci_ReqRd(783) : Invalid handle is passed.");
  EXPECT_EQ(Lx()->OptFn1(nullptr, CVFS_OPT_IS_OPENED, 0, 0), 0);
  EXPECT_EQ(errors.last(), "lxci_IsFileOpened(1100) : E2005060801 : NULL pointer is passed.");
  Lx()->SetSctLen(nullptr, 4096);
  EXPECT_EQ(errors.last(), "lxCiSetSctLen(939) : Can not change sector size.");
  EXPECT_EQ(Lx()->GetSctLen(nullptr), 2048);

  std::vector<void*> open;
  dir.write("x", vrtest::sectorPattern(1));
  // No server pass runs in this loop, so a handle is taken by Open itself and not when the file is
  // really opened.
  for (int i = 0; i < LXCI_MAX_HANDLE; i++) open.push_back(Lx()->Open("x", 0, 0));
  EXPECT_EQ(Lx()->Open("x", 0, 0), nullptr);
  EXPECT_EQ(errors.last(), "lxci_Open(580) : Not enough handle resource.");
  for (void* h : open) Lx()->Close(h);
}

TEST_F(LxFixture, RootDirectoryAndPaths) {
  char out[LXCI_MAX_PATH + 1];
  lxCiSetRootDir("/data/osq");
  EXPECT_STREQ(lxCiGetRootDir(), "/data/osq/");
  struct Case { const char* path; const char* full; } cases[] = {
      {"a.osq", "/data/osq/a.osq"}, {"/abs/b.osq", "/abs/b.osq"}, {"", "/data/osq/"}, {nullptr, "/data/osq/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lxCiAppendRtDir(out, c.path), 0);
    EXPECT_STREQ(out, c.full);
  }
  lxCiSetRootDir("");
  EXPECT_STREQ(lxCiGetRootDir(), "/");
  lxCiSetRootDir(nullptr);
  EXPECT_STREQ(lxCiGetRootDir(), "");
  // The root is empty by now, so the path alone is one character too long. The failure also leaves
  // an empty string in the output, not a cut path.
  EXPECT_EQ(lxCiAppendRtDir(out, std::string(LXCI_MAX_PATH + 1, 'p').c_str()), -1);
  EXPECT_STREQ(out, "");
}

}  // namespace

}  // namespace device_test
