// The program as a child process on a private Xvfb, on the data set the
// build wrote (a copy of the build's data directory is its working directory
// and VUD_DIR): what a person sees of it. Test mode draws its menu with the
// generated font (without the font the game's text queue draws nothing); a
// damaged bank is reported as a missing one and the others open. Standard
// error is checked for the lines the set removes, and the lines that remain
// are listed in the test's output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/ChildProcess.h"
#include "testkit/PngWriter.h"
#include "testkit/TempDir.h"
#include "testkit/WindowManager.h"
#include "testkit/XvfbServer.h"

namespace dataset_run_test {

namespace {

namespace fs = std::filesystem;

// Attempts are 100 ms apart.
constexpr int kStartAttempts = 900;
constexpr int kExitAttempts = 1200;
constexpr unsigned kWidth = 2048, kHeight = 768;

struct Rect {
  unsigned x0, y0, x1, y1;
};

class DataSetRun : public testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = std::make_unique<vrtest::XvfbServer>(); }
  static void TearDownTestSuite() { s_server.reset(); }
  void SetUp() override {
    if (!s_server->running()) GTEST_SKIP() << s_server->why();
    // The set without the caches earlier runs compiled beside the shaders.
    fs::copy(VR_DATA_DIR, m_dir.file("work"), fs::copy_options::recursive);
    for (const auto& e : fs::recursive_directory_iterator(m_dir.file("work"))) {
      if (e.path().extension() == ".asm_gl") fs::remove(e.path());
    }
    m_dir.write("root/var/tmp/seatini", {});
  }

  void launch(const std::vector<std::string>& args, const std::string& script) {
    m_dir.write("script.txt", std::vector<unsigned char>(script.begin(), script.end()));
    const std::vector<std::string> env = {"DISPLAY=" + s_server->display(),
                                          "LIBGL_ALWAYS_SOFTWARE=1",
                                          "LP_NUM_THREADS=2",
                                          vrtest::shaderCacheSetting(),
                                          "VR_AUDIO=wav:" + m_dir.file("mix.wav"),
                                          "VUD_DIR=" + m_dir.file("work"),
                                          "VR_ROOT_PREFIX=" + m_dir.file("root"),
                                          "VR_NVRAM_DIR=" + m_dir.file("nvram"),
                                          "VR_PANEL_SCRIPT=" + m_dir.file("script.txt")};
    std::string command = "cd '" + m_dir.file("work") + "' && exec '" + std::string(VRRIDE_PATH) + "'";
    for (const std::string& a : args) command += " " + a;
    m_program = std::make_unique<vrtest::ChildProcess>("/bin/sh", std::vector<std::string>{"-c", command}, env,
                                                       std::vector<std::string>{"VR_BACKEND"});
    ASSERT_TRUE(m_program->started());
    m_wm = std::make_unique<vrtest::WindowManager>(s_server->display());
    ASSERT_NE(m_wm->display(), nullptr);
    m_window = m_wm->waitFor("VRB - two-player light-gun ride (vrride)", kStartAttempts);
    ASSERT_NE(m_window, 0u) << m_program->errors();
  }

  // Grabs the window until `drawn` holds for a picture (or the time is up);
  // the last picture.
  template <typename F>
  std::vector<uint8_t> grabUntil(F drawn, int attempts) {
    std::vector<uint8_t> picture;
    for (int i = 0; i < attempts; ++i) {
      picture = m_wm->grab(m_window, kWidth, kHeight);
      if (!picture.empty() && drawn(picture)) break;
      usleep(250000);
    }
    return picture;
  }

  int closeAndWait() {
    m_wm->requestClose(m_window);
    return m_program->waitExit(kExitAttempts);
  }

  // The pixels of the rectangle that differ from the cleared colour (the
  // picture's top-left pixel).
  static int inked(const std::vector<uint8_t>& p, const Rect& r) {
    int n = 0;
    for (unsigned y = r.y0; y < r.y1; ++y) {
      for (unsigned x = r.x0; x < r.x1; ++x) {
        const uint8_t* a = &p[(static_cast<size_t>(y) * kWidth + x) * 4];
        n += a[0] != p[0] || a[1] != p[1] || a[2] != p[2];
      }
    }
    return n;
  }

