// The program's own start-up and main loop inside the test (see
// InProcessHarness.h): test mode and the start after it, attract mode, the
// desktop panel, the power-up dialogue, the data set's sound and credit
// texts, and the cabinet's whole cycle on the data set's screens. The
// stages' skies are a test program of their own (vrride_stages_ride_test.cpp).
// Before the harness: the X headers' macros (None) clash with their names.
#include "game/enemy/EnemySetup.h"
#include "game/layout/Fenwirth.h"
#include "game/screens/AdvScreens.h"
#include "game/shell/BankManager.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"
#include "tools/dataset/FixtureCourse.h"
#include "tools/tests/InProcessHarness.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

namespace vrride_inprocess_test {

namespace {

using namespace vrridetest;

TEST_F(ProgramInProcess, TestModeRunsTheMenuAndItsExitEndsTheEngine) {
  auto scenario = [this] {
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    // After the menu's look (frame 40), INPUT TEST opened and left (test
    // with service held); the cursor put back on EXIT, whose test press ends
    // the run.
    bool inputTest = false, leftIt = false;
    watcher.onFrame = [&](Watcher& w) {
      if (g_pTestMenu == nullptr) return;
      if (g_pTestMenu->m_iState == TestMenu::STATE_PAGE && g_pTestMenu->m_iCursor == TestMenu::ITEM_INPUT_TEST) {
        inputTest = true;
      } else if (inputTest && g_pTestMenu->m_iState == TestMenu::STATE_MENU && !leftIt) {
        leftIt = true;
        g_pTestMenu->m_iCursor = TestMenu::ITEM_EXIT;
      }
      (void)w;
    };
    runProgram({"-t"},
               "at 50 tap service1\nat 60 tap test\nat 80 press service1\nat 86 tap test\n"
               "at 92 release service1\nat 120 tap test\n",
               watcher, {kNoPixels});
    expect(inputTest && leftIt, "the input test opened and left");
    expect(watcher.testMenuCurrent, "the test menu is the top loop");
    expect(watcher.request == CBORD_REQ_TEST, "request 19, not " + std::to_string(watcher.request));
    expect(has(watcher.texts, "GAME TEST MODE") && has(watcher.texts, "EXIT"), "the menu's texts");
    // EXIT: straight from the request to the last state.
    expect(watcher.shutdowns == std::vector<int>({0, 1, 3}), "shutdown states " + listed(watcher.shutdowns));
    expectOrderlyEnd();
    finish();
  };
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), "") << "see CHECK FAILED above";
}

// A test left with the ride stopped (the game stop pressed under the menu) leaves "/var/tmp/testhalt";
// the next start runs the ride's return, which the attendant's INITIALIZE
// and RESET carry through to attract mode, and the marker is gone.
TEST_F(ProgramInProcess, AfterATestRunTheNextStartReturnsTheRideAndReachesAttractMode) {
  m_dir.write("root/var/tmp/seatini", {});
  auto testRun = [this] {
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    runProgram({"-t"}, "at 60 tap game-stop\nat 80 tap test\n", watcher, {kNoPixels});
    expectOrderlyEnd();
    finish();
  };
  EXPECT_EXIT(testRun(), testing::ExitedWithCode(0), "") << "see CHECK FAILED above";
  struct stat info;
  ASSERT_EQ(stat(m_dir.file("root/var/tmp/testhalt").c_str(), &info), 0) << "the test left no halt marker";
  auto normalStart = [this] {
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    watcher.onFrame = [](Watcher& w) {
      if (w.advFrame > 0 && w.frames == w.advFrame + 5) w.closeWindow();
      if (w.frames == 2000 && w.advFrame < 0) w.closeWindow();  // fail-safe
    };
    runProgram({}, "", watcher, {kNoPixels});
    expect(watcher.advFrame > 0, "attract mode reached, requests " + listed(watcher.requests));
    const std::vector<int> ret = {16, 20, 21};
    expect(
        std::search(watcher.requests.begin(), watcher.requests.end(), ret.begin(), ret.end()) != watcher.requests.end(),
        "the return's requests " + listed(watcher.requests));
    struct stat marker;
    expect(stat(m_dir.file("root/var/tmp/testhalt").c_str(), &marker) != 0, "the halt marker removed");
    expectOrderlyEnd();
    finish();
  };
  EXPECT_EXIT(normalStart(), testing::ExitedWithCode(0), "") << "see CHECK FAILED above";
}

TEST_F(ProgramInProcess, AttractModeAtOnceWithTheSeatAtHomeAndAWindowCloseStopsItInOrder) {
  m_dir.write("root/var/tmp/seatini", {});
  auto scenario = [this] {
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    watcher.closeAt = 60;
    runProgram({}, "", watcher, {kNoPixels});
    expect(watcher.gameInputsQuiet, "the game's keyboard and mouse records stayed unchanged");
    expect(watcher.advFrame > 0 && watcher.advFrame <= 3,
           "attract mode from frame " + std::to_string(watcher.advFrame));
    // The attract loop's own shutdown: requested, its work stopped, ended.
    expect(watcher.shutdowns == std::vector<int>({0, 1, 2, 3}), "shutdown states " + listed(watcher.shutdowns));
    expect(watcher.frames > 60, "frames after the close");
    expectOrderlyEnd();
    finish();
  };
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), "") << "see CHECK FAILED above";
}

TEST_F(ProgramInProcess, TheDesktopPanelReachesTheGameAndF2StopsItInOrder) {
  m_dir.write("root/var/tmp/seatini", {});
  auto scenario = [this] {
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    std::unique_ptr<DesktopHands> hands;
    std::vector<int> triggerFrames;
    int startFrames = 0;
    u32 coinsBefore = 0, coinsAfter = 0;
    watcher.onFrame = [&](Watcher& w) {
      if (w.frames == 5) {
        hands = std::make_unique<DesktopHands>(s_server->display());
        if (!hands->ready()) fail("no X test extension");
        hands->input().moveTo(200, 300);
      }
      if (_sInterfaceJvs::checkTrgOn(1, 0x2800000)) triggerFrames.push_back(w.frames);
      if (_sInterfaceJvs::checkStsOn(1, 0x80000000)) ++startFrames;
      switch (w.frames) {
        case 20: hands->input().button(1, true); break;
        case 24: hands->input().button(1, false); break;
        case 30: hands->input().key(XK_1, true); break;
        case 34: hands->input().key(XK_1, false); break;
        case 35: coinsBefore = coinTotal(); break;
        case 36:
          // A tap of 5 ms between two frames: up again before the panel asks.
          hands->input().key(XK_5, true);
          usleep(5000);
          hands->input().key(XK_5, false);
          break;
        case 42: coinsAfter = coinTotal(); break;
        case 45: hands->input().key(XK_F2, true); break;
        case 48: hands->input().key(XK_F2, false); break;
        default: break;
      }
      if (w.frames == 600) w.closeWindow();  // a fail-safe: F2 should have ended it
    };
    runProgram({}, nullptr, watcher, {kNoPixels});
    expect(triggerFrames.size() == 1, "the trigger went on in " + listed(triggerFrames) + " frames");
    expect(startFrames > 0, "START seen held");
    expect(coinsAfter == coinsBefore + 1,
           "a tap of key 5: one coin in the bookkeeping, " + std::to_string(coinsBefore) + " -> " + std::to_string(coinsAfter));
    expect(watcher.frames < 600, "F2 ended the run by frame " + std::to_string(watcher.frames));
    expect(watcher.shutdowns.size() >= 3 && watcher.shutdowns[1] == 1, "F2's shutdown: " + listed(watcher.shutdowns));
    expect(watcher.gameInputsQuiet, "the game's keyboard and mouse records stayed unchanged");
    expectOrderlyEnd();
    finish();
  };
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), "") << "see CHECK FAILED above";
}

