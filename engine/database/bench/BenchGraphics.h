// The engine's graphics on a window (640 x 480 unless given) for one
// benchmark, on a private Xvfb when no DISPLAY is set, with the reflection
// library started. why() is empty while they are up. Header only; one at a
// time; main thread only.
#pragma once

#include <stdlib.h>

#include <memory>
#include <string>

#include "base/reflection/System.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"
#include "testkit/XvfbServer.h"

namespace vrbench {

class BenchGraphics {
 public:
  explicit BenchGraphics(u32 width = 640, u32 height = 480) {
    if (getenv("DISPLAY") == nullptr) {
      m_server = std::make_unique<vrtest::XvfbServer>();
      if (!m_server->running()) {
        m_why = m_server->why();
        return;
      }
      setenv("DISPLAY", m_server->display().c_str(), 1);
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sSystem::ulFlags = 0;
    ov::_sSystem::ulWindowSizeX = width;
    ov::_sSystem::ulWindowSizeY = height;
    ov::_sScene::initializeGraph(nullptr);
    if ((ov::_sSystem::ulFlags & ov::_sSystem::FLAG_GRAPHICS_READY) == 0) m_why = "graphics did not start";
  }
  ~BenchGraphics() {
    if ((ov::_sSystem::ulFlags & ov::_sSystem::FLAG_GRAPHICS_READY) != 0) ov::_sScene::terminateGraph();
    ov::sWinProc_CloseWindow();
    palvoren::System::terminateSystem();
    if (m_server) unsetenv("DISPLAY");
  }
  BenchGraphics(const BenchGraphics&) = delete;
  BenchGraphics& operator=(const BenchGraphics&) = delete;

  // A further condition of the benchmark: when the graphics are up but `ok`
  // is false, why() becomes `why`.
  void require(bool ok, const char* why) {
    if (m_why.empty() && !ok) m_why = why;
  }
  const std::string& why() const { return m_why; }

 private:
  std::unique_ptr<vrtest::XvfbServer> m_server;
  std::string m_why;
};

}  // namespace vrbench
