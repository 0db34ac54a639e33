// The game's shader set on Mesa under Xvfb: one shape drawn through the
// light-scattered ground callback (it runs for every such shape of a frame),
// and the extra shader list at start-up, from the sources and from the caches.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Debug.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLStub.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "game/presentation/ExtraShader.h"
#include "game/presentation/LightScattering.h"
#include "game/presentation/Shader.h"
#include "game/presentation/ShaderConstantParam.h"
#include "testkit/TempDir.h"
// Last: it brings the window system's headers, whose macros clash with names above.
#include "engine/database/bench/BenchGraphics.h"

namespace {

namespace fs = std::filesystem;

// The engine's graphics on a window of its own, for the whole run.
struct Graphics {
  Graphics() { ov::_sDebug::setConsoleSink(nullptr); }
  bool ready() const { return graphics.why().empty(); }
  const std::string& why() const { return graphics.why(); }
  vrbench::BenchGraphics graphics;
};
Graphics* context() {
  static std::unique_ptr<Graphics> g = std::make_unique<Graphics>();
  return g.get();
}

// The engine's set (VUD_DIR) and the game's set in a directory of their own.
class SetCopy {
 public:
  SetCopy() {
    fs::copy(std::string(VR_DATA_DIR) + "/shader", m_dir.file("shader"), fs::copy_options::recursive);
    fs::copy(std::string(VR_DATA_DIR) + "/extraShader", m_dir.file("extraShader"), fs::copy_options::recursive);
    setenv("VUD_DIR", m_dir.path().c_str(), 1);
  }
  bool init() const {
    return ExtraShader::init(m_dir.file("extraShader/Cg/shaderList.txt").c_str(),
                             m_dir.file("extraShader/Cg/vs").c_str(), m_dir.file("extraShader/Cg/ps").c_str());
  }
  void removeGameCaches() const {
    for (const auto& entry : fs::recursive_directory_iterator(m_dir.file("extraShader"))) {
      if (entry.path().extension() == ".asm_gl") fs::remove(entry.path());
    }
  }

 private:
  vrtest::TempDir m_dir{"game_shader_bench"};
};



void BM_ProcCallBackNDLSG(benchmark::State& state) {
  if (!context()->ready()) {
    state.SkipWithError(context()->why().c_str());
    return;
  }
  SetCopy set;
  ov::_sScene::initializeShader();
  ov::_sScene::initialize();
  set.init();
  g_pShader = new acpShader;
  g_pShader->initConstantTableParam();
  vrbLightScattering scattering;
  g_pShader->m_pLightScattering = &scattering;

  ov::sdb::SceneBuilder b("bench");
  b.addShapeHeader("quad", {{b.addQuad("quad", {.format = "PNCT"}), b.addMaterial("quad")}});
  const std::vector<u8> bytes = b.bytes();
  ov::_sSerial::_sSceneDatabase* database =
      ov::_sSerial::_sSceneDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
  ov::_sSerial::_sShape* shape = database != nullptr ? database->getShapeHeaderByName("quad")->getShape(0) : nullptr;
  if (shape == nullptr) {
    state.SkipWithError("the quad did not load");
  } else {
    shape->state->pShader = ov::_sScene::pShaderManager->getShaderByName("VRB_baseTexture_HVC");
    ov::_sStandardModel model;
    model.initialize(database->getShapeHeaderByName("quad"));
    ov::_sSerial::_sMatrix34 world = ov::_sSerial::_sMatrix34::unit;
    model.entryWorldMatrix(&world);
    ov::_sRender::setCurrentModel(&model);
    ov::_sRender::setCurrentState(shape->state);
    ov::_sRender::setCurrentDisplayList(shape->displayList);
    procCallBackNDLSG(nullptr);
    u64 calls = 0;
    {
      ov::GLCountingScope counting;
      procCallBackNDLSG(nullptr);
      calls = counting.calls();
    }
    for (auto _ : state) procCallBackNDLSG(nullptr);
    ov::g_gl.glFinish();
    state.counters["GL calls"] = static_cast<double>(calls);
    ov::_sRender::setCurrentModel(nullptr);
    ov::_sRender::setCurrentState(nullptr);
    ov::_sRender::setCurrentDisplayList(nullptr);
  }
  g_pShader->m_pLightScattering = nullptr;
  delete g_pShader;
  g_pShader = nullptr;
  ov::_sScene::terminate();
  ov::_sScene::terminateShader();
}
BENCHMARK(BM_ProcCallBackNDLSG)->Unit(benchmark::kMicrosecond);

// The list's start: 16 programs compiled and 43 shaders registered, or the
// programs loaded from the caches; a fresh engine shader manager each time.
void BM_ExtraShaderStart(benchmark::State& state) {
  if (!context()->ready()) {
    state.SkipWithError(context()->why().c_str());
    return;
  }
  const bool fromCaches = state.range(0) != 0;
  SetCopy set;
  for (auto _ : state) {
    state.PauseTiming();
    if (!fromCaches) set.removeGameCaches();
    auto manager = std::make_unique<ov::_sShaderManager>();
    manager->initialize();
    ov::_sScene::pShaderManager = manager.get();
    state.ResumeTiming();
    if (!set.init()) state.SkipWithError("the list did not start");
    state.PauseTiming();
    ov::_sScene::pShaderManager = nullptr;
    manager->terminate();
    state.ResumeTiming();
  }
  state.SetLabel(fromCaches ? "from caches" : "from sources");
}
BENCHMARK(BM_ExtraShaderStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