// From a fresh root prefix (no "/var/tmp/seatini") the ride's power-up
// dialogue is passed by the automatic attendant, or with it off by the I
// key and key 1; then attract mode runs and a window close ends it.
class PowerUp : public ProgramInProcess {
 protected:
  void passTheDialogue(bool attendant) {
    auto scenario = [this, attendant] {
      Watcher watcher(vrbGetProgramCabinet(), s_server->display());
      std::unique_ptr<DesktopHands> hands;
      int closedAt = -1;
      watcher.onFrame = [&](Watcher& w) {
        if (w.frames == 5) {
          hands = std::make_unique<DesktopHands>(s_server->display());
          if (!hands->ready()) fail("no X test extension");
          hands->input().moveTo(200, 300);
        }
        if (!attendant && hands != nullptr && g_pCbord != nullptr) {
          // The operator: INITIALIZE held while the ride waits for it, START
          // pressed when it asks for the tower's START.
          const int request = g_pCbord->m_uRequest;
          hands->input().key(XK_i, request == 2);
          hands->input().key(XK_1, request == 3 && w.frames % 20 < 2);
        }
        if (w.advFrame > 0 && closedAt < 0) {
          closedAt = w.frames;
          w.closeWindow();
        }
        if (w.frames == 5000 && closedAt < 0) w.closeWindow();  // fail-safe
      };
      runProgram({}, nullptr, watcher, {{"VR_ATTENDANT", attendant ? "on" : "off"}, kNoPixels});
      expect(watcher.advFrame > 3, "attract mode after the dialogue, frame " + std::to_string(watcher.advFrame));
      // Power-up, INITIALIZE, the tower's START, the ride's start position,
      // then attract mode (free play on a fresh settings image).
      const std::vector<int>& r = watcher.requests;
      const std::vector<int> dialogue = {1, 2, 3, 4};
      expect(std::search(r.begin(), r.end(), dialogue.begin(), dialogue.end()) != r.end() &&
                 std::find(r.begin(), r.end(), 6) != r.end(),
             "board requests " + listed(r));
      expect(watcher.shutdowns == std::vector<int>({0, 1, 2, 3}), "shutdown states " + listed(watcher.shutdowns));
      expectOrderlyEnd();
      finish();
    };
    // Standard error says whose the tower's START was.
    EXPECT_EXIT(scenario(), testing::ExitedWithCode(0),
                attendant ? "vrride: START 1, pressed by the automatic attendant: the ride waits for the control "
                            "tower's START\n.*vrride: attract mode"
                          : "vrride: START 1\n.*vrride: attract mode")
        << "see CHECK FAILED above";
  }
};

TEST_F(PowerUp, TheAttendantPassesTheDialogue) { passTheDialogue(true); }
TEST_F(PowerUp, WithoutTheAttendantTheIKeyAndKeyOnePassIt) { passTheDialogue(false); }

// A game started in ticket operation (a fresh settings image): START in
// attract mode, the attendant's riders boarding, START again; then a window
// close in the middle of the game.
TEST_F(ProgramInProcess, AWindowCloseInTheMiddleOfAGameStopsItInOrder) {
  m_dir.write("root/var/tmp/seatini", {});
  auto scenario = [this] {
    static std::vector<std::string> log;
    acpMain::setTrace([](const char* step) { log.push_back(step); });
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    int gameFrame = -1;
    std::vector<int> modes;
    watcher.onFrame = [&](Watcher& w) {
      if (w.frames == 1) ConsoleLines::keep();
      if (gameFrame < 0 && pLoopManager->checkMode("game")) gameFrame = w.frames;
      if (gameFrame > 0 && (modes.empty() || modes.back() != g_GameMode)) modes.push_back(g_GameMode);
      if (gameFrame > 0 && w.frames == gameFrame + 60) w.closeWindow();
      if (w.frames == 4000 && gameFrame < 0) w.closeWindow();  // fail-safe
    };
    std::string script;
    for (int f = 60; f <= 1500; f += 90) script += "at " + std::to_string(f) + " tap start1\n";
    runProgram({}, script.c_str(), watcher, {kNoPixels});
    ConsoleLines::stop();
    expect(gameFrame > 0, "the game started");
    // The play taken down before the collision world: no link of the
    // stage's ground left in a grid that went.
    expect(!ConsoleLines::say("links still in its cells"), "no link left in a destroyed grid");
    expect(std::find(watcher.requests.begin(), watcher.requests.end(), 12) != watcher.requests.end(),
           "request 12: " + listed(watcher.requests));
    // The game loop takes the request over in the frame it is made (1 to 2
    // there), closes in mode 21 and ends in mode 22.
    expect(std::find(modes.begin(), modes.end(), 21) != modes.end() && g_GameMode == 22,
           "closing modes 21 then 22: " + listed(modes) + ", last " + std::to_string(g_GameMode));
    expect(watcher.shutdowns == std::vector<int>({0, 2, 3}), "shutdown states " + listed(watcher.shutdowns));
    // The main object's shutdown order.
    const std::vector<std::string> shutdown = {
        "ride start-up loop", "attract loop",  "game loop",    "players",    "shader frame", "coins",  "messages",
        "game tasks",         "layout tasks",  "layouts",      "text queue", "cameras",      "lights", "banks",
        "layout runtime",     "render layers", "loop manager", "ride board", "backup",       "sound"};
    expect(log.size() >= shutdown.size() &&
               std::equal(shutdown.begin(), shutdown.end(), log.end() - static_cast<long>(shutdown.size())),
           "the shutdown order");
    expectOrderlyEnd();
    struct stat info;
    expect(stat(m_dir.file("root/tmp/vexaboot/test").c_str(), &info) == 0 && info.st_size == 0,
           "the exit marker is empty");
    finish();
  };
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), "") << "see CHECK FAILED above";
}

#ifdef VR_DATA_DIR
// The strongest 20 ms stretch of one frequency in the front pair of the WAV
// sink's file (six 16-bit channels after a 68-byte header), as an amplitude
// (Goertzel).
double strongestTone(const std::string& path, double hz) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  constexpr size_t kHeader = 68, kFrame = 12, kStretch = 960;
  std::vector<double> s;
  for (size_t at = kHeader; at + kFrame <= bytes.size(); at += kFrame) {
    auto sample = [&](size_t c) {
      const auto lo = static_cast<uint8_t>(bytes[at + 2 * c]), hi = static_cast<uint8_t>(bytes[at + 2 * c + 1]);
      return static_cast<double>(static_cast<int16_t>(lo | hi << 8));
    };
    s.push_back(sample(0) + sample(1));
  }
  const double c = 2.0 * std::cos(2.0 * M_PI * hz / 48000.0);
  double best = 0;
  for (size_t from = 0; from + kStretch <= s.size(); from += kStretch / 2) {
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < from + kStretch; ++i) {
      const double s0 = s[i] + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    best = std::max(best, 2.0 * std::sqrt(std::max(s1 * s1 + s2 * s2 - c * s1 * s2, 0.0)) / kStretch);
  }
  return best;
}

