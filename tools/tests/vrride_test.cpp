// The program as a child process on a private Xvfb, in a temporary working
// directory with an empty "./data": the emulated back-end under a root prefix
// of its own, the simulated JVS node and ride board, the scripted panel, the
// sound on the null sink. What is checked is what an operator sees of it: the
// exit status, the markers it leaves and its standard error.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/ChildProcess.h"
#include "testkit/TempDir.h"
#include "testkit/WindowManager.h"
#include "testkit/XvfbServer.h"

namespace {

// Attempts are 100 ms apart; the program lingers 5 s after its shutdown.
constexpr int kStartAttempts = 600;
constexpr int kExitAttempts = 1200;

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

class ProgramRun : public testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = std::make_unique<vrtest::XvfbServer>(); }
  static void TearDownTestSuite() { s_server.reset(); }
  void SetUp() override {
    if (!s_server->running()) GTEST_SKIP() << s_server->why();
    m_dir.makeDirectory("work/data");
  }

  // Starts the program in the working directory with the panel script and
  // the extra environment.
  void launch(const std::vector<std::string>& args, const std::string& script, std::vector<std::string> env = {}) {
    m_dir.write("script.txt", std::vector<unsigned char>(script.begin(), script.end()));
    env.insert(env.end(), {"DISPLAY=" + s_server->display(), "LIBGL_ALWAYS_SOFTWARE=1",
                           "MESA_SHADER_CACHE_DISABLE=true", "VR_AUDIO=null", "VR_ROOT_PREFIX=" + root(""),
                           "VR_NVRAM_DIR=" + m_dir.file("nvram"), "VR_PANEL_SCRIPT=" + m_dir.file("script.txt")});
    std::string command = "cd '" + m_dir.file("work") + "' && exec '" VRRIDE_PATH "'";
    for (const std::string& a : args) command += " " + a;
    m_program = std::make_unique<vrtest::ChildProcess>("/bin/sh", std::vector<std::string>{"-c", command}, env,
                                                       std::vector<std::string>{"DISPLAY", "VR_BACKEND"});
    EXPECT_TRUE(m_program->started());
  }
  // Its exit status (-1: did not end in time).
  int run(const std::vector<std::string>& args, const std::string& script, std::vector<std::string> env = {}) {
    launch(args, script, std::move(env));
    return m_program->waitExit(kExitAttempts);
  }
  std::string root(const std::string& platformPath) const { return m_dir.file("root") + platformPath; }
  std::string errors() const { return m_program->errors(); }

  // What every run leaves on standard error: each archive and font that is
  // not there named once, and no report of the sanitizers.
  void expectCleanStderr() {
    const std::string e = errors();
    for (const char* bank :
         {"system", "common", "stage1", "stage2", "stage3", "stage5", "stage6", "arrange", "extra"}) {
      EXPECT_EQ(vrtest::occurrences(e, std::string("BANK:cannot open ./data/bank_") + bank + ".xaf"), 1u) << bank;
    }
    EXPECT_EQ(vrtest::occurrences(e, "BANK:cannot open"), 9u) << e;
    for (const char* font : {"0000", "0001", "0002", "0003", "video", "ThaiVRB"}) {
      EXPECT_EQ(
          vrtest::occurrences(e, std::string("cannot read font [ system:system/other/font/vrbFont_") + font + ".mfo ]"),
          1u)
          << font;
    }
    EXPECT_EQ(e.find("runtime error"), std::string::npos) << e;
    EXPECT_EQ(e.find("AddressSanitizer"), std::string::npos) << e;
    EXPECT_EQ(e.find("LeakSanitizer"), std::string::npos) << e;
  }
  // Attract mode also looks for its preload list, once.
  void expectPreloadListMissedOnce() {
    EXPECT_EQ(vrtest::occurrences(errors(), "preload lists [ ./data/preload.txt ] not found"), 1u) << errors();
  }

  static std::unique_ptr<vrtest::XvfbServer> s_server;
  vrtest::TempDir m_dir{"vrride_run"};
  std::unique_ptr<vrtest::ChildProcess> m_program;
};

std::unique_ptr<vrtest::XvfbServer> ProgramRun::s_server;

TEST_F(ProgramRun, InTestModeExitEndsTheProcessWithTheExitMarker) {
  EXPECT_EQ(run({"-t"}, "at 60 tap test\n"), 0) << errors();
  EXPECT_TRUE(exists(root("/tmp/vexaboot/test")));
  expectCleanStderr();
}

