// The presented frame at 2048 x 768 on Mesa's software renderer (llvmpipe)
// under Xvfb: stage 1's sky from the bank, a ground plane and a cube casting
// onto it, seen from the ride camera; the whole frame drawn (shadow map,
// scene, post chain, composition) and each layer's share of it. And the CPU
// side of the presentation per frame through the recording GL table:
// cameras, lights, the layers' begin, exec and end, the shader frame's
// execute and the stage environment.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The bank manager first: the input layer's headers (through the stage
// environment's neighbours) bring window-system names that collide with it.
#include "game/shell/BankManager.h"

#include <cstdio>
#include <map>

#include "base/files/tools/XafWriter.h"
#include "engine/database/tools/SceneBuilder.h"
#include "game/presentation/tests/StageScene.h"

#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "game/player/Vehicle.h"
#include "game/presentation/ShadowStates.h"
#include "game/presentation/Stage.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/stage/StageManager.h"
#include "testkit/TempDir.h"
// Last: it brings the window system's headers, whose macros clash with names above.
#include "game/presentation/bench/GameGraphics.h"

namespace {

using Bytes = std::vector<u8>;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

// Stage 1's sky, stage 6's sky and database with five ocean shapes (the far
// models that follow the vehicle) and the scene's cube and ground.
std::map<std::string, Bytes> bankFiles() {
  ov::sdb::SceneBuilder stage6("stage6");
  for (int i = 0; i < 5; ++i) {
    const std::string name = "ocean01_" + std::to_string(i);
    stage6.addShapeHeader(name, {{stage6.addQuad(name, {.format = "PNCT", .size = {100, 100, 0}}),
                                  vrtest::texelMaterial(stage6, name, {80, 80, 80, 255}, {160, 160, 160, 255})}});
  }
  const ov::sdb::_sColor8 cloud{140, 170, 230, 255};
  return {{"system/model/sky01.efo", vrtest::skyDatabase("sky01", cloud)},
          {"system/model/sky03.efo", vrtest::skyDatabase("sky03", cloud)},
          {"system/stage/stage6.efo", stage6.bytes()},
          {"system/model/presented.efo", vrtest::casterScene()}};
}

// The bank, the game loop's stage, the stage manager, the stand-in vehicle
// and the stage environment of `stage`.
struct StageWorld {
  explicit StageWorld(int stageNo) {
    banks = std::make_unique<vrbBankManager>();
    for (const auto& [path, bytes] : bankFiles()) dir.write("bank/" + path, bytes);
    char error[256] = {};
    if (!brevo::xaf::packDirectory(dir.file("bank").c_str(), dir.file("system.xaf").c_str(), {}, error, sizeof error) ||
        !banks->openFileXaf(vrbBankManager::BANK_SYSTEM, dir.file("system.xaf").c_str())) {
      std::fprintf(stderr, "cannot make the bank: %s\n", error);
      std::abort();
    }
    g_pBankManager = banks.get();
    loop.m_iStage = stageNo;
    pGameLoop = &loop;
    g_pVehicle = &vehicle;
    stageManager = std::make_unique<VRBStageManager>();
    stageManager->setDisp(3, 2, true, true);
    stage = std::make_unique<acpStage>();
    g_pStage = stage.get();
    stage->init(stageNo);
  }
  ~StageWorld() {
    g_pStage = nullptr;
    stage.reset();
    stageManager.reset();
    g_pVehicle = nullptr;
    pGameLoop = nullptr;
    g_pBankManager = nullptr;
    banks.reset();
    ov::_sSerial::_sSceneDatabase::killOccupants();
  }
  // The vehicle one step further along -z, its eye 3 above.
  void step() {
    vehicle.m_vCoursePos.z -= 0.25f;
    vehicle.m_vEyePos = vehicle.m_vCoursePos + _sVector3d{0, 3, 0};
  }

  vrtest::TempDir dir{"presented_frame_bench"};
  std::unique_ptr<vrbBankManager> banks;
  usrGameLoop loop;
  acpVehicle vehicle;
  std::unique_ptr<VRBStageManager> stageManager;
  std::unique_ptr<acpStage> stage;
};

// ---------------------------------------------------------------------------
// The CPU side without a display (first: the drawn frame's graphics stay up
// to the end of the program).

// The object system, the recording GL table and the engine's tables; the
// presentation on the game's window size set up as before a GL context.
struct Recorded {
  Recorded() {
    palvoren::System::initializeSystem(0, nullptr);
    ov::_sDebug::setConsoleSink(nullptr);
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    recorder = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
    stack = std::make_unique<vrtest::PresentationStack>();
  }
  ~Recorded() {
    stack.reset();
    ov::_sScene::terminate();
    recorder.reset();
    palvoren::System::terminateSystem();
  }
  std::unique_ptr<ov::GLRecorder> recorder;
  std::unique_ptr<vrtest::PresentationStack> stack;
};

// Stage 1 (the sky) or stage 6 (the sky and five ocean models following the
// vehicle) with the ride camera: the presentation's frame steps and the stage
// environment, the layers emptied outside the timing as the draw would.
void BM_PresentationCpuFrame(benchmark::State& state) {
  Recorded recorded;
  vrtest::PresentationStack& stack = *recorded.stack;
  StageWorld world(static_cast<int>(state.range(0)));
  stack.cameras().select(acpCameraManager::CAMERA_GAME, true, true);
  for (auto _ : state) {
    world.step();
    stack.frame();
    world.stage->exec();
    g_pSceneManager->exec();
    g_pSceneManager->end();
    state.PauseTiming();
    recorded.recorder->calls.clear();
    stack.drawn();
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) == 1 ? "stage 1: sky" : "stage 6: sky and five far models");
}
BENCHMARK(BM_PresentationCpuFrame)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// The drawn frame.

