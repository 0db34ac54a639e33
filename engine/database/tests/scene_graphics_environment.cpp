// Starts the engine's graphics once for a test group (SceneGraphics.h) and
// ends them after the last test: the environment "scene_graphics" of the test
// groups (testkit/TestGroups.h). The X connection stays open to the end
// of the program: closing it unloads the GL driver, whose own allocations
// would then read as leaks.
#include <stdlib.h>

#include <memory>

#include "engine/database/tests/SceneGraphics.h"
#include "testkit/TestGroups.h"
#include "testkit/XvfbServer.h"

namespace vrtest {

namespace {

std::string g_missing = "the engine's graphics were not started";

struct WindowRequest {
  const char* file;
  u32 width, height;
};

// Made on first use, so a request from any static initialiser holds.
std::vector<WindowRequest>& windowRequests() {
  static std::vector<WindowRequest> requests;
  return requests;
}

class SceneGraphicsEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    u32 width = 640, height = 480;
    const WindowRequest* chosen = nullptr;
    for (const WindowRequest& r : windowRequests()) {
      if (!inRunningGroup(r.file)) continue;
      if (chosen != nullptr && (chosen->width != r.width || chosen->height != r.height)) {
        g_missing = std::string("the group's files ask for two window sizes: ") + chosen->file + " and " + r.file;
        ADD_FAILURE() << g_missing;
        return;
      }
      chosen = &r;
      width = r.width;
      height = r.height;
    }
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
    ov::_sSystem::ulWindowSizeX = width;
    ov::_sSystem::ulWindowSizeY = height;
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

VRTEST_ENVIRONMENT(scene_graphics, SceneGraphicsEnvironment);

}  // namespace

const std::string& sceneGraphicsMissing() { return g_missing; }

void requestSceneGraphicsWindow(u32 width, u32 height, std::source_location where) {
  windowRequests().push_back({where.file_name(), width, height});
}

}  // namespace vrtest
