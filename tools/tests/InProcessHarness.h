// The in-process harness of the whole-program tests: the program's own
// start-up and main loop inside the test, on a private Xvfb, in a temporary
// working directory with an empty "./data": the engine's entry steps, the
// game's hooks and the program's simulated cabinet with a scripted panel. A
// cabinet wrapper (Watcher) looks at the game's state between frames. The
// engine runs once a process, so each run is a process of its own forked
// from the test (a death-test child that reports what it saw).
//
// One test file includes it once; its names live in vrridetest.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/runtime/DrawOnRequest.h"
#include "engine/runtime/System.h"
#include "engine/system/MainLoop.h"
#include "game/layout/FNScene.h"
#include "game/presentation/Stage.h"
#include "game/player/Player.h"
#include "game/screens/AdvLoop.h"
#include "game/screens/Screens.h"
#include "game/screens/TestMenu.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Loop.h"
#include "game/shell/Main.h"
#include "game/shell/ProgramCabinet.h"
#include "game/shell/debug/DebugContext.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/InterfaceJvs.h"
#include "platform/arcade/lib/am_credit.h"
#include "testkit/ChildProcess.h"
#include "testkit/PngWriter.h"
#include "testkit/TempDir.h"
#include "testkit/WindowManager.h"
#include "testkit/XTestInput.h"
#include "testkit/XvfbServer.h"
// Last: the X headers define names (None) the others use.
#include "engine/runtime/X11Window.h"

namespace vrridetest {

// The frames from the game's start (the ride board's request 12, which a
// panel script waits for with "on request 12") to stage 1's first: route
// selection's fixed sequence of cues and the crash sound before the first
// stage. Frames of the ride count from there.
inline constexpr int kStageLead = 216;

// A panel script line that acts `frames` after stage 1 began.
inline std::string inStage(int frames, const std::string& action) {
  return "on request 12 +" + std::to_string(kStageLead + frames) + " " + action + "\n";
}

// The program's log of a whole ride, in order: the coin, the game's start,
// stage 1, the game over and attract mode again.
inline constexpr const char* kWholeRideLog =
    "vrride: coin \\(1 in all\\).*vrride: game start.*vrride: stage 1.*vrride: game over.*vrride: attract mode";

// The program's cabinet, and a look at the game between frames.
class Watcher final : public vrbProgramCabinet {
 public:
  Watcher(vrbProgramCabinet* cabinet, const std::string& display) : m_cabinet(cabinet), m_display(display) {}
  void start() override { m_cabinet->start(); }
  void stop() override {
    noteShutdown();  // the state that ended the engine
    m_cabinet->stop();
  }
  void frame() override {
    m_cabinet->frame();
    ++frames;
    if (advFrame < 0 && pLoopManager != nullptr && pLoopManager->checkMode("adv")) advFrame = frames;
    noteShutdown();
    if (g_pCbord != nullptr && (requests.empty() || requests.back() != g_pCbord->m_uRequest)) {
      requests.push_back(g_pCbord->m_uRequest);
    }
    // The game's own keyboard and mouse stay off: the panel never reaches them.
    const _sInterface::__sDevInfo* keys = _sInterface::getDevInfo(0);
    if (keys->status != 0 || keys->trigger != 0 || _sInterface::getMousePosX() != 0 ||
        _sInterface::getMousePosY() != 0 || _sInterface::getMouseVecX() != 0 || _sInterface::getMouseVecY() != 0) {
      gameInputsQuiet = false;
    }
    if (onFrame) onFrame(*this);
    if (frames == closeAt) closeWindow();
    if (frames != kLookAt) return;
    testMenuCurrent = pLoopManager != nullptr && pLoopManager->checkMode("testmenu");
    request = g_pCbord != nullptr ? g_pCbord->m_uRequest : 0;
    if (g_pTestMenu != nullptr && g_pVRBFont != nullptr) {
      const int before = g_pVRBFont->getEntryNum();
      g_pTestMenu->draw();
      for (int i = before; i < g_pVRBFont->getEntryNum(); ++i) texts.push_back(g_pVRBFont->getEntry(i).text);
    }
  }

  // Asks the program's window to close, as a window manager does.
  void closeWindow() {
    vrtest::WindowManager wm(m_display);
    wm.requestClose(ov::g_hWin);
  }

  static constexpr int kLookAt = 40;
  std::function<void(Watcher&)> onFrame;
  bool gameInputsQuiet = true;
  std::vector<int> requests;  // the ride board's request, once per run of equal codes
  int closeAt = -1;
  int frames = 0;
  int advFrame = -1;
  std::vector<int> shutdowns;
  bool testMenuCurrent = false;
  int request = 0;
  std::vector<std::string> texts;

 private:
  void noteShutdown() {
    if (shutdowns.empty() || shutdowns.back() != g_iSystemShutdown) shutdowns.push_back(g_iSystemShutdown);
  }