// On the data set the build wrote: in coin operation a coin in attract mode
// plays the coin sound, whose 900 Hz tone is in the WAV sink's file.
TEST_F(ProgramInProcess, OnTheDataSetACoinInAttractModeSoundsTheCoinTone) {
  m_dir.write("root/var/tmp/seatini", {});
  std::filesystem::copy(std::string(VR_DATA_DIR) + "/data", m_dir.file("work/data"),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  const std::string wav = m_dir.file("mix.wav");
  auto scenario = [&] {
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    watcher.onFrame = [&](Watcher& w) {
      if (w.frames == 1) g_pBackup->setEEPROM_operation_type_ticket(false);  // coin operation
    };
    watcher.closeAt = 220;
    runProgram({}, "at 100 tap coin1\n", watcher, {{"VR_AUDIO", ("wav:" + wav).c_str()}, kNoPixels});
    expectOrderlyEnd();
    finish();
  };
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), "") << "see CHECK FAILED above";
  const double coin = strongestTone(wav, 900.0), other = strongestTone(wav, 2500.0);
  std::printf("coin tone %.0f, a tone of no sound %.0f\n", coin, other);
  EXPECT_GT(coin, 1000.0);
  // Against a tone no sound of the set has: the coin sound's start and end
  // spread a little over every frequency, so the bound is relative to it.
  EXPECT_LT(other, coin / 20);
}

// On the data set the build wrote, attract mode in coin operation shows the
// credit display's text, written by the system layout's text modules in the
// generated font, near the bottom of the window's centre: the text's cells
// differ from the cleared colour, a cell beside them does not. The pictures
// are kept as "credit_display_N.png" in the build folder.
TEST_F(ProgramInProcess, OnTheDataSetAttractModeWritesTheCreditDisplaysText) {
  m_dir.write("root/var/tmp/seatini", {});
  // The warning seen before: attract mode opens on the maker's logo, with
  // the credit display (the warning screen hides it).
  m_dir.write("root/var/tmp/warning", {});
  copyDataSet();
  constexpr unsigned kWidth = 2048, kHeight = 768;
  constexpr int kLooks = 4;
  auto scenario = [&] {
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    std::vector<uint8_t> pictures[kLooks];
    int taken = 0;
    watcher.onFrame = [&](Watcher& w) {
      if (w.frames == 1) g_pBackup->setEEPROM_operation_type_ticket(false);  // coin operation
      if (w.advFrame > 0 && taken < kLooks && w.frames == w.advFrame + 100 + 37 * taken) {
        vrtest::WindowManager wm(s_server->display());
        pictures[taken] = wm.grab(ov::g_hWin, kWidth, kHeight);
        vrtest::writePng(std::string(VR_PICTURE_DIR) + "/credit_display_" + std::to_string(taken) + ".png", kWidth,
                         kHeight, pictures[taken]);
        ++taken;
      }
      if (taken == kLooks) w.closeWindow();
      if (w.frames == 5000) w.closeWindow();  // fail-safe
    };
    runProgram({}, "", watcher, {{"VUD_DIR", m_dir.file("work").c_str()}});
    expect(taken == kLooks, "attract mode's pictures taken");
    // The display blinks between "INSERT COIN" and the credits ("CREDIT
    // 0/5"), each centred on the window, the wide screen, over its bar (rows
    // 686 and 726, outside the text's cells); nothing is drawn beside them.
    struct Cells {
      unsigned x0, y0, x1, y1;
    };
    const Cells insert{972, 660, 1076, 682}, credit{972, 700, 1076, 722}, empty{1212, 640, 1512, 740};
    auto inked = [&](const std::vector<uint8_t>& p, const Cells& c) {
      int n = 0;
      for (unsigned y = c.y0; y < c.y1; ++y) {
        for (unsigned x = c.x0; x < c.x1; ++x) {
          const uint8_t* a = &p[(static_cast<size_t>(y) * kWidth + x) * 4];
          n += a[0] != p[0] || a[1] != p[1] || a[2] != p[2];
        }
      }
      return n;
    };
    int insertShown = 0, creditShown = 0;
    for (int i = 0; i < taken; ++i) {
      const std::vector<uint8_t>& p = pictures[i];
      if (p.size() != static_cast<size_t>(kWidth) * kHeight * 4) continue;
      const int a = inked(p, insert), b = inked(p, credit);
      expect(a > 40 || b > 40, "picture " + std::to_string(i) + ": a text drawn (" + std::to_string(a) + ", " +
                                   std::to_string(b) + " pixels)");
      expect(inked(p, empty) == 0, "picture " + std::to_string(i) + ": nothing beside the display");
      insertShown += a > 40;
      creditShown += b > 40;
    }
    expect(insertShown > 0 && creditShown > 0, "both texts shown");
    expectOrderlyEnd();
    finish();
  };
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), "") << "see CHECK FAILED above";
}

// A desktop screen smaller than the game's 2048 x 768: the window fits it
// (1920 x 720, the game's aspect), the picture is the game's frame scaled into
// it, and the pointer's place in the window is the gun's place in the frame.
// Nothing is grabbed: another client can take the pointer and keyboard.
class ProgramOnASmallScreen : public ProgramInProcess {
 protected:
  static void SetUpTestSuite() { s_server = std::make_unique<vrtest::XvfbServer>("1920x1080x24"); }
};

