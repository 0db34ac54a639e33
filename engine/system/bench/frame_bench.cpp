// An empty frame at the game's size on the software renderer: clear the
// window, frame wait, swap. Measured over 200 frames with the microsecond
// timer; ms_per_frame is the engine's own frame time (end of one frame wait
// to the return of the next swap). Starts its own Xvfb when no DISPLAY is set.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <memory>

#include "engine/math/Vector.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"
#include "engine/runtime/gl/Render.h"
#include "engine/system/tests/TestHooks.h"
#include "testkit/XvfbServer.h"

namespace {

using ov::_sRender;
using ov::_sScene;
using ov::_sSystem;

void BM_EmptyFrame(benchmark::State& state) {
  std::unique_ptr<vrtest::XvfbServer> server;
  if (getenv("DISPLAY") == nullptr) {
    server = std::make_unique<vrtest::XvfbServer>();
    if (!server->running()) {
      state.SkipWithError(server->why().c_str());
      return;
    }
    setenv("DISPLAY", server->display().c_str(), 1);
  }
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);

  vrtest::resetEngine();
  _sSystem::ulWindowSizeX = 2048;
  _sSystem::ulWindowSizeY = 768;
  _sSystem::ulFlags |= _sSystem::FLAG_FULL_SCREEN | _sSystem::FLAG_MICROSECOND_TIMER;
  _sScene::initializeGraph(nullptr);
  if ((_sSystem::ulFlags & _sSystem::FLAG_GRAPHICS_READY) == 0) {
    state.SkipWithError("graphics did not start");
    ov::sWinProc_CloseWindow();
    return;
  }

  const ov::_sSerial::_sColor8 background{0x10, 0x20, 0x40, 0xFF};
  u64 frameTime = 0;
  _sSystem::ulWaitFrameEndTime = _sSystem::getTimeHighPrec();
  for (auto _ : state) {
    _sRender::setViewport(0, 0, _sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY);
    _sRender::clear(true, true, true, background, 1.0f, 0);
    _sScene::waitFrame();
    frameTime += _sSystem::ulPrevGPUTime;
  }
  state.counters["ms_per_frame"] =
      static_cast<double>(frameTime) / 1000.0 / static_cast<double>(state.iterations());
  state.counters["frames"] = static_cast<double>(_sSystem::ulCount);

  _sScene::terminateGraph();
  ov::sWinProc_CloseWindow();
  if (server) {
    unsetenv("DISPLAY");
  }
}
BENCHMARK(BM_EmptyFrame)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
