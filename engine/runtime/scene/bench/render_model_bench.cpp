// Model drawing: the CPU cost of one shape (material, constants, shader and
// the display list) on a driver that only counts its calls, and a frame of
// 500 lit boxes on the software renderer. The second starts its own Xvfb when
// no DISPLAY is set; the shader set comes from the build's data directory.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/GLStub.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/RenderModel.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "testkit/CaptureOutput.h"
#include "testkit/TempDir.h"
// Last: the X headers define names (None) the records use.
#include "engine/database/bench/BenchGraphics.h"

namespace {

using ov::_sRender;
using ov::_sRenderModel;
using ov::_sScene;
using ov::_sSerial::_sMatrix34;

// "#var" lines of a lit textured vertex program (the constants the engine's
// own "vs_L_T" declares, as registers of an assembly program).
std::string litTexturedVars() {
  std::string vars;
  int reg = 0;
  auto add = [&](const char* type, const std::string& name, int registers) {
    vars += "#var " + std::string(type) + " " + name + " :  : c[" + std::to_string(reg) + "]" +
            (registers > 1 ? ", " + std::to_string(registers) : "") + " : 1 : 1\n";
    reg += registers;
  };
  add("float4x4", "mtxWorldViewProj", 4);
  add("float4", "vCameraDirection", 1);
  add("float4", "sLightNumber", 1);
  for (int i = 0; i < 4; ++i) add("float4", "aLightDirection[" + std::to_string(i) + "]", 1);
  for (int i = 0; i < 4; ++i) add("float4", "aHalfVector[" + std::to_string(i) + "]", 1);
  for (int i = 0; i < 4; ++i) add("float4", "aDiffuseColor[" + std::to_string(i) + "]", 1);
  for (int i = 0; i < 4; ++i) add("float4", "aSpecularColor[" + std::to_string(i) + "]", 1);
  for (const char* name : {"vAmbientColor", "fShininess", "fOpacity", "vUVOffset0", "vUVScale0", "sUVSetIndex0",
                           "vFogParameter"}) {
    add("float4", name, 1);
  }
  vars += "#var float4 _Input.Position : $vin.ATTR0 : ATTR0 : 0 : 1\n"
          "#var float3 _Input.Normal : $vin.ATTR2 : ATTR2 : 0 : 1\n"
          "#var float2 _Input.TexCoord0 : $vin.ATTR8 : ATTR8 : 0 : 1\n";
  return vars;
}

// One textured lit box drawn again and again: what the draw phase pays per
// shape for its material, constants, shader and display list when nothing
// changed between shapes. "gl_calls" is the calls of one shape.
void BM_DrawOneShape(benchmark::State& state) {
  palvoren::System::initializeSystem(0, nullptr);
  {
    ov::GLRecorder recorder;
    recorder.glStrings[GL_VERSION] = "2.1";
    recorder.glStrings[GL_EXTENSIONS] = "GL_ARB_vertex_program GL_ARB_fragment_program GL_ARB_multitexture";
    ov::g_glh_helper.init_extensions();
    _sRender::initializeRenderStatus();

    // A start without sources: the manager keeps its constant block.
    vrtest::TempDir dir("render_model_bench");
    const char* given = getenv("VUD_DIR");
    const std::string saved = given != nullptr ? given : "";
    setenv("VUD_DIR", dir.path().c_str(), 1);
    ov::_sShaderManager manager;
    vrtest::captureStderr([&manager] { manager.initialize(); });
    if (given != nullptr) {
      setenv("VUD_DIR", saved.c_str(), 1);
    } else {
      unsetenv("VUD_DIR");
    }
    _sScene::pShaderManager = &manager;
    manager.addVertexShaderFromCompiledCode("vs_L_T", ("!!ARBvp1.0\n" + litTexturedVars() + "END\n").c_str(), nullptr);
    manager.addPixelShaderFromCompiledCode("ps_C_T", "!!ARBfp1.0\n#var float4 fOpacity :  : c[0] : 1 : 1\nEND\n");
    manager.addShader("s_L_T", "vs_L_T", "ps_C_T");

    ov::sdb::SceneBuilder b("bench");
    auto* texture = b.addTexture("t", b.addImage("t", ov::dds::dxtHeader('1', 64, 64, 7)));
    texture->glTextureID = 1;
    texture->glTarget = GL_TEXTURE_2D;
    auto* material = b.addMaterial("m", {.textures = {texture}});
    material->pShader = manager.getShaderByName("s_L_T");
    const ov::sdb::Mesh box = b.addBox("box", {.format = "PNT"});
    auto* header = b.addShapeHeader("box", {{box, material}});
    box.geometry->initialize();
    box.displayList->initialize();
    header->initialize();
    ov::_sStandardModel model;
    model.initialize(header);

    ov::g_gl = ov::makeGLStubTable<ov::GLCounting>();
    auto draw = [&] {
      _sRenderModel::drawShapeOnes(&model, material, box.displayList, 0);
    };
    draw();
    ov::GLCounting::calls = 0;
    draw();
    state.counters["gl_calls"] = static_cast<double>(ov::GLCounting::calls);
    for (auto _ : state) {
      draw();
      benchmark::ClobberMemory();
    }
    _sScene::pShaderManager = nullptr;
    manager.terminate();
  }
  palvoren::System::terminateSystem();
}
BENCHMARK(BM_DrawOneShape)->Unit(benchmark::kMicrosecond);

// 500 lit boxes on a 25 x 20 grid, each a model with its own world matrix,
// drawn through the shape-drawing calls, then glFinish: one frame's drawing
// on llvmpipe.
void BM_FrameOf500LitBoxes(benchmark::State& state) {
  vrbench::BenchGraphics graphics;
  if (!graphics.why().empty()) {
    state.SkipWithError(graphics.why().c_str());
    return;
  }
  setenv("VUD_DIR", VR_DATA_DIR, 0);
  _sScene::initialize();
  _sScene::initializeShader();
  {
    ov::sdb::SceneBuilder b("boxes");
    auto* material = b.addMaterial("lit", {.shaderDesc = 0x102});
    b.addShapeHeader("box", {{b.addBox("box", {.format = "PN", .size = {0.8f, 0.8f, 0.8f}}), material}});
    const std::vector<u8> bytes = b.bytes();
    ov::_sSerial::_sSceneDatabase* db =
        ov::_sSerial::_sSceneDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
    graphics.require(db != nullptr, "the database did not load");
    graphics.require(_sScene::pShaderManager != nullptr && _sScene::pShaderManager->getShaderNumber() > 0,
                     "the shader set did not start");
    if (!graphics.why().empty()) {
      state.SkipWithError(graphics.why().c_str());
    } else {
      ov::_sCamera camera;
      camera.vPosition = {0, 0, 30};
      camera.vDirection = {0, 0, -1};
      camera.setLookAt();
      camera.setPerspective(0.9f, 640.0f / 480.0f, 1.0f, 100.0f);
      ov::_sLight sun;
      sun.initialize(1, 0);
      sun.vDirection = {-0.3f, -0.5f, -1};
      sun.vAmbient = {0.3f, 0.3f, 0.3f, 1};
      sun.vDiffuse = {0.7f, 0.7f, 0.7f, 1};
      sun.enable(true);
      constexpr int kBoxes = 500;
      std::vector<_sMatrix34> worlds(kBoxes, _sMatrix34::unit);
      std::vector<ov::_sStandardModel> models(kBoxes);
      for (int i = 0; i < kBoxes; ++i) {
        worlds[i].m[0][3] = static_cast<f32>(i % 25 - 12);
        worlds[i].m[1][3] = static_cast<f32>(i / 25 - 10);
        models[i].initialize(db->getShapeHeaderByName("box"));
        models[i].entryWorldMatrix(&worlds[i]);
        models[i].getLightInfo() = ov::_sLight::LightInfo;
      }
      for (auto _ : state) {
        _sRender::setViewport(0, 0, 640, 480);
        _sRender::clear(true, true, false, ov::_sSerial::_sColor8::zero, 1.0f, 0);
        for (ov::_sStandardModel& m : models) {
          _sRenderModel::setMatrix(*m.getWorldMatrix(), camera.mtxView, camera.mtxProj);
          _sRenderModel::setCamera(camera.vPosition, camera.vDirection);
          _sRenderModel::setLight(&m);
          const ov::_sSerial::_sShape* shape = m.getShapeHeader()->getShape(0);
          _sRenderModel::drawShapeOnes(&m, shape->state, shape->displayList, 0);
        }
        ov::g_gl.glFinish();
      }
      sun.terminate();
    }
  }
  _sScene::terminate();
  _sScene::terminateShader();
}
BENCHMARK(BM_FrameOf500LitBoxes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