  vrbProgramCabinet* m_cabinet;
  std::string m_display;
};

// Refuses a story scene the game has just asked for, as when its layout is
// missing (the player idle again before the scene starts): for tests whose
// pictures and timings expect the ride's own view from the first frames of
// a stage, which an opening scene's directions, lights and held effects
// change. True when one was refused.
inline bool refuseRequestedScene() {
  if (g_pFNScene == nullptr || g_pFNScene->m_iState != vrbFNScene::kStateRequested) return false;
  g_pFNScene->m_iState = vrbFNScene::kStateIdle;
  g_pFNScene->m_bIdle = true;
  g_pFNScene->m_iQueueLength = 0;
  std::fill(std::begin(g_pFNScene->m_iQueue), std::end(g_pFNScene->m_iQueue), -1);
  return true;
}

// The environment of a run that looks at none of its pictures: the software
// renderer then fills no pixels, which is most of a ride's time. Every GL
// call, its state, vertices and shaders still go through the driver; the
// window stays black.
inline constexpr std::pair<const char*, const char*> kNoPixels{"LP_NO_RAST", "true"};

// The environment of a run that looks at a few of its frames: the program
// fills the pixels of, and shows, only the frames the test asks for with
// drawNextFrame() (engine/runtime/DrawOnRequest.h). The game, its sounds
// and outputs run every frame as before.
inline constexpr std::pair<const char*, const char*> kDrawAsked{"VR_DRAW", "asked"};

// The frames drawn before a picture. The game's pictures carry state from
// one drawn frame to the next (the exposure adapts by under 2% a frame), so
// a picture follows this many drawn frames, as in a run that draws them all.
inline constexpr int kPictureLead = 240;

// Has the next frame drawn and shown. Called in every watcher frame from
// kPictureLead frames before a grab on, the grab sees the frame before it
// drawn after the same run of drawn frames as when every frame is drawn.
inline void drawNextFrame() { ov::_sDrawOnRequest::ask(1); }

// A watcher's drawing on request when its pictures come at frames it cannot
// tell far ahead: each frame it says whether a picture may come within
// kPictureLead frames, and each picture checks, by the frames drawn in a row
// before it, that it was drawn as in a run that draws every frame.
class DrawnLead {
 public:
  // Once a frame: whether the next frame is drawn.
  void frame(bool draw) {
    m_inARow = m_asked ? m_inARow + 1 : 0;
    m_asked = draw;
    if (draw) drawNextFrame();
  }
  // At a picture in watcher frame `frame`: the frames drawn before it, if
  // fewer than kPictureLead or, early in the run, than the frames since the
  // first (the engine's first frame comes before any ask).
  void noteShortLead(const std::string& picture, int frame) {
    if (m_inARow < std::min(kPictureLead, frame - 1)) {
      m_short += (m_short.empty() ? "" : ", ") + picture + " " + std::to_string(m_inARow);
    }
  }
  // The pictures noted with fewer drawn frames before them (empty: none).
  const std::string& shortLeads() const { return m_short; }

