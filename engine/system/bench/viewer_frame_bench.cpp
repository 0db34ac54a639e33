// The viewer program's whole frame on the software renderer: the viewer's
// game phase (the tree updated and queued, three overlay lines) and the draw
// phase (the scene manager's packets and the overlay), then glFinish, in the
// game's 2048 x 768 window. Starts its own Xvfb when no DISPLAY is set; the
// shader set and the scene database come from the build's data directory.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "engine/text/Fix.h"
#include "engine/system/tests/SceneViewer.h"
// Last: the X headers define names (None) the records use.
#include "engine/database/bench/BenchGraphics.h"

namespace {

void BM_ViewerFrame(benchmark::State& state) {
  vrbench::BenchGraphics graphics(2048, 768);
  if (!graphics.why().empty()) {
    state.SkipWithError(graphics.why().c_str());
    return;
  }
  setenv("VUD_DIR", VR_DATA_DIR, 0);
  ov::_sScene::initialize();
  ov::_sScene::initializeShader();
  ov::_sSystem::ulFlags |= ov::_sSystem::FLAG_INITIALIZED;
  ov::_sPrimitive::initializeWorkBuffer(0x40000, 0x8000);
  ov::_sFix::setPosition(8, 8);
  ov::_sFix::initialize(false, nullptr);
  viewerInitialize();
  graphics.require(ov::_sScene::pShaderManager != nullptr && ov::_sScene::pShaderManager->getShaderNumber() > 0,
                   "the shader set did not start");
  graphics.require((ov::_sSystem::ulFlags & ov::_sSystem::FLAG_FIX_READY) != 0, "the overlay did not start");
  if (!graphics.why().empty()) {
    state.SkipWithError(graphics.why().c_str());
  } else {
    for (auto _ : state) {
      viewerExecute();
      ov::_sScene::execute();
      ov::g_gl.glFinish();
      ++ov::_sSystem::ulCount;
    }
  }
  viewerTerminate();
  ov::_sFix::terminate();
  ov::_sPrimitive::terminateWorkBuffer();
  ov::_sScene::terminate();
  ov::_sScene::terminateShader();
}
BENCHMARK(BM_ViewerFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
