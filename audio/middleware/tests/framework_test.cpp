// The framework with and without its threads, and file reads through it; the
// threaded tests also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "audio/middleware/lxci.h"
#include "audio/middleware/osqf.h"
#include "audio/middleware/osqm.h"
#include "audio/middleware/osqt.h"
#include "audio/middleware/svm.h"
#include "audio/middleware/tests/fs_fixture.h"

namespace framework_test {

namespace {

// Reads a whole file through one handle the way the file library does:
// start a read, then run the main servers and poll until it ends.
bool ReadWhole(const std::string& name, size_t size) {
  _osq_fs* fs = OSQF_Open(name.c_str(), 0);
  if (fs == nullptr) return false;
  std::vector<u8> buf((size + 2047) / 2048 * 2048 + 2048);
  bool ok = OSQF_GetFsizeByte(fs) == (s32)size;
  s32 total = OSQF_GetFsizeSct(fs), done = 0;
  while (ok && done < total) {
    s32 asked = OSQF_ReadNw(fs, 7, buf.data() + (size_t)done * 2048);
    ok = asked > 0;
    s32 st = OSQF_STAT_READ;
    while (ok && st == OSQF_STAT_READ) {
      OSQM_ExecMain();
      st = OSQF_GetStat(fs);
    }
    ok = ok && st == OSQF_STAT_COMPLETE && OSQF_GetNumReadSct(fs) == asked;
    done += asked;
  }
  OSQF_Close(fs);
  return ok && vrtest::hasSectorPattern(buf.data(), 0, size);
}

// Counts the runs of each server class.
struct ClassCounter {
  std::atomic<int> runs[SVM_SVTYPE_MAX] = {};
  s32 slot[SVM_SVTYPE_MAX] = {};
  static s32 count(void* p) {
    auto* a = static_cast<std::atomic<int>*>(p);
    ++*a;
    return 0;
  }
  void attach() {
    for (s32 t = 0; t < SVM_SVTYPE_MAX; t++) slot[t] = SVM_SetCbSvr(t, count, &runs[t]);
  }
  void detach() {
    for (s32 t = 0; t < SVM_SVTYPE_MAX; t++) SVM_DelCbSvr(t, slot[t]);
  }
};

using NoThreads = FileAccessFixture<1>;
using Threads = FileAccessFixture<0>;

TEST_F(NoThreads, ExecMainRunsEveryClassAndReadsComplete) {
  ClassCounter counter;
  counter.attach();
  OSQM_ExecMain();
  for (s32 t = 0; t < SVM_SVTYPE_MAX; t++) EXPECT_EQ(counter.runs[t], 1) << t;
  counter.detach();
  EXPECT_EQ(OSQM_IsSetupThrd(), 0);
  dir.write("a.bin", vrtest::sectorPattern(100000));
  EXPECT_TRUE(ReadWhole("a.bin", 100000));
  EXPECT_EQ(errors.count(), 0u) << errors.last();
}

TEST_F(NoThreads, FrameworkLockIsRecursive) {
  OSQM_Lock();
  OSQM_Lock();
  EXPECT_EQ(OSQM_GetLockLevel(), 2);
  std::atomic<bool> got{false};
  std::thread other([&] {
    OSQM_Lock();
    got = true;
    OSQM_Unlock();
  });
  OSQM_Unlock();
  EXPECT_FALSE(got);
  OSQM_Unlock();
  other.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(OSQM_GetLockLevel(), 0);
}

TEST_F(Threads, ThreadsRunTheClassesAndReadsComplete) {
  EXPECT_EQ(OSQM_IsSetupThrd(), 1);
  ClassCounter counter;
  counter.attach();
  OSQM_ExecMain();
  EXPECT_EQ(counter.runs[SVM_SVTYPE_MAIN], 1);
  // The VSYNC thread runs its class twice per tick without the game's help.
  u32 ticks = OSQT_GetVsyncCount();
  while (counter.runs[SVM_SVTYPE_VSYNC] < 4 || OSQT_GetVsyncCount() < ticks + 2) OSQM_WaitVsync();
  while (counter.runs[SVM_SVTYPE_MWIDLE] == 0) OSQM_WaitVsync();
  EXPECT_EQ(counter.runs[SVM_SVTYPE_VINT], 0);
  EXPECT_EQ(counter.runs[SVM_SVTYPE_MAIN], 1);
  SVM_GotoSvrBorder(SVM_SVTYPE_MWIDLE);  // returns once the idle list has run
  counter.detach();

  dir.write("a.bin", vrtest::sectorPattern(300000));
  dir.write("b.bin", vrtest::sectorPattern(123457));
  std::atomic<bool> other_ok{false};
  std::thread other([&] { other_ok = ReadWhole("b.bin", 123457); });
  EXPECT_TRUE(ReadWhole("a.bin", 300000));
  other.join();
  EXPECT_TRUE(other_ok);
  EXPECT_EQ(errors.count(), 0u) << errors.last();
}

TEST_F(Threads, ReadsAdvanceWithoutTheCallerRunningServers) {
  dir.write("c.bin", vrtest::sectorPattern(40 * 2048));
  _osq_fs* fs = OSQF_Open("c.bin", 0);
  ASSERT_NE(fs, nullptr);
  std::vector<u8> buf(40 * 2048);
  ASSERT_EQ(OSQF_ReadNw(fs, 40, buf.data()), 40);
  // Only the VSYNC thread's file-system passes move it on now.
  while (OSQF_GetStatRead(fs) || OSQF_GetNumReadSct(fs) < 40) OSQM_WaitVsync();
  EXPECT_EQ(OSQF_GetStat(fs), OSQF_STAT_COMPLETE);
  EXPECT_TRUE(vrtest::hasSectorPattern(buf.data(), 0, 40 * 2048));
  OSQF_Close(fs);
}

TEST_F(Threads, TheSoundStartUpCallingTheSetUpAgainOnlyCounts) {
  const std::string root = lxCiGetRootDir();
  // What the game's sound start-up and shutdown call, after the early set-up.
  OSQLINUX_SetupFileSystem(nullptr);
  EXPECT_EQ(OSQM_SetupFramework(0, nullptr), 1);
  EXPECT_EQ(OSQT_Init(), 2);
  EXPECT_EQ(lxCiGetRootDir(), root);
  dir.write("d.bin", vrtest::sectorPattern(5000));
  EXPECT_TRUE(ReadWhole("d.bin", 5000));
  OSQT_Finish();
  OSQM_ShutdownFramework();
  OSQLINUX_ShutdownSound();
  OSQLINUX_ShutdownFileSystem();
  EXPECT_EQ(OSQM_IsSetupThrd(), 1);
  EXPECT_TRUE(ReadWhole("d.bin", 5000));
  EXPECT_EQ(errors.count(), 0u) << errors.last();
}

TEST(FileAccess, SetUpAndShutDownInAnyMixOfFrameworkCodes) {
  TempDir dir;
  dir.write("e.bin", vrtest::sectorPattern(3000));
  OSQLINUX_FSPRM prm{dir.path().c_str()};
  EXPECT_EQ(OSQLINUX_SetupFileAccess(&prm, 7), 0);
  ASSERT_EQ(OSQLINUX_SetupFileAccess(&prm, 1), 1);
  ASSERT_EQ(OSQLINUX_SetupFileAccess(&prm, 0), 1);
  EXPECT_EQ(OSQM_IsSetupThrd(), 1);
  EXPECT_TRUE(ReadWhole("e.bin", 3000));
  OSQLINUX_ShutdownFileAccess();
  EXPECT_TRUE(ReadWhole("e.bin", 3000));
  OSQLINUX_ShutdownFileAccess();
  EXPECT_EQ(OSQM_IsSetupThrd(), 0);
  EXPECT_EQ(OSQM_ShutdownFramework(), 0);
}

}  // namespace

}  // namespace framework_test
