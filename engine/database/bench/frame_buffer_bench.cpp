// Render targets on the software renderer: copying a whole 2048 x 768
// framebuffer-object target into a texture (post effects copy every frame),
// and switching between two framebuffer-object targets, in time and in GL
// calls. Starts its own Xvfb when no DISPLAY is set.
#include <benchmark/benchmark.h>

#include "engine/database/Texture.h"
#include "engine/database/bench/BenchGraphics.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLStub.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"

namespace {

using ov::_sRender;
using ov::_sScene;
using ov::_sSceneFrameBuffer;
using ov::_sSystem;
using ov::_sSerial::_sTexture;

// A colour texture and a framebuffer-object target of its size.
struct Target {
  Target(u32 width, u32 height) : texture(static_cast<_sTexture*>(_sTexture::getClassObject()->_create())) {
    _sScene::createRenderTexture(texture, width, height, _sScene::TEXFMT_RGBA8);
    _sSceneFrameBuffer::Param param;
    param.width = width;
    param.height = height;
    param.colorFormat = _sScene::TEXFMT_RGBA8;
    param.useFBO = true;
    param.colorTexture = texture;
    // A successful initialize is not enough: the benchmarks need a real framebuffer object, so its
    // id must be non-zero too.
    made = frameBuffer.initialize(&param) && frameBuffer.getFrameBufferObject() != 0;
  }
  ~Target() {
    // The frame buffer goes first because it was set up on this texture; the record is unlinked
    // last, since destroyRenderTexture still needs it.
    frameBuffer.terminate();
    _sScene::destroyRenderTexture(texture);
    texture->unlink();
  }
  _sTexture* texture;
  _sSceneFrameBuffer frameBuffer;
  bool made = false;
};

void BM_CopyFrameToTexture(benchmark::State& state) {
  vrbench::BenchGraphics graphics;
  graphics.require(ov::g_glh_helper.has(ov::GLCap::packed_depth_stencil),
                   "no framebuffer objects with packed depth and stencil");
  if (!graphics.why().empty()) {
    state.SkipWithError(graphics.why().c_str());
    return;
  }
  {
    // Lives in an inner block so that its destructor runs while graphics is still up.
    Target target(2048, 768);
    _sTexture* into = static_cast<_sTexture*>(_sTexture::getClassObject()->_create());
    _sScene::createRenderTexture(into, 2048, 768, _sScene::TEXFMT_RGBA8);
    if (!target.made) {
      // No return here, so into is still released below.
      state.SkipWithError("the framebuffer object was not made");
    } else {
      for (auto _ : state) {
        target.frameBuffer.copyFrameToTexture(into, 0, 0, 0, 0, 2048, 768, true);
        // Waits until GL has carried out the copy; without it an iteration could time little more
        // than queuing the commands.
        ov::g_gl.glFinish();
      }
      // Four bytes per RGBA8 texel: 2048 * 768 * 4 = 6291456 bytes per iteration.
      state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048 * 768 * 4);
    }
    _sScene::destroyRenderTexture(into);
    into->unlink();
  }
}
BENCHMARK(BM_CopyFrameToTexture)->Unit(benchmark::kMillisecond);

void BM_SwitchFrameBufferObjects(benchmark::State& state) {
  vrbench::BenchGraphics graphics;
  graphics.require(ov::g_glh_helper.has(ov::GLCap::packed_depth_stencil),
                   "no framebuffer objects with packed depth and stencil");
  if (!graphics.why().empty()) {
    state.SkipWithError(graphics.why().c_str());
    return;
  }
  {
    Target a(512, 256), b(512, 256);
    if (!a.made || !b.made) {
      state.SkipWithError("the framebuffer objects were not made");
    } else {
      u64 calls = 0;
      {
        // Opened after both targets are made and closed before the final reset, so neither adds to
        // the count.
        ov::GLCountingScope counting;
        for (auto _ : state) {
          // Alternating the two targets makes each call a real change, also from one iteration to
          // the next.
          _sRender::setRenderTarget(&a.frameBuffer, false, true);
          _sRender::setRenderTarget(&b.frameBuffer, false, true);
        }
        // Read inside the block, as counting ends with it.
        calls = counting.calls();
      }
      const double switches = 2.0 * static_cast<double>(state.iterations());
      state.counters["gl_calls_per_switch"] = static_cast<double>(calls) / switches;
      // The rate is switches per second and kInvert turns it over: 1000 iterations in 0.1 s are
      // 2000 switches, 20000 per second, or 0.00005 s each.
      state.counters["seconds_per_switch"] =
          benchmark::Counter(switches, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
      // b is the last target set and is destroyed at the end of this block, so it is taken off as
      // render target first.
      _sRender::setRenderTarget(nullptr, false, true);
    }
  }
}
BENCHMARK(BM_SwitchFrameBufferObjects);

}  // namespace

BENCHMARK_MAIN();