 private:
  bool m_asked = false;
  int m_inARow = 0;
  std::string m_short;
};

inline std::string listed(const std::vector<int>& v) {
  std::string out;
  for (int n : v) out += (out.empty() ? "" : ", ") + std::to_string(n);
  return out;
}

inline bool has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

class ProgramInProcess : public testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = std::make_unique<vrtest::XvfbServer>(); }
  static void TearDownTestSuite() { s_server.reset(); }
  void SetUp() override {
    if (!s_server->running()) GTEST_SKIP() << s_server->why();
    testing::FLAGS_gtest_death_test_style = "fast";
    m_dir.makeDirectory("work/data");
    m_dir.makeDirectory("root/var/tmp");
  }

  // In the child: the program as main runs it with the panel script and the
  // arguments, watched; the test's checks follow in `check`, whose failures
  // end the child with status 1.
  // A null script: the desktop panel.
  void runProgram(const std::vector<std::string>& args, const char* script, Watcher& watcher,
                  const std::vector<std::pair<const char*, const char*>>& env = {}) {
    setenv("DISPLAY", s_server->display().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", vrtest::shaderCacheGiven() ? "false" : "true", 1);
    setenv("VR_AUDIO", "null", 1);
    setenv("VR_ROOT_PREFIX", m_dir.file("root").c_str(), 1);
    setenv("VR_NVRAM_DIR", m_dir.file("nvram").c_str(), 1);
    if (script != nullptr) {
      const std::string text = script;
      m_dir.write("script.txt", std::vector<unsigned char>(text.begin(), text.end()));
      setenv("VR_PANEL_SCRIPT", m_dir.file("script.txt").c_str(), 1);
    } else {
      unsetenv("VR_PANEL_SCRIPT");
    }
    unsetenv("VR_PANEL_CONFIG");
    setenv("XDG_CONFIG_HOME", m_dir.file("config").c_str(), 1);  // no key map of the user's
    for (const auto& [name, value] : env) setenv(name, value, 1);
    if (chdir(m_dir.file("work").c_str()) != 0) fail("no working directory");
    vrbSetProgramCabinet(&watcher);
    std::vector<std::string> kept = {"vrride"};
    kept.insert(kept.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : kept) argv.push_back(a.data());
    palvoren::System::initializeSystem(0, nullptr);
    ov::sWinProc_SetCommandLine(static_cast<int>(argv.size()), argv.data());
    ov::g_isUse_Joystick = ov::g_isUse_Keyboard = ov::g_isUse_Mouse = false;
    ov::_sSystem::create();
    ov::_sSystem::userInitialize();
    ov::sWinProc_MainLoop();
    // As the program does: the leak check before the display closes, which
    // unloads the GL driver whose own allocations would read as leaks.
    __lsan_do_leak_check();
    ov::sWinProc_CloseWindow();
    palvoren::System::terminateSystem();
  }
  // A check in the child: said on standard error, and the child's status.
  // The data set the build wrote, with its shaders, into the working
  // directory, which the run names in VUD_DIR.
  void copyDataSet() {
    namespace fs = std::filesystem;
    constexpr auto kCopy = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
    for (const char* dir : {"data", "shader", "extraShader"}) {
      fs::copy(std::string(VR_DATA_DIR) + "/" + dir, m_dir.file(std::string("work/") + dir), kCopy);
    }
  }
  void expect(bool holds, const std::string& what) {
    if (holds) return;
    std::fprintf(stderr, "CHECK FAILED: %s\n", what.c_str());
    m_failed = true;
  }
  [[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "CHECK FAILED: %s\n", why);
    std::_Exit(1);
  }
  [[noreturn]] void finish() {
    std::fflush(stderr);
    std::_Exit(m_failed ? 1 : 0);
  }
  // What every run ends with: the engine ended by the shutdown's last state,
  // the game gone, the boot loader's marker there.
  void expectOrderlyEnd() {
    expect(g_iSystemShutdown == 3, "shutdown state " + std::to_string(g_iSystemShutdown));
    expect((ov::_sSystem::ulFlags & ov::_sSystem::FLAG_TERMINATED) != 0, "engine terminated");
    expect(ov::_sSystem::slTerminateStatus == 0, "terminate status 0");
    expect(g_pAcpMain == nullptr && pLoopManager == nullptr, "the game deleted");
    struct stat info;
    expect(stat(m_dir.file("root/tmp/vexaboot/test").c_str(), &info) == 0, "exit marker");
  }

  static inline std::unique_ptr<vrtest::XvfbServer> s_server;
  vrtest::TempDir m_dir{"vrride_inprocess"};
  bool m_failed = false;
};


// The engine console's lines of a run in the child, kept on their way to
// the sink they were meant for: keep() from the first frame, stop() after
// the run.
class ConsoleLines {
 public:
  static void keep() { next() = ov::_sDebug::setConsoleSink(take); }
  static void stop() { ov::_sDebug::setConsoleSink(next()); }
  static bool say(const char* text) {
    for (const std::string& line : lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  static std::vector<std::string>& lines() {
    static std::vector<std::string> kept;
    return kept;
  }
  static ov::_sDebug::ConsoleSink& next() {
    static ov::_sDebug::ConsoleSink sink = nullptr;
    return sink;
  }
  static void take(const char* text) {
    lines().emplace_back(text);
    if (next() != nullptr) next()(text);
  }
};

// Pointer and keys through the X test extension, on a connection of the
// test's own, relative to the program's window.
class DesktopHands {
 public:
  explicit DesktopHands(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {
    int x = 0, y = 0;
    Window child = 0;
    if (m_display != nullptr) {
      XTranslateCoordinates(m_display, ov::g_hWin, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    }
    m_input = std::make_unique<vrtest::XTestInput>(m_display, x, y);
  }
  ~DesktopHands() {
    if (m_display != nullptr) XCloseDisplay(m_display);
  }
  bool ready() const { return m_display != nullptr && m_input->available(); }
  vrtest::XTestInput& input() { return *m_input; }

 private:
  Display* m_display;
  std::unique_ptr<vrtest::XTestInput> m_input;
};

// The mean colour of a rectangle of a grabbed picture (RGBA rows of `width`).
struct Mean {
  double r = 0, g = 0, b = 0;
};
inline Mean meanColour(const std::vector<uint8_t>& p, unsigned width, unsigned x0, unsigned y0, unsigned x1,
                       unsigned y1) {
  Mean m;
  double n = 0;
  for (unsigned y = y0; y < y1; ++y) {
    for (unsigned x = x0; x < x1; ++x) {
      const uint8_t* a = &p[(static_cast<size_t>(y) * width + x) * 4];
      m.r += a[0], m.g += a[1], m.b += a[2], n += 1;
    }
  }
  if (n > 0) m.r /= n, m.g /= n, m.b /= n;
  return m;
}

inline std::string said(const Mean& m) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.0f, %.0f, %.0f)", m.r, m.g, m.b);
  return text;
}

// The coins counted in the bookkeeping image.
inline u32 coinTotal() {
  u32 book[AM_CREDIT_BOOKKEEPING_WORDS] = {};
  return amCreditLoadBookkeeping(book) == 0 ? book[AM_CREDIT_BOOK_COIN_TOTAL] : 0;
}

}  // namespace vrridetest