  // The lines of standard error that report something missing, for the
  // test's output: what the set does not hold yet.
  void listRemaining() const {
    std::istringstream lines(m_program->errors());
    std::string line;
    int shown = 0;
    while (std::getline(lines, line)) {
      if (line.find("cannot") == std::string::npos && line.find("ERROR:") == std::string::npos) continue;
      if (++shown <= 60) std::printf("remaining: %s\n", line.c_str());
    }
    std::printf("remaining: %d lines\n", shown);
  }

  void expectNoSanitizerReport() const {
    const std::string e = m_program->errors();
    EXPECT_EQ(e.find("runtime error"), std::string::npos) << e;
    EXPECT_EQ(e.find("AddressSanitizer"), std::string::npos) << e;
    EXPECT_EQ(e.find("ERROR: LeakSanitizer"), std::string::npos) << e;
  }

  static std::unique_ptr<vrtest::XvfbServer> s_server;
  vrtest::TempDir m_dir{"dataset_run"};
  std::unique_ptr<vrtest::ChildProcess> m_program;
  std::unique_ptr<vrtest::WindowManager> m_wm;
  Window m_window = 0;
};

std::unique_ptr<vrtest::XvfbServer> DataSetRun::s_server;

}  // namespace

TEST_F(DataSetRun, TestModeDrawsItsMenuWithTheGeneratedFontAndADamagedBankIsReportedAsMissing) {
  fs::resize_file(m_dir.file("work/data/bank_stage1.xaf"), 100);
  // Late in the run the service button moves the cursor to INPUT TEST and
  // the test button opens the page; test with service held leaves it. Three
  // service presses reach RIDE TURN TEST (the seat control is on), its EXIT
  // returns, three more (past CONTROL BD INFORMATION, open by then) reach
  // BOOKKEEPING, whose test presses go to its page 3 and back; seven more
  // reach GUN CALIBRATION SETTING, where PLAYER1 GUN ADJUSTMENT starts.
  launch({"-t"},
         "at 600 tap service1\nat 630 tap test\n"
         "at 900 press service1\nat 906 tap test\nat 912 release service1\n"
         "at 930 tap service1\nat 950 tap service1\nat 970 tap service1\nat 990 tap test\n"
         "at 1300 tap test\nat 1320 tap service1\nat 1340 tap service1\nat 1360 tap service1\n"
         "at 1380 tap test\nat 1400 tap test\nat 1420 tap test\n"
         "at 1700 tap test\n"
         "at 1720 tap service1\n"
         "at 1740 tap service1\n"
         "at 1760 tap service1\n"
         "at 1780 tap service1\n"
         "at 1800 tap service1\n"
         "at 1820 tap service1\n"
         "at 1840 tap service1\n"
         "at 1880 tap test\nat 1900 tap service1\nat 1920 tap service1\nat 1940 tap test\n");
  if (HasFatalFailure()) return;
  // The menu's lines ("INPUT TEST" to "BACKUP DATA CLEAR"), the text screen
  // centred on the window, and a cell to their right where nothing is
  // written. The input test's last rows (INITIALIZE, SERVICE, TEST) stand
  // where the menu has nothing.
  const Rect menu{872, 110, 1212, 360}, empty{1700, 300, 1900, 400}, leftHalf{360, 110, 700, 360};
  const Rect inputRows{684, 595, 900, 655};
  const std::vector<uint8_t> picture = grabUntil([&](const auto& p) { return inked(p, menu) > 200; }, 240);
  EXPECT_GT(inked(picture, menu), 200) << m_program->errors();
  EXPECT_EQ(inked(picture, empty), 0);
  EXPECT_EQ(inked(picture, leftHalf), 0) << "the menu where a half-window picture put it";
  EXPECT_EQ(inked(picture, inputRows), 0) << "the menu, not a page";
  vrtest::writePng(std::string(VR_PICTURE_DIR) + "/test_menu.png", kWidth, kHeight, picture);
  const std::vector<uint8_t> page = grabUntil([&](const auto& p) { return inked(p, inputRows) > 100; }, 240);
  EXPECT_GT(inked(page, inputRows), 100) << m_program->errors();
  vrtest::writePng(std::string(VR_PICTURE_DIR) + "/test_menu_input.png", kWidth, kHeight, page);
  // RIDE TURN TEST's sensor values, then the histogram's right-hand values
  // on BOOKKEEPING's page 3: cells the menu and the input test leave empty.
  const Rect rideValues{1270, 295, 1400, 445}, histogramValues{1380, 295, 1450, 515};
  const std::vector<uint8_t> ride = grabUntil([&](const auto& p) { return inked(p, rideValues) > 50; }, 240);
  EXPECT_GT(inked(ride, rideValues), 50) << m_program->errors();
  vrtest::writePng(std::string(VR_PICTURE_DIR) + "/test_menu_ride.png", kWidth, kHeight, ride);
  const std::vector<uint8_t> books =
      grabUntil([&](const auto& p) { return inked(p, histogramValues) > 50; }, 240);
  EXPECT_GT(inked(books, histogramValues), 50) << m_program->errors();
  vrtest::writePng(std::string(VR_PICTURE_DIR) + "/test_menu_bookkeeping.png", kWidth, kHeight, books);
  // The adjustment's first target, the green mark at the upper left.
  const Rect target{600, 70, 680, 130};
  auto green = [&](const std::vector<uint8_t>& p) {
    int n = 0;
    for (unsigned y = target.y0; y < target.y1; ++y) {
      for (unsigned x = target.x0; x < target.x1; ++x) {
        const uint8_t* a = &p[(static_cast<size_t>(y) * kWidth + x) * 4];
        n += a[1] > 128 && a[0] < 128 && a[2] < 128;
      }
    }
    return n;
  };
  const std::vector<uint8_t> adjust = grabUntil([&](const auto& p) { return green(p) > 20; }, 240);
  EXPECT_GT(green(adjust), 20) << m_program->errors();
  vrtest::writePng(std::string(VR_PICTURE_DIR) + "/test_menu_adjustment.png", kWidth, kHeight, adjust);
  EXPECT_EQ(closeAndWait(), 0) << m_program->errors();
  const std::string e = m_program->errors();
  EXPECT_EQ(vrtest::occurrences(e, "BANK:cannot open ./data/bank_stage1.xaf"), 1u) << e;
  EXPECT_EQ(vrtest::occurrences(e, "BANK:cannot open"), 1u) << e;
  EXPECT_EQ(vrtest::occurrences(e, "Font Create Failed"), 0u) << e;
  EXPECT_EQ(vrtest::occurrences(e, "cannot read font"), 0u) << e;
  expectNoSanitizerReport();
  listRemaining();
}

