#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/GLStub.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "base/reflection/System.h"
#include "testkit/CaptureOutput.h"
#include "testkit/TempDir.h"

namespace {

using ov::_sRender;

// What every drawn shape pays for its material when nothing changed: a
// state with 16 textures, each on its own image, loaded again. The work that
// every call must do is one select, enable and bind per unit; "extra_gl_calls"
// counts the calls beyond those (expected 0). Reported per loadState.
void BM_LoadStateUnchanged(benchmark::State& state) {
  palvoren::System::initializeSystem(0, nullptr);
  {
    // The capability flags of a driver with multitexturing and anisotropy,
    // then the counting table in place of the recording one.
    ov::GLRecorder recorder;
    recorder.glStrings[GL_VERSION] = "1.1";
    recorder.glStrings[GL_EXTENSIONS] =
        "GL_ARB_multitexture GL_EXT_blend_minmax GL_EXT_texture_filter_anisotropic GL_EXT_blend_func_separate";
    recorder.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = {16};
    ov::g_glh_helper.init_extensions();
    ov::g_gl = ov::makeGLStubTable<ov::GLCounting>();
    _sRender::initializeRenderStatus();

    vrtest::TempDir dir("material_bench");
    setenv("VUD_DIR", dir.path().c_str(), 1);
    ov::_sShaderManager manager;
    vrtest::captureStderr([&manager] { manager.initialize(); });
    ov::_sScene::pShaderManager = &manager;

    ov::sdb::SceneBuilder b("bench");
    ov::sdb::MaterialOptions options{.fillType = 1, .alphaRef = 40};
    for (int i = 0; i < 16; ++i) {
      const std::string name = std::to_string(i);
      ov::_sSerial::_sTexture* t = b.addTexture(name, b.addImage(name, ov::dds::dxtHeader('1', 64, 64, 7)),
                                                {.wrapU = 2, .anisoNumber = 4, .uvScale = {2, 2}});
      t->glTextureID = static_cast<u32>(i + 1);
      t->glTarget = GL_TEXTURE_2D;
      options.textures.push_back(t);
    }
    ov::_sSerial::_sState* material = b.addMaterial("m", options);
    material->depthBias = 2;
    ov::_sModel model;
    _sRender::loadState(material, &model);

    ov::GLCounting::calls = 0;
    _sRender::loadState(material, &model);
    state.counters["extra_gl_calls"] = static_cast<double>(ov::GLCounting::calls) - 3 * 16;
    for (auto _ : state) {
      _sRender::loadState(material, &model);
      benchmark::ClobberMemory();
    }
    ov::_sScene::pShaderManager = nullptr;
  }
  palvoren::System::terminateSystem();
}
BENCHMARK(BM_LoadStateUnchanged)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
