// The program as a child process on a private Xvfb, in a temporary working
// directory with an empty "./data": the emulated back-end under a root prefix
// of its own, the simulated JVS node and ride board, the scripted panel, the
// sound on the null sink. What is checked is what an operator sees of it: the
// exit status, the markers it leaves and its standard error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/ChildProcess.h"
#include "testkit/TempDir.h"
#include "testkit/WindowManager.h"
#include "testkit/XvfbServer.h"

// Last: the X headers define names (None) the others use.
#include <X11/Xatom.h>

namespace vrride_test {

namespace {

// Attempts are 100 ms apart; the program lingers 5 s after its shutdown.
constexpr int kStartAttempts = 600;
constexpr int kExitAttempts = 1200;
constexpr const char* kTitle = "VRB - two-player light-gun ride (vrride)";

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
    // The test's own settings first; these fill in the rest. Nothing here
    // looks at a picture, so the software renderer fills no pixels
    // (LP_NO_RAST): the GL calls still go through it.
    for (const std::string& setting :
         {"DISPLAY=" + s_server->display(), std::string("LIBGL_ALWAYS_SOFTWARE=1"), std::string("LP_NO_RAST=true"),
          vrtest::shaderCacheSetting(), std::string("VR_AUDIO=null"), "VR_ROOT_PREFIX=" + root(""),
          "VR_NVRAM_DIR=" + m_dir.file("nvram"), "VR_PANEL_SCRIPT=" + m_dir.file("script.txt")}) {
      const std::string name = setting.substr(0, setting.find('=') + 1);
      bool given = false;
      for (const std::string& e : env) given = given || e.compare(0, name.size(), name) == 0;
      if (!given) env.push_back(setting);
    }
    std::string command = "cd '" + m_dir.file("work") + "' && exec '" + std::string(VRRIDE_PATH) + "'";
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
  // not there named once, the fixture course's stand-in said once, and no
  // report of the sanitizers.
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
    // Why the fixture course's spiders show the spider's effects, said once
    // at the start rather than at every hit.
    EXPECT_EQ(vrtest::occurrences(e, "its first spiders are the reference species standing in for the spider species"), 1u)
        << e;
    EXPECT_EQ(e.find("runtime error"), std::string::npos) << e;
    EXPECT_EQ(e.find("AddressSanitizer"), std::string::npos) << e;
    EXPECT_EQ(e.find("ERROR: LeakSanitizer"), std::string::npos) << e;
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
  const Window window = wm.waitFor(kTitle, kStartAttempts);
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

// The data size a WAV file's header states and the sample bytes the file
// holds; -1 for both while the file has no header yet.
struct WavSizes {
  long header = -1;
  long data = -1;
};
constexpr long kWavHeaderBytes = 68;
constexpr long kWavSecondBytes = 48000L * 12;

WavSizes wavSizes(const std::string& path) {
  const std::vector<unsigned char> f = vrtest::readFile(path);
  WavSizes sizes;
  if (f.size() < kWavHeaderBytes) return sizes;
  sizes.header = static_cast<long>(f[64] | f[65] << 8 | f[66] << 16 | static_cast<unsigned long>(f[67]) << 24);
  sizes.data = static_cast<long>(f.size()) - kWavHeaderBytes;
  return sizes;
}

// Ctrl-C or a session's end: the same orderly end as a window close, the
// marker left and the WAV output closed with its header; a second signal
// while the first is taken ends the process at once, and the file it leaves
// states its length to within a second.
TEST_F(ProgramRun, QuitSignalsEndInOrderAndASecondOneAtOnce) {
  m_dir.write("root/var/tmp/seatini", {});
  std::string wav = m_dir.file("mix.wav");
  auto waitForSeconds = [&](long seconds) {
    for (int i = 0; i < kStartAttempts && wavSizes(wav).header < seconds * kWavSecondBytes; ++i) usleep(100000);
    return wavSizes(wav).header >= seconds * kWavSecondBytes;
  };

  launch({}, "", {"VR_AUDIO=wav:" + wav});
  // The desktop finds the window by its class and process.
  vrtest::WindowManager wm(s_server->display());
  ASSERT_NE(wm.display(), nullptr);
  const Window window = wm.waitFor(kTitle, kStartAttempts);
  ASSERT_NE(window, 0u) << errors();
  XClassHint hint{};
  ASSERT_NE(XGetClassHint(wm.display(), window, &hint), 0);
  EXPECT_STREQ(hint.res_name, "vrride");
  EXPECT_STREQ(hint.res_class, "Vrride");
  XFree(hint.res_name);
  XFree(hint.res_class);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* pid = nullptr;
  ASSERT_EQ(XGetWindowProperty(wm.display(), window, XInternAtom(wm.display(), "_NET_WM_PID", False), 0, 1, False,
                               XA_CARDINAL, &type, &format, &count, &after, &pid),
            Success);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(*reinterpret_cast<unsigned long*>(pid), static_cast<unsigned long>(m_program->pid()));
  XFree(pid);

  ASSERT_TRUE(waitForSeconds(2)) << errors();
  kill(m_program->pid(), SIGINT);
  EXPECT_EQ(m_program->waitExit(kExitAttempts), 0) << errors();
  EXPECT_TRUE(exists(root("/tmp/vexaboot/test")));
  WavSizes sizes = wavSizes(wav);
  EXPECT_EQ(sizes.header, sizes.data);
  EXPECT_GE(sizes.data, 2 * kWavSecondBytes);
  EXPECT_EQ(vrtest::occurrences(errors(), "SIGINT: ending in order"), 1u) << errors();
  expectCleanStderr();

  // A new file: the first one's header would answer at once.
  wav = m_dir.file("mix2.wav");
  launch({}, "", {"VR_AUDIO=wav:" + wav});
  ASSERT_TRUE(waitForSeconds(2)) << errors();
  kill(m_program->pid(), SIGTERM);
  // The second signal only once the first was taken: two pending at once
  // would be delivered lowest number first, whatever order they were sent.
  for (int i = 0; i < 1000 && vrtest::occurrences(errors(), "SIGTERM: ending in order") == 0; ++i) usleep(10000);
  ASSERT_EQ(vrtest::occurrences(errors(), "SIGTERM: ending in order"), 1u) << errors();
  kill(m_program->pid(), SIGINT);
  // Ended by the signal, not by the orderly end (whose exit status would
  // leave no end signal); on a busy machine the sanitizers' teardown of a
  // killed process can take a few seconds.
  EXPECT_EQ(m_program->waitExit(100), -1);
  EXPECT_EQ(m_program->endSignal(), SIGINT);
  sizes = wavSizes(wav);
  EXPECT_LE(sizes.header, sizes.data);
  EXPECT_LT(sizes.data - sizes.header, kWavSecondBytes + kWavSecondBytes / 4);
}

// A simulated cabinet that cannot keep its memories, or cannot be set up,
// ends before its window opens with one line saying why.
TEST_F(ProgramRun, ACabinetThatCannotWorkEndsWithOneLine) {
  m_dir.write("held/basebd_sram.bin", {});
  const int held = open(m_dir.file("held/basebd_sram.bin").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  m_dir.write("short/mb_eeprom.bin", std::vector<unsigned char>(10));
  m_dir.makeDirectory("folder/basebd_flash.bin");
  m_dir.write("plain", {});
  struct Case {
    const char* name;
    std::string setting;
    const char* says;
  };
  const Case cases[] = {
      {"held by another instance", "VR_NVRAM_DIR=" + m_dir.file("held"),
       "basebd_sram.bin is in use by another instance"},
      {"wrong size", "VR_NVRAM_DIR=" + m_dir.file("short"), "mb_eeprom.bin has 10 bytes instead of"},
      {"not a file", "VR_NVRAM_DIR=" + m_dir.file("folder"), "basebd_flash.bin is not a file"},
      {"directory under a file", "VR_NVRAM_DIR=" + m_dir.file("plain/nvram"), "plain is not a directory"},
      {"bad node count", "VR_JVS_NODES=3", "VR_JVS_NODES is 0, 1 or 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run({}, "", {c.setting}), 1) << errors();
    EXPECT_EQ(vrtest::occurrences(errors(), "\n"), 1u) << errors();
    EXPECT_NE(errors().find(c.says), std::string::npos) << errors();
    EXPECT_NE(errors().find("the program ends"), std::string::npos) << errors();
  }
  close(held);
}

// What the program says of its options: --help the usage on standard output,
// an unknown option the same on standard error with a failure.
TEST(ProgramOptions, HelpAndUnknownOptionsPrintTheUsage) {
  vrtest::ChildProcess help(VRRIDE_PATH, {"--help"}, {}, {"DISPLAY"});
  EXPECT_EQ(help.waitExit(kExitAttempts), 0);
  for (const char* part :
       {"usage: vrride [-t]", "VR_NVRAM_DIR=DIR", "VR_AUDIO=", "key F2 = test", "button 1 = trigger1"}) {
    EXPECT_NE(help.output().find(part), std::string::npos) << part << "\n" << help.output();
  }
  vrtest::ChildProcess unknown(VRRIDE_PATH, {"-t", "--fullscreen"}, {}, {"DISPLAY"});
  EXPECT_EQ(unknown.waitExit(kExitAttempts), 2);
  EXPECT_EQ(unknown.output(), "");
  EXPECT_NE(unknown.errors().find("vrride: unknown option --fullscreen\nusage: vrride [-t]"), std::string::npos)
      << unknown.errors();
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

// The operator's round through the test menu, as the scripted panel plays
// it with seat control on, after a run in attract mode took three coins and
// its test switch ended it: GAME ASSIGNMENTS raises the
// difficulty by one, GUN CALIBRATION SETTING adjusts player 1's gun at the
// front, turns the simulated seat to the rear, adjusts it there and turns
// back, BACKUP DATA CLEAR runs with both gun buttons held, and EXIT ends
// the process with the exit marker. A second "-t" run raises the difficulty
// once more: it starts from the first run's setting. The NVRAM tool reads
// what both runs left.
TEST_F(ProgramRun, TheTestMenusSettingsCalibrationAndBackupClearLastIntoTheNextRun) {
  m_dir.write("root/var/tmp/seatini", {});
  auto inspect = [&] {
    vrtest::ChildProcess nvram(VRNVRAM_PATH, {m_dir.file("nvram")}, {}, {});
    EXPECT_EQ(nvram.waitExit(kExitAttempts), 0) << nvram.errors();
    return nvram.output();
  };
  auto lineOf = [](const std::string& records, const std::string& key) {
    const size_t at = records.find("\n" + key + " = ");
    return at == std::string::npos ? std::string() : records.substr(at + 1, records.find('\n', at + 1) - at - 1);
  };
  // The menu opens on EXIT; with seat control and the board's information
  // every item is reachable, so service steps 0, 1, 2 ... 8 in order.
  const std::string assignments =
      "at 60 tap service1\nat 70 tap service1\nat 80 tap service1\nat 90 tap test\n"  // GAME ASSIGNMENTS
      "at 100 tap service1\nat 110 tap service1\nat 120 tap test\n"                    // DIFFICULTY + 1
      "at 130 tap service1\nat 140 tap service1\nat 150 tap service1\nat 160 tap service1\n"
      "at 170 tap test\n";  // EXIT stores the settings
  // Three shots per adjustment: upper left, lower right, centre; then the
  // calculation's 90 frames, memorize, "COMPLETED" for 90 frames.
  auto adjustment = [](int at, const char* shots) {
    std::string s = "at " + std::to_string(at) + " tap test\n";
    const char* aims[3] = {shots, std::strchr(shots, ';') + 1, std::strrchr(shots, ';') + 1};
    for (int i = 0; i < 3; ++i) {
      const std::string aim(aims[i], std::strcspn(aims[i], ";"));
      s += "at " + std::to_string(at + 10 + 20 * i) + " aim 1 " + aim + "\n";
      s += "at " + std::to_string(at + 20 + 20 * i) + " tap trigger1\n";
    }
    return s + "at " + std::to_string(at + 170) + " tap test\n";
  };
  ASSERT_EQ(run({}, "at 20 tap coin1\nat 30 tap coin1\nat 40 tap coin1\nat 100 tap test\n"), 0) << errors();
  EXPECT_EQ(valueOf(inspect(), "backup.bookkeeping.total_coin_pulses"), 3);
  // A turn at the slowest speed takes the simulated seat 100 frames.
  const std::string first =
      assignments +
      "at 180 tap service1\nat 190 tap service1\nat 200 tap test\n"  // GUN CALIBRATION SETTING, on EXIT
      "at 210 tap service1\nat 220 tap service1\n" +                 // PLAYER1 GUN ADJUSTMENT
      adjustment(230, "0.2 0.3;0.7 0.8;0.45 0.55") +
      "at 510 tap service1\nat 520 tap service1\nat 530 tap test\n"  // the turn to the rear
      "at 700 tap service1\nat 710 tap service1\nat 720 tap service1\n" +
      adjustment(730, "0.25 0.2;0.75 0.7;0.5 0.45") +
      "at 1010 tap service1\nat 1020 tap service1\nat 1030 tap test\n"  // and back to the front
      "at 1200 tap service1\nat 1210 tap test\n"                       // EXIT
      "at 1220 tap service1\nat 1230 tap service1\nat 1240 tap service1\nat 1250 tap test\n"  // BACKUP DATA CLEAR
      "at 1260 tap service1\nat 1270 press gunbutton1 gunbutton2\nat 1280 tap test\n"  // YES, both buttons held
      "at 1290 release gunbutton1 gunbutton2\n"
      "at 1420 tap service1\nat 1430 tap test\n";  // "COMPLETED" for 120 frames, then EXIT
  EXPECT_EQ(run({"-t"}, first), 0) << errors();
  EXPECT_TRUE(exists(root("/tmp/vexaboot/test")));
  std::string records = inspect();
  const long difficulty = valueOf(records, "settings.difficulty");
  EXPECT_EQ(difficulty, 1) << records;
  // The words each adjustment extrapolated to the screen's corners from its
  // shots (the gun's range 0x1800 to 0xE800 across the screen), stored at
  // the front and at the rear; player 2's are the defaults.
  EXPECT_EQ(lineOf(records, "settings.gun.p1_front"), "settings.gun.p1_front = 349A B69A 4966 CB66 759A 8A66");
  EXPECT_EQ(lineOf(records, "settings.gun.p1_turned"), "settings.gun.p1_turned = 3F00 C100 349A B69A 8000 759A");
  EXPECT_EQ(lineOf(records, "settings.gun.p2_front"), "settings.gun.p2_front = 1800 E800 1800 E800 8000 8000");
  // The clear with both gun buttons held: the bookkeeping, the statistics
  // and the daily records are gone, the records are sound.
  EXPECT_EQ(valueOf(records, "backup.bookkeeping.total_coin_pulses"), 0) << records;
  EXPECT_EQ(valueOf(records, "statistics.games"), 0) << records;
  EXPECT_EQ(lineOf(records, "daily.record.00"), "daily.record.00 = unused");
  EXPECT_EQ(vrtest::occurrences(records, "= broken"), 0u) << records;
  expectCleanStderr();

  // The second run starts from the first one's settings.
  ASSERT_EQ(run({"-t"}, assignments + "at 180 tap service1\nat 190 tap service1\nat 200 tap service1\n"
                                      "at 210 tap service1\nat 220 tap service1\nat 230 tap service1\n"
                                      "at 240 tap test\n"),
            0)
      << errors();
  records = inspect();
  EXPECT_EQ(valueOf(records, "settings.difficulty"), difficulty + 1) << records;
  EXPECT_EQ(lineOf(records, "settings.gun.p1_turned"), "settings.gun.p1_turned = 3F00 C100 349A B69A 8000 759A");
}

}  // namespace

}  // namespace vrride_test