// A first development run on the data set (no compiled shaders cached yet)
// says on standard error what a person needs: up to attract mode's start and
// a few seconds of it (the first ten seconds of a run on a desktop) a few
// dozen lines (the banners, what is missing, the cabinet's state), not the
// listings of the shaders it compiles or of the driver's formats, which the
// verbose level keeps.
TEST_F(DataSetRun, AFirstRunsStandardErrorKeepsToAFewDozenLinesInItsFirstTenSeconds) {
  launch({}, "");
  if (HasFatalFailure()) return;
  // The program says when attract mode starts.
  for (int i = 0; i < kStartAttempts && m_program->errors().find("vrride: attract mode") == std::string::npos; ++i) {
    usleep(100000);
  }
  sleep(3);
  const std::string early = m_program->errors();
  EXPECT_EQ(closeAndWait(), 0) << m_program->errors();
  EXPECT_NE(early.find("vrride: attract mode"), std::string::npos) << early;
  // The preload lists are read, and every entry is found in the banks.
  for (const char* missed : {"preload lists", "search data NO HIT", "search data HIT NUM", "can not request"}) {
    EXPECT_EQ(vrtest::occurrences(early, missed), 0u) << missed;
  }
  const size_t lines = vrtest::occurrences(early, "\n");
  std::printf("standard error up to attract mode and 3 s of it: %zu lines\n%s", lines, early.c_str());
  EXPECT_LE(lines, 48u) << early;
  for (const char* listing : {"was compiled", "texFormat", "is registered", "is already registered"}) {
    EXPECT_EQ(vrtest::occurrences(early, listing), 0u) << listing;
  }
  // The layouts of the set that the start-up, the credit display, the
  // message panels and the layout table look up are found.
  for (const char* layout :
       {"ok_system.fnr", "ok_sp_game.fnr", "qv_dummy.fnr", "continue.fnr", "serihu.fnr", "ok_sp_English_action.fnr",
        "ny_machinegun01.fnr", "ny_hit_metal01.fnr", "ok_sp_gamestop.fnr"}) {
    EXPECT_EQ(vrtest::occurrences(early, layout), 0u) << layout << " reported:\n" << early;
  }
  expectNoSanitizerReport();
}

