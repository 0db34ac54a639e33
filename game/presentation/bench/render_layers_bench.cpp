// The render layers' frame work without a display: end over a full main
// layer of shadow casters, and the per-frame start of cameras and layers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "engine/database/ShapeHeader.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/ShadowStates.h"
#include "game/presentation/tests/PresentationStack.h"

namespace {

// The object system for the scene builder, and the presentation objects on
// the game's window size.
struct Stage {
  Stage() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    stack = std::make_unique<vrtest::PresentationStack>();
  }
  ~Stage() {
    stack.reset();
    palvoren::System::terminateSystem();
  }
  std::unique_ptr<vrtest::PresentationStack> stack;
};

// 1024 distinct models of one shape, each casting a self-shadow, fill layer
// 8 (its capacity); end routes every one into layer 11 after searching the
// caster list of the models routed before it.
void BM_EndRoutes1024Casters(benchmark::State& state) {
  Stage stage;
  ov::sdb::SceneBuilder b("casters");
  ov::sdb::_sShapeHeader* header = b.addShapeHeader("caster", {{b.addQuad("quad"), b.addMaterial("material")}});
  header->initialize();
  ov::_sSerial::_sMatrix34 world = ov::_sSerial::_sMatrix34::unit;
  std::vector<std::unique_ptr<ov::_sStandardModel>> models(VRBSceneManager::kShadowCasters);
  for (auto& m : models) {
    m = std::make_unique<ov::_sStandardModel>();
    m->initialize(header);
    m->entryWorldMatrix(&world);
    m->pUserData = const_cast<ShadowUserData*>(&SUD_SCSR);
  }
  vrtest::PresentationStack& stack = *stage.stack;
  for (auto _ : state) {
    state.PauseTiming();
    stack.drawn();
    stack.frame();
    for (auto& m : models) stack.layer(8)->addModel(m.get());
    state.ResumeTiming();
    g_pSceneManager->end();
  }
  state.counters["routed"] = g_pSceneManager->m_iShadowCasterNum;
}
BENCHMARK(BM_EndRoutes1024Casters)->Unit(benchmark::kMicrosecond);

// The frame's start of the presentation: the cameras' start, attach and
// exec (the default and shadow cameras active) and the layers' begin.
void BM_BeginExecAttach(benchmark::State& state) {
  Stage stage;
  vrtest::PresentationStack& stack = *stage.stack;
  acpCameraManager& cameras = stack.cameras();
  cameras.select(acpCameraManager::CAMERA_NORM, true, true);
  for (auto _ : state) {
    for (int n = 1; n < VRBSceneManager::kLayers; ++n) stack.layer(n)->initializePacketList();
    cameras.start();
    cameras.attach();
    cameras.exec();
    g_pSceneManager->begin();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BeginExecAttach)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