TEST_F(ProgramRun, AWindowCloseEndsAttractModeInOrderWithTheExitMarker) {
  // The seat is known to be at home: the ride start-up loop hands over to
  // attract mode at once.
  m_dir.write("root/var/tmp/seatini", {});
  launch({}, "");
  vrtest::WindowManager wm(s_server->display());
  ASSERT_NE(wm.display(), nullptr);
  const Window window = wm.waitFor("VRB", kStartAttempts);
  ASSERT_NE(window, 0u) << errors();
  wm.requestClose(window);
  EXPECT_EQ(m_program->waitExit(kExitAttempts), 0) << errors();
  EXPECT_TRUE(exists(root("/tmp/vexaboot/test")));
  expectCleanStderr();
  expectPreloadListMissedOnce();

  // A new start on the same NVRAM directory finds its images unlocked and
  // every record the game writes valid.
  EXPECT_EQ(run({"-t"}, "at 60 tap test\n"), 0) << errors();
  EXPECT_EQ(errors().find("cannot be locked"), std::string::npos) << errors();
  vrtest::ChildProcess nvram(VRNVRAM_PATH, {m_dir.file("nvram")}, {}, {});
  ASSERT_EQ(nvram.waitExit(kExitAttempts), 0) << nvram.output() << nvram.errors();
  const std::string records = nvram.output();
  EXPECT_NE(records.find("record.settings = good"), std::string::npos) << records;
  EXPECT_NE(records.find("record.backup = good"), std::string::npos) << records;
  // No record reads broken; the factory's system record, which no emulated
  // board has, reads as not written.
  EXPECT_EQ(vrtest::occurrences(records, "= broken"), 0u) << records;
  EXPECT_EQ(vrtest::occurrences(records, "record.static = not written (platform defaults used)"), 1u) << records;
}

TEST_F(ProgramRun, WithoutTheIoBoardTheErrorScreenWaitsForTheOperatorThenTheProcessEnds) {
  // No JVS node and no "./dummy_jvs": error -1, the orderly stop, the error
  // screen in test mode; the operator confirms with the base board's switch.
  EXPECT_EQ(run({}, "at 400 tap push1\n", {"VR_JVS_NODES=0"}), 0) << errors();
  EXPECT_TRUE(exists(root("/tmp/vexaboot/test")));
  EXPECT_TRUE(exists(root("/var/tmp/testhalt")));
  expectCleanStderr();
}

// One value of vrnvram's output ("key = value"), or -1.
long valueOf(const std::string& records, const std::string& key) {
  const size_t at = records.find("\n" + key + " = ");
  return at == std::string::npos ? -1 : std::strtol(records.c_str() + at + key.size() + 4, nullptr, 10);
}

// The settings lines of vrnvram's output.
std::string settingsOf(const std::string& records) {
  std::string out;
  size_t at = 0;
  while ((at = records.find("\nsettings.", at)) != std::string::npos) {
    const size_t end = records.find('\n', at + 1);
    out += records.substr(at, end - at);
    at = end;
  }
  return out;
}

// Coins go in one by one while the test reads the bookkeeping from the image
// files; the process is killed at an arbitrary instant, a few times. After
// each kill every record reads valid (a torn copy repaired from its mirror),
// the coin count is at least the last one read and at most the coins
// inserted, and the settings are as they were.
TEST_F(ProgramRun, AKilledCabinetKeepsItsBookkeepingAndSettings) {
  m_dir.write("root/var/tmp/seatini", {});
  std::string script;
  constexpr int kCoins = 400;
  for (int i = 0; i < kCoins; ++i) script += "at " + std::to_string(40 + 6 * i) + " tap coin1\n";
  auto inspect = [&] {
    vrtest::ChildProcess nvram(VRNVRAM_PATH, {m_dir.file("nvram")}, {}, {});
    nvram.waitExit(kExitAttempts);
    return nvram.output();
  };
  std::string settings;
  long inserted = 0;  // at most: every coin of every run's script
  long lastRead = 0;
  unsigned seed = 20261212;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    launch({}, script);
    inserted += kCoins;
    // Once the coins are counted again, read while they go in, then kill
    // after an arbitrary number of reads.
    for (int i = 0; i < 600 && valueOf(inspect(), "backup.bookkeeping.total_coin_pulses") <= lastRead; ++i) {
      usleep(100000);
    }
    seed = seed * 1103515245u + 12345u;
    const int reads = 5 + static_cast<int>((seed >> 16) % 20);
    for (int i = 0; i < reads; ++i) {
      usleep(150000);
      const long coins = valueOf(inspect(), "backup.bookkeeping.total_coin_pulses");
      if (coins > lastRead) lastRead = coins;
    }
    m_program.reset();  // SIGKILL
    const std::string records = inspect();
    EXPECT_EQ(vrtest::occurrences(records, "= broken"), 0u) << records;
    const long coins = valueOf(records, "backup.bookkeeping.total_coin_pulses");
    EXPECT_GE(coins, lastRead) << records;
    EXPECT_LE(coins, inserted) << records;
    lastRead = coins;
    if (round == 0) settings = settingsOf(records);
    EXPECT_FALSE(settings.empty());
    EXPECT_EQ(settingsOf(records), settings);
  }
  EXPECT_GT(lastRead, 0);
}

}  // namespace
