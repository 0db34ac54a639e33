// The debug overlay's draw of a full frame on a driver that only counts its
// calls: 32 lines of 254 characters (8128 characters, the most whole lines
// its text buffer holds with their terminators), every other line on boxes,
// the rest over shadows. No shader manager: shaders bind nothing.
#include <benchmark/benchmark.h>

#include <string>

#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/GLStub.h"
#include "engine/runtime/gl/Render.h"
#include "engine/text/Fix.h"

namespace {

void BM_FixExecute8128Characters(benchmark::State& state) {
  palvoren::System::initializeSystem(0, nullptr);
  ov::_sDebug::setConsoleSink(nullptr);
  {
    // The font's pages are made on the recording driver, the frames drawn on
    // the counting one; the recorder puts the system's table back.
    ov::GLRecorder recorder;
    recorder.glStrings[GL_VERSION] = "2.1";
    recorder.glStrings[GL_EXTENSIONS] = "GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_multitexture";
    ov::g_glh_helper.init_extensions();
    ov::_sRender::initializeRenderStatus();
    ov::_sScene::initialize();
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    ov::_sFix::setPosition(8, 8);
    ov::_sFix::initialize(false, nullptr);
    if ((ov::_sSystem::ulFlags & ov::_sSystem::FLAG_FIX_READY) == 0) {
      state.SkipWithError("the overlay did not start");
      return;
    }
    ov::g_gl = ov::makeGLStubTable<ov::GLCounting>();
    std::string line;
    for (int i = 0; i < 254; ++i) line.push_back(static_cast<char>('!' + i % 90));
    for (auto _ : state) {
      state.PauseTiming();
      for (int row = 0; row < 32; ++row) {
        ov::_sFix::putPlain(0, row, row % 2 != 0 ? ov::_sFix::FIX_COLOR_BOX_CYAN : ov::_sFix::FIX_COLOR_YELLOW,
                            line.c_str());
      }
      if (ov::_sFix::getStringCount() != 32) std::abort();
      ov::GLCounting::calls = 0;
      state.ResumeTiming();
      ov::_sFix::execute();
    }
    state.counters["characters"] = 32 * 254;
    state.counters["gl_calls"] = static_cast<double>(ov::GLCounting::calls);
    ov::_sFix::terminate();
    ov::_sScene::terminate();
  }
  palvoren::System::terminateSystem();
}
BENCHMARK(BM_FixExecute8128Characters)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