// The game's shader set where the shader frame looks for it, the engine's
// tables, the presentation and stage 1 with the cube and ground.
class DrawnFrame {
 public:
  DrawnFrame() {
    stack = std::make_unique<vrtest::PresentationStack>(vrtest::PresentationStack::kRenderTargets);
    g_pShader->m_fFrameOffset = g_pShader->m_fFrameOffsetTarget = 0;
    world = std::make_unique<StageWorld>(1);
    stack->cameras().select(acpCameraManager::CAMERA_GAME, true, true);
    world->banks->initModel(&cube, "presented.efo", 0);
    world->banks->initModel(&ground, "presented.efo", 1);
    ov::_sShader* receiving = ov::_sScene::pShaderManager->getShaderByName("VRB_baseTexture_HVC_SR");
    for (ov::_sModel* m : {&cube, &ground}) m->getShapeHeader()->getShape(0)->state->pShader = receiving;
    setStateShadowCasterReceiver(&cube, false);
    setStateShadowReceiver(&ground, false);
    cube.entryWorldMatrix(&cubeWorld);
    ground.entryWorldMatrix(&groundWorld);
  }
  ~DrawnFrame() {
    world.reset();
    stack.reset();
  }
  // The game's frame: the presentation's steps, the stage environment, the
  // cube ahead of the vehicle and the ground, the layers' exec and end.
  void game() {
    world->step();
    cubeWorld.m[0][3] = world->vehicle.m_vCoursePos.x + 4;
    cubeWorld.m[1][3] = 9;
    cubeWorld.m[2][3] = world->vehicle.m_vCoursePos.z - 25;
    stack->frame();
    world->stage->exec();
    stack->layer(8)->addModel(&ground);
    stack->layer(8)->addModel(&cube);
    g_pSceneManager->exec();
    g_pSceneManager->end();
  }

  vrbench::GameDirectory directory{"presented_frame_bench"};  // before the stack
  std::unique_ptr<vrtest::PresentationStack> stack;
  std::unique_ptr<StageWorld> world;
  ov::_sStandardModel cube, ground;
  _sMatrix34 cubeWorld = _sMatrix34::unit;
  _sMatrix34 groundWorld{{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}}};
};

// A game frame and the engine's draw of it, finished (real time).
void BM_PresentedFrame(benchmark::State& state) {
  if (!vrbench::gameGraphics()->ready()) {
    state.SkipWithError(vrbench::gameGraphics()->graphics.why().c_str());
    return;
  }
  DrawnFrame frame;
  for (int i = 0; i < 8; ++i) {  // past the tone start
    frame.game();
    ov::_sScene::execute();
  }
  ov::g_gl.glFinish();
  for (auto _ : state) {
    frame.game();
    ov::_sScene::execute();
    ov::g_gl.glFinish();
  }
}
BENCHMARK(BM_PresentedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each layer's draw on its own, finished before the next (11 first, 1
// last, as the engine draws them): milliseconds per frame of each.
void BM_PresentedFrameByLayer(benchmark::State& state) {
  if (!vrbench::gameGraphics()->ready()) {
    state.SkipWithError(vrbench::gameGraphics()->graphics.why().c_str());
    return;
  }
  DrawnFrame frame;
  for (int i = 0; i < 8; ++i) {
    frame.game();
    ov::_sScene::execute();
  }
  ov::g_gl.glFinish();
  double ms[VRBSceneManager::kLayers] = {};
  for (auto _ : state) {
    frame.game();
    for (int n = VRBSceneManager::kLayers - 1; n >= 1; --n) {
      ov::_sSceneManager* layer = frame.stack->layer(n);
      const auto start = std::chrono::steady_clock::now();
      ov::_sScene::pCurrentSceneManager = layer;
      layer->executePacketList();
      ov::g_gl.glFinish();
      ms[n] += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      layer->initializePacketList();
    }
    // The engine's tail of the frame over the emptied lists.
    ov::_sScene::execute();
    ov::g_gl.glFinish();
  }
  const double frames = static_cast<double>(state.iterations());
  for (int n = 1; n < VRBSceneManager::kLayers; ++n) {
    state.counters["layer" + std::to_string(n) + "_ms"] = ms[n] / frames;
  }
}
BENCHMARK(BM_PresentedFrameByLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
