// _sSystem without a display: time sources, frame rate, helpers, the worker
// pool, the command line and program path, the main loop's end conditions and
// a start-up that finds no display.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/TempDir.h"
#include "base/reflection/System.h"
#include "base/threads/ThreadPool.h"
#include "engine/core/Registry.h"
#include "engine/core/Storage.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"
#include "engine/system/MainLoop.h"
#include "engine/system/tests/TestHooks.h"

namespace system_test {

namespace {

using ov::_sSystem;

// Tests that change _sSystem's static state use this fixture, since that state would otherwise
// carry over from one test to the next. A failed ASSERT only leaves the test body, so TearDown
// still runs and removes a pool such a test has left behind.
class SystemTest : public testing::Test {
 protected:
  void SetUp() override { vrtest::resetEngine(); }
  void TearDown() override {
    _sSystem::destroyThreadPool();
    vrtest::resetEngine();
  }
};

TEST(SystemTime, SourcesOnExplicitTimes) {
  struct Case {
    u64 seconds, micro;
    u32 ms, highPrec, microsecond;
  };
  // Row 2 has 999 microseconds, less than a millisecond, so only the last column shows them: 1000,
  // 1000000, 1000999. In the wrap row 4294968000 exceeds 2^32 by 704, so the milliseconds come out
  // as 704 and both fine readings as 704000.
  const Case cases[] = {
      {0, 0, 0, 0, 0},
      {1, 999, 1000, 1000000, 1000999},
      {12, 345678, 12345, 12345000, 12345678},
      // 32-bit wrap-around: (2^32 / 1000 + 1) seconds.
      {4294968, 0, static_cast<u32>(4294968000ull), static_cast<u32>(4294968000ull * 1000u),
       static_cast<u32>(4294968000000ull)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(ov::detail::timeMilliseconds(c.seconds, c.micro), c.ms);
    EXPECT_EQ(ov::detail::timeHighPrec(c.seconds, c.micro, false), c.highPrec);
    EXPECT_EQ(ov::detail::timeHighPrec(c.seconds, c.micro, true), c.microsecond);
  }
}

TEST_F(SystemTest, HighPrecisionFlagChangesResolution) {
  // Without the flag: whole milliseconds in microsecond units (the 32-bit
  // product wraps, so compare with getTime rather than test divisibility).
  _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_MICROSECOND_TIMER);
  for (int i = 0; i < 50; ++i) {
    // The coarse clock is read first, so the finer reading is never the earlier one and the
    // unsigned difference stays small. If both products have wrapped, the wrap cancels out in the
    // subtraction.
    u32 ms = _sSystem::getTime();
    u32 units = _sSystem::getTimeHighPrec() - ms * 1000u;
    EXPECT_EQ(units % 1000u, 0u);
    EXPECT_LT(units, 100000u);
  }
  // The two stored start times differ by 123 microseconds, which shows the source of the result:
  // 777 * 1000 = 777000 without the flag, 777123 from the fine field with it.
  _sSystem::ulUserExecuteStartTime = 777;
  _sSystem::ulUserExecuteStartTimeHighPrec = 777123;
  EXPECT_EQ(_sSystem::getFrameTime(), 777u);
  EXPECT_EQ(_sSystem::getFrameTimeHighPrec(), 777000u);
  _sSystem::ulFlags |= _sSystem::FLAG_MICROSECOND_TIMER;
  EXPECT_EQ(_sSystem::getFrameTimeHighPrec(), 777123u);

  // With microseconds the readings fill in the microseconds between.
  bool sawMicroseconds = false;
  // A single reading may happen to fall on a whole millisecond, so up to 50 are tried and the
  // first one with a remainder ends the loop.
  for (int i = 0; i < 50 && !sawMicroseconds; ++i) {
    sawMicroseconds = (_sSystem::getTimeHighPrec() - _sSystem::getTime() * 1000u) % 1000u != 0;
  }
  EXPECT_TRUE(sawMicroseconds);
}

TEST(SystemFPS, Reckoning) {
  struct Step {
    u32 now, count, expected;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // The expected rates fit (frames * 1000 + 1000) / elapsed, rounded down: 60 frames in 1001 ms
  // give 61000 / 1001 = 60, and 30 in 2000 ms give 31000 / 2000 = 15. An elapsed time of exactly
  // 1000 ms (2002 to 3002) is not yet enough for a new result. In the last case the clock wraps to
  // 1744, and the unsigned difference is still 2000.
  const Case cases[] = {
      {"first call long after start", {{5000, 10, (10 * 1000 + 1000) / 5000}}},
      {"60 frames in 1000 ms and one more", {{1001, 0, 0}, {2002, 60, 60}}},
      {"within a second the last result stays", {{1001, 0, 0}, {2002, 60, 60}, {3002, 120, 60}}},
      {"time wraps", {{0xFFFFFF00u, 0, 0}, {0xFFFFFF00u + 2000u, 30, 15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter remembers the time and frame count of earlier updates, so the steps of a case
    // share one counter and each case starts with a new one.
    ov::detail::FPSCounter fps;
    for (const Step& s : c.steps) {
      EXPECT_EQ(fps.update(s.now, s.count), s.expected);
    }
  }
}

TEST_F(SystemTest, GetFPSTwiceWithinASecondIsStable) {
  u32 first = _sSystem::getFPS();
  // A thousand extra frames would change the rate if it were worked out again, so an equal result
  // shows that the earlier one was reused.
  _sSystem::ulCount += 1000;
  EXPECT_EQ(_sSystem::getFPS(), first);
}

TEST(SystemHelpers, StringsAndBits) {
  // The old text makes the null-source call visible: it has to empty the buffer, not leave "xyz"
  // in place.
  char buffer[8] = "xyz";
  EXPECT_EQ(_sSystem::strcpy(nullptr, "abc"), nullptr);
  EXPECT_EQ(_sSystem::strcpy(buffer, nullptr), buffer);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(_sSystem::strcpy(buffer, "abc"), buffer);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(_sSystem::strlen(nullptr), 0u);
  EXPECT_EQ(_sSystem::strlen(""), 0u);
  EXPECT_EQ(_sSystem::strlen("abcd"), 4u);

  struct Case {
    u32 value;
    const char* bits;
  };
  // The highest bit comes first. 0xA5FF0F01 splits into the bytes A5, FF, 0F and 01, and leading
  // zeros are kept, so the length is 32 digits plus 3 dots = 35 for each value.
  const Case cases[] = {
      {1, "00000000.00000000.00000000.00000001"},
      {0x80000000u, "10000000.00000000.00000000.00000000"},
      {0xA5FF0F01u, "10100101.11111111.00001111.00000001"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(_sSystem::u32ToBitStr(c.value), c.bits);
    EXPECT_EQ(std::strlen(_sSystem::u32ToBitStr(c.value)), 35u);
  }
}

TEST(SystemHelpers, SleepZeroReturns) {
  u32 before = _sSystem::getTime();
  _sSystem::sleepMilliSec(0);
  // The unsigned difference stays right even if the millisecond clock wraps between the two
  // readings.
  EXPECT_LT(_sSystem::getTime() - before, 1000u);
}

TEST_F(SystemTest, ThreadPoolOfZeroAndOfThreeWorkers) {
  _sSystem::nWorkerThreads = 0;
  _sSystem::destroyThreadPool();  // nothing to destroy
  EXPECT_EQ(_sSystem::pThreadPool, nullptr);

  _sSystem::nWorkerThreads = 3;
  ASSERT_TRUE(_sSystem::createThreadPool());
  ASSERT_NE(_sSystem::pThreadPool, nullptr);
  lumet::ThreadPool* pool = _sSystem::pThreadPool;
  EXPECT_EQ(pool->getWorkerCount(), 3);
  // A second create while a pool exists must report false and keep the first pool, because callers
  // may already hold its pointer.
  EXPECT_FALSE(_sSystem::createThreadPool());
  EXPECT_EQ(_sSystem::pThreadPool, pool);

  // The jobs run on worker threads, so the counter has to be atomic or increments could be lost.
  std::atomic<int> ran{0};
  // Six jobs for three workers mean that at least one worker has to come back for another job.
  // Jobs and counter are passed by address and live on this stack, so they must outlast the work.
  lumet::JOB jobs[6];
  for (lumet::JOB& job : jobs) {
    job.callback = [](void* user, lumet::WorkerThread*) {
      static_cast<std::atomic<int>*>(user)->fetch_add(1);
    };
    job.user = &ran;
    ASSERT_TRUE(pool->postJob(&job));
  }
  // The bounded wait turns a stuck pool into a failed test. Only after it succeeds is the counter
  // compared, as earlier some jobs could still be running.
  ASSERT_TRUE(pool->getAllIdleEvent()->wait(10000));
  EXPECT_EQ(ran.load(), 6);

  _sSystem::destroyThreadPool();
  EXPECT_EQ(_sSystem::pThreadPool, nullptr);
}

TEST_F(SystemTest, CommandLineIsJoinedAndCut) {
  struct Case {
    const char* name;
    std::vector<const char*> argv;
    std::string expected;
  };
  std::string longArgument(5000, 'x');
  std::string longLine;
  // Four arguments of 5000 characters and three separating spaces give 20003 characters. The
  // expected text is the first kCmdLineSize - 1 of them, which leaves room for the terminator.
  for (int i = 0; i < 4; ++i) longLine += (i ? " " : "") + longArgument;
  // The program name is left out of the line. A null argument still gets its separator, hence the
  // two spaces in "a  c".
  const Case cases[] = {
      {"no arguments", {"prog"}, ""},
      {"three", {"prog", "a", "b", "c"}, "a b c"},
      {"null argument appends nothing", {"prog", "a", nullptr, "c"}, "a  c"},
      {"over-long list is cut", {"prog", longArgument.c_str(), longArgument.c_str(),
                                 longArgument.c_str(), longArgument.c_str()},
       longLine.substr(0, ov::kCmdLineSize - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char*> argv;
    for (const char* a : c.argv) argv.push_back(const_cast<char*>(a));
    ov::sWinProc_SetCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(std::string(_sSystem::getCommandLine()), c.expected);
    // The stored array is the caller's own argv, not a copy, so the pointer itself is compared.
    EXPECT_EQ(ov::g_pCmdLineArray, argv.data());
  }
}

TEST_F(SystemTest, InitializeFileFillsTheGlobalRegistryFromItsFirst4095Bytes) {
  vrtest::TempDir dir;
  // The value's last digit is byte 4096 of the file, one past what is read.
  std::string text = "[inifile]\nfirst = 1\n#";
  const std::string tail = "\ncut = 123";
  // The fill continues the '#' line begun above, so it is one long comment, and the newline that
  // opens the tail ends it. With 21 bytes in front and 10 in the tail, the fill is kIniFileSize -
  // 31 long and the '3' lands on the last of the kIniFileSize bytes.
  text += std::string(_sSystem::kIniFileSize - text.size() - tail.size(), '#') + tail + "\n";
  dir.write("game.ini", std::vector<unsigned char>(text.begin(), text.end()));
  dir.write("empty.ini", {});
  // This key stands before any [section] line, and the load is expected to fail.
  dir.write("bad.ini", {'k', '=', 'v'});

  EXPECT_TRUE(_sSystem::loadInitializeFile(dir.file("game.ini").c_str()));
  const char* first = ov::_sRegistry::_globalRegistry._getValue("inifile", "first");
  const char* cut = ov::_sRegistry::_globalRegistry._getValue("inifile", "cut");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(cut, nullptr);
  EXPECT_STREQ(first, "1");
  EXPECT_STREQ(cut, "12");

  EXPECT_FALSE(_sSystem::loadInitializeFile(dir.file("missing.ini").c_str()));
  EXPECT_FALSE(_sSystem::loadInitializeFile(dir.file("empty.ini").c_str()));
  EXPECT_FALSE(_sSystem::loadInitializeFile(dir.file("bad.ini").c_str()));
}

TEST_F(SystemTest, StorageDirectoriesHangBelowTheWorkDirectory) {
  _sSystem::create();
  _sSystem::setWorkDirectory("/opt/vrride");
  EXPECT_TRUE(ov::_sStorage::changeDirectory("data"));
  EXPECT_STREQ(ov::_sStorage::getDirectory(), "/opt/vrride/data/");
  // The storage directory is static too, so it is emptied here to keep "/opt/vrride/data/" out of
  // later tests.
  ov::_sStorage::g_current_dir[0] = '\0';
}

TEST_F(SystemTest, ProgramPathIsTheResolvedExecutable) {
  // The name given here does not lead to the test binary, so a result taken from argv[0] would
  // fail the comparison below.
  char* argv[] = {const_cast<char*>("./somewhere/prog")};
  ov::sWinProc_SetCommandLine(1, argv);
  char self[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", self), nullptr);
  // Here the work directory holds the full path including the program's file name, unlike the
  // first guess in the next test, which ends at the folder.
  EXPECT_EQ(std::string(_sSystem::getWorkDirectory()), std::string(self).substr(0, 254));
}

TEST_F(SystemTest, ProgramPathFirstGuess) {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  std::string longPath = "/" + std::string(400, 'd') + "/prog";
  struct Case {
    const char* programName;
    std::string expected;
  };
  // The last slash ends the folder: "./vrride" gives ".". A name without a slash, or no name at
  // all, falls back to the current directory. The long path has 406 characters and is expected to
  // be cut to kTextSize - 1.
  const Case cases[] = {
      {"/usr/local/bin/vrride", "/usr/local/bin"},
      {"./vrride", "."},
      {"vrride", cwd},
      {nullptr, cwd},
      {longPath.c_str(), longPath.substr(0, _sSystem::kTextSize - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.programName != nullptr ? c.programName : "(null)");
    ov::sWinProc_GuessExecPath(c.programName);
    EXPECT_EQ(std::string(_sSystem::getWorkDirectory()), c.expected);
  }
}

// The loop ends after the frame in which the engine terminated, calling
// terminate itself only for "terminate now". No display: frames only.
TEST_F(SystemTest, MainLoopEnds) {
  struct Case {
    const char* name;
    int frame;  // the frame in which the game acts
    bool terminateItself;
    int expectedFrames;
  };
  // In the first case the flag is set during frame 3, the frame is finished and the loop then
  // terminates the engine. In the second the engine is already terminated in frame 2, so a
  // terminate count of 1 shows that the loop did not do it again.
  const Case cases[] = {
      {"terminate-now flag", 3, false, 3},
      {"game terminates the engine", 2, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vrtest::resetEngine();
    ov::g_pDisplay = nullptr;
    // The hook holds c by reference, so it must not run after this pass of the loop. It sees a
    // call count that already includes the current frame, which is why frame 3 gives 3 calls in
    // total.
    vrtest::g_game.onExecute = [&c] {
      if (vrtest::g_game.executeCalls == c.frame) {
        if (c.terminateItself) {
          _sSystem::terminate();
        } else {
          _sSystem::ulFlags |= _sSystem::FLAG_TERMINATE_NOW;
        }
      }
    };
    ov::sWinProc_MainLoop();
    EXPECT_EQ(vrtest::g_game.executeCalls, c.expectedFrames);
    EXPECT_EQ(vrtest::g_game.terminateCalls, 1);
    EXPECT_NE(_sSystem::ulFlags & _sSystem::FLAG_TERMINATED, 0u);
  }
}

// The frame's control phase counts a destroyed database's delay down after
// the game's hook and kills it when the delay has run out.
TEST_F(SystemTest, FramesKillDestroyedDatabasesAfterTheirDelay) {
  using ov::_sSerial::_sSceneDatabase;
  palvoren::System::initializeSystem(0, nullptr);
  ov::_sScene::initialize();
  auto* db = _sSceneDatabase::dynamicCast(_sSceneDatabase::getClassObject()->_create());
  ASSERT_NE(db, nullptr);
  db->setID(5);
  _sSceneDatabase::entrySceneDatabase(5, db);
  db->setDestroyCount(1);
  db->destroy();
  // No graphics were started in this test, so the frames have to leave out drawing.
  _sSystem::ulFlags |= _sSystem::FLAG_SKIP_DRAW;
  // This runs in both frames, so the database must still be found at the start of the second one,
  // the frame that then kills it.
  vrtest::g_game.onExecute = [] { EXPECT_NE(_sSceneDatabase::get(5), nullptr); };
  _sSystem::execute();
  EXPECT_EQ(_sSceneDatabase::get(5), db);
  _sSystem::execute();
  EXPECT_EQ(_sSceneDatabase::get(5), nullptr);
  EXPECT_EQ(vrtest::g_game.executeCalls, 2);
  // Shut down in the reverse of the start order: the scene first, then the system below it.
  ov::_sScene::terminate();
  palvoren::System::terminateSystem();
}

TEST_F(SystemTest, StartWithoutDisplaySetsFailureFlags) {
  // The value is copied because unsetenv may invalidate the pointer that getenv returned.
  std::string saved = getenv("DISPLAY") != nullptr ? getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  // Workers are asked for, so the null pool checked below cannot be put down to a count of zero.
  _sSystem::nWorkerThreads = 3;
  testing::internal::CaptureStderr();
  _sSystem::initialize(nullptr, 0x04112904);
  std::string errors = testing::internal::GetCapturedStderr();
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);

  // Comparing with the whole mask requires every failure bit to be set; a test for non-zero would
  // accept just one.
  EXPECT_EQ(_sSystem::ulFlags & _sSystem::kStartFailedFlags, _sSystem::kStartFailedFlags);
  EXPECT_EQ(_sSystem::ulFlags & (_sSystem::FLAG_GRAPHICS_READY | _sSystem::FLAG_INITIALIZED), 0u);
  EXPECT_EQ(_sSystem::pThreadPool, nullptr);
  EXPECT_EQ(ov::g_pDisplay, nullptr);
  EXPECT_NE(errors.find("graphics start failed"), std::string::npos) << errors;

  // The main loop runs its one frame and ends without an X call or a frame wait.
  ov::sWinProc_MainLoop();
  EXPECT_EQ(vrtest::g_game.executeCalls, 1);
  EXPECT_EQ(_sSystem::ulCount, 0u);
  ov::sWinProc_CloseWindow();
}

}  // namespace

}  // namespace system_test
