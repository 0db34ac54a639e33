// Model drawing: the CPU cost of one shape (material, constants, shader and
// the display list) on a driver that only counts its calls, and a frame of
// 500 lit boxes on the software renderer, steady and as the first frame after
// the shader set and the boxes' database load (with and without the warm-ups
// that draw them once, hidden, as they load). These start their own Xvfb when
// no DISPLAY is set; the shader set comes from the build's data directory.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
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
// on llvmpipe. The shader set and the database are made by the caller.
class BoxFrame {
 public:
  static constexpr int kBoxes = 500;

  explicit BoxFrame(ov::_sSerial::_sSceneDatabase* db) : m_worlds(kBoxes, _sMatrix34::unit), m_models(kBoxes) {
    m_camera.vPosition = {0, 0, 30};
    m_camera.vDirection = {0, 0, -1};
    m_camera.setLookAt();
    m_camera.setPerspective(0.9f, 640.0f / 480.0f, 1.0f, 100.0f);
    m_sun.initialize(1, 0);
    m_sun.vDirection = {-0.3f, -0.5f, -1};
    m_sun.vAmbient = {0.3f, 0.3f, 0.3f, 1};
    m_sun.vDiffuse = {0.7f, 0.7f, 0.7f, 1};
    m_sun.enable(true);
    for (int i = 0; i < kBoxes; ++i) {
      m_worlds[i].m[0][3] = static_cast<f32>(i % 25 - 12);
      m_worlds[i].m[1][3] = static_cast<f32>(i / 25 - 10);
      m_models[i].initialize(db->getShapeHeaderByName("box"));
      m_models[i].entryWorldMatrix(&m_worlds[i]);
      m_models[i].getLightInfo() = ov::_sLight::LightInfo;
    }
  }
  ~BoxFrame() { m_sun.terminate(); }
  BoxFrame(const BoxFrame&) = delete;
  BoxFrame& operator=(const BoxFrame&) = delete;

  void draw() {
    _sRender::setViewport(0, 0, 640, 480);
    _sRender::clear(true, true, false, ov::_sSerial::_sColor8::zero, 1.0f, 0);
    for (ov::_sStandardModel& m : m_models) {
      _sRenderModel::setMatrix(*m.getWorldMatrix(), m_camera.mtxView, m_camera.mtxProj);
      _sRenderModel::setCamera(m_camera.vPosition, m_camera.vDirection);
      _sRenderModel::setLight(&m);
      const ov::_sSerial::_sShape* shape = m.getShapeHeader()->getShape(0);
      _sRenderModel::drawShapeOnes(&m, shape->state, shape->displayList, 0);
    }
    ov::g_gl.glFinish();
  }

 private:
  ov::_sCamera m_camera;
  ov::_sLight m_sun;
  std::vector<_sMatrix34> m_worlds;
  std::vector<ov::_sStandardModel> m_models;
};

// The boxes' database: one lit material, one box.
std::vector<u8> boxDatabase() {
  ov::sdb::SceneBuilder b("boxes");
  auto* material = b.addMaterial("lit", {.shaderDesc = 0x102});
  b.addShapeHeader("box", {{b.addBox("box", {.format = "PN", .size = {0.8f, 0.8f, 0.8f}}), material}});
  return b.bytes();
}

ov::_sSerial::_sSceneDatabase* loadBoxes(const std::vector<u8>& bytes, vrbench::BenchGraphics& graphics) {
  ov::_sSerial::_sSceneDatabase* db =
      ov::_sSerial::_sSceneDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
  graphics.require(db != nullptr, "the database did not load");
  graphics.require(_sScene::pShaderManager != nullptr && _sScene::pShaderManager->getShaderNumber() > 0,
                   "the shader set did not start");
  return db;
}

// The scene on the benchmark's graphics, with the build's data directory;
// false (the benchmark skipped) when the graphics did not start.
bool startScene(benchmark::State& state, const vrbench::BenchGraphics& graphics) {
  if (!graphics.why().empty()) {
    state.SkipWithError(graphics.why().c_str());
    return false;
  }
  setenv("VUD_DIR", VR_DATA_DIR, 0);
  _sScene::initialize();
  return true;
}

void BM_FrameOf500LitBoxes(benchmark::State& state) {
  vrbench::BenchGraphics graphics;
  if (!startScene(state, graphics)) return;
  _sScene::initializeShader();
  {
    const std::vector<u8> bytes = boxDatabase();
    ov::_sSerial::_sSceneDatabase* db = loadBoxes(bytes, graphics);
    if (!graphics.why().empty()) {
      state.SkipWithError(graphics.why().c_str());
    } else {
      BoxFrame frame(db);
      for (auto _ : state) frame.draw();
    }
  }
  _sScene::terminate();
  _sScene::terminateShader();
}
BENCHMARK(BM_FrameOf500LitBoxes)->Unit(benchmark::kMillisecond);

// The first frame after the shader set and the database load, against the
// steady frame (the median of the next nine) of the same set-up: what a
// model costs the frame that shows it first. Each iteration starts the
// shader set anew, so its programs are new to the driver; the time is the
// first frame's. Argument 1 loads as the engine's start has it, with the
// warm-ups (each shader of the set, then the database's materials, drawn
// once, hidden, as they load); 0 leaves the driver's work to the first
// frame. "setup_ms" is the shader set's start and the database's load, where
// the warm-ups' work goes.
void BM_FirstFrameOf500LitBoxes(benchmark::State& state) {
  vrbench::BenchGraphics graphics;
  if (!startScene(state, graphics)) return;
  const std::vector<u8> bytes = boxDatabase();
  const bool warm = state.range(0) != 0;
  ov::_sShaderManager::prepareOnLoad = warm;
  ov::_sSerial::_sSceneDatabase::fpPrepareDraw = warm ? _sRenderModel::prepareDatabaseHook : nullptr;
  std::vector<double> firsts;
  std::vector<double> steadies;
  std::vector<double> setups;
  auto since = [](std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    const auto setupStart = std::chrono::steady_clock::now();
    _sScene::initializeShader();
    ov::_sSerial::_sSceneDatabase* db = loadBoxes(bytes, graphics);
    setups.push_back(since(setupStart));
    if (!graphics.why().empty()) {
      state.SkipWithError(graphics.why().c_str());
      break;
    }
    {
      BoxFrame frame(db);
      auto seconds = [&frame, &since] {
        const auto start = std::chrono::steady_clock::now();
        frame.draw();
        return since(start);
      };
      const double first = seconds();
      std::vector<double> next;
      for (int i = 0; i < 9; ++i) next.push_back(seconds());
      std::nth_element(next.begin(), next.begin() + 4, next.end());
      state.SetIterationTime(first);
      firsts.push_back(first);
      steadies.push_back(next[4]);
    }
    db->destroy();
    ov::_sSerial::_sSceneDatabase::killAll();
    _sScene::terminateShader();
  }
  if (!firsts.empty()) {
    auto median = [](std::vector<double> v) {
      std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
      return v[v.size() / 2];
    };
    const double first = median(firsts);
    const double steady = median(steadies);
    state.counters["first_ms"] = first * 1e3;
    state.counters["steady_ms"] = steady * 1e3;
    state.counters["first_over_steady"] = first / steady;
    state.counters["setup_ms"] = median(setups) * 1e3;
  }
  ov::_sShaderManager::prepareOnLoad = false;
  ov::_sSerial::_sSceneDatabase::fpPrepareDraw = nullptr;
  _sScene::terminate();
}
BENCHMARK(BM_FirstFrameOf500LitBoxes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