TEST_F(ProgramOnASmallScreen, TheWindowFitsTheScreenWithTheFrameScaledAndThePointerAimsThroughTheScale) {
  copyDataSet();
  constexpr int kWidth = 1920, kHeight = 720;
  constexpr double kScale = 1920.0 / 2048.0;
  auto scenario = [&] {
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    std::unique_ptr<DesktopHands> hands;
    std::unique_ptr<vrtest::WindowManager> wm;
    // Window positions and the raw gun values they give: the gun's ends
    // (0x1800 and 0xE800) at the window's edges, whatever its size.
    struct Aim {
      int x, y;
    };
    const Aim aims[] = {{0, 0}, {kWidth - 1, kHeight - 1}, {kWidth / 4, kHeight / 2}, {kWidth * 3 / 4, kHeight / 8}};
    auto raw = [](int at, int size) {
      return static_cast<int>(std::lround(0x1800 + (0xE800 - 0x1800) * static_cast<double>(at) / (size - 1)));
    };
    size_t aim = 0;
    std::vector<uint8_t> picture;
    bool grabbed = true;
    watcher.onFrame = [&](Watcher& w) {
      if (w.frames == 5) {
        wm = std::make_unique<vrtest::WindowManager>(s_server->display());
        XWindowAttributes a{};
        XGetWindowAttributes(wm->display(), ov::g_hWin, &a);
        expect(a.width == kWidth && a.height == kHeight && a.x + a.width <= 1920 && a.y + a.height <= 1080,
               "a window of " + std::to_string(a.width) + " x " + std::to_string(a.height) + " at " +
                   std::to_string(a.x) + ", " + std::to_string(a.y));
        // Another client takes the pointer and keyboard: the program holds
        // neither.
        grabbed = XGrabPointer(wm->display(), DefaultRootWindow(wm->display()), False, ButtonPressMask,
                               GrabModeAsync, GrabModeAsync, None, None, CurrentTime) != GrabSuccess ||
                  XGrabKeyboard(wm->display(), DefaultRootWindow(wm->display()), False, GrabModeAsync,
                                GrabModeAsync, CurrentTime) != GrabSuccess;
        XUngrabPointer(wm->display(), CurrentTime);
        XUngrabKeyboard(wm->display(), CurrentTime);
        XSync(wm->display(), False);
        hands = std::make_unique<DesktopHands>(s_server->display());
        if (!hands->ready()) fail("no X test extension");
      }
      // Each aim is held for five frames and read in the last.
      if (w.frames >= 10 && aim < std::size(aims)) {
        const Aim& a = aims[aim];
        if (w.frames % 5 == 0) hands->input().moveTo(a.x, a.y);
        if (w.frames % 5 == 4) {
          const JvsNodeEntry* node = _sInterfaceJvsManager::getNodeInfo(0);
          const int x = node->analog.values[0], y = node->analog.values[1];
          expect(std::abs(x - raw(a.x, kWidth)) <= 1 && std::abs(y - raw(a.y, kHeight)) <= 1,
                 "the pointer at " + std::to_string(a.x) + ", " + std::to_string(a.y) + " gives the gun " +
                     std::to_string(x) + ", " + std::to_string(y));
          ++aim;
        }
      }
      if (w.frames == 80) {
        picture = wm->grab(ov::g_hWin, kWidth, kHeight);
        w.closeWindow();
      }
    };
    runProgram({"-t"}, nullptr, watcher, {{"VUD_DIR", m_dir.file("work").c_str()}});
    expect(!grabbed, "another client could grab the pointer and keyboard");
    expect(aim == std::size(aims), "every aim read");
    expect(ov::g_WindowWidth == kWidth && ov::g_WindowHeight == kHeight, "the window's size as the engine has it");
    expect(picture.size() == static_cast<size_t>(kWidth) * kHeight * 4, "the window grabbed");
    if (picture.size() == static_cast<size_t>(kWidth) * kHeight * 4) {
      // The test menu's lines ("INPUT TEST" to "BACKUP DATA CLEAR", at 872 to
      // 1212 and 110 to 360 in the frame, the text screen centred on it) at
      // their scaled place, and nothing in a cell to their right.
      auto inked = [&](double x0, double y0, double x1, double y1) {
        int n = 0;
        for (int y = static_cast<int>(y0 * kScale); y < static_cast<int>(y1 * kScale); ++y) {
          for (int x = static_cast<int>(x0 * kScale); x < static_cast<int>(x1 * kScale); ++x) {
            const uint8_t* p = &picture[(static_cast<size_t>(y) * kWidth + x) * 4];
            n += p[0] != picture[0] || p[1] != picture[1] || p[2] != picture[2];
          }
        }
        return n;
      };
      const int menu = inked(872, 110, 1212, 360);
      expect(menu > 150, "the menu drawn at its scaled place: " + std::to_string(menu) + " pixels");
      expect(inked(1700, 300, 1900, 400) == 0, "nothing to the menu's right");
      // The frame's right edge, scaled: the menu does not reach past its place.
      expect(inked(1272, 110, 2040, 360) == 0, "nothing right of the menu's lines");
      // Not in the window's left half, where a half-window picture put it.
      expect(inked(360, 110, 700, 360) == 0, "nothing at the left half's place of the menu");
    }
    finish();
  };
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), "") << "see CHECK FAILED above";
}
// The cabinet cycle on the data set the build wrote, in region 2 (the run
// command's) and coin operation, played through the desktop panel's keys and
// mouse: power-up with the seat at home; attract mode's logo, notice, title,
// age rating and demo; a coin into chute 1 (a unit short of a credit, status
// 1) shows the title after a coin, a coin into chute 2 (status 2) starts the
// preparation at once; the riders board (the automatic attendant), START
// starts the countdown and the game on the fixture course; both players
// join and their guns are on the auto-player; the waves left are ended by the
// stage's kill command and the course's closing scene ends stage 1; the
// stage result, the route choice by player 1's trigger on an icon, the next
// stage with the riders' life emptied by the debug damage callback, the
// final score and the affinity screen; then attract mode again and a window
// close. Each screen is grabbed once, kept as "cycle_NAME.png" in the build
// folder and probed: not blank, and one element of it where it belongs. The
// watcher cuts the attract screens' waits short once their picture is taken.
TEST_F(ProgramInProcess, ACoinBuysAGameThatRunsThroughEveryScreenAndBackToAttractMode) {
  m_dir.write("root/var/tmp/seatini", {});
  copyDataSet();
  constexpr unsigned kWidth = 2048, kHeight = 768;
  constexpr size_t kSize = static_cast<size_t>(kWidth) * kHeight * 4;
  auto scenario = [&] {
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    std::unique_ptr<DesktopHands> hands;
    std::map<std::string, std::vector<uint8_t>> pictures;
    std::vector<std::string> screens;  // the attract screens in the order shown
    std::string screen;                // the one shown now, and its frames
    int screenFrames = 0;
    std::vector<int> modes, statuses, creditStatuses;
    int gameFrame = -1, playFrame = -1, closingFrame = -1, resultFrames = 0, choiceFrames = 0;
    int overFrames = 0, affinityFrames = 0, damageFrame = -1, backFrame = -1, boardingFrames = 0, countdownFrames = 0;
    int titleAfterCoinStatus = -1, routeStage = -1;
    bool closingPlayed = false, resultTwoPanels = false;
    float lifeAfterDamage = -1.0f;
    u32 coinsBefore = 0, coinsAfter = 0;
    bool beltsOpened = false, beltsClosedForTheGame = false;
    DrawnLead lead;
    auto take = [&](const std::string& name) {
      if (pictures.count(name) != 0) return;
      lead.noteShortLead(name, watcher.frames);
      vrtest::WindowManager wm(s_server->display());
      pictures[name] = wm.grab(ov::g_hWin, kWidth, kHeight);
      if (pictures[name].size() == kSize) {
        vrtest::writePng(std::string(VR_PICTURE_DIR) + "/cycle_" + name + ".png", kWidth, kHeight, pictures[name]);
      }
    };
    auto tap = [&](KeySym key) {
      hands->input().key(key, true);
      usleep(5000);
      hands->input().key(key, false);
    };
    auto click = [&](int button) {
      hands->input().button(button, true);
      usleep(5000);
      hands->input().button(button, false);
    };
    watcher.onFrame = [&](Watcher& w) {
      if (w.frames == 1) {
        g_pBackup->setEEPROM_operation_type_ticket(false);  // coin operation
        VRBStageManager::setStageDataTbl(1, dataset::fixtureCourse());
        vrbFenwirth::setReferenceSpeciesStandsIn(true);
      }
      if (w.frames == 5) {
        hands = std::make_unique<DesktopHands>(s_server->display());
        if (!hands->ready()) fail("no X test extension");
        hands->input().moveTo(1900, 700);
      }
      // Every frame is drawn but from the route choice's picture to
      // kPictureLead frames before the final score's, and from there to as
      // many before the affinity screen's; none after it.
      const bool scoreNear =
          pScoreOver != nullptr && !pScoreOver->m_bScoreDone && overFrames + kPictureLead + 10 >= 420;
      const bool affinityNear =
          pScoreOver != nullptr && pScoreOver->m_bScoreDone && affinityFrames + kPictureLead + 10 >= 480;
      lead.frame(pictures.count("route") == 0 || (pictures.count("final_score") == 0 && scoreNear) ||
                 (pictures.count("final_score") != 0 && pictures.count("affinity") == 0 && affinityNear));
      if (hands == nullptr) return;
      // Where the cycle is, on standard error as it changes.
      {
        static std::string last;
        std::string now = pLoopManager->checkMode("game") ? "game mode " + std::to_string(g_GameMode) : "attract";
        if (pGameLoop != nullptr) now += ", stage " + std::to_string(pGameLoop->m_iStage);
        if (pAdvLoopManager != nullptr && pAdvLoopManager->getCurrent() != nullptr) {
          now += std::string(", screen ") + pAdvLoopManager->getCurrent()->getName();
        }
        if (pAdvLoop != nullptr) now += ", state " + std::to_string(pAdvLoop->m_iState);
        if (now != last) std::fprintf(stderr, "cycle: frame %d: %s\n", w.frames, now.c_str());
        last = now;
      }
      const int status = g_pCbord->m_status.status;
      if (statuses.empty() || statuses.back() != status) statuses.push_back(status);
      const int credit = acpSystem::checkCreditStatus(0);
      if (creditStatuses.empty() || creditStatuses.back() != credit) creditStatuses.push_back(credit);

      // Attract mode: each screen's picture, then its wait cut short.
      if (pLoopManager->checkMode("adv") && gameFrame < 0 && pAdvLoopManager != nullptr &&
          pAdvLoopManager->getCurrent() != nullptr) {
        mtrLoop* current = pAdvLoopManager->getCurrent();
        const std::string name = current->getName();
        if (name != screen) {
          screen = name;
          screenFrames = 0;
          screens.push_back(name);
        }
        ++screenFrames;
        if (auto* logo = dynamic_cast<usrAdvLoopLogo*>(current)) {
          if (screenFrames == 60) take("logo");
          if (screenFrames > 60 && logo->m_iTimer > 1) logo->m_iTimer = 1;
        } else if (name == "adv notice") {
          if (screenFrames == 30) take("notice");
          if (screenFrames > 30 && current->getCounter().getInt() < 180) current->getCounter().set(180.0f);
        } else if (auto* title = dynamic_cast<usrAdvLoopTitle*>(current)) {
          if (screenFrames == 120) take("title");
          if (screenFrames > 120) title->m_iTitleTimer = std::max(title->m_iTitleTimer, usrAdvLoopTitle::kTitleFrames);
        } else if (name == "adv rating") {
          if (screenFrames == 60) take("rating");
          if (screenFrames > 60 && current->getCounter().getInt() < 179) current->getCounter().set(179.0f);
        } else if (name == "main" && pAdvLoop->m_iState == usrAdvLoop::STATE_DEMO) {
          // The demo, then a coin a unit short of a credit.
          if (screenFrames == 150) take("demo");
          if (screenFrames == 160) {
            coinsBefore = coinTotal();
            tap(XK_5);
          }
        } else if (name == "adv title2") {
          if (titleAfterCoinStatus < 0) titleAfterCoinStatus = credit;
          if (screenFrames == 60) {
            take("title_after_coin");
            tap(XK_6);  // the coin that makes the credit
          }
        }
      }
      // The preparation: START while the riders are on board, until the
      // countdown runs.
      if (gameFrame < 0 && pAdvLoop != nullptr && pAdvLoop->m_iState == usrAdvLoop::STATE_BOARDING) {
        if (++boardingFrames == 1) coinsAfter = coinTotal();
        if (boardingFrames == 90) take("preparation");
        if (boardingFrames > 90 && pAdvLoop->m_bBoardingReady && boardingFrames % 30 == 0) tap(XK_1);
      }
      if (gameFrame < 0 && pAdvLoop != nullptr && pAdvLoop->m_iState == usrAdvLoop::STATE_COUNTDOWN &&
          ++countdownFrames == 30) {
        take("countdown");
      }
      if (gameFrame < 0 && (g_pCbord->m_uSensorFlags & kRideSensorBelts) != 0) beltsOpened = true;
      if (gameFrame < 0 && pLoopManager->checkMode("game")) {
        gameFrame = w.frames;
        beltsClosedForTheGame = beltsOpened && (g_pCbord->m_uSensorFlags & kRideSensorBelts) == 0;
      }
      if (gameFrame < 0) {
        if (w.frames == 6000) w.closeWindow();  // fail-safe
        return;
      }
      if (modes.empty() || modes.back() != g_GameMode) modes.push_back(g_GameMode);
      if (w.frames == gameFrame + 8000) w.closeWindow();  // fail-safe

      // Stage 1: both players join (player 2 with a coin of its own); the
      // stages' opening scenes are refused, stage 1's closing scene is not.
      const bool stage1 = pGameLoop != nullptr && pGameLoop->m_iStage == 1;
      if (closingFrame < 0 || (choiceFrames > 0 && !stage1)) refuseRequestedScene();
      if (playFrame < 0 && g_pPlayer1 != nullptr && stage1 && g_GameMode == 7) {
        playFrame = w.frames;
      }
      if (playFrame > 0 && closingFrame < 0) {
        const int f = w.frames - playFrame;
        if (f == 10) click(1);
        if (f == 20) tap(XK_6);
        if (f == 30) tap(XK_2);
        if (f == 40) tap(XK_space);
        g_ctxDebug.m_bAutoPlay1P = g_ctxDebug.m_bAutoPlay2P = f > 60;
        if (f == 240) take("game");
        if (f == 260 && g_pEnemySetup != nullptr && g_pFNScene != nullptr) {
          // The waves left ended by the stage's kill command; the course's
          // closing scene brought forward.
          VRBEventModule* com0 = g_pEnemySetup->m_pEventCom0;
          std::fill(std::begin(com0->p), std::end(com0->p), 0);
          com0->p[0] = -1;
          com0->command = VRBEventModule::COMMAND_FIRE;
          g_pFNScene->add(dataset::fixture::kClosingScene);
          closingFrame = w.frames;
        }
      }
      if (closingFrame > 0 && stage1 && g_pFNScene->m_iState == vrbFNScene::kStatePlaying &&
          g_pFNScene->m_iSceneNo == dataset::fixture::kClosingScene) {
        closingPlayed = true;
        g_ctxDebug.m_bAutoPlay1P = g_ctxDebug.m_bAutoPlay2P = false;
      }
      // The stage result with its comment, late in its count.
      if (pResultStage != nullptr && stage1 && pResultStage->m_iStep == 5) {
        ++resultFrames;
        if (resultFrames == 60) {
          take("result");
          resultTwoPanels = pResultStage->m_bTwoPlayer != 0;
        }
      }
      // The route choice: player 1's gun on the first icon, its trigger.
      if (pStageSelect != nullptr && pStageSelect->m_bSelectMode && pStageSelect->m_iStep == StageSelect::kChoiceStep) {
        ++choiceFrames;
        const StageSelect::Icon& icon = StageSelect::kIcons[0];
        const int x = 512 + static_cast<int>((icon.left + icon.right) / 2 / 1.328125);
        if (choiceFrames == 2) hands->input().moveTo(x, (icon.top + icon.bottom) / 2);
        if (choiceFrames == 30) take("route");
        if (choiceFrames == 32) click(1);
      }
      // The next stage: the riders' life emptied by the debug damage callback.
      if (damageFrame < 0 && choiceFrames > 0 && !stage1 && pGameLoop != nullptr && g_GameMode == 7 &&
          g_pPlayer1 != nullptr && g_pPlayer1->isInPlay()) {
        damageFrame = w.frames;
        routeStage = pGameLoop->m_iStage;
        g_ctxDebug.m_fDebugDamage = 1000.0f;
        dbgDamagePlayerRik(nullptr);
        lifeAfterDamage = acpPlayer::s_fLife;
      }
      // The final score once counted, then the affinity screen's comment;
      // the action button skips on from the one, START from the other.
      if (pScoreOver != nullptr && !pScoreOver->m_bScoreDone) {
        ++overFrames;
        if (overFrames == 420) take("final_score");
        if (overFrames > 420 && overFrames % 30 == 0) click(3);  // player 1's action button
      }
      if (pScoreOver != nullptr && pScoreOver->m_bScoreDone) {
        ++affinityFrames;
        if (affinityFrames == 480) take("affinity");
        if (affinityFrames > 480 && affinityFrames % 30 == 0) tap(XK_1);
      }
      if (backFrame < 0 && pLoopManager->checkMode("adv")) backFrame = w.frames;
      if (backFrame > 0 && w.frames == backFrame + 30) w.closeWindow();
    };
    runProgram({}, nullptr, watcher, {{"VUD_DIR", m_dir.file("work").c_str()}, {"VR_REGION", "2"}, kDrawAsked});
    expect(lead.shortLeads().empty(), "each picture follows " + std::to_string(kPictureLead) +
                                          " drawn frames; fewer before: " + lead.shortLeads());
    expect(coinsAfter == coinsBefore + 2, "both coins in the bookkeeping: " + std::to_string(coinsBefore) + " -> " +
                                              std::to_string(coinsAfter));
    // The attract screens in their order, then the title after a coin; the
    // credit status from none to short of a start to enough.
    auto at = screens.begin();
    for (const char* name : {"adv logo", "adv notice", "adv title", "adv rating", "main", "adv title2"}) {
      at = std::find(at, screens.end(), name);
    }
    std::string shown;
    for (const std::string& name : screens) shown += "\"" + name + "\" ";
    expect(at != screens.end(), "the attract screens in order: " + shown);
    const std::vector<int> credit = {0, 1, 2};
    expect(std::search(creditStatuses.begin(), creditStatuses.end(), credit.begin(), credit.end()) !=
               creditStatuses.end(),
           "credit statuses 0, 1, 2 in " + listed(creditStatuses));
    expect(titleAfterCoinStatus == 1, "the title after a coin at credit status " + std::to_string(titleAfterCoinStatus));
    const std::vector<int>& r = watcher.requests;
    auto hasCode = [](const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); };
    expect(hasCode(r, 5) && hasCode(r, 8) && hasCode(r, 12) && hasCode(r, 17), "requests 5, 8, 12, 17 in " + listed(r));
    const std::vector<int> flow = {19, 12, 14, 16, 17};
    expect(std::search(modes.begin(), modes.end(), flow.begin(), flow.end()) != modes.end(),
           "modes 19, 12, 14, 16, 17 in " + listed(modes));
    expect(beltsClosedForTheGame, "the riders unbuckled and buckled in before the game");
    expect(closingPlayed, "stage 1's closing scene played");
    expect(resultTwoPanels, "both players in the stage result");
    expect(routeStage == 2, "the first icon's route taken: stage " + std::to_string(routeStage));
    expect(lifeAfterDamage == 0.0f, "the shared life emptied by the damage callback");
    expect(backFrame > gameFrame && gameFrame > 0, "back in attract mode after the game");
    expect(hasCode(statuses, 5), "status 5 in " + listed(statuses));
    // Each picture not blank: a thousandth of it or more differs from its
    // corner.
    for (const char* name : {"logo", "notice", "title", "rating", "demo", "title_after_coin", "preparation",
                             "countdown", "game", "result", "route", "final_score", "affinity"}) {
      const auto it = pictures.find(name);
      const bool grabbed = it != pictures.end() && it->second.size() == kSize;
      expect(grabbed, std::string("a picture of ") + name);
      if (!grabbed) continue;
      const std::vector<uint8_t>& p = it->second;
      size_t differ = 0;
      for (size_t i = 0; i < p.size(); i += 4) differ += p[i] != p[0] || p[i + 1] != p[1] || p[i + 2] != p[2];
      expect(differ > kSize / 4 / 1000, std::string(name) + " is not blank: " + std::to_string(differ) + " pixels");
    }
    // One element of each where it belongs, by the mean colour of a
    // rectangle of the window: the attract screens' grey bands across the
    // middle (on black: nothing above them), the notice's first line in
    // white, the HUD's full yellow life gauge, the route icon under player
    // 1's gun highlighted (bright yellow) beside a dim one.
    auto grey = [](const Mean& m) { return m.r > 30 && std::abs(m.r - m.g) < 8 && std::abs(m.g - m.b) < 8; };
    auto black = [](const Mean& m) { return m.r + m.g + m.b < 6; };
    struct Probe {
      const char* picture;
      const char* element;
      unsigned x0, y0, x1, y1;
      std::function<bool(const Mean&)> holds;
    };
    const Probe probes[] = {
        {"logo", "the logo's band", 640, 330, 1400, 440, grey},
        {"title", "the title's band", 640, 330, 1400, 440, grey},
        {"title_after_coin", "the title's band", 640, 330, 1400, 440, grey},
        {"logo", "nothing above the band", 640, 200, 1400, 300, black},
        {"rating", "the age rating's band", 640, 330, 1400, 440, grey},
        {"countdown", "the preparation's band", 640, 330, 1400, 440, grey},
        {"notice", "the notice's first line", 910, 255, 1138, 275,
         [](const Mean& m) { return m.r > 15 && std::abs(m.r - m.b) < 4; }},
        {"notice", "nothing between its lines", 910, 285, 1138, 305, black},
        {"game", "the life gauge", 812, 34, 1212, 42,
         [](const Mean& m) { return m.r > 200 && m.g > 150 && m.b < 80; }},
        {"route", "the icon under player 1's gun, highlighted", 700, 250, 760, 300,
         [](const Mean& m) { return m.r > 200 && m.g > 170 && m.b < 120; }},
        {"route", "the third icon, dim", 1170, 250, 1230, 300, [](const Mean& m) { return m.b > m.r + 20; }},
    };
    for (const Probe& probe : probes) {
      const auto it = pictures.find(probe.picture);
      if (it == pictures.end() || it->second.size() != kSize) continue;
      const Mean m = meanColour(it->second, kWidth, probe.x0, probe.y0, probe.x1, probe.y1);
      expect(probe.holds(m), std::string(probe.picture) + ": " + probe.element + ", " + said(m));
    }
    // Texts by their pixels of the text's colour: the stage result's grand
    // total in the number font on the pair's panel, the final score's
    // players' totals (their last digits, right-aligned) and the affinity
    // comment's red headline; none on the panels beside them.
    struct Ink {
      const char* picture;
      const char* element;
      bool red;  // else white
      unsigned x0, y0, x1, y1;
      int least, most;
    };
    const Ink inks[] = {
        {"result", "the grand total's digits", false, 990, 552, 1060, 578, 30, 1 << 30},
        {"result", "the title's stage name", false, 1190, 44, 1260, 64, 30, 1 << 30},
        {"result", "the pair's panel beside them", false, 1300, 552, 1400, 578, 0, 0},
        {"final_score", "player 1's total", false, 1150, 275, 1170, 295, 10, 1 << 30},
        {"final_score", "player 2's total", false, 1150, 375, 1170, 395, 10, 1 << 30},
        {"final_score", "the panel between them", false, 1150, 320, 1170, 340, 0, 0},
        {"affinity", "the comment's red headline", true, 975, 258, 1075, 274, 30, 1 << 30},
        {"affinity", "the panel below it", true, 975, 300, 1075, 316, 0, 0},
    };
    for (const Ink& ink : inks) {
      const auto it = pictures.find(ink.picture);
      if (it == pictures.end() || it->second.size() != kSize) continue;
      int inked = 0;
      for (unsigned y = ink.y0; y < ink.y1; ++y) {
        for (unsigned x = ink.x0; x < ink.x1; ++x) {
          const uint8_t* a = &it->second[(static_cast<size_t>(y) * kWidth + x) * 4];
          inked += ink.red ? a[0] > 150 && a[1] < 90 && a[2] < 90 : a[0] > 180 && a[1] > 180 && a[2] > 180;
        }
      }
      expect(inked >= ink.least && inked <= ink.most,
             std::string(ink.picture) + ": " + ink.element + ", " + std::to_string(inked) + " pixels");
    }
    expectOrderlyEnd();
    finish();
  };
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0),
              "vrride: coin \\(1 in all\\).*vrride: coin \\(2 in all\\).*vrride: START 1.*vrride: game start.*"
              "vrride: stage 1.*vrride: game over")
      << "see CHECK FAILED above";
  // One more game in the statistics, with its play time.
  vrtest::ChildProcess nvram(VRNVRAM_PATH, {m_dir.file("nvram")}, {}, {});
  ASSERT_EQ(nvram.waitExit(600), 0) << nvram.errors();
  const std::string records = nvram.output();
  EXPECT_NE(records.find("statistics.games = 1\n"), std::string::npos) << records;
  EXPECT_EQ(records.find("statistics.total_play_time_s = 0\n"), std::string::npos) << records;
}

