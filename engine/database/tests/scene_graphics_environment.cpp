// Starts the engine's graphics once for the test program (SceneGraphics.h)
// and ends them after the last test. The X connection stays open to the end
// of the program: closing it unloads the GL driver, whose own allocations
// would then read as leaks.
#include <stdlib.h>

#include <memory>

#include "engine/database/tests/SceneGraphics.h"
#include "testkit/XvfbServer.h"

namespace vrtest {

namespace {

std::string g_missing = "the engine's graphics were not started";
// Constant-initialised, so a request from any static initialiser holds.
u32 g_windowWidth = 640, g_windowHeight = 480;

class SceneGraphicsEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    m_server = std::make_unique<XvfbServer>();
    if (!m_server->running()) {
      g_missing = m_server->why();
      return;
    }
    setenv("DISPLAY", m_server->display().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // The software renderer draws on the test's own thread, and the driver's
    // shader disk cache keeps none: the dynamic TLS of their threads trips the
    // leak checker's thread scan at exit.
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    ov::_sSystem::ulFlags = 0;
    ov::_sSystem::ulWindowSizeX = g_windowWidth;
    ov::_sSystem::ulWindowSizeY = g_windowHeight;
    ov::_sScene::initializeGraph(nullptr);
    if ((ov::_sSystem::ulFlags & ov::_sSystem::FLAG_GRAPHICS_READY) == 0) {
      g_missing = "the engine's graphics did not start";
      return;
    }
    g_missing.clear();
  }
  void TearDown() override {
    if (g_missing.empty()) {
      ov::_sScene::terminateGraph();
    }
    if (ov::g_pDisplay != nullptr && ov::g_hWin != 0) {
      XDestroyWindow(ov::g_pDisplay, ov::g_hWin);
      XSync(ov::g_pDisplay, False);
      ov::g_hWin = 0;
    }
    g_missing = "the engine's graphics have ended";
  }

 private:
  std::unique_ptr<XvfbServer> m_server;
};

[[maybe_unused]] testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new SceneGraphicsEnvironment);

}  // namespace

const std::string& sceneGraphicsMissing() { return g_missing; }

void requestSceneGraphicsWindow(u32 width, u32 height) {
  g_windowWidth = width;
  g_windowHeight = height;
}

}  // namespace vrtest
