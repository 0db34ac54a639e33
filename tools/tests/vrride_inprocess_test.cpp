// The program's own start-up and main loop inside the test, on a private
// Xvfb, in a temporary working directory with an empty "./data": the engine's
// entry steps, the game's hooks and the program's simulated cabinet with a
// scripted panel. A cabinet wrapper looks at the game's state between frames.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sanitizer/lsan_interface.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "engine/runtime/System.h"
#include "engine/system/MainLoop.h"
#include "game/screens/TestMenu.h"
#include "game/shell/GameFont.h"
#include "game/shell/GameState.h"
#include "game/shell/Loop.h"
#include "game/shell/ProgramCabinet.h"
#include "platform/arcade/game/Cbord.h"
#include "testkit/TempDir.h"
#include "testkit/XvfbServer.h"
// Last: the X headers define names (None) the others use.
#include "engine/runtime/X11Window.h"

namespace {

// The program's cabinet, and a look at the game at one frame.
class Watcher final : public vrbProgramCabinet {
 public:
  explicit Watcher(vrbProgramCabinet* cabinet) : m_cabinet(cabinet) {}
  void start() override { m_cabinet->start(); }
  void stop() override { m_cabinet->stop(); }
  void frame() override {
    m_cabinet->frame();
    if (++m_frames != kLookAt) return;
    testMenuCurrent = pLoopManager != nullptr && pLoopManager->checkMode("testmenu");
    request = g_pCbord != nullptr ? g_pCbord->m_uRequest : 0;
    if (g_pTestMenu != nullptr && g_pVRBFont != nullptr) {
      const int before = g_pVRBFont->getEntryNum();
      g_pTestMenu->draw();
      for (int i = before; i < g_pVRBFont->getEntryNum(); ++i) texts.push_back(g_pVRBFont->getEntry(i).text);
    }
  }

  static constexpr int kLookAt = 40;
  bool testMenuCurrent = false;
  int request = 0;
  std::vector<std::string> texts;

 private:
  vrbProgramCabinet* m_cabinet;
  int m_frames = 0;
};

bool has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(ProgramInProcess, TestModeRunsTheMenuAndItsExitEndsTheEngine) {
  vrtest::XvfbServer server;
  if (!server.running()) GTEST_SKIP() << server.why();
  vrtest::TempDir dir("vrride_inprocess");
  dir.makeDirectory("work/data");
  const std::string script = "at 80 tap test\n";
  dir.write("script.txt", std::vector<unsigned char>(script.begin(), script.end()));
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("VR_AUDIO", "null", 1);
  setenv("VR_ROOT_PREFIX", dir.file("root").c_str(), 1);
  setenv("VR_NVRAM_DIR", dir.file("nvram").c_str(), 1);
  setenv("VR_PANEL_SCRIPT", dir.file("script.txt").c_str(), 1);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.file("work").c_str()), 0);

  ASSERT_NE(vrbGetProgramCabinet(), nullptr);  // the program's own
  Watcher watcher(vrbGetProgramCabinet());
  vrbSetProgramCabinet(&watcher);

  // The engine's entry, as main runs it.
  char name[] = "vrride";
  char testSwitch[] = "-t";
  char* argv[] = {name, testSwitch};
  palvoren::System::initializeSystem(0, nullptr);
  ov::sWinProc_SetCommandLine(2, argv);
  ov::g_isUse_Joystick = ov::g_isUse_Keyboard = ov::g_isUse_Mouse = false;
  ov::_sSystem::create();
  ov::_sSystem::userInitialize();
  ov::sWinProc_MainLoop();
  // As the program does: the leak check before the display closes, which
  // unloads the GL driver whose own allocations would read as leaks.
  __lsan_do_leak_check();
  ov::sWinProc_CloseWindow();
  palvoren::System::terminateSystem();

  ASSERT_EQ(chdir(previous), 0);
  EXPECT_TRUE(watcher.testMenuCurrent);
  EXPECT_EQ(watcher.request, CBORD_REQ_TEST);
  EXPECT_TRUE(has(watcher.texts, "GAME TEST MODE")) << watcher.texts.size();
  EXPECT_TRUE(has(watcher.texts, "EXIT"));
  // EXIT by the test switch: the shutdown's last state ended the engine,
  // the game is gone and the boot loader's marker is there.
  EXPECT_EQ(g_iSystemShutdown, 3);
  EXPECT_NE(ov::_sSystem::ulFlags & ov::_sSystem::FLAG_TERMINATED, 0u);
  EXPECT_EQ(ov::_sSystem::slTerminateStatus, 0);
  EXPECT_EQ(g_pAcpMain, nullptr);
  EXPECT_EQ(pLoopManager, nullptr);
  struct stat info;
  EXPECT_EQ(stat(dir.file("root/tmp/vexaboot/test").c_str(), &info), 0);
}

}  // namespace