// Region 1 on a 4:3 screen mode (the mode an 800-pixel-wide start chooses,
// set before attract mode loads its layouts): the warning and the logo from
// their "ok_43_" files, the notice's Japanese lines in the generated game
// font, and the ranking display, which the cycle never enters, started by
// the test over a ranking table of its own in the SRAM image. The ranking
// ends into attract mode again; the title, which has no "ok_43_" file,
// shows its Japanese layout, and a coin and START there lead through the
// preparation to a game whose stage 1 the test ends a second after player
// 1 joins: the stage result's Japanese layout. Each screen is kept as
// "region1_NAME.png" and probed: its layout file is the one in the bank and
// something of it is where it belongs.
TEST_F(ProgramInProcess, InRegionOneOnA43ScreenTheWarningTheLogoTheNoticeTheRankingTheTitleAndTheResultShow) {
  m_dir.write("root/var/tmp/seatini", {});
  copyDataSet();
  constexpr unsigned kWidth = 2048, kHeight = 768;
  constexpr size_t kSize = static_cast<size_t>(kWidth) * kHeight * 4;
  auto scenario = [&] {
    Watcher watcher(vrbGetProgramCabinet(), s_server->display());
    std::map<std::string, std::vector<uint8_t>> pictures;
    std::map<std::string, bool> fileShown;  // by picture: its layout file loaded in the extra bank
    std::vector<std::string> screens;
    std::string screen;
    int screenFrames = 0, rankingFrames = 0;
    std::unique_ptr<DesktopHands> hands;
    int boardingFrames = 0, gameFrame = -1, playFrame = -1, resultFrames = 0;
    DrawnLead lead;
    auto tap = [&](KeySym key) {
      hands->input().key(key, true);
      usleep(5000);
      hands->input().key(key, false);
    };
    auto click = [&](int button) {
      hands->input().button(button, true);
      usleep(5000);
      hands->input().button(button, false);
    };
    auto loaded = [](const std::string& file) {
      if (g_pBankManager == nullptr) return false;
      const int bank = vrbBankManager::BANK_EXTRA;
      for (int i = 0; i < g_pBankManager->getFileNum(bank); ++i) {
        const char* name = g_pBankManager->getName(bank, i);
        if (name != nullptr && file == name) return g_pBankManager->getState(bank, i) == vrbBankManager::FILE_LOADED;
      }
      return false;
    };
    auto take = [&](const std::string& name, const char* file) {
      if (pictures.count(name) != 0) return;
      lead.noteShortLead(name, watcher.frames);
      vrtest::WindowManager wm(s_server->display());
      pictures[name] = wm.grab(ov::g_hWin, kWidth, kHeight);
      fileShown[name] = file == nullptr || loaded(std::string("extra:extra/other/fenwirth/extra/") + file);
      if (pictures[name].size() == kSize) {
        vrtest::writePng(std::string(VR_PICTURE_DIR) + "/region1_" + name + ".png", kWidth, kHeight, pictures[name]);
      }
    };
    watcher.onFrame = [&](Watcher& w) {
      if (w.frames == 1) g_iScreenMode = 1;
      // Every frame is drawn but from the notice's picture to kPictureLead
      // frames before the ranking's, and from the title's picture to the
      // stage's start.
      lead.frame(pictures.count("notice") == 0 ||
                 (pictures.count("title") == 0 && rankingFrames + kPictureLead + 10 >= 540) ||
                 (playFrame > 0 && pictures.count("result") == 0));
      if (w.frames == 5) {
        hands = std::make_unique<DesktopHands>(s_server->display());
        if (!hands->ready()) fail("no X test extension");
        hands->input().moveTo(1900, 700);
      }
      if (w.frames == 12000) w.closeWindow();  // fail-safe
      // The preparation: START while the riders are on board.
      if (gameFrame < 0 && pAdvLoop != nullptr && pAdvLoop->m_iState == usrAdvLoop::STATE_BOARDING &&
          ++boardingFrames % 30 == 0 && pAdvLoop->m_bBoardingReady) {
        tap(XK_1);
      }
      if (gameFrame < 0 && pLoopManager->checkMode("game")) gameFrame = w.frames;
      if (gameFrame > 0) {
        // Stage 1 without its opening scenes; player 1 joins with the
        // trigger and the stage ends a few seconds into play as its course's
        // end would; its result late in the count.
        refuseRequestedScene();
        if (playFrame < 0 && g_pPlayer1 != nullptr && pGameLoop != nullptr && pGameLoop->m_iStage == 1 &&
            g_GameMode == 7) {
          playFrame = w.frames;
        }
        if (playFrame > 0 && w.frames == playFrame + 10) click(1);
        if (playFrame > 0 && w.frames == playFrame + 60) pGameLoop->m_bStageEnd = true;
        if (pResultStage != nullptr && pResultStage->m_iStep == 5 && ++resultFrames == 60) {
          take("result", "ok_sp_stage_result.fnr");
          w.closeWindow();
        }
        return;
      }
      if (!pLoopManager->checkMode("adv") || pAdvLoopManager == nullptr || pAdvLoopManager->getCurrent() == nullptr) {
        return;
      }
      mtrLoop* current = pAdvLoopManager->getCurrent();
      const std::string name = current->getName();
      if (name != screen) {
        screen = name;
        screenFrames = 0;
        screens.push_back(name);
      }
      ++screenFrames;
      if (name == "adv warning") {
        if (screenFrames == 60) take("warning", "ok_43_adv_warnig.fnr");
        if (screenFrames > 60 && current->getCounter().getInt() < 600) current->getCounter().set(600.0f);
      } else if (auto* logo = dynamic_cast<usrAdvLoopLogo*>(current)) {
        if (screenFrames == 60) take("logo", "ok_43_adv_vexatitle.fnr");
        if (screenFrames > 60 && logo->m_iTimer > 1) logo->m_iTimer = 1;
      } else if (name == "adv notice" && rankingFrames > 0) {
        if (current->getCounter().getInt() < 180) current->getCounter().set(180.0f);
      } else if (name == "adv notice") {
        if (screenFrames == 30) take("notice", nullptr);
        if (screenFrames < 40) return;
        // Then the ranking in the title's place, over a table of the test's:
        // ten entries from 990,000 points down.
        rankingFrames = 1;
        VrbRankEntry* table = g_pBackup->getRankDataAddr(false);
        for (int i = 0; i < 10; ++i) {
          VrbRankEntry& e = table[i];
          e = {};
          std::snprintf(e.name, sizeof e.name, "%c%c%c", 'A' + i, 'B' + i, 'C' + i);
          e.stage = static_cast<u8>(1 + i % 5);
          e.grade1 = static_cast<u8>(i % 6);
          e.score = 9900 - 500 * i;
        }
        pAdvLoopManager->setMode("adv ranking");
      } else if (name == "adv ranking") {
        // Rolled to the top: the table's first rows.
        if (++rankingFrames == 540) take("ranking", "ok_43_RANKING.fnr");
      } else if (dynamic_cast<usrAdvLoopTitle*>(current) != nullptr && rankingFrames > 0) {
        // The title, then a coin and START until the preparation runs.
        if (screenFrames == 120) take("title", "ok_sp_title.fnr");
        if (screenFrames == 130) tap(XK_6);
        if (screenFrames > 130 && screenFrames % 60 == 0) tap(XK_1);
      }
    };
    runProgram({}, nullptr, watcher, {{"VUD_DIR", m_dir.file("work").c_str()}, {"VR_REGION", "1"}, kDrawAsked});
    expect(lead.shortLeads().empty(), "each picture follows " + std::to_string(kPictureLead) +
                                          " drawn frames; fewer before: " + lead.shortLeads());
    std::string shown;
    for (const std::string& name : screens) shown += "\"" + name + "\" ";
    auto at = screens.begin();
    for (const char* name : {"adv warning", "adv logo", "adv notice", "adv ranking", "adv title"}) {
      at = std::find(at, screens.end(), name);
    }
    expect(at != screens.end(), "the screens in order: " + shown);
    for (const char* name : {"warning", "logo", "notice", "ranking", "title", "result"}) {
      const auto it = pictures.find(name);
      const bool grabbed = it != pictures.end() && it->second.size() == kSize;
      expect(grabbed, std::string("a picture of ") + name);
      if (!grabbed) continue;
      expect(fileShown[name], std::string(name) + ": its region's 4:3 or only layout file loaded");
      const std::vector<uint8_t>& p = it->second;
      size_t differ = 0;
      for (size_t i = 0; i < p.size(); i += 4) differ += p[i] != p[0] || p[i + 1] != p[1] || p[i + 2] != p[2];
      expect(differ > kSize / 4 / 1000, std::string(name) + " is not blank: " + std::to_string(differ) + " pixels");
    }
    // The warning's and the logo's grey bands across the middle; the
    // ranking's blue header band.
    auto grey = [](const Mean& m) { return m.r > 30 && std::abs(m.r - m.g) < 8 && std::abs(m.g - m.b) < 8; };
    struct Probe {
      const char* picture;
      const char* element;
      unsigned x0, y0, x1, y1;
      std::function<bool(const Mean&)> holds;
    };
    const Probe probes[] = {
        {"warning", "the warning's band", 640, 330, 1400, 440, grey},
        {"logo", "the logo's band", 640, 330, 1400, 440, grey},
        {"title", "the title's band", 640, 330, 1400, 440, grey},
        {"ranking", "the header band", 600, 25, 1450, 75, [](const Mean& m) { return m.b > m.r + 100; }},
    };
    for (const Probe& probe : probes) {
      const auto it = pictures.find(probe.picture);
      if (it == pictures.end() || it->second.size() != kSize) continue;
      const Mean m = meanColour(it->second, kWidth, probe.x0, probe.y0, probe.x1, probe.y1);
      expect(probe.holds(m), std::string(probe.picture) + ": " + probe.element + ", " + said(m));
    }
    // Light pixels: the notice's first Japanese line and none below it; the
    // ranking's rows in the middle of the panel and none right of them, its
    // caption on the header band and no text between two rows; the title's
    // word; the stage result's stage name on its title band and player 1's
    // kill count in the number font.
    struct Ink {
      const char* picture;
      const char* element;
      unsigned x0, y0, x1, y1;
      int least, most;
    };
    const Ink inks[] = {
        {"notice", "the first line", 890, 250, 1190, 275, 100, 1 << 30},
        {"notice", "nothing between the lines", 890, 285, 1190, 305, 0, 0},
        {"ranking", "the rows", 940, 100, 1110, 680, 300, 1 << 30},
        {"ranking", "nothing right of the rows", 1250, 100, 1450, 680, 0, 0},
        {"ranking", "the caption on the header band", 900, 35, 1150, 65, 30, 1 << 30},
        {"ranking", "nothing between the fifth and the sixth row", 940, 356, 1110, 392, 0, 0},
        {"title", "the title's word", 990, 375, 1060, 395, 30, 1 << 30},
        {"result", "the title's stage name", 1190, 48, 1260, 64, 30, 1 << 30},
        {"result", "player 1's kill count", 845, 185, 865, 205, 10, 1 << 30},
    };
    for (const Ink& ink : inks) {
      const auto it = pictures.find(ink.picture);
      if (it == pictures.end() || it->second.size() != kSize) continue;
      int inked = 0;
      for (unsigned y = ink.y0; y < ink.y1; ++y) {
        for (unsigned x = ink.x0; x < ink.x1; ++x) {
          const uint8_t* a = &it->second[(static_cast<size_t>(y) * kWidth + x) * 4];
          inked += a[0] + a[1] + a[2] > 360;
        }
      }
      expect(inked >= ink.least && inked <= ink.most,
             std::string(ink.picture) + ": " + ink.element + ", " + std::to_string(inked) + " pixels");
    }
    expectOrderlyEnd();
    finish();
  };
  EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), "vrride: attract mode") << "see CHECK FAILED above";
}

#endif

}  // namespace

}  // namespace vrride_inprocess_test