// The run command's game rides the fixture course of the set
// (tools/dataset/FixtureCourse.h) as stage 1's: a game started as a person
// starts one (START, the riders boarding, START again) drives on to the
// course's wave, whose three samples stand ahead in the view, apart from
// each other, their magenta on the ground between the walls. Nobody
// shoots, so the wave stands until the window closes. The picture is kept
// as "run_wave.png" in the build folder.
TEST_F(DataSetRun, AGameRidesTheFixtureCourseToItsWave) {
  std::string script;
  for (int f = 100; f <= 1500; f += 60) script += "at " + std::to_string(f) + " tap start1\n";
  launch({}, script);
  if (HasFatalFailure()) return;
  // The samples' magenta keeps green under 0.8 of red: the opening scene's
  // floor, tinted by the red characters standing on it, comes near magenta
  // but with green at about 0.87 of red.
  auto magenta = [](const uint8_t* p) {
    return p[0] > p[1] + 15 && p[2] > p[1] + 15 && std::abs(p[0] - p[2]) < 10 && p[1] * 5 < p[0] * 4;
  };
  // The columns of the window, the view, with the samples' magenta, in
  // patches parted by empty ones. A sample spans some 200 columns; a patch
  // narrower than 40 (the edge of one of the scene's boxes) is not one.
  auto patches = [&](const std::vector<uint8_t>& p) {
    int n = 0, first = -1, last = -1;
    for (unsigned x = 0; x <= kWidth; ++x) {
      int inColumn = 0;
      for (unsigned y = 250; x < kWidth && y < 600; ++y) {
        inColumn += magenta(&p[(static_cast<size_t>(y) * kWidth + x) * 4]);
      }
      const int at = static_cast<int>(x);
      if (inColumn >= 3 && (first < 0 || at - last < 10)) {
        if (first < 0) first = at;
        last = at;
      } else if (first >= 0 && (at - last >= 10 || x == kWidth || inColumn >= 3)) {
        n += last - first + 1 >= 40;
        first = inColumn >= 3 ? at : -1;
        last = at;
      }
    }
    return n;
  };
  const std::vector<uint8_t> picture = grabUntil([&](const auto& p) { return patches(p) >= 3; }, 800);
  ASSERT_EQ(picture.size(), static_cast<size_t>(kWidth) * kHeight * 4);
  vrtest::writePng(std::string(VR_PICTURE_DIR) + "/run_wave.png", kWidth, kHeight, picture);
  EXPECT_EQ(patches(picture), 3) << m_program->errors();
  EXPECT_EQ(closeAndWait(), 0) << m_program->errors();
  const std::string e = m_program->errors();
  EXPECT_EQ(vrtest::occurrences(e, "vrride: game start"), 1u) << e;
  EXPECT_EQ(vrtest::occurrences(e, "vrride: stage 1"), 1u) << e;
  expectNoSanitizerReport();
}

}  // namespace dataset_run_test
