// The shader frame on Mesa under Xvfb at 2048 x 768 with the game's shader
// set, over a flat scene: a whole frame drawn (the layers' clears, then tone,
// glare and composition into the window), against the same frame drawn
// straight into the window without render targets; and the shader frame's
// per-frame step alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/debug/DebugContext.h"
// Last: it brings the window system's headers, whose macros clash with names above.
#include "game/presentation/bench/GameGraphics.h"

namespace {

// The stack in the game's directory.
class Frame {
 public:
  explicit Frame(vrtest::PresentationStack::Targets targets) {
    stack = std::make_unique<vrtest::PresentationStack>(targets);
    VRBSceneManager::SViewportClearModeInfo* info = g_pSceneManager->getViewportClearModeInfo(10);
    info->color.r = info->color.g = info->color.b = 128;
    info->color.a = 255;
    g_pShader->m_fFrameOffset = g_pShader->m_fFrameOffsetTarget = 0;
  }
  ~Frame() {
    stack.reset();
    g_ctxDebug.m_bGlare = true;
  }
  // A game frame and the engine's draw of it, finished.
  void draw() {
    stack->frame();
    g_pSceneManager->exec();
    g_pSceneManager->end();
    ov::_sScene::execute();
    ov::g_gl.glFinish();
  }

 private:
  vrbench::GameDirectory m_dir{"shader_frame_bench"};

 public:
  std::unique_ptr<vrtest::PresentationStack> stack;
};

// 0: no render targets (the layers' clears into the window, no post
// effects); 1: the post chain with the glare switch off; 2: with it on.
void BM_FrameDrawn(benchmark::State& state) {
  if (!vrbench::gameGraphics()->ready()) {
    state.SkipWithError(vrbench::gameGraphics()->graphics.why().c_str());
    return;
  }
  const int mode = static_cast<int>(state.range(0));
  Frame frame(mode == 0 ? vrtest::PresentationStack::kWindow : vrtest::PresentationStack::kRenderTargets);
  g_ctxDebug.m_bGlare = mode == 2;
  for (int i = 0; i < 8; ++i) frame.draw();  // past the tone start
  for (auto _ : state) frame.draw();
  state.SetLabel(mode == 0 ? "window only" : mode == 1 ? "post chain, glare off" : "post chain, glare on");
}
BENCHMARK(BM_FrameDrawn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// `execute` alone: frame offset, the callback packets, tone ping-pong, water,
// sky and spot fade; the packet lists emptied outside the timing.
void BM_ShaderExecute(benchmark::State& state) {
  if (!vrbench::gameGraphics()->ready()) {
    state.SkipWithError(vrbench::gameGraphics()->graphics.why().c_str());
    return;
  }
  Frame frame(vrtest::PresentationStack::kRenderTargets);
  for (auto _ : state) {
    g_pShader->execute();
    state.PauseTiming();
    frame.stack->drawn();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShaderExecute)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
